// The component behind class 0x943455B2: the block pages of every feature. The host constructs it
// with the template folder and each page's template file and scope, and publishes it under the
// feature interfaces; each GetResponse makes a new page provider from the template file as it is
// then, the localizer of the page's scope for the culture and, for the pages that name
// categories, a category view. Construct and GetResponse may run on several host threads at once:
// the settings are copied in and out under their lock, so that a page sees the folder, file name
// and scope of one Construct; nothing else is locked while pages are made.
#pragma once

#include "internal/helpers/locked_object/locked_object.h"
#include "internal/oxa/object_base.h"
#include "localization_manager/localization_manager.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/anti_banner_facade/response_provider.h"
#include "wz/anti_malware/response_provider.h"
#include "wz/anti_phishing/response_provider.h"
#include "wz/arenix/response_provider.h"
#include "wz/categorization/wcc_view/category_view.h"
#include "wz/file_download_control/response_provider.h"
#include "wz/harmful/response_provider.h"
#include "wz/internet_usage_control/response_provider.h"
#include "wz/personal_info_control/response_provider.h"
#include "wz/response_provider/response_provider.h"
#include "wz/web_site_control/response_provider.h"

namespace wz::response_provider {

// A page's template file name and localization scope in the settings.
struct SettingsPair;

class ResponseProvider : public web_site_control::IResponseServiceProvider,
                         public anti_phishing::IResponseServiceProvider,
                         public internet_usage_control::IResponseServiceProvider,
                         public personal_info_control::IResponseServiceProvider,
                         public anti_malware::IResponseServiceProvider,
                         public file_download_control::IResponseServiceProvider,
                         public anti_banner_facade::IResponseServiceProvider,
                         public harmful::IResponseServiceProvider,
                         public arenix::IResponseServiceProvider,
                         public IConstruct,
                         public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                         oxa::NonCopyable
{
public:
    using Interfaces =
        oxa::InterfaceList<web_site_control::IResponseServiceProvider, anti_phishing::IResponseServiceProvider,
                           internet_usage_control::IResponseServiceProvider,
                           personal_info_control::IResponseServiceProvider, anti_malware::IResponseServiceProvider,
                           file_download_control::IResponseServiceProvider,
                           anti_banner_facade::IResponseServiceProvider, harmful::IResponseServiceProvider,
                           arenix::IResponseServiceProvider, IConstruct>;

    explicit ResponseProvider(oxa::IServiceLocator* locator);

    // Takes the host's localization manager; without one the creation fails with its code.
    oxa::result_t FinalConstruct() noexcept;

    oxa::result_t Construct(const ResponseProviderSettings* settings) noexcept override;

    // The strictly-prohibited page when the verdict says so, else the web site control page.
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              const web_site_control::ResponseVerdict* verdict,
                              web_site_control::IResponseProvider** provider) noexcept override;
    oxa::result_t GetBlockerResponse(const wz::helpers::ProcessCulture* culture,
                                     web_site_control::IResponseProvider** provider) noexcept override;
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              anti_phishing::IResponseProvider** provider) noexcept override;
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              internet_usage_control::IResponseProvider** provider) noexcept override;
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              personal_info_control::IResponseProvider** provider) noexcept override;
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              anti_malware::IResponseProvider** provider) noexcept override;
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              file_download_control::IResponseProvider** provider) noexcept override;
    // A new stub provider each time; reads neither the culture nor the settings.
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              anti_banner_facade::IResponseProvider** provider) noexcept override;
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              harmful::IResponseProvider** provider) noexcept override;
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              arenix::IResponseProvider** provider) noexcept override;

private:
    // What one page is made from, copied out of the settings in one hold of their lock.
    struct PageSettings
    {
        oxa::string16_t folder;
        oxa::string16_t templateFile;
        oxa::string16_t scope;
    };

    // A new page provider Page for `culture` over the template and scope of `pair`, with a
    // category view when the page names categories.
    template <class I, class Page>
    oxa::objptr_t<I> MakePage(SettingsPair pair, bool namesCategories, const wz::helpers::ProcessCulture* culture);
    // MakePage at the interface boundary, into `provider`.
    template <class I, class Page>
    oxa::result_t ProvidePage(SettingsPair pair, bool namesCategories, const wz::helpers::ProcessCulture* culture,
                              I** provider) noexcept;

    PageSettings CopyPageSettings(SettingsPair pair);
    oxa::objptr_t<wz::categorization::wcc_view::ICategoryViewFactory> CategoryViewFactory();

    wz::helpers::LockedObject<ResponseProviderSettings> m_settings;
    oxa::objptr_t<localization_manager::ILocalizationManager> m_localizationManager;
    oxa::objptr_t<localization_manager::IParamResolver> m_paramResolver;
    // Taken from the locator when a page first names categories, then held.
    wz::helpers::LockedObject<oxa::objptr_t<wz::categorization::wcc_view::ICategoryViewFactory>> m_categoryViewFactory;
};

} // namespace wz::response_provider
