/*
 * Builds block page providers for every feature from one set of settings. Each request picks a
 * SettingsPair, and MakePage combines the template file and scope it names with the localizer and,
 * for some pages, a category view; the banner stub alone skips this path. FinalConstruct must have
 * succeeded before a page is made, because MakePage uses the localization manager without testing
 * it, and Construct must have stored the settings the page is read from. Inside, failures travel
 * as exceptions; AtBoundary ends them at each interface method and gives the caller a result code.
 */
#include "facade_desktop/common/response_provider/response_provider.h"

#include "app_core/environment.h"
#include "facade_desktop/common/response_provider/anti_banner/anti_banner_stub.h"
#include "facade_desktop/common/response_provider/anti_malware/anti_malware_page.h"
#include "facade_desktop/common/response_provider/anti_phishing/anti_phishing_page.h"
#include "facade_desktop/common/response_provider/arenix/arenix_page.h"
#include "facade_desktop/common/response_provider/file_download_control/file_download_control_page.h"
#include "facade_desktop/common/response_provider/frame/page_provider.h"
#include "facade_desktop/common/response_provider/harmful/harmful_page.h"
#include "facade_desktop/common/response_provider/internet_usage_control/internet_usage_control_page.h"
#include "facade_desktop/common/response_provider/page_template.h"
#include "facade_desktop/common/response_provider/param_resolver.h"
#include "facade_desktop/common/response_provider/personal_info_control/personal_info_control_page.h"
#include "facade_desktop/common/response_provider/web_site_control/web_site_control_page.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

#include <array>
#include <utility>

namespace wz::response_provider {

// Holds pointers to members, not strings, so a pair stays constant while the settings it is
// applied to may be replaced by a later Construct. It sits outside the unnamed namespace because
// the header declares it for the signatures of private methods.
struct SettingsPair
{
    oxa::string16_t ResponseProviderSettings::* templateFile;
    oxa::string16_t ResponseProviderSettings::* scope;
};

namespace {

using Settings = ResponseProviderSettings;

// Applied to a settings object, this pair reads antiPhishingTemplate through templateFile and
// antiPhishingScope through scope. Both members have the same type, so the compiler would accept
// them swapped; keep the template first.
constexpr SettingsPair AntiPhishingPair{&Settings::antiPhishingTemplate, &Settings::antiPhishingScope};
constexpr SettingsPair AntiMalwarePair{&Settings::antiMalwareTemplate, &Settings::antiMalwareScope};
constexpr SettingsPair HarmfulPair{&Settings::harmfulTemplate, &Settings::harmfulScope};
constexpr SettingsPair ArenixPair{&Settings::arenixTemplate, &Settings::arenixScope};
constexpr SettingsPair WebSiteControlPair{&Settings::webSiteControlTemplate, &Settings::webSiteControlScope};
constexpr SettingsPair InternetUsageControlPair{&Settings::internetUsageControlTemplate,
                                                &Settings::internetUsageControlScope};
constexpr SettingsPair PersonalInfoControlPair{&Settings::personalInfoControlTemplate,
                                               &Settings::personalInfoControlScope};
constexpr SettingsPair FileDownloadControlPair{&Settings::fileDownloadControlTemplate,
                                               &Settings::fileDownloadControlScope};
// This pair and the next are used with the same page class as WebSiteControlPair; only the
// template and the scope differ.
constexpr SettingsPair WebSiteBlockerPair{&Settings::webSiteBlockerTemplate, &Settings::webSiteBlockerScope};
constexpr SettingsPair StrictProhibitedPair{&Settings::strictProhibitedTemplate, &Settings::strictProhibitedScope};

// The folder and the file names may name variables of the host's environment; the scopes are
// names of the localization manager and stay as given.
constexpr std::array ExpandedSettings{&Settings::templatesFolder,
                                      &Settings::antiPhishingTemplate,
                                      &Settings::antiMalwareTemplate,
                                      &Settings::harmfulTemplate,
                                      &Settings::arenixTemplate,
                                      &Settings::webSiteControlTemplate,
                                      &Settings::internetUsageControlTemplate,
                                      &Settings::personalInfoControlTemplate,
                                      &Settings::fileDownloadControlTemplate,
                                      &Settings::webSiteBlockerTemplate,
                                      &Settings::strictProhibitedTemplate};

// Passed as NamesCategories or !NamesCategories, so that a call shows what its bool argument
// means.
constexpr bool NamesCategories = true;

// A new ParamResolver from the host's allocator, as IParamResolver. A failed creation throws
// CreateInstanceException, a failed query CheckResultFailedException, each with its code.
oxa::objptr_t<localization_manager::IParamResolver> CreateParamResolver(oxa::IServiceLocator* locator)
{
    using localization_manager::IParamResolver;
    oxa::Object<ParamResolver, oxa::LocatorObjectFactory>* created = nullptr;
    if (const oxa::result_t code = oxa::CreateLocatorObject<ParamResolver>(locator, &created); oxa::Failed(code)) {
        throw oxa::CreateInstanceException(IParamResolver::Iid, code);
    }
    // Adopt takes over the reference that the creation handed out, so the object is released even
    // when the query below throws.
    const auto object = oxa::objptr_t<oxa::IObject>::Adopt(created);
    oxa::objptr_t<IParamResolver> resolver;
    // The query gives the resolver a reference of its own, which keeps the object alive after
    // `object` lets go at the end of the function.
    oxa::CheckResult(object->QueryInterface(IParamResolver::Iid, resolver.ReceiveObject()));
    return resolver;
}

} // namespace

// The one resolver made here is passed to the localizer of every page. A failure to create it
// throws out of the constructor, since no boundary surrounds this code.
ResponseProvider::ResponseProvider(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_paramResolver(CreateParamResolver(locator))
{}

oxa::result_t ResponseProvider::FinalConstruct() noexcept
{
    // GetInterface throws when the manager is not to be had, and the boundary turns that into the
    // code returned here.
    return oxa::AtBoundary(Tracer(), [&] {
        m_localizationManager = oxa::GetInterface<localization_manager::ILocalizationManager>(Locator());
    });
}

// Works on a private copy and stores it whole at the end. If any expansion fails, the exception
// leaves before m_settings is touched, and pages go on being made from the settings of the last
// successful call. A later successful call replaces all of them.
oxa::result_t ResponseProvider::Construct(const ResponseProviderSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Only the folder is required here. An empty template name or scope passes this check and
        // matters no earlier than when its page is made.
        oxa::Check(settings != nullptr && !settings->templatesFolder.empty());
        const auto environment = oxa::GetInterface<app_core::IEnvironment>(Locator());
        ResponseProviderSettings expanded(*settings);
        // A new template setting has to be added to ExpandedSettings as well as to a pair;
        // otherwise variables in its name reach LoadTemplate unexpanded.
        for (const auto field : ExpandedSettings) {
            // A separate output string keeps Expand from reading and writing the same one; the
            // field is overwritten only once the call has succeeded.
            oxa::string16_t value;
            oxa::CheckResult(environment->Expand(expanded.*field, &value));
            expanded.*field = std::move(value);
        }
        // By now the environment has done its work, so the lock is held just for the move.
        const auto current = m_settings.Lock();
        *current = std::move(expanded);
    });
}

// Applies the pair to the current settings: HarmfulPair, for example, yields templatesFolder,
// harmfulTemplate and harmfulScope. The result holds copies, so it stays valid when the settings
// are replaced.
ResponseProvider::PageSettings ResponseProvider::CopyPageSettings(SettingsPair pair)
{
    const auto settings = m_settings.Lock();
    // The returned strings are built before `settings` is destroyed, hence still under the lock.
    return {settings->templatesFolder, (*settings).*pair.templateFile, (*settings).*pair.scope};
}

// Returns the held factory, or asks the locator and keeps the answer. When the locator has none,
// GetInterface throws and nothing is stored, so the next page that names categories asks again.
oxa::objptr_t<wz::categorization::wcc_view::ICategoryViewFactory> ResponseProvider::CategoryViewFactory()
{
    using wz::categorization::wcc_view::ICategoryViewFactory;
    // The guard lives only as long as this if statement, so the lock is free again before the
    // locator is called and before it is taken a second time below.
    if (auto cached = m_categoryViewFactory.Lock(); *cached) {
        return *cached;
    }
    // The locator is asked without the lock held; of two threads that both find none, the first
    // to come back keeps its answer.
    auto found = oxa::GetInterface<ICategoryViewFactory>(Locator());
    // The slot must be tested again, because another thread may have filled it since the first
    // look. If so, `found` is dropped and both threads return the same factory.
    const auto cached = m_categoryViewFactory.Lock();
    if (!*cached) {
        *cached = std::move(found);
    }
    return *cached;
}

template <class I, class Page>
oxa::objptr_t<I> ResponseProvider::MakePage(SettingsPair pair, bool namesCategories,
                                            const wz::helpers::ProcessCulture* culture)
{
    // The culture is dereferenced below for the view, the localizer and the template. The caller's
    // out pointer is not known here; the methods that call this check it themselves.
    oxa::Check(culture != nullptr);
    // Scope and file name both come from this one copy, so a Construct that runs while the page is
    // being made cannot change half of it.
    const PageSettings settings = CopyPageSettings(pair);
    PageInputs inputs;
    // For the other pages categoryView keeps its initial value, and neither the factory nor its
    // lock is touched.
    if (namesCategories) {
        const auto factory = CategoryViewFactory();
        inputs.categoryView = oxa::RequireObject<wz::categorization::wcc_view::ICategoryView>(
            [&](auto** view) { return factory->CreateCategoryView(m_localizationManager.Get(), *culture, view); });
    }
    inputs.localizer = oxa::RequireObject<localization_manager::ILocalizer>([&](auto** localizer) {
        return m_localizationManager->GetLocalizer(settings.scope, *culture, m_paramResolver.Get(), localizer);
    });
    inputs.templateText = LoadTemplate(settings.folder, settings.templateFile, *culture);
    // The inputs are moved into the provider and must not be read after this line.
    return MakePageProvider<I, Page>(Locator(), std::move(inputs));
}

// Shared body of the methods whose pair is fixed. The assignment happens only after MakePage has
// returned, so on failure the caller's pointer is left as it was. On success Detach passes the
// reference on, and the caller has to release it.
template <class I, class Page>
oxa::result_t ResponseProvider::ProvidePage(SettingsPair pair, bool namesCategories,
                                            const wz::helpers::ProcessCulture* culture, I** provider) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Tested first, so that no page is built without a place to put it.
        oxa::Check(provider != nullptr);
        *provider = MakePage<I, Page>(pair, namesCategories, culture).Detach();
    });
}

// The pair depends on the verdict, which has to be tested for null inside the boundary before it
// is read; that is why this overload does not go through ProvidePage.
oxa::result_t ResponseProvider::GetResponse(const wz::helpers::ProcessCulture* culture,
                                            const web_site_control::ResponseVerdict* verdict,
                                            web_site_control::IResponseProvider** provider) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(verdict != nullptr && provider != nullptr);
        // With isStrictProhibitedResource set, the page uses strictProhibitedTemplate and
        // strictProhibitedScope; nothing else in the verdict is looked at here.
        const SettingsPair pair = verdict->isStrictProhibitedResource ? StrictProhibitedPair : WebSiteControlPair;
        *provider = MakePage<web_site_control::IResponseProvider, web_site_control::http::ResponseProvider>(
                        pair, NamesCategories, culture)
                        .Detach();
    });
}

// Takes no verdict, as its pair is fixed; the page class is the one the web site control page
// uses.
oxa::result_t ResponseProvider::GetBlockerResponse(const wz::helpers::ProcessCulture* culture,
                                                   web_site_control::IResponseProvider** provider) noexcept
{
    return ProvidePage<web_site_control::IResponseProvider, web_site_control::http::ResponseProvider>(
        WebSiteBlockerPair, NamesCategories, culture, provider);
}

// This overload and the ones below are told apart by the type of `provider`, which also decides
// the page class. This page is made without a category view, so it does not depend on the category
// view factory.
oxa::result_t ResponseProvider::GetResponse(const wz::helpers::ProcessCulture* culture,
                                            anti_phishing::IResponseProvider** provider) noexcept
{
    return ProvidePage<anti_phishing::IResponseProvider, anti_phishing::http::ResponseProvider>(
        AntiPhishingPair, !NamesCategories, culture, provider);
}

oxa::result_t ResponseProvider::GetResponse(const wz::helpers::ProcessCulture* culture,
                                            internet_usage_control::IResponseProvider** provider) noexcept
{
    return ProvidePage<internet_usage_control::IResponseProvider, internet_usage_control::ResponseProvider>(
        InternetUsageControlPair, !NamesCategories, culture, provider);
}

oxa::result_t ResponseProvider::GetResponse(const wz::helpers::ProcessCulture* culture,
                                            personal_info_control::IResponseProvider** provider) noexcept
{
    return ProvidePage<personal_info_control::IResponseProvider, personal_info_control::ResponseProvider>(
        PersonalInfoControlPair, !NamesCategories, culture, provider);
}

oxa::result_t ResponseProvider::GetResponse(const wz::helpers::ProcessCulture* culture,
                                            anti_malware::IResponseProvider** provider) noexcept
{
    return ProvidePage<anti_malware::IResponseProvider, anti_malware::ResponseProvider>(
        AntiMalwarePair, !NamesCategories, culture, provider);
}

oxa::result_t ResponseProvider::GetResponse(const wz::helpers::ProcessCulture* culture,
                                            file_download_control::IResponseProvider** provider) noexcept
{
    return ProvidePage<file_download_control::IResponseProvider, file_download_control::ResponseProvider>(
        FileDownloadControlPair, !NamesCategories, culture, provider);
}

// Does not go through MakePage, so it also works with a null culture and before Construct has been
// called.
oxa::result_t ResponseProvider::GetResponse(const wz::helpers::ProcessCulture* /*culture*/,
                                            anti_banner_facade::IResponseProvider** provider) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(provider != nullptr);
        *provider =
            oxa::CreateInstance<anti_banner_facade::IResponseProvider, anti_banner_facade::ResponseProvider>(Locator())
                .Detach();
    });
}

// Asks for a category view, so this call also fails when the locator has no category view factory
// or the view cannot be created.
oxa::result_t ResponseProvider::GetResponse(const wz::helpers::ProcessCulture* culture,
                                            harmful::IResponseProvider** provider) noexcept
{
    return ProvidePage<harmful::IResponseProvider, harmful::ResponseProvider>(HarmfulPair, NamesCategories, culture,
                                                                              provider);
}

// Needs the category view factory in the same way as the harmful page.
oxa::result_t ResponseProvider::GetResponse(const wz::helpers::ProcessCulture* culture,
                                            arenix::IResponseProvider** provider) noexcept
{
    return ProvidePage<arenix::IResponseProvider, arenix::ResponseProvider>(ArenixPair, NamesCategories, culture,
                                                                            provider);
}

} // namespace wz::response_provider
