// The element-hiding selectors of the filter lists, for the browser extension. A provider reads
// the selectors in force at each call; its client hears of new common selectors when an update is
// committed. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

namespace wz::anti_banner {

using Selectors = oxa::types::vector_t<oxa::string8_t>;

struct ICssRulesProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x85D5B265;

    // Slot 3: the selectors that apply on every page where common selectors apply, ascending;
    // they replace what `selectors` held.
    virtual oxa::result_t GetCommonSelectors(Selectors* selectors) noexcept = 0;
    // Slot 4: the selectors of the page `url` (NUL-terminated), ascending, and whether the common
    // selectors apply there as well.
    virtual oxa::result_t GetSelectors(const char* url, Selectors* selectors, bool* useCommonSelectors) noexcept = 0;
};

// What a provider's client implements to hear of an update.
struct ICssRulesEvents : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x906AAEEF;

    // Slot 3: the common selectors after a committed update. Called on the committing thread.
    virtual oxa::result_t OnCommonSelectorsUpdated(const Selectors& selectors) noexcept = 0;
};

} // namespace wz::anti_banner
