// One HTTP exchange through the stand-in pipeline, with no sockets: the caller plays both the
// client and the server and drives the exchange step by step. Making it is the client's request
// header (HttpPipeline::Begin); then come the request body in chunks and its end, the server's
// response header, its body in chunks and its end. After each step Report() tells what each
// party has received and which filter decided, and Take() hands a driver that passes messages on
// what arrived since it last looked. The pipeline only carries out what filters decide:
//
// - Over TLS the connection filters come first, before anything else: block ends the exchange,
//   decode runs the HTTP filters, pass runs none.
// - A link of the custom URLs goes to its filter alone; no HTTP filter runs and no server is
//   asked.
// - Each side asks the registrations' factories for filters (`CreateFilter`) in ascending order
//   word of their descriptors, then in the order they registered; a removed registration is not
//   asked. Then each chunk goes to each filter in that order, and at last the end, also of an
//   empty body.
// - A filter's data ends with LetGo, with the answer 0x80000043 or with its end; any other
//   failure is traced and drops the filter, and the message goes on.
// - A filter whose descriptor names body transformers gets the body in pieces of 1 MiB through
//   them, raw bytes when they refuse or fail; the body waits until the filter has seen it.
// - What the filters have all seen goes on, the header with the first chunk or with the end,
//   unless a response filter holds it: until that filter's data ends, or 4 MiB are waiting.
// - Before the response header and before each of its chunks go to the client, every subscriber
//   is asked OnDataSending, until it answers 1 or fails.
// - The first Block, Replace or SetResponse ends the filtering; any later one is too late.
//   Block cuts both connections; SetResponse answers the client (no server is asked, or its
//   answer is dropped); Replace puts a message in place of its side's own, and the collector it
//   names gets the server's answer. Too late (status 1) are also a Replace after the first byte
//   went to its receiver and a Block after the client had the whole answer; a SetResponse after
//   the client had a byte answers 0x8000006A.
//
// The exchange ends with the server's end, or as soon as nothing is left to deliver, or when it
// is destroyed: then it lets its filters, contexts, subscribers, registrations and TLS filters
// go, and every later action is too late. One thread drives an exchange; filters may act from
// any thread.
#pragma once

#include "host/custom_urls.h"
#include "host/http_common.h"
#include "host/http_registrations.h"
#include "host/tls_filters.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "traffic_processing/connection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace wz::host {

struct TlsRequest
{
    // "" when the client names no server.
    std::string serverName;
    std::string certificateDomain;
};

struct ClientRequest
{
    // Also the request line's target: the client speaks to the pipeline as to a proxy.
    std::string url;
    std::string method = "GET";
    std::string version = "HTTP/1.1";
    HeaderFields fields;
    std::uint32_t processId = 0;
    // The sessions' flags; bit 0: the host trusts the URL.
    std::uint32_t flags = 0;
    wz::http::SocketAddress serverAddress{};
    // Set for an exchange over TLS.
    std::optional<TlsRequest> tls;
};

struct ServerResponse
{
    std::string version = "HTTP/1.1";
    std::uint16_t statusCode = 200;
    std::string reason = "OK";
    HeaderFields fields;
};

// What one party has received so far.
struct PartyView
{
    bool headerArrived = false;
    // The start line and fields once the header arrived, and the body so far.
    HttpMessageText message;
    // The message is whole.
    bool complete = false;
    // The connection was closed before the message was whole.
    bool cut = false;
};

enum class Side : std::uint8_t
{
    Request,
    Response,
};

enum class DecisionKind : std::uint8_t
{
    Block,
    Replace,
    // SetResponse.
    Answer,
};

struct Decision
{
    Side side = Side::Request;
    DecisionKind kind = DecisionKind::Block;
    std::uint32_t filterId = 0;

    friend bool operator==(const Decision&, const Decision&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const Decision& decision);
};

struct ExchangeReport
{
    // What the server got of the request, or the message that replaced it.
    PartyView server;
    PartyView client;
    std::optional<Decision> decision;
    // When the URL was a link: its filter's answer.
    std::optional<oxa::result_t> link;
    // Over TLS: what the connection filters decided, and who blocked.
    std::optional<TlsDecision> tls;
    std::optional<std::uint32_t> tlsBlockedBy;
    bool ended = false;
    // How many times the request filters let their data go.
    std::uint32_t requestLetGos = 0;
};

// What reached one party since the last Take.
struct Delivery
{
    // Once, when the header arrives: the start line and fields, with an empty body.
    std::optional<HttpMessageText> header;
    // The body bytes that arrived, in order.
    std::string body;
    bool complete = false;
    bool cut = false;
};

struct Deliveries
{
    Delivery server;
    Delivery client;
};

// What the pipeline gives an exchange. The links and TLS filters are used only while the
// exchange is being made.
struct ExchangeSetup
{
    RegistrationList registrations;
    oxa::objptr_t<oxa::ITracer> tracer;
    std::shared_ptr<const HostCallFailures> failures;
    const CustomUrls* links = nullptr;
    const TlsFilters* tls = nullptr;
};

namespace detail {
class ExchangeState;
}

class HttpExchange
{
public:
    // The client's request header: runs the TLS step, then serves a link or makes the request
    // filters.
    HttpExchange(const ClientRequest& request, const ExchangeSetup& setup);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    // The steps, in this order; a step out of order throws std::logic_error. After the exchange
    // has ended a step does nothing.
    void ClientSends(std::string_view chunk);
    void ClientEnds();
    void ServerResponds(const ServerResponse& response);
    void ServerSends(std::string_view chunk);
    void ServerEnds();

    ExchangeReport Report() const;
    // Moves out what reached each party since the last Take: the body bytes leave the report, so
    // that a driver that passes them on at once holds no body however long it is. Filters may
    // deliver from any thread, so a driver that waits for none of its own steps looks again after
    // them.
    Deliveries Take();

private:
    std::shared_ptr<detail::ExchangeState> m_state;
};

} // namespace wz::host
