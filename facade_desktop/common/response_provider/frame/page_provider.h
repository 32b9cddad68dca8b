// The frame of every block-page provider: what a page provider holds (its template, the texts of
// its scope and, for pages that name categories, the category view), the once-per-provider steps
// that fill the product names and the page's fixed texts, and the replacement of "$Key"
// placeholders by localized texts.
//
// A page provider is made for one GetResponse of a service interface by MakePageProvider, which
// hands it its inputs and runs its Prepare step; afterwards it never changes, so that one page
// provider may serve several threads.
#pragma once

#include "facade_desktop/common/response_provider/frame/localizer_wrapper.h"
#include "facade_desktop/common/response_provider/frame/page_text.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "localization_manager/localization_manager.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/categorization/wcc_view/category_view.h"

#include <string_view>
#include <type_traits>
#include <utility>

namespace wz::response_provider {

struct PageInputs
{
    // UTF-8, with the text direction already applied.
    oxa::string8_t templateText;
    oxa::objptr_t<localization_manager::ILocalizer> localizer;
    // Null for pages that name no categories.
    oxa::objptr_t<wz::categorization::wcc_view::ICategoryView> categoryView;
};

class PageProviderBase : public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>
{
public:
    explicit PageProviderBase(oxa::IServiceLocator* locator);

    void SetInputs(PageInputs inputs);

protected:
    const oxa::string8_t& Template() const noexcept
    {
        return m_template;
    }
    wz::categorization::wcc_view::ICategoryView* CategoryView() const noexcept
    {
        return m_categoryView.Get();
    }
    const wz::localization::LocalizerWrapper<char>& Texts() const noexcept
    {
        return m_texts;
    }

    // Every "$" `key` becomes the key's text. A mandatory key that the localizer lacks stays in the
    // page and the failure is traced at level 300; an optional one becomes empty. Never throws.
    void LocalizeKey(PageText& page, std::string_view key) const noexcept;
    void LocalizeOptionalKey(PageText& page, std::string_view key) const noexcept;

    // The once-per-provider steps, on the provider's own template. ApplyProductNames throws when
    // the product name cannot be found; the text groups never throw.
    void ApplyProductNames();
    // ApplyProductNames with its failure traced at level 300: false when it failed.
    bool TryApplyProductNames() noexcept;
    void ApplyCommonTexts() noexcept;
    void ApplyParentalControlTexts() noexcept;
    void ApplyWebAvTexts() noexcept;

private:
    void LocalizeTemplateKey(std::string_view key, bool mandatory) noexcept;

    oxa::string8_t m_template;
    oxa::objptr_t<localization_manager::ILocalizer> m_localizer;
    wz::localization::LocalizerWrapper<char> m_texts{nullptr};
    oxa::objptr_t<wz::categorization::wcc_view::ICategoryView> m_categoryView;
};

// "%FALSEPOSITIVEWARNURL%", then "$FalsePositiveWarn", become empty.
void RemoveFalsePositiveLink(PageText& page);

namespace detail {

// Where a page provider's memory comes from: the host's allocator, unless the page names its own
// `ObjectFactory` (oxa::SimpleObjectFactory: the module's heap).
template <class Page>
struct PageObjectFactory
{
    using Type = oxa::LocatorObjectFactory;
};

template <class Page>
    requires requires { typename Page::ObjectFactory; }
struct PageObjectFactory<Page>
{
    using Type = typename Page::ObjectFactory;
};

template <class Page, class Factory>
oxa::result_t CreatePageObject(oxa::IServiceLocator* locator, oxa::Object<Page, Factory>** page) noexcept
{
    if constexpr (std::is_same_v<Factory, oxa::SimpleObjectFactory>) {
        return oxa::CreateSimpleObject<Page>(locator, page, locator);
    } else {
        return oxa::CreateLocatorObject<Page>(locator, page);
    }
}

} // namespace detail

// A new page provider Page (a PageProviderBase with `void Prepare()` that implements the page
// interface I) built with `locator`, given `inputs` and prepared. Its memory comes from the host's
// allocator, or from the module's heap when Page declares `using ObjectFactory =
// oxa::SimpleObjectFactory`; either way it takes its services from `locator`. A creation failure
// throws CreateInstanceException (with I's ID, or 0 for an interface reached through the ID 0
// alone); what Prepare throws leaves the call.
template <class I, class Page>
oxa::objptr_t<I> MakePageProvider(oxa::IServiceLocator* locator, PageInputs inputs)
{
    oxa::Object<Page, typename detail::PageObjectFactory<Page>::Type>* page = nullptr;
    const oxa::result_t created = detail::CreatePageObject(locator, &page);
    if (oxa::Failed(created)) {
        constexpr oxa::iid_t Iid = [] {
            if constexpr (requires { I::Iid; }) {
                return I::Iid;
            } else {
                return oxa::iid_t{0};
            }
        }();
        throw oxa::CreateInstanceException(Iid, created);
    }
    auto provider = oxa::objptr_t<I>::Adopt(static_cast<I*>(page));
    page->SetInputs(std::move(inputs));
    page->Prepare();
    return provider;
}

} // namespace wz::response_provider
