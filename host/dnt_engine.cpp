#include "host/dnt_engine.h"

#include "host/ascii.h"
#include "host/host_call_faults.h"
#include "host/url_host.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/string.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace wz::host {

namespace dnt_engine = wz::dnt_engine;
using dnt_engine::ProcessingResult;

namespace {

constexpr const char* HostField = "Host";
constexpr const char* DntField = "DNT";
constexpr const char* DntOn = "1";
// What a blocked tracker gets in place of its message: nothing it could use.
constexpr const char* BlockedContentType = "text/plain";
constexpr std::uint8_t BlockedBody[] = {' '};

// `host` without a port; an IPv6 literal keeps its brackets.
std::string_view WithoutPort(std::string_view host)
{
    const std::size_t colon = host.rfind(':');
    if (colon == std::string_view::npos || host.find(']', colon) != std::string_view::npos) {
        return host;
    }
    return host.substr(0, colon);
}

DntServiceRecord RecordOf(const dnt_engine::DntServiceSettings& settings)
{
    DntServiceRecord record;
    record.excludePartnerSites = settings.excludePartnerSites;
    record.excludeIncompatibleSites = settings.excludeIncompatibleSites;
    for (const dnt_engine::TrackingServiceCategory category : settings.blockTrackingServiceCategories) {
        record.blockedCategories.push_back(static_cast<std::uint32_t>(category));
    }
    for (const dnt_engine::TrackingServiceSettings& service : settings.trackingServicesSettings) {
        record.trackingServices.emplace_back(service.trackingServiceUid,
                                             static_cast<std::uint32_t>(service.processingMode));
    }
    record.addTrackingNoise = settings.addTrackingNoise;
    record.addDntHttpHeader = settings.addDntHttpHeader;
    record.enableVerboseTrace = settings.enableVerboseTrace;
    return record;
}

bool Blocks(const DntServiceRecord& settings, const TrackingServiceEntry& entry)
{
    const auto category = static_cast<std::uint32_t>(entry.category);
    if (std::find(settings.blockedCategories.begin(), settings.blockedCategories.end(), category) ==
        settings.blockedCategories.end()) {
        return false;
    }
    const auto watchedOnly = static_cast<std::uint32_t>(dnt_engine::ServiceProcessingMode::Monitor);
    return std::none_of(settings.trackingServices.begin(), settings.trackingServices.end(),
                        [&](const std::pair<std::uint32_t, std::uint32_t>& service) {
                            return service.first == entry.id && service.second == watchedOnly;
                        });
}

// The host of the request of `header`, or the header's failure.
oxa::result_t RequestHost(dnt_engine::IRequestMessageHeader& header, std::string& host)
{
    oxa::string8_t field;
    const oxa::result_t read = header.GetField(oxa::string8_t(HostField), &field);
    if (oxa::Succeeded(read) && !field.empty()) {
        host = WithoutPort(field.view());
        return oxa::result::Ok;
    }
    if (read != oxa::result::NotFound && oxa::Failed(read)) {
        return read;
    }
    dnt_engine::RequestFirstLine line;
    if (const oxa::result_t code = header.GetFirstLine(&line); oxa::Failed(code)) {
        return code;
    }
    host = HostOfUrl(line.target.view());
    return oxa::result::Ok;
}

oxa::result_t Replace(dnt_engine::IHttpSessionController& controller, KeptRecords<oxa::result_t>& answers)
{
    const traffic_processing::protocollers::http::ByteRange body{std::begin(BlockedBody), std::end(BlockedBody)};
    const oxa::result_t answer = controller.ReplaceMessage(oxa::string8_t(BlockedContentType), body);
    answers.Add(answer);
    return answer;
}

} // namespace

class DntEngineState
{
public:
    explicit DntEngineState(TrackingServiceTable table) : m_table(std::move(table))
    {}

    const TrackingServiceEntry* Find(std::string_view host) const
    {
        const auto found = std::find_if(m_table.begin(), m_table.end(), [host](const TrackingServiceEntry& entry) {
            return EqualIgnoringAsciiCase(entry.host, host);
        });
        return found == m_table.end() ? nullptr : &*found;
    }
    const TrackingServiceTable& Table() const noexcept
    {
        return m_table;
    }

    oxa::result_t Failure(DntEngineCall call) const
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        const std::lock_guard lock(m_mutex);
        const auto found = m_failures.find(call);
        return found == m_failures.end() ? oxa::result::Ok : found->second;
    }
    void Fail(DntEngineCall call, oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        if (oxa::Succeeded(code)) {
            m_failures.erase(call);
        } else {
            m_failures[call] = code;
        }
    }

    KeptRecords<DntServiceRecord> services;
    KeptRecords<DntSessionRecord> sessions;
    KeptRecords<DntExchangeRecord> exchanges;
    KeptRecords<std::string> decodingQuestions;
    KeptRecords<oxa::result_t> replaceAnswers;

private:
    const TrackingServiceTable m_table;
    mutable std::mutex m_mutex;
    std::map<DntEngineCall, oxa::result_t> m_failures;
};

namespace {

class EngineSession : public dnt_engine::IDntEngineSession,
                      public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<dnt_engine::IDntEngineSession>;

    EngineSession(std::shared_ptr<DntEngineState> state, std::shared_ptr<const DntServiceRecord> settings,
                  bool skipProcessing)
        : m_state(std::move(state)), m_settings(std::move(settings)), m_skipProcessing(skipProcessing)
    {}

    oxa::result_t ProcessRequest(const oxa::objptr_t<dnt_engine::IRequestMessageHeader>& header,
                                 dnt_engine::IHttpSessionController* controller, bool* needsResponse) noexcept override
    {
        if (!header || controller == nullptr || needsResponse == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            if (const oxa::result_t failure = m_state->Failure(DntEngineCall::ProcessRequest); oxa::Failed(failure)) {
                return failure;
            }
            DntExchangeRecord record;
            if (const oxa::result_t code = RequestHost(*header, record.host); oxa::Failed(code)) {
                return code;
            }
            *needsResponse = false;
            m_tracker = m_state->Find(record.host);
            bool replaced = false;
            if (m_tracker != nullptr) {
                m_result = ProcessingResult::Detected;
                if (!m_skipProcessing && Blocks(*m_settings, *m_tracker)) {
                    if (m_tracker->atResponse) {
                        m_waitsForResponse = true;
                        *needsResponse = true;
                    } else {
                        m_result = oxa::Succeeded(Replace(*controller, m_state->replaceAnswers))
                                       ? ProcessingResult::Blocked
                                       : ProcessingResult::BlockFailed;
                        replaced = m_result == ProcessingResult::Blocked;
                    }
                }
            }
            if (!replaced && !m_skipProcessing && m_settings->addDntHttpHeader) {
                if (const oxa::result_t code = header->SetField(oxa::string8_t(DntField), oxa::string8_t(DntOn));
                    oxa::Failed(code)) {
                    return code;
                }
                record.dntHeaderSet = true;
            }
            record.result = m_result;
            record.askedForResponse = *needsResponse;
            m_state->exchanges.Add(std::move(record));
            return oxa::result::Ok;
        });
    }

    oxa::result_t ProcessResponse(const oxa::objptr_t<dnt_engine::IResponseMessageHeader>& header,
                                  dnt_engine::IHttpSessionController* controller) noexcept override
    {
        if (!header || controller == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            if (const oxa::result_t failure = m_state->Failure(DntEngineCall::ProcessResponse); oxa::Failed(failure)) {
                return failure;
            }
            // Only a request that asked for it has a response to block.
            if (!m_waitsForResponse) {
                return oxa::result::InvalidState;
            }
            m_waitsForResponse = false;
            m_result = oxa::Succeeded(Replace(*controller, m_state->replaceAnswers)) ? ProcessingResult::Blocked
                                                                                     : ProcessingResult::BlockFailed;
            m_state->exchanges.Add({m_tracker->host, true, m_result, false, false});
            return oxa::result::Ok;
        });
    }

    oxa::result_t GetVerdict(dnt_engine::DntVerdict* verdict) noexcept override
    {
        if (verdict == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            if (const oxa::result_t failure = m_state->Failure(DntEngineCall::GetVerdict); oxa::Failed(failure)) {
                return failure;
            }
            verdict->result = m_result;
            if (m_tracker != nullptr) {
                oxa::string16_t name;
                oxa::CheckResult(wz::helpers::ConvertUtf8ToUtf16(
                    m_tracker->name.data(), m_tracker->name.data() + m_tracker->name.size(), name));
                verdict->trackingServiceInfo = {std::move(name), m_tracker->id, m_tracker->category};
            }
            return oxa::result::Ok;
        });
    }

private:
    const std::shared_ptr<DntEngineState> m_state;
    const std::shared_ptr<const DntServiceRecord> m_settings;
    const bool m_skipProcessing;
    // The tracker of the request, from the table, which outlives the session.
    const TrackingServiceEntry* m_tracker = nullptr;
    ProcessingResult m_result = ProcessingResult::NotDetected;
    bool m_waitsForResponse = false;
};

class EngineService : public dnt_engine::IDntService, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<dnt_engine::IDntService>;

    EngineService(std::shared_ptr<DntEngineState> state, std::shared_ptr<const DntServiceRecord> settings)
        : m_state(std::move(state)), m_settings(std::move(settings))
    {}

    oxa::result_t CreateSession(const dnt_engine::DntSessionParameters& parameters,
                                dnt_engine::IDntEngineSession** session) noexcept override
    {
        if (session == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            if (const oxa::result_t failure = m_state->Failure(DntEngineCall::CreateSession); oxa::Failed(failure)) {
                return failure;
            }
            if (HostCallFaults::ThisObjectIsMissing()) {
                *session = nullptr;
                return oxa::result::Ok;
            }
            m_state->sessions.Add({std::string(parameters.url.view()), parameters.skipProcessing});
            oxa::Object<EngineSession, oxa::SimpleObjectFactory>* created = nullptr;
            oxa::CheckResult(oxa::CreateSimpleObject<EngineSession>(nullptr, &created, m_state, m_settings,
                                                                    parameters.skipProcessing));
            *session = created;
            return oxa::result::Ok;
        });
    }

    oxa::result_t IsDecodingRequired(const oxa::string8_t& domain, bool* required) noexcept override
    {
        if (required == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            if (const oxa::result_t failure = m_state->Failure(DntEngineCall::IsDecodingRequired);
                oxa::Failed(failure)) {
                return failure;
            }
            m_state->decodingQuestions.Add(std::string(domain.view()));
            *required = m_settings->addDntHttpHeader || m_state->Find(domain.view()) != nullptr;
            return oxa::result::Ok;
        });
    }

private:
    const std::shared_ptr<DntEngineState> m_state;
    const std::shared_ptr<const DntServiceRecord> m_settings;
};

} // namespace

class DntEngine::ServiceFactory final : public HostObject<dnt_engine::IDntServiceFactory>
{
public:
    explicit ServiceFactory(std::shared_ptr<DntEngineState> state) : m_state(std::move(state))
    {}

    oxa::result_t CreateDntService(const dnt_engine::DntServiceSettings& settings,
                                   dnt_engine::IDntService** service) noexcept override
    {
        if (service == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            if (const oxa::result_t failure = m_state->Failure(DntEngineCall::CreateDntService); oxa::Failed(failure)) {
                return failure;
            }
            if (HostCallFaults::ThisObjectIsMissing()) {
                *service = nullptr;
                return oxa::result::Ok;
            }
            auto record = std::make_shared<const DntServiceRecord>(RecordOf(settings));
            m_state->services.Add(*record);
            oxa::Object<EngineService, oxa::SimpleObjectFactory>* created = nullptr;
            oxa::CheckResult(oxa::CreateSimpleObject<EngineService>(nullptr, &created, m_state, std::move(record)));
            *service = created;
            return oxa::result::Ok;
        });
    }

private:
    const std::shared_ptr<DntEngineState> m_state;
};

class DntEngine::InformationService final : public HostObject<dnt_engine::ITrackingServicesInformation>
{
public:
    explicit InformationService(std::shared_ptr<DntEngineState> state) : m_state(std::move(state))
    {}

    oxa::result_t GetTrackingServices(dnt_engine::TrackingServiceCategory category,
                                      oxa::types::vector_t<dnt_engine::TrackingServiceInfo>* services) noexcept override
    {
        if (services == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            if (const oxa::result_t failure = m_state->Failure(DntEngineCall::GetTrackingServices);
                oxa::Failed(failure)) {
                return failure;
            }
            oxa::types::vector_t<dnt_engine::TrackingServiceInfo> listed(services->get_allocator());
            for (const TrackingServiceEntry& entry : m_state->Table()) {
                if (entry.category != category) {
                    continue;
                }
                oxa::string16_t name;
                oxa::CheckResult(
                    wz::helpers::ConvertUtf8ToUtf16(entry.name.data(), entry.name.data() + entry.name.size(), name));
                listed.push_back({std::move(name), entry.id, entry.category});
            }
            services->swap(listed);
            return oxa::result::Ok;
        });
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }

private:
    const std::shared_ptr<DntEngineState> m_state;
};

DntEngine::DntEngine(TrackingServiceTable table)
    : m_state(std::make_shared<DntEngineState>(std::move(table))),
      m_factory(std::make_unique<ServiceFactory>(m_state)),
      m_information(std::make_unique<InformationService>(m_state))
{}

DntEngine::~DntEngine() = default;

dnt_engine::IDntServiceFactory& DntEngine::Factory() noexcept
{
    return *m_factory;
}

dnt_engine::ITrackingServicesInformation& DntEngine::Information() noexcept
{
    return *m_information;
}

void DntEngine::Fail(DntEngineCall call, oxa::result_t code)
{
    m_state->Fail(call, code);
}

void DntEngine::KeepRecords(bool keep) noexcept
{
    m_state->services.Keep(keep);
    m_state->sessions.Keep(keep);
    m_state->exchanges.Keep(keep);
    m_state->decodingQuestions.Keep(keep);
    m_state->replaceAnswers.Keep(keep);
}

std::vector<DntServiceRecord> DntEngine::Services() const
{
    return m_state->services.All();
}

std::vector<DntSessionRecord> DntEngine::Sessions() const
{
    return m_state->sessions.All();
}

std::vector<DntExchangeRecord> DntEngine::Exchanges() const
{
    return m_state->exchanges.All();
}

std::vector<std::string> DntEngine::DecodingQuestions() const
{
    return m_state->decodingQuestions.All();
}

std::vector<oxa::result_t> DntEngine::ReplaceAnswers() const
{
    return m_state->replaceAnswers.All();
}

} // namespace wz::host
