// The categorizer core as the host constructs it and the facade uses it: its interfaces, when it
// fetches the two engines (on demand, at once, after a delay since system start, or on an earlier
// first use; once, and again after a failure), and how its factories fail.
#include "core_test_host.h"
#include "host/tracer.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "wz/categorization/categorizer_core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <ios>
#include <ostream>
#include <thread>
#include <vector>

namespace wz::test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

// Follows a core from creation through Construct to its first use and counts the requests its
// locator gets. Construct leaves the engines alone, fetches them itself or sets a timer; a factory
// call fetches them if they are not there yet, and a completed fetch is kept. Delay tests have to
// set m_uptimeMs before Construct, which works out the wait from it, and then move the timer by
// hand. Failed requests count as fetches too, so the numbers also show when a fetch was tried
// again. The last test lets several threads and the timer meet on the first fetch.
constexpr const char* Url = "http://shop.example.com/cart";

host::TraceRecord Info(const char* text)
{
    return {700, text};
}

// Goes by way of the class's factory object and an interface id, where the fixture calls
// oxa::CreateInstance with the types.
oxa::result_t CreateThroughClassFactory(oxa::IServiceLocator* locator,
                                        oxa::objptr_t<core::IWebContentCategorizer>& made)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(oxa::GetClassObjectFactory<core::WebContentCategorizer>(locator, factory.Receive()), oxa::result::Ok);
    return factory->CreateInstance(locator, core::IWebContentCategorizer::Iid, made.ReceiveObject());
}

TEST_F(CoreTest, IsMadeByItsClassFactory)
{
    oxa::objptr_t<core::IWebContentCategorizer> made;
    EXPECT_EQ(CreateThroughClassFactory(&m_host.locator, made), oxa::result::Ok);
    EXPECT_TRUE(made);
}

TEST_F(CoreTest, AnswersItsFourInterfacesAndNoOther)
{
    struct Case
    {
        oxa::iid_t iid;
        void* expected;
    };
    // Core() returns a temporary reference, but m_core keeps the object alive, so the plain
    // pointers stay valid. Id 0 has to answer with the same pointer as IConstruct.
    const Case cases[] = {
        {0, Core<core::IConstruct>().Get()},
        {core::IConstruct::Iid, Core<core::IConstruct>().Get()},
        {core::IWebContentCategorizer::Iid, Core<core::IWebContentCategorizer>().Get()},
        {web::IUrlCategorizerFactory::Iid, Core<web::IUrlCategorizerFactory>().Get()},
        {web::ISessionFactory::Iid, Core<web::ISessionFactory>().Get()},
    };
    for (const auto& [iid, expected] : cases) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(m_core->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(static_cast<void*>(found.Get()), expected) << std::hex << iid;
    }
    // The first has the name of the core's own interface but belongs to the engine's namespace;
    // the second is what the core makes, not what it is.
    for (const oxa::iid_t other : {categorization_engine::IWebContentCategorizer::Iid, web::IUrlCategorizer::Iid}) {
        // Starts as a non-null pointer to show that a refused query sets the result to null.
        void* found = &m_core;
        EXPECT_EQ(m_core->QueryInterface(other, &found), oxa::result::NoInterface);
        EXPECT_EQ(found, nullptr);
    }
}

// Neither published engines nor a call of Construct is needed here: the factories are interfaces
// of the core itself, so the pointers are equal and the engine is not asked for.
TEST_F(CoreTest, HandsOutItsOwnFactoriesWithoutTouchingTheEngines)
{
    const auto categorizer = Core<core::IWebContentCategorizer>();
    oxa::objptr_t<web::IUrlCategorizerFactory> urlFactory;
    EXPECT_EQ(categorizer->GetUrlCategorizerFactory(urlFactory.Receive()), oxa::result::Ok);
    EXPECT_EQ(urlFactory.Get(), Core<web::IUrlCategorizerFactory>().Get());
    oxa::objptr_t<web::ISessionFactory> sessionFactory;
    EXPECT_EQ(categorizer->GetSessionFactory(sessionFactory.Receive()), oxa::result::Ok);
    EXPECT_EQ(sessionFactory.Get(), Core<web::ISessionFactory>().Get());

    EXPECT_EQ(EngineFetches(), 0U);
    EXPECT_THAT(m_host.tracer.Records(),
                Contains(Info("wz::categorization::web_content_categorizer::WebContentCategorizer::"
                              "GetUrlCategorizerFactory succeeded")));
    EXPECT_THAT(m_host.tracer.Records(),
                Contains(Info("wz::categorization::web_content_categorizer::WebContentCategorizer::"
                              "GetSessionFactory succeeded")));
}

TEST_F(CoreTest, RefusesAnOutParameterThatIsNullOrHoldsAnObject)
{
    // Construct is left out, as the factories fetch the engines on their first use without it. The
    // two objects made next serve to fill the out parameters below.
    PublishEngines();
    const auto held = UrlCategorizer();
    const auto heldSession = Session(Url);
    const std::int32_t objects = oxa::detail::ModuleObjectCount();

    const auto categorizer = Core<core::IWebContentCategorizer>();
    auto* const heldFactory = Core<web::IUrlCategorizerFactory>().Get();
    // A filled out parameter is refused and left as it was, since overwriting it would lose the
    // pointer it holds. The same is tried below with a session factory, a categorizer and a
    // session.
    web::IUrlCategorizerFactory* urlFactory = heldFactory;
    EXPECT_EQ(categorizer->GetUrlCategorizerFactory(&urlFactory), FailedPrecondition);
    EXPECT_EQ(urlFactory, heldFactory);
    EXPECT_EQ(categorizer->GetUrlCategorizerFactory(nullptr), FailedPrecondition);
    auto* const heldSessionFactory = Core<web::ISessionFactory>().Get();
    web::ISessionFactory* sessionFactory = heldSessionFactory;
    EXPECT_EQ(categorizer->GetSessionFactory(&sessionFactory), FailedPrecondition);
    EXPECT_EQ(sessionFactory, heldSessionFactory);
    EXPECT_EQ(categorizer->GetSessionFactory(nullptr), FailedPrecondition);

    web::IUrlCategorizer* made = held.Get();
    EXPECT_EQ(heldFactory->CreateUrlCategorizer(nullptr, &made), FailedPrecondition);
    EXPECT_EQ(made, held.Get());
    EXPECT_EQ(heldFactory->CreateUrlCategorizer(nullptr, nullptr), FailedPrecondition);

    const web::ResponseSessionRequest request{oxa::string8_t(Url), {}, 0};
    const web::ContentKind kind;
    web::ISession* session = heldSession.Get();
    EXPECT_EQ(heldSessionFactory->CreateResponseSession(&request, &kind, nullptr, &session), FailedPrecondition);
    EXPECT_EQ(session, heldSession.Get());
    EXPECT_EQ(heldSessionFactory->CreateResponseSession(&request, &kind, nullptr, nullptr), FailedPrecondition);
    // Empty from here on, so that the null request and then the null content kind are the one
    // reason for the refusal.
    session = nullptr;
    EXPECT_EQ(heldSessionFactory->CreateResponseSession(nullptr, &kind, nullptr, &session), FailedPrecondition);
    EXPECT_EQ(heldSessionFactory->CreateResponseSession(&request, nullptr, nullptr, &session), FailedPrecondition);
    EXPECT_EQ(session, nullptr);

    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects);
    EXPECT_EQ(m_core->Construct(nullptr), FailedPrecondition);
}

TEST_F(CoreTest, TracesItsSettingsOnConstruct)
{
    ASSERT_EQ(Construct(OnDemand, 0), oxa::result::Ok);

    // The full list is compared, not searched, so a record from creating the core or between these
    // three would fail the test. The engines are not published, which does not matter to an
    // on-demand start.
    const std::vector<host::TraceRecord> expected{
        Info("wz::categorization::web_content_categorizer::WebContentCategorizer::Construct settings={ "
             "lazyInitializationDelay: 0, useFinancialUrlCategorization: 0 }"),
        Info("Initialization skipped by settings (on demand start mode)"),
        Info("wz::categorization::web_content_categorizer::WebContentCategorizer::Construct succeeded"),
    };
    EXPECT_EQ(m_host.tracer.Records(), expected);
}

TEST_F(CoreTest, OnDemandFetchesTheEnginesOnTheFirstUseAndKeepsThem)
{
    PublishEngines();
    ASSERT_EQ(Construct(OnDemand), oxa::result::Ok);
    EXPECT_EQ(EngineFetches(), 0U);

    EXPECT_TRUE(UrlCategorizer());
    EXPECT_EQ(EngineFetches(), 1U);
    EXPECT_EQ(FinanceFetches(), 1U);
    EXPECT_TRUE(UrlCategorizer());
    EXPECT_TRUE(Session(Url));
    EXPECT_EQ(EngineFetches(), 1U);
    EXPECT_EQ(FinanceFetches(), 1U);
    EXPECT_THAT(m_host.tracer.Records(), Contains(Info("Creating WebContentCategorizerEngine")));
    EXPECT_THAT(m_host.tracer.Records(), Contains(Info("Creating FinanceUrlCategorizerEngine")));
}

TEST_F(CoreTest, AtConstructionFetchesTheEnginesAtOnce)
{
    PublishEngines();
    ASSERT_EQ(Construct(AtConstruction), oxa::result::Ok);
    EXPECT_EQ(EngineFetches(), 1U);
    EXPECT_EQ(FinanceFetches(), 1U);
    EXPECT_THAT(m_host.tracer.Records(), Contains(Info("Initializing databases... (InitDatabasesOnStartup mode)")));

    EXPECT_TRUE(UrlCategorizer());
    EXPECT_EQ(EngineFetches(), 1U);
}

TEST_F(CoreTest, AMissingEngineFailsTheCallAndTheNextUseAsksAgain)
{
    PublishFinance();
    EXPECT_EQ(Construct(AtConstruction), oxa::result::NotFound);
    oxa::objptr_t<web::IUrlCategorizer> categorizer;
    EXPECT_EQ(CreateUrlCategorizer(categorizer), oxa::result::NotFound);
    EXPECT_FALSE(categorizer);

    PublishEngine();
    EXPECT_TRUE(UrlCategorizer());
    EXPECT_TRUE(UrlCategorizer());
    // One request from the failed Construct, one from the failed creation and one that succeeds.
    // The last categorizer uses the engine kept, so the count is 3 and not 4.
    EXPECT_EQ(EngineFetches(), 3U);
}

TEST_F(CoreTest, AMissingFinanceEngineFailsTheCallAndTheNextUseAsksAgain)
{
    PublishEngine();
    ASSERT_EQ(Construct(OnDemand), oxa::result::Ok);
    oxa::objptr_t<web::IUrlCategorizer> categorizer;
    EXPECT_EQ(CreateUrlCategorizer(categorizer), oxa::result::NotFound);
    EXPECT_FALSE(categorizer);

    PublishFinance();
    EXPECT_TRUE(UrlCategorizer());
    // The first use found the categorization engine but not the finance engine. Both are requested
    // again, so a half-finished fetch is not kept.
    EXPECT_EQ(EngineFetches(), 2U);
    EXPECT_EQ(FinanceFetches(), 2U);
}

TEST_F(CoreTest, WithFinanceOffNeverAsksTheFinanceEngine)
{
    PublishEngines();
    // With finance on, a bank would add {17, 1} to the verdict, so the empty verdict below shows
    // the switch at work.
    m_finance.sites[Url].kind = finance_engine::SiteKind::Bank;
    ASSERT_EQ(Construct(OnDemand, 0), oxa::result::Ok);

    const oxa::string8_t url(Url);
    web::Verdict verdict;
    EXPECT_EQ(UrlCategorizer()->Categorize(&url, &verdict), oxa::result::Ok);
    EXPECT_EQ(Session(Url)->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, web::Verdict{});
    EXPECT_EQ(FinanceFetches(), 0U);
    EXPECT_THAT(m_finance.Asked(), IsEmpty());
}

struct DelayCase
{
    std::uint64_t uptimeMs;
    std::uint32_t delay;
    // When the timer fetches the engines; 0: Construct does.
    std::uint64_t dueMs;

    friend void PrintTo(const DelayCase& start, std::ostream* out)
    {
        *out << "uptime " << start.uptimeMs << " ms, delay " << start.delay << " ms";
    }
};

class LazyStart : public CoreTest, public ::testing::WithParamInterface<DelayCase>
{};

TEST_P(LazyStart, FetchesTheEnginesOnceWhenTheTimeComes)
{
    const auto& [uptimeMs, delay, dueMs] = GetParam();
    // Set before Construct, which compares it with the delay. The clock override reads the member
    // when it is called, so changing it is enough although the fixture's core exists already.
    m_uptimeMs = uptimeMs;
    PublishEngines();
    ASSERT_EQ(Construct(delay), oxa::result::Ok);

    if (dueMs > 0) {
        // Stops one millisecond short, then takes it: for uptime 30'000 and delay 90'000 nothing
        // is fetched at 59'999 and the engines are there at 60'000. With dueMs at 0 Construct has
        // fetched them already.
        m_timer->Advance(dueMs - 1);
        EXPECT_EQ(EngineFetches(), 0U);
        m_timer->Advance(1);
    }
    EXPECT_EQ(EngineFetches(), 1U);
    EXPECT_EQ(FinanceFetches(), 1U);
    EXPECT_THAT(m_host.tracer.Records(), Contains(Info("WebContentCategorizer::DoLazyInitialize done")));
    EXPECT_TRUE(UrlCategorizer());
    EXPECT_EQ(EngineFetches(), 1U);
}

// An uptime equal to the delay counts as passed. Delay 2 is the smallest that is a real wait,
// since 0 and 1 select on demand and at construction.
INSTANTIATE_TEST_SUITE_P(Delays, LazyStart,
                         ::testing::Values(DelayCase{30'000, 90'000, 60'000}, DelayCase{200'000, 90'000, 0},
                                           DelayCase{90'000, 90'000, 0}, DelayCase{0, 2, 2},
                                           DelayCase{30'500, 120'000, 89'500}));

TEST_F(CoreTest, AFirstUseBeforeTheDelayFetchesTheEnginesAndTheTimerFindsThemMade)
{
    PublishEngines();
    ASSERT_EQ(Construct(DefaultDelay), oxa::result::Ok);
    EXPECT_TRUE(UrlCategorizer());
    EXPECT_EQ(EngineFetches(), 1U);

    // 90'000 - 30'000 = 60'000 ms, the moment the timer is due. It still runs and traces its end,
    // but finds the engines and asks for nothing.
    m_timer->Advance(DefaultDelay - DefaultUptime);
    EXPECT_THAT(m_host.tracer.Records(), Contains(Info("WebContentCategorizer::DoLazyInitialize done")));
    EXPECT_EQ(EngineFetches(), 1U);
    EXPECT_EQ(FinanceFetches(), 1U);
}

TEST_F(CoreTest, ADelayThatHasPassedFailsConstructWhenTheEngineIsMissing)
{
    // Past the delay of 90'000, so Construct fetches at once and its caller gets the failure; no
    // timer is left to try again.
    m_uptimeMs = 200'000;
    PublishFinance();
    EXPECT_EQ(Construct(DefaultDelay), oxa::result::NotFound);
    EXPECT_EQ(m_timer->Pending(), 0U);
}

TEST_F(CoreTest, ADelayedFetchThatFailsLeavesItToTheNextUse)
{
    // Succeeds without engines, as the fetch comes later. When the timer's fetch fails no caller
    // is there to be told, and the absent done record is the sign of it.
    ASSERT_EQ(Construct(DefaultDelay), oxa::result::Ok);
    m_timer->Advance(DefaultDelay - DefaultUptime);
    EXPECT_EQ(EngineFetches(), 1U);
    EXPECT_THAT(m_host.tracer.Records(), Not(Contains(Info("WebContentCategorizer::DoLazyInitialize done"))));

    PublishEngines();
    EXPECT_TRUE(UrlCategorizer());
    EXPECT_EQ(EngineFetches(), 2U);
}

TEST_F(CoreTest, ASecondConstructReplacesThePendingTimer)
{
    PublishEngines();
    ASSERT_EQ(Construct(DefaultDelay), oxa::result::Ok);
    // Due at 180'000 - 30'000 = 150'000 ms. The first advance reaches 60'000, where the replaced
    // timer would have fired, and the second reaches 150'000 exactly.
    ASSERT_EQ(Construct(DefaultDelay * 2), oxa::result::Ok);
    EXPECT_EQ(m_timer->Pending(), 1U);

    m_timer->Advance(DefaultDelay - DefaultUptime);
    EXPECT_EQ(EngineFetches(), 0U);
    m_timer->Advance(DefaultDelay);
    EXPECT_EQ(EngineFetches(), 1U);
}

TEST_F(CoreTest, ACoreThatGoesBeforeItsTimeFetchesNothing)
{
    PublishEngines();
    ASSERT_EQ(Construct(DefaultDelay), oxa::result::Ok);
    // Destroying the core has to cancel its timer, which would otherwise come due for an object
    // that is gone. The advance of 90'000 goes well past the 60'000 at which it was set.
    m_core.Reset();
    EXPECT_EQ(m_timer->Pending(), 0U);

    m_timer->Advance(DefaultDelay);
    EXPECT_EQ(EngineFetches(), 0U);
}

TEST_F(CoreTest, AnswersTheCodeOfAFailingEngineStepAndMakesNothing)
{
    PublishEngines();
    ASSERT_EQ(Construct(OnDemand), oxa::result::Ok);
    // Points at the fake's result codes, so that the loop can make one step fail at a time. The
    // code goes back to Ok after a pass, or the next pass could fail on the wrong step.
    oxa::result_t* const steps[] = {&m_engine.urlFactoryCode, &m_engine.createUrlCategorizerCode};
    for (oxa::result_t* step : steps) {
        *step = EngineFailure;
        oxa::objptr_t<web::IUrlCategorizer> categorizer;
        EXPECT_EQ(CreateUrlCategorizer(categorizer, &m_subscriber), EngineFailure);
        EXPECT_FALSE(categorizer);
        *step = oxa::result::Ok;
    }
    oxa::result_t* const sessionSteps[] = {&m_engine.contentFactoryCode, &m_engine.createContentSessionCode,
                                           &m_finance.categorizeCode};
    for (oxa::result_t* step : sessionSteps) {
        *step = EngineFailure;
        oxa::objptr_t<web::ISession> session;
        EXPECT_EQ(CreateSession(session, {oxa::string8_t(Url), {}, 0}, {}, &m_subscriber), EngineFailure);
        EXPECT_FALSE(session);
        *step = oxa::result::Ok;
    }
    // A session that was not made reports nothing.
    EXPECT_THAT(m_subscriber.Categorizations(), IsEmpty());
    EXPECT_EQ(m_engine.PageVerdictRequests(), 0U);
}

TEST_F(CoreTest, RefusesAContentCodeOutsideOneToFour)
{
    PublishEngines();
    ASSERT_EQ(Construct(OnDemand), oxa::result::Ok);
    // The codes on either side of the accepted range. They are refused before the engine's content
    // session is made, hence the empty list.
    for (const std::int8_t code : std::initializer_list<std::int8_t>{0, 5}) {
        oxa::objptr_t<web::ISession> session;
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a caller may pass it
        const web::ContentKind kind{static_cast<web::ContentCode>(code), 0};
        EXPECT_EQ(CreateSession(session, {oxa::string8_t(Url), {}, 0}, kind), FailedPrecondition) << int{code};
        EXPECT_FALSE(session);
    }
    EXPECT_THAT(m_engine.ContentSessions(), IsEmpty());
}

TEST_F(CoreTest, ThreadsThatUseAFreshCoreAtOnceFetchTheEnginesOnce)
{
    // Each round a fresh core, first used by several threads at once while the timer's lazy start
    // comes on a thread of its own.
    constexpr int Rounds = 50;
    constexpr int Callers = 6;
    PublishEngines();
    // A trace takes the host tracer's lock, which would space the threads out on their way in.
    m_host.tracer.TraceUpTo(0);
    for (int round = 0; round < Rounds; ++round) {
        const auto fresh = oxa::CreateInstance<core::IConstruct, core::WebContentCategorizer>(&m_host.locator);
        const core::Settings settings{DefaultDelay, 1};
        ASSERT_EQ(fresh->Construct(&settings), oxa::result::Ok);
        const auto factory = oxa::query_interface_cast<web::IUrlCategorizerFactory>(fresh.Get());
        // One host serves all rounds, so the request counts run on and are compared as
        // differences.
        const std::size_t engineFetches = EngineFetches();
        const std::size_t financeFetches = FinanceFetches();

        // The threads spin until all are there, so that they come to the core together.
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        // Signs in, then spins until go is set; a sleeping wait could wake the threads one after
        // another.
        const auto startTogether = [&] {
            ready.fetch_add(1);
            while (!go.load()) {
            }
        };
        // Filled with a failure, so that a thread that wrote nothing is noticed. The vector keeps
        // its size and the threads write different elements, so no lock is needed.
        std::vector<oxa::result_t> results(Callers, FailedPrecondition);
        {
            // The block ends the vector, and a jthread joins in its destructor, so all results are
            // written before they are read below.
            std::vector<std::jthread> threads;
            threads.reserve(Callers + 1);
            for (int caller = 0; caller < Callers; ++caller) {
                threads.emplace_back([&, caller] {
                    oxa::objptr_t<web::IUrlCategorizer> categorizer;
                    startTogether();
                    results[static_cast<std::size_t>(caller)] =
                        factory->CreateUrlCategorizer(nullptr, categorizer.Receive());
                });
            }
            threads.emplace_back([&] {
                startTogether();
                // Makes the delayed fetch due, 60'000 ms after Construct, while the six callers
                // ask for the engines.
                m_timer->Advance(DefaultDelay - DefaultUptime);
            });
            while (ready.load() < Callers + 1) {
            }
            go.store(true);
        }

        EXPECT_EQ(results, std::vector<oxa::result_t>(Callers, oxa::result::Ok)) << round;
        EXPECT_EQ(EngineFetches() - engineFetches, 1U) << round;
        EXPECT_EQ(FinanceFetches() - financeFetches, 1U) << round;
    }
}

} // namespace
} // namespace wz::test
