// The host's TLS step: before an exchange over TLS, the connection filters decide whether it is
// decoded. The filters are those registered with the SSL filter registrar and those that each
// distinct bound factory of the HTTP registrations makes for the connection; each is asked once,
// with "" when the client names no server. An answer of 1 (ask at the certificate) asks that
// filter again with the server's certificate, unless a block at the hello has ended the
// connection. A failure, or 1 at the certificate, counts as pass. Any block blocks; else any
// decode decodes, and all HTTP filters run; else the exchange passes undecoded and no HTTP filter
// runs. Any thread; filters are called with no lock held.
#pragma once

#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wz::host {

// A factory bound to an HTTP registration, with the binding's filter ID.
struct TlsBinding
{
    oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory> factory;
    std::uint32_t filterId = 0;
};

struct TlsHello
{
    std::string serverName;
    std::uint32_t processId = 0;
    std::string certificateDomain;
};

enum class TlsDecision : std::uint8_t
{
    Pass,
    Decode,
    Block,
};

// The host's steps that a test can make fail.
enum class TlsStep : std::uint8_t
{
    // ISslFilterRegistrar::RegisterFilter.
    Registration,
    // ISslConnection::GetClientProcess.
    ClientProcess,
    // ISslConnectionInfo::GetCertificateDomain.
    CertificateDomain,
};

// The filters of one connection, kept for as long as the connection.
class TlsConnection;

struct TlsOutcome
{
    TlsDecision decision = TlsDecision::Pass;
    // The filter ID of the first filter that blocked.
    std::optional<std::uint32_t> blockedBy;
    std::shared_ptr<TlsConnection> connection;
};

class TlsFilters
{
public:
    TlsFilters();
    ~TlsFilters();
    TlsFilters(const TlsFilters&) = delete;
    TlsFilters& operator=(const TlsFilters&) = delete;

    oxa::objptr_t<traffic_processing::protocollers::ssl::ISslFilterRegistrar> Registrar() const;

    TlsOutcome Handshake(const std::vector<TlsBinding>& bindings, const TlsHello& hello) const;

    // `step` answers `code` from now on; 0 makes it work again.
    void Fail(TlsStep step, oxa::result_t code);

    // Lets every registered filter go, as a host does before it unloads the module.
    void Clear();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace wz::host
