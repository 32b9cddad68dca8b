// Where anti-banner's verdicts and the browser extension's page reports go. The host's product
// services take traffic and browser events; the event listener (class 0x6083C261, published by
// the host) hands plugin events to its subscribers. Calls come on pipeline and browser-integration
// threads; a sink's failure is only traced.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::anti_banner {

// Why a request passed or was blocked, for the host's traffic events.
enum class TrafficEventReason : std::uint32_t
{
    Other = 0,
    DataBaseWhiteWebPage = 1,
    DataBaseWhiteRequestUrl = 2,
    DataBaseBlackRequestUrl = 3,
    UserListsWhiteDomain = 4,
    UserListsWhiteRequestUrl = 5,
    UserListsBlackRequestUrl = 6,
    DataBasePartnerWebPage = 7,
};

// One analysed request.
struct TrafficBlockEvent
{
    oxa::string16_t url;
    oxa::string16_t referer;
    bool blocked = false;
    std::uint32_t processId = 0;
    TrafficEventReason reason = TrafficEventReason::Other;
};

// One element that the browser extension hid on a page.
struct BrowserBlockEvent
{
    oxa::string16_t pageUrl;
    std::uint32_t processId = 0;
};

// What anti-banner blocked on one page: a request (count 1) or the hidden elements of a page.
struct PluginBlockEvent
{
    oxa::string16_t pageUrl;
    std::uint32_t processId = 0;
    std::uint32_t count = 0;
};

struct ITrafficBlockEventSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x193496EA;

    // Slot 3.
    virtual oxa::result_t PublishTrafficEvent(const TrafficBlockEvent& event) noexcept = 0;
};

struct IBrowserBlockEventSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0E3E49EA;

    // Slot 3.
    virtual oxa::result_t PublishBrowserEvent(const BrowserBlockEvent& event) noexcept = 0;
};

struct IAntiBannerEventListener : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7EFD0E22;

    // Slot 3: answers 0; the subscribers' answers are not looked at.
    virtual oxa::result_t OnBlockEvent(const PluginBlockEvent& event) noexcept = 0;
};

// What a subscriber of the event listener implements; it is handed over as this interface and
// asked for no ID of its own.
struct IAntiBannerBlockEvents : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0;

    // Slot 3.
    virtual oxa::result_t OnBlockEvent(const PluginBlockEvent& event) noexcept = 0;
};

struct IAntiBannerBlockEventsSubscription : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB63EC15F;

    // Slot 3: 0.
    virtual oxa::result_t Subscribe(IAntiBannerBlockEvents* events) noexcept = 0;
    // Slot 4: 0, or 0x8000004C for a subscriber that is not subscribed.
    virtual oxa::result_t Unsubscribe(IAntiBannerBlockEvents* events) noexcept = 0;
};

// Told when a user's domain white list changes, so that the host follows it elsewhere. Handed out
// by its provider and asked for no ID of its own.
struct IWhiteListChangeSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0;

    // Slot 3: `domain` in punycode; `removed` is 1 when it left the list, 0 when it joined it.
    virtual oxa::result_t OnDomainWhiteListChanged(const oxa::bytes_t& userSid, const oxa::string8_t& domain,
                                                   std::uint32_t removed) noexcept = 0;
};

struct IWhiteListChangeSinkProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x167FA35E;

    // Slot 3: the sink, with one reference.
    virtual oxa::result_t GetSink(IWhiteListChangeSink** sink) noexcept = 0;
};

} // namespace wz::anti_banner
