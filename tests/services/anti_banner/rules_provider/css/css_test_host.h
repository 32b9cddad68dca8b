// The host of the element-hiding tests: the stand-in host's tracer, a domain normalizer of the
// tests' own, and one parser that fills one CSS rule storage.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "host/host_object.h"
#include "host/tracer.h"
#include "internal/oxa/boundary.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "services/anti_banner/rules_provider/parsing/element_hiding_rule_parser.h"
#include "services/anti_banner/rules_provider/parsing/rule_parse_result.h"
#include "services/anti_banner/rules_provider/rules/css_rule_storage.h"
#include "services/anti_banner/rules_provider/rules/domain_restriction.h"
#include "services/anti_banner/rules_provider/rules/search_context.h"
#include "tests/support/trace_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wz::anti_banner::rule_processing {

// For the test framework's messages.
inline void PrintTo(RuleParseResult result, std::ostream* stream)
{
    // Indexed by the enumerator's numeric value, so these names must stay in the order of the
    // enum, and a new enumerator needs its name at the same position.
    constexpr const char* Names[] = {"Accepted", "Error", "NotElementHiding", "NotSupported"};
    *stream << Names[static_cast<int>(result)];
}

} // namespace wz::anti_banner::rule_processing

namespace wz::tests {

using anti_banner::rule_processing::CssRuleStorage;
using anti_banner::rule_processing::DomainRestriction;
using anti_banner::rule_processing::ElementHidingRuleParser;
using anti_banner::rule_processing::RuleParseResult;
using anti_banner::rule_processing::SearchHints;
using anti_banner::rule_processing::SelectorSet;

// One call as the normalizer received it: the text before lower-casing and the value behind the
// mode pointer. Equality compares both, so a test can match whole calls.
struct NormalizerCall
{
    std::string text;
    std::uint32_t mode;

    friend bool operator==(const NormalizerCall&, const NormalizerCall&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const NormalizerCall& call)
    {
        return stream << '"' << call.text << "\" mode " << call.mode;
    }
};

// Brings a domain to lower case, as the host does for ASCII, keeps every call, and refuses the
// texts it is told to refuse.
class FakeDomainNormalizer final : public host::HostObject<app_core::IUrlTextNormalizer>
{
public:
    // The domain list tests expect this code in warning texts as 0x80000046, so choosing another
    // result means changing those texts.
    static constexpr oxa::result_t Refusal = oxa::result::InvalidArgument;

    oxa::result_t Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                            oxa::string8_t* normalized) noexcept override
    {
        // The method is noexcept while the string and vector work inside can throw, so the body
        // runs within the boundary helper.
        return oxa::AtBoundarySilently([&] {
            const std::string text(url.view());
            // Recorded before the refusal check, so refused texts appear among the calls as well.
            // The mode is read here, so callers must pass a valid pointer.
            calls.push_back({text, *mode});
            // Compares the text exactly as received, before lower-casing: refusing "bad.example"
            // does not refuse "Bad.Example". On refusal the output string is left untouched.
            if (refused.contains(text)) {
                return Refusal;
            }
            std::string lower = text;
            // Changes only A to Z, so the bytes of a UTF-8 name pass through as they came,
            // whatever the locale.
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
            normalized->assign(lower.begin(), lower.end());
            return oxa::result::Ok;
        });
    }
    // Reaching this method fails the running test, which pins the parser to Normalize.
    oxa::result_t NormalizeDomain(const oxa::string8_t& /*domain*/, const oxa::string16_t& /*wildcards*/,
                                  const std::uint32_t* /*mode*/, oxa::string8_t* /*normalized*/) noexcept override
    {
        ADD_FAILURE() << "domain lists are normalized as bare domains, without wildcards";
        return oxa::result::NotImplemented;
    }

    std::set<std::string> refused;
    // In call order, and not cleared between parses.
    std::vector<NormalizerCall> calls;
};

using anti_banner::rule_processing::BuildSearchHints;

// Joins one parser to one storage: Parse fills it and the queries read it, so the rules of
// successive lines add up for as long as the host lives.
class CssRulesHost
{
public:
    RuleParseResult Parse(std::string_view line)
    {
        return m_parser.Parse(line);
    }

    const CssRuleStorage& Storage() const
    {
        return *m_storage;
    }

    // What the page `url` gets besides the common selectors, ascending.
    std::vector<std::string> PageSelectors(std::string_view url, bool useCommonSelectors) const
    {
        const SearchHints hints = BuildSearchHints(url);
        SelectorSet selectors;
        m_storage->CollectSelectors(hints, useCommonSelectors, selectors);
        // Must follow the collection. Run first, it would find an empty set, and selectors with an
        // exception would stay in the answer. Both calls share the same hints, so they judge the
        // same page.
        m_storage->RemoveExceptions(hints, selectors);
        return {selectors.begin(), selectors.end()};
    }

    // The records written since the last call.
    std::vector<host::TraceRecord> TakeRecords()
    {
        return m_records.Take();
    }

    // Members are built in this order, and the parser's initializer uses the tracer, the
    // normalizer and the storage. Moving one of them below the parser would hand it an object not
    // yet built.
    host::Tracer tracer;
    FakeDomainNormalizer normalizer;

private:
    // Shared with the parser, so Storage() shows what Parse has added without a separate
    // publishing step.
    std::shared_ptr<CssRuleStorage> m_storage = std::make_shared<CssRuleStorage>();
    ElementHidingRuleParser m_parser{&tracer, normalizer, m_storage};
    test::TraceCursor m_records{tracer};
};

} // namespace wz::tests
