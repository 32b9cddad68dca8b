#include "internal/helpers/web_site_control/category_page_provider.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <optional>
#include <utility>

namespace wz::helpers::web_site_control {
namespace {

using parental_control::web_site_control::BlockPageParameters;

// `Pages` is the feature's page service; its providers answer for one culture each.
template <class Pages, class Provider>
class CategoryPageProvider : public parental_control::web_site_control::IResponseProvider,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<parental_control::web_site_control::IResponseProvider>;

    explicit CategoryPageProvider(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<Pages> pages, std::optional<ServiceBundle> cultureServices)
    {
        oxa::Check(static_cast<bool>(pages));
        m_pages = std::move(pages);
        m_cultureServices = std::move(cultureServices);
    }

    oxa::result_t GetResponse(const BlockPageParameters* request, oxa::string8_t* page) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(request != nullptr);
            const ProcessCulture culture = ExtractProcessCulture(
                request->processId, m_cultureServices ? *m_cultureServices : ServiceBundle(Locator()));
            Provider* provider = nullptr;
            oxa::CheckResult(m_pages->GetResponse(&culture, &provider));
            const auto held = oxa::objptr_t<Provider>::Adopt(provider);
            oxa::Check(static_cast<bool>(held));
            return held->GetResponse(request, page);
        });
    }

private:
    oxa::objptr_t<Pages> m_pages;
    // None: taken from the locator for each page.
    std::optional<ServiceBundle> m_cultureServices;
};

template <class Pages, class Provider>
oxa::objptr_t<parental_control::web_site_control::IResponseProvider>
Create(oxa::IServiceLocator* locator, oxa::objptr_t<Pages> pages, std::optional<ServiceBundle> cultureServices)
{
    return oxa::MakeLocatorObject<parental_control::web_site_control::IResponseProvider,
                                  CategoryPageProvider<Pages, Provider>>(locator, std::move(pages),
                                                                         std::move(cultureServices));
}

} // namespace

oxa::objptr_t<parental_control::web_site_control::IResponseProvider>
CreateCategoryPageProvider(oxa::IServiceLocator* locator, oxa::objptr_t<harmful::IResponseServiceProvider> pages,
                           ServiceBundle cultureServices)
{
    return Create<harmful::IResponseServiceProvider, harmful::IResponseProvider>(locator, std::move(pages),
                                                                                 std::move(cultureServices));
}

oxa::objptr_t<parental_control::web_site_control::IResponseProvider>
CreateCategoryPageProvider(oxa::IServiceLocator* locator, oxa::objptr_t<arenix::IResponseServiceProvider> pages)
{
    return Create<arenix::IResponseServiceProvider, arenix::IResponseProvider>(locator, std::move(pages), std::nullopt);
}

} // namespace wz::helpers::web_site_control
