// The false-positive links of web site control block pages, made with the stand-in host's custom
// URLs and followed as a browser follows them: what reaches the feature's feedback, what the
// browser gets, and what a bad token, an unknown client or a failing report changes.
#include "facade_desktop/web_site_control_facade/links/block_page_links.h"
#include "facade_desktop/web_site_control_facade/links/encryption_service.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/http_common.h"
#include "host/http_pipeline.h"
#include "host/process_monitor.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/base64_text.h"
#include "traffic_processing/custom_url_processor.h"
#include "wz/web_site_control/verdict_feedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace custom_url_processor = traffic_processing::protocollers::http::custom_url_processor;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::CustomUrlStep;
using wz::host::HeaderField;
using wz::web_site_control::EncryptionService;

constexpr std::uint32_t BrowserPid = 4100;
constexpr std::uint32_t UnknownPid = 4200;
constexpr const char* BrowserUser = "S-1-5-21-1-2-3-1001";
// Differs from BrowserUser, so a report shows whether its user came from the page or from the
// process that followed the link.
constexpr const char16_t* PageUser = u"S-1-5-21-7-8-9-1002";
// The @ in the path matters: a token's text also puts an @ before its check value, so a decoder
// that cut at the first @ would lose part of this URL.
constexpr const char* PageUrl = "http://prohibited.example.com/a@b?c=1";
constexpr auto FeedbackFailure = static_cast<oxa::result_t>(0x80000046U);
constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);

// S-1-5-21-1-2-3-1001: revision, sub-authority count, authority 5, then the sub-authorities in
// little-endian order.
constexpr std::array<std::uint8_t, 28> BrowserSid = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0,    0, 1, 0,
                                                     0, 0, 2, 0, 0, 0, 3, 0, 0,  0, 0xE9, 3, 0, 0};

std::string Text(const oxa::string8_t& text)
{
    return std::string(text.view());
}

// Cuts each UTF-16 unit to one char, which is right only for ASCII text such as SIDs.
std::string Narrow(const oxa::string16_t& text)
{
    return std::string(text.begin(), text.end());
}

struct Report
{
    std::string userId;
    std::string url;
    bool isStrictProhibitedResource = false;

    friend bool operator==(const Report&, const Report&) = default;
    // GoogleTest prints mismatched reports with this operator.
    friend std::ostream& operator<<(std::ostream& stream, const Report& report)
    {
        return stream << report.userId << " " << report.url << " " << report.isStrictProhibitedResource;
    }
};

// Keeps the reports it receives and answers each with the code set in `failure`. The mutex covers
// the list, but tests write `failure` without it, so set that before following a link.
class RecordingFeedback final : public wz::host::HostObject<wz::web_site_control::IVerdictFeedback>
{
public:
    oxa::result_t OnFalsePositive(const oxa::string16_t& userId, const oxa::string8_t& url,
                                  bool isStrictProhibitedResource) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        // Stored before the failure is returned, so a test can see that a refused report did
        // arrive.
        m_reports.push_back({Narrow(userId), Text(url), isStrictProhibitedResource});
        return failure;
    }

    // Returns a copy taken under the lock, so matchers can walk it while no lock is held.
    std::vector<Report> Reports() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reports;
    }

    oxa::result_t failure = oxa::result::Ok;

private:
    mutable std::mutex m_mutex;
    std::vector<Report> m_reports;
};

wz::host::ProcessTable Browser()
{
    wz::host::ProcessRecord browser;
    browser.processId = BrowserPid;
    browser.uniqueId = 1;
    browser.imageFileName = u"C:\\browser\\browser.exe";
    // The SID bytes and BrowserUser must name the same user: the last sub-authority is E9 03 00
    // 00, that is 0x3E9 or 1001, the end of the text.
    browser.userSid.assign(BrowserSid.begin(), BrowserSid.end());
    return {browser};
}

class BlockPageLinks : public ::testing::Test
{
protected:
    BlockPageLinks()
    {
        m_pipeline.PublishIn(m_core.locator);
        m_core.locator.Publish<app_ctrl::IProcessMonitor>(m_monitor.Get());
        // Counted after the pipeline and the monitor are in place, so the baseline includes their
        // objects and the later comparison shows only what a test left behind.
        m_objectsBefore = oxa::detail::ModuleObjectCount();
    }
    ~BlockPageLinks() override
    {
        // The link maker and the pipeline's registrations hold module objects and the feedback, so
        // both go before the counts are compared.
        m_linkMaker.Reset();
        m_pipeline.Clear();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_core.allocator.LiveBlocks(), 0U);
        // The feedback is a plain member of the fixture, so a reference still held here would
        // outlive the object it points to.
        EXPECT_EQ(m_feedback.References(), 0);
    }

    // Makes a link through the URL filter registry. The user is fixed when the link is built,
    // unlike in TokenLink, which passes no user at all.
    std::string PageLink(std::uint8_t isStrictProhibitedResource)
    {
        oxa::objptr_t<custom_url_processor::IUrlFilterRegistry> registry;
        EXPECT_EQ(m_pipeline.Links().Processor()->GetRegistry(registry.Receive()), oxa::result::Ok);
        return Text(wz::web_site_control::BuildBlockPageLink(&m_core.locator, oxa::string16_t(PageUser),
                                                             oxa::string8_t(PageUrl), *registry, &m_feedback,
                                                             isStrictProhibitedResource));
    }

    // Registers the session filter of one filter factory, reporting to `feedback`.
    void RegisterSessionFilter(wz::web_site_control::IVerdictFeedback* feedback)
    {
        // The result is kept in m_linkMaker, which TokenLink and LinkWithToken dereference, so
        // this must run before either of them.
        m_linkMaker = wz::web_site_control::RegisterSessionFilter(
            &m_core.locator, *m_pipeline.Links().SessionFilterHost(),
            oxa::objptr_t<wz::web_site_control::IVerdictFeedback>(feedback), m_encryption);
    }

    std::string TokenLink(std::uint8_t isStrictProhibitedResource)
    {
        return Text(wz::web_site_control::BuildTokenLink(oxa::string8_t(PageUrl), *m_encryption,
                                                         isStrictProhibitedResource, *m_linkMaker));
    }

    // A link of the session filter that carries `token` as it stands.
    std::string LinkWithToken(const std::string& token)
    {
        // Goes straight to the link maker without encoding anything, which lets a test send a
        // token that m_encryption would not produce.
        oxa::string8_t link;
        EXPECT_EQ(m_linkMaker->MakeLink(oxa::string8_t(PageUrl), oxa::string8_t(token), &link), oxa::result::Ok);
        return Text(link);
    }

    // Sends a request for the link as the given process, with empty bodies and a default server
    // response. In the report, `link` is what the link's handler answered, and it is empty if no
    // handler took the request.
    wz::host::ExchangeReport Follow(const std::string& link, std::uint32_t processId = BrowserPid)
    {
        wz::host::ClientRequest request;
        request.url = link;
        request.processId = processId;
        return m_pipeline.Run(request, {}, wz::host::ServerResponse{}, {});
    }

    std::vector<std::string> TracesAt(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_core.tracer.Records()) {
            // Matches this one level exactly; more or less severe records are left out.
            if (record.level == level) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    // Members are destroyed in reverse order, so the feedback outlives the pipeline and the link
    // maker that may refer to it. The core must likewise stay ahead of the pipeline, which is
    // given the address of its locator.
    RecordingFeedback m_feedback;
    wz::host::CoreServices m_core;
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor =
        wz::host::CreateProcessMonitor(std::make_shared<const wz::host::ProcessTable>(Browser()));
    wz::host::HttpPipeline m_pipeline{&m_core.locator, {}};
    std::shared_ptr<const EncryptionService> m_encryption = std::make_shared<const EncryptionService>();
    oxa::objptr_t<custom_url_processor::ILinkMaker> m_linkMaker;
    std::int32_t m_objectsBefore = 0;
};

// A followed link is answered with a redirect to the page's own URL, and the request must not
// reach the server: the browser asks for the page itself in a second request.
void ExpectSentOnToThePage(const wz::host::ExchangeReport& report)
{
    EXPECT_EQ(report.link, oxa::result::Ok);
    EXPECT_EQ(report.client.message.startLine, "HTTP/1.1 302 Found");
    EXPECT_THAT(report.client.message.fields, Contains(HeaderField{"Location", PageUrl}));
    EXPECT_FALSE(report.server.headerArrived);
}

TEST_F(BlockPageLinks, APageLinkReportsThePagesUserEachTimeItIsFollowed)
{
    const std::string link = PageLink(1);

    for (int time = 0; time < 2; ++time) {
        ExpectSentOnToThePage(Follow(link));
    }

    // Follow runs as the browser's process, yet the page's user is expected, because this kind of
    // link carries the user it was built with.
    const Report expected{Narrow(oxa::string16_t(PageUser)), PageUrl, true};
    EXPECT_THAT(m_feedback.Reports(), ElementsAre(expected, expected));
}

// The user is told that the report was not taken rather than sent on as if it had been.
TEST_F(BlockPageLinks, APageLinkWhoseReportFailsAnswersTheFailure)
{
    m_feedback.failure = FeedbackFailure;

    const auto report = Follow(PageLink(0));

    // The feedback's own code comes back unchanged as the link's answer, and no redirect is sent.
    EXPECT_EQ(report.link, FeedbackFailure);
    EXPECT_FALSE(report.client.headerArrived);
    EXPECT_THAT(m_feedback.Reports(), ElementsAre(Report{Narrow(oxa::string16_t(PageUser)), PageUrl, false}));
}

TEST_F(BlockPageLinks, APageLinkNeedsFeedbackAndTheRegistry)
{
    oxa::objptr_t<custom_url_processor::IUrlFilterRegistry> registry;
    ASSERT_EQ(m_pipeline.Links().Processor()->GetRegistry(registry.Receive()), oxa::result::Ok);
    // Missing feedback is a failed check, while a refusal by the host, tested below, is a
    // different exception that carries the host's code.
    EXPECT_THROW(wz::web_site_control::BuildBlockPageLink(&m_core.locator, oxa::string16_t(PageUser),
                                                          oxa::string8_t(PageUrl), *registry, nullptr, 0),
                 oxa::CheckFailedException);

    m_pipeline.Links().Fail(CustomUrlStep::UrlFilterRegistration, HostFailure);
    try {
        PageLink(0);
        // Reached only if nothing was thrown; without it the test would pass when the refusal is
        // ignored.
        ADD_FAILURE() << "a refused registration made a link";
    } catch (const oxa::CheckResultFailedException& refused) {
        EXPECT_EQ(refused.Code(), HostFailure);
    }
    // A refused registration must leave neither a link in the host nor a reference to the
    // feedback.
    EXPECT_EQ(m_pipeline.Links().LinkCount(), 0U);
    EXPECT_EQ(m_feedback.References(), 0);
}

// The parameter is the strict flag that goes into the token.
class TokenLinks : public BlockPageLinks, public ::testing::WithParamInterface<std::uint8_t>
{};

// The user is the one who runs the process that followed the link, whoever the page was made for.
TEST_P(TokenLinks, ReportTheFollowersUserWithTheUrlAndTheFlagEachTime)
{
    RegisterSessionFilter(&m_feedback);
    const std::string link = TokenLink(GetParam());

    // The second round shows that a token is not used up by its first report.
    for (int time = 0; time < 2; ++time) {
        ExpectSentOnToThePage(Follow(link));
    }

    const Report expected{BrowserUser, PageUrl, GetParam() != 0};
    EXPECT_THAT(m_feedback.Reports(), ElementsAre(expected, expected));
}

INSTANTIATE_TEST_SUITE_P(Flags, TokenLinks, ::testing::Values(std::uint8_t{0}, std::uint8_t{1}));

// Builds tokens that each break one rule and expects the same code for all of them, with no
// report. The text inside a token is the URL, the flag digit, an @ and a check value computed over
// the URL and the digit.
TEST_F(BlockPageLinks, AChangedOrForeignTokenReportsNothingAndAnswersTheDecodersCode)
{
    RegisterSessionFilter(&m_feedback);
    const std::string token = Text(m_encryption->Encode({oxa::string8_t(PageUrl), 0}));
    std::string oneCharacterChanged = token;
    // The replacement depends on the character found, so the token really changes: an A becomes B
    // and anything else becomes A.
    oneCharacterChanged[3] = oneCharacterChanged[3] == 'A' ? 'B' : 'A';
    // Computed over the URL with flag 0 and then attached to the text with flag 1, so the token is
    // well formed but its check value belongs to another flag.
    const std::string checkValue =
        Text(m_encryption->ComputeTokenCheckValue(oxa::string8_t(std::string(PageUrl) + "0")));
    std::string flagChanged = std::string(PageUrl) + "1@";
    flagChanged += checkValue;
    flagChanged = wz::test::Base64(flagChanged);
    // The check value does belong to the empty text before the @, so a matching value alone must
    // not be enough to accept a token.
    const std::string emptyText =
        wz::test::Base64("@" + Text(m_encryption->ComputeTokenCheckValue(oxa::string8_t(""))));
    // A second service made in the same way: its tokens are well formed, but only the service that
    // made a token may accept it.
    const EncryptionService otherProvider;
    const std::string foreign = Text(otherProvider.Encode({oxa::string8_t(PageUrl), 0}));
    // The unchanged token is accepted first, which shows that the refusals below come from the
    // changes and not from the set-up. Its report is the one that the final count still expects.
    ASSERT_EQ(Follow(LinkWithToken(token)).link, oxa::result::Ok);
    ASSERT_EQ(m_feedback.Reports().size(), 1U);

    // Besides the tokens built above, the list holds the good token with base64 padding added,
    // which must be refused too, and an empty token.
    for (const std::string& bad : {oneCharacterChanged, flagChanged, token + "==", std::string(), emptyText, foreign}) {
        EXPECT_EQ(Follow(LinkWithToken(bad)).link, oxa::result::UnknownException) << bad;
    }
    EXPECT_EQ(m_feedback.Reports().size(), 1U);
}

TEST_F(BlockPageLinks, ALinkFollowedByAnUnknownProcessReportsNothing)
{
    RegisterSessionFilter(&m_feedback);

    const auto report = Follow(TokenLink(1), UnknownPid);

    // The process monitor has no record of this process, so there is no user to report for. The
    // lookup's code becomes the link's answer and the browser is not redirected.
    EXPECT_EQ(report.link, oxa::result::NotFound);
    EXPECT_FALSE(report.client.headerArrived);
    EXPECT_THAT(m_feedback.Reports(), IsEmpty());
}

// A false positive the feature cannot take is no reason to keep the user from the page.
TEST_F(BlockPageLinks, ATokenLinkWhoseReportFailsStillSendsTheBrowserOn)
{
    RegisterSessionFilter(&m_feedback);
    m_feedback.failure = FeedbackFailure;

    // Unlike a page link, which answers the failure itself, a token link still redirects.
    ExpectSentOnToThePage(Follow(TokenLink(0)));

    EXPECT_THAT(m_feedback.Reports(), ElementsAre(Report{BrowserUser, PageUrl, false}));
    // The failure shows only in this trace. The whole text is compared, and its number is
    // FeedbackFailure in hexadecimal, so the two must change together.
    EXPECT_THAT(TracesAt(oxa::trace_level::Info),
                Contains("m_verdictFeedback->OnFalsePositive failed with code 80000046"));
}

TEST_F(BlockPageLinks, ASessionFilterWithoutFeedbackAnswersEveryLinkWithAFailedCheck)
{
    // Registering without feedback succeeds; the missing object is noticed only when a link is
    // followed.
    RegisterSessionFilter(nullptr);

    const auto report = Follow(TokenLink(1));

    // The failed check reaches the host as a result code, not as an exception, and no redirect is
    // sent.
    EXPECT_EQ(report.link, oxa::result::UnknownException);
    EXPECT_FALSE(report.client.headerArrived);
}

// Releasing the link maker is all a factory does to end its filter's registration.
TEST_F(BlockPageLinks, TheSessionFilterLivesAsLongAsItsLinkMaker)
{
    RegisterSessionFilter(&m_feedback);
    const std::string link = TokenLink(0);
    // Proves that the registration adds module objects, without which the equal counts after the
    // release would show nothing.
    EXPECT_GT(oxa::detail::ModuleObjectCount(), m_objectsBefore);

    m_linkMaker.Reset();

    EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
    EXPECT_EQ(m_feedback.References(), 0);
    // No value means that no handler took the request, which differs from a handler that answered
    // with a failure code.
    EXPECT_FALSE(Follow(link).link.has_value());
    EXPECT_THAT(m_feedback.Reports(), IsEmpty());
}

TEST_F(BlockPageLinks, ARefusedRegistrationOrLinkThrowsTheHostsCode)
{
    m_pipeline.Links().Fail(CustomUrlStep::SessionFilterRegistration, HostFailure);
    try {
        RegisterSessionFilter(&m_feedback);
        ADD_FAILURE() << "a refused registration gave a link maker";
    } catch (const oxa::CheckResultFailedException& refused) {
        EXPECT_EQ(refused.Code(), HostFailure);
    }
    // The refused attempt must free whatever it had created before the host said no.
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);

    // Setting Ok lifts the failure; otherwise the next registration would be refused as well and
    // link making would not be reached.
    m_pipeline.Links().Fail(CustomUrlStep::SessionFilterRegistration, oxa::result::Ok);
    RegisterSessionFilter(&m_feedback);
    m_pipeline.Links().Fail(CustomUrlStep::LinkMaking, HostFailure);
    try {
        // Here the registration stands and only the making of the link fails, so the exception
        // comes from BuildTokenLink.
        TokenLink(0);
        ADD_FAILURE() << "a refused link was made";
    } catch (const oxa::CheckResultFailedException& refused) {
        EXPECT_EQ(refused.Code(), HostFailure);
    }
}

TEST_F(BlockPageLinks, TheUserOfAProcessIsItsSidText)
{
    EXPECT_EQ(Narrow(wz::web_site_control::UserIdFromProcessId(BrowserPid, m_monitor.Get())), BrowserUser);
    // Without a monitor the lookup cannot start, which is a failed check; a process that the
    // monitor does not know gives NotFound instead, the code that a followed link answers for such
    // a client.
    EXPECT_THROW(wz::web_site_control::UserIdFromProcessId(BrowserPid, nullptr), oxa::CheckFailedException);
    try {
        wz::web_site_control::UserIdFromProcessId(UnknownPid, m_monitor.Get());
        ADD_FAILURE() << "an unknown process has a user";
    } catch (const oxa::CheckResultFailedException& unknown) {
        EXPECT_EQ(unknown.Code(), oxa::result::NotFound);
    }
}

} // namespace
