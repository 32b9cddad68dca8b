// The decision of web site control about one request or response, as its producers hand it on.
// Plain values, copied with their owner.
#pragma once

#include "oxa/vector.h"

#include <cstdint>

namespace wz::web_site_control {

enum class RecommendedAction : std::uint32_t
{
    Allow = 0,
    Deny = 1,
};

enum class VerdictReason : std::uint32_t
{
    NoReason = 0,
    WhiteList = 1,
    ExclusiveWhiteList = 2,
    BlackList = 3,
    Categories = 4,
};

enum class CategoryReason : std::uint32_t
{
    NoReason = 0,
    Database = 1,
    Heuristic = 2,
    Cloud = 3,
};

struct Category
{
    CategoryReason reason = CategoryReason::NoReason;
    // A web content category ID.
    std::uint32_t id = 0;
};

struct ServiceVerdict
{
    // Any value but Allow denies.
    RecommendedAction recommendedAction = RecommendedAction::Allow;
    VerdictReason verdictReason = VerdictReason::NoReason;
    // The categories behind a Categories verdict, in the producer's order.
    oxa::types::vector_t<Category> categories;
    // The decision will not change any more for this request or response.
    bool isFinal = false;
};

} // namespace wz::web_site_control
