// Routines that other drovan modules export, found through IDrovanRoot::ResolveExport by module
// number and routine ID. The module resolves each on first use and keeps it once found.
#pragma once

#include "drovan/string.h"
#include "drovan/types.h"

#include <cstdint>

namespace drovan {

struct ExportedRoutine
{
    std::uint32_t moduleNumber;
    std::uint32_t routineId;
};

// Sets `string` to the NUL-terminated `text` read in `codePage`. `offset` is 0 and `maximum`
// TextMaximum; `reserved` is 0.
using AssignTextWithCodePageRoutine = error_t (*)(cDrString16* string, std::uint32_t offset, std::uint32_t maximum,
                                                  const void* text, std::uint32_t reserved, CodePage codePage);
inline constexpr ExportedRoutine AssignTextWithCodePageExport{38, 0x0A02700B};
inline constexpr std::uint32_t TextMaximum = 65535;

// Initializes an 8-byte drovan date-time field.
using InitDateTimeRoutine = error_t (*)(std::uint64_t* dateTime);
inline constexpr ExportedRoutine InitDateTimeExport{5, 0x3A5A2BBE};

// Compares `string` with the NUL-terminated 8-bit `text`, read in `codePage` (CompareCodePage),
// up to `maximum` characters (TextMaximum); 0 when they are equal, negative otherwise. The
// reserved words are 0.
using CompareTextRoutine = error_t (*)(const cDrString16* string, std::uint32_t offset, std::uint32_t maximum,
                                       const char* text, std::uint32_t reserved, std::int32_t codePage,
                                       std::uint32_t reserved2, std::uint32_t reserved3);
inline constexpr ExportedRoutine CompareTextExport{38, 0xCB15477B};
inline constexpr std::int32_t CompareCodePage = -12;

} // namespace drovan
