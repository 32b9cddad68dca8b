// The anti-phishing feature on the web, end to end, through the built module as the stand-in host
// offers it: exchanges through the host's pipeline from a browser process, the sample database,
// cloud, suspected domains and heuristic engine of the data folder, and what the host hears of
// them. At the end the host lets everything go, and the module and the engine can unload.
#include "antimalware/url_matching_database.h"
#include "app_ctrl/process_monitor.h"
#include "host/anti_phishing_services.h"
#include "host/anti_phishing_sinks.h"
#include "host/http_common.h"
#include "host/http_exchange.h"
#include "host/module.h"
#include "host/service_locator.h"
#include "host/stand_in_host.h"
#include "host/tracer.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"
#include "tests/support/latch.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/settings_trace.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_pipeline.h"
#include "webnetstat/web_net_stat.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/http/missed_http_detect.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using wz::anti_phishing_facade::DetectSource;
using wz::host::Decision;
using wz::host::DecisionKind;
using wz::host::ExchangeReport;
using wz::host::FilterEvent;
using wz::host::FilterEventKind;
using wz::host::PhishingApproval;
using wz::host::Side;
using wz::host::TlsDecision;
namespace anti_phishing = wz::anti_phishing;
namespace facade = wz::anti_phishing_facade;

constexpr std::uint32_t RequestFilter = anti_phishing::http::RequestFilterFactoryClassId;
constexpr std::uint32_t ResponseFilter = anti_phishing::http::ResponseFilterFactoryClassId;
constexpr std::uint64_t Browser = 41000;
constexpr std::uint32_t BrowserProcess = 4100;
// Black in the anti-phishing database.
constexpr const char* DatabaseUrl = "http://phishing.example.com/";
// Phishing in the cloud only.
constexpr const char* CloudUrl = "http://cloud-phishing.example.com/";
constexpr const char* GoodUrl = "http://www.example.org/";
// Neither the database nor the cloud knows it: only the page can give it away.
constexpr const char* UnknownUrl = "http://shop.example.com/login";
constexpr const char* LinkStart = "http://wz-link.example.com/";
constexpr const char* DatabaseMarker = "<!-- ZT-WZ-ResponseTemplate AntiPhishingDatabase -->";
constexpr const char* CloudMarker = "<!-- ZT-WZ-ResponseTemplate AntiPhishingCloud -->";
constexpr const char* HeuristicMarker = "<!-- ZT-WZ-ResponseTemplate AntiPhishingHeuristic -->";
constexpr const char* SilentMarker = "<!-- ZT-WZ-ResponseTemplate AntiPhishingHeuristicSilentVerdict -->";
// The texts of the engine's sample database (storage/heuristic/heuristics.txt), and what it says of
// the first.
constexpr std::string_view PhishingText = "wz-heuristic-phishing-text";
constexpr std::string_view SilentText = "wz-heuristic-silent-text";
constexpr const char16_t* PhishingTextTarget = u"bank.example.com";
// The drovan late detection.
constexpr std::uint32_t LateDetectionClass = 0x57701BA6;
// The pipeline hands a body that passes a transformer to its filters in pieces of this size, the
// rest at its end.
constexpr std::size_t TransformPiece = std::size_t{1024} * 1024;

const Decision DatabaseBlock{Side::Request, DecisionKind::Answer, RequestFilter};
const Decision PageBlock{Side::Response, DecisionKind::Replace, ResponseFilter};

std::u16string Wide(std::string_view text)
{
    return {text.begin(), text.end()};
}

FilterEvent Approved(const char* url, DetectSource source, std::u16string target = {})
{
    return {FilterEventKind::ApprovedDetection, Wide(url), Browser, 1, source, std::move(target)};
}

// The final verdict of a page that the user opened although `source` found it.
FilterEvent Opened(const char* url, DetectSource source)
{
    return {FilterEventKind::FinalVerdict, Wide(url), Browser, 1, source, {}};
}

// The page's false-positive link.
std::string LinkOf(const std::string& page)
{
    const std::size_t start = page.find(LinkStart);
    if (start == std::string::npos) {
        ADD_FAILURE() << "the page has no link";
        return {};
    }
    return page.substr(start, page.find('"', start) - start);
}

// A page body in two chunks with `text` split between them, so that the filter gets the first
// piece of the transformer before the second.
std::vector<std::string> SplitAcrossPieces(std::string_view text)
{
    const std::size_t half = text.size() / 2;
    std::string first = "<html><body><p>";
    first.resize(TransformPiece - half, '.');
    first.append(text.substr(0, half));
    return {first, std::string(text.substr(half)) + "</p></body></html>"};
}

// The end of a body, which a failure can print: the engine's pages are a mebibyte long.
std::string EndOf(const std::string& body)
{
    constexpr std::size_t Shown = 256;
    return body.substr(body.size() > Shown ? body.size() - Shown : 0);
}

std::string Contents(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

class AntiPhishingStack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        Start(WZ_HOST_DATA_PATH);
    }

    void TearDown() override
    {
        if (m_host) {
            Release();
        }
        m_host.reset();
        std::filesystem::remove_all(m_data);
        EXPECT_TRUE(m_module.Unload());
    }

    void Start(const std::filesystem::path& dataFolder)
    {
        wz::host::StandInHostOptions options;
        options.dataFolder = dataFolder;
        // The other features' filters would share the pipeline; they have module tests of their own.
        options.antiMalware = false;
        options.antiBanner = false;
        options.SwitchOffSiteControl();
        options.dnt = false;
        std::string reason;
        ASSERT_EQ(wz::host::StandInHost::Start(m_module, options, m_host, reason), oxa::result::Ok) << reason;
        ASSERT_EQ(m_host->Pipeline().RegistrationCount(), HostRegistrations);
    }

    // Starts again on a copy of the data folder whose host.json says `to` in place of `from`.
    void RestartWith(std::string_view from, std::string_view to)
    {
        Release();
        m_host.reset();
        std::filesystem::copy(WZ_HOST_DATA_PATH, m_data, std::filesystem::copy_options::recursive);
        const auto file = m_data / wz::host::HostConfigFileName;
        std::string json = Contents(file);
        const std::size_t found = json.find(from);
        ASSERT_NE(found, std::string::npos) << from;
        json.replace(found, from.size(), to);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << json;
        Start(m_data);
    }

    // Lets everything of the module go: the module may unload, the engine's copies are gone, and
    // no memory or reference of the host's is left with them.
    void Release()
    {
        m_host->Release();
        EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
        EXPECT_EQ(m_host->moduleLoads->Live(), 0U) << "every copy of the engine unloaded";
        EXPECT_EQ(m_host->Core().allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host->phishingApprover.References(), 0);
        EXPECT_EQ(m_host->filterEvents.References(), 0);
        EXPECT_EQ(m_host->phishingUrlDatabase.References(), 0);
        EXPECT_EQ(m_host->suspiciousDomains.References(), 1) << "the host's locator alone";
        EXPECT_EQ(m_host->Drovan().LiveBlocks(), 0U);
    }

    ExchangeReport Check(const std::string& url)
    {
        return m_host->Check(m_host->RequestFor(url));
    }

    std::unique_ptr<wz::host::HttpExchange> Begin(const std::string& url)
    {
        return m_host->Pipeline().Begin(m_host->RequestFor(url));
    }

    // An exchange of an HTML page whose body comes in `chunks`, the cloud answering what is
    // pending before the response and before its body, as Check does.
    ExchangeReport CheckPage(const std::string& url, const std::vector<std::string>& chunks,
                             const std::string& contentType = "text/html; charset=utf-8")
    {
        auto exchange = Begin(url);
        exchange->ClientEnds();
        m_host->Cloud()->WaitUntilIdle();
        exchange->ServerResponds({"HTTP/1.1", 200, "OK", {{"Content-Type", contentType}}});
        m_host->Cloud()->WaitUntilIdle();
        for (const std::string& chunk : chunks) {
            exchange->ServerSends(chunk);
        }
        exchange->ServerEnds();
        return exchange->Report();
    }

    template <class I>
    oxa::objptr_t<I> Service()
    {
        oxa::objptr_t<I> service;
        EXPECT_EQ(m_host->Locator().GetService(I::Iid, 0, service.ReceiveObject()), oxa::result::Ok);
        return service;
    }

    anti_phishing::Statistics Counters()
    {
        anti_phishing::Statistics counters;
        EXPECT_EQ(Service<anti_phishing::IStatisticsProvider>()->GetStatistics(&counters), oxa::result::Ok);
        return counters;
    }

    // The heuristic records that the statistics client got, as their silent flags.
    std::vector<bool> HeuristicRecords()
    {
        std::vector<bool> silent;
        for (const auto& sent : m_host->statistics.TakeSent()) {
            const oxa::SerObjHolder& packet = sent.packet;
            for (const oxa::SerObjFieldDescriptor* field = packet.Descriptor()->fields;
                 field->flags != oxa::ser_flags::End; ++field) {
                if (field->name != nullptr && std::string_view(field->name) == "silent" &&
                    field->type == oxa::ser_type::Bool) {
                    const void* place = static_cast<const char*>(packet.Object()) + field->offset;
                    silent.push_back(*static_cast<const bool*>(place));
                }
            }
        }
        return silent;
    }

    std::size_t RecordsSaying(std::string_view text) const
    {
        const auto records = m_host->Core().tracer.Records();
        return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&](const auto& record) {
            return record.text.find(text) != std::string::npos;
        }));
    }

    // The host's monitor session.
    static constexpr std::size_t HostRegistrations = 1;

    const std::filesystem::path m_data =
        std::filesystem::temp_directory_path() / ("wz_anti_phishing_" + std::to_string(std::random_device{}()));
    wz::host::Module m_module;
    std::unique_ptr<wz::host::StandInHost> m_host;
};

// `wz_host check --features anti-phishing` with a good and a phishing URL: each is one verdict, and
// the second a detection.
TEST_F(AntiPhishingStack, PassesAGoodUrlBlocksAPhishingOneAndCountsBoth)
{
    const anti_phishing::Statistics before = Counters();

    const ExchangeReport good = Check(GoodUrl);
    const ExchangeReport phishing = Check(DatabaseUrl);

    EXPECT_FALSE(good.decision);
    EXPECT_EQ(good.client.message.body, wz::host::ServerPage);
    EXPECT_EQ(phishing.decision, DatabaseBlock);
    const anti_phishing::Statistics after = Counters();
    EXPECT_EQ(after.analyzedUrlsNumber - before.analyzedUrlsNumber, 3U) << "the good page on both sides";
    EXPECT_EQ(after.phishingDetectedUrlsNumber - before.phishingDetectedUrlsNumber, 1U);
}

struct BlockCase
{
    const char* name;
    const char* url;
    Decision decision;
    const char* marker;
    DetectSource source;

    friend void PrintTo(const BlockCase& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class PhishingUrls : public AntiPhishingStack, public ::testing::WithParamInterface<BlockCase>
{};

TEST_P(PhishingUrls, GetTheBlockPageOfTheirSourceAndTheHostHearsOnce)
{
    const auto& [name, url, decision, marker, source] = GetParam();

    const ExchangeReport report = Check(url);

    EXPECT_EQ(report.decision, decision);
    EXPECT_THAT(report.client.message.body, EndsWith(marker));
    EXPECT_THAT(m_host->phishingApprover.Asked(), ElementsAre(PhishingApproval{Wide(url), Browser, source}));
    EXPECT_THAT(m_host->filterEvents.Events(), ElementsAre(Approved(url, source)));
}

INSTANTIATE_TEST_SUITE_P(Sources, PhishingUrls,
                         ::testing::Values(BlockCase{"Database", DatabaseUrl, DatabaseBlock, DatabaseMarker,
                                                     DetectSource::Database},
                                           BlockCase{"Cloud", CloudUrl, PageBlock, CloudMarker, DetectSource::Cloud}),
                         [](const auto& test) { return test.param.name; });

// The user opens the page anyway, by its link or by refusing the detection: from then on the URL
// passes as a refused detection of the database, and nobody is asked again.
TEST_F(AntiPhishingStack, AFollowedLinkLetsTheUrlPassWithoutAskingAgain)
{
    const ExchangeReport blocked = Check(DatabaseUrl);
    const ExchangeReport link = Check(LinkOf(blocked.client.message.body));
    EXPECT_EQ(link.link, oxa::result::Ok);

    const ExchangeReport opened = Check(DatabaseUrl);

    EXPECT_FALSE(opened.decision);
    EXPECT_EQ(opened.client.message.body, wz::host::ServerPage);
    EXPECT_THAT(m_host->filterEvents.Events(), ElementsAre(Approved(DatabaseUrl, DetectSource::Database),
                                                           Opened(DatabaseUrl, DetectSource::Database)));
    EXPECT_THAT(m_host->phishingApprover.Asked(), SizeIs(1));
}

TEST_F(AntiPhishingStack, ARefusedDetectionLetsTheUrlPassWithoutAskingAgain)
{
    m_host->phishingApprover.Refuse(Wide(DatabaseUrl));

    const ExchangeReport first = Check(DatabaseUrl);
    const ExchangeReport second = Check(DatabaseUrl);

    EXPECT_FALSE(first.decision);
    EXPECT_FALSE(second.decision);
    EXPECT_EQ(second.client.message.body, wz::host::ServerPage);
    const FilterEvent opened = Opened(DatabaseUrl, DetectSource::Database);
    EXPECT_THAT(m_host->filterEvents.Events(), ElementsAre(opened, opened));
    EXPECT_THAT(m_host->phishingApprover.Asked(), SizeIs(1));
}

// The host serves its serialization services before any feature starts, so the facade's settings
// are printed whole when it takes them, and no start-up step fails.
TEST_F(AntiPhishingStack, PrintsTheFacadeSettingsItStartsWith)
{
    wz::test::ExpectSettingsPrinted(m_host->Core().tracer, "anti_phishing_facade::AntiPhishingFacade::Construct ",
                                    "\"cloudWaitTimeout\"");
}

// The URL's bytes are no UTF-8: the user is asked about it with U+FFFD in their place, and the
// refusal still lists the URL as the filters read it.
TEST_F(AntiPhishingStack, ARefusedUrlThatIsNoUtf8PassesWithoutAskingAgain)
{
    const std::string url = std::string(DatabaseUrl) + "caf\xE9";
    m_host->phishingApprover.Refuse(Wide(DatabaseUrl) + u"caf\uFFFD");

    const ExchangeReport first = Check(url);
    const ExchangeReport second = Check(url);

    EXPECT_FALSE(first.decision);
    EXPECT_FALSE(second.decision);
    EXPECT_EQ(second.client.message.body, wz::host::ServerPage);
    EXPECT_THAT(m_host->phishingApprover.Asked(), SizeIs(1));
}

class EnginePages : public AntiPhishingStack, public ::testing::WithParamInterface<const char*>
{};

// The engine finds its text although the page brings it in two pieces, whatever the case of the
// page's media type.
TEST_P(EnginePages, GetTheHeuristicBlockPage)
{
    const ExchangeReport report = CheckPage(UnknownUrl, SplitAcrossPieces(PhishingText), GetParam());

    EXPECT_EQ(report.decision, PageBlock);
    EXPECT_THAT(EndOf(report.client.message.body), EndsWith(HeuristicMarker));
    EXPECT_THAT(m_host->phishingApprover.Asked(),
                ElementsAre(PhishingApproval{Wide(UnknownUrl), Browser, DetectSource::Heuristic}));
    EXPECT_THAT(m_host->filterEvents.Events(),
                ElementsAre(Approved(UnknownUrl, DetectSource::Heuristic, PhishingTextTarget)));
    EXPECT_THAT(HeuristicRecords(), ElementsAre(false));
}

INSTANTIATE_TEST_SUITE_P(MediaTypes, EnginePages, ::testing::Values("text/html; charset=utf-8", "Text/HTML"),
                         [](const auto& test) { return test.index == 0 ? "Lower" : "Mixed"; });

// The page reaches the engine as UTF-8: its windows-1251 bytes CF F0 are "\u041F\u0440" (D0 9F D1 80),
// which the engine knows, while the same bytes read as UTF-8 are no text of its.
TEST_F(AntiPhishingStack, APageReachesTheEngineInUtf8)
{
    const std::vector<std::string> page{"<html><body><p>\xCF\xF0\xE8\xE2\xE5\xF2</p></body></html>"};

    const ExchangeReport cyrillic = CheckPage(UnknownUrl, page, "text/html; charset=windows-1251");
    EXPECT_EQ(cyrillic.decision, PageBlock);
    EXPECT_THAT(m_host->filterEvents.Events(),
                ElementsAre(Approved(UnknownUrl, DetectSource::Heuristic, u"mail.example.com")));

    const ExchangeReport misread = CheckPage(UnknownUrl, page, "text/html; charset=utf-8");
    EXPECT_NE(misread.decision, PageBlock);
}

// An approval that fails counts as given on the page, and the detection blocks.
TEST_F(AntiPhishingStack, AFailingApproverLetsTheCloudsDetectionBlockThePage)
{
    m_host->phishingApprover.Fail(oxa::result::AccessDenied);

    const ExchangeReport report = Check(CloudUrl);

    EXPECT_EQ(report.decision, PageBlock);
    EXPECT_THAT(report.client.message.body, EndsWith(CloudMarker));
    EXPECT_THAT(m_host->phishingApprover.Asked(),
                ElementsAre(PhishingApproval{Wide(CloudUrl), Browser, DetectSource::Cloud}));
    EXPECT_THAT(m_host->filterEvents.Events(), ElementsAre(Approved(CloudUrl, DetectSource::Cloud)));
}

// A silent detection is counted and reported to the cloud, and blocks only where the settings
// accept silent verdicts.
TEST_F(AntiPhishingStack, ASilentDetectionPassesButPostsItsRecord)
{
    const std::vector<std::string> page = SplitAcrossPieces(SilentText);

    const ExchangeReport report = CheckPage(UnknownUrl, page);

    EXPECT_FALSE(report.decision);
    EXPECT_TRUE(report.client.complete);
    EXPECT_TRUE(report.client.message.body == page[0] + page[1]) << "the page passes whole";
    EXPECT_THAT(m_host->phishingApprover.Asked(), IsEmpty());
    EXPECT_THAT(HeuristicRecords(), ElementsAre(true));
}

TEST_F(AntiPhishingStack, ASilentDetectionBlocksWhereSilentVerdictsAreAccepted)
{
    RestartWith(R"("acceptSilentHeuristicVerdicts": false)", R"("acceptSilentHeuristicVerdicts": true)");

    const ExchangeReport report = CheckPage(UnknownUrl, SplitAcrossPieces(SilentText));

    EXPECT_EQ(report.decision, PageBlock);
    EXPECT_THAT(EndOf(report.client.message.body), EndsWith(SilentMarker));
    EXPECT_THAT(m_host->phishingApprover.Asked(),
                ElementsAre(PhishingApproval{Wide(UnknownUrl), Browser, DetectSource::Heuristic}));
}

// The cloud answers only after the client had the whole page: the browser is asked to block it,
// and when it cannot, the host hears of the late detection.
TEST_F(AntiPhishingStack, APhishingAnswerAfterTheLastDataGoesToTheBrowsersContentBlocker)
{
    m_host->Cloud()->Hold(true);
    auto exchange = Begin(CloudUrl);
    exchange->ClientEnds();
    exchange->ServerResponds({});
    exchange->ServerSends("<html>");
    exchange->ServerEnds();
    EXPECT_TRUE(exchange->Report().client.complete);
    exchange.reset();

    m_host->Cloud()->Hold(false);
    m_host->Cloud()->WaitUntilIdle();

    EXPECT_THAT(m_host->contentBlocker.Requests(), ElementsAre(wz::host::BlockRequest{CloudUrl, BrowserProcess}));
    EXPECT_THAT(m_host->filterEvents.Events(),
                ElementsAre(FilterEvent{
                    FilterEventKind::NotBlockedDetection, Wide(CloudUrl), Browser, 1, DetectSource::Cloud, {}}));
    const auto sent = m_host->Drovan().Sent();
    ASSERT_THAT(sent, SizeIs(1));
    EXPECT_EQ(sent[0].messageClass, LateDetectionClass);
    EXPECT_THAT(sent[0].texts, ::testing::Contains(Wide(CloudUrl)));
}

struct TlsCase
{
    const char* name;
    wz::host::TlsRequest hello;
    TlsDecision decision;
    // What the filter looks up, at the hello or at the certificate.
    const char* lookedUp;

    friend void PrintTo(const TlsCase& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class PhishingTlsConnections : public AntiPhishingStack, public ::testing::WithParamInterface<TlsCase>
{};

// A suspected domain is decoded, and then its page is judged; a client that names no server is
// judged by the certificate.
TEST_P(PhishingTlsConnections, AreDecodedForSuspectedDomainsOnly)
{
    const auto& [name, hello, decision, lookedUp] = GetParam();
    wz::host::ClientRequest request = m_host->RequestFor("https://phishing.example.com/");
    request.tls = hello;

    const ExchangeReport report = m_host->Check(request);

    EXPECT_EQ(report.tls, decision);
    EXPECT_EQ(report.decision.has_value(), decision == TlsDecision::Decode)
        << "only a decoded exchange reaches the HTTP filters";
    if (lookedUp == nullptr) {
        EXPECT_THAT(m_host->suspiciousDomains.AskedDomains(), IsEmpty());
    } else {
        EXPECT_THAT(m_host->suspiciousDomains.AskedDomains(), ::testing::AllOf(Not(IsEmpty()), Each(lookedUp)));
    }
    EXPECT_EQ(RecordsSaying("ServerName is empty, will try to decide later in OnServerCertificate") != 0,
              hello.serverName.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, PhishingTlsConnections,
    ::testing::Values(
        TlsCase{
            "Suspected", {"phishing.example.com", "phishing.example.com"}, TlsDecision::Decode, "phishing.example.com"},
        TlsCase{"NotSuspected", {"www.example.org", "phishing.example.com"}, TlsDecision::Pass, "www.example.org"},
        TlsCase{"NoNameNoCertificateDomain", {"", ""}, TlsDecision::Pass, nullptr},
        TlsCase{"NoNameSuspectedWildcard", {"", "*.phishing.example.com"}, TlsDecision::Decode, "phishing.example.com"},
        TlsCase{"NoNameOtherCertificate", {"", "www.example.org"}, TlsDecision::Pass, "www.example.org"}),
    [](const auto& test) { return test.param.name; });

// The plain facade's analyzers refuse a URL that has no host, and nothing counts it.
TEST_F(AntiPhishingStack, AnalyzesNoUrlWithoutAHostAndPublishesNothing)
{
    oxa::objptr_t<facade::IPlainUrlAnalyzer> analyzer;
    const facade::PlainUrlAnalyzerSettings settings{static_cast<std::uint32_t>(facade::ProtectionMode::DatabaseCloud),
                                                    facade::SendStatisticsOn, 1};
    ASSERT_EQ(Service<facade::IPlainUrlAnalyzerFactory3>()->Create(&settings, analyzer.Receive()), oxa::result::Ok);
    facade::Verdict verdict{1, DetectSource::Heuristic};

    EXPECT_EQ(analyzer->GetVerdict("http:///phishing", &verdict), facade::UnusableUrl);

    EXPECT_EQ(verdict, (facade::Verdict{1, DetectSource::Heuristic})) << "left as it was";
    EXPECT_EQ(Counters(), (anti_phishing::Statistics{0, 0}));
    EXPECT_THAT(m_host->phishingUrlDatabase.AskedUrls(), IsEmpty());
    EXPECT_THAT(m_host->Cloud()->AskedUrls(), IsEmpty());
    EXPECT_THAT(m_host->statistics.TakeSent(), IsEmpty());
}

struct PhishingMissingService
{
    const char* name;
    oxa::iid_t iid;
    // What the reason names.
    const char* step;

    friend void PrintTo(const PhishingMissingService& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class PhishingStackMissingServices : public AntiPhishingStack,
                                     public ::testing::WithParamInterface<PhishingMissingService>
{};

// A host whose locator lacks one of the services that the stack takes: the offer fails, says
// where, and leaves no filter registered.
TEST_P(PhishingStackMissingServices, MakeTheOfferFailWithAReasonAndRegisterNothing)
{
    // The database component's own locator outlives the locator that holds the component.
    wz::host::ServiceLocator databaseLocator(&m_host->Locator());
    databaseLocator.Publish<antimalware::IUrlMatchingDatabase>(&m_host->phishingUrlDatabase);
    wz::host::ServiceLocator locator(&m_host->Locator());
    locator.Fail(GetParam().iid, oxa::result::NotFound);
    const wz::host::AntiPhishingHostParts parts{m_host->config.antiPhishing, &databaseLocator, WZ_HEURISTIC_ENGINE_PATH,
                                                &m_host->phishingApprover, &m_host->filterEvents};
    std::unique_ptr<wz::host::AntiPhishingServices> services;
    std::string reason;

    EXPECT_EQ(wz::host::AntiPhishingServices::Offer(m_module, locator, parts, services, reason), oxa::result::NotFound);

    EXPECT_FALSE(services);
    EXPECT_THAT(reason, HasSubstr(GetParam().step));
    EXPECT_EQ(m_host->Pipeline().RegistrationCount(), HostRegistrations) << "the host's own session alone";
}

INSTANTIATE_TEST_SUITE_P(
    Services, PhishingStackMissingServices,
    ::testing::Values(
        PhishingMissingService{"Persistence", storage::IPersistentStorage::Iid, "statistics counters"},
        PhishingMissingService{"Statistics", webnetstat::IWebNetStat::Iid, "plain facade"},
        PhishingMissingService{"Cloud", wz::url_reputation::reputation::ICloudAnalyzerFactory::Iid, "plain facade"},
        PhishingMissingService{"MissedDetects", wz::http::IHttpMissedDetectDispatcherFactory::Iid, "monitor"},
        PhishingMissingService{"WhiteList", anti_phishing::ITemporaryWhiteUrls::Iid, "plain facade"},
        PhishingMissingService{"Pipeline", traffic_processing::protocollers::http::pipeline::IHttpPipelineService::Iid,
                               "monitor"},
        PhishingMissingService{"CustomUrls",
                               traffic_processing::protocollers::http::custom_url_processor::ICustomUrlProcessor::Iid,
                               "monitor"},
        PhishingMissingService{"Processes", app_ctrl::IProcessMonitor::Iid, "monitor"},
        PhishingMissingService{"SuspiciousDomains", antiphishing::ISuspiciousDomainDatabase::Iid,
                               "suspicious-domain TLS filter"}),
    [](const auto& test) { return test.param.name; });

// Exchanges on several threads while cloud answers race their data, page bodies flow into the
// engine, and a second monitor session goes. Whatever the order, the database's URL gets its
// block page, the engine's page its own, the good URL passes whole, and every exchange ends.
TEST_F(AntiPhishingStack, RunsExchangesOnSeveralThreadsWhileAnswersRaceAndASessionGoes)
{
    oxa::objptr_t<anti_phishing::IMonitor> monitor;
    ASSERT_EQ(wz::host::CreateModuleObject(m_module, m_host->Locator(), anti_phishing::MonitorClassId, monitor),
              oxa::result::Ok);
    const anti_phishing::MonitorSessionParameters parameters{&m_host->phishingApprover, &m_host->filterEvents, nullptr};
    const anti_phishing::MonitorSessionSettings settings{1};
    oxa::objptr_t<anti_phishing::IMonitorSession> session;
    ASSERT_EQ(monitor->CreateSession(&parameters, &settings, session.Receive()), oxa::result::Ok);

    wz::test::NameTheLocalZoneForThreads();
    constexpr int Threads = 4;
    constexpr int Rounds = 12;
    const std::vector<std::string> urls{CloudUrl, GoodUrl, DatabaseUrl, UnknownUrl};
    wz::test::Latch running(Threads);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int thread = 0; thread < Threads; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < Rounds; ++round) {
                const std::string& base = urls[static_cast<std::size_t>(round) % urls.size()];
                const std::string url =
                    base + (base == UnknownUrl ? "/" : "") + std::to_string(thread) + "/" + std::to_string(round);
                auto exchange = Begin(url);
                exchange->ClientEnds();
                exchange->ServerResponds({"HTTP/1.1", 200, "OK", {{"Content-Type", "text/html"}}});
                exchange->ServerSends("<html><body>wz-heuristic-");
                exchange->ServerSends(base == UnknownUrl ? "phishing-text" : "example");
                exchange->ServerSends("</body></html>");
                exchange->ServerEnds();
                const ExchangeReport report = exchange->Report();
                if (!report.ended || (base == GoodUrl && report.decision) ||
                    (base == DatabaseUrl && report.decision != DatabaseBlock) ||
                    (base == UnknownUrl && report.decision != PageBlock)) {
                    ++failures;
                }
                if (round == 0) {
                    running.count_down();
                }
            }
        });
    }
    running.wait();
    session.Reset();
    monitor.Reset();
    for (auto& thread : threads) {
        thread.join();
    }
    m_host->Cloud()->WaitUntilIdle();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(m_host->Pipeline().RegistrationCount(), HostRegistrations);
}

} // namespace
