// The plain URL analyzer as the facade's clients use it: the order in which it asks the white
// list, the database, the cloud cache and the cloud, the approval of detections, the announcement
// of verdicts, the wait for the cloud and an answer that comes after it, URLs it does not accept,
// and the side work (statistics, events) that never costs a verdict.
#include "facade_desktop/anti_phishing_facade/plain/plain_url_analyser.h"
#include "host/url_database.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "plain_test_host.h"
#include "tests/support/concurrent_reads.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wz::tests {
namespace {

using anti_phishing_facade::DatabaseRecordInfo;
using anti_phishing_facade::IPlainUrlAnalyzer;
using anti_phishing_facade::UnusableUrl;
using anti_phishing_facade::VerdictDetails;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
constexpr auto FailedPrecondition = static_cast<oxa::result_t>(0x80000072U);
constexpr std::uint32_t NoWait = 0;
constexpr std::uint32_t ModeWithoutCloudRequests = 6;

class PlainAnalyzer : public PlainFacadeTest
{
protected:
    PlainAnalyzer()
    {
        MakeFacade();
    }

    // Slot 4 with the probe, which must succeed.
    Verdict VerdictWithProbe(IPlainUrlAnalyzer& analyzer, const char* url)
    {
        Verdict verdict = Untouched;
        EXPECT_EQ(analyzer.GetVerdictWithMissedDetect(url, &m_host.missedDetect, &verdict), oxa::result::Ok) << url;
        return verdict;
    }
    // Slot 5, which must succeed.
    static std::pair<Verdict, VerdictDetails> DetailsOf(IPlainUrlAnalyzer& analyzer, const char* url)
    {
        std::pair<Verdict, VerdictDetails> found{Untouched, {}};
        found.second.text = oxa::string8_t("left over");
        EXPECT_EQ(analyzer.GetVerdictWithDetails(url, &found.first, &found.second), oxa::result::Ok) << url;
        return found;
    }

    std::vector<AnnouncedVerdict> Announced() const
    {
        return m_host.detectionEvents.Announced();
    }
};

// A white-listed URL is clean with the source of the verdict that the user overrode; nobody else
// is asked, but slots 3 and 4 still announce it.
TEST_F(PlainAnalyzer, WhiteListedUrlKeepsItsSourceAndAsksNobody)
{
    m_host.WhiteList(DatabaseBlackUrl, DetectSource::Cloud);
    const auto analyzer = ApprovedAnalyzer();

    EXPECT_EQ(VerdictOf(*analyzer, DatabaseBlackUrl), CloudClean);
    EXPECT_EQ(VerdictWithProbe(*analyzer, DatabaseBlackUrl), CloudClean);
    EXPECT_EQ(DetailsOf(*analyzer, DatabaseBlackUrl).first, CloudClean);

    EXPECT_THAT(m_host.urlDatabase.AskedUrls(), IsEmpty());
    EXPECT_THAT(m_host.cache.Asked(), IsEmpty());
    EXPECT_THAT(m_host.approver.Asked(), IsEmpty());
    EXPECT_THAT(Announced(), ElementsAre(AnnouncedVerdict{DatabaseBlackUrl, CloudClean},
                                         AnnouncedVerdict{DatabaseBlackUrl, CloudClean}));
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info),
                ::testing::Contains("PlainUrlAnalyzer: White(userlist): http://phishing.example.com/login, detect "
                                    "source=3"));
}

// The database's white entry is final: the cloud is not asked, and the record travels with the
// verdict.
TEST_F(PlainAnalyzer, DatabaseWhiteEntryIsFinal)
{
    const auto analyzer = ApprovedAnalyzer();
    const auto [verdict, details] = DetailsOf(*analyzer, DatabaseWhiteUrl);
    EXPECT_EQ(verdict, DatabaseWhite);
    EXPECT_TRUE(details.databaseRecord.has_value());
    EXPECT_EQ(details.databaseRecord.value, (DatabaseRecordInfo{WhiteRecordId, WhiteRecordStamp}));
    EXPECT_TRUE(details.text.empty());
    EXPECT_FALSE(details.heuristic.has_value());
    EXPECT_THAT(m_host.cache.Asked(), IsEmpty());
    EXPECT_THAT(Announced(), IsEmpty());
}

struct RefusalCase
{
    const char* url;
    DetectSource source;

    friend std::ostream& operator<<(std::ostream& out, const RefusalCase& tested)
    {
        return out << tested.url;
    }
};

class RefusedApproval : public PlainAnalyzer, public ::testing::WithParamInterface<RefusalCase>
{};

// The approver hears of each detection with what the analyzer knows of its client; a refusal makes
// the verdict clean with the detection's source, posts nothing, and keeps the database record.
TEST_P(RefusedApproval, KeepsTheSourceAndPostsNothing)
{
    const auto& [url, source] = GetParam();
    m_host.approver.Approve(0);
    const auto analyzer = ApprovedAnalyzer();

    EXPECT_EQ(VerdictOf(*analyzer, url), (Verdict{0, source}));
    const auto [verdict, details] = DetailsOf(*analyzer, url);
    EXPECT_EQ(verdict, (Verdict{0, source}));
    EXPECT_EQ(details.databaseRecord.has_value(), source == DetectSource::Database);

    const std::u16string wide(url, url + std::char_traits<char>::length(url));
    const ApprovalQuestion question{wide, u"http://referer.example.net/page", ClientProcess, source, u""};
    EXPECT_THAT(m_host.approver.Asked(), ElementsAre(question, question));
    EXPECT_THAT(m_host.statistics.Deterministic(), IsEmpty());
    EXPECT_THAT(m_host.statistics.Cloud(), IsEmpty());
    EXPECT_THAT(Announced(), ElementsAre(AnnouncedVerdict{url, Verdict{0, source}}));
}

INSTANTIATE_TEST_SUITE_P(Detections, RefusedApproval,
                         ::testing::Values(RefusalCase{DatabaseBlackUrl, DetectSource::Database},
                                           RefusalCase{CachedPhishingUrl, DetectSource::Cloud},
                                           RefusalCase{CloudPhishingUrl, DetectSource::Cloud}));

// A clean verdict is not put to the approver; one that fails makes the call fail, unannounced.
TEST_F(PlainAnalyzer, FailingApproverFailsTheCall)
{
    const auto analyzer = ApprovedAnalyzer();
    EXPECT_EQ(VerdictOf(*analyzer, CachedGoodUrl), CloudClean);
    EXPECT_THAT(m_host.approver.Asked(), IsEmpty());

    m_host.approver.Fail(HostFailure);
    Verdict verdict = Untouched;
    EXPECT_EQ(analyzer->GetVerdict(DatabaseBlackUrl, &verdict), HostFailure);
    EXPECT_EQ(verdict, Untouched);
    EXPECT_THAT(Announced(), ElementsAre(AnnouncedVerdict{CachedGoodUrl, CloudClean}));
}

struct CloudCase
{
    const char* url;
    std::uint8_t requestCloud;
    Verdict verdict;
    // Whether the cloud itself is asked.
    bool posted;

    friend std::ostream& operator<<(std::ostream& out, const CloudCase& tested)
    {
        return out << tested.url << " with requestCloud " << static_cast<int>(tested.requestCloud);
    }
};

class CloudStep : public PlainAnalyzer, public ::testing::WithParamInterface<CloudCase>
{};

// Any answer of the cache decides, "unknown" too; only a miss is asked of the cloud, and only
// when the client may.
TEST_P(CloudStep, DecidesAsTheCacheAndTheCloudSay)
{
    const auto& [url, requestCloud, expected, posted] = GetParam();
    const auto analyzer = ApprovedAnalyzer(SettingsFor(FullMode, requestCloud));
    EXPECT_EQ(VerdictOf(*analyzer, url), expected);
    EXPECT_EQ(m_host.cloud.Posted().size(), posted ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloudStep,
                         ::testing::Values(CloudCase{CachedGoodUrl, 1, CloudClean, false},
                                           CloudCase{CachedUnknownUrl, 1, NoVerdict, false},
                                           CloudCase{CachedMalwareUrl, 1, NoVerdict, false},
                                           CloudCase{CachedPhishingUrl, 0, CloudPhishing, false},
                                           CloudCase{CloudPhishingUrl, 1, CloudPhishing, true},
                                           CloudCase{CloudPhishingUrl, 0, NoVerdict, false},
                                           CloudCase{UnknownUrl, 1, NoVerdict, true},
                                           CloudCase{UnknownUrl, 0, NoVerdict, false}));

struct TraceCase
{
    const char* url;
    std::vector<std::string> texts;

    friend std::ostream& operator<<(std::ostream& out, const TraceCase& tested)
    {
        return out << tested.url;
    }
};

class AnalyzerTrace : public PlainAnalyzer, public ::testing::WithParamInterface<TraceCase>
{};

// The texts that support staff search the trace for: where the verdict came from, its approval,
// and the statistics event of an approved detection.
TEST_P(AnalyzerTrace, TellsWhatTheAnalyzerDid)
{
    const auto analyzer = ApprovedAnalyzer();
    static_cast<void>(VerdictOf(*analyzer, GetParam().url));
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info), ::testing::IsSupersetOf(GetParam().texts));
}

INSTANTIATE_TEST_SUITE_P(
    Urls, AnalyzerTrace,
    ::testing::Values(
        TraceCase{
            CachedPhishingUrl,
            {"Cache hit, verdict: phishing url: " + std::string(CachedPhishingUrl),
             "PlainUrlAnalyserImpl::ApproveFinalVerdict url = " + std::string(CachedPhishingUrl) + " ...",
             "PlainUrlAnalyserImpl::ApproveFinalVerdict url = " + std::string(CachedPhishingUrl) + ", approved= 1",
             "anti_phishing_facade::internal::PlainUrlAnalyzerEvents::VerdictProvidedFromCloud: url = " +
                 std::string(CachedPhishingUrl)}},
        TraceCase{UnknownUrl, {std::string("Cache miss url: ") + UnknownUrl}},
        TraceCase{DatabaseBlackUrl,
                  {"PlainUrlAnalyserImpl::ApproveFinalVerdict url = " + std::string(DatabaseBlackUrl) + ", approved= 1",
                   "anti_phishing_facade::internal::PlainUrlAnalyzerEvents::VerdictProvidedFromDatabase: url = " +
                       std::string(DatabaseBlackUrl)}}));

// A wait that runs out gives no verdict; the phishing answer that comes afterwards reaches the
// caller's sink once, when the cloud lets the request go.
TEST_F(PlainAnalyzer, LatePhishingAnswerIsReportedOnce)
{
    m_host.settings.SetCloudWaitTimeout(NoWait);
    m_host.cloud.Hold(true);
    const auto analyzer = ApprovedAnalyzer();

    EXPECT_EQ(VerdictWithProbe(*analyzer, CloudPhishingUrl), NoVerdict);
    EXPECT_EQ(m_host.missedDetect.Sent(), 0U);
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Warning),
                ElementsAre("Wait for cloud result has finished by timeout. URL: http://cloud-phishing.example.com/"));

    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    EXPECT_EQ(m_host.missedDetect.Sent(), 1U);
    EXPECT_THAT(m_host.approver.Asked(), IsEmpty());
    EXPECT_THAT(Announced(), ElementsAre(AnnouncedVerdict{CloudPhishingUrl, NoVerdict}));
}

// Slots 3 and 5 have no sink of their caller's: their late answers go to the facade's null sink,
// not to the sink that slot 4 was given for its own request on the same analyzer.
TEST_F(PlainAnalyzer, LateAnswerWithoutSinkGoesNowhere)
{
    m_host.settings.SetCloudWaitTimeout(NoWait);
    m_host.cloud.Hold(true);
    const auto analyzer = ApprovedAnalyzer();

    EXPECT_EQ(VerdictWithProbe(*analyzer, CloudPhishingUrl), NoVerdict);
    EXPECT_EQ(VerdictOf(*analyzer, CloudPhishingUrl), NoVerdict);
    EXPECT_EQ(DetailsOf(*analyzer, CloudPhishingUrl).first, NoVerdict);
    while (m_host.cloud.AnswerOldest()) {
    }
    EXPECT_EQ(m_host.missedDetect.Sent(), 1U) << "only slot 4's answer has a sink of its caller's";
}

// An answer that comes while the analyzer waits is its verdict, and is not reported again.
TEST_F(PlainAnalyzer, AnswerInTimeIsTheVerdict)
{
    m_host.cloud.Hold(true);
    const auto analyzer = ApprovedAnalyzer();

    Verdict verdict = Untouched;
    oxa::result_t result = oxa::result::Unexpected;
    std::thread caller(
        [&] { result = analyzer->GetVerdictWithMissedDetect(CloudPhishingUrl, &m_host.missedDetect, &verdict); });
    m_host.cloud.WaitForPending(1);
    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    caller.join();

    EXPECT_EQ(result, oxa::result::Ok);
    EXPECT_EQ(verdict, CloudPhishing);
    EXPECT_EQ(m_host.missedDetect.Sent(), 0U);
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info),
                ::testing::Contains("PlainUrlAnalyserImpl::CheckWithCloudAnalyzer url = "
                                    "http://cloud-phishing.example.com/, PNX verdict = phishing"));
}

// Slots 3 and 4 take no URL without a host and leave the verdict alone; slot 5 judges any text
// that the database step can normalize, and announces nothing.
TEST_F(PlainAnalyzer, UrlWithoutHostIsRefusedBySlotsThreeAndFour)
{
    const auto analyzer = ApprovedAnalyzer();
    for (const char* url : {"", "http://", "file:///etc/passwd", "about:blank"}) {
        Verdict verdict = Untouched;
        EXPECT_EQ(analyzer->GetVerdict(url, &verdict), UnusableUrl) << url;
        EXPECT_EQ(analyzer->GetVerdictWithMissedDetect(url, &m_host.missedDetect, &verdict), UnusableUrl) << url;
        EXPECT_EQ(verdict, Untouched) << url;
    }
    EXPECT_THAT(m_host.urlDatabase.AskedUrls(), IsEmpty());
    EXPECT_THAT(m_host.cache.Asked(), IsEmpty());
    EXPECT_THAT(Announced(), IsEmpty());

    const auto [verdict, details] = DetailsOf(*analyzer, "about:blank");
    EXPECT_EQ(verdict, NoVerdict);
    EXPECT_EQ(details, VerdictDetails{});
    EXPECT_THAT(m_host.urlDatabase.AskedUrls(), ElementsAre("about:blank"));

    // The normalizer's own failure, where the database step asks it.
    Verdict unwritten = Untouched;
    VerdictDetails unused;
    EXPECT_EQ(analyzer->GetVerdictWithDetails("http://", &unwritten, &unused), FailedPrecondition);
    EXPECT_EQ(unwritten, Untouched);
    EXPECT_THAT(Announced(), IsEmpty());
}

// A null URL, verdict, details or sink is refused with the failed-precondition code.
TEST_F(PlainAnalyzer, NullPointersAreRefused)
{
    const auto analyzer = ApprovedAnalyzer();
    Verdict verdict = Untouched;
    VerdictDetails details;
    EXPECT_EQ(analyzer->GetVerdict(nullptr, &verdict), FailedPrecondition);
    EXPECT_EQ(analyzer->GetVerdict(DatabaseBlackUrl, nullptr), FailedPrecondition);
    EXPECT_EQ(analyzer->GetVerdictWithMissedDetect(nullptr, &m_host.missedDetect, &verdict), FailedPrecondition);
    EXPECT_EQ(analyzer->GetVerdictWithMissedDetect(DatabaseBlackUrl, nullptr, &verdict), FailedPrecondition);
    EXPECT_EQ(analyzer->GetVerdictWithMissedDetect(DatabaseBlackUrl, &m_host.missedDetect, nullptr),
              FailedPrecondition);
    EXPECT_EQ(analyzer->GetVerdictWithDetails(nullptr, &verdict, &details), FailedPrecondition);
    EXPECT_EQ(analyzer->GetVerdictWithDetails(DatabaseBlackUrl, nullptr, &details), FailedPrecondition);
    EXPECT_EQ(analyzer->GetVerdictWithDetails(DatabaseBlackUrl, &verdict, nullptr), FailedPrecondition);
    EXPECT_EQ(verdict, Untouched);
    EXPECT_THAT(Announced(), IsEmpty());
}

// An announcement that fails is traced; the caller still gets the verdict.
TEST_F(PlainAnalyzer, FailedAnnouncementIsTraced)
{
    m_host.detectionEvents.Answer(HostFailure);
    const auto analyzer = ApprovedAnalyzer();
    EXPECT_EQ(VerdictOf(*analyzer, DatabaseBlackUrl), DatabasePhishing);
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Warning),
                ElementsAre("anti_phishing_facade::PlainUrlAnalyserImpl::GetVerdictWithEvent: failed to pulse "
                            "OnPlainUrlVerdictProvided event, res = 0x8000006a"));
}

struct StatisticsFailureCase
{
    std::string name;
    const char* url;
    Verdict verdict;
    // Makes building or handing over the record fail.
    void (*fail)(PlainHost& host);
    // The client process that the HTTP client names.
    std::uint32_t processId;

    friend std::ostream& operator<<(std::ostream& out, const StatisticsFailureCase& tested)
    {
        return out << tested.name;
    }
};

class StatisticsFailure : public PlainAnalyzer, public ::testing::WithParamInterface<StatisticsFailureCase>
{};

// A record that cannot be built or handed over is traced at level 300; the detection stands.
TEST_P(StatisticsFailure, KeepsTheVerdict)
{
    const StatisticsFailureCase& tested = GetParam();
    tested.fail(m_host);
    const anti_phishing_facade::HttpPlainUrlInfo info{m_http.referer, m_http.hostIp, 1, tested.processId};
    const auto analyzer = HttpAnalyzer(&info, SettingsFor(FullMode), &m_host.approver);

    EXPECT_EQ(VerdictOf(*analyzer, tested.url), tested.verdict);
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Error), SizeIs(1));
    EXPECT_THAT(m_host.statistics.Deterministic(), IsEmpty());
    EXPECT_THAT(m_host.statistics.Cloud(), IsEmpty());
    EXPECT_THAT(Announced(), ElementsAre(AnnouncedVerdict{tested.url, tested.verdict}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StatisticsFailure,
    ::testing::Values(
        StatisticsFailureCase{"DatabaseRecordRefused", DatabaseBlackUrl, DatabasePhishing,
                              [](PlainHost& host) { host.statistics.FailPosts(HostFailure); }, ClientProcess},
        StatisticsFailureCase{"CloudRecordRefused", CachedPhishingUrl, CloudPhishing,
                              [](PlainHost& host) { host.statistics.FailPosts(HostFailure); }, ClientProcess},
        StatisticsFailureCase{"UnknownApplication", DatabaseBlackUrl, DatabasePhishing, [](PlainHost& /*host*/) {},
                              UnknownProcess},
        StatisticsFailureCase{
            "NoDatabaseStamp", CachedPhishingUrl, CloudPhishing,
            [](PlainHost& host) { host.urlDatabase.Fail(host::UrlDatabaseCall::GetDatabaseInfo, HostFailure); },
            ClientProcess}),
    [](const ::testing::TestParamInfo<StatisticsFailureCase>& tested) { return tested.param.name; });

// Bytes that are no UTF-8 in the URL or the referer reach the approver as U+FFFD, and the check
// goes on.
TEST_F(PlainAnalyzer, InvalidUtf8ReachesTheApproverAsReplacementCharacters)
{
    const anti_phishing_facade::HttpPlainUrlInfo info{oxa::string8_t("http://referer.example.net/\xC3("), m_http.hostIp,
                                                      1, ClientProcess};
    const auto analyzer = HttpAnalyzer(&info, SettingsFor(FullMode), &m_host.approver);
    const char* const url = "http://cached-phishing.example.com/\xFF\xE2\x82";
    // The cloud too is asked with the replacement characters.
    m_host.cache.Add("http://cached-phishing.example.com/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
                     UrlEntry(webnetstat::rating_color::Bad, false, true));

    EXPECT_EQ(VerdictOf(*analyzer, url), CloudPhishing);
    const auto asked = m_host.approver.Asked();
    ASSERT_THAT(asked, SizeIs(1));
    EXPECT_EQ(asked[0].url, u"http://cached-phishing.example.com/\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(asked[0].referer, u"http://referer.example.net/\uFFFD(");
    EXPECT_THAT(m_host.statistics.Cloud(), SizeIs(1));
}

// The cache-only cloud of a mode never sends a request: a cache miss gives no verdict at once.
TEST_F(PlainAnalyzer, CacheOnlyModeNeverWaits)
{
    m_host.cloud.Hold(true);
    const auto analyzer = ApprovedAnalyzer(SettingsFor(ModeWithoutCloudRequests));
    EXPECT_EQ(VerdictWithProbe(*analyzer, CloudPhishingUrl), NoVerdict);
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    EXPECT_EQ(m_host.missedDetect.Sent(), 0U);
}

// One analyzer serves many threads at once, while late cloud answers come on another; each
// verdict is the one its URL has.
TEST_F(PlainAnalyzer, ServesThreadsAtOnce)
{
    constexpr int Readers = 4;
    constexpr std::uint32_t LateAnswers = 20;
    m_host.settings.SetCloudWaitTimeout(NoWait);
    const auto analyzer = ApprovedAnalyzer();
    const auto reads = test::ReadWhileChanging(
        Readers,
        [&] {
            Verdict black = Untouched;
            Verdict good = Untouched;
            return analyzer->GetVerdict(DatabaseBlackUrl, &black) == oxa::result::Ok && black == DatabasePhishing &&
                   analyzer->GetVerdict(CachedGoodUrl, &good) == oxa::result::Ok && good == CloudClean;
        },
        [&] {
            m_host.cloud.Hold(true);
            for (std::uint32_t late = 0; late < LateAnswers; ++late) {
                EXPECT_EQ(VerdictWithProbe(*analyzer, CloudPhishingUrl), NoVerdict);
                EXPECT_TRUE(m_host.cloud.AnswerOldest());
            }
        });
    EXPECT_EQ(reads.wrong, 0);
    EXPECT_EQ(m_host.missedDetect.Sent(), LateAnswers);
    EXPECT_EQ(m_host.statistics.Deterministic().size(), static_cast<std::size_t>(reads.made));
}

struct MissingCollaborator
{
    std::string text;
    void (*remove)(anti_phishing_facade::PlainUrlAnalyzerParameters& parameters);

    friend std::ostream& operator<<(std::ostream& out, const MissingCollaborator& tested)
    {
        return out << tested.text;
    }
};

class AnalyzerCreation : public PlainAnalyzer, public ::testing::WithParamInterface<MissingCollaborator>
{};

// Every collaborator is needed: a missing one is named, in the order of the parameters.
TEST_P(AnalyzerCreation, NamesTheMissingCollaborator)
{
    anti_phishing_facade::PlainUrlAnalyzerParameters parameters;
    {
        // Everything the facade would pass, as its generic factory does.
        const auto settings = SettingsFor(FullMode);
        parameters.locator = m_host.Locator();
        parameters.deterministicAnalyzer =
            oxa::GetInterface<anti_phishing::deterministic::IPlainUrlAnalyzer>(m_host.Locator());
        parameters.whiteUrlList = m_host.whiteList;
        parameters.antiPhishingDetectionEvents =
            oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents>(&m_host.detectionEvents);
        parameters.pnxUrlAnalyzer = anti_phishing_facade::internal::CreatePnxUrlAnalyzerDummy(m_host.Locator());
        parameters.clientInfo = {0, settings.requestCloud, {}};
        parameters.plainUrlAnalyzerEvents =
            std::make_shared<anti_phishing_facade::internal::PlainUrlAnalyzerEventsDummy>();
        parameters.verdictApprover = oxa::objptr_t<anti_phishing_facade::IVerdictApprover>(&m_host.approver);
        parameters.httpMissedDetect = oxa::objptr_t<http::IHttpMissedDetect>(&m_host.missedDetect);
    }
    ASSERT_TRUE(anti_phishing_facade::CreatePlainUrlAnalyser(parameters));

    GetParam().remove(parameters);
    try {
        static_cast<void>(anti_phishing_facade::CreatePlainUrlAnalyser(parameters));
        ADD_FAILURE() << "made without " << GetParam().text;
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), "PlainUrlAnalyserImpl::Init invalid_argument: " + GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Collaborators, AnalyzerCreation,
    ::testing::Values(MissingCollaborator{"deterministicAnalyzer", [](auto& p) { p.deterministicAnalyzer.Reset(); }},
                      MissingCollaborator{"whiteUrlList", [](auto& p) { p.whiteUrlList.Reset(); }},
                      MissingCollaborator{"antiPhishingDetectionEvents",
                                          [](auto& p) { p.antiPhishingDetectionEvents.Reset(); }},
                      MissingCollaborator{"verdictApprover", [](auto& p) { p.verdictApprover.Reset(); }},
                      MissingCollaborator{"pnxUrlAnalyzer", [](auto& p) { p.pnxUrlAnalyzer.Reset(); }},
                      MissingCollaborator{"plainUrlAnalyzerEvents", [](auto& p) { p.plainUrlAnalyzerEvents.reset(); }},
                      MissingCollaborator{"httpMissedDetect", [](auto& p) { p.httpMissedDetect.Reset(); }}),
    [](const ::testing::TestParamInfo<MissingCollaborator>& tested) { return tested.param.text; });

} // namespace
} // namespace wz::tests
