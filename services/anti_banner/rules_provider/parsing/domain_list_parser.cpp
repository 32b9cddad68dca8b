#include "services/anti_banner/rules_provider/parsing/domain_list_parser.h"

#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace wz::anti_banner::rule_processing {
namespace {

using oxa::trace_level::Warning;

constexpr char ExcludePrefix = '~';
// Characters of the rule syntax itself (wildcards, anchors, list separators, the exclude mark):
// a domain that holds one is a list the author wrote wrong.
constexpr std::string_view ForbiddenDomainCharacters = "*^|~,";
// The host's mode that brings a bare domain to its lower-case ASCII (punycode) form.
constexpr std::uint32_t DomainMode = 0;

bool ValidateDomainName(oxa::ITracer* tracer, std::string_view domain) noexcept
{
    if (domain.empty()) {
        oxa::tracer::Trace(tracer, Warning, "Empty domain name in rule");
        return false;
    }
    if (domain.find_first_of(ForbiddenDomainCharacters) != std::string_view::npos) {
        oxa::tracer::Trace(tracer, Warning, "Invalid domain name ", domain);
        return false;
    }
    return true;
}

} // namespace

DomainListParser::DomainListParser(oxa::ITracer* tracer, app_core::IUrlTextNormalizer& normalizer,
                                   char separator) noexcept
    : m_tracer(tracer), m_normalizer(normalizer), m_separator(separator)
{}

bool DomainListParser::Parse(std::string_view line, std::size_t begin, std::size_t end,
                             DomainRestriction& restriction) const
{
    end = std::min(end, line.size());
    begin = std::min(begin, end);
    DomainRestriction parsed;
    std::size_t position = begin;
    // Every list has a first entry, even an empty one; a separator at the end closes the last.
    do {
        const bool exclude = position < end && line[position] == ExcludePrefix;
        if (exclude && ++position == end) {
            oxa::tracer::Trace(m_tracer, Warning, "Rule has no domain after prefix: ", line);
            return false;
        }
        const std::size_t next = std::min(line.find(m_separator, position), end);
        std::string domain(line.substr(position, next - position));
        if (!ValidateDomainName(m_tracer, domain)) {
            oxa::tracer::Trace(m_tracer, Warning, "Rule has invalid domain: ", line);
            return false;
        }
        if (!NormalizeDomain(domain)) {
            oxa::tracer::Trace(m_tracer, Warning, "Can't normalize domain from rule: ", line);
            return false;
        }
        (exclude ? parsed.exclude : parsed.include).push_back(std::move(domain));
        position = next + 1;
    } while (position < end);

    std::sort(parsed.include.begin(), parsed.include.end());
    std::sort(parsed.exclude.begin(), parsed.exclude.end());
    restriction = std::move(parsed);
    return true;
}

bool DomainListParser::NormalizeDomain(std::string& domain) const
{
    const oxa::string8_t text{std::string_view(domain)};
    oxa::string8_t normalized;
    std::uint32_t mode = DomainMode;
    const oxa::result_t result = m_normalizer.Normalize(text, &mode, &normalized);
    if (oxa::Failed(result)) {
        oxa::tracer::Trace(m_tracer, Warning, "Can't normalize domain ", domain, " result ", oxa::tracer::Code{result});
        return false;
    }
    domain.assign(normalized.view());
    return true;
}

} // namespace wz::anti_banner::rule_processing
