// Web categorization end to end, through the built module as the stand-in host offers it: the
// host's categorization and finance engines and its cloud answer from the sample host.json, the
// host publishes the module's categorizer core, facade and category view, and host components
// ask them what URLs and pages are about, name categories on a block page and hear which
// categories the user browses. At the end the host lets everything go and the module can unload.
#include "browser_integration/web_session_monitor.h"
#include "host/host_object.h"
#include "host/module.h"
#include "host/module_services.h"
#include "host/service_locator.h"
#include "host/stand_in_host.h"
#include "host/timer_service.h"
#include "host/web_session_monitor.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/anti_malware/response_provider.h"
#include "wz/browse_detection/browse_detector.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"
#include "wz/categorization/stable_facade.h"
#include "wz/categorization/url_validator.h"
#include "wz/categorization/wcc_view/category_view.h"
#include "wz/web_site_control/response_provider.h"
#include "wz/web_site_control/service_verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace facade = wz::categorization::web_content_categorizer_facade;
namespace stable = wz::web_content_categorizer::stable_facade;
using facade::CategoryEntry;
using facade::ConclusiveCategoryReason;
using facade::OptionalVerdict;

constexpr auto FailedPrecondition = oxa::result::UnknownException;
// The engine lists it with {7, URL database}, the finance engine as a payment system (category
// 16), the cloud with [7, 3].
constexpr const char16_t* PaymentUrl = u"http://pay.example.com/";
// Known to no table; only its pages tell what it is about.
constexpr const char16_t* GamesUrl = u"http://games.example.org/";
// It holds a word of the host's page-word table, "roulette": such a page is {9, heuristic}.
constexpr std::string_view GamblingPage = "<html><body>Play roulette tonight</body></html>";
// The cloud answers [21, 5, 21].
constexpr const char16_t* VideosUrl = u"http://videos.example.net/";

CategoryEntry Conclusive(std::uint32_t category, ConclusiveCategoryReason reason)
{
    return {category, static_cast<std::int8_t>(reason)};
}

std::vector<CategoryEntry> Listed(const oxa::types::vector_t<CategoryEntry>& entries)
{
    return {entries.begin(), entries.end()};
}

template <class T>
std::vector<T> Listed(const oxa::types::vector_t<T>& items)
{
    return {items.begin(), items.end()};
}

// The facade's events sink: what the local engine found, as the host hears it.
class RecordedEvents final : public wz::host::HostObject<facade::ICategorizationEvents2>
{
public:
    oxa::result_t OnCategorized(const facade::CategorizedUrl& url) noexcept override
    {
        const std::lock_guard lock(m_lock);
        m_events.push_back(Listed(url.verdict.conclusiveCategories));
        return oxa::result::Ok;
    }

    std::vector<std::vector<CategoryEntry>> Conclusive() const
    {
        const std::lock_guard lock(m_lock);
        return m_events;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::vector<CategoryEntry>> m_events;
};

class BrowseReports final : public wz::host::HostObject<wz::browse_detection::IBrowseDetectionSink>
{
public:
    oxa::result_t OnBrowse(const oxa::string16_t& url,
                           const oxa::types::vector_t<std::uint32_t>& categories) noexcept override
    {
        const std::lock_guard lock(m_lock);
        m_reports.emplace_back(std::u16string(url.c_str()), Listed(categories));
        return oxa::result::Ok;
    }

    std::vector<std::pair<std::u16string, std::vector<std::uint32_t>>> Reports() const
    {
        const std::lock_guard lock(m_lock);
        return m_reports;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<std::u16string, std::vector<std::uint32_t>>> m_reports;
};

class Categorization : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        wz::host::StandInHostOptions options;
        options.dataFolder = WZ_HOST_DATA_PATH;
        // Categorization is offered with any feature; the others' filters are not asked here.
        options.antiMalware = false;
        options.antiBanner = false;
        options.SwitchOffSiteControl();
        options.dnt = false;
        ASSERT_EQ(wz::host::StandInHost::Start(m_module, options, m_host, reason), oxa::result::Ok) << reason;
    }

    void TearDown() override
    {
        m_host->Release();
        EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
        EXPECT_EQ(m_host->Core().allocator.LiveBlocks(), 0U);
        m_host.reset();
        EXPECT_TRUE(m_module.Unload());
    }

    template <class I>
    oxa::objptr_t<I> Service()
    {
        oxa::objptr_t<I> service;
        EXPECT_EQ(m_host->Locator().GetService(I::Iid, 0, service.ReceiveObject()), oxa::result::Ok);
        return service;
    }

    oxa::objptr_t<facade::IUrlCategorizerFactory2> Factory(facade::IWebContentCategorizer2& categorizer)
    {
        oxa::objptr_t<facade::IUrlCategorizerFactory2> factory;
        EXPECT_EQ(categorizer.GetUrlCategorizerFactory(factory.Receive()), oxa::result::Ok);
        return factory;
    }

    // The verdict on `url` of a categorizer of `mask` from the host's facade, or from `categorizer`.
    OptionalVerdict Lookup(std::uint32_t mask, const char16_t* url, facade::ICategorizationEvents2* events = nullptr,
                           facade::IWebContentCategorizer2* categorizer = nullptr)
    {
        const auto published = Service<facade::IWebContentCategorizer2>();
        const auto factory = Factory(categorizer != nullptr ? *categorizer : *published);
        oxa::objptr_t<facade::IUrlCategorizer2> lookup;
        EXPECT_EQ(factory->CreateUrlCategorizer(mask, events, lookup.Receive()), oxa::result::Ok);
        OptionalVerdict verdict;
        EXPECT_EQ(lookup->GetVerdict(url, verdict), oxa::result::Ok);
        return verdict;
    }

    // A second facade of the module's, constructed with `settings`.
    oxa::objptr_t<facade::IWebContentCategorizer2> FacadeWith(const facade::Settings& settings)
    {
        oxa::objptr_t<facade::IConstruct> construct;
        EXPECT_EQ(
            wz::host::CreateModuleObject(m_module, m_host->Locator(), facade::WebContentCategorizerClassId, construct),
            oxa::result::Ok);
        EXPECT_EQ(construct->Construct(settings), oxa::result::Ok);
        oxa::objptr_t<facade::IWebContentCategorizer2> categorizer;
        EXPECT_EQ(wz::host::QueryModuleObject(*construct, categorizer), oxa::result::Ok);
        return categorizer;
    }

    // What a session of the host's facade over a page holding `page` concludes.
    facade::Verdict PageVerdict(std::uint32_t mask, const char16_t* url, std::string_view page)
    {
        oxa::objptr_t<facade::ISessionFactory2> factory;
        EXPECT_EQ(Service<facade::IWebContentCategorizer2>()->GetSessionFactory(factory.Receive()), oxa::result::Ok);
        facade::ResponseSessionRequest2 request;
        request.url = url;
        request.sourceMask = mask;
        oxa::objptr_t<facade::ISession2> session;
        EXPECT_EQ(factory->CreateSession(request, nullptr, session.Receive()), oxa::result::Ok);
        const std::vector<std::uint8_t> bytes(page.begin(), page.end());
        EXPECT_EQ(session->AddContent(bytes.data(), static_cast<std::uint32_t>(bytes.size())), oxa::result::Ok);
        facade::Verdict verdict;
        EXPECT_EQ(session->GetVerdict(verdict), oxa::result::Ok);
        return verdict;
    }

    wz::host::Module m_module;
    std::unique_ptr<wz::host::StandInHost> m_host;
};

// The local engine, the finance engine and the cloud merged for one URL; the cloud's answer then
// serves the cache alone, and a facade with a category filter keeps only what it lists.
TEST_F(Categorization, MergesTheEnginesAndTheCloudAndServesTheCacheAfterwards)
{
    EXPECT_EQ(Lookup(facade::source::CloudCache, PaymentUrl), OptionalVerdict{}) << "the cache knows nothing yet";

    RecordedEvents events;
    const std::size_t lookupsBefore = m_host->Cloud()->Lookups();
    const OptionalVerdict merged = Lookup(facade::source::Local | facade::source::Cloud, PaymentUrl, &events);
    EXPECT_EQ(merged.present, 1);
    EXPECT_THAT(Listed(merged.verdict.conclusiveCategories),
                ElementsAre(Conclusive(3, ConclusiveCategoryReason::Cloud),
                            Conclusive(7, ConclusiveCategoryReason::UrlDatabase),
                            Conclusive(7, ConclusiveCategoryReason::Cloud),
                            Conclusive(16, ConclusiveCategoryReason::UrlDatabase)));
    EXPECT_EQ(m_host->Cloud()->Lookups(), lookupsBefore + 1);
    // The local engine reports before the finance engine is asked.
    EXPECT_THAT(events.Conclusive(), ElementsAre(ElementsAre(Conclusive(7, ConclusiveCategoryReason::UrlDatabase))));

    const std::size_t lookupsAfter = m_host->Cloud()->Lookups();
    EXPECT_THAT(
        Listed(Lookup(facade::source::CloudCache, PaymentUrl).verdict.conclusiveCategories),
        ElementsAre(Conclusive(3, ConclusiveCategoryReason::Cloud), Conclusive(7, ConclusiveCategoryReason::Cloud)));
    EXPECT_EQ(m_host->Cloud()->Lookups(), lookupsAfter) << "the cache answered";

    facade::Settings filter;
    filter.useCategoryFilter = 1;
    filter.categories = {16, 7};
    const auto filtered = FacadeWith(filter);
    EXPECT_THAT(Listed(Lookup(facade::source::Local | facade::source::Cloud, PaymentUrl, nullptr, filtered.Get())
                           .verdict.conclusiveCategories),
                ElementsAre(Conclusive(7, ConclusiveCategoryReason::UrlDatabase),
                            Conclusive(7, ConclusiveCategoryReason::Cloud),
                            Conclusive(16, ConclusiveCategoryReason::UrlDatabase)));
}

// The stable facade, asked for the local engine and the cloud, with no filter: conclusive
// categories only, renumbered, with the stable reasons.
TEST_F(Categorization, TheStableFacadeRenumbersCategoriesAndReasons)
{
    oxa::objptr_t<stable::IUrlCategorizerFactory> factory;
    ASSERT_EQ(wz::host::CreateModuleObject(m_module, m_host->Locator(), stable::UrlCategorizerFactoryClassId, factory),
              oxa::result::Ok);
    oxa::objptr_t<stable::IUrlCategorizer> categorizer;
    const auto source = static_cast<std::uint32_t>(stable::Source::LocalAndCloud);
    ASSERT_EQ(factory->CreateUrlCategorizer(source, categorizer.Receive()), oxa::result::Ok);
    stable::UrlCategorizationResult result;
    ASSERT_EQ(categorizer->GetVerdict("http://pay.example.com/", result), oxa::result::Ok);
    EXPECT_THAT(Listed(result.whitelistReasons), IsEmpty());
    EXPECT_THAT(Listed(result.categories), ElementsAre(stable::Category{3, stable::Reason::Cloud},
                                                       stable::Category{16, stable::Reason::UrlDatabase},
                                                       stable::Category{27, stable::Reason::UrlDatabase},
                                                       stable::Category{27, stable::Reason::Cloud}));
}

// What a page showed serves later lookups of its URL, until a hundred other pages have taken its
// place in the facade's cache.
TEST_F(Categorization, APagesCategoriesServeItsUrlUntilAHundredOtherPagesFollow)
{
    EXPECT_EQ(Lookup(facade::source::Local, GamesUrl), OptionalVerdict{});

    const facade::Verdict seen = PageVerdict(facade::source::Local, GamesUrl, GamblingPage);
    const CategoryEntry gambling{9, static_cast<std::int8_t>(ConclusiveCategoryReason::Heuristic)};
    EXPECT_THAT(Listed(seen.conclusiveCategories), ElementsAre(gambling));

    const OptionalVerdict learned = Lookup(facade::source::Local, GamesUrl);
    EXPECT_EQ(learned.present, 1);
    EXPECT_THAT(Listed(learned.verdict.conclusiveCategories), ElementsAre(gambling));

    // Each later page is stored later, and every one sorts after the games page, so the games
    // page is the first to go even where two stamps are equal.
    for (int index = 0; index < 100; ++index) {
        const std::u16string url = u"http://page-" + std::u16string(1, static_cast<char16_t>(u'a' + index % 26)) +
                                   std::u16string(1, static_cast<char16_t>(u'a' + index / 26)) + u".example.org/";
        EXPECT_THAT(Listed(PageVerdict(facade::source::Local, url.c_str(), GamblingPage).conclusiveCategories),
                    ElementsAre(gambling));
    }
    EXPECT_EQ(Lookup(facade::source::Local, GamesUrl), OptionalVerdict{});
}

// A site-control page for a category that the cloud gave names it as the host's localization
// does, through the module's own view.
TEST_F(Categorization, TheSiteControlPageNamesTheCategoryInTheUsersLanguage)
{
    const auto pages = Service<wz::anti_malware::IResponseServiceProvider>();
    oxa::objptr_t<wz::web_site_control::IResponseServiceProvider> siteControl;
    ASSERT_EQ(wz::host::QueryModuleObject(*pages, siteControl), oxa::result::Ok);
    wz::web_site_control::ResponseVerdict verdict;
    verdict.serviceVerdict.recommendedAction = wz::web_site_control::RecommendedAction::Deny;
    verdict.serviceVerdict.verdictReason = wz::web_site_control::VerdictReason::Categories;
    verdict.serviceVerdict.categories.push_back({wz::web_site_control::CategoryReason::Cloud, 21});
    wz::helpers::ProcessCulture culture;
    culture.culture = 8;
    oxa::objptr_t<wz::web_site_control::IResponseProvider> provider;
    ASSERT_EQ(siteControl->GetResponse(&culture, &verdict, provider.Receive()), oxa::result::Ok);
    wz::web_site_control::WebSiteControlResponseRequest request;
    request.verdict = verdict;
    request.url = "http://videos.example.net/";
    oxa::string8_t page;
    ASSERT_EQ(provider->GetResponse(&request, &page), oxa::result::Ok);
    EXPECT_THAT(std::string(page.c_str()), HasSubstr("Adult content"));
}

// A browser session whose page the cloud knows: one report period tells each sink the categories
// it asked for, and nothing of a session that is not in front or has closed.
TEST_F(Categorization, TheBrowseDetectorReportsActiveSessionsBySinkCategories)
{
    wz::host::WebSessionMonitor monitor;
    const auto timer = wz::host::CreateManualTimerService();
    wz::host::ServiceLocator locator(&m_host->Locator());
    monitor.PublishIn(locator);
    locator.Publish<app_core::ITimerService>(timer.Get());

    oxa::objptr_t<wz::browse_detection::IBrowseDetector> detector;
    ASSERT_EQ(wz::host::CreateModuleObject(m_module, locator, wz::browse_detection::BrowseDetectorClassId, detector),
              oxa::result::Ok);
    BrowseReports adult;
    BrowseReports everything;
    BrowseReports news;
    ASSERT_EQ(detector->RegisterSink({21}, &adult), oxa::result::Ok);
    ASSERT_EQ(detector->RegisterSink({}, &everything), oxa::result::Ok);
    ASSERT_EQ(detector->RegisterSink({7}, &news), oxa::result::Ok);

    const wz::host::WebSessionMonitor::SessionId front{1};
    const wz::host::WebSessionMonitor::SessionId behind{2};
    const wz::host::WebSessionMonitor::SessionId closed{3};
    for (const auto& id : {front, behind, closed}) {
        EXPECT_THAT(monitor.CreateSession(VideosUrl, id), ElementsAre(oxa::result::Ok));
    }
    m_host->Cloud()->WaitUntilIdle();
    monitor.ActivateSession(VideosUrl, front);
    monitor.ActivateSession(VideosUrl, closed);
    monitor.CloseSession(VideosUrl, closed);

    timer->Advance(wz::browse_detection::ReportPeriodMs);
    const std::u16string url = VideosUrl;
    EXPECT_THAT(adult.Reports(), ElementsAre(std::pair(url, std::vector<std::uint32_t>{21})));
    EXPECT_THAT(everything.Reports(), ElementsAre(std::pair(url, std::vector<std::uint32_t>{5, 21})));
    EXPECT_THAT(news.Reports(), IsEmpty());

    for (auto* sink : std::initializer_list<wz::browse_detection::IBrowseDetectionSink*>{&adult, &everything, &news}) {
        EXPECT_EQ(detector->UnregisterSink(sink), oxa::result::Ok);
    }
    EXPECT_EQ(monitor.SubscriberCount(), 0U);
    detector.Reset();
}

// Requests the components cannot serve are refused with the failed-precondition code, and nothing
// is handed out; lookups that find nothing say so.
TEST_F(Categorization, RefusesWhatItCannotServeAndCreatesNothing)
{
    const auto factory = Factory(*Service<facade::IWebContentCategorizer2>());
    for (const std::uint32_t mask : {0U, 8U}) {
        oxa::objptr_t<facade::IUrlCategorizer2> categorizer;
        EXPECT_EQ(factory->CreateUrlCategorizer(mask, nullptr, categorizer.Receive()), FailedPrecondition) << mask;
        EXPECT_FALSE(categorizer) << mask;
    }
    for (const std::uint32_t mask : {1U, 3U, 4U, 5U, 6U, 7U}) {
        oxa::objptr_t<facade::IUrlCategorizerAsync2> categorizer;
        EXPECT_EQ(factory->CreateAsyncUrlCategorizer(mask, categorizer.Receive()), FailedPrecondition) << mask;
        EXPECT_FALSE(categorizer) << mask;
    }

    oxa::objptr_t<facade::ISessionFactory2> sessions;
    ASSERT_EQ(Service<facade::IWebContentCategorizer2>()->GetSessionFactory(sessions.Receive()), oxa::result::Ok);
    struct BadSession
    {
        std::uint32_t mask;
        std::int8_t contentCode;
    };
    for (const BadSession bad :
         {BadSession{2, 1}, BadSession{3, 1}, BadSession{6, 1}, BadSession{7, 1}, BadSession{1, 5}}) {
        facade::ResponseSessionRequest2 request;
        request.url = GamesUrl;
        request.sourceMask = bad.mask;
        request.contentKind.code = static_cast<wz::services::categorization::web::ContentCode>(bad.contentCode);
        oxa::objptr_t<facade::ISession2> session;
        EXPECT_EQ(sessions->CreateSession(request, nullptr, session.Receive()), FailedPrecondition) << bad.mask;
        EXPECT_FALSE(session) << bad.mask;
    }

    oxa::objptr_t<stable::IUrlCategorizerFactory> stableFactory;
    ASSERT_EQ(
        wz::host::CreateModuleObject(m_module, m_host->Locator(), stable::UrlCategorizerFactoryClassId, stableFactory),
        oxa::result::Ok);
    oxa::objptr_t<stable::IUrlCategorizer> stableCategorizer;
    EXPECT_EQ(stableFactory->CreateUrlCategorizer(5, stableCategorizer.Receive()), FailedPrecondition);
    EXPECT_FALSE(stableCategorizer);

    oxa::objptr_t<wz::categorization::wcc_view::ICategoryView> view;
    wz::helpers::ProcessCulture culture;
    culture.culture = 8;
    oxa::objptr_t<localization_manager::ILocalizationManager> localization;
    ASSERT_EQ(
        m_host->Locator().GetService(localization_manager::ILocalizationManager::Iid, 0, localization.ReceiveObject()),
        oxa::result::Ok);
    ASSERT_EQ(Service<wz::categorization::wcc_view::ICategoryViewFactory>()->CreateCategoryView(
                  localization.Get(), culture, view.Receive()),
              oxa::result::Ok);
    wz::categorization::wcc_view::NamedCategory named;
    EXPECT_EQ(view->FindCategory(21, named), oxa::result::Ok);
    EXPECT_EQ(std::u16string(named.name.c_str()), u"Adult content");
    EXPECT_EQ(view->FindCategory(7777, named), oxa::result::NotFound);

    oxa::objptr_t<wz::categorization::IUrlValidator> validator;
    ASSERT_EQ(
        wz::host::CreateModuleObject(m_module, m_host->Locator(), wz::categorization::ValidatorsClassId, validator),
        oxa::result::Ok);
    bool valid = true;
    EXPECT_EQ(validator->ValidateUrl(u"http://[", &valid), oxa::result::Ok);
    EXPECT_FALSE(valid);
    EXPECT_EQ(validator->ValidateUrl(PaymentUrl, &valid), oxa::result::Ok);
    EXPECT_TRUE(valid);
}

} // namespace
