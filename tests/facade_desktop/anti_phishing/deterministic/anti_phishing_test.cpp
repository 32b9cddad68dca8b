// The anti-phishing database component as the host creates and constructs it and the analyzers
// ask it: when it takes the host's URL database of its locator, and what it makes of the
// database's answers. The system has been up for 30.5 s; the host's timers are driven by hand.
#include "antimalware/url_matching_database.h"
#include "app_core/timer_service.h"
#include "facade_desktop/anti_phishing/deterministic/anti_phishing.h"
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
#include "wz/anti_phishing/deterministic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <iterator>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

namespace {

using antimalware::IUrlMatchingDatabase;
using antimalware::UrlMatchResult;
using ::testing::Contains;
using wz::anti_phishing::deterministic::AntiPhishingSettings;
using wz::anti_phishing::deterministic::DatabaseInfo;
using wz::anti_phishing::deterministic::IConstruct;
using wz::anti_phishing::deterministic::IPlainUrlAnalyzer;
using wz::anti_phishing_facade::DatabaseRecordInfo;
using wz::anti_phishing_facade::MatchingVerdict;
using wz::host::TraceRecord;

constexpr const char* Url = "http://phishing.example.com/";
constexpr std::uint32_t OnDemand = 0;
constexpr std::uint32_t AtConstruction = 1;
// 89.5 s after the uptime of the tests.
constexpr std::uint32_t Later = 120'000;
constexpr std::uint64_t TimeLeft = 89'500;
constexpr auto DatabaseFailure = static_cast<oxa::result_t>(0x8000006AU);
// What a call that fails must leave alone.
constexpr auto UntouchedVerdict = static_cast<MatchingVerdict>(0x5A);
constexpr DatabaseRecordInfo UntouchedRecord{0x1111, 0x2222};
constexpr std::uint64_t UntouchedStamp = 0x3333;

std::vector<std::uint8_t> BytesOf(const DatabaseInfo& info)
{
    return {std::begin(info.bytes), std::end(info.bytes)};
}

class FakeDatabase final : public wz::host::HostObject<IUrlMatchingDatabase>
{
public:
    oxa::result_t MatchUrl(const char* url, UrlMatchResult* result) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_asked.emplace_back(url);
        if (oxa::Succeeded(code)) {
            *result = answer;
        }
        return code;
    }
    oxa::result_t GetDatabaseInfo(DatabaseInfo* info) noexcept override
    {
        if (oxa::Succeeded(infoCode)) {
            *info = Info();
        }
        return infoCode;
    }

    // 01 02 ... 10: the stamp is 0x0807060504030201 on a little-endian host.
    static DatabaseInfo Info()
    {
        DatabaseInfo info;
        std::iota(std::begin(info.bytes), std::end(info.bytes), std::uint8_t{1});
        return info;
    }
    std::vector<std::string> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

    oxa::result_t code = oxa::result::Ok;
    UrlMatchResult answer{3, 0, 0, 0, false};
    oxa::result_t infoCode = oxa::result::Ok;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_asked;
};

class DatabaseComponent : public ::testing::Test
{
protected:
    DatabaseComponent()
    {
        m_host.locator.Publish<app_core::ITimerService>(m_timer.Get());
        // As the class table's factory makes it.
        m_analyzer =
            oxa::CreateInstance<IPlainUrlAnalyzer, wz::anti_phishing::deterministic::AntiPhishing>(&m_host.locator);
    }
    ~DatabaseComponent() override
    {
        m_analyzer.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_timer->Pending(), 0U);
    }

    oxa::result_t Construct(std::uint32_t startValue)
    {
        const AntiPhishingSettings settings{startValue};
        return oxa::query_interface_cast<IConstruct>(m_analyzer.Get())->Construct(&settings);
    }
    void PublishDatabase()
    {
        m_host.locator.Publish<IUrlMatchingDatabase>(&m_database);
    }
    std::size_t Lookups() const
    {
        const auto requests = m_host.locator.Requests();
        return static_cast<std::size_t>(std::count(requests.begin(), requests.end(), IUrlMatchingDatabase::Iid));
    }
    oxa::result_t Verdict()
    {
        MatchingVerdict verdict = UntouchedVerdict;
        return m_analyzer->GetVerdict(Url, &verdict);
    }

    const oxa::platform::ClockOverride m_clock{{}, [] { return std::uint64_t{30'500}; }};
    FakeDatabase m_database;
    const oxa::objptr_t<wz::host::ManualTimerService> m_timer = wz::host::CreateManualTimerService();
    wz::host::CoreServices m_host;
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<IPlainUrlAnalyzer> m_analyzer;
};

TEST_F(DatabaseComponent, AnswersItsTwoInterfaces)
{
    const auto construct = oxa::query_interface_cast<IConstruct>(m_analyzer.Get());
    struct Case
    {
        oxa::iid_t iid;
        void* expected;
    };
    for (const auto& [iid, expected] :
         {Case{0, construct.Get()}, Case{0x0AB3A278, construct.Get()}, Case{0x73554C2E, m_analyzer.Get()}}) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(m_analyzer->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(static_cast<void*>(found.Get()), expected) << std::hex << iid;
    }
    void* other = &m_analyzer;
    EXPECT_EQ(m_analyzer->QueryInterface(IUrlMatchingDatabase::Iid, &other), oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);
}

TEST_F(DatabaseComponent, OnDemandTakesTheDatabaseOnTheFirstLookupAndKeepsIt)
{
    PublishDatabase();
    ASSERT_EQ(Construct(OnDemand), oxa::result::Ok);
    EXPECT_EQ(Lookups(), 0U);
    EXPECT_THAT(m_host.tracer.Records(),
                Contains(TraceRecord{700, "Initialization skipped by settings (on demand start mode)"}));

    EXPECT_EQ(Verdict(), oxa::result::Ok);
    EXPECT_EQ(Verdict(), oxa::result::Ok);
    EXPECT_EQ(Lookups(), 1U);
    EXPECT_EQ(m_database.Asked(), std::vector<std::string>(2, Url));
}

TEST_F(DatabaseComponent, AtConstructionTakesTheDatabaseAtOnceOrFailsAndTriesAgainLater)
{
    EXPECT_EQ(Construct(AtConstruction), oxa::result::NotFound);
    EXPECT_THAT(m_host.tracer.Records(),
                Contains(TraceRecord{700, "Initialization databases... (InitDatabasesOnStartup mode)"}));
    EXPECT_EQ(Verdict(), oxa::result::NotFound);

    PublishDatabase();
    ASSERT_EQ(Construct(AtConstruction), oxa::result::Ok);
    EXPECT_EQ(Lookups(), 3U);
    EXPECT_EQ(Verdict(), oxa::result::Ok);
    EXPECT_EQ(Lookups(), 3U);
}

TEST_F(DatabaseComponent, ADelayTakesTheDatabaseWhenItsTimeComes)
{
    PublishDatabase();
    ASSERT_EQ(Construct(Later), oxa::result::Ok);
    m_timer->Advance(TimeLeft - 1);
    EXPECT_EQ(Lookups(), 0U);
    m_timer->Advance(1);
    EXPECT_EQ(Lookups(), 1U);
    EXPECT_EQ(Verdict(), oxa::result::Ok);
    EXPECT_EQ(Lookups(), 1U);
}

TEST_F(DatabaseComponent, ALookupBeforeTheDelayTakesTheDatabaseItself)
{
    PublishDatabase();
    ASSERT_EQ(Construct(Later), oxa::result::Ok);
    EXPECT_EQ(Verdict(), oxa::result::Ok);
    EXPECT_EQ(Lookups(), 1U);
    m_timer->Advance(TimeLeft);
    EXPECT_EQ(Lookups(), 1U);
}

TEST_F(DatabaseComponent, GoingBeforeTheDelayCancelsTheTimer)
{
    PublishDatabase();
    ASSERT_EQ(Construct(Later), oxa::result::Ok);
    ASSERT_EQ(m_timer->Pending(), 1U);

    m_analyzer.Reset();

    EXPECT_EQ(m_timer->Pending(), 0U);
    m_timer->Advance(TimeLeft);
    EXPECT_EQ(Lookups(), 0U);
}

TEST_F(DatabaseComponent, PassesOnNotFoundWhiteAndBlackAndFailsForAnyOtherVerdict)
{
    PublishDatabase();
    struct Case
    {
        std::uint32_t answered;
        oxa::result_t code;
        MatchingVerdict verdict;
    };
    for (const auto& [answered, code, expected] : {
             Case{1, oxa::result::Ok, MatchingVerdict::NotFound},
             Case{2, oxa::result::Ok, MatchingVerdict::FoundWhite},
             Case{3, oxa::result::Ok, MatchingVerdict::FoundBlack},
             Case{0, oxa::result::UnknownException, UntouchedVerdict},
             Case{4, oxa::result::UnknownException, UntouchedVerdict},
         }) {
        m_database.answer.verdict = answered;
        MatchingVerdict verdict = UntouchedVerdict;
        EXPECT_EQ(m_analyzer->GetVerdict(Url, &verdict), code) << answered;
        EXPECT_EQ(verdict, expected) << answered;
    }
}

TEST_F(DatabaseComponent, HandsOnARecordOnlyWhenTheDatabaseGivesOneAndSucceeds)
{
    PublishDatabase();
    struct Case
    {
        bool hasRecord;
        oxa::result_t code;
        MatchingVerdict verdict;
        DatabaseRecordInfo record;
    };
    for (const auto& [hasRecord, code, expectedVerdict, expectedRecord] : {
             Case{true, oxa::result::Ok, MatchingVerdict::FoundWhite, DatabaseRecordInfo{7, 0x01D9'0000'0000'0000}},
             Case{true, oxa::result::False, MatchingVerdict::FoundWhite, DatabaseRecordInfo{7, 0x01D9'0000'0000'0000}},
             Case{false, oxa::result::Ok, MatchingVerdict::FoundWhite, UntouchedRecord},
             Case{true, DatabaseFailure, UntouchedVerdict, UntouchedRecord},
         }) {
        m_database.answer = UrlMatchResult{2, 0, 7, 0x01D9'0000'0000'0000, hasRecord};
        m_database.code = code;
        MatchingVerdict verdict = UntouchedVerdict;
        DatabaseRecordInfo record = UntouchedRecord;
        EXPECT_EQ(m_analyzer->GetVerdictWithRecord(Url, &verdict, &record), code);
        EXPECT_EQ(verdict, expectedVerdict);
        EXPECT_EQ(record, expectedRecord);
    }
    m_database.code = oxa::result::Ok;
    MatchingVerdict verdict = UntouchedVerdict;
    EXPECT_EQ(m_analyzer->GetVerdictWithRecord(Url, &verdict, nullptr), oxa::result::Ok);
    EXPECT_EQ(verdict, MatchingVerdict::FoundWhite);
}

TEST_F(DatabaseComponent, HandsOnTheStampAndTheInformationOnlyWhenTheDatabaseSucceeds)
{
    PublishDatabase();
    std::uint64_t stamp = UntouchedStamp;
    DatabaseInfo info;
    EXPECT_EQ(m_analyzer->GetDatabaseStamp(&stamp), oxa::result::Ok);
    EXPECT_EQ(stamp, 0x0807060504030201U);
    EXPECT_EQ(m_analyzer->GetDatabaseInfo(&info), oxa::result::Ok);
    EXPECT_EQ(BytesOf(info), BytesOf(FakeDatabase::Info()));

    m_database.infoCode = DatabaseFailure;
    stamp = UntouchedStamp;
    DatabaseInfo untouched;
    std::fill(std::begin(untouched.bytes), std::end(untouched.bytes), std::uint8_t{0xEE});
    info = untouched;
    EXPECT_EQ(m_analyzer->GetDatabaseStamp(&stamp), DatabaseFailure);
    EXPECT_EQ(stamp, UntouchedStamp);
    EXPECT_EQ(m_analyzer->GetDatabaseInfo(&info), DatabaseFailure);
    EXPECT_EQ(BytesOf(info), BytesOf(untouched));
}

TEST_F(DatabaseComponent, RefusesNullArgumentsAsFailedPreconditions)
{
    PublishDatabase();
    const auto construct = oxa::query_interface_cast<IConstruct>(m_analyzer.Get());
    EXPECT_EQ(construct->Construct(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_analyzer->GetVerdict(Url, nullptr), oxa::result::UnknownException);
    DatabaseRecordInfo record;
    EXPECT_EQ(m_analyzer->GetVerdictWithRecord(Url, nullptr, &record), oxa::result::UnknownException);
    EXPECT_EQ(m_analyzer->GetDatabaseStamp(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_analyzer->GetDatabaseInfo(nullptr), oxa::result::UnknownException);
    EXPECT_TRUE(m_database.Asked().empty());
}

} // namespace
