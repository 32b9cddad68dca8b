// The owner of the tracking-protection engine's service (class 0x312B3D56): the Do Not Track task
// pushes its settings into it and asks it for a session factory each time it registers its
// filters; the host asks it whether tracking protection applies to a site. The facade keeps the
// settings, the engine service and the white list of excluded sites together and swaps all three
// at once. A session factory keeps what was current when it was made, so new settings reach only
// the sessions of factories made after them. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/dnt/dnt_site_exclusion.h"
#include "wz/dnt/dnt_tracking_service_setting.h"
#include "wz/dnt_engine/engine.h"

#include <cstdint>

namespace wz::dnt_facade {

inline constexpr oxa::clsid_t DntFacadeClassId = 0x312B3D56;

// What the facade's processingMode means; any other value is neither.
inline constexpr std::uint32_t BlockMode = 1;
inline constexpr std::uint32_t MonitorMode = 2;

struct DntFacadeSettings
{
    std::uint32_t processingMode = MonitorMode;
    oxa::types::vector_t<wz::dnt::DntSiteExclusion> siteExclusions;
    bool excludePartnerSites = true;
    bool excludeIncompatibleSites = true;
    bool blockSocialNetworkTrackers = true;
    oxa::types::vector_t<wz::dnt::DntTrackingServiceSetting> trackingServicesSettings;
    bool blockWebAnalyticsTrackers = true;
    bool blockAdAgencyTrackers = true;
    bool blockWebBugTrackers = true;
    bool addTrackingNoise = false;
    bool addDntHttpHeader = true;
    bool enableVerboseTrace = false;

    friend bool operator==(const DntFacadeSettings&, const DntFacadeSettings&) = default;
};

// The verdict of one exchange, as the engine gives it.
using DntVerdict = wz::dnt_engine::DntVerdict;

struct IFactorySettings : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x77E0A835;

    // Slot 3: a new engine service and white list from `settings`; a failure keeps the old ones.
    virtual oxa::result_t SetSettings(const DntFacadeSettings& settings) noexcept = 0;
};

// The engine session of one HTTP exchange. ProcessRequest once, ProcessResponse at most once
// after it, GetVerdict after the last; the pipeline threads of the exchange, one call at a time.
struct IDntSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xE783E917;

    // Slot 3: `replaced` becomes true when the engine answered the request in the server's place;
    // `needsResponse` true asks for ProcessResponse.
    virtual oxa::result_t
    ProcessRequest(traffic_processing::protocollers::http::IRequestMessageHeader* header,
                   traffic_processing::protocollers::http::pipeline::IRequestSessionController* controller,
                   bool* replaced, bool* needsResponse) noexcept = 0;
    // Slot 4.
    virtual oxa::result_t ProcessResponse(
        traffic_processing::protocollers::http::IRequestMessageHeader* requestHeader,
        traffic_processing::protocollers::http::IResponseMessageHeader* responseHeader,
        traffic_processing::protocollers::http::pipeline::IResponseSessionController* controller) noexcept = 0;
    // Slot 5: a failure leaves `verdict` as it was.
    virtual oxa::result_t GetVerdict(DntVerdict* verdict) noexcept = 0;
};

struct IDntSessionFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x1A577CAC;

    // Slot 3: a session for the exchanges of the page `url`, which may be empty.
    virtual oxa::result_t CreateSession(const oxa::string16_t& url, IDntSession** session) noexcept = 0;
};

// Asked before the host decodes a TLS connection.
struct IProcessingApprover : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x071BBAF0;

    // Slot 3.
    virtual oxa::result_t IsDecodingRequired(const oxa::string8_t& domain, bool* required) noexcept = 0;
};

struct IDntFacade : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x88F5E27C;

    // Slot 3: a factory over the current service and white list, with one reference for the caller.
    virtual oxa::result_t CreateSessionFactory(IDntSessionFactory** factory) noexcept = 0;
};

// The host's knowledge of sites: partners and sites that break under tracking protection.
struct IDntSiteClassifier : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x4C344F6F;

    virtual oxa::result_t Reserved3() noexcept = 0;
    virtual oxa::result_t Reserved4() noexcept = 0;
    virtual oxa::result_t Reserved5() noexcept = 0;
    // Slot 6: the kind of the site of `url` (UTF-8).
    virtual oxa::result_t GetSiteKind(const oxa::string8_t& url, std::uint32_t* kind) noexcept = 0;
};

// The site kinds the facade acts on; the others are the host's.
inline constexpr std::uint32_t PartnerSiteKind = 6;
inline constexpr std::uint32_t IncompatibleSiteKind = 7;

inline constexpr oxa::clsid_t DntIpResolverClassId = 0x71E4BD11;

} // namespace wz::dnt_facade
