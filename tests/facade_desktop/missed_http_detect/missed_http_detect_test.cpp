// The missed-detect dispatcher as a feature uses it: a factory from the class table, Construct with
// the stub or the host's content blocker, one dispatcher per late detection, and what reaches the
// feature's sink.
#include "facade_desktop/missed_http_detect/consumed_content_blocker_stub.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "missed_detect_test_host.h"
#include "oxa/tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ios>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using wz::host::TraceRecord;
using wz::http::IHttpMissedDetect;
using wz::http::IHttpMissedDetectDispatcherFactory;
using namespace wz::tests;

constexpr auto BlockerFailure = static_cast<oxa::result_t>(0x80000221U);
constexpr auto SinkFailure = static_cast<oxa::result_t>(0x8000006AU);
constexpr std::uint32_t ProcessId = 4242;
constexpr const char16_t* Url = u"http://late.example.com/page";
constexpr std::int32_t Blocked = 0;
// The locator holds each service published in it.
constexpr std::int32_t LocatorReference = 1;

class MissedHttpDetect : public ::testing::Test
{
protected:
    ~MissedHttpDetect() override
    {
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.core.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host.blocker.References(), LocatorReference);
        EXPECT_EQ(m_host.sink.References(), 0);
    }

    oxa::objptr_t<IHttpMissedDetect> Dispatcher(IHttpMissedDetectDispatcherFactory& factory, const char16_t* url = Url)
    {
        oxa::objptr_t<IHttpMissedDetect> dispatcher;
        EXPECT_EQ(factory.CreateDispatcher(url, ProcessId, &m_host.sink, dispatcher.Receive()), oxa::result::Ok);
        return dispatcher;
    }

    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    MissedDetectHost m_host;
};

TEST_F(MissedHttpDetect, StubReportsEveryDetectionAsNotBlocked)
{
    auto factory = m_host.ConstructedFactory(false);
    auto dispatcher = Dispatcher(*factory);

    ASSERT_EQ(dispatcher->SendBlockEvent(), oxa::result::Ok);

    EXPECT_THAT(m_host.sink.Calls(), ElementsAre(NotBlocked{Url, ProcessId}));
    EXPECT_THAT(m_host.blocker.Requests(), IsEmpty());
    EXPECT_THAT(
        m_host.RecordsAt(oxa::trace_level::Info),
        ElementsAre(
            TraceRecord{700, "ConsumedContentBlockerStubImpl::ConsumedContentBlockerStubImpl"},
            TraceRecord{700, "wz::http::MissedHttpDetectDispatcher::SendBlockEventurl = "
                             "'http://late.example.com/page', processId = 4242 sending block request.."},
            TraceRecord{700, "ConsumedContentBlockerStubImpl::Block(stub) Url: http://late.example.com/page, "
                             "urlRequestingProcess: 4242"},
            TraceRecord{700,
                        "OnBlockResults url = 'http://late.example.com/page', processId = 4242, block result = 1"}));
}

TEST_F(MissedHttpDetect, EachSendIsOneBlockRequest)
{
    auto factory = m_host.ConstructedFactory(false);
    auto dispatcher = Dispatcher(*factory);

    ASSERT_EQ(dispatcher->SendBlockEvent(), oxa::result::Ok);
    ASSERT_EQ(dispatcher->SendBlockEvent(), oxa::result::Ok);

    EXPECT_THAT(m_host.sink.Calls(), ElementsAre(NotBlocked{Url, ProcessId}, NotBlocked{Url, ProcessId}));
}

// The blocker gets UTF-8; the sink gets back the 16-bit URL it was given.
TEST_F(MissedHttpDetect, RealBlockerGetsUtf8AndTheSinkTheOriginalUrl)
{
    const char16_t* url = u"http://\u043f\u0440\u0438\u043c\u0435\u0440.example.com/\U0001F600";
    auto factory = m_host.ConstructedFactory(true);
    auto dispatcher = Dispatcher(*factory, url);

    ASSERT_EQ(dispatcher->SendBlockEvent(), oxa::result::Ok);

    const auto requests = m_host.blocker.Requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].url, "http://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.example.com/\xF0\x9F\x98\x80");
    EXPECT_EQ(requests[0].processId, ProcessId);
    EXPECT_THAT(m_host.sink.Calls(), ElementsAre(NotBlocked{url, ProcessId}));
}

// The answer comes later, on the blocker's thread; only "not blocked" reaches the sink.
TEST_F(MissedHttpDetect, OnlyTheNotBlockedAnswerReachesTheSink)
{
    struct Case
    {
        std::int32_t answer;
        std::size_t sinkCalls;
    };
    for (const Case& testCase :
         {Case{plugins::content_blocker::NotBlocked, 1}, Case{Blocked, 0}, Case{2, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(testCase.answer);
        m_host.blocker.AnswerAtOnce(std::nullopt);
        const auto callsBefore = m_host.sink.Calls().size();
        auto factory = m_host.ConstructedFactory(true);
        ASSERT_EQ(Dispatcher(*factory)->SendBlockEvent(), oxa::result::Ok);
        EXPECT_EQ(m_host.sink.Calls().size(), callsBefore) << "nothing before the answer";

        EXPECT_EQ(m_host.blocker.AnswerPending(testCase.answer), oxa::result::Ok);
        EXPECT_EQ(m_host.sink.Calls().size(), callsBefore + testCase.sinkCalls);
    }
    const auto traces = m_host.RecordsAt(oxa::trace_level::Info);
    EXPECT_EQ(traces.back().text, "OnBlockResults url = 'http://late.example.com/page', processId = 4242, "
                                  "block result = -1");
}

TEST_F(MissedHttpDetect, FailuresOfBlockerAndSinkAreTheCallersCode)
{
    auto factory = m_host.ConstructedFactory(true);
    auto dispatcher = Dispatcher(*factory);

    m_host.blocker.Fail(BlockerFailure);
    EXPECT_EQ(dispatcher->SendBlockEvent(), BlockerFailure);
    EXPECT_THAT(m_host.sink.Calls(), IsEmpty());

    m_host.blocker.Fail(oxa::result::Ok);
    m_host.blocker.AnswerAtOnce(std::nullopt);
    m_host.sink.Answer(SinkFailure);
    ASSERT_EQ(dispatcher->SendBlockEvent(), oxa::result::Ok);
    EXPECT_EQ(m_host.blocker.AnswerPending(plugins::content_blocker::NotBlocked), SinkFailure);
    EXPECT_EQ(m_host.sink.Calls().size(), 1U);
}

// A dispatcher keeps the blocker of its moment; a later Construct serves only later dispatchers.
TEST_F(MissedHttpDetect, ConstructAgainLeavesEarlierDispatchersTheirBlocker)
{
    auto factory = m_host.ConstructedFactory(true);
    auto early = Dispatcher(*factory);
    ASSERT_EQ(MissedDetectHost::Construct(*factory, false), oxa::result::Ok);
    auto late = Dispatcher(*factory);

    ASSERT_EQ(early->SendBlockEvent(), oxa::result::Ok);
    ASSERT_EQ(late->SendBlockEvent(), oxa::result::Ok);

    EXPECT_EQ(m_host.blocker.Requests().size(), 1U);
    EXPECT_EQ(m_host.sink.Calls().size(), 2U);
}

TEST_F(MissedHttpDetect, ConstructFailures)
{
    auto factory = m_host.Factory();
    const auto construct =
        oxa::query_interface_cast<wz::http::IMissedHttpDetectDispatcherFactoryConstruct>(factory.Get());
    EXPECT_EQ(construct->Construct(nullptr), oxa::result::UnknownException);

    m_host.core.locator.Fail(plugins::content_blocker::IConsumedContentBlocker::Iid, oxa::result::NotFound);
    EXPECT_EQ(MissedDetectHost::Construct(*factory, true), oxa::result::NotFound);

    // The stub's memory comes from the host, which may refuse it.
    m_host.core.allocator.FailRequest(1);
    EXPECT_EQ(MissedDetectHost::Construct(*factory, false), oxa::result::OutOfMemory);
    const auto errors = m_host.RecordsAt(oxa::trace_level::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.back().text, HasSubstr("CreateInstanceException"));
    EXPECT_THAT(errors.back().text, HasSubstr("iid = 0x02bc7ace"));

    oxa::objptr_t<IHttpMissedDetect> dispatcher;
    EXPECT_EQ(factory->CreateDispatcher(Url, ProcessId, &m_host.sink, dispatcher.Receive()),
              oxa::result::UnknownException)
        << "no blocker yet";
}

// Each object answers its interfaces, the first of them also for the ID 0, and no other.
TEST_F(MissedHttpDetect, EachObjectAnswersItsOwnInterfacesAlone)
{
    using plugins::content_blocker::IConsumedContentBlocker;
    using plugins::content_blocker::IConsumedContentBlockerCallback;
    constexpr oxa::iid_t Unrelated = 0x12345678;
    const std::vector<oxa::iid_t> everyId{IHttpMissedDetectDispatcherFactory::Iid,
                                          wz::http::IMissedHttpDetectDispatcherFactoryConstruct::Iid,
                                          IHttpMissedDetect::Iid,
                                          wz::http::IHttpNotBlockedDetect::Iid,
                                          IConsumedContentBlocker::Iid,
                                          IConsumedContentBlockerCallback::Iid,
                                          oxa::IObjectFactory::Iid,
                                          Unrelated};

    m_host.blocker.AnswerAtOnce(std::nullopt);
    auto factory = m_host.ConstructedFactory(true);
    auto dispatcher = Dispatcher(*factory);
    ASSERT_EQ(dispatcher->SendBlockEvent(), oxa::result::Ok);
    const auto stub =
        oxa::CreateInstance<IConsumedContentBlocker, wz::http::ConsumedContentBlockerStubImpl>(&m_host.core.locator);

    struct Case
    {
        const char* what;
        oxa::IObject* object;
        std::vector<oxa::iid_t> answered;
    };
    for (const Case& testCase : {
             Case{
                 "factory",
                 factory.Get(),
                 {IHttpMissedDetectDispatcherFactory::Iid, wz::http::IMissedHttpDetectDispatcherFactoryConstruct::Iid}},
             Case{"dispatcher", dispatcher.Get(), {IHttpMissedDetect::Iid}},
             Case{"callback", m_host.blocker.OldestPending().Get(), {IConsumedContentBlockerCallback::Iid}},
             Case{"stub", stub.Get(), {IConsumedContentBlocker::Iid}},
         }) {
        SCOPED_TRACE(testCase.what);
        void* first = nullptr;
        ASSERT_EQ(testCase.object->QueryInterface(testCase.answered.front(), &first), oxa::result::Ok);
        void* found = nullptr;
        ASSERT_EQ(testCase.object->QueryInterface(0, &found), oxa::result::Ok);
        EXPECT_EQ(found, first);
        static_cast<oxa::IObject*>(found)->Release();
        static_cast<oxa::IObject*>(first)->Release();
        for (const oxa::iid_t iid : everyId) {
            found = &m_host;
            if (std::ranges::find(testCase.answered, iid) != testCase.answered.end()) {
                EXPECT_EQ(testCase.object->QueryInterface(iid, &found), oxa::result::Ok) << std::hex << iid;
                static_cast<oxa::IObject*>(found)->Release();
                continue;
            }
            EXPECT_EQ(testCase.object->QueryInterface(iid, &found), oxa::result::NoInterface) << std::hex << iid;
            EXPECT_EQ(found, nullptr);
        }
    }
    EXPECT_EQ(m_host.blocker.AnswerPending(Blocked), oxa::result::Ok);
}

TEST_F(MissedHttpDetect, CreateDispatcherChecksItsArguments)
{
    auto factory = m_host.ConstructedFactory(false);
    const auto existing = Dispatcher(*factory);
    IHttpMissedDetect* const occupied = existing.Get();
    struct Case
    {
        const char* what;
        const char16_t* url;
        std::uint32_t processId;
        bool withSink;
        bool withOut;
        IHttpMissedDetect* before;
    };
    for (const Case& testCase : {
             Case{"null out", Url, ProcessId, true, false, nullptr},
             Case{"out not null", Url, ProcessId, true, true, occupied},
             Case{"empty URL", u"", ProcessId, true, true, nullptr},
             Case{"process 0", Url, 0, true, true, nullptr},
             Case{"null sink", Url, ProcessId, false, true, nullptr},
         }) {
        SCOPED_TRACE(testCase.what);
        const auto objects = oxa::detail::ModuleObjectCount();
        IHttpMissedDetect* out = testCase.before;
        EXPECT_EQ(factory->CreateDispatcher(testCase.url, testCase.processId,
                                            testCase.withSink ? &m_host.sink : nullptr,
                                            testCase.withOut ? &out : nullptr),
                  oxa::result::UnknownException);
        EXPECT_EQ(out, testCase.before);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects);
    }
}

TEST_F(MissedHttpDetect, RefusedMemoryCreatesNothing)
{
    auto factory = m_host.ConstructedFactory(true);
    m_host.core.allocator.FailRequest(1);
    oxa::objptr_t<IHttpMissedDetect> dispatcher;
    EXPECT_EQ(factory->CreateDispatcher(Url, ProcessId, &m_host.sink, dispatcher.Receive()), oxa::result::OutOfMemory);
    EXPECT_FALSE(dispatcher);

    dispatcher = Dispatcher(*factory);
    m_host.core.allocator.FailRequest(1);
    EXPECT_EQ(dispatcher->SendBlockEvent(), oxa::result::OutOfMemory) << "no callback, no request";
    EXPECT_THAT(m_host.blocker.Requests(), IsEmpty());
}

} // namespace
