// A user's own lists as one session applies them: the three lists of TaskUserSettings turned into
// URL matchers, each only when its use flag is set, and the partner-list flag for the rule engine.
// The record is a value whose copies share the matchers, which never change once made; the holder
// keeps the session's current record under its own lock and hands out copies, so that every
// request sees one settings change whole. Any thread.
#pragma once

#include "internal/helpers/locked_object/locked_object.h"
#include "oxa/objptr.h"
#include "wz/anti_banner/task_settings.h"
#include "wz/url_processing/url.h"

namespace wz::anti_banner {

struct AntiBannerSessionSettings
{
    bool usePartnersWhiteList = true;
    bool useDomainWhiteList = true;
    // Pages on these domains are not filtered; null when the list is not in use.
    oxa::objptr_t<services::url_processing::IUrlMatcher> domainWhiteList;
    bool useRequestUrlMaskWhiteList = true;
    oxa::objptr_t<services::url_processing::IUrlMatcher> requestUrlMaskWhiteList;
    bool useRequestUrlMaskBlackList = true;
    oxa::objptr_t<services::url_processing::IUrlMatcher> requestUrlMaskBlackList;
};

// The settings of `user`: each list in use becomes a matcher of the values of its enabled entries,
// in list order, expanded by the URL-mask rules. A matcher that the factory refuses throws
// oxa::CheckResultFailedException with its code.
AntiBannerSessionSettings BuildSessionSettings(services::url_processing::IUrlMatcherFactory& factory,
                                               const TaskUserSettings& user);

class IAntiBannerSessionSettingsStorage
{
public:
    virtual AntiBannerSessionSettings GetSettings() const = 0;
    virtual ~IAntiBannerSessionSettingsStorage() = default;

protected:
    IAntiBannerSessionSettingsStorage() = default;
    IAntiBannerSessionSettingsStorage(const IAntiBannerSessionSettingsStorage&) = default;
    IAntiBannerSessionSettingsStorage& operator=(const IAntiBannerSessionSettingsStorage&) = default;
};

class AntiBannerSessionSettingsHolder final : public IAntiBannerSessionSettingsStorage
{
public:
    explicit AntiBannerSessionSettingsHolder(AntiBannerSessionSettings settings);

    AntiBannerSessionSettings GetSettings() const override;
    void SetSettings(AntiBannerSessionSettings settings);

private:
    mutable helpers::LockedObject<AntiBannerSessionSettings> m_settings;
};

} // namespace wz::anti_banner
