/*
 * Gives callers a partner list that holds no site, so they need no branch for its absence: the
 * site list comes back empty and both URL tests answer false.
 */
#include "services/anti_banner/rules_provider/no_partner_information.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "services/anti_banner/partner_information/partner_page_check.h"

#include <string_view>

namespace wz::anti_banner {
namespace {

class NoPartnerInformation : public IPartnerInformation,
                             public IPartnerPageCheck,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IPartnerInformation, IPartnerPageCheck>;

    explicit NoPartnerInformation(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // Nothing to set up, as the object holds no state of its own.
    void Initialize() noexcept
    {}

    oxa::result_t GetPartnerSites(oxa::types::vector_t<oxa::string16_t>* sites) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(sites != nullptr);
            // Whatever the caller's vector held goes, so old sites cannot pass for an answer.
            sites->clear();
        });
    }

    // The URL is not read, so it need not be normalized.
    oxa::result_t IsPartnerSite(const oxa::string8_t& /*url*/, bool* isPartner) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(isPartner != nullptr);
            *isPartner = false;
        });
    }

    // Offered so that callers with a parsed URL get their answer here, without falling back on
    // IsPartnerSite.
    oxa::result_t IsPartnerPage(std::string_view /*url*/, const oxa::network::UrlComponents<char>& /*parts*/,
                                bool* isPartner) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(isPartner != nullptr);
            *isPartner = false;
        });
    }
};

} // namespace

oxa::objptr_t<IPartnerInformation> CreateNoPartnerInformation(oxa::IServiceLocator* locator)
{
    return oxa::MakeLocatorObject<IPartnerInformation, NoPartnerInformation>(locator);
}

} // namespace wz::anti_banner
