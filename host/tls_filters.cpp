#include "host/tls_filters.h"

#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/result.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <string_view>
#include <utility>

namespace wz::host {

namespace ssl = traffic_processing::protocollers::ssl;

namespace {

constexpr std::size_t StepCount = static_cast<std::size_t>(TlsStep::CertificateDomain) + 1;

using FilterPointer = oxa::objptr_t<ssl::IConnectionFilter>;

struct Registration
{
    std::uint32_t cookie = 0;
    ssl::SslFilterDescriptor descriptor;
    FilterPointer filter;
};

template <class T, class I, class... Args>
oxa::objptr_t<I> Make(Args&&... args)
{
    oxa::Object<T, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<T>(nullptr, &created, std::forward<Args>(args)...));
    return oxa::objptr_t<I>::Adopt(created);
}

// A failed call, or a value that no action has, lets the connection pass as far as that filter goes.
ssl::FilterAction ActionOf(oxa::result_t result, std::uint32_t action)
{
    if (oxa::Failed(result) || action > static_cast<std::uint32_t>(ssl::FilterAction::Block)) {
        return ssl::FilterAction::Pass;
    }
    return static_cast<ssl::FilterAction>(action);
}

// What the host's objects share; the filters' own state is this.
struct Registrations
{
    oxa::result_t Failure(TlsStep step) const noexcept
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return failures[static_cast<std::size_t>(step)].load();
    }

    std::uint32_t Add(const ssl::SslFilterDescriptor& descriptor, ssl::IConnectionFilter* filter)
    {
        const std::lock_guard lock(mutex);
        if (++lastCookie == 0) {
            ++lastCookie;
        }
        registrations.push_back({lastCookie, descriptor, FilterPointer(filter)});
        return lastCookie;
    }

    // The filter is let go after the lock.
    oxa::result_t Remove(std::uint32_t cookie) noexcept
    {
        FilterPointer removed;
        const std::lock_guard lock(mutex);
        const auto found =
            std::find_if(registrations.begin(), registrations.end(),
                         [cookie](const Registration& registration) { return registration.cookie == cookie; });
        if (found == registrations.end()) {
            return oxa::result::NotFound;
        }
        removed = std::move(found->filter);
        registrations.erase(found);
        return oxa::result::Ok;
    }

    std::vector<Registration> Snapshot() const
    {
        const std::lock_guard lock(mutex);
        return registrations;
    }

    mutable std::mutex mutex;
    std::uint32_t lastCookie = 0;
    // In registration order.
    std::vector<Registration> registrations;
    std::array<std::atomic<oxa::result_t>, StepCount> failures{};
};

} // namespace

struct TlsFilters::State : Registrations
{};

// The connection object comes first, so that it outlives the filters that were given it.
class TlsConnection
{
public:
    oxa::objptr_t<ssl::ISslConnection> connection;
    std::vector<FilterPointer> filters;
};

namespace {

using StatePointer = std::shared_ptr<Registrations>;

class Connection : public ssl::ISslConnection, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::ISslConnection>;

    Connection(StatePointer state, std::uint32_t processId) : m_state(std::move(state)), m_processId(processId)
    {}

    oxa::result_t GetClientProcess(wz::http::ClientProcessInfo* process) noexcept override
    {
        if (process == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_state->Failure(TlsStep::ClientProcess); oxa::Failed(failure)) {
            return failure;
        }
        *process = {m_processId, 0};
        return oxa::result::Ok;
    }

private:
    const StatePointer m_state;
    const std::uint32_t m_processId;
};

class ConnectionInfo : public ssl::ISslConnectionInfo,
                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::ISslConnectionInfo>;

    ConnectionInfo(StatePointer state, std::string certificateDomain)
        : m_state(std::move(state)), m_certificateDomain(std::move(certificateDomain))
    {}

    oxa::result_t GetCertificateDomain(oxa::string8_t* domain) noexcept override
    {
        if (domain == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_state->Failure(TlsStep::CertificateDomain); oxa::Failed(failure)) {
            return failure;
        }
        return oxa::AtBoundarySilently([&] { *domain = oxa::string8_t(std::string_view(m_certificateDomain)); });
    }

private:
    const StatePointer m_state;
    const std::string m_certificateDomain;
};

class RegistrarObject : public ssl::ISslFilterRegistrar,
                        public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::ISslFilterRegistrar>;

    explicit RegistrarObject(StatePointer state) : m_state(std::move(state))
    {}

    oxa::result_t RegisterFilter(const ssl::SslFilterDescriptor* descriptor, ssl::IConnectionFilter* filter,
                                 std::uint32_t* cookie) noexcept override
    {
        if (descriptor == nullptr || filter == nullptr || cookie == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_state->Failure(TlsStep::Registration); oxa::Failed(failure)) {
            return failure;
        }
        return oxa::AtBoundarySilently([&] { *cookie = m_state->Add(*descriptor, filter); });
    }
    oxa::result_t UnregisterFilter(std::uint32_t cookie) noexcept override
    {
        return m_state->Remove(cookie);
    }

private:
    const StatePointer m_state;
};

} // namespace

TlsFilters::TlsFilters() : m_state(std::make_shared<State>())
{}

TlsFilters::~TlsFilters() = default;

oxa::objptr_t<ssl::ISslFilterRegistrar> TlsFilters::Registrar() const
{
    return Make<RegistrarObject, ssl::ISslFilterRegistrar>(m_state);
}

TlsOutcome TlsFilters::Handshake(const std::vector<TlsBinding>& bindings, const TlsHello& hello) const
{
    TlsOutcome outcome;
    outcome.connection = std::make_shared<TlsConnection>();
    TlsConnection& kept = *outcome.connection;
    kept.connection = Make<Connection, ssl::ISslConnection>(m_state, hello.processId);

    std::vector<std::uint32_t> filterIds;
    for (Registration& registration : m_state->Snapshot()) {
        kept.filters.push_back(std::move(registration.filter));
        filterIds.push_back(registration.descriptor.filterId);
    }
    std::vector<const ssl::IConnectionFilterFactory*> askedFactories;
    for (const TlsBinding& binding : bindings) {
        const ssl::IConnectionFilterFactory* factory = binding.factory.Get();
        if (factory == nullptr ||
            std::find(askedFactories.begin(), askedFactories.end(), factory) != askedFactories.end()) {
            continue;
        }
        askedFactories.push_back(factory);
        FilterPointer filter;
        if (oxa::Failed(binding.factory->CreateFilter(kept.connection.Get(), filter.Receive()))) {
            // A failed call hands out no reference, whatever it left in the pointer.
            filter.Detach();
            continue;
        }
        if (filter) {
            kept.filters.push_back(std::move(filter));
            filterIds.push_back(binding.filterId);
        }
    }

    std::vector<ssl::FilterAction> actions;
    for (const FilterPointer& filter : kept.filters) {
        std::uint32_t action = 0;
        const oxa::result_t result = filter->OnClientHello(kept.connection.Get(), hello.serverName.c_str(), &action);
        actions.push_back(ActionOf(result, action));
    }
    // A block at the hello ends the connection before any certificate arrives.
    if (std::find(actions.begin(), actions.end(), ssl::FilterAction::Block) == actions.end() &&
        std::find(actions.begin(), actions.end(), ssl::FilterAction::AskAtCertificate) != actions.end()) {
        const auto info = Make<ConnectionInfo, ssl::ISslConnectionInfo>(m_state, hello.certificateDomain);
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (actions[i] != ssl::FilterAction::AskAtCertificate) {
                continue;
            }
            std::uint32_t action = 0;
            const oxa::result_t result =
                kept.filters[i]->OnServerCertificate(kept.connection.Get(), info.Get(), &action);
            // A second 1 decides nothing either, and so passes like the others.
            actions[i] = ActionOf(result, action);
        }
    }

    if (const auto blocked = std::find(actions.begin(), actions.end(), ssl::FilterAction::Block);
        blocked != actions.end()) {
        outcome.decision = TlsDecision::Block;
        outcome.blockedBy = filterIds[static_cast<std::size_t>(blocked - actions.begin())];
    } else if (std::find(actions.begin(), actions.end(), ssl::FilterAction::Decode) != actions.end()) {
        outcome.decision = TlsDecision::Decode;
    }
    return outcome;
}

void TlsFilters::Fail(TlsStep step, oxa::result_t code)
{
    m_state->failures.at(static_cast<std::size_t>(step)) = code;
}

void TlsFilters::Clear()
{
    std::vector<Registration> registrations;
    const std::lock_guard lock(m_state->mutex);
    registrations.swap(m_state->registrations);
}

} // namespace wz::host
