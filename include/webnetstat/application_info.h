// The statistics record that describes a client application by its executable file.
#pragma once

#include "oxa/serialization.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace webnetstat {

struct ApplicationInfo
{
    static constexpr oxa::type_id_t TypeId = 0x35EA5D23;

    oxa::bytes_t fileHash;
    std::uint64_t fileSize = 0;
    oxa::string16_t fileName;

    friend bool operator==(const ApplicationInfo&, const ApplicationInfo&) = default;
};

} // namespace webnetstat
