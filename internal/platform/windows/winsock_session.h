// One use of Windows Sockets 2.2 by this module: started when the object is made, cleaned up when
// it goes. The system counts the starts, so sessions on several threads and the host's own use of
// the sockets do not disturb one another. A session lives only as long as the call that needs it:
// a process-wide one would have to be cleaned up while the library unloads, where WSACleanup must
// not be called. Any thread.
#pragma once

// The sockets' header brings the rest of the system's, in the order they need.
#include <winsock2.h>

namespace oxa::platform::windows {

class WinsockSession
{
public:
    WinsockSession() noexcept
    {
        WSADATA data{};
        m_started = ::WSAStartup(MAKEWORD(Major, Minor), &data) == 0;
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    ~WinsockSession()
    {
        if (m_started) {
            ::WSACleanup();
        }
    }

    bool IsStarted() const noexcept
    {
        return m_started;
    }

private:
    static constexpr BYTE Major = 2;
    static constexpr BYTE Minor = 2;

    bool m_started = false;
};

} // namespace oxa::platform::windows
