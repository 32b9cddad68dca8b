/*
 * Decides whether a filter-list line is an element-hiding rule and, if so, splits it at its
 * separator into a domain list and a selector, checks both and passes them to the storage writer.
 * The first byte is tested before the separator is searched, so a URL rule that merely holds '#'
 * marks goes back to the caller as NotElementHiding. Nothing reaches the writer until the domains,
 * the encoding and the selector's extension check have passed.
 */
#include "services/anti_banner/rules_provider/parsing/element_hiding_rule_parser.h"

#include "internal/oxa/record_stream.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace wz::anti_banner::rule_processing {
namespace {

using oxa::trace_level::Warning;

constexpr std::string_view ExceptionSeparator = "#@#";
constexpr std::string_view HidingSeparator = "##";
constexpr char DomainListSeparator = ',';
constexpr char ExcludePrefix = '~';
constexpr char SeparatorStart = '#';
// Selectors with this extension carry style properties, not elements to hide; the browser
// extension cannot apply them.
constexpr std::string_view ExtendedCssMarker = "-abp-properties";

constexpr unsigned char FirstNonAscii = 0x80;

// One shape of lead byte: it matches when (byte & mask) == value, and `continuations` more bytes
// must then follow. 0xC3 & 0xE0 gives 0xC0, so 0xC3 opens a two-byte sequence.
struct Utf8Lead
{
    unsigned char mask;
    unsigned char value;
    std::size_t continuations;
};

// 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx; continuation bytes are 10xxxxxx.
constexpr Utf8Lead Utf8Leads[] = {{0x80, 0x00, 0}, {0xE0, 0xC0, 1}, {0xF0, 0xE0, 2}, {0xF8, 0xF0, 3}};
constexpr unsigned char ContinuationMask = 0xC0;
constexpr unsigned char ContinuationValue = 0x80;

// `position` doubles as the length of the domain list, zero meaning a rule without one.
// `selectorStart` equals the line's size when nothing follows the separator.
struct ElementHidingSeparator
{
    std::size_t position;
    std::size_t selectorStart;
    bool isException;
};

bool IsAsciiAlphanumeric(unsigned char character) noexcept
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9');
}

// What a domain list can start with. Any other ASCII byte opens a URL rule ("|", "@@", "/", "&"
// and the like), however many '#' follow.
bool MayStartElementHidingRule(unsigned char first) noexcept
{
    // Bytes from 0x80 up pass because a domain may be written in a non-Latin script; the domain
    // parser has it normalized later.
    if (first >= FirstNonAscii || IsAsciiAlphanumeric(first)) {
        return true;
    }
    switch (first) {
    case '.':
    case '-':
    case '%':
    case '_':
    case ExcludePrefix:
    case SeparatorStart:
        return true;
    default:
        return false;
    }
}

// An exception separator anywhere wins over a hiding separator before it.
std::optional<ElementHidingSeparator> FindElementHidingSeparator(std::string_view line) noexcept
{
    // The exception mark has to be sought first, because an id selector puts "##" inside it: in
    // "a.com#@##ad" the mark is at 5 and the selector "#ad" starts at 8, while a search for "##"
    // would hit 7 and take "a.com#@" for the domains.
    if (const auto position = line.find(ExceptionSeparator); position != std::string_view::npos) {
        return ElementHidingSeparator{position, position + ExceptionSeparator.size(), true};
    }
    if (const auto position = line.find(HidingSeparator); position != std::string_view::npos) {
        return ElementHidingSeparator{position, position + HidingSeparator.size(), false};
    }
    return std::nullopt;
}

// Only the form of the sequences is checked, to keep text that is no UTF-8 at all from the
// browser: overlong forms and surrogate code points pass.
bool IsValidUtf8(std::string_view text) noexcept
{
    for (std::size_t index = 0; index < text.size();) {
        const auto lead = static_cast<unsigned char>(text[index]);
        const Utf8Lead* kind = nullptr;
        for (const Utf8Lead& candidate : Utf8Leads) {
            if ((lead & candidate.mask) == candidate.value) {
                kind = &candidate;
                break;
            }
        }
        // A stray continuation byte such as 0x80 matches no shape. The second test stops a
        // sequence cut off by the end of the text, so the loop below cannot read past it: 0xE2 as
        // the last byte needs 2 more with 1 byte left, itself.
        if (kind == nullptr || kind->continuations >= text.size() - index) {
            return false;
        }
        for (std::size_t next = index + 1; next <= index + kind->continuations; ++next) {
            if ((static_cast<unsigned char>(text[next]) & ContinuationMask) != ContinuationValue) {
                return false;
            }
        }
        index += kind->continuations + 1;
    }
    return true;
}

} // namespace

// The domain parser keeps a reference to `normalizer`, which therefore has to outlive this object.
ElementHidingRuleParser::ElementHidingRuleParser(oxa::ITracer* tracer, app_core::IUrlTextNormalizer& normalizer,
                                                 std::shared_ptr<CssRuleStorage> storage)
    : m_domains(tracer, normalizer, DomainListSeparator), m_tracer(tracer), m_writer(std::move(storage))
{}

RuleParseResult ElementHidingRuleParser::Parse(std::string_view line)
{
    if (line.empty() || !MayStartElementHidingRule(static_cast<unsigned char>(line.front()))) {
        return RuleParseResult::NotElementHiding;
    }
    const auto separator = FindElementHidingSeparator(line);
    if (!separator) {
        return RuleParseResult::NotElementHiding;
    }
    if (separator->selectorStart == line.size()) {
        oxa::tracer::Trace(m_tracer, Warning, "Empty selector in rule: ", line);
        return RuleParseResult::Error;
    }
    DomainRestriction domains;
    // An empty list must not reach the domain parser, which rejects an empty entry; "##.ad" goes
    // on with both domain lists empty.
    if (separator->position != 0 && !m_domains.Parse(line, 0, separator->position, domains)) {
        return RuleParseResult::Error;
    }
    const std::string_view selector = line.substr(separator->selectorStart);
    if (!IsValidUtf8(selector)) {
        oxa::tracer::Trace(m_tracer, Warning, "Selector is not a valid UTF-8 string: ", line);
        return RuleParseResult::Error;
    }
    if (selector.find(ExtendedCssMarker) != std::string_view::npos) {
        oxa::tracer::Trace(m_tracer, Warning, "Extended css rule (-abp-properties) skipped: ", line);
        return RuleParseResult::NotSupported;
    }
    if (separator->isException) {
        // The selector is copied because `line` is a view of the caller's buffer, which
        // ParseFilterStream reuses for the next line.
        m_writer.AddException(std::string(selector), std::move(domains));
    } else {
        m_writer.AddRule(std::string(selector), std::move(domains));
    }
    return RuleParseResult::Accepted;
}

} // namespace wz::anti_banner::rule_processing
