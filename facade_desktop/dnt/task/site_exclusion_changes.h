// What a settings change of the Do Not Track task did to its site exclusions, and how the task
// reports it: to the cloud as list-change records, to the browser plug-in as one call per site.
// Masks are compared in the host's 8-bit form, as the records carry them; the flag of an
// exclusion plays no part. Runs on the thread that changes the settings and keeps nothing.
#pragma once

#include "app_core/text_converter.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"
#include "plugins/dnt/dnt.h"
#include "pnx/statistics_sender.h"
#include "wz/dnt/dnt_site_exclusion.h"

#include <cstddef>
#include <vector>

namespace wz::dnt {

// A mask's 8-bit form is cut to this many characters.
inline constexpr std::size_t MaxReportedMaskLength = 1000;

struct SiteExclusionChanges
{
    // Each list sorted byte-wise; a mask listed n times more on one side than on the other
    // appears n times.
    std::vector<oxa::string8_t> removed;
    std::vector<oxa::string8_t> added;
};

// The masks of `before` that `after` lacks and those it gained, as multisets. A failed conversion
// throws oxa::CheckResultFailedException with the converter's code.
SiteExclusionChanges CompareSiteExclusions(const oxa::types::vector_t<DntSiteExclusion>& before,
                                           const oxa::types::vector_t<DntSiteExclusion>& after,
                                           app_core::ITextConverter& converter);

// One DntSiteExclusionListChange per entry, the removed ones first: a removed site as its scheme
// and host, an added one as its scheme, host, path and query; an empty mask as it is. A mask that
// is no URL throws oxa::network::UrlSyntaxError and ends the reports.
void SendSiteExclusionChanges(const SiteExclusionChanges& changes, pnx::IStatisticsSender& sender,
                              oxa::ITracer* tracer);

// Blocking wanted again on each removed site, no longer on each added one; the plug-in's answers
// are not looked at.
void TellSiteExclusionChanges(const SiteExclusionChanges& changes, plugins::dnt::IDntPluginControl& plugin);

} // namespace wz::dnt
