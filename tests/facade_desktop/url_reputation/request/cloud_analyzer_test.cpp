// The synchronous analyzer over fake strategies, and the waiting notifier under it: a call returns
// the answer, throws the request's failure, or after its time-out cancels and leaves the answer
// alone; the notifier keeps the first end it hears, or the failure to keep it.
#include "facade_desktop/url_reputation/request/response_handler.h"
#include "request_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace wz::tests;
using ::testing::ElementsAre;
using wz::url_reputation::internal::BatchResponse;
using wz::url_reputation::internal::ResponseHolder;
using wz::url_reputation::internal::detail::ResponseHandler;

constexpr oxa::result_t LookupFailure = static_cast<oxa::result_t>(0x8000004CU);
// The wait then only looks whether an end has already come and does not block.
constexpr std::uint32_t NoTime = 0;
// Long enough never to run out in a test that answers.
constexpr std::uint32_t AMinute = 60'000;
constexpr const char* UnexpectedResponse = "Synchronous URL reputation analyzer received an unexpected response";

constexpr const char16_t* A = u"http://a.example.com/";
constexpr const char16_t* B = u"http://b.example.com/";

// Different from the cloud's answer for the same URL, so a comparison also tells which strategy it
// came from.
UrlInfo CachedA()
{
    return Known(2, {42});
}
UrlInfo CloudA()
{
    return Known(3);
}
UrlInfo CloudB()
{
    return Known(1, {7, 7});
}
// What the caller's record holds before the call.
UrlInfo Untouched()
{
    // Equal to none of the answers above, so any write to the caller's record shows.
    return Known(9, {9});
}

// Gives Ok when nothing was thrown. Only the exception that carries a result code is caught; any
// other one leaves the function and fails the test.
oxa::result_t CodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const oxa::CheckResultFailedException& failure) {
        return failure.Code();
    }
    return oxa::result::Ok;
}

class CloudAnalyzer : public ::testing::Test
{
protected:
    CloudAnalyzer()
    {
        m_host.cloud->lookups.Know(A, CloudA());
        m_host.cloud->lookups.Know(B, CloudB());
    }

    // The untimed calls, each bounded by the test should a fault keep it waiting.
    UrlInfo Analyze(const char16_t* url)
    {
        return WithinAMinute([&] { return m_analyzer->Analyze(oxa::string16_t(url)); });
    }
    UrlInfos AnalyzeBatch(const wz::url_reputation::BatchRequest& request)
    {
        return WithinAMinute([&] { return m_analyzer->AnalyzeBatch(request); });
    }

    // Answers the first cloud lookup from another thread once it is pending.
    std::jthread AnswerLater()
    {
        // Set on the calling thread before the other one starts, so the lookup made next is sure
        // to stay pending.
        m_host.cloud->lookups.ReplyWith(Reply::Later);
        // The caller has to keep the returned thread in a variable. A discarded one would be
        // joined at once and wait for a lookup that nobody has started yet.
        return std::jthread([this] {
            m_host.cloud->lookups.WaitForPending(1);
            m_host.cloud->lookups.AnswerOldest();
        });
    }

    // First of the members and so destroyed last, after the analyzer and the host have let go of
    // their objects.
    ObjectsBack m_objects;
    RequestHost m_host;
    oxa::objptr_t<wz::url_reputation::internal::ICloudAnalyzer> m_analyzer = m_host.Analyzer();
};

TEST_F(CloudAnalyzer, AnswersFromTheCacheAtOnce)
{
    m_host.cache->lookups.Know(A, CachedA());
    // Had a call gone on to the cloud, it would stay waiting there and Pending would not be 0. The
    // batch names the same URL twice and gets an answer for each place.
    m_host.cloud->lookups.ReplyWith(Reply::Later);

    EXPECT_EQ(Analyze(A), CachedA());
    EXPECT_THAT(Infos(AnalyzeBatch(Batch({A, A}))), ElementsAre(CachedA(), CachedA()));
    EXPECT_EQ(m_host.cloud->lookups.Pending(), 0U);
}

TEST_F(CloudAnalyzer, WaitsForAnAnswerFromAnotherThread)
{
    {
        // The block joins this thread before the next answerer starts.
        const auto answerer = AnswerLater();
        EXPECT_EQ(Analyze(A), CloudA());
    }
    const auto answerer = AnswerLater();
    EXPECT_THAT(Infos(AnalyzeBatch(Batch({A, B}))), ElementsAre(CloudA(), CloudB()));
}

TEST_F(CloudAnalyzer, AFailedRequestThrowsItsCode)
{
    m_host.cache->lookups.ReplyWith(Reply::Throw, LookupFailure);
    EXPECT_EQ(CodeOf([&] { Analyze(A); }), LookupFailure);

    // The cache answers again without knowing the URLs, so the next two calls fail at the cloud:
    // first by a short answer, then by a dropped lookup.
    m_host.cache->lookups.ReplyWith(Reply::AtOnce);
    m_host.cloud->lookups.ReplyWith(Reply::Short);
    EXPECT_EQ(CodeOf([&] { AnalyzeBatch(Batch({A, B})); }), oxa::result::UnknownException);

    m_host.cloud->lookups.ReplyWith(Reply::Later);
    const std::jthread dropper([this] {
        m_host.cloud->lookups.WaitForPending(1);
        m_host.cloud->lookups.DropOldest();
    });
    // Starts as the opposite of what is expected, so the false below must have been written by the
    // call, even though it throws.
    bool timedOut = true;
    UrlInfo answer = Untouched();
    EXPECT_EQ(CodeOf([&] { m_analyzer->AnalyzeWithTimeout(oxa::string16_t(A), AMinute, timedOut, answer); }),
              oxa::result::UnspecifiedError);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(answer, Untouched());
}

TEST_F(CloudAnalyzer, ATimedOutCallCancelsItsRequestAndLeavesTheAnswerAlone)
{
    m_host.cloud->lookups.ReplyWith(Reply::Later);
    bool timedOut = false;
    UrlInfo answer = Untouched();
    m_analyzer->AnalyzeWithTimeout(oxa::string16_t(A), NoTime, timedOut, answer);

    EXPECT_TRUE(timedOut);
    EXPECT_EQ(answer, Untouched());
    // The call cancels its own request before it returns, so the lookup is stopped once and the
    // registry is empty.
    EXPECT_EQ(m_host.cloud->lookups.CancelsOf(0), 1);
    EXPECT_FALSE(m_host.registry->TakeFirst());

    timedOut = false;
    UrlInfos answers;
    answers.push_back(Untouched());
    m_analyzer->AnalyzeBatchWithTimeout(Batch({A, B}), NoTime, timedOut, answers);

    EXPECT_TRUE(timedOut);
    EXPECT_THAT(Infos(answers), ElementsAre(Untouched()));
    EXPECT_EQ(m_host.cloud->lookups.CancelsOf(1), 1);
    // Both lookups are still held by the fake. Their late answers must not be written into the
    // caller's list after the call has given up.
    m_host.cloud->lookups.AnswerOldest();
    m_host.cloud->lookups.AnswerOldest();
    EXPECT_THAT(Infos(answers), ElementsAre(Untouched()));
}

TEST_F(CloudAnalyzer, ATimedCallAnsweredInTimeGivesTheAnswer)
{
    m_host.cache->lookups.Know(B, CachedA());
    bool timedOut = true;
    UrlInfos answers;
    // No time to wait is enough here, because the cache answers while the request is being started
    // and the wait finds the end already there.
    m_analyzer->AnalyzeBatchWithTimeout(Batch({B}), NoTime, timedOut, answers);
    EXPECT_FALSE(timedOut) << "what the cache knew came before the wait";
    EXPECT_THAT(Infos(answers), ElementsAre(CachedA()));

    const auto answerer = AnswerLater();
    timedOut = true;
    UrlInfo answer = Untouched();
    m_analyzer->AnalyzeWithTimeout(oxa::string16_t(A), AMinute, timedOut, answer);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(answer, CloudA());
}

template <class Response>
oxa::objptr_t<oxa::Object<ResponseHandler<Response>, oxa::SimpleObjectFactory>> MakeHandler(RequestHost& host)
{
    oxa::Object<ResponseHandler<Response>, oxa::SimpleObjectFactory>* made = nullptr;
    EXPECT_EQ(oxa::CreateSimpleObject<ResponseHandler<Response>>(&host.core.locator, &made, &host.core.locator),
              oxa::result::Ok);
    // Takes over the reference that the creation handed out and adds none, so the handler goes
    // with this pointer.
    return oxa::objptr_t<oxa::Object<ResponseHandler<Response>, oxa::SimpleObjectFactory>>::Adopt(made);
}

TEST_F(CloudAnalyzer, TheWaitingNotifierKeepsTheFirstEndItHears)
{
    const auto answered = MakeHandler<ResponseHolder>(m_host);
    answered->OnResponseReceived(CloudA());
    answered->OnRequestFailed(LookupFailure);
    answered->OnResponseReceived(CloudB());
    // Wait returns true for a time-out, so false means that an end was heard.
    EXPECT_FALSE(answered->Wait(NoTime));
    EXPECT_EQ(answered->Outcome(), CloudA());

    const auto failed = MakeHandler<BatchResponse>(m_host);
    failed->OnRequestFailed(LookupFailure);
    failed->OnBatchResponseReceived(UrlInfos{CloudA()});
    // Does not block, since the failure was kept before the call.
    EXPECT_FALSE(failed->Wait(oxa::platform::ManualResetEvent::Infinite));
    EXPECT_EQ(CodeOf([&] { failed->Outcome(); }), LookupFailure);

    // Two later ends for the first handler and one for the second.
    EXPECT_EQ(m_host.TracesAt(oxa::trace_level::Error).size(), 3U) << "each later end is traced";
}

TEST_F(CloudAnalyzer, AnAnswerThatCannotBeKeptWakesTheWaiterWithTheFailure)
{
    // Answers whose copies take memory from the host, which refuses the next request.
    UrlInfo answer = CloudA();
    // The list uses the host's allocator, and so do copies made of it. That is how the refused
    // request hits the handler while it keeps the answer.
    answer.categories = oxa::types::vector_t<std::uint32_t>({7}, oxa::Allocator<std::uint32_t>(&m_host.core.allocator));
    UrlInfos answers{oxa::Allocator<UrlInfo>(&m_host.core.allocator)};
    answers.push_back(CloudA());
    const auto wakesWithTheFailure = [&](const auto& handler, const auto& deliver) {
        // Set after the handler was made, so the refusal meets the copy of the answer and not the
        // creation. The handler then keeps OutOfMemory as its end and wakes the waiter, who would
        // otherwise wait for good.
        m_host.core.allocator.FailRequest(1);
        deliver(*handler);
        EXPECT_FALSE(handler->Wait(NoTime)) << "the waiter is left waiting";
        EXPECT_EQ(CodeOf([&] { handler->Outcome(); }), oxa::result::OutOfMemory);
    };

    wakesWithTheFailure(MakeHandler<ResponseHolder>(m_host),
                        [&](auto& handler) { handler.OnResponseReceived(answer); });
    wakesWithTheFailure(MakeHandler<BatchResponse>(m_host),
                        [&](auto& handler) { handler.OnBatchResponseReceived(answers); });
}

TEST_F(CloudAnalyzer, AWrongKindOfAnswerOrACancellationLeavesTheNotifierWaiting)
{
    const auto single = MakeHandler<ResponseHolder>(m_host);
    const auto batch = MakeHandler<BatchResponse>(m_host);

    single->OnBatchResponseReceived(UrlInfos{CloudA()});
    batch->OnResponseReceived(CloudA());
    single->OnRequestCancelled();
    batch->OnRequestCancelled();

    // Neither event counts as an end, so the wait times out and Outcome has nothing to give and
    // throws.
    EXPECT_TRUE(single->Wait(NoTime));
    EXPECT_TRUE(batch->Wait(NoTime));
    EXPECT_THROW(single->Outcome(), oxa::CheckFailedException);
    EXPECT_THROW(batch->Outcome(), oxa::CheckFailedException);
    // Two traces for four events: the wrong kind of answer is traced, a cancellation is not.
    EXPECT_THAT(m_host.TracesAt(oxa::trace_level::Error), ElementsAre(UnexpectedResponse, UnexpectedResponse));
}

} // namespace
