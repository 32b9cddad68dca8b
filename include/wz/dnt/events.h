// Where the verdicts of Do Not Track go. After each exchange the task's filters hand the verdict
// to a dispatcher, which makes a tracking-block event when a tracking service was involved and a
// not-tracking event otherwise, and delivers them to the host's sinks; the published dispatcher
// (class 0x9DECAC99) hands tracking-block events to its subscribers. Calls come on the pipeline
// threads, several at once; sink and subscriber failures are not reported.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/dnt_engine/engine.h"

#include <cstdint>

namespace wz::dnt {

inline constexpr oxa::clsid_t DntEventDispatcherClassId = 0x9DECAC99;

// Result and category carry the engine's numbers; a tracking-block event never has NotDetected.
struct TrackingBlockEvent
{
    oxa::string16_t pageUrl;
    oxa::string16_t trackingServiceName;
    wz::dnt_engine::TrackingServiceCategory trackingServiceCategory =
        wz::dnt_engine::TrackingServiceCategory::SocialNetwork;
    oxa::string16_t requestUrl;
    wz::dnt_engine::ProcessingResult result = wz::dnt_engine::ProcessingResult::Detected;

    friend bool operator==(const TrackingBlockEvent&, const TrackingBlockEvent&) = default;
};

struct NotTrackingEvent
{
    oxa::string16_t pageUrl;
    oxa::string16_t requestUrl;

    friend bool operator==(const NotTrackingEvent&, const NotTrackingEvent&) = default;
};

struct IDntEventDispatcher : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x9ECDFC52;

    // Slot 3: the verdict of the request `requestUrl` of the page `pageUrl`.
    virtual oxa::result_t SendEvent(const wz::dnt_engine::DntVerdict& verdict, const oxa::string16_t& pageUrl,
                                    const oxa::string16_t& requestUrl) noexcept = 0;
};

// The host's sinks.
struct ITrackingBlockEventSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xD75693B4;

    // Slot 3.
    virtual oxa::result_t OnTrackingBlockEvent(const TrackingBlockEvent& event) noexcept = 0;
};

// Optional: a host without one gets nothing for exchanges without trackers.
struct INotTrackingEventSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB8ADED41;

    // Slot 3.
    virtual oxa::result_t OnNotTrackingEvent(const NotTrackingEvent& event) noexcept = 0;
};

// What a subscriber of the published dispatcher implements; it is asked for no ID of its own.
struct ITrackingBlockEvents : oxa::IObject
{
    // Slot 3.
    virtual oxa::result_t OnTrackingBlockEvent(const TrackingBlockEvent& event) noexcept = 0;
};

// A subscriber may subscribe or unsubscribe from inside its own handler; one removed during a
// delivery may still get that delivery.
struct ITrackingBlockEventsSubscription : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0F4D1F5A;

    // Slot 3.
    virtual oxa::result_t Subscribe(ITrackingBlockEvents* subscriber) noexcept = 0;
    // Slot 4.
    virtual oxa::result_t Unsubscribe(ITrackingBlockEvents* subscriber) noexcept = 0;
};

} // namespace wz::dnt
