// The anti-banner settings as the blocker writes them into its trace when they change: every
// user's flags and lists, one field a line, flags as 0 or 1, users by their SID's string form.
// Support staff compare it with what the product meant to set. Stateless; any thread.
#pragma once

#include "internal/oxa/record_stream.h"
#include "wz/anti_banner/task_settings.h"

namespace wz::anti_banner {

struct SettingsDump
{
    const TaskSettings& settings;
};

// A SID that has no string form is written as an empty text.
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, SettingsDump dump) noexcept;

} // namespace wz::anti_banner
