/*
 * Asks one configured server for the time. GetTime hands its settings to AskServer, which parses
 * the address, sends one request, checks the reply and decodes it. Each step that fails throws a
 * std::runtime_error, and GetTime turns it into false, so the messages do not reach its caller.
 * Only the settings are kept between calls.
 */
#include "services/time_control/ntp/time_control_ntp.h"

#include "internal/platform/address_text.h"
#include "internal/platform/udp.h"
#include "services/time_control/ntp/sntp_packet.h"

#include <cstring>
#include <exception>
#include <stdexcept>

namespace wz::services::time_control_internal {
namespace {

using oxa::platform::UdpOutcome;

constexpr std::uint64_t TicksPerMillisecond = 10'000;
constexpr std::uint64_t TicksPerSecond = 10'000'000;
constexpr std::uint64_t TicksPerMicrosecond = 10;
constexpr std::uint64_t MicrosecondsPerSecond = 1'000'000;

// The wait for the reply, given as the socket wait takes it: whole seconds and the microseconds
// beyond them.
std::uint64_t TimeoutMicroseconds(std::uint32_t timeoutMs) noexcept
{
    // Widened before the multiplication, as 32 bits would overflow from 429'497 ms on. For 1500 ms
    // the ticks are 15'000'000, which give 1 second and 500'000 microseconds, together 1'500'000.
    const std::uint64_t ticks = std::uint64_t{timeoutMs} * TicksPerMillisecond;
    const std::uint64_t seconds = ticks / TicksPerSecond;
    const std::uint64_t microseconds = ticks / TicksPerMicrosecond % MicrosecondsPerSecond;
    return seconds * MicrosecondsPerSecond + microseconds;
}

// The dotted forms that the system's inet_addr reads; anything else leaves no server to send to.
oxa::platform::SocketAddress ServerAddress(const wz::time_control::NtpServerSettings& settings)
{
    oxa::platform::SocketAddress server;
    const char* text = settings.ntpServerIp.c_str();
    if (std::strchr(text, ':') != nullptr ||
        !oxa::platform::ParseAddressText(text, oxa::platform::AddressFamily::IPv4, server)) {
        throw std::runtime_error("Couldn't send buffer");
    }
    // Set after the parse, which has the whole of `server` to fill.
    server.port = settings.ntpServerPort;
    return server;
}

void ThrowOnFailure(UdpOutcome outcome)
{
    switch (outcome) {
    case UdpOutcome::Replied:
        return;
    case UdpOutcome::StartFailed:
        throw std::runtime_error("Couldn't initiate Winsock DLL");
    case UdpOutcome::SocketFailed:
        throw std::runtime_error("Couldn't create socket");
    case UdpOutcome::SendFailed:
        throw std::runtime_error("Couldn't send buffer");
    case UdpOutcome::NoReply:
        throw std::runtime_error("No data received");
    case UdpOutcome::ReceiveFailed:
        throw std::runtime_error("Couldn't receive buffer");
    }
    // Reached only by a value outside the enumerators above; it counts as a failed receive, so an
    // unknown outcome cannot pass for a reply.
    throw std::runtime_error("Couldn't receive buffer");
}

std::uint64_t AskServer(const wz::time_control::NtpServerSettings& settings)
{
    const oxa::platform::SocketAddress server = ServerAddress(settings);
    const SntpPacket request = MakeSntpRequest();
    SntpPacket reply{};
    std::size_t replySize = 0;
    ThrowOnFailure(oxa::platform::ExchangeUdp(server, request, reply,
                                              TimeoutMicroseconds(settings.serverResponseTimeoutMs), replySize));
    // The reply buffer is 48 bytes long whatever arrived, so the size test in ReadSntpTransmitTime
    // cannot notice a short reply; the received count has to be checked here.
    if (replySize != SntpPacketSize) {
        throw std::runtime_error("Received wrong number of bytes");
    }
    const auto time = ReadSntpTransmitTime(reply);
    // With the size settled, an empty result can only mean an all-zero transmit timestamp.
    if (!time) {
        throw std::runtime_error("No time in the reply");
    }
    return *time;
}

} // namespace

TimeControlNtp::TimeControlNtp(const wz::time_control::NtpServerSettings& settings) : m_settings(settings)
{}

bool TimeControlNtp::GetTime(std::uint64_t& time)
{
    // A server that cannot answer is no error of the pass: the next source is asked.
    try {
        // Assigned only once AskServer has returned, so a failed ask leaves the caller's `time` as
        // it was.
        time = AskServer(m_settings);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace wz::services::time_control_internal
