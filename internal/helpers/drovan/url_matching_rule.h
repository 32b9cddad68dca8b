// The Do Not Track site exclusion in its drovan form and back. The rule's constructor from a site
// exclusion is declared with the rule (drovan/settings.h) and built here, with the conversion
// back.
#pragma once

#include "drovan/settings.h"
#include "wz/dnt/dnt_site_exclusion.h"

namespace wz::helpers::drovan {

// The rule's mask as a framework string; only a flag word of exactly 1 sets the flag.
wz::dnt::DntSiteExclusion ToSiteExclusion(const ::drovan::cDrUrlMatchingRule& rule);

} // namespace wz::helpers::drovan
