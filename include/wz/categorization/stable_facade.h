// URL categories for host components, in records that stay the same when the facade's own change:
// a URL in, white-list reasons and conclusive categories out, with stable reason codes and
// category numbers. The host creates the factory (class 0x29D215A8); it needs the categorizer
// facade's IWebContentCategorizer2 in the locator. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::web_content_categorizer::stable_facade {

inline constexpr oxa::clsid_t UrlCategorizerFactoryClassId = 0x29D215A8;

enum class Source : std::uint32_t
{
    Local = 0,
    CloudCache = 1,
    Cloud = 2,
    LocalAndCloudCache = 3,
    LocalAndCloud = 4,
};

enum class Reason : std::uint32_t
{
    UrlDatabase = 0,
    Cloud = 1,
};

struct Category
{
    std::uint32_t category = 0;
    Reason reason = Reason::UrlDatabase;

    friend bool operator==(const Category&, const Category&) = default;
};

struct UrlCategorizationResult
{
    // In the order the sources gave them, repeats kept.
    oxa::types::vector_t<Reason> whitelistReasons;
    // Sorted by category, then reason, each once.
    oxa::types::vector_t<Category> categories;
};

struct IUrlCategorizer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x408000C4;

    // Slot 3: `url` is NUL-terminated UTF-8; null counts as empty.
    virtual oxa::result_t GetVerdict(const char* url, UrlCategorizationResult& result) noexcept = 0;
};

struct IUrlCategorizerFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x262B7452;

    // Slot 3: `source` is a Source; `*categorizer` must be null.
    virtual oxa::result_t CreateUrlCategorizer(const std::uint32_t& source, IUrlCategorizer** categorizer) noexcept = 0;
};

} // namespace wz::web_content_categorizer::stable_facade
