/*
 * Carries a site exclusion into a rule and back; a true flag is written as FlagSet, the one word
 * read as true, so it survives the round trip.
 */
#include "internal/helpers/drovan/url_matching_rule.h"

#include "internal/helpers/drovan/drovan_strings.h"

namespace drovan {

cDrUrlMatchingRule::cDrUrlMatchingRule(const wz::dnt::DntSiteExclusion& exclusion)
    : mask(wz::helpers::drovan::ToDrovanString(exclusion.mask)), flag(exclusion.flag ? FlagSet : 0)
{}

} // namespace drovan

namespace wz::helpers::drovan {

wz::dnt::DntSiteExclusion ToSiteExclusion(const ::drovan::cDrUrlMatchingRule& rule)
{
    return {.mask = ToOxaString(rule.mask), .flag = rule.flag == ::drovan::FlagSet};
}

} // namespace wz::helpers::drovan
