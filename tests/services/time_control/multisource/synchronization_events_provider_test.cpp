// The subscribers of the time-synchronized event: who is told, in which order, and what a sink
// may do to the list from inside its own call.
#include "host/host_object.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"
#include "services/time_control/multisource/synchronization_events_provider.h"
#include "wz/time_control/time_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using wz::services::time_control_internal::SynchronizationEventsProvider;

// Writes its name into a list shared by all sinks, so the list shows who was told and in which
// order. The sinks are plain members whose count starts at 0, and coming back to 0 does not
// destroy them.
class Sink final : public wz::host::HostObject<wz::time_control::ITimeSynchronizationEvents>
{
public:
    Sink(std::string name, std::vector<std::string>& calls) : m_name(std::move(name)), m_calls(calls)
    {}

    oxa::result_t OnTimeSynchronized() noexcept override
    {
        m_calls.push_back(m_name);
        // Calling an empty std::function throws, and an exception leaving this noexcept method
        // would end the process.
        if (m_during) {
            m_during();
        }
        return oxa::result::Ok;
    }

    // Runs inside each call, after the call is recorded.
    void During(std::function<void()> during)
    {
        m_during = std::move(during);
    }

private:
    std::string m_name;
    std::vector<std::string>& m_calls;
    std::function<void()> m_during;
};

// The code that `operation` throws as a ResultCodeException; 0 when it throws nothing.
oxa::result_t CodeOf(const std::function<void()>& operation)
{
    try {
        // Exceptions of other types are not caught here and fail the test.
        operation();
    } catch (const oxa::ResultCodeException& failure) {
        return failure.Code();
    }
    return oxa::result::Ok;
}

class EventsProvider : public ::testing::Test
{
protected:
    // The order matters: the sinks keep a reference to this list, and the provider comes last so
    // that it lets go of its sinks while they still exist.
    std::vector<std::string> m_calls;
    Sink m_first{"first", m_calls};
    Sink m_second{"second", m_calls};
    Sink m_third{"third", m_calls};
    SynchronizationEventsProvider m_events;
};

TEST_F(EventsProvider, TellsEverySinkInSubscriptionOrder)
{
    // Subscribed in an order other than that of declaration, so telling the sinks by address or by
    // name would be noticed.
    m_events.Subscribe(&m_second);
    m_events.Subscribe(&m_first);
    m_events.Subscribe(&m_third);

    m_events.FireTimeSynchronized();

    EXPECT_THAT(m_calls, ElementsAre("second", "first", "third"));
}

TEST_F(EventsProvider, RefusesASecondSubscriptionAndKeepsTheFirst)
{
    m_events.Subscribe(&m_first);

    EXPECT_EQ(CodeOf([&] { m_events.Subscribe(&m_first); }), oxa::result::InvalidArgument);

    m_events.FireTimeSynchronized();
    EXPECT_THAT(m_calls, ElementsAre("first"));
    // The refused call must not have left a reference of its own behind.
    EXPECT_EQ(m_first.References(), 1);
    m_events.Unsubscribe(&m_first);
    // One removal was enough, so the refused subscription had not added a second entry.
    EXPECT_EQ(CodeOf([&] { m_events.Unsubscribe(&m_first); }), oxa::result::InvalidArgument);
}

TEST_F(EventsProvider, RefusesToUnsubscribeASinkThatIsNotSubscribed)
{
    m_events.Subscribe(&m_first);

    // The refusal must not remove some other sink; the event below still reaches the first.
    EXPECT_EQ(CodeOf([&] { m_events.Unsubscribe(&m_second); }), oxa::result::InvalidArgument);

    m_events.FireTimeSynchronized();
    EXPECT_THAT(m_calls, ElementsAre("first"));
}

TEST_F(EventsProvider, RefusesANullSink)
{
    EXPECT_EQ(CodeOf([&] { m_events.Subscribe(nullptr); }), oxa::result::InvalidArgument);

    m_events.FireTimeSynchronized();
    // The event after the refusal shows that no null entry was kept, which firing would have to
    // call.
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(EventsProvider, HoldsAReferenceOnEachSinkWhileItIsSubscribed)
{
    m_events.Subscribe(&m_first);
    EXPECT_EQ(m_first.References(), 1);

    m_events.Unsubscribe(&m_first);
    EXPECT_EQ(m_first.References(), 0);
    // Count and list must agree: a sink whose reference was given back may not be called again.
    m_events.FireTimeSynchronized();
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(EventsProvider, LetsASinkUnsubscribeItselfFromInsideItsCall)
{
    m_events.Subscribe(&m_first);
    m_events.Subscribe(&m_second);
    // The list changes while the provider is going through it. The second sink must still be told
    // in that same event.
    m_first.During([&] { m_events.Unsubscribe(&m_first); });

    m_events.FireTimeSynchronized();
    m_events.FireTimeSynchronized();

    // The first event gives "first" and "second"; the later one finds only "second" in the list.
    EXPECT_THAT(m_calls, ElementsAre("first", "second", "second"));
    EXPECT_EQ(m_first.References(), 0);
}

TEST_F(EventsProvider, TellsASinkSubscribedFromInsideACallFromTheNextEventOn)
{
    m_events.Subscribe(&m_first);
    bool added = false;
    m_first.During([&] {
        // Subscribes on the first call only. A repeat would be refused with an exception, which
        // must not leave the sink's noexcept method.
        if (!std::exchange(added, true)) {
            m_events.Subscribe(&m_second);
        }
    });

    m_events.FireTimeSynchronized();
    // An event goes to those who were subscribed when it began, so the newcomer is not told yet.
    EXPECT_THAT(m_calls, ElementsAre("first"));

    m_events.FireTimeSynchronized();
    EXPECT_THAT(m_calls, ElementsAre("first", "first", "second"));
}

TEST_F(EventsProvider, LetsGoOfItsSinksWhenItGoes)
{
    {
        // A provider of its own, so that it ends with this block while the sinks live on and can
        // be asked for their counts.
        SynchronizationEventsProvider events;
        events.Subscribe(&m_first);
        events.Subscribe(&m_second);
    }

    EXPECT_EQ(m_first.References(), 0);
    EXPECT_EQ(m_second.References(), 0);
}

} // namespace
