// The host's finance engine (published under 0x23BB7D39): whether a URL belongs to a bank, a
// payment system or a shop. The module offers it again under its own interface (class
// 0x4C940FD8, finance_url_categorizer.h). Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::finance_url_categorizer_engine {

enum class SiteKind : std::uint32_t
{
    NotFinancial = 0,
    Bank = 1,
    PaymentSystem = 2,
    Shop = 3,
};

// A call that writes nothing leaves the answer at not financial.
struct UrlInfo
{
    SiteKind kind = SiteKind::NotFinancial;
    // The organization behind the site, and the domain under which the engine knows it.
    oxa::string8_t organization;
    oxa::string8_t domain;

    friend bool operator==(const UrlInfo&, const UrlInfo&) = default;
};

struct IFinanceUrlCategorizer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x23BB7D39;

    // Slot 3: whether the engine knows any site of `kind`.
    virtual oxa::result_t HasSitesOfKind(std::uint32_t kind, std::uint8_t* has) noexcept = 0;
    // Slot 4: `url` is NUL-terminated.
    virtual oxa::result_t CategorizeUrl(const char* url, UrlInfo* info) noexcept = 0;
};

} // namespace wz::finance_url_categorizer_engine
