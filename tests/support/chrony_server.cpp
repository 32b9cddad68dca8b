#include "tests/support/chrony_server.h"

#include "tests/support/program.h"
#include "tests/support/udp_peer.h"

#include <boost/process.hpp>

#include <array>
#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace wz::test {
namespace {

namespace process = boost::process;

constexpr std::size_t SntpSize = 48;
constexpr std::uint8_t SntpClientRequest = 0x23;
constexpr int Attempts = 50;
constexpr int AttemptMs = 200;

// A port that the system has just given out as free; the peer that learnt it closes it before the
// server binds it.
std::uint16_t FreePort()
{
    return UdpPeer().Port();
}

// The name that the system's own id program gives the current user.
std::string UserName()
{
    const std::filesystem::path id = process::search_path("id");
    if (id.empty()) {
        throw std::runtime_error("no id program to name the current user");
    }
    const auto asked = wz::testing::RunProgram(id.string(), {"-un"});
    const auto lines = wz::testing::Lines(asked.out);
    if (asked.exitStatus != 0 || lines.empty() || lines.front().empty()) {
        throw std::runtime_error("the current user has no name");
    }
    return lines.front();
}

} // namespace

struct ChronyServer::Process
{
    process::child child;
};

ChronyServer::ChronyServer(const std::filesystem::path& chronyd, const std::filesystem::path& folder)
    : m_port(FreePort()), m_server(std::make_unique<Process>())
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

    // The log is opened where it stands, not cut: an old one must not show through.
    std::filesystem::remove(log);
    const std::vector<std::string> arguments{"-d", "-x", "-U", "-u", UserName(), "-f", config.string()};
    try {
        m_server->child =
            process::child(process::exe = chronyd.string(), process::args = arguments,
                           (process::std_in < process::null), ((process::std_out & process::std_err) > log));
    } catch (const std::system_error& error) {
        throw std::system_error(error.code(), "cannot start " + chronyd.string());
    }
}

ChronyServer::~ChronyServer()
{
    // A server that has exited was reaped when that was seen, so nothing else is ever hit.
    std::error_code ignored;
    m_server->child.terminate(ignored);
}

std::uint16_t ChronyServer::Port() const noexcept
{
    return m_port;
}

bool ChronyServer::WaitUntilAnswering() const
{
    const UdpPeer client;
    std::array<std::uint8_t, SntpSize> request{};
    request[0] = SntpClientRequest;
    for (int attempt = 0; attempt < Attempts && Running(); ++attempt) {
        client.SendTo(UdpPeer::Endpoint{m_port}, request);
        const auto reply = client.TryReceive(AttemptMs);
        if (reply && reply->bytes.size() == SntpSize) {
            return true;
        }
    }
    return false;
}

bool ChronyServer::Running() const noexcept
{
    std::error_code ignored;
    return m_server->child.running(ignored);
}

} // namespace wz::test
