/*
 * Carries out the user's choices about the task: one method switches it, two others edit the
 * domain white list of a single user. Both edits first reduce the given domain to its primary
 * domain, so that adding and removing meet on the same key, and then change the settings inside
 * the callback of EditAntiBannerTaskSettings. Failures are thrown within the body and leave each
 * method as a result code.
 */
#include "services/anti_banner/task_control/anti_banner_control.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"
#include "services/anti_banner/task_control/anti_banner_task_access.h"
#include "services/anti_banner/user_settings/user_settings.h"

#include <cstdint>

namespace wz::anti_banner {
namespace {

// What the task manager's Enable and Disable are told: keep the user's choice across restarts.
constexpr std::uint32_t KeepChoice = 1;

} // namespace

AntiBannerControl::AntiBannerControl(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_domains(oxa::GetInterface<IPrimaryDomainGetter>(locator))
{}

oxa::result_t AntiBannerControl::EnableAntiBannerTask(bool enable) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::AntiBannerControl::EnableAntiBannerTask",
                           "; enable = ", enable);
        const auto control = helpers::GetTaskControl(Locator(), AntiBannerTaskName);
        if (enable) {
            // Start goes first: if it fails, the exception skips Enable and the choice to enable
            // is not recorded.
            oxa::CheckResult(control->Start());
            oxa::CheckResult(control->Enable(KeepChoice));
        } else {
            // Here the choice is recorded before the task is stopped, so a failed Disable leaves
            // the task without a Stop request.
            oxa::CheckResult(control->Disable(KeepChoice));
            oxa::CheckResult(control->Stop());
        }
    });
}

oxa::result_t AntiBannerControl::AddToUserWhiteList(const oxa::bytes_t& userSid, const oxa::string16_t& domain) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::AntiBannerControl::AddToUserWhiteList",
                           "; domain = ", domain);
        // Resolved before the edit begins, so a domain that the service refuses ends the call with
        // the settings untouched.
        const oxa::string16_t primaryDomain = PrimaryDomainOf(domain);
        EditAntiBannerTaskSettings(Locator(), [&](TaskSettings& settings) {
            // Bound by reference, because the change has to land in the settings object that is
            // written back.
            auto& whiteList = UserEntryFor(settings, userSid).settings.domainWhiteList;
            // A domain already listed is switched on again, not added twice: an entry with enabled
            // = false becomes true and the list keeps its length.
            if (EnabledString16* listed = FindByValue(whiteList, primaryDomain); listed != nullptr) {
                listed->enabled = true;
                return;
            }
            whiteList.push_back(EnabledString16{.value = primaryDomain, .enabled = true});
        });
    });
}

oxa::result_t AntiBannerControl::RemoveFromUserWhiteList(const oxa::bytes_t& userSid,
                                                         const oxa::string16_t& domain) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "wz::anti_banner::AntiBannerControl::RemoveFromUserWhiteList", "; domain = ", domain);
        const oxa::string16_t primaryDomain = PrimaryDomainOf(domain);
        EditAntiBannerTaskSettings(Locator(), [&](TaskSettings& settings) {
            auto& whiteList = UserEntryFor(settings, userSid).settings.domainWhiteList;
            const EnabledString16* listed = FindByValue(whiteList, primaryDomain);
            // A domain that is not listed is the caller's mistake; the edit ends with nothing written.
            oxa::Check(listed != nullptr);
            // The found pointer serves as the position to erase, so nothing may change the list
            // between the search and this line.
            whiteList.erase(listed);
        });
    });
}

// GetSiteBlockingStatus looks domains up by the primary domain from the same interface; entries
// stored in another form would not be found there.
oxa::string16_t AntiBannerControl::PrimaryDomainOf(const oxa::string16_t& domain) const
{
    oxa::string16_t primaryDomain;
    oxa::CheckResult(m_domains->GetPrimaryDomain(domain, &primaryDomain));
    return primaryDomain;
}

} // namespace wz::anti_banner
