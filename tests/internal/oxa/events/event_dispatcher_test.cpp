#include "host/host_object.h"
#include "internal/oxa/events/event_dispatcher.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/latch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wz::tests {

struct ITickEvents : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7E5E0001;

    virtual oxa::result_t OnTick(std::uint32_t tick) noexcept = 0;
};

struct ITickSubscription : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7E5E0002;

    virtual oxa::result_t Subscribe(ITickEvents* events) noexcept = 0;
    virtual oxa::result_t Unsubscribe(ITickEvents* events) noexcept = 0;
};

} // namespace wz::tests

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::tests::ITickEvents;
using wz::tests::ITickSubscription;

class Publisher : public oxa::EventDispatcher<ITickSubscription, ITickEvents>,
                  public oxa::ObjectRootEx<oxa::NoServiceStrategy>
{
public:
    using Interfaces = oxa::InterfaceList<ITickSubscription>;

    void Publish(std::uint32_t tick) const
    {
        oxa::NotifySubscribers(GetSubscribers(), &ITickEvents::OnTick, tick);
    }
};

oxa::objptr_t<Publisher> MakePublisher()
{
    oxa::Object<Publisher, oxa::SimpleObjectFactory>* created = nullptr;
    EXPECT_EQ(oxa::CreateSimpleObject<Publisher>(nullptr, &created), oxa::result::Ok);
    return oxa::objptr_t<Publisher>::Adopt(created);
}

// Writes "name:tick" into a shared log, then does what the test asks of it. It fails every
// event, which must not keep the others from theirs.
class Subscriber final : public wz::host::HostObject<ITickEvents>
{
public:
    Subscriber(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(&log)
    {}

    oxa::result_t OnTick(std::uint32_t tick) noexcept override
    {
        m_log->push_back(m_name + ":" + std::to_string(tick));
        if (onTick) {
            onTick(tick);
        }
        return oxa::result::Unexpected;
    }

    std::function<void(std::uint32_t)> onTick;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class EventDispatcherTest : public ::testing::Test
{
protected:
    std::vector<std::string> m_log;
    Subscriber m_first{"first", m_log};
    Subscriber m_second{"second", m_log};
    Subscriber m_third{"third", m_log};
    oxa::objptr_t<Publisher> m_publisher = MakePublisher();
};

TEST_F(EventDispatcherTest, CallsEverySubscriberInOrderAndTwiceWhenSubscribedTwice)
{
    ASSERT_EQ(m_publisher->Subscribe(&m_first), oxa::result::Ok);
    ASSERT_EQ(m_publisher->Subscribe(&m_second), oxa::result::Ok);
    ASSERT_EQ(m_publisher->Subscribe(&m_first), oxa::result::Ok);
    m_publisher->Publish(1);

    // One Unsubscribe removes the first of the two entries.
    EXPECT_EQ(m_publisher->Unsubscribe(&m_first), oxa::result::Ok);
    m_publisher->Publish(2);

    EXPECT_THAT(m_log, ElementsAre("first:1", "second:1", "first:1", "second:2", "first:2"));
}

TEST_F(EventDispatcherTest, RefusesNullAndAnswersNotFoundForWhatIsNotSubscribed)
{
    ASSERT_EQ(m_publisher->Subscribe(&m_first), oxa::result::Ok);

    EXPECT_EQ(m_publisher->Subscribe(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(m_publisher->Unsubscribe(&m_second), oxa::result::NotFound);
    EXPECT_EQ(m_publisher->Unsubscribe(nullptr), oxa::result::NotFound);
    m_publisher->Publish(1);

    EXPECT_THAT(m_log, ElementsAre("first:1"));
    EXPECT_EQ(m_second.References(), 0);
}

TEST_F(EventDispatcherTest, ChangesDuringANotificationCountFromTheNextOne)
{
    ASSERT_EQ(m_publisher->Subscribe(&m_first), oxa::result::Ok);
    ASSERT_EQ(m_publisher->Subscribe(&m_second), oxa::result::Ok);
    std::vector<oxa::result_t> answers;
    m_first.onTick = [&](std::uint32_t tick) {
        if (tick == 1) {
            answers.push_back(m_publisher->Unsubscribe(&m_second));
            answers.push_back(m_publisher->Subscribe(&m_third));
        }
    };

    m_publisher->Publish(1);
    m_publisher->Publish(2);

    EXPECT_THAT(answers, ElementsAre(oxa::result::Ok, oxa::result::Ok));
    EXPECT_THAT(m_log, ElementsAre("first:1", "second:1", "first:2", "third:2"));
    EXPECT_EQ(m_second.References(), 0);
}

std::vector<ITickEvents*> Entries(const oxa::Subscribers<ITickEvents>& subscribers)
{
    std::vector<ITickEvents*> entries;
    for (const auto& subscriber : subscribers) {
        entries.push_back(subscriber.Get());
    }
    return entries;
}

TEST_F(EventDispatcherTest, ASnapshotStaysAsItWasAndKeepsItsSubscribersUntilItGoes)
{
    ASSERT_EQ(m_publisher->Subscribe(&m_first), oxa::result::Ok);
    ASSERT_EQ(m_publisher->Subscribe(&m_first), oxa::result::Ok);
    ASSERT_EQ(m_publisher->Subscribe(&m_second), oxa::result::Ok);
    {
        const auto snapshot = m_publisher->GetSubscribers();
        ASSERT_EQ(m_publisher->Subscribe(&m_third), oxa::result::Ok);
        ASSERT_EQ(m_publisher->Unsubscribe(&m_second), oxa::result::Ok);
        EXPECT_THAT(Entries(m_publisher->GetSubscribers()), ElementsAre(&m_first, &m_first, &m_third));
        m_publisher.Reset();

        EXPECT_THAT(Entries(snapshot), ElementsAre(&m_first, &m_first, &m_second));
        EXPECT_EQ(m_first.References(), 2);
        EXPECT_EQ(m_second.References(), 1);
        EXPECT_EQ(m_third.References(), 0);
    }
    EXPECT_EQ(m_first.References(), 0);
    EXPECT_EQ(m_second.References(), 0);
}

TEST_F(EventDispatcherTest, ReleasesItsSubscribersWhenDestroyed)
{
    ASSERT_EQ(m_publisher->Subscribe(&m_first), oxa::result::Ok);
    ASSERT_EQ(m_publisher->Subscribe(&m_second), oxa::result::Ok);
    ASSERT_EQ(m_publisher->Unsubscribe(&m_first), oxa::result::Ok);
    EXPECT_EQ(m_first.References(), 0);

    m_publisher.Reset();

    EXPECT_EQ(m_second.References(), 0);
    EXPECT_THAT(m_log, IsEmpty());
}

// Counts its events on any thread.
class CountingSubscriber final : public wz::host::HostObject<ITickEvents>
{
public:
    oxa::result_t OnTick(std::uint32_t /*tick*/) noexcept override
    {
        m_events.fetch_add(1, std::memory_order_relaxed);
        return oxa::result::Ok;
    }

    std::uint32_t Events() const noexcept
    {
        return m_events.load();
    }

private:
    std::atomic<std::uint32_t> m_events{0};
};

TEST(EventDispatcherThreads, SubscribersComeAndGoWhileEventsArePublished)
{
    constexpr std::uint32_t Events = 2000;
    constexpr std::uint32_t Rounds = 500;
    const auto publisher = MakePublisher();
    CountingSubscriber steady;
    std::vector<CountingSubscriber> visitors(2);
    ASSERT_EQ(publisher->Subscribe(&steady), oxa::result::Ok);

    wz::test::Latch start(3);
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (std::uint32_t tick = 0; tick < Events; ++tick) {
            publisher->Publish(tick);
        }
    });
    for (auto& visitor : visitors) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (std::uint32_t round = 0; round < Rounds; ++round) {
                EXPECT_EQ(publisher->Subscribe(&visitor), oxa::result::Ok);
                EXPECT_EQ(publisher->Unsubscribe(&visitor), oxa::result::Ok);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(steady.Events(), Events);
    for (const auto& visitor : visitors) {
        EXPECT_EQ(visitor.References(), 0);
    }
    ASSERT_EQ(publisher->Unsubscribe(&steady), oxa::result::Ok);
    EXPECT_EQ(steady.References(), 0);
}

} // namespace
