// The host of the response provider's tests: the stand-in host's core services, environment and
// localization manager, a template folder written by the test, a category view factory whose view
// names the categories that the test gives it, and response providers made as the class table's
// factory makes them.
#pragma once

#include "app_core/environment.h"
#include "facade_desktop/common/response_provider/response_provider.h"
#include "host/core_services.h"
#include "host/environment.h"
#include "host/host_call_faults.h"
#include "host/host_object.h"
#include "host/localization.h"
#include "host/tracer.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/platform/clock.h"
#include "internal/platform/time_zone.h"
#include "localization_manager/localization_manager.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/categorization/wcc_view/category_view.h"
#include "wz/response_provider/response_provider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::tests {

inline constexpr std::uint32_t English = 8;
inline constexpr std::uint32_t Arabic = 10;

// 2020-01-01 09:05:07 UTC, shown as " 9: 5: 7" in a zone without offset.
inline constexpr std::uint64_t MorningTicks = 132223104000000000ULL + (9 * 3600 + 5 * 60 + 7) * 10000000ULL;

inline wz::helpers::ProcessCulture Culture(std::uint32_t value)
{
    return wz::helpers::ProcessCulture{value, {}, {}};
}

// A folder of its own below the system's temporary folder, removed with what it holds.
class TemplateFolder
{
public:
    TemplateFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("wz_response_provider_" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(m_path);
    }
    TemplateFolder(const TemplateFolder&) = delete;
    TemplateFolder& operator=(const TemplateFolder&) = delete;
    ~TemplateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    // The file `name` holding `text` and then `more`.
    void Write(const std::string& name, std::string_view text, std::string_view more = {}) const
    {
        std::ofstream(m_path / name, std::ios::binary) << text << more;
    }
    const std::filesystem::path& Path() const
    {
        return m_path;
    }

private:
    std::filesystem::path m_path;
};

// Names the categories of its table, which the test fills before the view is used.
class NamedCategoryView final : public host::HostObject<categorization::wcc_view::ICategoryView>
{
public:
    oxa::result_t GetCategories(oxa::types::vector_t<std::uint32_t>& /*ids*/) noexcept override
    {
        return oxa::result::NotFound;
    }
    oxa::result_t GetSubtreeNames(oxa::types::vector_t<oxa::string16_t>& /*keys*/) noexcept override
    {
        return oxa::result::NotFound;
    }
    oxa::result_t GetCategory(const std::uint32_t& /*id*/,
                              categorization::wcc_view::NamedCategory& /*entry*/) noexcept override
    {
        return oxa::result::NotFound;
    }
    oxa::result_t GetSubtreeTexts(const oxa::string16_t& /*key*/,
                                  categorization::wcc_view::NodeTexts& /*texts*/) noexcept override
    {
        return oxa::result::NotFound;
    }
    oxa::result_t GetSubtree(const oxa::string16_t& /*key*/,
                             categorization::wcc_view::ICategoryView** /*view*/) noexcept override
    {
        return oxa::result::NotFound;
    }
    oxa::result_t FindCategory(const std::uint32_t& id,
                               categorization::wcc_view::NamedCategory& entry) noexcept override
    {
        const auto found = names.find(id);
        if (found == names.end()) {
            return oxa::result::NotFound;
        }
        entry.id = id;
        entry.name = oxa::string16_t(std::u16string_view(found->second));
        return oxa::result::Ok;
    }
    oxa::result_t FindCategoryPath(const std::uint32_t& /*id*/,
                                   categorization::wcc_view::CategoryPath& /*path*/) noexcept override
    {
        return oxa::result::NotFound;
    }

    std::map<std::uint32_t, std::u16string> names;
};

// Hands out its one view, or fails with the code it is given; counts the views asked for and
// checks that it is handed the host's localization manager. As a host's service, it fails the call
// or hands out no view where the host's faults say so.
class FakeCategoryViewFactory final : public host::HostObject<categorization::wcc_view::ICategoryViewFactory>
{
public:
    oxa::result_t CreateCategoryView(localization_manager::ILocalizationManager* manager,
                                     const wz::helpers::ProcessCulture& /*culture*/,
                                     categorization::wcc_view::ICategoryView** created) noexcept override
    {
        ++views;
        if (const auto fault = host::HostCallFaults::ObjectCallFault(created)) {
            return *fault;
        }
        if (oxa::Failed(failure)) {
            return failure;
        }
        if (manager != expectedManager || *created != nullptr) {
            return oxa::result::InvalidArgument;
        }
        *created = oxa::objptr_t<categorization::wcc_view::ICategoryView>(&view).Detach();
        return oxa::result::Ok;
    }

    NamedCategoryView view;
    localization_manager::ILocalizationManager* expectedManager = nullptr;
    oxa::result_t failure = oxa::result::Ok;
    std::atomic<std::uint32_t> views{0};
};

// Every page's template file is "<name>.html" in the folder, named through the environment
// variable %Templates%; every scope is "wz_<name>".
inline response_provider::ResponseProviderSettings SettingsFor(std::u16string_view folder)
{
    response_provider::ResponseProviderSettings settings;
    settings.templatesFolder = oxa::string16_t(folder);
    const auto pair = [](oxa::string16_t& file, oxa::string16_t& scope, std::u16string_view name) {
        file = oxa::string16_t(std::u16string(name) + u".html");
        scope = oxa::string16_t(u"wz_" + std::u16string(name));
    };
    pair(settings.antiPhishingTemplate, settings.antiPhishingScope, u"anti_phishing");
    pair(settings.antiMalwareTemplate, settings.antiMalwareScope, u"anti_malware");
    pair(settings.harmfulTemplate, settings.harmfulScope, u"harmful");
    pair(settings.arenixTemplate, settings.arenixScope, u"arenix");
    pair(settings.webSiteControlTemplate, settings.webSiteControlScope, u"web_site_control");
    pair(settings.internetUsageControlTemplate, settings.internetUsageControlScope, u"internet_usage_control");
    pair(settings.personalInfoControlTemplate, settings.personalInfoControlScope, u"personal_info_control");
    pair(settings.fileDownloadControlTemplate, settings.fileDownloadControlScope, u"file_download_control");
    pair(settings.webSiteBlockerTemplate, settings.webSiteBlockerScope, u"web_site_blocker");
    pair(settings.strictProhibitedTemplate, settings.strictProhibitedScope, u"strict_prohibited");
    return settings;
}

// The names of the ten pages, in the order of their settings.
inline std::vector<std::u16string> PageNames()
{
    return {u"anti_phishing",
            u"anti_malware",
            u"harmful",
            u"arenix",
            u"web_site_control",
            u"internet_usage_control",
            u"personal_info_control",
            u"file_download_control",
            u"web_site_blocker",
            u"strict_prohibited"};
}

using Texts = std::map<std::u16string, std::u16string>;

// Every text that some page asks for, in English; the product name has a blank in it.
inline Texts EnglishTexts()
{
    return {{u"ProductName_Home_Full", u"Wz Home Security"},
            {u"Action", u"Access denied"},
            {u"DetailsTitle", u"Details"},
            {u"UrlSectionTitle", u"Address"},
            {u"Reason", u"Reason"},
            {u"BlockedByWebAV", u"Blocked by web protection"},
            {u"BlockedByParentalControl", u"Blocked by parental control"},
            {u"BackControlText", u"Back"},
            {u"SourceUndefined", u"an unknown source"},
            {u"SourceDatabase", u"the database"},
            {u"SourceCloud", u"the cloud"},
            {u"SourceUserList", u"your list"},
            {u"DetectDatabase", u"database verdict"},
            {u"DetectHeuristic", u"heuristic verdict"},
            {u"DetectCloud", u"cloud verdict"},
            {u"FalsePositiveWarn", u"Open anyway"},
            {u"MessageGeneratedTimestamp", u"Made at {Timestamp}"},
            {u"IUCDayLimitExhausted", u"day limit"},
            {u"IUCForbiddenDayPeriod", u"forbidden period"},
            {u"IUCOutagePeriod", u"outage"},
            {u"PICReason", u"personal data"},
            {u"FDKReason", u"download"},
            {u"WSCVerdictReasonBlackList", u"black list"},
            {u"TqzrHeader", u"Harmful"},
            {u"TqzrDescription", u"Harmful site"},
            {u"TqzrLinkLabel", u"Site"},
            {u"Leave", u"Leave"}};
}

// The same texts in every page's scope, with Arabic ones for some keys.
inline host::LocalizationTable PageTexts(const Texts& english = EnglishTexts())
{
    host::LocalizationTable table;
    for (const auto& name : PageNames()) {
        auto& scope = table[u"wz_" + name];
        scope[English] = english;
        scope[Arabic] = {{u"Action", u"الوصول ممنوع"}};
    }
    return table;
}

class ResponseProviderHost
{
public:
    // The host's environment and localization manager over `texts`, unless the test brings its own.
    explicit ResponseProviderHost(host::LocalizationTable texts = PageTexts(),
                                  oxa::objptr_t<app_core::IEnvironment> hostEnvironment = {},
                                  oxa::objptr_t<localization_manager::ILocalizationManager> hostLocalization = {})

        : environment(hostEnvironment ? std::move(hostEnvironment) : StandardEnvironment()),
          localization(hostLocalization ? std::move(hostLocalization)
                                        : host::CreateLocalizationManager(std::move(texts)))
    {
        categoryViews.expectedManager = localization.Get();
        core.locator.Publish<app_core::IEnvironment>(environment.Get());
        core.locator.Publish<localization_manager::ILocalizationManager>(localization.Get());
        core.locator.Publish<categorization::wcc_view::ICategoryViewFactory>(&categoryViews);
    }

    // A new response provider, as the class table's factory makes it, queried for `iid`.
    oxa::result_t Create(oxa::iid_t iid, oxa::objptr_t<oxa::IObject>& provider)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::GetClassObjectFactory<response_provider::ResponseProvider>(&core.locator, factory.Receive()),
                  oxa::result::Ok);
        return factory->CreateInstance(&core.locator, iid, provider.ReceiveObject());
    }

    // A response provider constructed with SettingsFor("%Templates%").
    oxa::objptr_t<oxa::IObject> Constructed()
    {
        oxa::objptr_t<oxa::IObject> provider;
        EXPECT_EQ(Create(0, provider), oxa::result::Ok);
        const auto settings = SettingsFor(u"%Templates%");
        EXPECT_EQ(oxa::query_interface_cast<response_provider::IConstruct>(provider.Get())->Construct(&settings),
                  oxa::result::Ok);
        return provider;
    }

    // The environment of every page: the product type "Home" and %Templates%, the template folder.
    oxa::objptr_t<app_core::IEnvironment> StandardEnvironment() const
    {
        return host::CreateEnvironment({{u"ProductType", u"Home"}, {u"Templates", templates.Path().u16string()}});
    }

    std::vector<host::TraceRecord> ErrorRecords() const
    {
        std::vector<host::TraceRecord> records;
        for (const auto& record : core.tracer.Records()) {
            if (record.level == oxa::trace_level::Error) {
                records.push_back(record);
            }
        }
        return records;
    }

    TemplateFolder templates;
    FakeCategoryViewFactory categoryViews;
    oxa::objptr_t<app_core::IEnvironment> environment;
    oxa::objptr_t<localization_manager::ILocalizationManager> localization;
    // The clock and the zone of every page's time stamp.
    oxa::platform::ClockOverride clock{[] { return MorningTicks; }, {}};
    oxa::platform::TimeZoneOverride zone{[](std::uint16_t /*year*/, oxa::platform::TimeZoneRule& rule) {
        rule = {};
        return oxa::result::Ok;
    }};
    // Made after the services it publishes, and gone before them.
    host::CoreServices core;
};

// The interface I of `provider`.
template <class I>
oxa::objptr_t<I> As(const oxa::objptr_t<oxa::IObject>& provider)
{
    return oxa::query_interface_cast<I>(provider.Get());
}

} // namespace wz::tests
