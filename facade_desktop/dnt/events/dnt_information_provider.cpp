/*
 * Answers each request by asking the engine for one category and taking over only the fields the
 * caller needs. Results are gathered in a local vector and moved out as the last step, so a throw
 * on the way cannot leave a half-filled list with the caller. Three getters want names alone and
 * share GetServiceNames; the social networks have their own loop because their entries carry an ID
 * too.
 */
#include "facade_desktop/dnt/events/dnt_information_provider.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::dnt {

using wz::dnt_engine::TrackingServiceCategory;
using wz::dnt_engine::TrackingServiceInfo;

DntInformationProvider::DntInformationProvider(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_information(oxa::GetInterface<wz::dnt_engine::ITrackingServicesInformation>(Locator()))
{}

oxa::result_t
DntInformationProvider::GetSocialNetworkServices(oxa::types::vector_t<SocialNetworkService>* services) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(services != nullptr);
        oxa::types::vector_t<TrackingServiceInfo> found;
        oxa::CheckResult(m_information->GetTrackingServices(TrackingServiceCategory::SocialNetwork, &found));
        // Filled aside, then moved over the caller's vector, which replaces earlier contents
        // instead of adding to them. Three services found give exactly three entries, in the
        // engine's order; none found gives an empty list and success.
        oxa::types::vector_t<SocialNetworkService> listed;
        listed.reserve(found.size());
        for (const TrackingServiceInfo& service : found) {
            listed.push_back(SocialNetworkService{.id = service.id, .name = service.name});
        }
        *services = std::move(listed);
    });
}

oxa::result_t DntInformationProvider::GetWebAnalyticsServices(oxa::types::vector_t<oxa::string16_t>* names) noexcept
{
    return GetServiceNames(TrackingServiceCategory::WebAnalytics, names);
}

oxa::result_t DntInformationProvider::GetAdAgencyServices(oxa::types::vector_t<oxa::string16_t>* names) noexcept
{
    return GetServiceNames(TrackingServiceCategory::AdAgency, names);
}

oxa::result_t DntInformationProvider::GetWebBugServices(oxa::types::vector_t<oxa::string16_t>* names) noexcept
{
    return GetServiceNames(TrackingServiceCategory::WebBug, names);
}

// Forwarded as it is, with the engine's code as the answer. The numbers of the two interfaces
// differ by three: 7 here is 4 there, and 8 is 5.
oxa::result_t DntInformationProvider::Reserved7() noexcept
{
    return m_information->Reserved4();
}

oxa::result_t DntInformationProvider::Reserved8() noexcept
{
    return m_information->Reserved5();
}

// Has its own boundary and null check, which is why the public getters can return its result
// directly without adding either.
oxa::result_t DntInformationProvider::GetServiceNames(TrackingServiceCategory category,
                                                      oxa::types::vector_t<oxa::string16_t>* names) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(names != nullptr);
        oxa::types::vector_t<TrackingServiceInfo> found;
        // A failure code becomes a throw here, which skips the assignment at the end.
        oxa::CheckResult(m_information->GetTrackingServices(category, &found));
        oxa::types::vector_t<oxa::string16_t> listed;
        listed.reserve(found.size());
        for (const TrackingServiceInfo& service : found) {
            listed.push_back(service.name);
        }
        *names = std::move(listed);
    });
}

} // namespace wz::dnt
