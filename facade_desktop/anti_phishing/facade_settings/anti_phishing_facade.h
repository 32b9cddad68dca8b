// The component behind class 0x986861AE (wz/anti_phishing_facade/facade_settings.h): the settings
// of the anti-phishing facades as a whole. It answers the defaults until the host constructs it,
// and the record of the last Construct afterwards; at level 700 each Construct traces the record
// as JSON, through the host's serialization services, before it takes it. Any thread: every
// access holds the settings' lock, so a reader sees the old record or the new one, never a mix.
#pragma once

#include "internal/helpers/locked_object/locked_object.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "wz/anti_phishing_facade/facade_settings.h"

#include <cstdint>

namespace wz::anti_phishing_facade {

class AntiPhishingFacade : public IConstruct,
                           public ISettings,
                           public anti_phishing::IAntiPhishingFacadeSettings,
                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IConstruct, ISettings, anti_phishing::IAntiPhishingFacadeSettings>;

    explicit AntiPhishingFacade(oxa::IServiceLocator* locator);

    // Both interfaces' slot 3. A record that cannot be printed as JSON is still taken: the
    // failure is traced at level 300, and the record's trace goes without its JSON.
    oxa::result_t Construct(const AntiPhishingFacadeSettings* settings) noexcept override;
    oxa::result_t GetSettings(AntiPhishingFacadeSettings* settings) noexcept override;

    oxa::result_t GetCloudWaitTimeout(std::uint32_t* timeout) noexcept override;
    oxa::result_t GetAcceptSilentHeuristicVerdicts(std::uint8_t* accept) noexcept override;

private:
    helpers::LockedObject<AntiPhishingFacadeSettings> m_settings;
};

} // namespace wz::anti_phishing_facade
