#include "drovan/events.h"
#include "drovan/root.h"
#include "internal/helpers/drovan/exported_routines.h"

#include <cstdint>
#include <source_location>
#include <span>

namespace drovan {

namespace {

// A structure that cannot be built whole must not be sent half-filled.
void ThrowIfFailed(error_t code, std::source_location where = std::source_location::current())
{
    if (Failed(code)) {
        ThrowFailure(code, where);
    }
}

// Packed to 4, a date-time field is no place for a 64-bit reference; the host initializes an
// aligned one that is then stored.
std::uint64_t InitializedDateTime()
{
    std::uint64_t dateTime = 0;
    ThrowIfFailed(wz::helpers::drovan::InitDateTime(dateTime));
    return dateTime;
}

} // namespace

// The date-times are the host's to initialize before the sender stores anything in them.
cInternetUsageControlSessionStarted::cInternetUsageControlSessionStarted() : time(InitializedDateTime())
{}

cInternetUsageControlBeforeSessionEnded::cInternetUsageControlBeforeSessionEnded() : time(InitializedDateTime())
{}

cInternetUsageControlSessionEnded::cInternetUsageControlSessionEnded()
    : startTime(InitializedDateTime()), endTime(InitializedDateTime())
{}

cInternetUsageControlSessionBlocked::cInternetUsageControlSessionBlocked() : time(InitializedDateTime())
{}

cAppGuiMessageBase::cAppGuiMessageBase(const char16_t* userText, const char16_t* instanceIdText,
                                       std::uint32_t applicationIdLow, const cFileHashMD5& hash)
    : applicationId(applicationIdLow), fileHash(hash)
{
    ThrowIfFailed(user.AssignText(userText));
    ThrowIfFailed(instanceId.AssignText(instanceIdText));
}

cAppCloseGuiWarning::cAppCloseGuiWarning(const char16_t* userText, const char16_t* instanceIdText,
                                         std::uint32_t applicationIdLow, const cFileHashMD5& hash,
                                         std::uint32_t unixTime)
    : cAppGuiMessageBase(userText, instanceIdText, applicationIdLow, hash), time(unixTime)
{}

cQuitAppCloseGuiWarning::cQuitAppCloseGuiWarning(const char16_t* userText, const char16_t* instanceIdText,
                                                 std::uint32_t applicationIdLow, const cFileHashMD5& hash,
                                                 std::uint32_t flagWord)
    : cAppGuiMessageBase(userText, instanceIdText, applicationIdLow, hash), flag(flagWord)
{}

cAppTerminateGuiMessage::cAppTerminateGuiMessage(const char16_t* userText, const char16_t* instanceIdText,
                                                 std::uint32_t applicationIdLow, const cFileHashMD5& hash,
                                                 std::uint32_t unixTime, std::span<const std::uint32_t> valueList,
                                                 std::uint32_t terminationClassWord)
    : cAppGuiMessageBase(userText, instanceIdText, applicationIdLow, hash),
      time(unixTime),
      terminationClass(terminationClassWord)
{
    ThrowIfFailed(values.AppendEach(valueList, [](std::uint32_t& element, std::uint32_t value) { element = value; }));
}

} // namespace drovan
