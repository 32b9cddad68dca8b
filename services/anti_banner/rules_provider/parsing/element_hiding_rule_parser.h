// Element-hiding lines of the filter lists: [domains] "##" selector hides, [domains] "#@#"
// selector excepts. Problems are traced at level 500 (warning) without the line number, which the
// loader adds. One parser per load; one thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "oxa/tracer.h"
#include "services/anti_banner/rules_provider/parsing/domain_list_parser.h"
#include "services/anti_banner/rules_provider/parsing/rule_parse_result.h"
#include "services/anti_banner/rules_provider/rules/css_rule_storage.h"

#include <memory>
#include <string_view>

namespace wz::anti_banner::rule_processing {

class ElementHidingRuleParser
{
public:
    ElementHidingRuleParser(oxa::ITracer* tracer, app_core::IUrlTextNormalizer& normalizer,
                            std::shared_ptr<CssRuleStorage> storage);

    // NotElementHiding when `line` is no element-hiding rule; otherwise the rule is stored
    // (Accepted), rejected (Error) or skipped as an extension the extension cannot apply
    // (NotSupported).
    RuleParseResult Parse(std::string_view line);

private:
    DomainListParser m_domains;
    oxa::ITracer* m_tracer;
    CssRuleStorageWriter m_writer;
};

} // namespace wz::anti_banner::rule_processing
