#include "internal/helpers/drovan/drovan_result.h"

#include <cstdint>

namespace wz::helpers::drovan {

namespace {

// The host's positive codes that mean plain success, and the one that means "false".
constexpr ::drovan::error_t DrovanSuccess1 = 1;
constexpr ::drovan::error_t DrovanSuccess2 = 2;
constexpr ::drovan::error_t DrovanFalse = 3;
// The host's failures that the module reports under its own codes.
constexpr auto DrovanNotFound = static_cast<::drovan::error_t>(0x8000D002U);
constexpr auto DrovanNoHandler = static_cast<::drovan::error_t>(0x800000C5U);
constexpr auto DrovanAlreadyExists = static_cast<::drovan::error_t>(0x800000D1U);
constexpr auto DrovanNotInitialized = static_cast<::drovan::error_t>(0x800000C2U);

} // namespace

oxa::result_t ConvertResult(::drovan::error_t code) noexcept
{
    switch (code) {
    case DrovanSuccess1:
    case DrovanSuccess2:
        return oxa::result::Ok;
    case DrovanFalse:
        return oxa::result::False;
    case DrovanNotFound:
    case DrovanNoHandler:
        return oxa::result::NotFound;
    case DrovanAlreadyExists:
        return oxa::result::AlreadyExists;
    case DrovanNotInitialized:
        return oxa::result::NotInitialized;
    default:
        return code;
    }
}

} // namespace wz::helpers::drovan
