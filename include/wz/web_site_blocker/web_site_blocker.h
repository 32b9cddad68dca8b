// The web site blocker: blocks pages whose cloud categories are prohibited. The prohibited list is
// the module's own: category 21 when the product's localization is Japanese or its region Japan,
// otherwise nothing, and then the blocker registers no filters at all.
//
// The host creates the provider by its class ID and holds the facades it makes; a facade holds the
// blocker's filters in the pipeline for as long as it lives. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::web_site_blocker {

inline constexpr oxa::clsid_t WebSiteBlockerFacadeProviderClassId = 0x49D633BF;

struct BlockedSiteEvent
{
    oxa::string16_t url;
    // The Deny verdict's categories, in its order.
    oxa::types::vector_t<std::uint32_t> categoryIds;
    // The blocker always sends 0 and 1; their meaning is the receiver's.
    std::uint8_t firstFlag = 0;
    std::uint8_t secondFlag = 1;
};

// Called on the thread that reached the Deny verdict; its failures change no verdict.
struct IWebSiteBlockerEventsSink : oxa::IObject
{
    // Slot 3: once for each Deny verdict, also for each repeated one.
    virtual oxa::result_t OnSiteBlocked(const BlockedSiteEvent& event) noexcept = 0;
};

struct WebSiteBlockerFacadeSettings
{
    // Mandatory.
    IWebSiteBlockerEventsSink* eventsSink = nullptr;
};

// No operations: its life is the registration's.
struct IWebSiteBlockerFacade : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xC70F6C5B;
};

struct IWebSiteBlockerFacadeProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x858B5ED5;

    // Slot 3: a new facade with one reference; nothing is registered when it fails.
    virtual oxa::result_t CreateFacade(const WebSiteBlockerFacadeSettings* settings,
                                       IWebSiteBlockerFacade** facade) noexcept = 0;
};

} // namespace wz::web_site_blocker
