// A verdict as the tests compare it, with its printer.
#pragma once

#include "wz/web_site_control/verdict.h"

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

namespace wz::test {

struct VerdictView
{
    std::uint32_t action = 0;
    std::uint32_t reason = 0;
    // {reason, id} in the verdict's order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> categories;
    bool isFinal = false;
    std::uint8_t strict = 0;

    friend bool operator==(const VerdictView&, const VerdictView&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const VerdictView& view)
    {
        stream << "{action " << view.action << ", reason " << view.reason << ", categories [";
        for (const auto& [categoryReason, id] : view.categories) {
            stream << " {" << categoryReason << ", " << id << "}";
        }
        return stream << " ], final " << view.isFinal << ", strict " << static_cast<int>(view.strict) << "}";
    }
};

inline VerdictView View(const web_site_control::Verdict& verdict)
{
    VerdictView view{static_cast<std::uint32_t>(verdict.serviceVerdict.recommendedAction),
                     static_cast<std::uint32_t>(verdict.serviceVerdict.verdictReason),
                     {},
                     verdict.serviceVerdict.isFinal,
                     verdict.isStrictProhibitedResource};
    for (const auto& category : verdict.serviceVerdict.categories) {
        view.categories.emplace_back(static_cast<std::uint32_t>(category.reason), category.id);
    }
    return view;
}

constexpr std::uint32_t CloudReason = 3;

inline const VerdictView WhiteListed{0, 1, {}, true, 0};
inline const VerdictView Pending{0, 0, {}, false, 0};
inline const VerdictView FinalAllow{0, 0, {}, true, 0};

inline VerdictView FinalDeny(const std::vector<std::uint32_t>& ids)
{
    VerdictView view{1, 4, {}, true, 0};
    for (const std::uint32_t id : ids) {
        view.categories.emplace_back(CloudReason, id);
    }
    return view;
}

} // namespace wz::test
