// Web site control and the category blockers end to end, through the built module as the stand-in
// host offers it: the web site blocker (category 21), the harmful-site monitor (113, 114), the
// adware blocker (112) and the online-game account protection (130), each judging exchanges of a
// browser process through the host's pipeline with the categories of the sample cloud, and what
// the host hears of them: its approvers, events, statistics and the browser's content blockers.
// The token links of the web site control filters are driven through a filter factory provider of
// the module's own making. At the end the host lets everything go and the module can unload.
#include "host/custom_urls.h"
#include "host/http_common.h"
#include "host/http_exchange.h"
#include "host/module.h"
#include "host/module_services.h"
#include "host/service_locator.h"
#include "host/stand_in_host.h"
#include "host/tls_filters.h"
#include "host/tracer.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"
#include "tests/support/base64_text.h"
#include "tests/support/latch.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_folder.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/adware/http_blocker.h"
#include "wz/arenix/monitor.h"
#include "wz/harmful/monitor.h"
#include "wz/parental_control/block_page.h"
#include "wz/web_site_blocker/web_site_blocker.h"
#include "wz/web_site_control/facade_session.h"
#include "wz/web_site_control/filter_factory_provider.h"
#include "wz/web_site_control/verdict_feedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// How the host's records read in a failure's message.
namespace wz::host {
// Inline, so that argument-dependent lookup finds them with the records.
inline namespace {

void PrintTo(const HarmfulEvent& event, std::ostream* stream)
{
    // The names stand in the order of the enum's values, since the kind is the index. A kind
    // without a name here makes at() throw std::out_of_range rather than read past the array.
    constexpr std::array Kinds{"allowed", "blocked", "missed"};
    *stream << Kinds.at(static_cast<std::size_t>(event.kind)) << " \""
            << std::string(event.url.begin(), event.url.end()) << "\" in " << event.uniqueProcessId
            << (event.declinedByUser != 0 ? ", declined" : "");
}

void PrintTo(const AdwareEvent& event, std::ostream* stream)
{
    *stream << (event.kind == AdwareEventKind::Blocked ? "blocked \"" : "not blocked \"") << event.host << "\" in "
            << event.processId;
}

void PrintTo(const BlockedSite& site, std::ostream* stream)
{
    *stream << "\"" << std::string(site.url.begin(), site.url.end()) << "\" [";
    for (const std::uint32_t category : site.categoryIds) {
        *stream << " " << category;
    }
    *stream << " ] " << int{site.firstFlag} << " " << int{site.secondFlag};
}

void PrintTo(const BlockRequest& request, std::ostream* stream)
{
    *stream << "\"" << request.url << "\" in " << request.processId;
}

void PrintTo(TlsDecision decision, std::ostream* stream)
{
    constexpr std::array Decisions{"pass", "decode", "block"};
    *stream << Decisions.at(static_cast<std::size_t>(decision));
}

} // namespace
} // namespace wz::host

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using wz::host::AdwareEvent;
using wz::host::AdwareEventKind;
using wz::host::BlockedContent;
using wz::host::BrowserBlock;
using wz::host::Decision;
using wz::host::DecisionKind;
using wz::host::ExchangeReport;
using wz::host::HarmfulEvent;
using wz::host::HarmfulEventKind;
using wz::host::Side;
using wz::host::TlsDecision;
using wz::test::Base64;
using wz::test::FromBase64;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace web_site_control = wz::web_site_control;

constexpr std::uint32_t Info = 700;
constexpr std::uint32_t BrowserProcess = 4100;
// The browser goes by two numbers: harmful events and the harmful approver carry this one, while
// adware events, the adware approver and both content blockers carry BrowserProcess. Swapping them
// makes an expected record differ in that field alone.
constexpr std::uint64_t Browser = 41000;
// The SID of the user who runs the browser, in the host's process table.
constexpr const char16_t* BrowserUser = u"S-1-5-21-1004336348-1177238915-682003330-1001";
// The code that the tests make chosen host calls fail with; CheckFailed is what following a link
// gives when its token was altered or came from another provider.
constexpr auto HostFailure = oxa::result::AccessDenied;
constexpr auto CheckFailed = oxa::result::UnknownException;

// The host name decides a site's categories in the sample cloud, so tests that need a URL of their
// own append a path and leave the host as it is: LateAnswers adds "late" to these and still gets
// the category.
constexpr const char* ProhibitedUrl = "http://prohibited.example.com/";
constexpr const char* HarmfulUrl = "http://harmful.example.com/";
constexpr const char* AdwareUrl = "http://adware.example.com/";
constexpr const char* ArenixUrl = "http://arenix.example.com/";
constexpr const char* GoodUrl = "http://www.example.org/";
constexpr const char* LinkStart = "http://wz-link.example.com/";
constexpr const char* SiteBlockerMarker = "<!-- ZT-WZ-ResponseTemplate ParentalControlCloud -->";
// The name that the sample localization gives category 21.
constexpr const char* ProhibitedCategoryName = "Adult content";
// The harmful site's entry in the sample cloud table.
constexpr const char* HarmfulCloudEntry = R"("harmful.example.com": {"verdict": 0, "categories": [114]})";
// The packet of a cloud anti-malware statistic, by its statistic key.
constexpr const char16_t* CloudAntiMalwarePacket = u"0x38273a6f";

// The filters that block for each feature (the category blockers' request filters never do), and
// the adware blocker's TLS binding.
constexpr std::uint32_t SiteBlockerRequest = 0x61F1B566;
constexpr std::uint32_t SiteBlockerResponse = 0xC4B20516;
constexpr std::uint32_t HarmfulResponse = 0x323B25B3;
constexpr std::uint32_t AdwareResponse = 0x5A7156E0;
constexpr std::uint32_t AdwareTls = 0xC3946D20;
constexpr std::uint32_t ArenixResponse = 0xD161E2B8;
// The filter that the token tests register with the provider's request factory.
constexpr std::uint32_t TokenFilter = 0x70C0FFEE;

// Everything is off unless named, so the designated initializers below list just the features a
// test wants, and a default Features{} starts none of them.
struct Features
{
    bool siteBlocker = false;
    bool harmful = false;
    bool adware = false;
    bool arenix = false;
};

constexpr Features SiteBlockerAlone{.siteBlocker = true};
constexpr Features HarmfulAlone{.harmful = true};
constexpr Features AdwareAlone{.adware = true};
constexpr Features ArenixAlone{.arenix = true};
constexpr Features AllFour{.siteBlocker = true, .harmful = true, .adware = true, .arenix = true};

// Widens unit by unit without decoding, which is right for ASCII, as the URLs here are. A byte
// above 0x7F would not become the character it encodes.
std::u16string Wide(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::string Narrow(std::u16string_view text)
{
    std::string narrow;
    for (const char16_t unit : text) {
        narrow += static_cast<char>(unit);
    }
    return narrow;
}

std::string Host(std::string_view url)
{
    // Needs a scheme in the URL: without "://" find gives npos and the start wraps to 2. For
    // ProhibitedUrl the match is at 4, the host starts at 7 and the slash at 29 ends it, 22
    // characters later. With no slash the length is huge and substr stops at the end of the text.
    const std::size_t start = url.find("://") + 3;
    return std::string(url.substr(start, url.find('/', start) - start));
}

// The 8-bit text field `name` of a packet that the statistics sender kept.
std::string TextField(const oxa::SerObjHolder& packet, std::string_view name)
{
    // The descriptor's field list has no length; the entry whose flags are End closes it. Each
    // entry gives the offset of its field from the start of the packet object.
    for (const oxa::SerObjFieldDescriptor* field = packet.Descriptor()->fields; field->flags != oxa::ser_flags::End;
         ++field) {
        // Fields may have no name, hence the null test before the comparison, which compares text
        // because `name` is a string_view. The type test guards the cast below: reading another
        // type's bytes as a string8_t would be undefined.
        if (field->name != nullptr && field->name == name && field->type == oxa::ser_type::String8) {
            const void* place = static_cast<const char*>(packet.Object()) + field->offset;
            return std::string(static_cast<const oxa::string8_t*>(place)->view());
        }
    }
    ADD_FAILURE() << "no text field " << name << " in " << packet.Descriptor()->typeName;
    return {};
}

// The page's false-positive link; "" when it has none.
std::string LinkOf(const std::string& page)
{
    // The link runs from LinkStart up to the quote that closes its attribute, so this relies on
    // pages that write the link in double quotes. The first link on the page is the one taken.
    const std::size_t start = page.find(LinkStart);
    if (start == std::string::npos) {
        return {};
    }
    return page.substr(start, page.find('"', start) - start);
}

// The token of a session filter's link as the filter gets it: the host percent-encodes the
// base64 characters "+" and "/".
std::string TokenOf(const std::string& link)
{
    std::string token = link.substr(link.find("?token=") + 7);
    for (const auto& [encoded, plain] : {std::pair{"%2B", "+"}, std::pair{"%2F", "/"}}) {
        // Each replacement turns three characters into one and brings in no new "%", so searching
        // again from the start comes to an end. For example "a%2Bb%2F" becomes "a+b/". Other
        // characters, such as "=" padding, stay as they are.
        for (std::size_t at = token.find(encoded); at != std::string::npos; at = token.find(encoded)) {
            token.replace(at, 3, plain);
        }
    }
    return token;
}

std::string WithToken(const std::string& link, const std::string& token)
{
    // Undoes TokenOf: "a+b/" becomes "a%2Bb%2F" again. Everything before "?token=" is kept from
    // `link`, so the result still has that link's address, with a token of the test's choice.
    std::string encoded;
    for (const char character : token) {
        encoded += character == '+' ? "%2B" : character == '/' ? "%2F" : std::string(1, character);
    }
    return link.substr(0, link.find("?token=")) + "?token=" + encoded;
}

// SetUp loads the module alone. A test calls Start itself, as it chooses the features and the
// data, and then drives exchanges and reads the records that the host kept. TearDown lets the host
// go and unloads the module.
class WebSiteControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
    }

    void TearDown() override
    {
        // m_host is still null when the module did not load, and then there is nothing to count.
        if (m_host) {
            Release();
        }
        // The host has to be gone before the module unloads, while Release before it needs the
        // host alive to read its counters.
        m_host.reset();
        EXPECT_TRUE(m_module.Unload());
    }

    // The host with `features` alone, from the data folder `data`.
    void Start(const Features& features, const std::filesystem::path& data = WZ_HOST_DATA_PATH)
    {
        wz::host::StandInHostOptions options;
        options.dataFolder = data;
        // The other features' filters would share the pipeline; they have module tests of their own.
        options.antiMalware = false;
        options.antiPhishing = false;
        options.antiBanner = false;
        options.siteBlocker = features.siteBlocker;
        options.harmful = features.harmful;
        options.adware = features.adware;
        options.arenix = features.arenix;
        options.dnt = false;
        std::string reason;
        ASSERT_EQ(wz::host::StandInHost::Start(m_module, options, m_host, reason), oxa::result::Ok) << reason;
    }

    // A copy of the sample data folder whose host.json has each text `from` replaced by its `to`.
    std::filesystem::path DataWith(const std::vector<std::pair<std::string, std::string>>& edits)
    {
        // The folder is a member so that it outlives this call: the host starts from it
        // afterwards. A second call in a test would replace the first folder.
        m_data.emplace("wz_web_site_control");
        std::filesystem::copy(WZ_HOST_DATA_PATH, m_data->Path(), std::filesystem::copy_options::recursive);
        const std::filesystem::path file = m_data->Path() / wz::host::HostConfigFileName;
        std::stringstream json;
        json << std::ifstream(file).rdbuf();
        std::string text = json.str();
        for (const auto& [from, to] : edits) {
            // Replaces the first match alone, and later edits see the text as the earlier ones
            // left it.
            const std::size_t at = text.find(from);
            // A text that isn't there fails the test. Without this a changed sample would leave
            // the edit out unnoticed, and the test would run on data it did not mean to use.
            if (at == std::string::npos) {
                ADD_FAILURE() << "the sample host.json holds no " << from;
                continue;
            }
            text.replace(at, from.size(), to);
        }
        m_data->Write(wz::host::HostConfigFileName, text);
        return m_data->Path();
    }

    // Lets everything of the module go: the module may unload, and no memory or reference of the
    // host's is left with it.
    void Release()
    {
        // This ends the host's use of the module but keeps m_host itself, whose allocator and
        // reference counters are read next. Resetting m_host first would leave nothing to check.
        m_host->Release();
        EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
        EXPECT_EQ(m_host->Core().allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host->harmfulApprover.References(), 0);
        EXPECT_EQ(m_host->harmfulEvents.References(), 0);
        EXPECT_EQ(m_host->adwareApprover.References(), 0);
        EXPECT_EQ(m_host->adwareEvents.References(), 0);
        EXPECT_EQ(m_host->blockedSites.References(), 0);
        EXPECT_EQ(m_host->browserContentBlocker.References(), 1) << "the host's locator alone";
        EXPECT_EQ(m_host->contentBlocker.References(), 1) << "the host's locator alone";
    }

    ExchangeReport Check(const std::string& url)
    {
        return m_host->Check(m_host->RequestFor(url));
    }

    // Leaves the exchange open, so the caller can decide when each part of the traffic comes;
    // Check runs a whole exchange in one call.
    std::unique_ptr<wz::host::HttpExchange> Begin(const std::string& url)
    {
        return m_host->Pipeline().Begin(m_host->RequestFor(url));
    }

    // The server's answer as `wz_host check` gives it.
    static wz::host::ServerResponse Page()
    {
        wz::host::ServerResponse response;
        response.fields = {{"Content-Type", "text/html; charset=utf-8"}};
        return response;
    }

    // A whole exchange for `url` while the cloud holds its answers: the page has gone to the
    // client before any answer comes. The cloud still holds them afterwards.
    ExchangeReport AnsweredAfterTheBody(const std::string& url)
    {
        // Set before the exchange begins, because a lookup can start with the request. The
        // exchange is destroyed on return, so when LetTheCloudAnswer runs the answers find the
        // body delivered and the exchange gone.
        m_host->Cloud()->Hold(true);
        auto exchange = Begin(url);
        exchange->ClientEnds();
        exchange->ServerResponds(Page());
        exchange->ServerSends(wz::host::ServerPage);
        exchange->ServerEnds();
        return exchange->Report();
    }

    void LetTheCloudAnswer()
    {
        // Releases the answers and then waits until they have been dealt with, so that a test
        // reads the late events after they have come and not in a race with them.
        m_host->Cloud()->Hold(false);
        m_host->Cloud()->WaitUntilIdle();
    }

    // The verdict texts of the cloud anti-malware statistics sent since the last call.
    std::vector<std::string> StatisticVerdicts()
    {
        std::vector<std::string> verdicts;
        // Packets of other keys taken in the same call are dropped, so a test that wants them
        // can't call this first.
        for (const auto& sent : m_host->statistics.TakeSent()) {
            if (sent.key == CloudAntiMalwarePacket) {
                verdicts.push_back(TextField(sent.packet, "verdict"));
            }
        }
        return verdicts;
    }

    std::size_t RecordsSaying(std::string_view text) const
    {
        const auto records = m_host->Core().tracer.Records();
        return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&](const auto& record) {
            return record.level == Info && record.text.find(text) != std::string::npos;
        }));
    }

    template <class I>
    oxa::objptr_t<I> Create(oxa::clsid_t classId)
    {
        oxa::objptr_t<I> object;
        EXPECT_EQ(wz::host::CreateModuleObject(m_module, m_host->Locator(), classId, object), oxa::result::Ok);
        return object;
    }

    // Members go in reverse order, so the host is destroyed before its data folder and the module
    // last. This holds even when a test ends early.
    wz::host::Module m_module;
    std::optional<wz::test::TestFolder> m_data;
    std::unique_ptr<wz::host::StandInHost> m_host;
};

// --- wz_host check ---------------------------------------------------------------------------

struct SiteCase
{
    // Also the last part of the gtest name, so it has to be unique among the cases and made of
    // letters, digits or underscores.
    const char* name;
    const char* url;
    // The site blocker may block at the request when another feature's lookup filled the cache
    // in time.
    std::vector<Decision> decisions;
    // Whether the client gets a page with a false-positive link. The adware blocker blocks without
    // such a page, so its case says false.
    bool blockPage;
};

void PrintTo(const SiteCase& test, std::ostream* stream)
{
    *stream << test.name;
}

class SampleSites : public WebSiteControl, public ::testing::WithParamInterface<SiteCase>
{};

TEST_P(SampleSites, AreBlockedByTheirFeatureAsCheckRunsThem)
{
    const auto& [name, url, decisions, blockPage] = GetParam();
    Start(AllFour);

    const ExchangeReport report = Check(url);

    // ASSERT ends the test when nothing blocked; otherwise the empty Decision that value_or
    // supplies would hide the cause behind a mismatch.
    ASSERT_TRUE(report.decision) << url << " passed";
    EXPECT_THAT(decisions, ::testing::Contains(report.decision.value_or(Decision{})));
    EXPECT_EQ(!LinkOf(report.client.message.body).empty(), blockPage);
}

INSTANTIATE_TEST_SUITE_P(
    Features, SampleSites,
    ::testing::Values(SiteCase{"SiteBlocker",
                               ProhibitedUrl,
                               {{Side::Request, DecisionKind::Answer, SiteBlockerRequest},
                                {Side::Response, DecisionKind::Replace, SiteBlockerResponse}},
                               true},
                      SiteCase{"Harmful", HarmfulUrl, {{Side::Response, DecisionKind::Replace, HarmfulResponse}}, true},
                      SiteCase{"Adware", AdwareUrl, {{Side::Response, DecisionKind::Block, AdwareResponse}}, false},
                      SiteCase{"Arenix", ArenixUrl, {{Side::Response, DecisionKind::Replace, ArenixResponse}}, true}),
    [](const auto& test) { return test.param.name; });

TEST_F(WebSiteControl, AllFourPassAnUncategorizedSite)
{
    Start(AllFour);

    const ExchangeReport report = Check(GoodUrl);

    EXPECT_FALSE(report.decision);
    EXPECT_TRUE(report.client.complete);
    EXPECT_EQ(report.client.message.body, wz::host::ServerPage);
}

// The first visit finds the cache empty at the request and is blocked when the response's own
// lookup has answered; the second finds the category in the cache at the request.
TEST_F(WebSiteControl, TheSiteBlockerBlocksTheFirstVisitAtTheResponseAndTheNextAtTheRequest)
{
    Start(SiteBlockerAlone);
    ASSERT_EQ(m_host->Pipeline().RegistrationCount(), 2U);

    const ExchangeReport first = Check(ProhibitedUrl);
    const ExchangeReport second = Check(ProhibitedUrl);

    EXPECT_EQ(first.decision, (Decision{Side::Response, DecisionKind::Replace, SiteBlockerResponse}));
    EXPECT_EQ(second.decision, (Decision{Side::Request, DecisionKind::Answer, SiteBlockerRequest}));
    for (const ExchangeReport* report : {&first, &second}) {
        EXPECT_THAT(report->client.message.body, HasSubstr(ProhibitedCategoryName));
        EXPECT_THAT(report->client.message.body, EndsWith(SiteBlockerMarker));
    }
    // The same record is expected twice, so the report doesn't tell which side blocked the visit.
    const wz::host::BlockedSite blocked{Wide(ProhibitedUrl), {21}, 0, 1};
    EXPECT_THAT(m_host->blockedSites.Sites(), ElementsAre(blocked, blocked));
}

TEST_F(WebSiteControl, TheSiteBlockerRegistersNothingForAnEnglishProductOutsideJapan)
{
    // One edit does two things: it changes the region and, in the same replacement, adds a
    // Localization entry that the replaced text didn't have.
    Start(SiteBlockerAlone, DataWith({{R"("ProductRegion": "jp")", R"("ProductRegion": "us", "Localization": "en")"}}));

    EXPECT_NE(m_host->CategoryBlockers()->SiteBlockerFacade(), nullptr) << "the facade stands, with no filters";
    EXPECT_EQ(m_host->Pipeline().RegistrationCount(), 0U);
    EXPECT_EQ(RecordsSaying("Prohibited categories list is empty"), 1U);
    EXPECT_FALSE(Check(ProhibitedUrl).decision);
    EXPECT_THAT(m_host->blockedSites.Sites(), IsEmpty());
}

// --- Block-page links --------------------------------------------------------------------------

struct LinkCase
{
    const char* name;
    Features features;
    // A path with "*", which a white list of masks must take as it stands.
    const char* url;
    const char* otherPath;
    // The filters that may block `otherPath`. The site blocker has two, since a cached category
    // lets its request filter answer where a cold cache leaves the block to the response filter.
    std::vector<std::uint32_t> filters;
};

void PrintTo(const LinkCase& test, std::ostream* stream)
{
    *stream << test.name;
}

class FollowedLinks : public WebSiteControl, public ::testing::WithParamInterface<LinkCase>
{};

TEST_P(FollowedLinks, LetTheirUrlPassAndLeaveTheRestOfTheSiteBlocked)
{
    const auto& [name, features, url, otherPath, filters] = GetParam();
    Start(features);
    const ExchangeReport blocked = Check(url);
    ASSERT_TRUE(blocked.decision);
    const std::string link = LinkOf(blocked.client.message.body);
    ASSERT_FALSE(link.empty()) << blocked.client.message.body;

    // Following the link is an exchange of its own and has to come before `url` is asked for
    // again. If the allowed URL were taken as a mask, its final "*" would cover `otherPath` too,
    // so the block expected there shows an exact match.
    EXPECT_EQ(Check(link).link, oxa::result::Ok);
    const ExchangeReport opened = Check(url);
    const ExchangeReport other = Check(otherPath);

    EXPECT_FALSE(opened.decision);
    EXPECT_EQ(opened.client.message.body, wz::host::ServerPage);
    ASSERT_TRUE(other.decision) << otherPath << " passed";
    EXPECT_THAT(filters, ::testing::Contains(other.decision.value_or(Decision{}).filterId));
}

// The adware blocker has no case here, as its block gives no page to carry a link.
INSTANTIATE_TEST_SUITE_P(Features, FollowedLinks,
                         ::testing::Values(LinkCase{"SiteBlocker",
                                                    SiteBlockerAlone,
                                                    "http://prohibited.example.com/*",
                                                    "http://prohibited.example.com/other",
                                                    {SiteBlockerRequest, SiteBlockerResponse}},
                                           LinkCase{"Harmful",
                                                    HarmfulAlone,
                                                    "http://harmful.example.com/*",
                                                    "http://harmful.example.com/other",
                                                    {HarmfulResponse}},
                                           LinkCase{"Arenix",
                                                    ArenixAlone,
                                                    "http://arenix.example.com/*",
                                                    "http://arenix.example.com/other",
                                                    {ArenixResponse}}),
                         [](const auto& test) { return test.param.name; });

// --- The harmful-site monitor --------------------------------------------------------------------

TEST_F(WebSiteControl, TheHarmfulMonitorReportsOneBlockAndAStatisticForEachBlockedCategory)
{
    // Category 5 stands between the two that the monitor blocks, so the list also shows that it
    // adds no statistic. The other two give a statistic each, but share one event and one question
    // to the approver.
    Start(HarmfulAlone,
          DataWith({{HarmfulCloudEntry, R"("harmful.example.com": {"verdict": 0, "categories": [114, 5, 113]})"}}));

    const ExchangeReport report = Check(HarmfulUrl);

    EXPECT_EQ(report.decision, (Decision{Side::Response, DecisionKind::Replace, HarmfulResponse}));
    const HarmfulEvent blocked{HarmfulEventKind::Blocked, Wide(HarmfulUrl), Browser, 0};
    EXPECT_THAT(m_host->harmfulEvents.Events(), ElementsAre(blocked));
    EXPECT_THAT(StatisticVerdicts(), ElementsAre("UFO:(blocked.other)", "UFO:(blocked.adware)"));
    EXPECT_THAT(m_host->harmfulApprover.Asked(), ElementsAre(wz::host::HarmfulApproval{Wide(HarmfulUrl), Browser}));
}

TEST_F(WebSiteControl, AHarmfulBlockThatTheUserRefusesLetsThePagePassUncounted)
{
    Start(HarmfulAlone);
    // The refusal is set by host name before the exchange. It then shows in two places: the event
    // is Allowed with its last field 1, meaning declined, and no statistic is sent.
    m_host->harmfulApprover.Refuse(Host(HarmfulUrl));

    const ExchangeReport report = Check(HarmfulUrl);

    EXPECT_FALSE(report.decision);
    EXPECT_EQ(report.client.message.body, wz::host::ServerPage);
    const HarmfulEvent allowed{HarmfulEventKind::Allowed, Wide(HarmfulUrl), Browser, 1};
    EXPECT_THAT(m_host->harmfulEvents.Events(), ElementsAre(allowed));
    EXPECT_THAT(StatisticVerdicts(), IsEmpty());
}

struct FallbackCase
{
    const char* name;
    // Whether the controller's block fails as well as the page. The two settings trace the chain:
    // false stops at the block and cuts the client, true goes on to the browser with no decision
    // left in the report.
    bool blockRefused;
    std::optional<Decision> decision;
    bool browserBlocks;
};

void PrintTo(const FallbackCase& test, std::ostream* stream)
{
    *stream << test.name;
}

class HarmfulFallbacks : public WebSiteControl, public ::testing::WithParamInterface<FallbackCase>
{};

// No page without a link: the controller blocks; when it refuses too, the browser is asked.
TEST_P(HarmfulFallbacks, GoFromThePageToTheControllerToTheBrowser)
{
    const auto& [name, blockRefused, decision, browserBlocks] = GetParam();
    Start(HarmfulAlone);
    // The failures are set after Start, so the monitor's own registrations succeed and just the
    // exchange meets them.
    m_host->Pipeline().Links().Fail(wz::host::CustomUrlStep::UrlFilterRegistration, HostFailure);
    if (blockRefused) {
        m_host->Pipeline().Fail(wz::host::HostCall::Block, HostFailure);
    }

    const ExchangeReport report = Check(HarmfulUrl);

    EXPECT_EQ(report.decision, decision);
    EXPECT_EQ(report.client.cut, !blockRefused);
    const BrowserBlock browser{HarmfulUrl, BrowserProcess, BlockedContent::Page};
    EXPECT_EQ(m_host->browserContentBlocker.Blocks(),
              browserBlocks ? std::vector{browser} : std::vector<BrowserBlock>{});
    EXPECT_THAT(m_host->harmfulEvents.Events(), SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(Refusals, HarmfulFallbacks,
                         ::testing::Values(FallbackCase{"NoPage", false,
                                                        Decision{Side::Response, DecisionKind::Block, HarmfulResponse},
                                                        false},
                                           FallbackCase{"NoPageNorBlock", true, std::nullopt, true}),
                         [](const auto& test) { return test.param.name; });

// --- Answers after the body --------------------------------------------------------------------

struct LateCase
{
    const char* name;
    Features features;
    const char* url;
    // The harmful site's categories in the cloud; null keeps the sample's.
    const char* harmfulCategories;
    // The kinds of event expected, in order; the test fills in URL and process. There is one kind
    // per category found, so the harmful case with 113 and 114 expects two.
    std::vector<HarmfulEventKind> harmful;
    std::vector<AdwareEventKind> adware;
    std::vector<std::string> statistics;
    // Whether the browser was asked to block the page: by the web filters' content blocker, or by
    // the missed-detect dispatcher's.
    bool browserBlock;
    bool dispatcherBlock;
};

void PrintTo(const LateCase& test, std::ostream* stream)
{
    *stream << test.name;
}

class LateAnswers : public WebSiteControl, public ::testing::WithParamInterface<LateCase>
{};

TEST_P(LateAnswers, LetThePagePassAndGoToTheBrowserOrTheHost)
{
    const LateCase& late = GetParam();
    // The replacement rebuilds the whole cloud entry around the list, so "[113, 114]" gives the
    // same entry as the sample's with two categories in place of one.
    if (late.harmfulCategories != nullptr) {
        Start(late.features,
              DataWith({{HarmfulCloudEntry, std::string(R"("harmful.example.com": {"verdict": 0, "categories": )") +
                                                late.harmfulCategories + "}"}}));
    } else {
        Start(late.features);
    }
    const std::string url = std::string(late.url) + "late";

    // The report is taken while the answers are still held, so no verdict can have reached it; the
    // late events are looked at after LetTheCloudAnswer below.
    const ExchangeReport report = AnsweredAfterTheBody(url);
    EXPECT_FALSE(report.decision);
    EXPECT_TRUE(report.client.complete);
    EXPECT_EQ(report.client.message.body, wz::host::ServerPage);
    LetTheCloudAnswer();

    std::vector<HarmfulEvent> harmful;
    harmful.reserve(late.harmful.size());
    for (const HarmfulEventKind kind : late.harmful) {
        harmful.push_back({kind, Wide(url), Browser, 0});
    }
    EXPECT_EQ(m_host->harmfulEvents.Events(), harmful);
    std::vector<AdwareEvent> adware;
    adware.reserve(late.adware.size());
    for (const AdwareEventKind kind : late.adware) {
        adware.push_back({kind, Host(url), BrowserProcess});
    }
    EXPECT_EQ(m_host->adwareEvents.Events(), adware);
    EXPECT_EQ(StatisticVerdicts(), late.statistics);
    const BrowserBlock browser{url, BrowserProcess, BlockedContent::Page};
    // Both blockers are checked in each case, so an answer that went to the wrong one fails too.
    // The harmful case expects one request here despite its two events: the page is blocked once,
    // not once per category.
    EXPECT_EQ(m_host->browserContentBlocker.Blocks(),
              late.browserBlock ? std::vector{browser} : std::vector<BrowserBlock>{});
    const wz::host::BlockRequest dispatched{url, BrowserProcess};
    EXPECT_EQ(m_host->contentBlocker.Requests(),
              late.dispatcherBlock ? std::vector{dispatched} : std::vector<wz::host::BlockRequest>{});
    EXPECT_THAT(m_host->blockedSites.Sites(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Features, LateAnswers,
    ::testing::Values(LateCase{"Harmful",
                               HarmfulAlone,
                               HarmfulUrl,
                               "[113, 114]",
                               {HarmfulEventKind::MissedDetection, HarmfulEventKind::MissedDetection},
                               {},
                               {},
                               true,
                               false},
                      LateCase{"Adware",
                               AdwareAlone,
                               AdwareUrl,
                               nullptr,
                               {},
                               {AdwareEventKind::NotBlocked},
                               {"UFO:(notblocked.scc)"},
                               false,
                               false},
                      LateCase{"Arenix", ArenixAlone, ArenixUrl, nullptr, {}, {}, {}, true, false},
                      LateCase{"SiteBlocker", SiteBlockerAlone, ProhibitedUrl, nullptr, {}, {}, {}, false, true}),
    [](const auto& test) { return test.param.name; });

// --- TLS ---------------------------------------------------------------------------------------

wz::host::ClientRequest OverTls(const wz::host::StandInHost& host, const std::string& server)
{
    // An empty `server` means a hello that names none. The URL still needs a host, so it takes
    // GoodUrl's, while the TLS part keeps the empty name.
    wz::host::ClientRequest request = host.RequestFor("https://" + (server.empty() ? Host(GoodUrl) : server) + "/");
    request.tls = wz::host::TlsRequest{server, server};
    return request;
}

// The first hello finds nothing in the cache and passes; its lookup tells afterwards that the
// server was adware. The next hello finds the answer there, and the approver agrees.
TEST_F(WebSiteControl, TheAdwareBlockerBlocksAHelloOnceTheCloudsAnswerIsCached)
{
    Start(AdwareAlone);
    const std::string server = Host(AdwareUrl);

    const ExchangeReport first = m_host->Check(OverTls(*m_host, server));
    // Without this wait the second hello could come before the first one's answer is cached and
    // pass as well.
    m_host->Cloud()->WaitUntilIdle();
    const ExchangeReport second = m_host->Check(OverTls(*m_host, server));

    EXPECT_EQ(first.tls, TlsDecision::Pass);
    EXPECT_EQ(second.tls, TlsDecision::Block);
    EXPECT_EQ(second.tlsBlockedBy, AdwareTls);
    // The approver is asked once for two hellos: the first one's late answer only brings a
    // NotBlocked event, as there is nothing left to approve.
    EXPECT_THAT(m_host->adwareApprover.Asked(), ElementsAre(wz::host::AdwareApproval{server, BrowserProcess}));
    EXPECT_THAT(m_host->adwareEvents.Events(),
                ElementsAre(AdwareEvent{AdwareEventKind::NotBlocked, server, BrowserProcess},
                            AdwareEvent{AdwareEventKind::Blocked, server, BrowserProcess}));
    EXPECT_THAT(StatisticVerdicts(), ElementsAre("UFO:(notblocked.scc)", "UFO:(blocked.scc)"));
}

class ArenixHellos : public WebSiteControl, public ::testing::WithParamInterface<const char*>
{};

TEST_P(ArenixHellos, AreAlwaysDecoded)
{
    Start(ArenixAlone);

    EXPECT_EQ(m_host->Check(OverTls(*m_host, GetParam())).tls, TlsDecision::Decode);
}

// The three servers are a categorized one, one without a category and a hello without a name: the
// decision to decode doesn't depend on a category.
INSTANTIATE_TEST_SUITE_P(Servers, ArenixHellos, ::testing::Values("arenix.example.com", "www.example.org", ""));

// --- Registration --------------------------------------------------------------------------------

struct RegistrationCase
{
    const char* name;
    // Starts another instance of the feature with the host's callbacks; `handedOut` says whether
    // it gave a session or facade.
    oxa::result_t (*start)(const wz::host::Module& module, wz::host::StandInHost& host, bool& handedOut);
};

void PrintTo(const RegistrationCase& test, std::ostream* stream)
{
    *stream << test.name;
}

class RefusedResponseRegistrations : public WebSiteControl, public ::testing::WithParamInterface<RegistrationCase>
{};

TEST_P(RefusedResponseRegistrations, LeaveNoRequestFilterBehind)
{
    // The first instances register while the host still accepts everything, and their count is the
    // baseline. The failure is switched on after that, so it meets just the second instance
    // started below.
    Start(AllFour);
    const std::size_t registered = m_host->Pipeline().RegistrationCount();
    m_host->Pipeline().Fail(wz::host::HostCall::RegisterResponse, HostFailure);
    // Starts as true so that a `start` that never sets it fails the test.
    bool handedOut = true;

    EXPECT_TRUE(oxa::Failed(GetParam().start(m_module, *m_host, handedOut)));

    EXPECT_FALSE(handedOut);
    // The same count as before means that a request filter the second instance had registered was
    // taken back when its response filter was refused.
    EXPECT_EQ(m_host->Pipeline().RegistrationCount(), registered);
}

// The component of `classId`, made through the module's class factory with the host's locator.
template <class I>
oxa::objptr_t<I> Component(const wz::host::Module& module, wz::host::StandInHost& host, oxa::clsid_t classId)
{
    oxa::objptr_t<I> component;
    EXPECT_EQ(wz::host::CreateModuleObject(module, host.Locator(), classId, component), oxa::result::Ok);
    return component;
}

oxa::result_t StartSiteBlocker(const wz::host::Module& module, wz::host::StandInHost& host, bool& handedOut)
{
    namespace web_site_blocker = wz::web_site_blocker;
    const auto provider = Component<web_site_blocker::IWebSiteBlockerFacadeProvider>(
        module, host, web_site_blocker::WebSiteBlockerFacadeProviderClassId);
    const web_site_blocker::WebSiteBlockerFacadeSettings settings{&host.blockedSites};
    oxa::objptr_t<web_site_blocker::IWebSiteBlockerFacade> facade;
    const oxa::result_t code = provider->CreateFacade(&settings, facade.Receive());
    // Read from the pointer and not from the code, so a start that failed and still gave out a
    // facade is noticed. The local facade goes at the end of the function, so the caller gets the
    // answer without holding the object.
    handedOut = static_cast<bool>(facade);
    return code;
}

oxa::result_t StartHarmful(const wz::host::Module& module, wz::host::StandInHost& host, bool& handedOut)
{
    const auto monitor = Component<wz::harmful::IMonitor>(module, host, wz::harmful::MonitorClassId);
    const wz::harmful::MonitorCallbacks callbacks{&host.harmfulApprover, &host.harmfulEvents};
    oxa::objptr_t<wz::harmful::IMonitorSession> session;
    const oxa::result_t code = monitor->CreateSession(callbacks, wz::harmful::Settings{1, 1}, session.Receive());
    handedOut = static_cast<bool>(session);
    return code;
}

oxa::result_t StartAdware(const wz::host::Module& module, wz::host::StandInHost& host, bool& handedOut)
{
    const auto blocker = Component<wz::adware::IHttpBlocker>(module, host, wz::adware::HttpBlockerClassId);
    oxa::objptr_t<wz::adware::IHttpBlockerSession> session;
    // Events come first here and the approver second, the other way round from the harmful
    // monitor's callbacks.
    const oxa::result_t code = blocker->CreateSession(&host.adwareEvents, &host.adwareApprover, session.Receive());
    handedOut = static_cast<bool>(session);
    return code;
}

oxa::result_t StartArenix(const wz::host::Module& module, wz::host::StandInHost& host, bool& handedOut)
{
    const auto monitor = Component<wz::arenix::IMonitor>(module, host, wz::arenix::MonitorClassId);
    oxa::objptr_t<wz::arenix::IMonitorSession> session;
    const oxa::result_t code = monitor->CreateSession(session.Receive());
    handedOut = static_cast<bool>(session);
    return code;
}

INSTANTIATE_TEST_SUITE_P(Features, RefusedResponseRegistrations,
                         ::testing::Values(RegistrationCase{"SiteBlocker", StartSiteBlocker},
                                           RegistrationCase{"Harmful", StartHarmful},
                                           RegistrationCase{"Adware", StartAdware},
                                           RegistrationCase{"Arenix", StartArenix}),
                         [](const auto& test) { return test.param.name; });

// --- Token links -------------------------------------------------------------------------------

// Denies every request, as strictly prohibited.
class DenyingAnalyzer final : public wz::host::HostObject<web_site_control::IWebSiteControlUrlAnalyzer>
{
public:
    oxa::result_t Analyze(const oxa::string16_t& /*userId*/, const web_site_control::RequestInfo& /*request*/,
                          web_site_control::Verdict& verdict) noexcept override
    {
        // The strict flag set below is what the token tests follow: it goes into the link's token
        // and comes back through OnFalsePositive. The denial itself makes the filter answer with a
        // page that carries the link.
        verdict.serviceVerdict.recommendedAction = web_site_control::RecommendedAction::Deny;
        verdict.serviceVerdict.verdictReason = web_site_control::VerdictReason::BlackList;
        verdict.serviceVerdict.isFinal = true;
        verdict.isStrictProhibitedResource = 1;
        return oxa::result::Ok;
    }
};

// A page that holds nothing but the false-positive link.
class LinkPages final : public wz::host::HostObject<wz::parental_control::web_site_control::IResponseProvider>
{
public:
    oxa::result_t GetResponse(const wz::parental_control::web_site_control::BlockPageParameters* request,
                              oxa::string8_t* page) noexcept override
    {
        *page =
            oxa::string8_t("<html><a href=\"" + std::string(request->falsePositiveLink.view()) + "\">open</a></html>");
        return oxa::result::Ok;
    }
};

struct FalsePositive
{
    std::u16string userId;
    std::string url;
    bool strict = false;

    // ElementsAre compares reports through this, field by field, so a wrong user or flag fails as
    // surely as a wrong URL.
    friend bool operator==(const FalsePositive&, const FalsePositive&) = default;
};

void PrintTo(const FalsePositive& report, std::ostream* stream)
{
    *stream << std::string(report.userId.begin(), report.userId.end()) << " \"" << report.url << "\""
            << (report.strict ? " strict" : "");
}

class FalsePositives final : public wz::host::HostObject<web_site_control::IVerdictFeedback>
{
public:
    oxa::result_t OnFalsePositive(const oxa::string16_t& userId, const oxa::string8_t& url,
                                  bool isStrictProhibitedResource) noexcept override
    {
        reports.push_back({std::u16string(userId.c_str()), std::string(url.view()), isStrictProhibitedResource});
        return oxa::result::Ok;
    }

    std::vector<FalsePositive> reports;
};

// The request filters of providers of the module's own making, whose block pages carry token links
// of the host's session-filter host.
class TokenLinks : public WebSiteControl
{
protected:
    void SetUp() override
    {
        WebSiteControl::SetUp();
        // With no feature on, the provider's request filter is the one that decides, and no
        // feature's filter can block the page first.
        Start(Features{});
        m_host->Pipeline().Service()->GetRegistrar(m_registrar.Receive());
        ASSERT_TRUE(m_registrar);
    }

    void TearDown() override
    {
        // The registered factories work with the fixture's analyzer, pages and feedback. They have
        // to go before the base class checks for leftover objects and unloads the module; the
        // three reference counts are read last, when nothing of the module can still hold them.
        for (const pipeline::RegistrationCookie& cookie : m_cookies) {
            EXPECT_EQ(m_registrar->UnregisterRequestFilter(cookie), oxa::result::Ok);
        }
        m_registrar.Reset();
        WebSiteControl::TearDown();
        EXPECT_EQ(m_analyzer.References(), 0);
        EXPECT_EQ(m_pages.References(), 0);
        EXPECT_EQ(m_feedback.References(), 0);
    }

    // A new provider's request filter, registered; the page that it gives `url`, and its link.
    std::string LinkOfANewProvider(const std::string& url)
    {
        const auto provider =
            Create<web_site_control::IFilterFactoryProvider>(web_site_control::FilterFactoryProviderClassId);
        const web_site_control::FilterOptions options;
        web_site_control::FilterServices services;
        services.verdictFeedback = &m_feedback;
        services.responseProvider = &m_pages;
        // The links are made for the session-filter host that the pipeline itself names, which is
        // how Check on such a link gets back to the filter.
        services.sessionFilterHost = m_host->Pipeline().Links().SessionFilterHost();
        oxa::objptr_t<pipeline::IRequestFilterFactory> factory;
        EXPECT_EQ(provider->CreateRequestFilterFactory(&options, &services, &m_analyzer, factory.Receive()),
                  oxa::result::Ok);
        const pipeline::FilterDescriptor descriptor{TokenFilter, 0, 1, {}};
        const pipeline::SslFilterBinding noTls;
        // An earlier provider's filter would answer first.
        for (const pipeline::RegistrationCookie& cookie : m_cookies) {
            EXPECT_EQ(m_registrar->UnregisterRequestFilter(cookie), oxa::result::Ok);
        }
        m_cookies.clear();
        // emplace_back adds the cookie in the call itself, so the registrar fills the stored one
        // and TearDown finds it there to unregister.
        EXPECT_EQ(m_registrar->RegisterRequestFilter(&descriptor, factory.Get(), &noTls, &m_cookies.emplace_back()),
                  oxa::result::Ok);
        const ExchangeReport blocked = Check(url);
        EXPECT_EQ(blocked.decision, (Decision{Side::Request, DecisionKind::Answer, TokenFilter}));
        return LinkOf(blocked.client.message.body);
    }

    DenyingAnalyzer m_analyzer;
    LinkPages m_pages;
    FalsePositives m_feedback;
    oxa::objptr_t<pipeline::IHttpFilterRegistrar> m_registrar;
    std::vector<pipeline::RegistrationCookie> m_cookies;
};

TEST_F(TokenLinks, CarryTheBlockedUrlAndItsFlagBack)
{
    // The URL itself holds "@", the character that separates the parts of the token's data, so the
    // test also shows that such a URL comes back whole.
    const std::string url = "http://www.example.org/user@host/page";
    const std::string link = LinkOfANewProvider(url);
    ASSERT_FALSE(link.empty());

    EXPECT_EQ(Check(link).link, oxa::result::Ok);

    EXPECT_THAT(m_feedback.reports, ElementsAre(FalsePositive{BrowserUser, url, true}));
}

TEST_F(TokenLinks, WithAChangedFlagReportNothing)
{
    const std::string link = LinkOfANewProvider("http://www.example.org/user@host/page");
    std::string data = FromBase64(TokenOf(link));
    // rfind, because the URL in the data has an "@" of its own. The flag is the character just
    // before the last one, '1' here because DenyingAnalyzer calls the page strictly prohibited.
    const std::size_t separator = data.rfind('@');
    ASSERT_NE(separator, std::string::npos);
    // Makes sure that the byte to change is the flag. If the layout were different, the changed
    // byte could be another one and the check would fail for a reason the test isn't about.
    ASSERT_EQ(data[separator - 1], '1');
    data[separator - 1] = '0';

    EXPECT_EQ(Check(WithToken(link, Base64(data))).link, CheckFailed);

    EXPECT_THAT(m_feedback.reports, IsEmpty());
}

// Each provider has a key of its own.
TEST_F(TokenLinks, FromAnotherProviderReportNothing)
{
    // The order matters: the second call unregisters the first provider's filter, so the link
    // followed below can reach the second provider alone.
    const std::string theirs = LinkOfANewProvider("http://www.example.org/theirs@page");
    const std::string ours = LinkOfANewProvider("http://www.example.org/ours");

    // The link is the second provider's and just the token is foreign. The token itself is intact,
    // so what fails is its check under another key.
    EXPECT_EQ(Check(WithToken(ours, TokenOf(theirs))).link, CheckFailed);

    EXPECT_THAT(m_feedback.reports, IsEmpty());
}

// --- Threads -----------------------------------------------------------------------------------

// Exchanges on several threads whose cloud answers come whenever they come: before a verdict, or
// after the body, or after the session went. Each page gets one verdict or one late action, never
// both, while the block pages' links are followed between other threads' exchanges.
TEST_F(WebSiteControl, AnswersThatRaceTheVerdictsGiveOneVerdictOrOneLateAction)
{
    Start({.siteBlocker = true, .harmful = true});
    wz::test::NameTheLocalZoneForThreads();
    constexpr int Threads = 4;
    constexpr int Rounds = 8;
    // Holds each thread until all four have arrived, so that their exchanges are likely to overlap
    // instead of running one after another.
    wz::test::Latch started(Threads);
    std::atomic<int> failedLinks{0};
    std::atomic<int> harmfulPages{0};
    std::atomic<int> prohibitedPages{0};
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int thread = 0; thread < Threads; ++thread) {
        threads.emplace_back([&, thread] {
            started.arrive_and_wait();
            for (int round = 0; round < Rounds; ++round) {
                // Even rounds take the harmful site and odd ones the prohibited site, and thread
                // and round make the URL unique: thread 2 in round 3 asks the prohibited site for
                // race/2/3. The sums below count on no URL coming twice.
                const std::string url = std::string(round % 2 == 0 ? HarmfulUrl : ProhibitedUrl) + "race/" +
                                        std::to_string(thread) + "/" + std::to_string(round);
                auto exchange = Begin(url);
                exchange->ClientEnds();
                exchange->ServerResponds(Page());
                exchange->ServerSends("<html>");
                exchange->ServerSends("</html>");
                exchange->ServerEnds();
                const ExchangeReport report = exchange->Report();
                // Ends the exchange before its link is followed, so a cloud answer still under way
                // has no exchange to come back to.
                exchange.reset();
                const std::string link = LinkOf(report.client.message.body);
                // A page that passed has no link to follow; its late action is counted after the
                // threads have ended.
                if (!report.decision) {
                    continue;
                }
                ++(round % 2 == 0 ? harmfulPages : prohibitedPages);
                auto followed = Begin(link);
                if (followed->Report().link != oxa::result::Ok) {
                    ++failedLinks;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Answers can still be under way when the threads are done. Without this wait the late actions
    // might be missing from the totals below.
    m_host->Cloud()->WaitUntilIdle();

    EXPECT_EQ(failedLinks.load(), 0);
    // 4 threads of 8 rounds make 32 pages, of which half, 16, go to each site.
    constexpr int Each = Threads * Rounds / 2;
    // Harmful pages: a block or a missed detection, each of its own URL.
    std::multiset<std::u16string> harmful;
    int missed = 0;
    for (const HarmfulEvent& event : m_host->harmfulEvents.Events()) {
        if (event.kind != HarmfulEventKind::Allowed) {
            harmful.insert(event.url);
            missed += event.kind == HarmfulEventKind::MissedDetection ? 1 : 0;
        }
    }
    // The two sizes together say that each URL has exactly one event: 16 in the multiset and 16 in
    // the set leave no room for a URL counted twice or left out. The sample gives the harmful site
    // one category, so a late page brings one missed detection, not two.
    EXPECT_EQ(harmful.size(), static_cast<std::size_t>(Each));
    EXPECT_EQ(std::set(harmful.begin(), harmful.end()).size(), static_cast<std::size_t>(Each));
    // What wasn't missed was blocked. With 5 missed out of 16, for example, the threads must have
    // counted 11 blocked harmful pages, and the browser must have been asked 5 times.
    EXPECT_EQ(static_cast<int>(harmful.size()) - missed, harmfulPages.load());
    EXPECT_THAT(m_host->browserContentBlocker.Blocks(), SizeIs(missed));
    // Prohibited pages: a blocked site or a missed detection, each of its own URL.
    std::multiset<std::string> prohibited;
    for (const wz::host::BlockedSite& site : m_host->blockedSites.Sites()) {
        // The blocked sites have 16-bit URLs and the dispatcher's requests 8-bit ones; narrowing
        // lets both go into one multiset.
        prohibited.insert(Narrow(site.url));
    }
    // Compared before the dispatcher's requests are added, because prohibitedPages counts just the
    // pages that got a verdict.
    EXPECT_EQ(static_cast<int>(prohibited.size()), prohibitedPages.load());
    for (const wz::host::BlockRequest& request : m_host->contentBlocker.Requests()) {
        prohibited.insert(request.url);
    }
    EXPECT_EQ(prohibited.size(), static_cast<std::size_t>(Each));
    EXPECT_EQ(std::set(prohibited.begin(), prohibited.end()).size(), static_cast<std::size_t>(Each));
}

} // namespace
