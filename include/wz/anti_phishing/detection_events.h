// Every anti-phishing verdict, announced once: a plain URL verdict, a web page's verdict and a mail
// message's verdict. The host creates the dispatcher through its class ID and publishes it; the
// analyzers and sessions call its events interface, and it hands each event to every subscriber.
// At its creation it subscribes the statistics counters, which the host also creates through their
// class ID and publishes under IStatisticsProvider; they keep across restarts how many verdicts
// there were and how many were phishing. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing {

inline constexpr oxa::clsid_t DetectionEventsSubscriptionDispatcherClassId = 0x9CE924A1;
inline constexpr oxa::clsid_t AntiPhishingStatisticsAggregatorClassId = 0x4C34EAF3;

// Kept in the host's persistent storage under "wz_anti_phishing_statistics"; a mail session hands
// its own in the same form.
struct Statistics
{
    static constexpr oxa::type_id_t TypeId = 0xB17B70C8;

    // URLs, sender domains and messages judged.
    std::uint32_t analyzedUrlsNumber = 0;
    std::uint32_t phishingDetectedUrlsNumber = 0;

    friend bool operator==(const Statistics&, const Statistics&) = default;
};

static_assert(sizeof(Statistics) == 8);

// A web page's final verdict; the verdict comes first, so that a reader of the verdict alone
// may take its address.
struct HttpSessionFinalVerdict
{
    anti_phishing_facade::Verdict verdict;
    // The attacked site that the heuristic engine named; empty for every other source.
    oxa::string8_t target;
};

struct IAntiPhishingDetectionEvents : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x30329EA2;

    // Slot 3: a plain URL analyzer's verdict.
    virtual oxa::result_t OnPlainUrlVerdictProvided(const oxa::string8_t& url,
                                                    const anti_phishing_facade::Verdict* verdict) noexcept = 0;
    // Slot 4: a web page's verdict, when its session ends.
    virtual oxa::result_t OnHttpSessionVerdictProvided(const oxa::string8_t& url,
                                                       const HttpSessionFinalVerdict* verdict) noexcept = 0;
    // Slot 5: a mail message's verdict, with what the message counted.
    virtual oxa::result_t OnMailSessionVerdictProvided(const anti_phishing_facade::Verdict* verdict,
                                                       const Statistics* statistics) noexcept = 0;
};

struct IAntiPhishingDetectionEventsSubscription : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xE66CDD29;

    // Slot 3: duplicates allowed.
    virtual oxa::result_t Subscribe(IAntiPhishingDetectionEvents* sink) noexcept = 0;
    // Slot 4: removes the first equal entry; 0x8000004C when there is none.
    virtual oxa::result_t Unsubscribe(IAntiPhishingDetectionEvents* sink) noexcept = 0;
};

// How a publisher has the statistics counters subscribe themselves.
struct IAntiPhishingDetectionEventsControl : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xFEF4B3E4;

    virtual oxa::result_t Subscribe(IAntiPhishingDetectionEventsSubscription* subscription) noexcept = 0;
    virtual oxa::result_t Unsubscribe(IAntiPhishingDetectionEventsSubscription* subscription) noexcept = 0;
};

struct IStatisticsProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x3A936D1D;

    // Slot 3: the counters now.
    virtual oxa::result_t GetStatistics(Statistics* statistics) noexcept = 0;
};

} // namespace wz::anti_phishing
