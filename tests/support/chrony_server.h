// A real SNTP server for the tests: the chronyd program run on a free high port of 127.0.0.1, in
// the foreground, kept off the system clock (-x) and with no command socket, its configuration,
// pid file and log in a folder of the test's own. It runs as the current user, which needs no
// root. The server is stopped (SIGTERM, then its exit is awaited) when the object goes. One
// thread.
#pragma once

#include "tests/support/udp_peer.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX leaves its declaration to the program

namespace wz::test {

class ChronyServer
{
public:
    // Starts `chronyd` with its files in `folder`, which must exist.
    ChronyServer(const std::filesystem::path& chronyd, const std::filesystem::path& folder) : m_port(FreePort())
    {
        const std::filesystem::path config = folder / "chrony.conf";
        const std::filesystem::path log = folder / "chronyd.log";
        std::ofstream(config) << "port " << m_port << "\n"
                              << "bindaddress 127.0.0.1\n"
                              << "allow 127.0.0.1\n"
                              << "local stratum 8\n"
                              << "cmdport 0\n"
                              << "bindcmdaddress /\n"
                              << "pidfile " << (folder / "chronyd.pid").string() << "\n";

        std::vector<std::string> words{chronyd.string(), "-d", "-x", "-U", "-u", UserName(), "-f", config.string()};
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (auto& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, LogMode);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            throw std::system_error(spawned, std::generic_category(), "cannot start " + chronyd.string());
        }
    }
    ChronyServer(const ChronyServer&) = delete;
    ChronyServer& operator=(const ChronyServer&) = delete;
    ~ChronyServer()
    {
        if (m_exited) {
            return;
        }
        ::kill(m_pid, SIGTERM);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }

    std::uint16_t Port() const noexcept
    {
        return m_port;
    }

    // True once the server has answered an SNTP request. Each try sends one and waits on the
    // socket for the reply; the socket is not connected, so that a server that has not bound its
    // port yet makes the try wait instead of failing at once. The tries stop early when the
    // server has exited.
    bool WaitUntilAnswering() const
    {
        const UdpPeer client;
        std::array<std::uint8_t, SntpSize> request{};
        request[0] = SntpClientRequest;
        for (int attempt = 0; attempt < Attempts && Running(); ++attempt) {
            client.SendTo(UdpPeer::Loopback(m_port), request);
            const auto reply = client.TryReceive(AttemptMs);
            if (reply && reply->bytes.size() == SntpSize) {
                return true;
            }
        }
        return false;
    }

private:
    static constexpr mode_t LogMode = 0644;
    static constexpr std::size_t SntpSize = 48;
    static constexpr std::uint8_t SntpClientRequest = 0x23;
    static constexpr int Attempts = 50;
    static constexpr int AttemptMs = 200;

    // Reaps a server that has exited, so that its pid is never signalled once it may be reused.
    bool Running() const noexcept
    {
        int status = 0;
        m_exited = m_exited || ::waitpid(m_pid, &status, WNOHANG) != 0;
        return !m_exited;
    }

    // A port that the system has just given out as free; the peer that learnt it closes it before
    // the server binds it.
    static std::uint16_t FreePort()
    {
        return UdpPeer().Port();
    }

    static std::string UserName()
    {
        const passwd* user = ::getpwuid(::geteuid()); // NOLINT(concurrency-mt-unsafe): the test's one thread asks
        if (user == nullptr || user->pw_name == nullptr) {
            throw std::runtime_error("the current user has no name");
        }
        return user->pw_name;
    }

    std::uint16_t m_port;
    pid_t m_pid = 0;
    mutable bool m_exited = false;
};

} // namespace wz::test
