// The host's web session monitor, driven by hand: subscriptions, the four announcements, the
// sessions the sinks are given, and the failures a test can ask for.
#include "host/host_object.h"
#include "host/service_locator.h"
#include "host/web_session_monitor.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "tests/support/latch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using browser_integration::web_session_monitor::IWebSession;
using browser_integration::web_session_monitor::IWebSessionMonitor;
using browser_integration::web_session_monitor::IWebSessionMonitorEvents2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using wz::host::WebSessionMonitor;
using wz::host::WebSessionMonitorCall;
using SessionId = WebSessionMonitor::SessionId;

// MonitorFailure is handed to Fail as the result a monitor call must then give, while SinkAnswer
// is what a sink itself returns. Two different values keep an injected failure apart from a sink's
// own answer.
constexpr auto MonitorFailure = static_cast<oxa::result_t>(0x8000006AU);
constexpr auto SinkAnswer = static_cast<oxa::result_t>(0x80000046U);
// Has user info, a port, a query and a fragment, so comparing the whole string shows that a sink
// is given the URL exactly as announced, with nothing trimmed or normalized.
constexpr const char16_t* Url = u"https://u:p@www.example.org:8443/a?q#f";
// Sixteen different non-zero values, so an ID that arrived cut short, reordered or zeroed would
// not compare equal.
constexpr SessionId Id{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// What one call's session answered, copied while the call runs. The session is expected to be gone
// once the announcement ends, so nothing may be asked of it later.
struct Heard
{
    std::string event;
    // Kept beside the URL because a failed GetUrl is an outcome that one test provokes and then
    // looks for.
    oxa::result_t urlResult = 0;
    std::u16string url;
    SessionId id{};
    std::thread::id thread;
};

// Records each event with what its session says; answers `answer`; a hook runs inside each call.
class Sink final : public wz::host::HostObject<IWebSessionMonitorEvents2>
{
public:
    // A test that must tell two sinks' answers apart gives one of them something other than Ok.
    explicit Sink(oxa::result_t answer = oxa::result::Ok) : m_answer(answer)
    {}

    oxa::result_t OnSessionActivated(IWebSession* session) noexcept override
    {
        return Hear("activated", session);
    }
    oxa::result_t OnSessionDeactivated(IWebSession* session) noexcept override
    {
        return Hear("deactivated", session);
    }
    oxa::result_t OnSessionCreated(IWebSession* session) noexcept override
    {
        return Hear("created", session);
    }
    oxa::result_t OnSessionClosed(IWebSession* session) noexcept override
    {
        return Hear("closed", session);
    }

    // Replaces the hook for later calls. The lock is needed because Hear may be copying the hook
    // on an announcing thread.
    void OnEvent(std::function<void()> hook)
    {
        const std::lock_guard lock(m_mutex);
        m_hook = std::move(hook);
    }
    // Returns a copy, so the caller can look through the events without the lock while another
    // thread may still be adding to them.
    std::vector<Heard> HeardSoFar() const
    {
        const std::lock_guard lock(m_mutex);
        return m_heard;
    }

private:
    // The event is stored before the hook runs, so it is already visible while a hook blocks or
    // unsubscribes the sink. A GetUrl failure is only recorded, whereas GetId has to succeed for
    // each session, even one whose URL fails.
    oxa::result_t Hear(const char* event, IWebSession* session)
    {
        Heard heard{event, 0, {}, {}, std::this_thread::get_id()};
        oxa::string16_t url;
        heard.urlResult = session->GetUrl(&url);
        heard.url = std::u16string(url.view());
        EXPECT_EQ(session->GetId(&heard.id), oxa::result::Ok);
        // The hook is copied under the lock but called after it is released. Hooks here wait on
        // latches, and with the mutex held a HeardSoFar or OnEvent from another thread would wait
        // with them; a hook that read its own sink would lock the same non-recursive mutex twice.
        std::function<void()> hook;
        {
            const std::lock_guard lock(m_mutex);
            m_heard.push_back(heard);
            hook = m_hook;
        }
        if (hook) {
            hook();
        }
        return m_answer;
    }

    const oxa::result_t m_answer;
    mutable std::mutex m_mutex;
    std::vector<Heard> m_heard;
    std::function<void()> m_hook;
};

using Announcement = std::vector<oxa::result_t> (WebSessionMonitor::*)(const std::u16string&, const SessionId&);

// Pairs an announcing method with the name Sink records for the matching callback, so that one
// test body covers the four announcements.
struct Announced
{
    Announcement announce;
    const char* event;

    // GoogleTest finds this by argument-dependent lookup and prints the event name for a
    // parameter; without it the struct would be shown as raw bytes.
    friend void PrintTo(const Announced& value, std::ostream* out)
    {
        *out << value.event;
    }
};

class HostWebSessionAnnouncements : public ::testing::TestWithParam<Announced>
{};

TEST_P(HostWebSessionAnnouncements, ReachEverySinkInSubscriptionOrder)
{
    // The sinks are stack objects declared after the monitor and so destroyed before it. They must
    // be unsubscribed by the end of the test, or the monitor would be left with pointers to dead
    // sinks.
    WebSessionMonitor monitor;
    // Counted once the monitor exists, to be compared after the announcement. The sinks are made
    // later and are still alive at that comparison, so it also relies on their not being counted.
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
    Sink first;
    Sink second(SinkAnswer);
    std::vector<const Sink*> order;
    // The hooks share a plain vector without a lock, which is enough because both run on the
    // announcing thread, here the test's own.
    first.OnEvent([&] { order.push_back(&first); });
    second.OnEvent([&] { order.push_back(&second); });
    // Subscribed in the reverse of the order of declaration, so the expected order can come only
    // from the subscriptions.
    ASSERT_EQ(monitor.Monitor()->Subscribe(&second), oxa::result::Ok);
    ASSERT_EQ(monitor.Monitor()->Subscribe(&first), oxa::result::Ok);
    EXPECT_EQ(monitor.SubscriberCount(), 2U);

    // The first sink called answers something other than Ok, and the next is still called: the
    // answers are collected and do not end the announcement.
    EXPECT_THAT((monitor.*GetParam().announce)(Url, Id), ElementsAre(SinkAnswer, oxa::result::Ok))
        << "each sink's answer, in subscription order";
    EXPECT_THAT(order, ElementsAre(&second, &first));
    for (const Sink* sink : {&first, &second}) {
        const auto heard = sink->HeardSoFar();
        ASSERT_THAT(heard, SizeIs(1));
        EXPECT_EQ(heard[0].event, GetParam().event);
        EXPECT_EQ(heard[0].urlResult, oxa::result::Ok);
        EXPECT_EQ(heard[0].url, Url);
        EXPECT_EQ(heard[0].id, Id);
        EXPECT_EQ(heard[0].thread, std::this_thread::get_id()) << "on the announcing thread";
    }
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore) << "the session is gone with the announcement";

    EXPECT_EQ(monitor.Monitor()->Unsubscribe(&second), oxa::result::Ok);
    // The sinks' count covers only references taken by others: it is zero for an unsubscribed sink
    // on the stack, and one while the monitor holds it.
    EXPECT_EQ(second.References(), 0);
    EXPECT_THAT((monitor.*GetParam().announce)(u"http://www.example.org/", {}), ElementsAre(oxa::result::Ok));
    EXPECT_THAT(second.HeardSoFar(), SizeIs(1)) << "an unsubscribed sink hears no more";
    EXPECT_THAT(first.HeardSoFar(), SizeIs(2));
    EXPECT_EQ(monitor.Monitor()->Unsubscribe(&first), oxa::result::Ok);
    EXPECT_THAT((monitor.*GetParam().announce)(Url, Id), IsEmpty());
    EXPECT_EQ(monitor.SubscriberCount(), 0U);
}

// The lambda's result becomes the end of the test's name, as in
// Slots/HostWebSessionAnnouncements.ReachEverySinkInSubscriptionOrder/created, so the event names
// must be unique and contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Slots, HostWebSessionAnnouncements,
                         ::testing::Values(Announced{&WebSessionMonitor::CreateSession, "created"},
                                           Announced{&WebSessionMonitor::ActivateSession, "activated"},
                                           Announced{&WebSessionMonitor::DeactivateSession, "deactivated"},
                                           Announced{&WebSessionMonitor::CloseSession, "closed"}),
                         [](const ::testing::TestParamInfo<Announced>& test) { return test.param.event; });

TEST(HostWebSessionMonitor, FailsSubscriptionsAndSessionUrlsWhenTold)
{
    WebSessionMonitor monitor;
    Sink sink;
    monitor.Fail(WebSessionMonitorCall::Subscribe, MonitorFailure);
    EXPECT_EQ(monitor.Monitor()->Subscribe(&sink), MonitorFailure);
    // A refused subscription must leave nothing behind, neither an entry in the list nor a
    // reference to the sink.
    EXPECT_EQ(monitor.SubscriberCount(), 0U);
    EXPECT_EQ(sink.References(), 0);
    // Giving Ok as the result makes the call succeed again.
    monitor.Fail(WebSessionMonitorCall::Subscribe, oxa::result::Ok);
    ASSERT_EQ(monitor.Monitor()->Subscribe(&sink), oxa::result::Ok);

    // Two sessions with the same URL and ID are announced, one with the failure set and one after
    // it is lifted, so the two records may differ only in what GetUrl gave.
    monitor.Fail(WebSessionMonitorCall::SessionUrl, MonitorFailure);
    monitor.CreateSession(Url, Id);
    monitor.Fail(WebSessionMonitorCall::SessionUrl, oxa::result::Ok);
    monitor.CreateSession(Url, Id);
    const auto heard = sink.HeardSoFar();
    ASSERT_THAT(heard, SizeIs(2));
    EXPECT_EQ(heard[0].urlResult, MonitorFailure);
    EXPECT_THAT(heard[0].url, IsEmpty());
    EXPECT_EQ(heard[0].id, Id) << "the session still has its ID";
    EXPECT_EQ(heard[1].urlResult, oxa::result::Ok);
    EXPECT_EQ(heard[1].url, Url);

    // The injected result changes what Unsubscribe returns, not what it does: the sink still
    // leaves the list and is released. That is why the next attempt, with the failure lifted,
    // gives NotFound and not Ok.
    monitor.Fail(WebSessionMonitorCall::Unsubscribe, MonitorFailure);
    EXPECT_EQ(monitor.Monitor()->Unsubscribe(&sink), MonitorFailure);
    EXPECT_EQ(monitor.SubscriberCount(), 0U) << "the sink is forgotten all the same";
    EXPECT_EQ(sink.References(), 0);
    EXPECT_THAT(monitor.CreateSession(Url, Id), IsEmpty());
    monitor.Fail(WebSessionMonitorCall::Unsubscribe, oxa::result::Ok);
    EXPECT_EQ(monitor.Monitor()->Unsubscribe(&sink), oxa::result::NotFound) << "no longer subscribed";

    EXPECT_EQ(monitor.Monitor()->Subscribe(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(monitor.Monitor()->Unsubscribe(nullptr), oxa::result::InvalidArgument);
}

TEST(HostWebSessionMonitor, IsPublishedAsTheMonitor)
{
    WebSessionMonitor monitor;
    wz::host::ServiceLocator locator;
    monitor.PublishIn(locator);
    // Declared after the monitor and the locator, so the reference it receives is released before
    // either is destroyed.
    oxa::objptr_t<IWebSessionMonitor> published;
    ASSERT_EQ(locator.GetService(IWebSessionMonitor::Iid, 0, published.ReceiveObject()), oxa::result::Ok);
    // The same pointer, so the locator hands out the monitor itself and not a second object or a
    // wrapper.
    EXPECT_EQ(published.Get(), monitor.Monitor());
}

TEST(HostWebSessionMonitor, LetsASinkUnsubscribeDuringAnAnnouncement)
{
    WebSessionMonitor monitor;
    Sink first;
    Sink second;
    // Itself, which must not wait for its own call, and a sink that has not been called yet.
    first.OnEvent([&] {
        EXPECT_EQ(monitor.Monitor()->Unsubscribe(&first), oxa::result::Ok);
        EXPECT_EQ(monitor.Monitor()->Unsubscribe(&second), oxa::result::Ok);
    });
    ASSERT_EQ(monitor.Monitor()->Subscribe(&first), oxa::result::Ok);
    ASSERT_EQ(monitor.Monitor()->Subscribe(&second), oxa::result::Ok);

    // The results count the calls made, not the sinks subscribed at the start: two were
    // subscribed, but the first removed the second before its turn.
    EXPECT_THAT(monitor.ActivateSession(Url, Id), SizeIs(1));
    EXPECT_THAT(first.HeardSoFar(), SizeIs(1));
    EXPECT_THAT(second.HeardSoFar(), IsEmpty()) << "unsubscribed before its turn";
    EXPECT_THAT(monitor.DeactivateSession(Url, Id), IsEmpty());
    EXPECT_EQ(first.References(), 0);
    EXPECT_EQ(second.References(), 0);
}

// Unsubscribe from another thread returns only once no announcement holds the sink, so that a sink
// may go, and a module may unload, as soon as it is unsubscribed. Run under ThreadSanitizer too.
TEST(HostWebSessionMonitor, UnsubscribeHoldsNoReferenceOfASinkThatHasNotBeenCalled)
{
    WebSessionMonitor monitor;
    Sink first;
    Sink second;
    // The first latch opens once the announcement is inside the first sink; the second keeps it
    // there until the test has looked at the other sink.
    wz::test::Latch entered(1);
    wz::test::Latch leave(1);
    first.OnEvent([&] {
        entered.count_down();
        leave.wait();
    });
    ASSERT_EQ(monitor.Monitor()->Subscribe(&first), oxa::result::Ok);
    ASSERT_EQ(monitor.Monitor()->Subscribe(&second), oxa::result::Ok);
    ASSERT_EQ(second.References(), 1);

    // Written by the announcing thread and read only after join, which orders the two accesses, so
    // it needs no lock.
    std::vector<oxa::result_t> results;
    std::thread announcer([&] { results = monitor.CreateSession(Url, Id); });
    entered.wait();
    // Has to return while the announcement is still blocked. If it waited for the whole
    // announcement, the test would hang here, since the latch that frees the first sink is counted
    // down only further on.
    EXPECT_EQ(monitor.Monitor()->Unsubscribe(&second), oxa::result::Ok);
    EXPECT_EQ(second.References(), 0) << "released while the announcement is still in the first sink";
    leave.count_down();
    announcer.join();
    EXPECT_THAT(results, SizeIs(1));
    EXPECT_THAT(second.HeardSoFar(), IsEmpty());
    EXPECT_EQ(monitor.Monitor()->Unsubscribe(&first), oxa::result::Ok);
    EXPECT_EQ(first.References(), 0);
}

TEST(HostWebSessionMonitor, UnsubscribeWaitsForTheSinksCallAndItsReference)
{
    WebSessionMonitor monitor;
    Sink target;
    Sink later;
    wz::test::Latch entered(1);
    wz::test::Latch leaveTarget(1);
    wz::test::Latch leaveLater(1);
    // Set as the last act of the target's hook, so a true value seen after Unsubscribe shows that
    // it waited for the call. Atomic because one thread sets it and another reads it.
    std::atomic<bool> callEnded = false;
    target.OnEvent([&] {
        entered.count_down();
        leaveTarget.wait();
        callEnded = true;
    });
    // Keeps the announcement going after the target's call, so that a reference it kept would show.
    later.OnEvent([&] { leaveLater.wait(); });
    ASSERT_EQ(monitor.Monitor()->Subscribe(&target), oxa::result::Ok);
    ASSERT_EQ(monitor.Monitor()->Subscribe(&later), oxa::result::Ok);

    std::thread announcer([&] { monitor.CreateSession(Url, Id); });
    entered.wait();
    // Both start with values that fail the checks at the end, false and -1, and are read only
    // after the thread that writes them is joined.
    bool endedAtReturn = false;
    std::int32_t referencesAtReturn = -1;
    std::thread unsubscriber([&] {
        EXPECT_EQ(monitor.Monitor()->Unsubscribe(&target), oxa::result::Ok);
        // Read at once after Unsubscribe returns, while the later sink still blocks the
        // announcement. A reference that the announcement kept for its whole length would show
        // here as 1.
        endedAtReturn = callEnded;
        referencesAtReturn = target.References();
    });
    // The target leaves the list before Unsubscribe waits, so its call is let go only once it does.
    while (monitor.SubscriberCount() != 1) {
        std::this_thread::yield();
    }
    // The order matters. The later sink is let go only after the unsubscriber has finished;
    // otherwise the announcement could end and drop its references by itself, and the count of
    // zero would prove nothing.
    leaveTarget.count_down();
    unsubscriber.join();
    leaveLater.count_down();
    announcer.join();
    EXPECT_TRUE(endedAtReturn);
    EXPECT_EQ(referencesAtReturn, 0);
    EXPECT_THAT(later.HeardSoFar(), SizeIs(1));
    EXPECT_EQ(monitor.Monitor()->Unsubscribe(&later), oxa::result::Ok);
    EXPECT_EQ(later.References(), 0);
}

} // namespace
