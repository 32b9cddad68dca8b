// Where application usage control reports what applications do and what the user is told about
// them. Each call blocks until the receiver has handled it; any thread.
#pragma once

#include "oxa/file_time.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <array>
#include <cstdint>

namespace wz::application_usage_control {

using md5_t = std::array<std::uint8_t, 16>;

struct ApplicationInfo
{
    // The running instance.
    oxa::uuid_t instanceId{};
    std::uint64_t applicationId = 0;
    // MD5 of the application's file.
    md5_t fileMd5{};
    oxa::string16_t user;
    oxa::types::vector_t<oxa::uuid_t> categoryIds;
};

// The kinds of application that the receiver knows are 1 to 11; the rest are passed on as 0.
using ApplicationKind = std::int32_t;

struct IApplicationUsageControlEventsSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xC00194F8;

    // Slot 3: the application was kept from starting at `time`.
    virtual oxa::result_t ApplicationStartBlocked(const ApplicationInfo& application, oxa::FileTime time,
                                                  ApplicationKind kind, const oxa::uuid_t& eventId) noexcept = 0;
    // Slot 4.
    virtual oxa::result_t ApplicationStarted(const ApplicationInfo& application, oxa::FileTime start,
                                             ApplicationKind kind, const oxa::uuid_t& eventId) noexcept = 0;
    // Slot 5: the user is warned that the application will be closed; `value` is not read.
    virtual oxa::result_t ApplicationWarning(const ApplicationInfo& application, std::uint32_t value,
                                             oxa::FileTime time) noexcept = 0;
    // Slot 6: the application is being terminated for `reason`.
    virtual oxa::result_t ApplicationTerminate(const ApplicationInfo& application, oxa::FileTime time,
                                               const oxa::types::vector_t<std::uint32_t>& values,
                                               std::uint32_t reason) noexcept = 0;
    // Slot 7: the warning is withdrawn.
    virtual oxa::result_t ApplicationWarningCancel(const ApplicationInfo& application, bool flag) noexcept = 0;
    // Slot 8.
    virtual oxa::result_t ApplicationStopped(const ApplicationInfo& application, oxa::FileTime start,
                                             oxa::FileTime stop, std::uint32_t stopReason, ApplicationKind kind,
                                             const oxa::uuid_t& eventId) noexcept = 0;
};

} // namespace wz::application_usage_control
