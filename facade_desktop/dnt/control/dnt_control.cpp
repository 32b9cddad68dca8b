/*
 * Carries out the Do Not Track switches along two paths. Turning the task on or off goes through
 * its task control and is then announced to the event sink; the blocking mode and the excluded
 * sites are changed by editing the task's settings. Each edit is a lambda that changes the
 * settings in place and returns whether they need writing back.
 */
#include "facade_desktop/dnt/control/dnt_control.h"

#include "internal/helpers/settings_descriptors/dnt_settings_descriptors.h"
#include "internal/helpers/task/task_helper.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"
#include "wz/dnt/task.h"
#include "wz/dnt/task_settings.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace wz::dnt {
namespace {

// What the task manager's Enable and Disable are told: keep the user's choice across restarts.
constexpr std::uint32_t KeepChoice = 1;

// Changes the task's settings with `change(DntTaskSettings&)`, which answers whether they are to
// be written back, under the lock that orders every edit of the task by this module.
template <class Change>
void EditDntTaskSettings(oxa::IServiceLocator* locator, Change&& change)
{
    // The task name is fixed here, so every edit in this file addresses the same task and thereby
    // the same lock.
    helpers::EditTaskSettings<DntTaskSettings>(locator, DntTaskName, std::forward<Change>(change));
}

} // namespace

DntControl::DntControl(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_taskStateEvents(oxa::GetInterface<IDntTaskStateChangedEvent>(Locator()))
{}

oxa::result_t DntControl::EnableDntTask(bool enable) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "EnableDntTask. enable: ", enable);
        const auto control = helpers::GetTaskControl(Locator(), DntTaskName);
        if (enable) {
            // Start comes first: if it fails, the exception leaves before Enable, and the choice
            // kept across restarts is not changed.
            oxa::CheckResult(control->Start());
            oxa::CheckResult(control->Enable(KeepChoice));
            // The task has been switched by now, so a sink that fails is only traced and the call
            // still succeeds. CheckResult here would report a completed switch as failed.
            if (oxa::Failed(m_taskStateEvents->OnDntTaskStarted())) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, "Failed to send OnDntTaskStarted event");
            }
            return;
        }
        // The reverse order of switching on: if Disable fails, Stop is not reached and no stop is
        // announced.
        oxa::CheckResult(control->Disable(KeepChoice));
        oxa::CheckResult(control->Stop());
        if (oxa::Failed(m_taskStateEvents->OnDntTaskStopped())) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, "Failed to send OnDntTaskStopped event");
        }
    });
}

oxa::result_t DntControl::EnableDntBlocking(bool enable) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "EnableDntBlocking. enable: ", enable);
        // Only the processing mode is edited; the task is neither started nor stopped by this
        // call.
        const std::uint32_t wanted = enable ? BlockMode : MonitorMode;
        EditDntTaskSettings(Locator(), [&](DntTaskSettings& settings) {
            if (settings.processingMode == wanted) {
                return false;
            }
            settings.processingMode = wanted;
            return true;
        });
    });
}

// The list holds the sites that are not blocked, so blocking a site removes its entry and
// unblocking adds one. Starting from a list with A alone: blocking A empties it, blocking B
// changes nothing, unblocking B gives A and B, and unblocking A changes nothing.
oxa::result_t DntControl::EnableDntBlockingOnSite(const oxa::string16_t& domain, bool needBlockSite) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "EnableDntBlockingOnSite. domain: ", domain,
                           ", needBlockSite: ", needBlockSite);
        EditDntTaskSettings(Locator(), [&](DntTaskSettings& settings) {
            auto& exclusions = settings.siteExclusions;
            const auto listed =
                std::find_if(exclusions.begin(), exclusions.end(),
                             [&](const DntSiteExclusion& exclusion) { return exclusion.mask == domain; });
            // Kept as a bool because erase and push_back may invalidate `listed`, which must not
            // be compared after them.
            const bool found = listed != exclusions.end();
            if (needBlockSite) {
                if (found) {
                    exclusions.erase(listed);
                }
                return found;
            }
            // Adding only when absent keeps this method from creating duplicates, so the single
            // erase above is enough for entries it made.
            if (!found) {
                exclusions.push_back(DntSiteExclusion{.mask = domain, .flag = false});
            }
            return !found;
        });
    });
}

} // namespace wz::dnt
