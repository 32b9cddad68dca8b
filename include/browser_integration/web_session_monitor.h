// The host's browser integration announces the web sessions of the user's browsers: a session is
// created, activated and deactivated as its tab comes and goes to the front, and closed. Events
// come on the monitor's own threads, several at once, and stop once the sink is unsubscribed.
#pragma once

#include "oxa/events.h"
#include "oxa/object.h"
#include "oxa/string.h"

#include <array>
#include <cstdint>

namespace browser_integration::web_session_monitor {

using SessionId = std::array<std::uint8_t, 16>;

struct IWebSession : oxa::IObject
{
    // Slot 3: the address of the session's page.
    virtual oxa::result_t GetUrl(oxa::string16_t* url) noexcept = 0;
    virtual oxa::result_t Reserved4() noexcept = 0;
    virtual oxa::result_t Reserved5() noexcept = 0;
    // Slot 6: the session's identifier, the same in all of its events.
    virtual oxa::result_t GetId(SessionId* id) noexcept = 0;
};

struct IWebSessionMonitorEvents : oxa::IEvents
{};

struct IWebSessionMonitorEvents2 : IWebSessionMonitorEvents
{
    static constexpr oxa::iid_t Iid = 0x355A1F12;

    virtual oxa::result_t OnSessionActivated(IWebSession* session) noexcept = 0;
    virtual oxa::result_t OnSessionDeactivated(IWebSession* session) noexcept = 0;
    virtual oxa::result_t OnSessionCreated(IWebSession* session) noexcept = 0;
    virtual oxa::result_t OnSessionClosed(IWebSession* session) noexcept = 0;
};

struct IWebSessionMonitor : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x6BC2C504;

    // Slot 3: `events` hears every session from now on; the monitor holds a reference.
    virtual oxa::result_t Subscribe(IWebSessionMonitorEvents2* events) noexcept = 0;
    // Slot 4: no event reaches `events` once this returns.
    virtual oxa::result_t Unsubscribe(IWebSessionMonitorEvents2* events) noexcept = 0;
};

} // namespace browser_integration::web_session_monitor
