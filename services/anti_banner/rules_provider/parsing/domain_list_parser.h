// The domain lists of filter rules: entries split by one separator ('|' in a URL rule's
// "domain=" option, ',' before an element-hiding separator), each an optional '~' (exclude) and
// a domain, which the host's normalizer brings to its ASCII form. Problems are traced at level 500
// (warning) and reject the rule. One parser per load; one thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "oxa/tracer.h"
#include "services/anti_banner/rules_provider/rules/domain_restriction.h"

#include <string_view>

namespace wz::anti_banner::rule_processing {

class DomainListParser
{
public:
    DomainListParser(oxa::ITracer* tracer, app_core::IUrlTextNormalizer& normalizer, char separator) noexcept;

    // Parses line[begin, end). On success both lists are sorted and replace what `restriction`
    // held; on failure it is left alone. `line` is named in the traces.
    bool Parse(std::string_view line, std::size_t begin, std::size_t end, DomainRestriction& restriction) const;

    // The host's form of `domain` (mode 0), in place; false, traced, when the host refuses it.
    bool NormalizeDomain(std::string& domain) const;

private:
    oxa::ITracer* m_tracer;
    app_core::IUrlTextNormalizer& m_normalizer;
    char m_separator;
};

} // namespace wz::anti_banner::rule_processing
