// Whether a URL text is one the host's URL text normalizer accepts, before it is categorized
// (class 0x864E1337). It needs the normalizer in the locator. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

namespace wz::categorization {

inline constexpr oxa::clsid_t ValidatorsClassId = 0x864E1337;

struct IUrlValidator : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x5FE115F6;

    // Slot 3: a refused URL answers 0 with `*valid` false; `url` is never changed.
    virtual oxa::result_t ValidateUrl(const oxa::string16_t& url, bool* valid) noexcept = 0;
};

} // namespace wz::categorization
