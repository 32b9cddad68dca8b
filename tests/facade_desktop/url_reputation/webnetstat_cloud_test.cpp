// The cloud strategy over the statistics client, driven directly through ICloudStrategy: what the
// client is asked to post and cancel, and the one end that the strategy's handler hears, however
// the lookup goes.
#include "facade_desktop/url_reputation/webnetstat_cloud.h"
#include "internal/oxa/exception.h"
#include "tests/support/fake_object.h"
#include "url_reputation_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace wz::tests;
using wz::url_reputation::BatchRequest;
using wz::url_reputation::internal::ICloudNotificationHandler;
using wz::url_reputation::internal::ICloudRequestControl;
using wz::url_reputation::internal::ICloudStrategy;
using wz::url_reputation::internal::UrlInfo;
using wz::url_reputation::internal::UrlInfos;
using wz::url_reputation::internal::WebnetstatCloud;

constexpr auto PostFailure = static_cast<oxa::result_t>(0x8000006CU);
constexpr const char16_t* Url = u"http://malware.example.com/";
constexpr const char* CloudUrl = "http://malware.example.com/";

enum class Heard : std::uint8_t
{
    Response,
    Failure,
    Cancellation,
};

struct HandlerEnd
{
    Heard heard;
    std::vector<UrlInfo> answers;
    oxa::result_t code = oxa::result::Ok;

    friend bool operator==(const HandlerEnd&, const HandlerEnd&) = default;
    friend void PrintTo(const HandlerEnd& end, std::ostream* out)
    {
        *out << "{heard " << static_cast<int>(end.heard) << ", " << end.answers.size() << " answers, code 0x"
             << std::hex << static_cast<std::uint32_t>(end.code) << std::dec << '}';
    }
};

HandlerEnd Failure(oxa::result_t code)
{
    return {Heard::Failure, {}, code};
}
HandlerEnd Cancellation()
{
    return {Heard::Cancellation, {}};
}

// The request machinery's side of one lookup: records every end it hears.
class RecordingHandler final : public wz::test::FakeObject<ICloudNotificationHandler>
{
public:
    void HandleCloudResponse(const UrlInfos& answers) override
    {
        Record({Heard::Response, {answers.begin(), answers.end()}});
    }
    void HandleCloudFailure(oxa::result_t code) override
    {
        Record(Failure(code));
    }
    void HandleCloudCancellation() override
    {
        Record(Cancellation());
    }

    std::vector<HandlerEnd> Ends() const
    {
        const std::lock_guard lock(m_mutex);
        return m_ends;
    }

private:
    void Record(HandlerEnd end)
    {
        const std::lock_guard lock(m_mutex);
        m_ends.push_back(std::move(end));
    }

    mutable std::mutex m_mutex;
    std::vector<HandlerEnd> m_ends;
};

BatchRequest Batch(const char16_t* url)
{
    BatchRequest request;
    request.urls.push_back(url);
    return request;
}

UrlInfo MalwareInfo()
{
    UrlInfo info;
    info.known = true;
    info.rating = static_cast<std::uint32_t>(wz::url_reputation::reputation::Verdict::Bad);
    info.isMalware = true;
    return info;
}

class CloudStrategy : public UrlReputationTest
{
protected:
    ~CloudStrategy() override
    {
        // Every lookup lets go of its handler once it has told it its end.
        EXPECT_EQ(m_handler.References(), 0U);
    }

    oxa::objptr_t<ICloudRequestControl> Request(RecordingHandler& handler, const char16_t* url = Url)
    {
        return static_cast<ICloudStrategy&>(m_strategy).Request(Batch(url), &handler);
    }

    std::size_t ErrorTraces() const
    {
        return m_host.TracesAt(oxa::trace_level::Error).size();
    }

    RecordingHandler m_handler;
    WebnetstatCloud m_strategy{&m_host.core.locator, oxa::objptr_t<webnetstat::IWebNetStat2>(&m_host.cloud)};
};

// The answer has taken the lookup from the client: nothing is left to cancel there.
TEST_F(CloudStrategy, CancelAfterTheAnswerLeavesTheClientAlone)
{
    m_host.cloud.Add(CloudUrl, UrlEntry{webnetstat::rating_color::Bad, true, false});
    m_host.cloud.Hold(true);
    auto control = Request(m_handler);

    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    control->Cancel();
    control.Reset();

    EXPECT_THAT(m_host.cloud.Posted(), ElementsAre(PostedLookup{"", {CloudUrl}}));
    EXPECT_EQ(m_host.cloud.Cancels(), 0U);
    EXPECT_THAT(m_handler.Ends(), ElementsAre(HandlerEnd{Heard::Response, {MalwareInfo()}}));
}

// The client lets go of the cancelled lookup inside Cancel, so the last release is the
// strategy's caller's, and the lookup ends as cancelled.
TEST_F(CloudStrategy, CancelTwiceReachesTheClientOnce)
{
    m_host.cloud.Hold(true);
    auto control = Request(m_handler);

    control->Cancel();
    control->Cancel();
    EXPECT_EQ(m_host.cloud.Cancels(), 1U);
    EXPECT_THAT(m_handler.Ends(), IsEmpty());

    control.Reset();
    EXPECT_THAT(m_handler.Ends(), ElementsAre(Cancellation()));
}

TEST_F(CloudStrategy, ALookupTheClientDropsEndsAsCancelled)
{
    m_host.cloud.Hold(true);
    Request(m_handler);

    m_host.cloud.DropOldest();

    EXPECT_THAT(m_handler.Ends(), ElementsAre(Cancellation()));
}

// A repeated answer for the same lookup finds nobody to tell.
TEST_F(CloudStrategy, TheHandlerHearsOneAnswer)
{
    m_host.cloud.Hold(true);
    auto control = Request(m_handler);
    oxa::objptr_t<webnetstat::IWebNetStatResponseNotify> notify;
    ASSERT_EQ(control->QueryInterface(webnetstat::IWebNetStatResponseNotify::Iid, notify.ReceiveObject()),
              oxa::result::Ok);
    ASSERT_TRUE(m_host.cloud.AnswerOldest());

    webnetstat::WebNetStatURLsResponse again;
    again.items.push_back(RecordOf(CloudUrl, UrlEntry{webnetstat::rating_color::Good}));
    oxa::SerObjHolder answer;
    Fill(answer, again);
    const std::size_t tracesBefore = ErrorTraces();
    EXPECT_EQ(notify->OnResponse(&answer), oxa::result::Ok);
    EXPECT_EQ(ErrorTraces(), tracesBefore + 1);

    const auto ends = m_handler.Ends();
    ASSERT_EQ(ends.size(), 1U);
    EXPECT_EQ(ends[0].heard, Heard::Response);
}

struct FaultyAnswerCase
{
    const char* name;
    std::function<void(oxa::SerObjHolder&)> fill;
};

// An answer that does not fit is a failure of the lookup, traced, and not a response, however few
// answers it holds.
TEST_F(CloudStrategy, AnAnswerThatDoesNotFitIsAFailure)
{
    const std::vector<FaultyAnswerCase> cases{
        {"NoRecord", [](oxa::SerObjHolder& /*holder*/) {}},
        {"AnotherRecord",
         [](oxa::SerObjHolder& holder) {
             webnetstat::WebNetStatURLsRequest other;
             other.urls.push_back(CloudUrl);
             Fill(holder, other);
         }},
        {"NoItems", [](oxa::SerObjHolder& holder) { Fill(holder, webnetstat::WebNetStatURLsResponse{}); }},
        {"ColourOutsideTheTable",
         [](oxa::SerObjHolder& holder) {
             webnetstat::WebNetStatURLsResponse answer;
             answer.items.push_back(RecordOf(CloudUrl, UrlEntry{7}));
             Fill(holder, answer);
         }},
    };
    m_host.cloud.Hold(true);
    for (const FaultyAnswerCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        RecordingHandler handler;
        auto control = Request(handler);
        oxa::SerObjHolder answer;
        testCase.fill(answer);
        const std::size_t tracesBefore = ErrorTraces();

        m_host.cloud.AnswerOldestWith(answer);
        control->Cancel();
        control.Reset();

        EXPECT_THAT(handler.Ends(), ElementsAre(Failure(oxa::result::UnknownException)));
        EXPECT_EQ(ErrorTraces(), tracesBefore + 1);
        EXPECT_EQ(m_host.cloud.Cancels(), 0U);
        EXPECT_EQ(handler.References(), 0U);
    }
}

TEST_F(CloudStrategy, AFailedPostThrowsItsCodeAndTellsNobody)
{
    m_host.cloud.FailPosts(PostFailure);

    try {
        Request(m_handler);
        ADD_FAILURE() << "a failed post was taken for a lookup under way";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), PostFailure);
    }

    EXPECT_THAT(m_handler.Ends(), IsEmpty());
}

// The record to post is made before the lookup that holds the handler: wherever the start runs
// out of memory, the caller gets the failure, and no cancellation follows it.
TEST_F(CloudStrategy, AStartThatRunsOutOfMemoryTellsNobody)
{
    const std::uint32_t before = m_host.core.allocator.Requests();
    Request(m_handler).Reset();
    const std::uint32_t requests = m_host.core.allocator.Requests() - before;
    ASSERT_GT(requests, 0U);

    for (std::uint32_t failing = 1; failing <= requests; ++failing) {
        SCOPED_TRACE(failing);
        RecordingHandler handler;
        m_host.core.allocator.FailRequest(failing);

        EXPECT_ANY_THROW(Request(handler));

        EXPECT_THAT(handler.Ends(), IsEmpty());
        EXPECT_EQ(handler.References(), 0U);
    }
    m_host.core.allocator.FailRequest(0);
    EXPECT_EQ(m_host.cloud.Posted().size(), 1U);
}

} // namespace
