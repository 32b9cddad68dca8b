// A real SNTP server for the tests: the chronyd program run on a free high port of 127.0.0.1, in
// the foreground, kept off the system clock (-x) and with no command socket, its configuration,
// pid file and log in a folder of the test's own. It runs as the current user, which needs no
// root. The server is stopped (killed, and its exit awaited) when the object goes. chronyd is a
// POSIX program: where there is none, the tests that need it skip. One thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace wz::test {

class ChronyServer
{
public:
    // Starts `chronyd` with its files in `folder`, which must exist. Throws std::system_error when
    // the program cannot start.
    ChronyServer(const std::filesystem::path& chronyd, const std::filesystem::path& folder);
    ChronyServer(const ChronyServer&) = delete;
    ChronyServer& operator=(const ChronyServer&) = delete;
    ~ChronyServer();

    std::uint16_t Port() const noexcept;

    // True once the server has answered an SNTP request. Each try sends one and waits on the
    // socket for the reply; the socket is not connected, so that a server that has not bound its
    // port yet makes the try wait instead of failing at once. The tries stop early when the
    // server has exited.
    bool WaitUntilAnswering() const;

private:
    struct Process;

    // Asking reaps a server that has exited, so that its process is never killed once its id may
    // be reused.
    bool Running() const noexcept;

    std::uint16_t m_port;
    std::unique_ptr<Process> m_server;
};

} // namespace wz::test
