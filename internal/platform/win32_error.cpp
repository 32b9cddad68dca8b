/*
 * Maps a Windows error number or an HRESULT to a result code, trying the exact table first and
 * then deciding by the value's range and bits. An HRESULT that wraps a Windows error goes through
 * the same function again as the bare number, so both forms give the same code.
 */
#include "internal/platform/win32_error.h"

#include <array>

namespace oxa::platform {
namespace {

struct ErrorCode
{
    std::uint32_t error;
    result_t code;
};

// Searched from the top before any other test, which is how 0 becomes Ok. Several numbers may
// share one code, so the mapping cannot be turned back.
constexpr std::array WindowsErrors{
    ErrorCode{0, result::Ok},
    ErrorCode{1, result::NotSupported},
    ErrorCode{50, result::NotSupported},
    ErrorCode{2, result::FileNotFound},
    ErrorCode{3, result::PathNotFound},
    ErrorCode{53, result::PathNotFound},
    ErrorCode{267, result::PathNotFound},
    ErrorCode{5, result::AccessDenied},
    ErrorCode{6, result::InvalidHandle},
    ErrorCode{8, result::OutOfMemory},
    ErrorCode{21, static_cast<result_t>(0x80000063U)},
    ErrorCode{24, static_cast<result_t>(0x8000005CU)},
    ErrorCode{31, result::UnspecifiedError},
    ErrorCode{32, result::SharingViolation},
    ErrorCode{33, result::SharingViolation},
    ErrorCode{80, result::AlreadyExists},
    ErrorCode{183, result::AlreadyExists},
    ErrorCode{87, result::InvalidArgument},
    ErrorCode{160, result::InvalidArgument},
    ErrorCode{111, result::BufferTooSmall},
    ErrorCode{122, result::BufferTooSmall},
    ErrorCode{234, result::BufferTooSmall},
    ErrorCode{112, static_cast<result_t>(0x80000062U)},
    ErrorCode{123, result::InvalidPathName},
    ErrorCode{126, result::ModuleNotFound},
    ErrorCode{127, result::SymbolNotFound},
    ErrorCode{637, static_cast<result_t>(0x80010113U)},
    ErrorCode{1168, result::NotFound},
    ErrorCode{1347, static_cast<result_t>(0x80010110U)},
    ErrorCode{1413, static_cast<result_t>(0x8000005EU)},
    ErrorCode{1450, static_cast<result_t>(0x8000006CU)},
    ErrorCode{1460, result::OperationTimeout},
    ErrorCode{14001, static_cast<result_t>(0x80010108U)},
};

// Windows error numbers fit in 16 bits; anything wider is an HRESULT.
constexpr std::uint32_t ErrorNumberLimit = 0x10000;
constexpr std::uint32_t SeverityBit = 0x80000000;
constexpr std::uint32_t FacilityMask = 0x0FFF0000;
constexpr std::uint32_t WindowsFacility = 0x00070000;
constexpr std::uint32_t ErrorNumberMask = 0x0000FFFF;

} // namespace

result_t ResultCodeFromWin32Error(std::uint32_t error) noexcept
{
    for (const auto& entry : WindowsErrors) {
        if (entry.error == error) {
            return entry.code;
        }
    }
    // Has to precede the severity test: plain error numbers have that bit clear too and would
    // otherwise be answered as success.
    if (error < ErrorNumberLimit) {
        return static_cast<result_t>(static_cast<std::uint32_t>(result::WindowsErrorFacility) | error);
    }
    if ((error & SeverityBit) == 0) {
        return result::Ok;
    }
    // 0x80070005 has facility bits 0x00070000 and is looked up again as 5, giving AccessDenied.
    // The masked number is below 0x10000, so the second call returns before reaching this point
    // and the recursion is one level deep.
    if ((error & FacilityMask) == WindowsFacility) {
        // A wrapped Windows error: its low 16 bits are the error number, mapped like any other.
        return ResultCodeFromWin32Error(error & ErrorNumberMask);
    }
    return result::UnspecifiedPlatformError;
}

} // namespace oxa::platform
