// The block page of a category blocker: a copy of the template filled step by step, in the
// blocker's own order, with localized texts, the request's URL and its digest, its false-positive
// link and, where the page names them, the names of its categories. The order matters, since a
// localized text may hold a placeholder of a later step. It needs a Categories verdict. Made by
// MakePageProvider; fixed afterwards, so any thread may ask it for pages.
#pragma once

#include "facade_desktop/common/response_provider/frame/page_provider.h"
#include "facade_desktop/common/response_provider/frame/page_text.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/parental_control/block_page.h"

#include <span>
#include <string_view>

namespace wz::response_provider {

struct PageFillStep
{
    enum class Kind
    {
        // "$" + `key` becomes the key's text (a mandatory key).
        LocalizedKey,
        // `placeholder` becomes, as a value, the escaped URL.
        EscapedUrl,
        // `placeholder` becomes, as a value, MakeUrlDigest of the URL.
        UrlDigest,
        // `placeholder` becomes, as a value, the escaped false-positive link.
        FalsePositiveLink,
        // `placeholder` becomes the text of `key`, asked with the throwing Get.
        KeyText,
        // `placeholder` becomes the names of the categories, in list order, joined by ", ".
        CategoryNames,
    };

    Kind kind;
    std::string_view placeholder;
    std::string_view key;
};

constexpr PageFillStep Localized(std::string_view key) noexcept
{
    return {PageFillStep::Kind::LocalizedKey, {}, key};
}

constexpr PageFillStep Filled(PageFillStep::Kind kind, std::string_view placeholder, std::string_view key = {}) noexcept
{
    return {kind, placeholder, key};
}

class CategoryBlockPageFrame : public PageProviderBase
{
public:
    // The product names and the parental-control texts; a product name that cannot be found
    // throws, so that no page provider is made.
    void Prepare();

protected:
    CategoryBlockPageFrame(oxa::IServiceLocator* locator, std::span<const PageFillStep> steps);

    // The page for `request`; a verdict other than Categories fails a check, a category that the
    // category view lacks or a missing KeyText text throws.
    oxa::string8_t MakePage(const parental_control::web_site_control::BlockPageParameters& request) const;

private:
    std::span<const PageFillStep> m_steps;
};

// The page under the blocker's page interface `ResponseProviderInterface`.
template <class ResponseProviderInterface>
class CategoryBlockPage : public ResponseProviderInterface, public CategoryBlockPageFrame, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ResponseProviderInterface>;

    oxa::result_t GetResponse(const parental_control::web_site_control::BlockPageParameters* request,
                              oxa::string8_t* page) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(request != nullptr && page != nullptr);
            *page = MakePage(*request);
        });
    }

protected:
    CategoryBlockPage(oxa::IServiceLocator* locator, std::span<const PageFillStep> steps)
        : CategoryBlockPageFrame(locator, steps)
    {}
};

} // namespace wz::response_provider
