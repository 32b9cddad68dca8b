// What a settings change of the anti-banner task tells others about the users' lists, found by
// comparing the incoming settings with those in force. Request-URL masks that became active go
// to the statistics client as URL-filter records; a user's domain white-list changes go to the
// host's white-list change sink, one call per domain. Only users named in the incoming settings
// are looked at. Both run on the thread that changes the settings and keep nothing.
#pragma once

#include "app_core/url_normalization_service.h"
#include "app_core/url_text_normalizer.h"
#include "oxa/allocator.h"
#include "oxa/tracer.h"
#include "webnetstat/web_net_stat.h"
#include "wz/anti_banner/block_events.h"
#include "wz/anti_banner/task_settings.h"

namespace wz::anti_banner {

struct UrlMaskStatistics
{
    webnetstat::IWebNetStat& statistics;
    app_core::IUrlNormalizationService& normalization;
    // Makes the copy of each record that is posted.
    oxa::IAllocator* allocator;
    oxa::ITracer* tracer;
};

// Posts each enabled mask of a user's request-URL white list, then black list, that the user's
// settings in force do not hold with the same flag; users without settings in force are skipped.
// A mask that cannot be normalized, or normalizes to nothing, throws and ends the reports; a
// record that the client refuses is traced and the reports go on.
void ReportActivatedUrlMasks(const TaskSettings& incoming, const TaskSettings& inForce,
                             const UrlMaskStatistics& services);

// Tells `sink` of each domain that left a user's active domain white list, then of each that
// joined it, in the order of their texts and in punycode. A user without settings in force is
// compared with the incoming default user. A domain that cannot be converted throws and ends the
// reports; the sink's answers are not looked at.
void ReportDomainWhiteListChanges(const TaskSettings& inForce, const TaskSettings& incoming,
                                  app_core::IUrlTextNormalizer& normalizer, IWhiteListChangeSink& sink);

} // namespace wz::anti_banner
