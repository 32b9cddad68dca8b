/*
 * Decides the status of a page in a fixed order: the user's own white list, then the partner sites
 * if the user's settings use them, and otherwise Filtered. The settings are read anew for each
 * query, so an edit made through the task manager counts from the next one. One normalized URL
 * feeds both lookups, which keeps them talking about the same page.
 */
#include "services/anti_banner/task_control/site_blocking_status.h"

#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "services/anti_banner/task_control/anti_banner_task_access.h"
#include "services/anti_banner/user_settings/user_settings.h"

#include <cstdint>

namespace wz::anti_banner {
namespace {

// The normalizer's mode for a URL that is compared with a user's domains and the partner sites.
constexpr std::uint32_t UrlForDomainLists = 1;

// An entry counts only if the list is in use and the entry itself is on: a domain listed with
// enabled = false gives false, as does any domain while useDomainWhiteList is off.
bool IsWhiteListed(const TaskUserSettings& settings, const oxa::string16_t& primaryDomain) noexcept
{
    if (!settings.useDomainWhiteList) {
        return false;
    }
    const EnabledString16* listed = FindByValue(settings.domainWhiteList, primaryDomain);
    return listed != nullptr && listed->enabled;
}

} // namespace

AntiBannerSiteBlockingStatus::AntiBannerSiteBlockingStatus(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_partners(oxa::GetInterface<IPartnerInformation>(locator)),
      m_domains(oxa::GetInterface<IPrimaryDomainGetter>(locator)),
      m_normalizer(oxa::GetInterface<app_core::IUrlTextNormalizer>(locator))
{}

oxa::result_t AntiBannerSiteBlockingStatus::GetSiteBlockingStatus(const oxa::bytes_t& userSid,
                                                                  const oxa::string8_t& url,
                                                                  SiteBlockingStatus* status) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(status != nullptr);
        // Kept in a named local because userSettings below is a reference that may point into this
        // copy.
        const auto settings = ReadAntiBannerTaskSettings(Locator());
        const TaskUserSettings& userSettings = UserSettingsOf(settings.Settings(), userSid);

        const oxa::string8_t normalized = helpers::NormalizeUrl(*m_normalizer, url, UrlForDomainLists);
        oxa::string16_t primaryDomain;
        // The domain service takes UTF-16, while the partner list further down takes the
        // normalized text as it is.
        oxa::CheckResult(m_domains->GetPrimaryDomain(helpers::text::ToUtf16(normalized), &primaryDomain));
        // Comes before the partner test, so a partner site that the user has listed is reported as
        // WhiteListed.
        if (IsWhiteListed(userSettings, primaryDomain)) {
            *status = SiteBlockingStatus::WhiteListed;
            return;
        }
        // With the partner list switched off for the user, the list is not asked at all, and its
        // failure cannot fail the query.
        if (userSettings.usePartnersWhiteList) {
            bool isPartner = false;
            oxa::CheckResult(m_partners->IsPartnerSite(normalized, &isPartner));
            if (isPartner) {
                *status = SiteBlockingStatus::PartnerSite;
                return;
            }
        }
        *status = SiteBlockingStatus::Filtered;
    });
}

} // namespace wz::anti_banner
