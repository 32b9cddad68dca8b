// The tests that every URL database component (anti-malware's, anti-phishing's) passes, as the host
// creates and constructs it and the analyzers ask it: when it takes the host's URL database of its
// locator, and what it makes of the database's answers. The system has been up for 30.5 s; the
// host's timers are driven by hand.
//
// A feature's test program instantiates the suite with its traits:
//   struct Traits
//   {
//       using Component;        // the class the class table makes
//       using Settings;         // its construction record, {initializationDelay}
//       using IConstruct;
//       using IPlainUrlAnalyzer;
//       using MatchingVerdict;  // NotFound, FoundWhite, FoundBlack
//       using Record;           // {record ID, stamp}
//       static constexpr const char* Url;
//       // Slot 4 of the analyzer.
//       static oxa::result_t GetVerdictWithRecord(IPlainUrlAnalyzer&, const char*, MatchingVerdict*, Record*);
//   };
//   namespace wz::test {
//   INSTANTIATE_TYPED_TEST_SUITE_P(Feature, UrlDatabaseComponent, Traits);
//   }
#pragma once

#include "antimalware/url_matching_database.h"
#include "app_core/timer_service.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/timer_service.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/platform/clock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/latch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <iterator>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace wz::test {

// What the database is asked: the URL and the record as it came.
struct DatabaseQuestion
{
    // Copied out of the caller's pointer, so a question can still be compared after the call that
    // asked it has returned.
    std::string url;
    // The number standing in the caller's record before the fake writes its answer there.
    std::uint32_t verdict;
    bool hasDetail;

    // Lets a test compare the whole list of questions at once, in order and with its length.
    friend bool operator==(const DatabaseQuestion&, const DatabaseQuestion&) = default;
};

// The scripted database: a test sets `code`, `answer` and `infoCode` directly and reads back what
// was asked. The mutex guards the list of questions, but a test writes the three settings without
// it, so they may change only while no other thread is asking.
class FakeUrlMatchingDatabase final : public host::HostObject<antimalware::IUrlMatchingDatabase>
{
public:
    // The record goes both ways: its incoming verdict and flag are noted first, then `answer`
    // overwrites it. Noting them after the write would record the fake's own answer as the
    // question.
    oxa::result_t MatchUrl(const char* url, antimalware::UrlMatchResult* result) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_asked.push_back({url, result->verdict, result->hasDetail});
        // A failing code leaves the caller's record as it came, so a test can tell that the
        // component took nothing from it. The question is recorded in either case.
        if (oxa::Succeeded(code)) {
            *result = answer;
        }
        return code;
    }
    // Unlike MatchUrl this leaves no trace in Asked(), so an empty list there says nothing about
    // info calls.
    oxa::result_t GetDatabaseInfo(antimalware::DatabaseInfo* info) noexcept override
    {
        if (oxa::Succeeded(infoCode)) {
            *info = Info();
        }
        return infoCode;
    }

    // 01 02 ... 10: the stamp is 0x0807060504030201 on a little-endian host.
    static antimalware::DatabaseInfo Info()
    {
        antimalware::DatabaseInfo info;
        // Counting up from 1 makes the bytes all different, so a shifted, reversed or shortened
        // copy fails the comparison.
        std::iota(std::begin(info.bytes), std::end(info.bytes), std::uint8_t{1});
        return info;
    }
    std::vector<DatabaseQuestion> Asked() const
    {
        // The caller gets a copy made under the lock, which later questions don't change.
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

    oxa::result_t code = oxa::result::Ok;
    // By default a FoundBlack verdict without a record; the five values are verdict, a field these
    // tests leave at 0, record ID, stamp and whether there is a record.
    antimalware::UrlMatchResult answer{3, 0, 0, 0, false};
    oxa::result_t infoCode = oxa::result::Ok;

private:
    mutable std::mutex m_mutex;
    std::vector<DatabaseQuestion> m_asked;
};

// As a vector the bytes compare by content and a failed EXPECT_EQ prints them.
inline std::vector<std::uint8_t> BytesOf(const antimalware::DatabaseInfo& info)
{
    return {std::begin(info.bytes), std::end(info.bytes)};
}

// Each test gets a fresh host, clock, timer and component, with the timer service published but no
// database: a test calls PublishDatabase when it wants one there. The destructor then checks that
// the component has given back all it took, so every test is a leak test as well.
template <class Traits>
class UrlDatabaseComponent : public ::testing::Test
{
protected:
    // With this setting Construct neither looks the database up nor fails for want of one.
    static constexpr std::uint32_t OnDemand = 0;
    // With this setting Construct looks the database up itself and answers with what came of it.
    static constexpr std::uint32_t AtConstruction = 1;
    // 89.5 s after the uptime of the tests.
    static constexpr std::uint32_t Later = 120'000;
    // The setting counts from system start, not from Construct: 120'000 ms less the 30'500 ms
    // already passed leaves 89'500 ms on the timer.
    static constexpr std::uint64_t TimeLeft = 89'500;
    static constexpr auto DatabaseFailure = static_cast<oxa::result_t>(0x8000006AU);
    // What a call that fails must leave alone.
    static constexpr auto UntouchedVerdict = static_cast<typename Traits::MatchingVerdict>(0x5A);
    // Neither value is zero or one the fake hands out, so clearing the record shows up as well as
    // filling it.
    static constexpr typename Traits::Record UntouchedRecord{0x1111, 0x2222};

    UrlDatabaseComponent()
    {
        // Published before the component exists, so the timer service is there whenever the
        // component asks the locator for it.
        m_host.locator.Publish<app_core::ITimerService>(m_timer.Get());
        // As the class table's factory makes it.
        m_analyzer =
            oxa::CreateInstance<typename Traits::IPlainUrlAnalyzer, typename Traits::Component>(&m_host.locator);
    }
    ~UrlDatabaseComponent() override
    {
        // Members outlive the destructor's body, so without this the component would still be
        // counted below. A test that has already reset it loses nothing by the second Reset.
        m_analyzer.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_timer->Pending(), 0U);
    }

    // Reaches the construction interface by a query on the analyzer, as the two belong to one
    // object. The settings live on this stack frame, so the pointer is good only during the call.
    oxa::result_t Construct(std::uint32_t initializationDelay)
    {
        const typename Traits::Settings settings{initializationDelay};
        return oxa::query_interface_cast<typename Traits::IConstruct>(m_analyzer.Get())->Construct(&settings);
    }
    // The locator is given a member of the fixture. m_database is declared before m_host and is
    // therefore destroyed after it.
    void PublishDatabase()
    {
        m_host.locator.Publish<antimalware::IUrlMatchingDatabase>(&m_database);
    }
    // Counts requests for the database's interface, including those the locator could not meet;
    // requests for other services, such as the timer, are left out.
    std::size_t Lookups() const
    {
        const auto requests = m_host.locator.Requests();
        return static_cast<std::size_t>(
            std::count(requests.begin(), requests.end(), antimalware::IUrlMatchingDatabase::Iid));
    }
    oxa::result_t Verdict(typename Traits::MatchingVerdict& verdict)
    {
        return m_analyzer->GetVerdict(Traits::Url, &verdict);
    }
    // For tests that care only about the code, or about the lookup that the question sets off.
    oxa::result_t Verdict()
    {
        typename Traits::MatchingVerdict verdict = UntouchedVerdict;
        return Verdict(verdict);
    }
    // Takes pointers, where Verdict takes a reference, so that tests can pass null for either.
    oxa::result_t VerdictWithRecord(typename Traits::MatchingVerdict* verdict, typename Traits::Record* record)
    {
        return Traits::GetVerdictWithRecord(*m_analyzer, Traits::Url, verdict, record);
    }

    // Declared first, so the fixed uptime is in force while the other members are built and until
    // they are gone. It answers 30'500 however far a test advances the timer.
    const oxa::platform::ClockOverride m_clock{{}, [] { return std::uint64_t{30'500}; }};
    FakeUrlMatchingDatabase m_database;
    // Built before m_objectsBefore is read, so the timer is part of the baseline and not taken for
    // a leak.
    const oxa::objptr_t<host::ManualTimerService> m_timer = host::CreateManualTimerService();
    host::CoreServices m_host;
    // The host's timer is an object of the runtime too.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<typename Traits::IPlainUrlAnalyzer> m_analyzer;
};

TYPED_TEST_SUITE_P(UrlDatabaseComponent);

// Identity matters as well as success: interface ID 0 must give the same pointer as IConstruct,
// not the analyzer's. Code that compares objects by their base interface depends on that.
TYPED_TEST_P(UrlDatabaseComponent, AnswersItsTwoInterfaces)
{
    using IConstruct = typename TypeParam::IConstruct;
    using IPlainUrlAnalyzer = typename TypeParam::IPlainUrlAnalyzer;
    const auto construct = oxa::query_interface_cast<IConstruct>(this->m_analyzer.Get());
    struct Case
    {
        oxa::iid_t iid;
        void* expected;
    };
    for (const auto& [iid, expected] : {Case{0, construct.Get()}, Case{IConstruct::Iid, construct.Get()},
                                        Case{IPlainUrlAnalyzer::Iid, this->m_analyzer.Get()}}) {
        // Declared inside the loop, so the reference gained in one round is released before the
        // next.
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(this->m_analyzer->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(static_cast<void*>(found.Get()), expected) << std::hex << iid;
    }
    // Starts as a non-null pointer, so the null check below proves that a refused query clears the
    // output.
    void* other = &this->m_analyzer;
    EXPECT_EQ(this->m_analyzer->QueryInterface(antimalware::IUrlMatchingDatabase::Iid, &other),
              oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);
}

TYPED_TEST_P(UrlDatabaseComponent, OnDemandTakesTheDatabaseOnTheFirstLookupAndKeepsIt)
{
    this->PublishDatabase();
    ASSERT_EQ(this->Construct(TestFixture::OnDemand), oxa::result::Ok);
    // The database is already published here, so zero shows that Construct chose not to ask, not
    // that it asked in vain.
    EXPECT_EQ(this->Lookups(), 0U);
    EXPECT_THAT(this->m_host.tracer.Records(), ::testing::Contains(host::TraceRecord{
                                                   700, "Initialization skipped by settings (on demand start mode)"}));

    EXPECT_EQ(this->Verdict(), oxa::result::Ok);
    EXPECT_EQ(this->Verdict(), oxa::result::Ok);

    EXPECT_EQ(this->Lookups(), 1U);
    // Each question starts as NotFound without detail.
    EXPECT_EQ(this->m_database.Asked(), std::vector<DatabaseQuestion>(2, DatabaseQuestion{TypeParam::Url, 1, false}));
}

// A failed lookup is not remembered, and a failed Construct leaves the component usable.
TYPED_TEST_P(UrlDatabaseComponent, AtConstructionWithoutADatabaseFailsAndTheNextLookupAsksAgain)
{
    EXPECT_EQ(this->Construct(TestFixture::AtConstruction), oxa::result::NotFound);
    EXPECT_THAT(this->m_host.tracer.Records(), ::testing::Contains(host::TraceRecord{
                                                   700, "Initialization databases... (InitDatabasesOnStartup mode)"}));
    EXPECT_EQ(this->Verdict(), oxa::result::NotFound);

    this->PublishDatabase();
    EXPECT_EQ(this->Verdict(), oxa::result::Ok);
    EXPECT_EQ(this->Verdict(), oxa::result::Ok);
    // One request from Construct, one from the Verdict that failed and one from the first that
    // succeeded; the last Verdict uses the database already held.
    EXPECT_EQ(this->Lookups(), 3U);
}

TYPED_TEST_P(UrlDatabaseComponent, AtConstructionTakesTheDatabaseAtOnce)
{
    this->PublishDatabase();
    ASSERT_EQ(this->Construct(TestFixture::AtConstruction), oxa::result::Ok);
    EXPECT_EQ(this->Lookups(), 1U);

    EXPECT_EQ(this->Verdict(), oxa::result::Ok);
    EXPECT_EQ(this->Lookups(), 1U);
}

TYPED_TEST_P(UrlDatabaseComponent, ADelayTakesTheDatabaseWhenItsTimeComes)
{
    this->PublishDatabase();
    ASSERT_EQ(this->Construct(TestFixture::Later), oxa::result::Ok);

    // Stops 1 ms short of the due time, and the next step reaches it exactly, so a delay out by a
    // single millisecond either way fails.
    this->m_timer->Advance(TestFixture::TimeLeft - 1);
    EXPECT_EQ(this->Lookups(), 0U);
    this->m_timer->Advance(1);
    EXPECT_EQ(this->Lookups(), 1U);

    EXPECT_EQ(this->Verdict(), oxa::result::Ok);
    EXPECT_EQ(this->Lookups(), 1U);
}

TYPED_TEST_P(UrlDatabaseComponent, ALookupBeforeTheDelayTakesTheDatabaseItself)
{
    this->PublishDatabase();
    ASSERT_EQ(this->Construct(TestFixture::Later), oxa::result::Ok);

    EXPECT_EQ(this->Verdict(), oxa::result::Ok);
    EXPECT_EQ(this->Lookups(), 1U);
    // Reaches the moment the timer was set for: with the database already held, it must not be
    // requested again.
    this->m_timer->Advance(TestFixture::TimeLeft);
    EXPECT_EQ(this->Lookups(), 1U);
}

// 10'000 ms is less than the uptime of 30'500, so nothing is left to wait for and Construct does
// the lookup itself. Its failure therefore reaches the caller, and the second Construct on the
// same component succeeds.
TYPED_TEST_P(UrlDatabaseComponent, ADelayThatHasPassedTakesTheDatabaseInsideConstruct)
{
    EXPECT_EQ(this->Construct(10'000), oxa::result::NotFound);

    this->PublishDatabase();
    EXPECT_EQ(this->Construct(10'000), oxa::result::Ok);
    EXPECT_EQ(this->Lookups(), 2U);
    EXPECT_EQ(this->m_timer->Pending(), 0U);
}

TYPED_TEST_P(UrlDatabaseComponent, GoingBeforeTheDelayCancelsTheTimer)
{
    this->PublishDatabase();
    ASSERT_EQ(this->Construct(TestFixture::Later), oxa::result::Ok);
    // Makes sure a timer was really set; otherwise the zero after the reset would prove nothing.
    ASSERT_EQ(this->m_timer->Pending(), 1U);

    this->m_analyzer.Reset();

    EXPECT_EQ(this->m_timer->Pending(), 0U);
    // Runs past the due time, where a timer left behind would call into a component that is gone.
    this->m_timer->Advance(TestFixture::TimeLeft);
    EXPECT_EQ(this->Lookups(), 0U);
}

TYPED_TEST_P(UrlDatabaseComponent, PassesOnNotFoundWhiteAndBlackAndFailsForAnyOtherVerdict)
{
    using MatchingVerdict = typename TypeParam::MatchingVerdict;
    // Construct is not called in this test: a component that never had its settings still takes
    // the database on its first question.
    this->PublishDatabase();
    struct Case
    {
        std::uint32_t answered;
        oxa::result_t code;
        MatchingVerdict verdict;
    };
    // 0 and 4 lie just outside the accepted range of 1 to 3. The database itself reports Ok in all
    // five cases, so the two failures are the component's own, and the caller's verdict must stay
    // at 0x5A.
    for (const auto& [answered, code, expected] : {
             Case{1, oxa::result::Ok, MatchingVerdict::NotFound},
             Case{2, oxa::result::Ok, MatchingVerdict::FoundWhite},
             Case{3, oxa::result::Ok, MatchingVerdict::FoundBlack},
             Case{0, oxa::result::UnknownException, TestFixture::UntouchedVerdict},
             Case{4, oxa::result::UnknownException, TestFixture::UntouchedVerdict},
         }) {
        this->m_database.answer.verdict = answered;
        MatchingVerdict verdict = TestFixture::UntouchedVerdict;
        EXPECT_EQ(this->Verdict(verdict), code) << answered;
        EXPECT_EQ(verdict, expected) << answered;
    }
}

TYPED_TEST_P(UrlDatabaseComponent, HandsOnARecordOnlyWhenTheDatabaseGivesOneAndSucceeds)
{
    using MatchingVerdict = typename TypeParam::MatchingVerdict;
    using Record = typename TypeParam::Record;
    constexpr auto Untouched = TestFixture::UntouchedVerdict;
    this->PublishDatabase();
    struct Case
    {
        bool hasRecord;
        oxa::result_t code;
        MatchingVerdict verdict;
        Record record;
    };
    // The second case shows that False counts as success and comes back as False, not turned into
    // Ok. The third keeps the verdict but not the record, and the last hands on neither.
    for (const auto& [hasRecord, code, expectedVerdict, expectedRecord] : {
             Case{true, oxa::result::Ok, MatchingVerdict::FoundWhite, Record{7, 0x01D9'0000'0000'0000}},
             Case{true, oxa::result::False, MatchingVerdict::FoundWhite, Record{7, 0x01D9'0000'0000'0000}},
             Case{false, oxa::result::Ok, MatchingVerdict::FoundWhite, TestFixture::UntouchedRecord},
             Case{true, TestFixture::DatabaseFailure, Untouched, TestFixture::UntouchedRecord},
         }) {
        // ID and stamp are filled in even when hasRecord is false, so a component that ignored the
        // flag would hand on 7 where the untouched record is expected.
        this->m_database.answer = antimalware::UrlMatchResult{2, 0, 7, 0x01D9'0000'0000'0000, hasRecord};
        this->m_database.code = code;
        MatchingVerdict verdict = Untouched;
        Record record = TestFixture::UntouchedRecord;
        EXPECT_EQ(this->VerdictWithRecord(&verdict, &record), code) << hasRecord;
        EXPECT_EQ(verdict, expectedVerdict) << hasRecord;
        EXPECT_EQ(record, expectedRecord) << hasRecord;
    }
    // The last case left the database failing, but also left it with a record to give, so the call
    // below has a record and nowhere to put it. A null record pointer is allowed; a null verdict
    // is not.
    this->m_database.code = oxa::result::Ok;
    MatchingVerdict verdict = Untouched;
    EXPECT_EQ(this->VerdictWithRecord(&verdict, nullptr), oxa::result::Ok);
    EXPECT_EQ(verdict, MatchingVerdict::FoundWhite);
}

TYPED_TEST_P(UrlDatabaseComponent, HandsOnTheDatabaseInfoOnlyWhenTheDatabaseSucceeds)
{
    this->PublishDatabase();
    antimalware::DatabaseInfo info;
    EXPECT_EQ(this->m_analyzer->GetDatabaseInfo(&info), oxa::result::Ok);
    EXPECT_EQ(BytesOf(info), BytesOf(FakeUrlMatchingDatabase::Info()));

    this->m_database.infoCode = TestFixture::DatabaseFailure;
    antimalware::DatabaseInfo untouched;
    // 0xEE is not among the bytes 01 to 10 that Info() gives, so even a partial write would show.
    std::fill(std::begin(untouched.bytes), std::end(untouched.bytes), std::uint8_t{0xEE});
    info = untouched;
    EXPECT_EQ(this->m_analyzer->GetDatabaseInfo(&info), TestFixture::DatabaseFailure);
    EXPECT_EQ(BytesOf(info), BytesOf(untouched));
}

TYPED_TEST_P(UrlDatabaseComponent, RefusesNullArgumentsAsFailedPreconditions)
{
    using IConstruct = typename TypeParam::IConstruct;
    this->PublishDatabase();
    const auto construct = oxa::query_interface_cast<IConstruct>(this->m_analyzer.Get());
    typename TypeParam::Record record;
    EXPECT_EQ(construct->Construct(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(this->m_analyzer->GetVerdict(TypeParam::Url, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(this->VerdictWithRecord(nullptr, &record), oxa::result::UnknownException);
    EXPECT_EQ(this->m_analyzer->GetDatabaseInfo(nullptr), oxa::result::UnknownException);
    // The null checks come before the database is asked: no question from GetVerdict or its
    // variant with a record got through. Whether the database was looked up is left open.
    EXPECT_TRUE(this->m_database.Asked().empty());
}

TYPED_TEST_P(UrlDatabaseComponent, ThreadsThatAskAtOnceTakeTheDatabaseOnce)
{
    this->PublishDatabase();
    ASSERT_EQ(this->Construct(TestFixture::OnDemand), oxa::result::Ok);
    constexpr std::size_t Threads = 4;
    constexpr std::size_t Requests = 50;
    // One slot for each thread, so the counts need no lock; they are read only after the joins.
    std::array<std::size_t, Threads> failures{};
    wz::test::Latch start(Threads);
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (std::size_t thread = 0; thread < Threads; ++thread) {
        // The index is captured by value because the loop goes on changing its variable while the
        // thread runs.
        threads.emplace_back([&, thread] {
            // All at once, so that the first lookups meet a component without a database.
            start.arrive_and_wait();
            for (std::size_t request = 0; request < Requests; ++request) {
                failures[thread] += oxa::Succeeded(this->Verdict()) ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(failures, (std::array<std::size_t, Threads>{}));
    // Exactly one lookup, even if several threads find no database at the same moment, and none of
    // the 4 x 50 = 200 questions is lost or asked twice.
    EXPECT_EQ(this->Lookups(), 1U);
    EXPECT_EQ(this->m_database.Asked().size(), Threads * Requests);
}

// A new TYPED_TEST_P must be added to this list too: GoogleTest rejects a suite in which a defined
// test is not registered.
REGISTER_TYPED_TEST_SUITE_P(UrlDatabaseComponent, AnswersItsTwoInterfaces,
                            OnDemandTakesTheDatabaseOnTheFirstLookupAndKeepsIt,
                            AtConstructionWithoutADatabaseFailsAndTheNextLookupAsksAgain,
                            AtConstructionTakesTheDatabaseAtOnce, ADelayTakesTheDatabaseWhenItsTimeComes,
                            ALookupBeforeTheDelayTakesTheDatabaseItself,
                            ADelayThatHasPassedTakesTheDatabaseInsideConstruct, GoingBeforeTheDelayCancelsTheTimer,
                            PassesOnNotFoundWhiteAndBlackAndFailsForAnyOtherVerdict,
                            HandsOnARecordOnlyWhenTheDatabaseGivesOneAndSucceeds,
                            HandsOnTheDatabaseInfoOnlyWhenTheDatabaseSucceeds,
                            RefusesNullArgumentsAsFailedPreconditions, ThreadsThatAskAtOnceTakeTheDatabaseOnce);

} // namespace wz::test
