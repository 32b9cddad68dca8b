// The host's finance engine offered under the module's own interface (class 0x4C940FD8), for host
// components that ask it directly. It needs the engine in the locator. Any thread.
#pragma once

#include "oxa/object.h"
#include "wz/categorization/finance_url_categorizer_engine.h"

#include <cstdint>

namespace wz::categorization::finance_url_categorizer {

inline constexpr oxa::clsid_t FinanceUrlCategorizerClassId = 0x4C940FD8;

} // namespace wz::categorization::finance_url_categorizer

namespace wz::services::categorization::finance_url_categorizer {

using UrlInfo = finance_url_categorizer_engine::UrlInfo;

struct IFinanceUrlCategorizer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xEE8320C3;

    // Slot 3: the engine's, unchanged.
    virtual oxa::result_t HasSitesOfKind(std::uint32_t kind, std::uint8_t* has) noexcept = 0;
    // Slot 4: `url` is NUL-terminated; `info` is written only on success.
    virtual oxa::result_t CategorizeUrl(const char* url, UrlInfo* info) noexcept = 0;
};

} // namespace wz::services::categorization::finance_url_categorizer
