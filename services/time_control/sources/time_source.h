// A source of the trusted time. The multisource owns its sources and asks them in order, on the
// timer's thread; its fallback source answers the callers' threads under the multisource's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace wz::services::time_control_internal {

class ITimeControl
{
public:
    // True with `time` (FILETIME ticks, UTC) written when the source has a time; false when it has
    // none, whatever the reason.
    virtual bool GetTime(std::uint64_t& time) = 0;
    virtual ~ITimeControl() = default;

protected:
    ITimeControl() = default;
    ITimeControl(const ITimeControl&) = default;
    ITimeControl& operator=(const ITimeControl&) = default;
};

// In the order they are asked.
using TimeSources = std::vector<std::unique_ptr<ITimeControl>>;

} // namespace wz::services::time_control_internal
