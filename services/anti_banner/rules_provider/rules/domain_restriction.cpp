#include "services/anti_banner/rules_provider/rules/domain_restriction.h"

#include <algorithm>
#include <functional>

namespace wz::anti_banner::rule_processing {
namespace {

bool Lists(const std::vector<std::string>& domains, std::string_view hint) noexcept
{
    return std::binary_search(domains.begin(), domains.end(), hint, std::less<>{});
}

} // namespace

bool MatchesDomainRestriction(const DomainRestriction& restriction, const SearchHints& hints) noexcept
{
    // The most specific hint decides: an excluded sub-domain of an included site is excluded, an
    // included sub-domain of an excluded site included.
    for (const std::string_view hint : hints) {
        if (Lists(restriction.exclude, hint)) {
            return false;
        }
        if (Lists(restriction.include, hint)) {
            return true;
        }
    }
    return restriction.include.empty();
}

} // namespace wz::anti_banner::rule_processing
