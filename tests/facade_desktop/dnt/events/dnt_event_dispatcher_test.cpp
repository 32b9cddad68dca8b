// The published dispatcher: every tracking-block event to each subscriber of the moment, in
// order, and subscribers that come and go while events are delivered.
#include "event_fakes.h"
#include "facade_desktop/dnt/events/dnt_event_dispatcher.h"
#include "host/core_services.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/latch.h"
#include "wz/dnt/events.h"
#include "wz/dnt_engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::dnt::IDntEventDispatcher;
using wz::dnt::ITrackingBlockEventsSubscription;
using wz::dnt::TrackingBlockEvent;
using wz::dnt_engine::ProcessingResult;
using wz::dnt_engine::TrackingServiceCategory;
using wz::host::TraceRecord;
using wz::tests::RecordingSubscriber;
using wz::tests::Verdict;

// Events are sent with these two addresses through a real dispatcher made by its class factory,
// and what the recording subscribers kept is compared with the one event Blocked() builds. Page
// goes in as the page and Request as the tracked request, so two different texts show it if the
// dispatcher swaps them.
constexpr const char16_t* Page = u"http://www.example.org/";
constexpr const char16_t* Request = u"http://tracker.example.net/t.gif";

// What a subscriber must get from Send() with its defaults: result 2 has to arrive as Blocked and
// category 2 as WebAnalytics, while the service name is the default u"Counter" of Verdict().
TrackingBlockEvent Blocked()
{
    return {.pageUrl = Page,
            .trackingServiceName = u"Counter",
            .trackingServiceCategory = TrackingServiceCategory::WebAnalytics,
            .requestUrl = Request,
            .result = ProcessingResult::Blocked};
}

// Holds one dispatcher through two of its interfaces, m_dispatcher to send and m_subscription to
// manage subscribers, and two subscribers that live inside the fixture. The destructor turns each
// test into a leak check as well.
class DntEventDispatcher : public ::testing::Test
{
protected:
    DntEventDispatcher()
    {
        // These checks are EXPECT because ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_EQ(wz::tests::Create<wz::dnt::DntEventDispatcher>(&m_core.locator, m_dispatcher), oxa::result::Ok);
        EXPECT_EQ(m_dispatcher->QueryInterface(ITrackingBlockEventsSubscription::Iid, m_subscription.ReceiveObject()),
                  oxa::result::Ok);
    }
    ~DntEventDispatcher() override
    {
        // Both interface pointers must go before the counts are read, because either of them keeps
        // the dispatcher alive, and a live dispatcher may still hold its subscribers. A test may
        // therefore end with subscribers in place, and their counts must still come down to zero.
        m_subscription.Reset();
        m_dispatcher.Reset();
        EXPECT_EQ(m_first.References(), 0);
        EXPECT_EQ(m_second.References(), 0);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsAtStart);
    }

    // Takes plain numbers, which Verdict() casts to the enumerations, so that a test can also send
    // values that make no event, such as category 9.
    oxa::result_t Send(std::uint32_t result = 2, std::uint32_t category = 2) const
    {
        return m_dispatcher->SendEvent(Verdict(result, category), Page, Request);
    }

    // Members are destroyed in reverse order, so the subscribers, declared first, outlast the
    // dispatcher that refers to them.
    RecordingSubscriber m_first;
    RecordingSubscriber m_second;
    wz::host::CoreServices m_core;
    // Read while the members are initialised, before the constructor body makes the dispatcher, so
    // the dispatcher itself is not part of the starting count.
    const std::int32_t m_objectsAtStart = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<IDntEventDispatcher> m_dispatcher;
    oxa::objptr_t<ITrackingBlockEventsSubscription> m_subscription;
};

TEST_F(DntEventDispatcher, AnswersZeroWithoutSubscribers)
{
    EXPECT_EQ(Send(), oxa::result::Ok);

    // The whole record list must be this one entry, so creating the dispatcher and asking it for
    // its second interface may leave no trace of their own.
    EXPECT_THAT(m_core.tracer.Records(), ElementsAre(TraceRecord{700, "wz::dnt::DntEventDispatcher::SendEvent"}));
}

TEST_F(DntEventDispatcher, GivesEverySubscriberTheEventInSubscriptionOrder)
{
    std::vector<const RecordingSubscriber*> order;
    m_first.During([&] { order.push_back(&m_first); });
    m_second.During([&] { order.push_back(&m_second); });
    // The second member is subscribed first, so that the expected order differs from the order of
    // declaration and follows from the subscriptions alone.
    ASSERT_EQ(m_subscription->Subscribe(&m_second), oxa::result::Ok);
    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);
    // A failing subscriber keeps nobody from the event, and its answer is not the caller's.
    m_second.Fail(oxa::result::AccessDenied);

    EXPECT_EQ(Send(), oxa::result::Ok);

    EXPECT_THAT(order, ElementsAre(&m_second, &m_first));
    EXPECT_THAT(m_first.Received(), ElementsAre(Blocked()));
    EXPECT_THAT(m_second.Received(), ElementsAre(Blocked()));
}

TEST_F(DntEventDispatcher, DeliversNothingOfAVerdictWithoutATrackingForm)
{
    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);

    // Each call spoils one half of the verdict: first result 0 with the usable category 2, then
    // the usable result 2 with category 9. Either one is enough for an error to the sender and no
    // delivery.
    EXPECT_EQ(Send(0, 2), oxa::result::UnknownException);
    EXPECT_EQ(Send(2, 9), oxa::result::UnknownException);

    EXPECT_THAT(m_first.Received(), IsEmpty());
}

TEST_F(DntEventDispatcher, StopsDeliveringToAnUnsubscribedSubscriber)
{
    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);
    ASSERT_EQ(Send(), oxa::result::Ok);

    EXPECT_EQ(m_subscription->Unsubscribe(&m_first), oxa::result::Ok);
    EXPECT_EQ(Send(), oxa::result::Ok);

    // Two events were sent, and only the one before Unsubscribe may be here.
    EXPECT_THAT(m_first.Received(), ElementsAre(Blocked()));
    // The subscription is already gone, so a repeated Unsubscribe is an error and not a silent
    // success.
    EXPECT_EQ(m_subscription->Unsubscribe(&m_first), oxa::result::NotFound);
}

TEST_F(DntEventDispatcher, LetsASubscriberSubscribeAnotherFromInsideItsEvent)
{
    bool subscribed = false;
    m_first.During([&] {
        // The callback runs in both deliveries below; without the flag it would subscribe m_second
        // a second time.
        if (!subscribed) {
            subscribed = true;
            // This call comes from within SendEvent on the same thread. A dispatcher that held a
            // non-recursive lock during delivery could not get through it.
            EXPECT_EQ(m_subscription->Subscribe(&m_second), oxa::result::Ok);
        }
    });
    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);

    // The first event reaches m_first alone and subscribes m_second on the way; the second event
    // reaches both. That gives the counts 2 and 1.
    EXPECT_EQ(Send(), oxa::result::Ok);
    EXPECT_EQ(Send(), oxa::result::Ok);

    EXPECT_EQ(m_first.Received().size(), 2U);
    // It takes part from the next delivery on.
    EXPECT_EQ(m_second.Received().size(), 1U);
}

TEST_F(DntEventDispatcher, KeepsDeliveringWhileOtherThreadsSubscribeAndUnsubscribe)
{
    constexpr std::size_t Senders = 2;
    constexpr std::size_t EventsEach = 200;
    constexpr std::size_t Rounds = 200;
    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);
    // Counts the two senders and the subscribing thread, three in all, so that they start together
    // and overlap. The main thread does not wait on it.
    wz::test::Latch start(Senders + 1);
    std::vector<std::thread> threads;
    threads.reserve(Senders + 1);
    for (std::size_t sender = 0; sender < Senders; ++sender) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (std::size_t event = 0; event < EventsEach; ++event) {
                EXPECT_EQ(Send(), oxa::result::Ok);
            }
        });
    }
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (std::size_t round = 0; round < Rounds; ++round) {
            // How many events m_second gets depends on timing, so its count is not checked; only
            // the answers of these calls are.
            EXPECT_EQ(m_subscription->Subscribe(&m_second), oxa::result::Ok);
            EXPECT_EQ(m_subscription->Unsubscribe(&m_second), oxa::result::Ok);
        }
    });
    // The threads use the fixture's members by reference, so all must end before the test reads
    // the result and before the destructor resets the dispatcher. The total expected below is 2 *
    // 200 = 400.
    for (std::thread& thread : threads) {
        thread.join();
    }

    // The subscriber that stayed got every event.
    EXPECT_EQ(m_first.Received().size(), Senders * EventsEach);
}

TEST_F(DntEventDispatcher, AnswersTheDispatcherForTheIdZero)
{
    void* any = nullptr;
    ASSERT_EQ(m_dispatcher->QueryInterface(0, &any), oxa::result::Ok);
    // Takes over the reference that QueryInterface gave out, so it is released at the end of the
    // test and the object count in the destructor comes out even.
    const auto answered = oxa::objptr_t<IDntEventDispatcher>::Adopt(static_cast<IDntEventDispatcher*>(any));

    EXPECT_EQ(answered.Get(), m_dispatcher.Get());
}

} // namespace
