/*
 * Turns the two task notifications into statistics records: a start is sent as the task-state
 * setting going from 0 to 1, a stop as the same setting going from 1 to 0. The old value follows
 * from which notification came and is not remembered, so two starts in a row send the same record
 * twice. Each handler does its work inside oxa::AtBoundary, because it is noexcept and has to
 * answer with a code.
 */
#include "facade_desktop/dnt/control/dnt_task_state_changed_event_handler.h"

#include "internal/helpers/statistics/send_statistics.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"
#include "pnx/stat/dnt_records.h"
#include "services/webnetstat/records/record_descriptors.h"

#include <cstdint>

namespace wz::dnt {
namespace {

// The settings change that stands for the task's state in the cloud statistics.
constexpr std::uint8_t TaskStateSettingsId = 1;
constexpr std::uint8_t TaskStopped = 0;
constexpr std::uint8_t TaskRunning = 1;

} // namespace

// Locator() belongs to the base, so ObjectRootEx has to be constructed before m_sender is looked
// up. As a missing sender ends construction with a throw, the handlers can dereference m_sender
// without a test.
DntTaskStateChangedEventHandler::DntTaskStateChangedEventHandler(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_sender(oxa::GetInterface<pnx::IStatisticsSender>(Locator()))
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "DntTaskStateChangedEventHandler created");
}

oxa::result_t DntTaskStateChangedEventHandler::OnDntTaskStarted() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "OnDntTaskStarted");
        webnetstat::SendStatistics(pnx::stat::dnt::DntSettingsChange{.settingsId = TaskStateSettingsId,
                                                                     .oldValue = TaskStopped,
                                                                     .newValue = TaskRunning},
                                   *m_sender, Tracer());
    });
}

oxa::result_t DntTaskStateChangedEventHandler::OnDntTaskStopped() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "OnDntTaskStopped");
        webnetstat::SendStatistics(pnx::stat::dnt::DntSettingsChange{.settingsId = TaskStateSettingsId,
                                                                     .oldValue = TaskRunning,
                                                                     .newValue = TaskStopped},
                                   *m_sender, Tracer());
    });
}

} // namespace wz::dnt
