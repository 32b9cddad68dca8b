// A user's report that a block was wrong. Called on the thread that received the report.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

namespace wz::web_site_control {

struct IVerdictFeedback : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xFEEB4F13;

    // Slot 3: the user `userId` says that the block of the UTF-8 `url` was wrong;
    // `isStrictProhibitedResource` says whether the page was a strictly prohibited one.
    virtual oxa::result_t OnFalsePositive(const oxa::string16_t& userId, const oxa::string8_t& url,
                                          bool isStrictProhibitedResource) noexcept = 0;
};

} // namespace wz::web_site_control
