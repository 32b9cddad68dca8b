// The verdicts of the web site blocker and the report of each Deny to the host's events sink.
// Stateless; any thread.
#pragma once

#include "facade_desktop/web_site_blocker/prohibited_intersection_provider.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/web_site_blocker/web_site_blocker.h"
#include "wz/web_site_control/verdict.h"

namespace wz::web_site_blocker::detail {

// Allow, not final: the answer is still to come.
wz::web_site_control::Verdict MakePendingVerdict();

// A final Deny with one Cloud category per prohibited ID among `categories`, ascending, or a final
// Allow when there is none. A failed intersection throws CheckResultFailedException.
wz::web_site_control::Verdict MakeFinalVerdict(IProhibitedIntersectionProvider& prohibited,
                                               const CategoryIds& categories);

// Tells `sink` of a Deny `verdict` for `url`; anything else is not reported. Whatever goes wrong
// is traced at level 300 and changes nothing.
void ReportBlockedSite(IWebSiteBlockerEventsSink& sink, oxa::ITracer* tracer, const oxa::string16_t& url,
                       const wz::web_site_control::Verdict& verdict) noexcept;

} // namespace wz::web_site_blocker::detail
