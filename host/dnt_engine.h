// The host's tracking-protection engine over one table of tracking services: its factory
// (0xE52A41C1), which makes a service of each DntServiceSettings, and its information service
// (0x52354134), which lists the services of a category in table order (slots 4 and 5 answer
// 0x80000043).
//
// A session finds the host of its request through the header: the "Host" field, else the request
// line's target. A listed host, without regard to ASCII case, is Detected. It is to be blocked
// when the settings block its category and do not list its ID as watched only (processing mode 2);
// the session then replaces the message through the controller on the request side, or, for an
// entry that waits for the response, asks for the response and replaces it there: Blocked, or
// BlockFailed when the controller refuses. A session never both replaces a request and asks for
// its response. Every request that goes on to the server gets "DNT: 1" while the settings add the
// header. With skipProcessing a session still detects, but changes nothing. A service wants TLS
// decoded for listed hosts, and for every host while it adds the header.
//
// The engine keeps none of the objects it is handed beyond the call. A test can make any of its
// calls fail and reads what it was asked. The engine is the host's and never deletes itself; the
// services and sessions it makes live as long as their holders. Any thread; a session takes the
// calls of its exchange one at a time.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "wz/dnt_engine/engine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wz::host {

struct TrackingServiceEntry
{
    // A host name.
    std::string host;
    // UTF-8.
    std::string name;
    std::uint32_t id = 0;
    wz::dnt_engine::TrackingServiceCategory category = wz::dnt_engine::TrackingServiceCategory::SocialNetwork;
    // The service is blocked on its response rather than on its request.
    bool atResponse = false;

    friend bool operator==(const TrackingServiceEntry&, const TrackingServiceEntry&) = default;
};

using TrackingServiceTable = std::vector<TrackingServiceEntry>;

// The calls of the engine, as the tests make them fail.
enum class DntEngineCall : std::uint8_t
{
    CreateDntService,
    CreateSession,
    IsDecodingRequired,
    ProcessRequest,
    ProcessResponse,
    GetVerdict,
    GetTrackingServices,
};

// The settings of a service the factory made, in host form.
struct DntServiceRecord
{
    bool excludePartnerSites = false;
    bool excludeIncompatibleSites = false;
    std::vector<std::uint32_t> blockedCategories;
    // {trackingServiceUid, processingMode}.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> trackingServices;
    bool addTrackingNoise = false;
    bool addDntHttpHeader = false;
    bool enableVerboseTrace = false;

    friend bool operator==(const DntServiceRecord&, const DntServiceRecord&) = default;
};

// The parameters of a session a service made.
struct DntSessionRecord
{
    std::string url;
    bool skipProcessing = false;

    friend bool operator==(const DntSessionRecord&, const DntSessionRecord&) = default;
};

// What a session did with one request or response.
struct DntExchangeRecord
{
    std::string host;
    bool response = false;
    wz::dnt_engine::ProcessingResult result = wz::dnt_engine::ProcessingResult::NotDetected;
    bool askedForResponse = false;
    bool dntHeaderSet = false;

    friend bool operator==(const DntExchangeRecord&, const DntExchangeRecord&) = default;
};

class DntEngineState;

class DntEngine
{
public:
    explicit DntEngine(TrackingServiceTable table);
    ~DntEngine();
    DntEngine(const DntEngine&) = delete;
    DntEngine& operator=(const DntEngine&) = delete;

    wz::dnt_engine::IDntServiceFactory& Factory() noexcept;
    wz::dnt_engine::ITrackingServicesInformation& Information() noexcept;

    // `call` answers `code` from now on and changes nothing; 0 makes it work again.
    void Fail(DntEngineCall call, oxa::result_t code);

    void KeepRecords(bool keep) noexcept;
    std::vector<DntServiceRecord> Services() const;
    std::vector<DntSessionRecord> Sessions() const;
    std::vector<DntExchangeRecord> Exchanges() const;
    // The domains asked about before TLS decoding.
    std::vector<std::string> DecodingQuestions() const;
    // What the controllers answered the sessions' ReplaceMessage calls.
    std::vector<oxa::result_t> ReplaceAnswers() const;

    class ServiceFactory;
    class InformationService;

private:
    std::shared_ptr<DntEngineState> m_state;
    std::unique_ptr<ServiceFactory> m_factory;
    std::unique_ptr<InformationService> m_information;
};

} // namespace wz::host
