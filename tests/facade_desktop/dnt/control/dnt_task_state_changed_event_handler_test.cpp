// The task-state handler: each change of the task's state as a settings-change record for the
// cloud statistics, also when it comes through the control.
#include "control_test_host.h"
#include "facade_desktop/dnt/control/dnt_control.h"
#include "facade_desktop/dnt/control/dnt_task_state_changed_event_handler.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "plugins/dnt/dnt.h"
#include "pnx/stat/dnt_records.h"
#include "wz/dnt/control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::dnt::IDntTaskStateChangedEvent;
using wz::host::TraceRecord;
using wz::tests::ControlHost;

using Change = std::array<std::uint8_t, 3>;

// Reduces each record to settings ID, old value and new value, in that order, so that the
// expectations can be written as short triples and compared with ==.
std::vector<Change> Changes(const std::vector<pnx::stat::dnt::DntSettingsChange>& sent)
{
    std::vector<Change> changes;
    changes.reserve(sent.size());
    for (const auto& change : sent) {
        changes.push_back({change.settingsId, change.oldValue, change.newValue});
    }
    return changes;
}

// The handler is made by its class factory on a host with the recording statistics sender, and
// what it sends is read back from that sender. As the destructor shows, a handler must leave no
// module object behind once it is released.
class DntTaskStateChangedEventHandler : public ::testing::Test
{
protected:
    DntTaskStateChangedEventHandler()
    {
        EXPECT_EQ(m_host.Create<wz::dnt::DntTaskStateChangedEventHandler>(m_handler), oxa::result::Ok);
    }
    ~DntTaskStateChangedEventHandler() override
    {
        // Released first, since a live handler would still be in the count.
        m_handler.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_host.objectsAtStart);
    }

    ControlHost m_host;
    oxa::objptr_t<IDntTaskStateChangedEvent> m_handler;
};

TEST_F(DntTaskStateChangedEventHandler, SaysSoWhenItIsCreated)
{
    EXPECT_THAT(m_host.core.tracer.Records(), Contains(TraceRecord{700, "DntTaskStateChangedEventHandler created"}));
}

struct StateChange
{
    const char* name;
    // A pointer to the interface's method. Calling through it is still a virtual call, so the
    // handler's override runs, and one test body serves both events.
    oxa::result_t (IDntTaskStateChangedEvent::*event)() noexcept;
    const char* trace;
    Change sent;
};

class DntTaskStateChangedEventHandlerChange : public DntTaskStateChangedEventHandler,
                                              public ::testing::WithParamInterface<StateChange>
{};

TEST_P(DntTaskStateChangedEventHandlerChange, SendsTheSettingsChangeOfTheTaskState)
{
    EXPECT_EQ(((*m_handler).*GetParam().event)(), oxa::result::Ok);

    // Reading the changes takes the packets out of the sender, so they can be read just once per
    // event.
    EXPECT_THAT(Changes(m_host.SentSettingsChanges()), ElementsAre(GetParam().sent));
    // The handler asks the sender about this one key, once, before it sends.
    EXPECT_THAT(m_host.statistics.AskedKeys(), ElementsAre(u"0x86199a5"));
    EXPECT_THAT(m_host.core.tracer.Records(), Contains(TraceRecord{700, GetParam().trace}));
}

TEST_P(DntTaskStateChangedEventHandlerChange, AnswersZeroWhenTheSenderWantsNoneOrFails)
{
    // The list holds a key other than the one the handler asks about, so the first call has
    // nothing to send.
    m_host.statistics.Want(std::vector<std::u16string>{u"0xdb3f9ff2"});
    EXPECT_EQ(((*m_handler).*GetParam().event)(), oxa::result::Ok);

    // Takes the list away again, so that the second call gets past the question and fails in the
    // send itself.
    m_host.statistics.Want(std::nullopt);
    m_host.statistics.FailSend(oxa::result::AccessDenied);
    EXPECT_EQ(((*m_handler).*GetParam().event)(), oxa::result::Ok);

    // Nothing was taken from the sender between the two calls, so this one look covers both.
    EXPECT_THAT(m_host.SentSettingsChanges(), IsEmpty());
}

// Both events report setting 1. A start is a change from 0 to 1, so {1, 0, 1}; a stop is a change
// from 1 to 0, so {1, 1, 0}.
INSTANTIATE_TEST_SUITE_P(
    States, DntTaskStateChangedEventHandlerChange,
    ::testing::Values(
        StateChange{"Started", &IDntTaskStateChangedEvent::OnDntTaskStarted, "OnDntTaskStarted", {1, 0, 1}},
        StateChange{"Stopped", &IDntTaskStateChangedEvent::OnDntTaskStopped, "OnDntTaskStopped", {1, 1, 0}}),
    [](const auto& example) { return std::string(example.param.name); });

TEST(DntTaskStateChangedEventHandlerWithControl, ReportsEachSwitchOfTheTask)
{
    // The recording sink is left out so that the real handler can take its place in the locator.
    ControlHost host(wz::dnt::DntTaskSettings{}, {.taskStateSink = false});
    oxa::objptr_t<IDntTaskStateChangedEvent> handler;
    ASSERT_EQ(host.Create<wz::dnt::DntTaskStateChangedEventHandler>(handler), oxa::result::Ok);
    // Has to come before the control is made, because the control looks for its sink at creation
    // and would fail with NotFound.
    host.core.locator.Publish<IDntTaskStateChangedEvent>(handler.Get());
    oxa::objptr_t<plugins::dnt::IDntControl> control;
    ASSERT_EQ(host.Create<wz::dnt::DntControl>(control), oxa::result::Ok);

    EXPECT_EQ(control->EnableDntTask(true), oxa::result::Ok);
    EXPECT_EQ(control->EnableDntTask(false), oxa::result::Ok);

    // Each switch yields one record, in the order of the switches, and the old value of the second
    // is the new value of the first.
    EXPECT_THAT(Changes(host.SentSettingsChanges()), ElementsAre(Change{1, 0, 1}, Change{1, 1, 0}));
}

// The sender is needed at creation. Without it the caller gets NotFound and no handler, whereas a
// sender that later refuses or fails leaves the events answered with Ok.
TEST(DntTaskStateChangedEventHandlerCreation, FailsWithoutTheStatisticsSender)
{
    ControlHost host(wz::dnt::DntTaskSettings{}, {.statistics = false});
    oxa::objptr_t<IDntTaskStateChangedEvent> handler;

    EXPECT_EQ(host.Create<wz::dnt::DntTaskStateChangedEventHandler>(handler), oxa::result::NotFound);
    EXPECT_FALSE(handler);
}

} // namespace
