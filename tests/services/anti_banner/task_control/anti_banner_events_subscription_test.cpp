// AntiBannerEventsSubscription as the host publishes it: the listener side that the host calls
// with what the browser extension reports, and the subscription side of the user interface.
#include "internal/oxa/module_lock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "task_control_test_host.h"
#include "tests/support/fake_object.h"
#include "wz/anti_banner/block_events.h"
#include "wz/anti_banner/control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using wz::anti_banner::AntiBannerEventsSubscriptionClassId;
using wz::anti_banner::IAntiBannerBlockEvents;
using wz::anti_banner::IAntiBannerBlockEventsSubscription;
using wz::anti_banner::IAntiBannerEventListener;
using wz::anti_banner::PluginBlockEvent;
using wz::tests::Narrow;
using wz::tests::TaskControlHost;

// A subscriber that keeps what it hears, in a list shared with the others, runs what the test
// gives it inside an event and answers a failure, which must not matter.
class Subscriber final : public wz::test::FakeObject<IAntiBannerBlockEvents>
{
public:
    // Keeps a reference to the list, so the list must outlive the subscriber.
    Subscriber(std::string name, std::vector<std::string>& heard) : m_name(std::move(name)), m_heard(heard)
    {}

    // Notes the event before running `inside`, so the list shows the order of delivery even when
    // the callback changes the subscriptions. It is noexcept, so an exception out of the callback
    // would end the process.
    oxa::result_t OnBlockEvent(const PluginBlockEvent& event) noexcept override
    {
        m_heard.push_back(m_name + " " + Narrow(event.pageUrl) + " " + std::to_string(event.processId) + " " +
                          std::to_string(event.count));
        if (inside) {
            inside();
        }
        return oxa::result::InvalidState;
    }

    // Empty by default, in which case an event is only noted.
    std::function<void()> inside;

private:
    const std::string m_name;
    std::vector<std::string>& m_heard;
};

class AntiBannerEventsSubscription : public ::testing::Test
{
protected:
    AntiBannerEventsSubscription()
    {
        m_listener = m_host.Create<IAntiBannerEventListener>(AntiBannerEventsSubscriptionClassId);
        // A second interface of the same object, so what is subscribed here hears what m_listener
        // is given.
        m_subscription = oxa::query_interface_cast<IAntiBannerBlockEventsSubscription>(m_listener.Get());
    }
    ~AntiBannerEventsSubscription() override
    {
        // Both pointers hold the one object, so both must be dropped before the checks. Tests may
        // end with subscribers still subscribed; the zero counts then show that the object
        // released them as it went.
        m_subscription.Reset();
        m_listener.Reset();
        EXPECT_EQ(m_first.References(), 0U);
        EXPECT_EQ(m_second.References(), 0U);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_host.objectsAtStart);
    }

    const PluginBlockEvent m_page{.pageUrl = u"http://www.example.org/", .processId = 42, .count = 3};
    const PluginBlockEvent m_request{.pageUrl = u"http://www.example.com/", .processId = 7, .count = 1};
    // Declared before the subscribers, which refer to it; they in turn come before the host and
    // the interfaces, so they are destroyed after them.
    std::vector<std::string> m_heard;
    Subscriber m_first{"first", m_heard};
    Subscriber m_second{"second", m_heard};
    TaskControlHost m_host;
    oxa::objptr_t<IAntiBannerEventListener> m_listener;
    oxa::objptr_t<IAntiBannerBlockEventsSubscription> m_subscription;
};

TEST_F(AntiBannerEventsSubscription, HandsEveryEventToTheSubscribersInTheirOrder)
{
    // With no subscribers yet, the event is accepted and kept for no one: the list below starts
    // with the events sent after subscribing.
    EXPECT_EQ(m_listener->OnBlockEvent(m_page), oxa::result::Ok);
    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);
    ASSERT_EQ(m_subscription->Subscribe(&m_second), oxa::result::Ok);

    // Ok although both subscribers answer InvalidState: one's failure neither stops the delivery
    // to the next nor reaches the caller.
    EXPECT_EQ(m_listener->OnBlockEvent(m_page), oxa::result::Ok);
    EXPECT_EQ(m_listener->OnBlockEvent(m_request), oxa::result::Ok);

    EXPECT_THAT(m_heard, ElementsAre("first http://www.example.org/ 42 3", "second http://www.example.org/ 42 3",
                                     "first http://www.example.com/ 7 1", "second http://www.example.com/ 7 1"));
}

TEST_F(AntiBannerEventsSubscription, ASubscriberThatLeavesDuringAnEventMissesOnlyTheLaterOnes)
{
    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);
    ASSERT_EQ(m_subscription->Subscribe(&m_second), oxa::result::Ok);
    // Runs while the first subscriber handles m_page, before the second has heard it. It clears
    // itself because m_request would run it again, and a second Unsubscribe of the same subscriber
    // would not answer Ok.
    m_first.inside = [&] {
        EXPECT_EQ(m_subscription->Unsubscribe(&m_second), oxa::result::Ok);
        m_first.inside = nullptr;
    };

    EXPECT_EQ(m_listener->OnBlockEvent(m_page), oxa::result::Ok);
    EXPECT_EQ(m_listener->OnBlockEvent(m_request), oxa::result::Ok);

    // The second subscriber still gets the event under way, so delivery goes by the subscribers
    // present when it began. Only m_request passes it by.
    EXPECT_THAT(m_heard, ElementsAre("first http://www.example.org/ 42 3", "second http://www.example.org/ 42 3",
                                     "first http://www.example.com/ 7 1"));
    // The reference that kept it alive through the delivery must be gone too, not just the
    // subscription's.
    EXPECT_EQ(m_second.References(), 0U);
    EXPECT_EQ(m_subscription->Unsubscribe(&m_first), oxa::result::Ok);
}

TEST_F(AntiBannerEventsSubscription, RefusesToUnsubscribeAStranger)
{
    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);

    EXPECT_EQ(m_subscription->Unsubscribe(&m_second), oxa::result::NotFound);
    // The refused call leaves the real subscriber with its one reference.
    EXPECT_EQ(m_first.References(), 1U);
}

TEST_F(AntiBannerEventsSubscription, AnswersItsTwoInterfacesAndNoOther)
{
    struct Case
    {
        oxa::iid_t iid;
        void* expected;
    };
    // Id 0 is answered with the same pointer as the subscription interface. The listener is
    // reached through its own pointer.
    for (const auto& [iid, expected] :
         {Case{0, m_subscription.Get()}, Case{IAntiBannerBlockEventsSubscription::Iid, m_subscription.Get()},
          Case{IAntiBannerEventListener::Iid, m_listener.Get()}}) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(m_listener->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
        // Compared as plain addresses, since the expected pointers come from different interface
        // types.
        EXPECT_EQ(static_cast<void*>(found.Get()), expected) << iid;
    }
    // Starts as a non-null address, so the null check below proves that the refused query cleared
    // it.
    void* other = &m_listener;
    EXPECT_EQ(m_listener->QueryInterface(wz::anti_banner::IAntiBannerControl::Iid, &other), oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);
}

} // namespace
