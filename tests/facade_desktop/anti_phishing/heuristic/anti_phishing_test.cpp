// The heuristic component as the host creates, configures and publishes it and the session
// facades use it: when it loads the engine, how it hands sessions on, and how the storage's
// updates replace the engine while sessions of the old one still answer. At the end of every test
// each engine module that was loaded has left the process.
#include "app_core/module_loader.h"
#include "facade_desktop/anti_phishing/heuristic/anti_phishing.h"
#include "heuristic_test_host.h"
#include "host/tracer.h"
#include "internal/helpers/lazy_initializer/lazy_initializer.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "wz/anti_phishing/heuristic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace lazy = wz::helpers::lazy_initializer;
using ::testing::Contains;
using ::testing::Not;
using wz::anti_phishing::heuristic::AntiPhishing;
using wz::anti_phishing::heuristic::HeuristicSettings;
using wz::anti_phishing::heuristic::IConstruct2;
using wz::anti_phishing::heuristic::ISettings2;
using wz::anti_phishing_facade::HeuristicVerdictInfo;
using wz::host::TraceRecord;
using wz::tests::engine::IAntiPhishingService;
using wz::tests::engine::IHttpSession;
using wz::tests::engine::IHttpSessionFactory;
using wz::tests::engine::IMailSession;
using wz::tests::engine::IMailSessionFactory;

// The traces of CreateSession repeat this URL word for word, so the expected text in the session
// test has to change with it.
constexpr const char* PageUrl = "http://www.example.com/login";
// HTTP and mail sessions are traced under this same name. What tells them apart is the text after
// it.
constexpr const char* CreateSessionName = "wz::anti_phishing::heuristic::AntiPhishing::CreateSession";

// A ByteRange is a begin pointer and an end pointer one past the last byte: "sign in to " with its
// 11 characters ends at bytes + 11. No terminating zero is counted or needed, so the pieces can be
// cut anywhere.
oxa::result_t Append(IHttpSession& session, std::string_view piece)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data()); // NOLINT(*-reinterpret-cast)
    const wz::tests::engine::ByteRange range{bytes, bytes + piece.size()};
    return session.AppendData(&range);
}

// The verdict and details of a session that was given `pieces`.
struct Judged
{
    // Not a verdict that the tests expect, so a GetVerdict that writes nothing is noticed even
    // where 0 is expected.
    std::uint16_t verdict = 0xFFFF;
    HeuristicVerdictInfo details;
};

// Appends all the pieces in order before it asks for the verdict, so a text may run from one piece
// into the next. The checks are EXPECTs because ASSERT cannot be used in a function that returns a
// value.
Judged Judge(IHttpSession& session, const std::vector<std::string_view>& pieces)
{
    for (const auto piece : pieces) {
        EXPECT_EQ(Append(session, piece), oxa::result::Ok);
    }
    Judged judged;
    EXPECT_EQ(session.GetVerdict(&judged.verdict), oxa::result::Ok);
    EXPECT_EQ(session.GetVerdictDetails(&judged.details), oxa::result::Ok);
    return judged;
}

class HeuristicComponent : public ::testing::Test
{
protected:
    // Created in the body, after m_objectsBefore has been counted, so the component is not part of
    // the baseline that the destructor compares with.
    HeuristicComponent()
    {
        // As the class table's factory makes it.
        m_component = oxa::CreateInstance<IAntiPhishingService, AntiPhishing>(m_host.Locator());
    }
    ~HeuristicComponent() override
    {
        // The component must go first, since it may still hold an engine, a timer or memory.
        // Sessions and factories a test kept in local variables are already released, because the
        // test body has ended by now. What is still counted after this line was leaked.
        m_component.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.core.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host.timer->Pending(), 0U);
        EXPECT_EQ(m_host.loads->Live(), 0U);
        EXPECT_TRUE(m_host.AllUnloaded());
    }

    oxa::result_t Construct(const HeuristicSettings& settings)
    {
        return oxa::query_interface_cast<IConstruct2>(m_component.Get())->Construct(&settings);
    }
    // Takes a pointer, unlike Construct above, so that a test can pass null.
    oxa::result_t SetSettings(const HeuristicSettings* settings)
    {
        return oxa::query_interface_cast<ISettings2>(m_component.Get())->SetSettings(settings);
    }
    // The factory is released on return, so the session has to live on without the caller holding
    // the factory. When a failure is expected the result carries no session to use, and callers
    // drop it.
    oxa::objptr_t<IHttpSession> HttpSession(oxa::result_t expected = oxa::result::Ok)
    {
        oxa::objptr_t<IHttpSessionFactory> factory;
        EXPECT_EQ(m_component->GetHttpSessionFactory(factory.Receive()), oxa::result::Ok);
        oxa::objptr_t<IHttpSession> session;
        EXPECT_EQ(factory->CreateSession(&wz::tests::Level, PageUrl, nullptr, session.Receive()), expected);
        return session;
    }
    // Expects success only. The tests of refused mail sessions call the factory themselves.
    oxa::objptr_t<IMailSession> MailSession()
    {
        oxa::objptr_t<IMailSessionFactory> factory;
        EXPECT_EQ(m_component->GetMailSessionFactory(factory.Receive()), oxa::result::Ok);
        oxa::objptr_t<IMailSession> session;
        EXPECT_EQ(factory->CreateSession(&wz::tests::Level, session.Receive()), oxa::result::Ok);
        return session;
    }
    // Counts every load since the host was made, those already released included, so the number
    // never falls and a module loaded again counts twice.
    std::size_t Loads() const
    {
        return m_host.loads->All().size();
    }
    // Holds all records from the start of the host, which is why the tests look for one with
    // Contains and do not compare the whole list.
    std::vector<TraceRecord> Traces() const
    {
        return m_host.core.tracer.Records();
    }

    // Declared first, so it is destroyed last: the component works with this host's locator.
    wz::tests::HeuristicHost m_host;
    // The host's objects are objects of the runtime too.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<IAntiPhishingService> m_component;
};

TEST_F(HeuristicComponent, UnconfiguredItHandsOutItsFactoriesButNoSession)
{
    oxa::objptr_t<IHttpSessionFactory> http;
    oxa::objptr_t<IMailSessionFactory> mail;
    EXPECT_EQ(m_component->GetHttpSessionFactory(http.Receive()), oxa::result::Ok);
    EXPECT_EQ(m_component->GetMailSessionFactory(mail.Receive()), oxa::result::Ok);
    EXPECT_EQ(m_component->GetHttpSessionFactory(nullptr), oxa::result::UnknownException);

    // The missing configuration shows at CreateSession and not at the factory getters above, which
    // succeed.
    static_cast<void>(HttpSession(oxa::result::UnknownException));
    // Has to be null on entry. An out pointer that already holds something is refused with the
    // same result, which would hide what is tested here.
    IMailSession* none = nullptr;
    EXPECT_EQ(mail->CreateSession(&wz::tests::Level, &none), oxa::result::UnknownException);
    EXPECT_EQ(Loads(), 0U);
    HeuristicSettings settings;
    EXPECT_EQ(oxa::query_interface_cast<ISettings2>(m_component.Get())->GetSettings(&settings),
              oxa::result::NotImplemented);
    EXPECT_THAT(Traces(), Contains(TraceRecord{700, "wz::anti_phishing::heuristic::AntiPhishing::GetHttpSessionFactory"
                                                    " succeeded"}));
}

// Each start mode on a host of its own, which fixes the uptime.
TEST(HeuristicComponentStart, StartsAsItsStartModeSays)
{
    struct Case
    {
        std::uint32_t startMode;
        std::size_t loadedAtConstruct;
        std::size_t pendingTimers;
        // The system's uptime is 30.5 s.
        std::uint64_t timerDelay;
    };
    // A start mode that is neither OnDemand nor AtOnce is the system uptime in milliseconds at
    // which to build. With 30,500 ms already passed, 120,000 leaves a timer of 120,000 - 30,500 =
    // 89,500 ms. The mode 20,000 lies in the past, so Construct builds at once and sets no timer.
    for (const auto& [startMode, loadedAtConstruct, pendingTimers, timerDelay] : {
             Case{wz::tests::OnDemand, 0, 0, 0},
             Case{wz::tests::AtOnce, 1, 0, 0},
             Case{120'000, 0, 1, 89'500},
             Case{20'000, 1, 0, 0},
         }) {
        wz::tests::HeuristicHost host;
        auto component = oxa::CreateInstance<IAntiPhishingService, AntiPhishing>(host.Locator());
        const auto settings = wz::tests::Settings(startMode);
        ASSERT_EQ(oxa::query_interface_cast<IConstruct2>(component.Get())->Construct(&settings), oxa::result::Ok);
        EXPECT_EQ(host.loads->All().size(), loadedAtConstruct) << startMode;
        EXPECT_EQ(host.timer->Pending(), pendingTimers) << startMode;
        if (pendingTimers != 0) {
            // One millisecond short of the delay nothing may be loaded yet. The next step of 1 ms
            // reaches it exactly.
            host.timer->Advance(timerDelay - 1);
            EXPECT_EQ(host.loads->All().size(), 0U) << startMode;
            host.timer->Advance(1);
            EXPECT_EQ(host.loads->All().size(), 1U) << startMode;
        }
        const auto traces = host.core.tracer.Records();
        if (startMode == wz::tests::OnDemand) {
            EXPECT_THAT(traces, Contains(TraceRecord{700, lazy::OnDemandStartTrace}));
        }
        if (startMode == wz::tests::AtOnce) {
            EXPECT_THAT(traces, Contains(TraceRecord{700, lazy::AtStartupStartTrace}));
        }

        // A session loads what is not loaded yet, and nothing again.
        oxa::objptr_t<IHttpSessionFactory> factory;
        ASSERT_EQ(component->GetHttpSessionFactory(factory.Receive()), oxa::result::Ok);
        oxa::objptr_t<IHttpSession> session;
        EXPECT_EQ(factory->CreateSession(&wz::tests::Level, PageUrl, nullptr, session.Receive()), oxa::result::Ok);
        // One load in total for every mode: OnDemand loads during this session request, the other
        // three had loaded before it.
        EXPECT_EQ(host.loads->All().size(), 1U) << startMode;
        // Released by hand, because the check below runs while the three variables are still in
        // scope and a reference left in one of them could keep the module loaded.
        session.Reset();
        factory.Reset();
        component.Reset();
        EXPECT_TRUE(host.AllUnloaded()) << startMode;
    }
}

// The configuration is taken before the build, so the build's failure fails Construct and the next
// session request builds again.
TEST_F(HeuristicComponent, AConstructThatBuildsAtOnceFailsWithTheBuildAndKeepsTheConfiguration)
{
    // The second argument false has the engine come from modulePath through the file loader
    // instead of from the storage. The path names a library that can be loaded but does not export
    // what an engine must.
    auto noModule = wz::tests::Settings(wz::tests::AtOnce, false);
    noModule.modulePath = wz::tests::Text16(wz::tests::NoExportsPath());

    // The library itself loads, so it is counted below. The build fails afterwards, when the
    // export is looked up.
    EXPECT_EQ(Construct(noModule), oxa::result::SymbolNotFound);
    EXPECT_EQ(Loads(), 1U);
    EXPECT_THAT(Traces(), Contains(TraceRecord{700, lazy::AtStartupStartTrace}));
    // The same result as from Construct shows which configuration was used: without one the
    // request would have failed with UnknownException and loaded nothing.
    static_cast<void>(HttpSession(oxa::result::SymbolNotFound));
    EXPECT_EQ(Loads(), 2U) << "the session request built again with the configuration taken";

    // A failed Construct does not block a later one. The new configuration replaces the old and is
    // built at once, as the third load.
    ASSERT_EQ(Construct(wz::tests::Settings(wz::tests::AtOnce)), oxa::result::Ok);
    EXPECT_EQ(Loads(), 3U);
    EXPECT_TRUE(HttpSession());
}

// The system has been up for 30.5 s: the first initializer would fire at 120 s, the second at 200 s.
TEST_F(HeuristicComponent, ASecondDelayedConstructReplacesThePendingInitializer)
{
    ASSERT_EQ(Construct(wz::tests::Settings(120'000)), oxa::result::Ok);
    ASSERT_EQ(m_host.timer->Pending(), 1U);

    // Counted from the uptime of 30,500 ms, this one is due after 200,000 - 30,500 = 169,500 ms,
    // which the steps below reach as 89,500 + 80,000.
    ASSERT_EQ(Construct(wz::tests::Settings(200'000)), oxa::result::Ok);
    EXPECT_EQ(m_host.timer->Pending(), 1U) << "the first one's schedule is cancelled";
    // Exactly the moment at which the first initializer would have fired.
    m_host.timer->Advance(89'500);
    EXPECT_EQ(Loads(), 0U) << "the first one is gone";
    // Brings the clock to 169,499 ms after the start, one short of the second schedule.
    m_host.timer->Advance(80'000 - 1);
    EXPECT_EQ(Loads(), 0U);
    m_host.timer->Advance(1);
    EXPECT_EQ(Loads(), 1U);
    EXPECT_EQ(m_host.timer->Pending(), 0U);
}

TEST_F(HeuristicComponent, HandsSessionsOnToTheEngineWhichFindsATextAcrossChunks)
{
    ASSERT_EQ(Construct(wz::tests::Settings(wz::tests::OnDemand)), oxa::result::Ok);
    const auto page = HttpSession();
    ASSERT_TRUE(page);
    // The text to be found is cut in the middle of "your", so neither piece contains it. It can be
    // found only if the session carries what it has read from one piece to the next.
    const Judged judged = Judge(*page, {"<p>Please sign in to yo", "ur bank today</p>"});
    // Only the bits under the mask are compared, so other bits of the verdict may be set without
    // failing the test.
    EXPECT_EQ(judged.verdict & wz::tests::engine::PhishingVerdictMask, 1U);
    EXPECT_EQ(judged.details, wz::tests::BankDetails());

    const auto traces = Traces();
    EXPECT_THAT(traces, Contains(TraceRecord{600, std::string(CreateSessionName) +
                                                      " protLevel = 2, url = http://www.example.com/login"}));
    EXPECT_THAT(traces, Contains(TraceRecord{600, std::string(CreateSessionName) + " create http session succeeded"}));
    EXPECT_THAT(traces, Contains(TraceRecord{700, std::string(CreateSessionName) + " succeeded"}));

    // The fourth argument's form, and a mail.
    oxa::objptr_t<IHttpSessionFactory> factory;
    ASSERT_EQ(m_component->GetHttpSessionFactory(factory.Receive()), oxa::result::Ok);
    oxa::objptr_t<IHttpSession> other;
    ASSERT_EQ(factory->CreateSessionWithOptions(&wz::tests::Level, PageUrl, nullptr, 7, other.Receive()),
              oxa::result::Ok);
    // A text without a match gives 0 in the whole verdict, so the mask is not needed here.
    EXPECT_EQ(Judge(*other, {"nothing here"}).verdict, 0U);
    const auto mail = MailSession();
    // The subject alone is enough for a verdict. No body is appended.
    ASSERT_EQ(mail->AppendSubject("sign in to your bank"), oxa::result::Ok);
    std::uint16_t verdict = 0;
    EXPECT_EQ(mail->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, 1U);
    // The trace for a mail ends after the level, since a mail session has no URL.
    EXPECT_THAT(Traces(), Contains(TraceRecord{600, std::string(CreateSessionName) + " protLevel = 2"}));
    EXPECT_THAT(Traces(),
                Contains(TraceRecord{600, std::string(CreateSessionName) + " create mail session succeeded"}));
    // The two pages and the mail were all served by the one engine that the first request loaded.
    EXPECT_EQ(Loads(), 1U);
}

TEST_F(HeuristicComponent, RefusesWrongArgumentsBeforeTheEngineIsTouched)
{
    ASSERT_EQ(Construct(wz::tests::Settings(wz::tests::OnDemand)), oxa::result::Ok);
    oxa::objptr_t<IHttpSessionFactory> http;
    oxa::objptr_t<IMailSessionFactory> mail;
    ASSERT_EQ(m_component->GetHttpSessionFactory(http.Receive()), oxa::result::Ok);
    ASSERT_EQ(m_component->GetMailSessionFactory(mail.Receive()), oxa::result::Ok);
    // What an out pointer that already holds a session holds.
    auto* const held = reinterpret_cast<IHttpSession*>(&m_host);     // NOLINT(*-reinterpret-cast): never called
    auto* const heldMail = reinterpret_cast<IMailSession*>(&m_host); // NOLINT(*-reinterpret-cast): never called
    const auto* const level = &wz::tests::Level;
    struct Case
    {
        const char* name;
        const wz::tests::engine::ProtectionLevel* level;
        const char* url;
        bool withOut;
        IHttpSession* before;
    };
    // Each case has exactly one wrong argument and the others valid, so a refusal can be put down
    // to that argument.
    for (const auto& [name, caseLevel, url, withOut, before] : {
             Case{"a null URL", level, nullptr, true, nullptr},
             Case{"an empty URL", level, "", true, nullptr},
             Case{"no out pointer", level, PageUrl, false, nullptr},
             Case{"an out pointer that holds a session", level, PageUrl, true, held},
             Case{"no protection level", nullptr, PageUrl, true, nullptr},
         }) {
        // Set anew for each case and compared after both calls: a refused call must leave the
        // pointer as it was, whether that was null or a held session.
        IHttpSession* out = before;
        EXPECT_EQ(http->CreateSession(caseLevel, url, nullptr, withOut ? &out : nullptr), oxa::result::UnknownException)
            << name;
        EXPECT_EQ(http->CreateSessionWithOptions(caseLevel, url, nullptr, 0, withOut ? &out : nullptr),
                  oxa::result::UnknownException)
            << name;
        EXPECT_EQ(out, before) << name;
    }
    IMailSession* out = heldMail;
    EXPECT_EQ(mail->CreateSession(level, &out), oxa::result::UnknownException);
    EXPECT_EQ(out, heldMail);
    out = nullptr;
    EXPECT_EQ(mail->CreateSession(nullptr, &out), oxa::result::UnknownException);
    EXPECT_EQ(mail->CreateSession(level, nullptr), oxa::result::UnknownException);
    // The start mode is OnDemand, so any of these calls that had got as far as the engine would
    // have loaded it.
    EXPECT_EQ(Loads(), 0U);
}

TEST_F(HeuristicComponent, SettingsWithoutTheirNamesAreRefusedAndTheConfigurationStays)
{
    ASSERT_EQ(Construct(wz::tests::Settings(wz::tests::OnDemand)), oxa::result::Ok);
    // Each copy lacks one name and is otherwise complete, so both names are shown to be required.
    auto noComponent = wz::tests::Settings(wz::tests::OnDemand);
    noComponent.componentName.clear();
    auto noDatabase = wz::tests::Settings(wz::tests::OnDemand);
    noDatabase.databaseFileName.clear();
    EXPECT_EQ(SetSettings(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(SetSettings(&noComponent), oxa::result::UnknownException);
    EXPECT_EQ(SetSettings(&noDatabase), oxa::result::UnknownException);
    // Called directly, because the fixture's Construct takes a reference and cannot pass null.
    EXPECT_EQ(oxa::query_interface_cast<IConstruct2>(m_component.Get())->Construct(nullptr),
              oxa::result::UnknownException);

    // Nothing has been built up to here because of OnDemand. The engine is built now, from the
    // configuration in force, so the right details show that none of the refused settings replaced
    // the first.
    const auto session = HttpSession();
    ASSERT_TRUE(session);
    EXPECT_EQ(Judge(*session, {"sign in to your bank"}).details, wz::tests::BankDetails());
}

TEST_F(HeuristicComponent, AnUpdateBringsANewEngineWhileSessionsOfTheOldOneStillAnswer)
{
    ASSERT_EQ(Construct(wz::tests::Settings(wz::tests::AtOnce)), oxa::result::Ok);
    // Both are taken before the update, so they belong to the first engine. They are not const
    // because they are released one by one below.
    auto oldPage = HttpSession();
    auto oldMail = MailSession();
    ASSERT_TRUE(oldPage && oldMail);

    ASSERT_EQ(m_host.Update(m_host.NewContent("update", wz::tests::NewDatabase)), oxa::result::Ok);
    // The new engine is loaded within Update itself. No session has been requested since.
    ASSERT_EQ(Loads(), 2U);

    // The old sessions work on with the old engine, whose module they keep.
    EXPECT_EQ(Judge(*oldPage, {"sign in to ", "your bank"}).details, wz::tests::BankDetails());
    ASSERT_EQ(oldMail->AppendSubject("sign in to your bank"), oxa::result::Ok);
    HeuristicVerdictInfo mailDetails;
    EXPECT_EQ(oldMail->GetVerdictDetails(&mailDetails), oxa::result::Ok);
    EXPECT_EQ(mailDetails, wz::tests::BankDetails());
    // New sessions come from the new one.
    const auto newPage = HttpSession();
    // The page holds both texts, the one for the bank and the one for the card. That the card's
    // details come back shows the new database at work.
    EXPECT_EQ(Judge(*newPage, {"sign in to your bank, then confirm your card"}).details, wz::tests::CardDetails());

    // Index 0 is the first engine's module and index 1 that of the update, in the order of
    // loading. Entries stay in the list after their release.
    EXPECT_FALSE(m_host.loads->All()[0].released);
    // The two sessions are released one after the other, to show that either of them alone keeps
    // the old module.
    oldPage.Reset();
    EXPECT_FALSE(m_host.loads->All()[0].released) << "the old mail session still holds the old module";
    oldMail.Reset();
    // Read again after the last release, since the state before it would still say the module is
    // held.
    const auto first = m_host.loads->All()[0];
    EXPECT_TRUE(first.released && first.unloaded) << "the old engine went with its last session";
    EXPECT_FALSE(m_host.loads->All()[1].released);
}

TEST_F(HeuristicComponent, AnUpdateWithoutTheDatabaseFailsAndTheOldEngineGoesOn)
{
    ASSERT_EQ(Construct(wz::tests::Settings(wz::tests::AtOnce)), oxa::result::Ok);
    // Taken before the failed update. Together with the session taken after it, this shows that
    // the old engine both keeps its sessions and still creates new ones.
    const auto before = HttpSession();

    // With nullopt the new content has an engine but no database, so the build gets past loading
    // the module and fails afterwards.
    EXPECT_EQ(m_host.Update(m_host.NewContent("broken", std::nullopt)), oxa::result::NotFound);
    EXPECT_THAT(Traces(), Contains(TraceRecord{300, "file not found in storage: heuristics.txt"}));
    EXPECT_EQ(Loads(), 2U) << "the new module was loaded before the database was missed";

    const auto after = HttpSession();
    EXPECT_EQ(Judge(*before, {"sign in to your bank"}).details, wz::tests::BankDetails());
    EXPECT_EQ(Judge(*after, {"sign in to your bank"}).details, wz::tests::BankDetails());
    // Still two, so the session after the failed update came from the engine in use and did not
    // set off another build.
    EXPECT_EQ(Loads(), 2U);

    // The next update builds anew.
    ASSERT_EQ(m_host.Update(m_host.NewContent("update", wz::tests::NewDatabase)), oxa::result::Ok);
    EXPECT_EQ(Loads(), 3U);
    // The temporary session lives until the end of the full expression, so it is valid for the
    // whole call of Judge.
    EXPECT_EQ(Judge(*HttpSession(), {"confirm your card"}).details, wz::tests::CardDetails());
    EXPECT_TRUE(m_host.loads->All()[1].unloaded) << "the module of the failed build went with the next build";
}

TEST_F(HeuristicComponent, ASecondConfigurationKeepsTheEngineInUseAndBuildsTheNextOneItsWay)
{
    ASSERT_EQ(Construct(wz::tests::Settings(wz::tests::AtOnce)), oxa::result::Ok);
    // Differs from the first configuration in where the engine comes from: false selects the file
    // loader. With OnDemand, SetSettings has no reason to build at once.
    const auto fromFile = wz::tests::Settings(wz::tests::OnDemand, false);
    ASSERT_EQ(SetSettings(&fromFile), oxa::result::Ok);

    EXPECT_EQ(Judge(*HttpSession(), {"sign in to your bank"}).details, wz::tests::BankDetails());
    ASSERT_EQ(Loads(), 1U) << "the engine in use stays";
    // The path inside the storage, which tells this load from one by the file loader, whose source
    // is the full path of the engine.
    EXPECT_EQ(m_host.loads->All()[0].source, "engine/wz_heuristic_engine.so");

    // The file loader brings the next engine; the storage still brings the database.
    const auto requestsBefore = m_host.core.locator.Requests().size();
    ASSERT_EQ(m_host.Update(m_host.NewContent("update", wz::tests::NewDatabase)), oxa::result::Ok);
    ASSERT_EQ(Loads(), 2U);
    EXPECT_EQ(m_host.loads->All()[1].source, wz::tests::EnginePath().string());
    EXPECT_EQ(Judge(*HttpSession(), {"confirm your card"}).details, wz::tests::CardDetails());
    const auto requests = m_host.core.locator.Requests();
    // Copies the requests from requestsBefore to the end, which are those of the update and of the
    // session after it.
    EXPECT_THAT(std::vector<oxa::iid_t>(requests.begin() + static_cast<std::ptrdiff_t>(requestsBefore), requests.end()),
                Not(Contains(app_core::IStorageModuleLoader::Iid)));
}

TEST_F(HeuristicComponent, AFailedBuildFailsTheSessionRequestAndTheNextOneTriesAgain)
{
    auto noModule = wz::tests::Settings(wz::tests::OnDemand, false);
    noModule.modulePath = wz::tests::Text16(wz::tests::NoExportsPath());
    // Succeeds although the module is wrong: with OnDemand nothing is loaded here, so the mistake
    // shows at the first session request.
    ASSERT_EQ(Construct(noModule), oxa::result::Ok);
    // A library that is not the engine: it has no oxaGetObjectFactory.
    static_cast<void>(HttpSession(oxa::result::SymbolNotFound));
    // Loads the library a second time. The failure is not remembered, so each request tries the
    // whole build again, and the count below is two.
    static_cast<void>(HttpSession(oxa::result::SymbolNotFound));
    EXPECT_EQ(Loads(), 2U);

    const auto engine = wz::tests::Settings(wz::tests::OnDemand, false);
    // Unlike a second configuration while an engine is in use, this one takes effect with the next
    // request, since no engine has been built yet. That request makes the third load.
    ASSERT_EQ(SetSettings(&engine), oxa::result::Ok);
    EXPECT_TRUE(HttpSession());
    EXPECT_EQ(Loads(), 3U);
}

} // namespace
