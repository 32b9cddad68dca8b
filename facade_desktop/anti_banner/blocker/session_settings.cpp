/*
 * Turns a user's lists into URL matchers and keeps the current set for one session. Building makes
 * a matcher for each list in use and throws when one cannot be made, before the holder is
 * involved. The holder swaps whole records under its lock, so a reader's copy never mixes old
 * flags with new matchers.
 */
#include "facade_desktop/anti_banner/blocker/session_settings.h"

#include "internal/oxa/exception.h"

#include <utility>

namespace wz::anti_banner {
namespace {

using services::url_processing::IUrlMatcher;
using services::url_processing::IUrlMatcherFactory;

// A user's masks widen to sub-domains and sub-paths, as the user expects of a list entry.
constexpr bool ExpandUserMasks = true;

// Entries a, b (disabled), c reach the factory as a, c. A list in use without enabled entries
// still goes there, with no masks, and is not treated as a list out of use.
oxa::objptr_t<IUrlMatcher> MatcherOf(IUrlMatcherFactory& factory, const oxa::types::vector_t<EnabledString16>& list)
{
    oxa::types::vector_t<oxa::string16_t> masks;
    for (const EnabledString16& entry : list) {
        if (entry.enabled) {
            masks.push_back(entry.value);
        }
    }
    oxa::objptr_t<IUrlMatcher> matcher;
    oxa::CheckResult(factory.CreateUrlMatcher(masks, ExpandUserMasks, matcher.Receive()));
    return matcher;
}

} // namespace

AntiBannerSessionSettings BuildSessionSettings(IUrlMatcherFactory& factory, const TaskUserSettings& user)
{
    AntiBannerSessionSettings settings;
    settings.usePartnersWhiteList = user.usePartnersWhiteList;
    settings.useDomainWhiteList = user.useDomainWhiteList;
    if (user.useDomainWhiteList) {
        settings.domainWhiteList = MatcherOf(factory, user.domainWhiteList);
    }
    settings.useRequestUrlMaskWhiteList = user.useRequestUrlMaskWhiteList;
    if (user.useRequestUrlMaskWhiteList) {
        settings.requestUrlMaskWhiteList = MatcherOf(factory, user.requestUrlMaskWhiteList);
    }
    settings.useRequestUrlMaskBlackList = user.useRequestUrlMaskBlackList;
    if (user.useRequestUrlMaskBlackList) {
        settings.requestUrlMaskBlackList = MatcherOf(factory, user.requestUrlMaskBlackList);
    }
    return settings;
}

AntiBannerSessionSettingsHolder::AntiBannerSessionSettingsHolder(AntiBannerSessionSettings settings)
    : m_settings(std::move(settings))
{}

AntiBannerSessionSettings AntiBannerSessionSettingsHolder::GetSettings() const
{
    // The temporary lock lasts to the end of the statement, so the copy is complete before it is
    // released.
    return *m_settings.Lock();
}

void AntiBannerSessionSettingsHolder::SetSettings(AntiBannerSessionSettings settings)
{
    auto current = m_settings.Lock();
    std::swap(*current, settings);
    current.Unlock();
    // The replaced matchers are released after the lock, with `settings`.
}

} // namespace wz::anti_banner
