/*
 * Gets the time from the machine's domain in two steps: the accessor finds the domain's name, then
 * asks for the time of the server by that name. The accessor turns failed result codes into
 * exceptions, and the source turns those into false. Loading the system's functions happens when
 * the accessor is made, so a missing function shows up there and not in a pass.
 */
#include "services/time_control/sources/time_control_active_directory.h"

#include "internal/oxa/datetime/date_time.h"
#include "internal/oxa/exception.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace wz::services::time_control_internal {
namespace {

using oxa::platform::DomainController;
using oxa::platform::DomainFunction;

// What the system lacks, for the failure's description.
const char16_t* FunctionName(DomainFunction function) noexcept
{
    switch (function) {
    case DomainFunction::Library:
        return u"netapi32.dll";
    case DomainFunction::NetRemoteTod:
        return u"NetRemoteTOD";
    case DomainFunction::DsGetDcName:
        return u"DsGetDcNameW";
    case DomainFunction::NetApiBufferFree:
        return u"NetApiBufferFree";
    }
    // For a value outside the enumerators, so that the caller always has a string to build its
    // description from.
    return u"";
}

std::unique_ptr<DomainController> LoadController()
{
    std::unique_ptr<DomainController> controller;
    // Starts as the library itself, so that the description has a defined name even if Load fails
    // without setting one.
    auto missing = DomainFunction::Library;
    const auto code = DomainController::Load(controller, missing);
    if (oxa::Failed(code)) {
        throw oxa::CheckResultFailedException(code, oxa::string16_t(FunctionName(missing)));
    }
    // A success code alone is not enough: the accessor's methods use the controller without
    // testing it.
    oxa::Check(controller != nullptr);
    return controller;
}

} // namespace

ActiveDirectoryApiAccessor::ActiveDirectoryApiAccessor() : m_controller(LoadController())
{}

ActiveDirectoryApiAccessor::ActiveDirectoryApiAccessor(std::unique_ptr<DomainController> controller)
    : m_controller(std::move(controller))
{
    // Tests the member and not the parameter, which is null after the move.
    oxa::Check(m_controller != nullptr);
}

void ActiveDirectoryApiAccessor::GetDomainName(oxa::string16_t& domain)
{
    std::u16string name;
    // The name goes to a local string first, so `domain` changes only on success.
    if (oxa::Failed(m_controller->FindTimeServerDomain(name))) {
        throw std::runtime_error("could not find domain controller");
    }
    domain = oxa::string16_t(std::u16string_view(name));
}

void ActiveDirectoryApiAccessor::GetNetworkTime(std::uint64_t& time, const oxa::string16_t& server)
{
    oxa::platform::NetworkTimeOfDay timeOfDay;
    if (oxa::Failed(m_controller->GetNetworkTime(std::u16string(server.view()), timeOfDay))) {
        throw std::runtime_error("could not get network time");
    }
    // The server's hundredths of a second are dropped: the time counts in whole seconds.
    oxa::datetime::SystemTime fields;
    // The fields are copied as they come, with no time-zone shift, so the ticks are UTC only as
    // far as the server's fields are.
    fields.year = timeOfDay.year;
    fields.month = timeOfDay.month;
    fields.day = timeOfDay.day;
    fields.hour = timeOfDay.hours;
    fields.minute = timeOfDay.minutes;
    fields.second = timeOfDay.seconds;
    oxa::datetime::DateTime converted;
    oxa::datetime::SystemTimeToFileTime(fields, converted);
    time = converted.ticks;
}

TimeControlActiveDirectory::TimeControlActiveDirectory(std::shared_ptr<IActiveDirectoryApiAccessor> accessor)
    : m_accessor(std::move(accessor))
{}

bool TimeControlActiveDirectory::GetTime(std::uint64_t& time)
{
    // No domain, no controller and a refused request are all "no time here": the next source is
    // asked, and none of them is worth a trace.
    try {
        oxa::string16_t domain;
        m_accessor->GetDomainName(domain);
        // A local takes the result, so `time` stays untouched if either call throws, however an
        // accessor fills its output.
        std::uint64_t networkTime = 0;
        // The domain's name serves as the server's name here, which is why GetDomainName has to
        // come first.
        m_accessor->GetNetworkTime(networkTime, domain);
        time = networkTime;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace wz::services::time_control_internal
