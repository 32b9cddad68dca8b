// The component behind class 0xC79B83EC (wz/dnt/information.h): what the user interface learns of
// the tracking services that the engine knows, by category, asked of the engine's information
// service at each call. It keeps no state besides that service. Any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "wz/dnt/information.h"
#include "wz/dnt_engine/engine.h"

namespace wz::dnt {

class DntInformationProvider : public IDntInformation,
                               public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IDntInformation>;

    // A locator without the engine's information service throws oxa::GetInterfaceException.
    explicit DntInformationProvider(oxa::IServiceLocator* locator);

    // The engine's failure is answered with its code and leaves the caller's vector as it was.
    oxa::result_t GetSocialNetworkServices(oxa::types::vector_t<SocialNetworkService>* services) noexcept override;
    oxa::result_t GetWebAnalyticsServices(oxa::types::vector_t<oxa::string16_t>* names) noexcept override;
    oxa::result_t GetAdAgencyServices(oxa::types::vector_t<oxa::string16_t>* names) noexcept override;
    oxa::result_t GetWebBugServices(oxa::types::vector_t<oxa::string16_t>* names) noexcept override;
    oxa::result_t Reserved7() noexcept override;
    oxa::result_t Reserved8() noexcept override;

private:
    oxa::result_t GetServiceNames(wz::dnt_engine::TrackingServiceCategory category,
                                  oxa::types::vector_t<oxa::string16_t>* names) noexcept;

    const oxa::objptr_t<wz::dnt_engine::ITrackingServicesInformation> m_information;
};

} // namespace wz::dnt
