// The tracking-protection engine: the host's component that detects the trackers of a page and
// blocks them, adds the Do-Not-Track header or noise to tracking requests, and says which TLS
// connections it needs decoded. The host publishes its factory and its information service; the
// module owns the service it makes and one engine session per HTTP exchange. The engine reads and
// changes a message only through the module's proxies (message.h), which live for one call.
// The factory, the service and the information service take calls from any thread; a session
// takes those of its own exchange, one at a time.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/dnt_engine/message.h"

#include <cstdint>

namespace wz::dnt_engine {

enum class ProcessingResult : std::uint32_t
{
    NotDetected = 0,
    Detected = 1,
    Blocked = 2,
    BlockFailed = 3,
};

enum class TrackingServiceCategory : std::uint32_t
{
    SocialNetwork = 1,
    WebAnalytics = 2,
    AdAgency = 3,
    WebBug = 4,
};

// How the engine treats one tracking service.
enum class ServiceProcessingMode : std::uint32_t
{
    Block = 1,
    Monitor = 2,
};

struct TrackingServiceInfo
{
    oxa::string16_t name;
    std::uint32_t id = 0;
    TrackingServiceCategory category = TrackingServiceCategory::SocialNetwork;

    friend bool operator==(const TrackingServiceInfo&, const TrackingServiceInfo&) = default;
};

// What the engine made of one exchange. The defaults are what a caller hands in.
struct DntVerdict
{
    ProcessingResult result = ProcessingResult::NotDetected;
    TrackingServiceInfo trackingServiceInfo;

    friend bool operator==(const DntVerdict&, const DntVerdict&) = default;
};

struct TrackingServiceSettings
{
    std::uint32_t trackingServiceUid = 0;
    ServiceProcessingMode processingMode = ServiceProcessingMode::Monitor;

    friend bool operator==(const TrackingServiceSettings&, const TrackingServiceSettings&) = default;
};

// What an engine service is made with.
struct DntServiceSettings
{
    bool excludePartnerSites = true;
    bool excludeIncompatibleSites = true;
    // Ascending, each category once.
    oxa::types::vector_t<TrackingServiceCategory> blockTrackingServiceCategories;
    // Services of a blocked category that are only watched.
    oxa::types::vector_t<TrackingServiceSettings> trackingServicesSettings;
    bool addTrackingNoise = false;
    bool addDntHttpHeader = false;
    bool enableVerboseTrace = false;

    friend bool operator==(const DntServiceSettings&, const DntServiceSettings&) = default;
};

// The page an exchange belongs to.
struct DntSessionParameters
{
    // The page URL normalized, in UTF-8; empty when the page is not known.
    oxa::string8_t url;
    // Detect, but change nothing.
    bool skipProcessing = false;
};

struct IDntEngineSession : oxa::IObject
{
    // Slot 3: the request; `needsResponse` true asks for ProcessResponse. The engine may replace
    // the request's message through `controller`.
    virtual oxa::result_t ProcessRequest(const oxa::objptr_t<IRequestMessageHeader>& header,
                                         IHttpSessionController* controller, bool* needsResponse) noexcept = 0;
    // Slot 4: the response, only when the request asked for it.
    virtual oxa::result_t ProcessResponse(const oxa::objptr_t<IResponseMessageHeader>& header,
                                          IHttpSessionController* controller) noexcept = 0;
    // Slot 5: after the last of the two; fields the engine does not set keep the caller's values.
    virtual oxa::result_t GetVerdict(DntVerdict* verdict) noexcept = 0;
};

struct IDntService : oxa::IObject
{
    // Slot 3: one session per HTTP exchange.
    virtual oxa::result_t CreateSession(const DntSessionParameters& parameters,
                                        IDntEngineSession** session) noexcept = 0;
    // Slot 4: whether the TLS traffic of `domain` is to be decoded.
    virtual oxa::result_t IsDecodingRequired(const oxa::string8_t& domain, bool* required) noexcept = 0;
};

struct IDntServiceFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xE52A41C1;

    // Slot 3.
    virtual oxa::result_t CreateDntService(const DntServiceSettings& settings, IDntService** service) noexcept = 0;
};

struct ITrackingServicesInformation : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x52354134;

    // Slot 3: the services the engine knows in `category`, replacing what `services` held.
    virtual oxa::result_t GetTrackingServices(TrackingServiceCategory category,
                                              oxa::types::vector_t<TrackingServiceInfo>* services) noexcept = 0;
    // Slots 4 and 5: the module hands them on to its own information interface unchanged.
    virtual oxa::result_t Reserved4() noexcept = 0;
    virtual oxa::result_t Reserved5() noexcept = 0;
};

// The host names of an address, which the module offers the engine.
struct IIpResolver : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x490319FB;

    // Slot 3: appends the names of `ipAddress` to `names`.
    virtual oxa::result_t Resolve(const oxa::string8_t& ipAddress,
                                  oxa::types::vector_t<oxa::string16_t>* names) noexcept = 0;
};

} // namespace wz::dnt_engine
