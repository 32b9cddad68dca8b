// Result codes: the only way a failure crosses an interface. Zero and positive values are
// success; negative values are failures.
#pragma once

#include <cstdint>

namespace oxa {

using result_t = std::int32_t;

// The values are fixed by the binary interface; the casts keep the familiar hexadecimal form.
namespace result {
inline constexpr result_t Ok = 0;
// Success with a negative answer.
inline constexpr result_t False = 1;

inline constexpr result_t NoInterface = static_cast<result_t>(0x80000001U);
inline constexpr result_t Unexpected = static_cast<result_t>(0x80000040U);
inline constexpr result_t OutOfMemory = static_cast<result_t>(0x80000041U);
inline constexpr result_t NotSupported = static_cast<result_t>(0x80000042U);
inline constexpr result_t NotImplemented = static_cast<result_t>(0x80000043U);
inline constexpr result_t BufferTooSmall = static_cast<result_t>(0x80000044U);
inline constexpr result_t AccessDenied = static_cast<result_t>(0x80000045U);
inline constexpr result_t InvalidArgument = static_cast<result_t>(0x80000046U);
inline constexpr result_t NotMatched = static_cast<result_t>(0x8000004AU);
inline constexpr result_t UnspecifiedError = static_cast<result_t>(0x8000004BU);
inline constexpr result_t NotFound = static_cast<result_t>(0x8000004CU);
inline constexpr result_t Found = static_cast<result_t>(0x8000004DU);
inline constexpr result_t BasesCorrupted = static_cast<result_t>(0x80000069U);
inline constexpr result_t InvalidState = static_cast<result_t>(0x8000006AU);
inline constexpr result_t NotInitialized = static_cast<result_t>(0x8000006BU);
inline constexpr result_t InsufficientResources = static_cast<result_t>(0x8000006CU);
inline constexpr result_t InvalidResult = static_cast<result_t>(0x80000071U);
inline constexpr result_t UnknownException = static_cast<result_t>(0x80000072U);
// Contract violations; they have no text of their own.
inline constexpr result_t RequireViolation = static_cast<result_t>(0x80000073U);
inline constexpr result_t InvariantViolation = static_cast<result_t>(0x80000074U);
inline constexpr result_t EnsureViolation = static_cast<result_t>(0x80000075U);
inline constexpr result_t OperationTimeout = static_cast<result_t>(0x80000221U);

// Platform codes.
inline constexpr result_t UnspecifiedPlatformError = static_cast<result_t>(0x80010100U);
inline constexpr result_t InvalidHandle = static_cast<result_t>(0x80010101U);
inline constexpr result_t FileNotFound = static_cast<result_t>(0x80010102U);
inline constexpr result_t PathNotFound = static_cast<result_t>(0x80010103U);
inline constexpr result_t SharingViolation = static_cast<result_t>(0x80010104U);
inline constexpr result_t AlreadyExists = static_cast<result_t>(0x80010105U);
inline constexpr result_t WaitAbandoned = static_cast<result_t>(0x80010106U);
inline constexpr result_t SymbolNotFound = static_cast<result_t>(0x80010107U);
inline constexpr result_t InvalidPathName = static_cast<result_t>(0x80010109U);
inline constexpr result_t ModuleNotFound = static_cast<result_t>(0x80010112U);

// A Windows error number wrapped as a result code: 0x8007 and the number in the low 16 bits.
inline constexpr result_t WindowsErrorFacility = static_cast<result_t>(0x80070000U);
// The Windows error of a malformed security identifier, wrapped.
inline constexpr result_t InvalidSid = static_cast<result_t>(0x80070539U);
} // namespace result

constexpr bool Succeeded(result_t code) noexcept
{
    return code >= 0;
}

constexpr bool Failed(result_t code) noexcept
{
    return code < 0;
}

} // namespace oxa
