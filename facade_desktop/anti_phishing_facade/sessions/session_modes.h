// What the protection mode of a session switches on (wz/anti_phishing_facade/verdict.h). The
// database and the temporary white list are asked in every mode; a session asks the cloud and
// the heuristic engine only where its mode says so.
#pragma once

#include "internal/helpers/text/case_conversion.h"
#include "oxa/string.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing_facade::internal {

// What a session's mode is before the caller's is known.
inline constexpr std::uint32_t ProtectionModeUntilInit =
    static_cast<std::uint32_t>(ProtectionMode::DatabaseCloudHeuristic);

inline bool UsesHeuristics(std::uint32_t mode) noexcept
{
    return mode == static_cast<std::uint32_t>(ProtectionMode::DatabaseHeuristic) ||
           mode == static_cast<std::uint32_t>(ProtectionMode::DatabaseCloudHeuristic);
}

inline bool UsesCloud(std::uint32_t mode) noexcept
{
    return mode == static_cast<std::uint32_t>(ProtectionMode::DatabaseCloud) ||
           mode == static_cast<std::uint32_t>(ProtectionMode::DatabaseCloudHeuristic);
}

// Whether a declared charset names UTF-8 as a page writes it, in any case.
inline bool IsUtf8CharsetName(const oxa::string8_t& charset)
{
    return helpers::ToUpper(charset) == oxa::string8_t("UTF-8");
}

} // namespace wz::anti_phishing_facade::internal
