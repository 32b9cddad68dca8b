// New GUIDs from the system. They can be replaced, so that tests know what to expect. Any thread.
#pragma once

#include "oxa/result.h"

#include <array>
#include <cstdint>
#include <functional>

namespace oxa::platform {

using Guid = std::array<std::uint8_t, 16>;

// 0 and a new GUID, or the code of the system's error.
result_t CreateGuid(Guid& guid) noexcept;

// Replaces CreateGuid until the object is destroyed: by the GUIDs that `create` makes, or by what
// `answer` does, a failure included.
class GuidOverride
{
public:
    explicit GuidOverride(std::function<Guid()> create);
    explicit GuidOverride(std::function<result_t(Guid&)> answer);
    GuidOverride(const GuidOverride&) = delete;
    GuidOverride& operator=(const GuidOverride&) = delete;
    ~GuidOverride();
};

} // namespace oxa::platform
