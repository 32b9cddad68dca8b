// What the user interface learns of the tracking services the engine knows (class 0xC79B83EC),
// by category. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::dnt {

inline constexpr oxa::clsid_t DntInformationProviderClassId = 0xC79B83EC;

struct SocialNetworkService
{
    std::uint32_t id = 0;
    oxa::string16_t name;

    friend bool operator==(const SocialNetworkService&, const SocialNetworkService&) = default;
};

// Each list replaces what the caller's vector held, in the engine's order.
struct IDntInformation : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xEA34AC6F;

    // Slot 3.
    virtual oxa::result_t GetSocialNetworkServices(oxa::types::vector_t<SocialNetworkService>* services) noexcept = 0;
    // Slots 4 to 6: the names of the services of categories 2, 3 and 4.
    virtual oxa::result_t GetWebAnalyticsServices(oxa::types::vector_t<oxa::string16_t>* names) noexcept = 0;
    virtual oxa::result_t GetAdAgencyServices(oxa::types::vector_t<oxa::string16_t>* names) noexcept = 0;
    virtual oxa::result_t GetWebBugServices(oxa::types::vector_t<oxa::string16_t>* names) noexcept = 0;
    // Slots 7 and 8: the engine's information slots 4 and 5, unchanged.
    virtual oxa::result_t Reserved7() noexcept = 0;
    virtual oxa::result_t Reserved8() noexcept = 0;
};

} // namespace wz::dnt
