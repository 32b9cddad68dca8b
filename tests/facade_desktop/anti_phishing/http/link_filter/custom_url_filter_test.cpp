// The anti-phishing block page's link, registered with the stand-in pipeline's custom URLs and
// followed as a browser follows it: what reaches the white list, what the browser gets, and what
// a failing white list or message factory changes.
#include "facade_desktop/anti_phishing/http/link_filter/custom_url_filter.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/http_common.h"
#include "host/http_headers.h"
#include "host/http_pipeline.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_message_factory.h"
#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing/temporary_white_urls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace custom_url_processor = traffic_processing::protocollers::http::custom_url_processor;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_phishing::AnalysisResult;
using wz::anti_phishing::TemporaryWhiteUrlEntry;
using wz::anti_phishing_facade::DetectSource;
using wz::host::HeaderField;

// Follows a block page's link from its making to its effect. Link creates a filter for PageUrl
// with the verdict from BlockedBy and registers it with the pipeline, which gives back the link's
// text; Follow then requests that text as the browser would. The filter adds the page to
// FakeWhiteList and answers with a redirect to PageUrl. Tests read the exchange report, the list's
// entries and the error traces. The fixture's destructor checks that filters, memory and
// references are gone, so whatever a registered filter uses must outlive its registration.
constexpr std::uint32_t BrowserPid = 4100;
constexpr const char* PageUrl = "http://phishing.example.com/login";
constexpr auto WhiteListFailure = static_cast<oxa::result_t>(0x80000046U);

std::string Text(const oxa::string8_t& text)
{
    return std::string(text.view());
}

// Keeps what it is given, one entry per URL, unless told to refuse.
class FakeWhiteList final : public wz::host::HostObject<wz::anti_phishing::ITemporaryWhiteUrls>
{
public:
    oxa::result_t Contains(const oxa::string8_t& /*url*/, TemporaryWhiteUrlEntry* /*entry*/) noexcept override
    {
        // The filter is only expected to add. A lookup would get a failure here instead of a
        // made-up answer.
        return oxa::result::NotImplemented;
    }
    oxa::result_t Add(const oxa::string8_t& url, const TemporaryWhiteUrlEntry& entry) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        // Counted before the failure check, so a refused addition counts as well.
        ++adds;
        if (oxa::Failed(failure)) {
            return failure;
        }
        // The method is noexcept, so an exception from copying the text or growing the map would
        // end the test program; it becomes a result code instead.
        try {
            // Assignment replaces an earlier entry for the same URL: two additions of PageUrl give
            // adds == 2 and one entry.
            m_entries[Text(url)] = entry;
        } catch (...) {
            return oxa::result::OutOfMemory;
        }
        return oxa::result::Ok;
    }

    // Returns a copy taken under the lock, so a test can compare it while the list is free to
    // change.
    std::map<std::string, TemporaryWhiteUrlEntry> Entries() const
    {
        const std::lock_guard lock(m_mutex);
        return m_entries;
    }

    // Set it before the link is followed; Add reads it at each call.
    oxa::result_t failure = oxa::result::Ok;
    int adds = 0;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, TemporaryWhiteUrlEntry> m_entries;
};

// Fills in what the tests vary, the source and the target; the other fields keep the defaults of
// AnalysisResult.
AnalysisResult BlockedBy(DetectSource source, const char16_t* attackTarget = u"")
{
    AnalysisResult result;
    result.phishingDetected = 1;
    result.detectSource = source;
    result.attackTargetUrl = oxa::string16_t(attackTarget);
    return result;
}

class BlockPageLink : public ::testing::Test
{
protected:
    BlockPageLink()
    {
        m_pipeline.PublishIn(m_core.locator);
        // Taken after the members are built and the pipeline is published, so their own objects
        // belong to the baseline and only what a test adds counts as left over.
        m_objectsBefore = oxa::detail::ModuleObjectCount();
    }
    ~BlockPageLink() override
    {
        // The registered filters hold the white list and count as module objects, so they must go
        // before the three checks below.
        m_pipeline.Clear();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_core.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_whiteList.References(), 0);
    }

    // The link of a new filter for PageUrl blocked by `result`, made with `locator`.
    std::string Link(const AnalysisResult& result, oxa::IServiceLocator* locator)
    {
        // This reference ends with the method. From then on the registration alone keeps the
        // filter alive, until the pipeline is cleared.
        const auto filter =
            wz::anti_phishing::CreateCustomUrlFilter(locator, oxa::string8_t(PageUrl), result, &m_whiteList);
        oxa::objptr_t<custom_url_processor::IUrlFilterRegistry> registry;
        EXPECT_EQ(m_pipeline.Links().Processor()->GetRegistry(registry.Receive()), oxa::result::Ok);
        oxa::string8_t link;
        EXPECT_EQ(registry->RegisterFilter(filter.Get(), &link), oxa::result::Ok);
        return Text(link);
    }
    std::string Link(const AnalysisResult& result)
    {
        return Link(result, &m_core.locator);
    }

    wz::host::ExchangeReport Follow(const std::string& link)
    {
        wz::host::ClientRequest request;
        request.url = link;
        request.processId = BrowserPid;
        // The server's response is left empty, since a followed link is to be answered without the
        // server.
        return m_pipeline.Run(request, {}, wz::host::ServerResponse{}, {});
    }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_core.tracer.Records()) {
            // Only errors are collected, so traces of other levels do not disturb a test that
            // expects none.
            if (record.level == oxa::trace_level::Error) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    // Declared first and so destroyed last, after the pipeline whose filters refer to it. The
    // pipeline in turn stands below m_core, whose locator it uses.
    FakeWhiteList m_whiteList;
    wz::host::CoreServices m_core;
    wz::host::HttpPipeline m_pipeline{&m_core.locator, {}};
    std::int32_t m_objectsBefore = 0;
};

TEST_F(BlockPageLink, FollowingTheLinkWhiteListsThePageWithItsVerdictEachTime)
{
    const std::string link = Link(BlockedBy(DetectSource::Heuristic, u"http://bank.example.com/"));

    // The second round shows that a link is not used up by the first.
    for (int time = 0; time < 2; ++time) {
        const auto report = Follow(link);
        EXPECT_EQ(report.link, oxa::result::Ok);
        EXPECT_EQ(report.client.message.startLine, "HTTP/1.1 302 Found");
        // The redirect leads back to the blocked page itself, which by then is on the white list.
        EXPECT_THAT(report.client.message.fields, Contains(HeaderField{"Location", PageUrl}));
        EXPECT_FALSE(report.server.headerArrived);
    }

    EXPECT_EQ(m_whiteList.adds, 2);
    // One entry after two additions, with the verdict's source and target carried over unchanged.
    EXPECT_EQ(m_whiteList.Entries(),
              (std::map<std::string, TemporaryWhiteUrlEntry>{
                  {PageUrl, {DetectSource::Heuristic, oxa::string16_t(u"http://bank.example.com/")}}}));
    EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(BlockPageLink, APageTheCloudBlockedIsListedWithoutAttackTarget)
{
    EXPECT_EQ(Follow(Link(BlockedBy(DetectSource::Cloud))).link, oxa::result::Ok);

    EXPECT_EQ(m_whiteList.Entries(),
              (std::map<std::string, TemporaryWhiteUrlEntry>{{PageUrl, {DetectSource::Cloud, {}}}}));
}

// The user asked to open the page: the answer does not depend on the list.
TEST_F(BlockPageLink, ARefusingWhiteListIsTracedAndTheLinkStillAnswered)
{
    m_whiteList.failure = WhiteListFailure;

    const auto report = Follow(Link(BlockedBy(DetectSource::Database)));

    EXPECT_EQ(report.link, oxa::result::Ok);
    EXPECT_THAT(report.client.message.fields, Contains(HeaderField{"Location", PageUrl}));
    // The trace has the code in hexadecimal without a prefix: 0x80000046 becomes 80000046.
    EXPECT_THAT(Errors(), ElementsAre("AntiphishingManager::AddUrl failed: 80000046"));
}

TEST_F(BlockPageLink, WithoutAMessageFactoryTheLinkFailsButThePageIsListed)
{
    // Stands in front of the core locator and fails this one interface, so the filter can be made
    // but cannot build its answer.
    wz::host::ServiceLocator locator(&m_core.locator);
    locator.Fail(traffic_processing::protocollers::http::IHttpMessageFactory::Iid, oxa::result::NotFound);

    EXPECT_EQ(Follow(Link(BlockedBy(DetectSource::Database), &locator)).link, oxa::result::NotFound);

    // The entry is there although the answer failed, so the page is listed whether or not a
    // message can be made.
    EXPECT_EQ(m_whiteList.Entries(),
              (std::map<std::string, TemporaryWhiteUrlEntry>{{PageUrl, {DetectSource::Database, {}}}}));
    // The local locator ends with this test, before the fixture's destructor clears the pipeline.
    // The filter made with it has to go while it still exists.
    m_pipeline.Links().Clear();
}

// The session and link arguments are the host's: the filter answers the same for any.
TEST_F(BlockPageLink, TheHostsSessionAndLinkArgumentsChangeNothing)
{
    const auto filter = wz::anti_phishing::CreateCustomUrlFilter(&m_core.locator, oxa::string8_t(PageUrl),
                                                                 BlockedBy(DetectSource::Cloud), &m_whiteList);
    oxa::Object<wz::host::RequestHeader, oxa::SimpleObjectFactory>* made = nullptr;
    const oxa::result_t created = oxa::CreateSimpleObject<wz::host::RequestHeader>(
        nullptr, &made, wz::host::RequestLine{"http://wz-link.example.com/x", "GET", "HTTP/1.1"},
        wz::host::HeaderFields{});
    // Adopt takes over the reference that the creation gave, without adding one. A failed creation
    // gives a null pointer, which the assertion below stops at.
    const auto request = oxa::objptr_t<traffic_processing::protocollers::http::IRequestMessageHeader>::Adopt(
        oxa::Succeeded(created) ? made : nullptr);
    ASSERT_TRUE(request);
    const oxa::string8_t someLink("http://wz-link.example.com/other");
    struct Case
    {
        oxa::IObject* session;
        const oxa::string8_t* link;
    };
    // The first case passes nulls. The second passes a real object as the session and a link that
    // differs from the request's URL.
    for (const Case& testCase : {Case{nullptr, nullptr}, Case{request.Get(), &someLink}}) {
        oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessage> response;
        EXPECT_EQ(filter->OnLinkRequested(testCase.session, testCase.link, request.Get(), response.Receive()),
                  oxa::result::Ok);
        EXPECT_TRUE(response);
    }
    // One addition for each of the two calls, so neither case skips the list.
    EXPECT_EQ(m_whiteList.adds, 2);
}

TEST_F(BlockPageLink, AFilterNeedsAWhiteListAndMemory)
{
    EXPECT_THROW(wz::anti_phishing::CreateCustomUrlFilter(&m_core.locator, oxa::string8_t(PageUrl),
                                                          BlockedBy(DetectSource::Cloud), nullptr),
                 oxa::CreateInstanceException);

    // The null list and the failed allocation surface as the same exception, and the last check
    // shows that the second attempt keeps no reference to the list.
    m_core.allocator.FailRequest(1);
    EXPECT_THROW(wz::anti_phishing::CreateCustomUrlFilter(&m_core.locator, oxa::string8_t(PageUrl),
                                                          BlockedBy(DetectSource::Cloud), &m_whiteList),
                 oxa::CreateInstanceException);
    EXPECT_EQ(m_whiteList.References(), 0);
}

TEST_F(BlockPageLink, AnswersOnlyItsOwnInterface)
{
    const auto filter = wz::anti_phishing::CreateCustomUrlFilter(&m_core.locator, oxa::string8_t(PageUrl),
                                                                 BlockedBy(DetectSource::Cloud), &m_whiteList);
    for (const oxa::iid_t iid : {oxa::iid_t{0}, custom_url_processor::IUrlFilter::Iid}) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(filter->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(found.Get(), filter.Get());
    }
    // Starts as a non-null pointer, so the null found afterwards must have been written by the
    // refused query.
    void* found = &m_core;
    EXPECT_EQ(filter->QueryInterface(custom_url_processor::ISessionFilter::Iid, &found), oxa::result::NoInterface);
    EXPECT_EQ(found, nullptr);
}

} // namespace
