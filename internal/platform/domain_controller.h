// The network time of the machine's domain, from the system's network management functions, which
// are looked up when the object is made: where the library or a function is missing, making the
// object fails. A POSIX system is in no such domain: there making the object succeeds, and finding
// the domain fails. One thread at a time.
#pragma once

#include "oxa/result.h"

#include <cstdint>
#include <memory>
#include <string>

namespace oxa::platform {

// The time of day that a server gives, in its UTC calendar fields; month 1-12.
struct NetworkTimeOfDay
{
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hours = 0;
    std::uint16_t minutes = 0;
    std::uint16_t seconds = 0;
    std::uint16_t hundredths = 0;
};

// What making the object needs, in the order it is looked up.
enum class DomainFunction : std::uint8_t
{
    Library,
    NetRemoteTod,
    DsGetDcName,
    NetApiBufferFree,
};

class DomainController
{
public:
    virtual ~DomainController() = default;

    // Loads the functions. On a failure `missing` says which was not found, and the answer is the
    // system's error as a result code.
    static result_t Load(std::unique_ptr<DomainController>& controller, DomainFunction& missing);

    // The name of the domain whose controller is a good time server (not the controller's own
    // name); a failure when the machine is in no domain or no controller answers.
    virtual result_t FindTimeServerDomain(std::u16string& domain) noexcept = 0;
    // The time of day of `server`; a failure when it refuses.
    virtual result_t GetNetworkTime(const std::u16string& server, NetworkTimeOfDay& time) noexcept = 0;

protected:
    DomainController() = default;
    DomainController(const DomainController&) = default;
    DomainController& operator=(const DomainController&) = default;
};

} // namespace oxa::platform
