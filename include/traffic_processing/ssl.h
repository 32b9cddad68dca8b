// The host's TLS interception as a filter sees it: for each TLS connection the pipeline asks the
// connection filters whether to decode it, let it pass undecoded or block it. The pipeline calls
// on its own threads; a filter lives as long as its connection.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "traffic_processing/connection.h"

#include <cstdint>

namespace traffic_processing::protocollers::ssl {

// What a connection filter answers for a connection.
enum class FilterAction : std::uint32_t
{
    Pass = 0,
    // No decision yet: ask again when the server's certificate has arrived.
    AskAtCertificate = 1,
    Decode = 2,
    Block = 3,
};

struct ISslConnection : oxa::IObject
{
    // Slot 3: the client process of the connection.
    virtual oxa::result_t GetClientProcess(wz::http::ClientProcessInfo* process) noexcept = 0;
};

// What the host knows of a connection once the server has sent its certificate.
struct ISslConnectionInfo : oxa::IObject
{
    // Slot 3: the domain that the server's certificate names, as written there ("*.example.com").
    virtual oxa::result_t GetCertificateDomain(oxa::string8_t* domain) noexcept = 0;
};

struct IConnectionFilter : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x33CE62D3;

    // Slot 3: the client's hello; `serverName` is its server name, "" when it names none.
    virtual oxa::result_t OnClientHello(ISslConnection* connection, const char* serverName,
                                        std::uint32_t* action) noexcept = 0;
    // Slot 4: the server's certificate.
    virtual oxa::result_t OnServerCertificate(ISslConnection* connection, ISslConnectionInfo* info,
                                              std::uint32_t* action) noexcept = 0;
};

struct IConnectionFilterFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x5F279119;

    // Slot 3: a filter for one connection, with one reference for the caller.
    virtual oxa::result_t CreateFilter(ISslConnection* connection, IConnectionFilter** filter) noexcept = 0;
};

struct SslFilterDescriptor
{
    std::uint32_t filterId = 0;
    std::uint32_t value = 0;
};

// Registers a connection filter that serves every connection, without an HTTP filter.
struct ISslFilterRegistrar : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x04E78207;

    // Slot 3: the registrar holds `filter` until the registration is removed.
    virtual oxa::result_t RegisterFilter(const SslFilterDescriptor* descriptor, IConnectionFilter* filter,
                                         std::uint32_t* cookie) noexcept = 0;
    // Slot 4: removes what slot 3 registered under `cookie`.
    virtual oxa::result_t UnregisterFilter(std::uint32_t cookie) noexcept = 0;
};

} // namespace traffic_processing::protocollers::ssl
