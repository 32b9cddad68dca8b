// What the host's user interface and browser plug-in use of Do Not Track: switching the task and
// its blocking on and off and excluding sites (the control, class 0xE0D45F16, which edits the
// settings that the host's task manager keeps for the task "DntTask"), whether tracking
// protection applies to a site (the facade, wz/dnt_facade/dnt_facade.h), and the plug-in that the
// running task keeps informed of what it blocks. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace plugins::dnt {

enum class SiteBlockingStatus : std::uint32_t
{
    Applies = 0,
    Excluded = 1,
    Incompatible = 2,
    Partner = 3,
};

struct IDntSiteBlockingStatus : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xA064D3C6;

    // Slot 3.
    virtual oxa::result_t GetSiteBlockingStatus(const oxa::string16_t& url, SiteBlockingStatus* status) noexcept = 0;
};

struct IDntControl : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xCE76B64B;

    // Slot 3: starts or stops the task, and tells the task-state sink.
    virtual oxa::result_t EnableDntTask(bool enable) noexcept = 0;
    // Slot 4: block mode on, or monitor mode.
    virtual oxa::result_t EnableDntBlocking(bool enable) noexcept = 0;
    // Slot 5: `needBlockSite` false excludes the site `domain`, true takes the exclusion back.
    virtual oxa::result_t EnableDntBlockingOnSite(const oxa::string16_t& domain, bool needBlockSite) noexcept = 0;
};

// One social-network tracking service as the plug-in shows it.
struct SocialNetworkServiceState
{
    oxa::string16_t name;
    bool blocked = false;

    friend bool operator==(const SocialNetworkServiceState&, const SocialNetworkServiceState&) = default;
};

// What the running task blocks.
struct DntPluginSettings
{
    bool blockMode = false;
    oxa::types::vector_t<SocialNetworkServiceState> socialNetworkServices;
    bool blockWebAnalytics = false;
    bool blockAdAgency = false;
    bool blockWebBug = false;

    friend bool operator==(const DntPluginSettings&, const DntPluginSettings&) = default;
};

// The plug-in's side that the task talks to; its answers are not looked at.
struct IDntPluginControl : oxa::IObject
{
    // Slot 3.
    virtual oxa::result_t SetSettings(const DntPluginSettings& settings) noexcept = 0;
    // Slot 4: whether trackers are blocked on `site` again (true) or no longer (false).
    virtual oxa::result_t SetSiteBlocking(const oxa::string16_t& site, bool block) noexcept = 0;
};

// Optional: a host without a browser plug-in publishes none.
struct IDntPlugin : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xA66C818A;

    // Slot 3: the control, with one reference for the caller.
    virtual oxa::result_t GetControl(IDntPluginControl** control) noexcept = 0;
};

} // namespace plugins::dnt
