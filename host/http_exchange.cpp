/*
 * Carries one HTTP exchange through the registered filters, first the request towards the server,
 * then the response towards the client. The driver calls the steps in a fixed order; a chunk is
 * queued, fed to the filters, and goes on to its receiver once the active filters have seen it and
 * none holds it. Filters act through sessions and controllers, which only change state under one
 * mutex; the driver picks those changes up in Settle. Data and notification calls to the module
 * are made with that mutex free. End breaks the reference cycle between the exchange and its
 * sessions.
 */
#include "host/http_exchange.h"

#include "host/http_headers.h"
#include "host/http_message_factory.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "traffic_processing/http_pipeline.h"
#include "traffic_processing/http_transformer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <deque>
#include <ios>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace wz::host {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;

// Writes text such as "request Block by 0x1000" for filter id 4096. The stream is left in decimal
// afterwards, whatever base it had before.
std::ostream& operator<<(std::ostream& stream, const Decision& decision)
{
    // Indexed by the numeric value of the decision's kind, so the names must stay in the order of
    // that enum; a value of 3 or more makes at() throw std::out_of_range.
    static constexpr std::array<const char*, 3> Kinds = {"Block", "Replace", "Answer"};
    return stream << (decision.side == Side::Request ? "request " : "response ")
                  << Kinds.at(static_cast<std::size_t>(decision.kind)) << " by 0x" << std::hex << decision.filterId
                  << std::dec;
}

namespace detail {

// A registration's part in one side of an exchange, from before its CreateFilter to the end.
struct FilterSlot
{
    FilterSlot(Side slotSide, std::uint32_t slotFilterId, std::shared_ptr<const Registration> slotRegistration)
        : side(slotSide), filterId(slotFilterId), registration(std::move(slotRegistration))
    {}

    // Side and id never change, so controllers read them on any thread without the lock.
    const Side side;
    const std::uint32_t filterId;

    // Under the exchange's lock.
    std::shared_ptr<const Registration> registration;
    // Goes from false to true once and is never reset: the filter gets no more data, and Forward
    // no longer waits for it.
    bool dataEnded = false;
    // Can be true only while dataEnded is false; LetGo and EndData clear it in the same locked
    // step that sets dataEnded.
    bool holding = false;

    // The driver's alone.
    oxa::objptr_t<oxa::IObject> session;
    // Null until Accept takes the filter, and again after Drop or End. A filter that merely
    // stopped taking data stays here until End.
    oxa::objptr_t<pipeline::IFilter> filter;
    // Run in order, each on the output of the one before. Empty means that the filter gets the raw
    // bytes as they come.
    std::vector<oxa::objptr_t<pipeline::ITransformer>> transformers;
    // Bytes that wait for a whole piece of the transformers.
    std::string piece;
    // How many bytes of the body the filter has been given.
    std::uint64_t seen = 0;
};

// Has two kinds of callers. The driver runs the steps from Start to End and owns the flows and
// filters; controllers and sessions call Block to Subscribe from any thread and touch only what
// m_mutex guards. A controller call therefore never changes the pending queues itself, which lets
// the driver iterate over them while it calls into the module.
class ExchangeState : public std::enable_shared_from_this<ExchangeState>
{
public:
    ExchangeState(const ClientRequest& request, const ExchangeSetup& setup);

    // Separate from the constructor because making a session needs shared_from_this, which works
    // only once a shared_ptr owns the object.
    void Start(const ClientRequest& request, const ExchangeSetup& setup);
    void ClientSends(std::string_view chunk);
    void ClientEnds();
    void ServerResponds(const ServerResponse& response);
    void ServerSends(std::string_view chunk);
    void ServerEnds();
    void End();
    ExchangeReport Report() const;
    Deliveries Take();

    // For the sessions and controllers, on any thread.
    http::IHttpConnection* Connection() const noexcept
    {
        return m_connection.Get();
    }
    http::IRequestUrl* Url() const noexcept
    {
        return m_urlObject.Get();
    }
    http::IRequestMessageHeader* RequestHeaderObject() const noexcept
    {
        return m_requestHeader.Get();
    }
    // Set before the first response session is made.
    http::IResponseMessageHeader* ResponseHeaderObject() const noexcept
    {
        return m_responseHeader.Get();
    }
    std::uint32_t Flags() const noexcept
    {
        return m_flags;
    }
    oxa::result_t Block(FilterSlot& slot, std::uint32_t* status);
    oxa::result_t LetGo(FilterSlot& slot);
    oxa::result_t Replace(FilterSlot& slot, http::IHttpMessage* message, std::uint32_t* status,
                          pipeline::IFilter* collector);
    oxa::result_t SetResponse(FilterSlot& slot, http::IHttpMessage* message);
    oxa::result_t Hold(FilterSlot& slot);
    oxa::result_t SetContext(FilterSlot& slot, oxa::IObject* context);
    oxa::result_t GetContext(FilterSlot& slot, oxa::IObject** context);
    oxa::result_t Subscribe(pipeline::IProcessingNotifications* notifications);

private:
    // Moves forward one value at a time, in ClientEnds, ServerResponds and ServerEnds. It still
    // advances after an early end, so the driver can go through its remaining steps, which then do
    // nothing.
    enum class Phase : std::uint8_t
    {
        Requesting,
        AwaitingResponse,
        Responding,
        Over,
    };

    // One direction of the exchange: the request to the server or the response to the client.
    struct Flow
    {
        explicit Flow(Side flowSide) : side(flowSide)
        {}

        const Side side;
        // Sessions and controllers keep references to their slots. Holding the slots by pointer
        // keeps those references valid while the vector grows, and no slot is removed before the
        // state itself goes.
        std::vector<std::unique_ptr<FilterSlot>> slots;
        // Received and not yet gone on, in order.
        std::deque<std::string> pending;
        // The sum of the sizes in pending, kept so that Held can compare it with HoldLimit without
        // walking the queue.
        std::size_t pendingBytes = 0;
        // The offset in the body of the first pending byte: after chunks of 100 and 50 bytes have
        // gone, it is 150.
        std::uint64_t forwarded = 0;
    };

    void Expect(Phase phase, const char* step) const;
    bool FilteringEnded() const;
    bool OpenTo(Side side) const;
    bool Active(const FilterSlot& slot) const;
    void EndData(FilterSlot& slot);
    void Drop(FilterSlot& slot, const char* call, oxa::result_t code);
    void Apply(FilterSlot& slot, oxa::result_t answer, const char* call);

    void CreateFilters(Flow& flow);
    void CreateRequestFilter(FilterSlot& slot);
    void CreateResponseFilter(FilterSlot& slot);
    void Accept(FilterSlot& slot, oxa::result_t created, oxa::objptr_t<pipeline::IFilter> filter);
    void Chain(FilterSlot& slot, oxa::result_t created, oxa::objptr_t<pipeline::ITransformer> transformer);

    void Receive(Flow& flow, std::string_view chunk);
    void Finish(Flow& flow);
    void Feed(FilterSlot& slot, std::string_view chunk, bool last);
    std::string Transformed(FilterSlot& slot, std::string piece);

    // Applies what the filters decided since the last look: the collector gets what is waiting,
    // and what may no longer go on is dropped.
    void Settle();
    void Forward(Flow& flow);
    bool SeenByAll(const Flow& flow, std::uint64_t end) const;
    bool Held(Flow& flow);
    // False when the receiver's flow was closed: the chunk did not go.
    bool Deliver(Flow& flow, std::string_view chunk);
    void SendHeader(Flow& flow);
    void Notify();
    void Collect(std::string_view chunk);
    void EndCollecting();
    void EndIfIdle();

    void Trace(const FilterSlot& slot, const char* call, oxa::result_t code, const char* outcome) const;

    // Fixed once the exchange is made.
    const std::string m_url;
    const std::uint32_t m_flags;
    const oxa::objptr_t<oxa::ITracer> m_tracer;
    const std::shared_ptr<const HostCallFailures> m_failures;
    HostObjectPtr<RequestHeader> m_requestHeader;
    oxa::objptr_t<http::IRequestUrl> m_urlObject;
    oxa::objptr_t<http::IHttpConnection> m_connection;

    // The driver's alone.
    Phase m_phase = Phase::Requesting;
    // The exchange's own list, cleared in End. A registration marked removed can still be in it,
    // so users check that flag.
    RegistrationList m_registrations;
    // Turned off when the TLS step decides anything but Decode; then no filters are made on either
    // side and the bytes pass straight through.
    bool m_filtering = true;
    std::shared_ptr<TlsConnection> m_tlsConnection;
    HostObjectPtr<ResponseHeader> m_responseHeader;
    Flow m_request{Side::Request};
    Flow m_response{Side::Response};
    // The driver's own reference to the collector, so that it can call the collector without the
    // lock. Null again once the collector fails or has had its end.
    oxa::objptr_t<pipeline::IFilter> m_sink;
    // Stays true after m_sink is dropped, so that a collector which failed is not picked up a
    // second time from m_collector.
    bool m_sinkTaken = false;

    mutable std::mutex m_mutex;
    PartyView m_server;
    PartyView m_client;
    // Whether Take has handed out each party's header.
    bool m_serverHeaderTaken = false;
    bool m_clientHeaderTaken = false;
    // Set at most once: the first Block, Replace or SetResponse to get the lock wins and the later
    // ones are refused. It also ends filtering on both sides.
    std::optional<Decision> m_decision;
    // The two flags only ever go from true to false. A closed flow delivers nothing more, and
    // Settle drops what waits in it.
    bool m_toServer = true;
    bool m_toClient = true;
    oxa::objptr_t<pipeline::IFilter> m_collector;
    // Keyed by registration, not by slot, so that what a request filter stores is found by the
    // response filter of the same registration.
    std::map<const Registration*, oxa::objptr_t<oxa::IObject>> m_contexts;
    std::vector<oxa::objptr_t<pipeline::IProcessingNotifications>> m_subscribers;
    std::optional<oxa::result_t> m_link;
    std::optional<TlsDecision> m_tls;
    std::optional<std::uint32_t> m_tlsBlockedBy;
    // Written only by the driver, under the lock, because controllers read it from other threads.
    // The driver itself may read it without the lock.
    bool m_ended = false;
    std::uint32_t m_requestLetGos = 0;
};

} // namespace detail

namespace {

using detail::ExchangeState;
using detail::FilterSlot;

// 1,048,576 bytes: a filter with transformers gets its body in raw pieces of this size, the last
// one shorter.
constexpr std::size_t TransformPiece = std::size_t{1024} * 1024;
// 4,194,304 bytes: once this much waits in a flow, Held cancels the holds on it.
constexpr std::size_t HoldLimit = std::size_t{4} * 1024 * 1024;

// Gives a begin and one-past-the-end pair that does not own the bytes; they must outlive the call
// the range is passed to.
http::ByteRange RangeOf(std::string_view bytes) noexcept
{
    const auto* begin =
        reinterpret_cast<const std::uint8_t*>(bytes.data()); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    return {begin, begin + bytes.size()};
}

oxa::string8_t Text(std::string_view text)
{
    return oxa::string8_t(text);
}

const char* NameOf(Side side) noexcept
{
    return side == Side::Request ? "request" : "response";
}

// The ordinary ways for a transformer factory to decline. Chain passes over them without a trace.
bool IsRefusal(oxa::result_t code) noexcept
{
    return code == pipeline::TransformationUnnecessary || code == pipeline::UnsupportedContentType;
}

// The receiver has the message in place of the one on its way.
void DeliverWhole(PartyView& party, HttpMessageText message)
{
    party.headerArrived = true;
    party.message = std::move(message);
    party.complete = true;
    party.cut = false;
}

// Hands out the header once and the body piece by piece. If "abc" has arrived, the first call
// gives the header and "abc"; if "de" follows, the next gives no header and "de". The swap empties
// the party's body, so a later Report shows only bytes not yet taken.
Delivery TakeFrom(PartyView& party, bool& headerTaken)
{
    Delivery delivery;
    if (party.headerArrived && !headerTaken) {
        headerTaken = true;
        delivery.header = HttpMessageText{party.message.startLine, party.message.fields, {}};
    }
    delivery.body.swap(party.message.body);
    delivery.complete = party.complete;
    delivery.cut = party.cut;
    return delivery;
}

// A server that got nothing was never asked; a client always waits for its answer.
void CutServer(PartyView& server)
{
    server.cut = server.headerArrived && !server.complete;
}

void CutClient(PartyView& client)
{
    client.cut = !client.complete;
}

// Gives the request's URL in UTF-8 or UTF-16 from one fixed string, so it needs no lock.
class RequestUrl : public http::IRequestUrl, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<http::IRequestUrl>;

    explicit RequestUrl(std::string url) : m_url(std::move(url))
    {}

    oxa::result_t GetUrl(oxa::string8_t* url) noexcept override
    {
        return Give(url);
    }
    oxa::result_t GetUrlString(oxa::string8_t* url) noexcept override
    {
        return Give(url);
    }
    oxa::result_t GetUrlW(oxa::string16_t* url) noexcept override
    {
        if (url == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return wz::helpers::ConvertUtf8ToUtf16(m_url.data(), m_url.data() + m_url.size(), *url);
    }

private:
    oxa::result_t Give(oxa::string8_t* url) const noexcept
    {
        if (url == nullptr) {
            return oxa::result::InvalidArgument;
        }
        // The copy may throw, and an exception that left a noexcept method would end the process,
        // so it runs inside the boundary helper.
        return oxa::AtBoundarySilently([&] { *url = Text(m_url); });
    }

    const std::string m_url;
};

// Answers from values fixed when the exchange is made, so its methods need no lock on any thread.
class ClientConnection : public http::IHttpConnection,
                         public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<http::IHttpConnection>;

    ClientConnection(std::uint32_t processId, const wz::http::SocketAddress& serverAddress)
        : m_processId(processId), m_serverAddress(serverAddress)
    {}

    oxa::result_t GetClientProcess(wz::http::ClientProcessInfo* process) noexcept override
    {
        if (process == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *process = {m_processId, 0};
        return oxa::result::Ok;
    }
    oxa::result_t GetServerAddress(wz::http::SocketAddress* address) noexcept override
    {
        if (address == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *address = m_serverAddress;
        return oxa::result::Ok;
    }

private:
    const std::uint32_t m_processId;
    const wz::http::SocketAddress m_serverAddress;
};

// Sessions and controllers act for their slot on the exchange, which they keep alive.
class SlotObject
{
protected:
    SlotObject(std::shared_ptr<ExchangeState> state, FilterSlot& slot) : m_state(std::move(state)), m_slot(slot)
    {}

    // A strong reference: a module that keeps a session or controller after the exchange is over
    // still calls into a live state, which then answers too late or with an error where the call
    // would need a running exchange.
    const std::shared_ptr<ExchangeState> m_state;
    FilterSlot& m_slot;
};

// What the controllers of both sides do alike.
template <class Controller>
class ControllerBase : public Controller,
                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                       protected SlotObject,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<Controller>;

    ControllerBase(std::shared_ptr<ExchangeState> state, FilterSlot& slot) : SlotObject(std::move(state), slot)
    {}

    oxa::result_t Block(std::uint32_t* status) noexcept override
    {
        return oxa::AtBoundarySilently([&] { return m_state->Block(m_slot, status); });
    }
    oxa::result_t LetGo() noexcept override
    {
        return oxa::AtBoundarySilently([&] { return m_state->LetGo(m_slot); });
    }
    oxa::result_t Replace(http::IHttpMessage* message, std::uint32_t* status,
                          pipeline::IFilter* collector) noexcept override
    {
        return oxa::AtBoundarySilently([&] { return m_state->Replace(m_slot, message, status, collector); });
    }
    oxa::result_t SetResponse(http::IHttpMessage* message) noexcept override
    {
        return oxa::AtBoundarySilently([&] { return m_state->SetResponse(m_slot, message); });
    }

protected:
    ~ControllerBase() = default;
};

// Offers no Hold, so a slot of the request flow is never holding and Held is always false there.
class RequestController : public ControllerBase<pipeline::IRequestSessionController>
{
public:
    using ControllerBase::ControllerBase;

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

class ResponseController : public ControllerBase<pipeline::IResponseSessionController>
{
public:
    using ControllerBase::ControllerBase;

    oxa::result_t Hold() noexcept override
    {
        return oxa::AtBoundarySilently([&] { return m_state->Hold(m_slot); });
    }
};

// What the sessions of both sides give alike; each holds its controller.
template <class Session, class Controller, class ControllerObject>
class SessionBase : public Session,
                    public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                    protected SlotObject,
                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<Session>;

    SessionBase(std::shared_ptr<ExchangeState> state, FilterSlot& slot)
        : SlotObject(state, slot), m_controller(MakeHostObject<ControllerObject>(std::move(state), slot).Get())
    {}

    oxa::result_t GetConnection(http::IHttpConnection** connection) noexcept override
    {
        return HandOut(m_state->Connection(), connection);
    }
    oxa::result_t GetController(Controller** controller) noexcept override
    {
        return HandOut(m_controller.Get(), controller);
    }
    oxa::result_t GetRequestHeader(http::IRequestMessageHeader** header) noexcept override
    {
        return HandOut(m_state->RequestHeaderObject(), header);
    }
    oxa::result_t GetUrl(http::IRequestUrl** url) noexcept override
    {
        return HandOut(m_state->Url(), url);
    }
    oxa::result_t GetFlags(std::uint32_t* flags) noexcept override
    {
        if (flags == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *flags = m_state->Flags();
        return oxa::result::Ok;
    }

protected:
    ~SessionBase() = default;

private:
    const oxa::objptr_t<Controller> m_controller;
};

// The request side can only store a context, and the response side can only read it, since the
// response filter is made later.
class RequestSession
    : public SessionBase<pipeline::IRequestFilterSession, pipeline::IRequestSessionController, RequestController>
{
public:
    using SessionBase::SessionBase;

    oxa::result_t SetContext(oxa::IObject* context) noexcept override
    {
        return oxa::AtBoundarySilently([&] { return m_state->SetContext(m_slot, context); });
    }
};

class ResponseSession
    : public SessionBase<pipeline::IResponseFilterSession, pipeline::IResponseSessionController, ResponseController>
{
public:
    using SessionBase::SessionBase;

    oxa::result_t GetResponseHeader(http::IResponseMessageHeader** header) noexcept override
    {
        return HandOut(m_state->ResponseHeaderObject(), header);
    }
    oxa::result_t GetContext(oxa::IObject** context) noexcept override
    {
        return oxa::AtBoundarySilently([&] { return m_state->GetContext(m_slot, context); });
    }
    oxa::result_t Subscribe(pipeline::IProcessingNotifications* notifications) noexcept override
    {
        return oxa::AtBoundarySilently([&] { return m_state->Subscribe(notifications); });
    }
};

template <class I, class T>
oxa::objptr_t<I> As(const HostObjectPtr<T>& object)
{
    return oxa::objptr_t<I>(object.Get());
}

} // namespace

namespace detail {

ExchangeState::ExchangeState(const ClientRequest& request, const ExchangeSetup& setup)
    : m_url(request.url),
      m_flags(request.flags),
      m_tracer(setup.tracer),
      m_failures(setup.failures),
      m_requestHeader(
          MakeHostObject<RequestHeader>(RequestLine{request.url, request.method, request.version}, request.fields)),
      m_urlObject(As<http::IRequestUrl>(MakeHostObject<RequestUrl>(request.url))),
      m_connection(
          As<http::IHttpConnection>(MakeHostObject<ClientConnection>(request.processId, request.serverAddress))),
      m_registrations(setup.registrations)
{}

void ExchangeState::Start(const ClientRequest& request, const ExchangeSetup& setup)
{
    // The connection's own step comes first: a link asked for over TLS waits for it too.
    if (request.tls) {
        const TlsHello hello{request.tls->serverName, request.processId, request.tls->certificateDomain};
        std::vector<TlsBinding> bindings;
        // Registrations without a TLS binding, or removed since the list was made, have no say in
        // the handshake.
        for (const auto& registration : m_registrations) {
            const std::optional<TlsBinding>& binding = registration->tls;
            if (binding && !registration->removed) {
                bindings.push_back(*binding);
            }
        }
        TlsOutcome outcome = setup.tls->Handshake(bindings, hello);
        m_tlsConnection = std::move(outcome.connection);
        // Without decoding there is nothing readable to filter, so Start and ServerResponds skip
        // CreateFilters.
        m_filtering = outcome.decision == TlsDecision::Decode;
        {
            const std::lock_guard lock(m_mutex);
            m_tls = outcome.decision;
            m_tlsBlockedBy = outcome.blockedBy;
            if (outcome.decision == TlsDecision::Block) {
                // Both flows close before the server has got anything, so only the client is
                // marked cut.
                m_toServer = m_toClient = false;
                CutClient(m_client);
            }
        }
        if (outcome.decision == TlsDecision::Block) {
            End();
            return;
        }
    }
    // A link that is served here never reaches the server: both flows close and the exchange ends
    // in Start. The client gets the whole message if the result is a success and the message can
    // be read, and is cut otherwise.
    if (auto answer = setup.links->Serve(request.url, request.processId, m_connection.Get(), m_requestHeader.Get())) {
        const auto contents = oxa::Succeeded(answer->result) ? ContentsOf(answer->message.Get()) : std::nullopt;
        {
            const std::lock_guard lock(m_mutex);
            m_link = answer->result;
            m_toServer = m_toClient = false;
            if (contents) {
                DeliverWhole(m_client, *contents);
            } else {
                CutClient(m_client);
            }
        }
        End();
        return;
    }
    if (m_filtering) {
        CreateFilters(m_request);
    }
    // A filter may already have decided from inside its CreateFilter, so the exchange can be over
    // before Start returns.
    Settle();
    EndIfIdle();
}

void ExchangeState::ClientSends(std::string_view chunk)
{
    Expect(Phase::Requesting, "ClientSends");
    Receive(m_request, chunk);
}

void ExchangeState::ClientEnds()
{
    Expect(Phase::Requesting, "ClientEnds");
    // The phase moves before Finish runs, as Finish calls into filters and EndIfIdle reads the
    // phase.
    m_phase = Phase::AwaitingResponse;
    Finish(m_request);
}

void ExchangeState::ServerResponds(const ServerResponse& response)
{
    Expect(Phase::AwaitingResponse, "ServerResponds");
    m_phase = Phase::Responding;
    // The phase has moved on, but no response header is made; the later ServerSends and ServerEnds
    // return early or only repeat End.
    if (m_ended) {
        return;
    }
    m_responseHeader = MakeHostObject<ResponseHeader>(
        ResponseLine{response.version, response.statusCode, response.reason}, response.fields);
    if (m_filtering) {
        CreateFilters(m_response);
    }
    Settle();
    EndIfIdle();
}

void ExchangeState::ServerSends(std::string_view chunk)
{
    Expect(Phase::Responding, "ServerSends");
    Receive(m_response, chunk);
}

void ExchangeState::ServerEnds()
{
    Expect(Phase::Responding, "ServerEnds");
    // Set before Finish, because EndIfIdle lets a collecting exchange end, and End gives the
    // collector its end of data, only in this phase.
    m_phase = Phase::Over;
    Finish(m_response);
    // Finish marks a fully delivered response as ended without cleaning up, so the cleanup is done
    // here. When Finish already ran End through EndIfIdle, this second run finds everything
    // released.
    End();
}

// Releases what the exchange holds. It can run more than once and with m_ended already set, so it
// must not return early on that flag: EndIfIdle and Finish set it before this cleanup has been
// done.
void ExchangeState::End()
{
    // The locals take over the references under the lock and release them on return, in reverse
    // order of declaration. Registrations stand first and so go last, after the contexts that are
    // keyed by their addresses.
    std::vector<std::shared_ptr<const Registration>> registrations;
    std::map<const Registration*, oxa::objptr_t<oxa::IObject>> contexts;
    std::vector<oxa::objptr_t<pipeline::IProcessingNotifications>> subscribers;
    oxa::objptr_t<pipeline::IFilter> collector;
    bool collectorLate = false;
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        // Named after the driver's last look at the collectors: it has had nothing yet.
        collectorLate = !m_sinkTaken && m_collector;
        if (collectorLate) {
            m_sink = m_collector;
            m_sinkTaken = true;
        }
        for (Flow* flow : {&m_request, &m_response}) {
            for (const auto& slot : flow->slots) {
                registrations.push_back(std::move(slot->registration));
            }
        }
        contexts.swap(m_contexts);
        subscribers.swap(m_subscribers);
        collector = std::move(m_collector);
    }
    if (collectorLate) {
        // Settle never saw this collector, so the waiting response chunks have not been given to
        // it yet. This must come before the queues are cleared below.
        for (const std::string& chunk : m_response.pending) {
            Collect(chunk);
        }
    }
    // Only a server that ended gave its whole body; the collector of a cut exchange gets no end.
    if (m_phase == Phase::Over) {
        EndCollecting();
    }
    // What the module made is let go with no lock held; its destructors may still call in.
    for (Flow* flow : {&m_request, &m_response}) {
        for (const auto& slot : flow->slots) {
            // Each session holds this state and the slot holds the session. Without these resets
            // the cycle would keep the exchange alive for good.
            slot->filter.Reset();
            slot->transformers.clear();
            slot->session.Reset();
        }
        flow->pending.clear();
    }
    m_sink.Reset();
    m_registrations.clear();
    m_tlsConnection.reset();
}

ExchangeReport ExchangeState::Report() const
{
    const std::lock_guard lock(m_mutex);
    return {m_server, m_client, m_decision, m_link, m_tls, m_tlsBlockedBy, m_ended, m_requestLetGos};
}

Deliveries ExchangeState::Take()
{
    const std::lock_guard lock(m_mutex);
    return {TakeFrom(m_server, m_serverHeaderTaken), TakeFrom(m_client, m_clientHeaderTaken)};
}

// The first decision wins; a later call gets Ok with the status TooLate. Unlike Replace, it works
// after the header has gone: the client is then cut in the middle of its message. A block on the
// response side leaves a server that has the whole request uncut.
oxa::result_t ExchangeState::Block(FilterSlot& slot, std::uint32_t* status)
{
    if (status == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (const oxa::result_t failure = m_failures->Failure(HostCall::Block); oxa::Failed(failure)) {
        return failure;
    }
    const std::lock_guard lock(m_mutex);
    if (m_ended || m_decision) {
        *status = static_cast<std::uint32_t>(pipeline::ActionStatus::TooLate);
        return oxa::result::Ok;
    }
    m_decision = Decision{slot.side, DecisionKind::Block, slot.filterId};
    // Only flags change here. The driver drops the waiting chunks and ends the exchange at its
    // next Settle and EndIfIdle.
    m_toServer = m_toClient = false;
    CutServer(m_server);
    CutClient(m_client);
    *status = static_cast<std::uint32_t>(pipeline::ActionStatus::Done);
    return oxa::result::Ok;
}

// The filter steps aside and the message goes on without it. It works at any time, even after a
// decision. On the request side each call is counted, so a filter that calls it twice adds 2 to
// the report.
oxa::result_t ExchangeState::LetGo(FilterSlot& slot)
{
    if (const oxa::result_t failure = m_failures->Failure(HostCall::LetGo); oxa::Failed(failure)) {
        return failure;
    }
    const std::lock_guard lock(m_mutex);
    slot.dataEnded = true;
    slot.holding = false;
    if (slot.side == Side::Request) {
        ++m_requestLetGos;
    }
    return oxa::result::Ok;
}

// Puts a whole message in place of the one on its way, which is possible only until the receiver
// has its header. On the request side only the way to the server closes, so the client still gets
// the server's answer; on the response side only the way to the client closes. A collector, if
// given, gets the server's original body in either case.
oxa::result_t ExchangeState::Replace(FilterSlot& slot, http::IHttpMessage* message, std::uint32_t* status,
                                     pipeline::IFilter* collector)
{
    if (status == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (const oxa::result_t failure = m_failures->Failure(HostCall::Replace); oxa::Failed(failure)) {
        return failure;
    }
    if (m_failures->ReplaceTooLate()) {
        *status = static_cast<std::uint32_t>(pipeline::ActionStatus::TooLate);
        return oxa::result::Ok;
    }
    // Read before the lock is taken, so that nothing called on the message runs under m_mutex. An
    // unreadable message leaves the status unset and makes no decision.
    auto contents = ContentsOf(message);
    if (!contents) {
        return oxa::result::InvalidArgument;
    }
    const std::lock_guard lock(m_mutex);
    PartyView& receiver = slot.side == Side::Request ? m_server : m_client;
    if (m_ended || m_decision || receiver.headerArrived) {
        *status = static_cast<std::uint32_t>(pipeline::ActionStatus::TooLate);
        return oxa::result::Ok;
    }
    m_decision = Decision{slot.side, DecisionKind::Replace, slot.filterId};
    (slot.side == Side::Request ? m_toServer : m_toClient) = false;
    DeliverWhole(receiver, std::move(*contents));
    m_collector = oxa::objptr_t<pipeline::IFilter>(collector);
    *status = static_cast<std::uint32_t>(pipeline::ActionStatus::Done);
    return oxa::result::Ok;
}

// Answers the client directly, from either side, and closes both flows. A server that got part of
// the request is cut; one that got nothing counts as never asked. It has no status to fill, so
// being too late is reported as InvalidState.
oxa::result_t ExchangeState::SetResponse(FilterSlot& slot, http::IHttpMessage* message)
{
    if (const oxa::result_t failure = m_failures->Failure(HostCall::SetResponse); oxa::Failed(failure)) {
        return failure;
    }
    auto contents = ContentsOf(message);
    if (!contents) {
        return oxa::result::InvalidArgument;
    }
    const std::lock_guard lock(m_mutex);
    if (m_ended || m_decision || m_client.headerArrived) {
        return oxa::result::InvalidState;
    }
    m_decision = Decision{slot.side, DecisionKind::Answer, slot.filterId};
    m_toServer = m_toClient = false;
    CutServer(m_server);
    DeliverWhole(m_client, std::move(*contents));
    return oxa::result::Ok;
}

// Keeps the response from going on until LetGo, the end of data, or HoldLimit. After the filter's
// data has ended it still answers Ok but holds nothing, as nobody would lift that hold.
oxa::result_t ExchangeState::Hold(FilterSlot& slot)
{
    if (const oxa::result_t failure = m_failures->Failure(HostCall::Hold); oxa::Failed(failure)) {
        return failure;
    }
    const std::lock_guard lock(m_mutex);
    slot.holding = !slot.dataEnded;
    return oxa::result::Ok;
}

oxa::result_t ExchangeState::SetContext(FilterSlot& slot, oxa::IObject* context)
{
    if (const oxa::result_t failure = m_failures->Failure(HostCall::SetContext); oxa::Failed(failure)) {
        return failure;
    }
    // Declared outside the lock's scope: after the swap it holds the previous context, whose
    // release may run module code and must not happen under m_mutex.
    oxa::objptr_t<oxa::IObject> replaced(context);
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended) {
            return oxa::result::InvalidState;
        }
        // Creates the entry on first use. A null context can be stored and makes GetContext answer
        // NotFound.
        m_contexts[slot.registration.get()].Swap(replaced);
    }
    return oxa::result::Ok;
}

oxa::result_t ExchangeState::GetContext(FilterSlot& slot, oxa::IObject** context)
{
    if (context == nullptr) {
        return oxa::result::InvalidArgument;
    }
    oxa::objptr_t<oxa::IObject> kept;
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_contexts.find(slot.registration.get()); found != m_contexts.end()) {
            kept = found->second;
        }
    }
    *context = kept.Detach();
    return *context == nullptr ? oxa::result::NotFound : oxa::result::Ok;
}

oxa::result_t ExchangeState::Subscribe(pipeline::IProcessingNotifications* notifications)
{
    if (notifications == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (const oxa::result_t failure = m_failures->Failure(HostCall::Subscribe); oxa::Failed(failure)) {
        return failure;
    }
    const std::lock_guard lock(m_mutex);
    if (m_ended) {
        return oxa::result::InvalidState;
    }
    // Duplicates are kept: an object subscribed twice is notified twice in a round.
    m_subscribers.emplace_back(notifications);
    return oxa::result::Ok;
}

// Guards the driver's order of calls. ServerSends before ServerResponds, for instance, throws
// "HttpExchange::ServerSends out of order".
void ExchangeState::Expect(Phase phase, const char* step) const
{
    if (m_phase != phase) {
        throw std::logic_error(std::string("HttpExchange::") + step + " out of order");
    }
}

bool ExchangeState::FilteringEnded() const
{
    const std::lock_guard lock(m_mutex);
    return m_ended || m_decision.has_value();
}

bool ExchangeState::OpenTo(Side side) const
{
    const std::lock_guard lock(m_mutex);
    return side == Side::Request ? m_toServer : m_toClient;
}

// True while the filter still takes data. The filter pointer is the driver's own and is read
// without the lock; dataEnded may be set by LetGo on another thread, so the answer has to be asked
// anew after each call to the module.
bool ExchangeState::Active(const FilterSlot& slot) const
{
    if (!slot.filter) {
        return false;
    }
    const std::lock_guard lock(m_mutex);
    return !slot.dataEnded;
}

void ExchangeState::EndData(FilterSlot& slot)
{
    const std::lock_guard lock(m_mutex);
    slot.dataEnded = true;
    slot.holding = false;
}

// Ends the slot's data before the filter goes, so that nothing waits for it or stays held by it.
// The session stays until End.
void ExchangeState::Drop(FilterSlot& slot, const char* call, oxa::result_t code)
{
    Trace(slot, call, code, "; the filter is dropped");
    EndData(slot);
    slot.filter.Reset();
    slot.transformers.clear();
}

// Turns a filter's answer into what happens to its slot: success keeps it going, NotImplemented
// quietly means no more data, and any other failure is traced and drops the filter.
void ExchangeState::Apply(FilterSlot& slot, oxa::result_t answer, const char* call)
{
    if (oxa::Succeeded(answer)) {
        return;
    }
    if (answer == oxa::result::NotImplemented) {
        EndData(slot);
        return;
    }
    Drop(slot, call, answer);
}

// Makes one slot per registration that has this side, by order and then by sequence: (10, 3), (10,
// 1), (5, 7) become (5, 7), (10, 1), (10, 3). The slots keep this order, so data reaches the
// filters in it too.
void ExchangeState::CreateFilters(Flow& flow)
{
    const bool request = flow.side == Side::Request;
    const auto key = [request](const Registration& registration) {
        return std::tuple(request ? registration.request.order : registration.response.order, registration.sequence);
    };
    RegistrationList ordered;
    std::copy_if(m_registrations.begin(), m_registrations.end(), std::back_inserter(ordered),
                 [request](const auto& registration) {
                     return request ? registration->HasRequestSide() : registration->HasResponseSide();
                 });
    std::sort(ordered.begin(), ordered.end(),
              [&](const auto& left, const auto& right) { return key(*left) < key(*right); });

    for (auto& registration : ordered) {
        // Checked before each filter, as an earlier one may have decided during its CreateFilter;
        // the rest are then not made.
        if (FilteringEnded()) {
            return;
        }
        // Looked at here and not while the list is built, so that a registration removed in the
        // meantime is still left out.
        if (registration->removed) {
            continue;
        }
        const std::uint32_t filterId = request ? registration->request.filterId : registration->response.filterId;
        // The slot is in place before CreateFilter is called, because the session refers to it and
        // the filter may use its controller from within that call.
        FilterSlot& slot = *flow.slots.emplace_back(std::make_unique<FilterSlot>(flow.side, filterId, registration));
        if (request) {
            CreateRequestFilter(slot);
        } else {
            CreateResponseFilter(slot);
        }
    }
}

void ExchangeState::CreateRequestFilter(FilterSlot& slot)
{
    const auto session = MakeHostObject<RequestSession>(shared_from_this(), slot);
    slot.session = As<oxa::IObject>(session);
    const RegisteredRequestSide& side = slot.registration->request;
    oxa::objptr_t<pipeline::IFilter> filter;
    const oxa::result_t created = side.factory->CreateFilter(session.Get(), filter.Receive());
    Accept(slot, created, std::move(filter));
    for (const auto& factory : side.transformers) {
        // False if the filter refused the session, failed, or called LetGo while it was made;
        // transformers would then have nobody to feed. Checked each time round, since the
        // factories are module code too.
        if (!Active(slot)) {
            return;
        }
        oxa::objptr_t<pipeline::ITransformer> transformer;
        const oxa::result_t made =
            factory->CreateTransformer(m_url.c_str(), m_requestHeader.Get(), transformer.Receive());
        Chain(slot, made, std::move(transformer));
    }
}

void ExchangeState::CreateResponseFilter(FilterSlot& slot)
{
    const auto session = MakeHostObject<ResponseSession>(shared_from_this(), slot);
    slot.session = As<oxa::IObject>(session);
    const RegisteredResponseSide& side = slot.registration->response;
    oxa::objptr_t<pipeline::IFilter> filter;
    const oxa::result_t created = side.factory->CreateFilter(session.Get(), filter.Receive());
    Accept(slot, created, std::move(filter));
    for (const auto& factory : side.transformers) {
        if (!Active(slot)) {
            return;
        }
        oxa::objptr_t<pipeline::ITransformer> transformer;
        const oxa::result_t made = factory->CreateTransformer(m_url.c_str(), slot.session.Get(), m_responseHeader.Get(),
                                                              transformer.Receive());
        Chain(slot, made, std::move(transformer));
    }
}

// Leaves the slot either with a filter or with its data ended, so that Forward never waits for a
// filter that does not exist.
void ExchangeState::Accept(FilterSlot& slot, oxa::result_t created, oxa::objptr_t<pipeline::IFilter> filter)
{
    if (oxa::Failed(created)) {
        // A failed call hands out no reference, whatever it left behind.
        filter.Detach();
        Trace(slot, "CreateFilter", created, "; it takes no part");
        EndData(slot);
        return;
    }
    // Not an error and so not traced: the filter chose to take no part. A filter handed out along
    // with SessionIgnored is released on return.
    if (created == pipeline::SessionIgnored || !filter) {
        EndData(slot);
        return;
    }
    slot.filter = std::move(filter);
}

// A factory that fails or declines only leaves its own link out of the chain; the filter stays,
// along with the transformers already made.
void ExchangeState::Chain(FilterSlot& slot, oxa::result_t created, oxa::objptr_t<pipeline::ITransformer> transformer)
{
    if (oxa::Failed(created)) {
        // As in Accept, the pointer of a failed call carries no reference and must not be
        // released.
        transformer.Detach();
        if (!IsRefusal(created)) {
            Trace(slot, "CreateTransformer", created, "; it gets the body untransformed");
        }
        return;
    }
    if (transformer) {
        slot.transformers.push_back(std::move(transformer));
    }
}

void ExchangeState::Receive(Flow& flow, std::string_view chunk)
{
    if (m_ended) {
        return;
    }
    // Picks up a collector named since the last step and gives it the chunks that wait, before
    // this newer one, so that it gets the body in order.
    Settle();
    // Until a collector is taken, the chunk waits with the others, so that one that comes later,
    // from whatever thread, still gets the server's whole body.
    const bool collected = flow.side == Side::Response && m_sinkTaken;
    if (collected) {
        Collect(chunk);
    }
    // A chunk can go both ways: after a request filter's Replace with a collector, the response is
    // collected and still goes to the client. Only a collected chunk of a closed flow is not
    // queued.
    if (!collected || OpenTo(flow.side)) {
        flow.pending.emplace_back(chunk);
        flow.pendingBytes += chunk.size();
    }
    Settle();
    if (!OpenTo(flow.side)) {
        EndIfIdle();
        return;
    }
    // Filters are fed from the chunk itself, not from the queue, so each chunk is fed exactly once
    // even if it waits in pending for a long time.
    for (const auto& slot : flow.slots) {
        if (FilteringEnded()) {
            break;
        }
        if (Active(*slot)) {
            Feed(*slot, chunk, false);
        }
    }
    Settle();
    Forward(flow);
    EndIfIdle();
}

void ExchangeState::Finish(Flow& flow)
{
    if (m_ended) {
        return;
    }
    Settle();
    for (const auto& slot : flow.slots) {
        if (FilteringEnded()) {
            break;
        }
        if (!Active(*slot)) {
            continue;
        }
        // An empty chunk marked as last pushes out the bytes that still wait for a whole piece, so
        // the filter has the entire body before its end of data.
        Feed(*slot, {}, true);
        // The filter may have let go, failed or decided on that last piece, and then gets no
        // OnEndOfData.
        if (Active(*slot) && !FilteringEnded()) {
            const oxa::result_t ended = slot->filter->OnEndOfData();
            // Comes after the call, so that it also clears a Hold made from inside OnEndOfData;
            // otherwise the Forward below would stop at it with no later step to go on.
            EndData(*slot);
            Apply(*slot, ended, "OnEndOfData");
        }
    }
    Settle();
    Forward(flow);
    if (!OpenTo(flow.side)) {
        EndIfIdle();
        return;
    }
    // For a message without a body this is where the header goes, since no chunk has brought it
    // along.
    SendHeader(flow);
    {
        const std::lock_guard lock(m_mutex);
        PartyView& receiver = flow.side == Side::Request ? m_server : m_client;
        // Checked again under the lock, because the subscribers called in SendHeader, or another
        // thread, may have blocked the exchange since OpenTo.
        if (flow.side == Side::Request ? m_toServer : m_toClient) {
            receiver.complete = true;
            // The client's last byte and the end are one step, so that an action after it is too
            // late, from whatever thread it comes.
            m_ended = m_ended || flow.side == Side::Response;
        }
    }
    EndIfIdle();
}

// Gives a filter the next raw bytes, in pieces of TransformPiece if it has transformers and all at
// once if not. A chunk of 2.5 MiB gives two pieces of 1 MiB at once, and the last 0.5 MiB waits
// for more data or the end.
void ExchangeState::Feed(FilterSlot& slot, std::string_view chunk, bool last)
{
    slot.piece.append(chunk);
    while (Active(slot) && !FilteringEnded()) {
        std::size_t take = slot.piece.size();
        if (!slot.transformers.empty() && take >= TransformPiece) {
            take = TransformPiece;
        } else if (!slot.transformers.empty() && !last) {
            return;
        }
        // Nothing is left, so the filter is never called with an empty range for an empty chunk.
        if (take == 0) {
            return;
        }
        std::string raw = slot.piece.substr(0, take);
        slot.piece.erase(0, take);
        const std::string given = Transformed(slot, std::move(raw));
        // Counts raw bytes, not what the transformers made of them, because Forward compares it
        // with offsets in the raw body. It advances even if the output is empty and OnData is not
        // called.
        slot.seen += take;
        if (!given.empty()) {
            const http::ByteRange range = RangeOf(given);
            Apply(slot, slot.filter->OnData(&range), "OnData");
        }
    }
}

// Changes only what the filter sees; the receiver gets the raw chunks from pending. The work is
// done on a copy, so if one transformer fails, the untouched piece can still be given to the
// filter, and later pieces skip the whole chain.
std::string ExchangeState::Transformed(FilterSlot& slot, std::string piece)
{
    if (slot.transformers.empty()) {
        return piece;
    }
    oxa::bytes_t bytes;
    bytes.resize(static_cast<oxa::bytes_t::size_type>(piece.size()));
    std::memcpy(bytes.data(), piece.data(), piece.size());
    for (const auto& transformer : slot.transformers) {
        oxa::bytes_t output;
        if (const oxa::result_t transformed = transformer->Transform(slot.session.Get(), &bytes, &output);
            oxa::Failed(transformed)) {
            Trace(slot, "Transform", transformed, "; it gets the body untransformed");
            slot.transformers.clear();
            return piece;
        }
        bytes = std::move(output);
    }
    return {bytes.begin(), bytes.end()};
}

void ExchangeState::Settle()
{
    bool taken = false;
    bool toServer = true;
    bool toClient = true;
    {
        // One look: a Replace closes its flow and names its collector at once, so a closed flow
        // seen here has its collector seen too, before what waits is dropped.
        const std::lock_guard lock(m_mutex);
        if (!m_sinkTaken && m_collector) {
            // m_collector stays set; m_sinkTaken is what tells that it has been taken. From here
            // on Receive gives new chunks to the sink directly, so none is collected twice.
            m_sink = m_collector;
            m_sinkTaken = taken = true;
        }
        toServer = m_toServer;
        toClient = m_toClient;
    }
    if (taken) {
        for (const std::string& chunk : m_response.pending) {
            Collect(chunk);
        }
    }
    for (Flow* flow : {&m_request, &m_response}) {
        if (!(flow->side == Side::Request ? toServer : toClient)) {
            flow->pending.clear();
            flow->pendingBytes = 0;
        }
    }
}

// Sends waiting chunks from the front, whole and in order. With chunks of 600 KiB and a filter
// with transformers, the second one completes a piece of 1024 KiB: the first, ending at 600, goes,
// while the second, ending at 1200, waits.
void ExchangeState::Forward(Flow& flow)
{
    while (!flow.pending.empty()) {
        const std::uint64_t end = flow.forwarded + flow.pending.front().size();
        if (!SeenByAll(flow, end) || Held(flow)) {
            return;
        }
        // A chunk leaves the queue only once it went: a Replace made meanwhile, from a subscriber
        // or another thread, leaves it to the collector.
        if (!Deliver(flow, flow.pending.front())) {
            Settle();
            return;
        }
        flow.pendingBytes -= flow.pending.front().size();
        flow.pending.pop_front();
        flow.forwarded = end;
    }
}

// Slots that no longer take data do not count, so a flow without active filters passes everything
// on.
bool ExchangeState::SeenByAll(const Flow& flow, std::uint64_t end) const
{
    return std::all_of(flow.slots.begin(), flow.slots.end(),
                       [&](const auto& slot) { return !Active(*slot) || slot->seen >= end; });
}

// Also lifts the holds once pendingBytes reaches HoldLimit. The flags are cleared rather than
// passed over once: otherwise Forward would stop again as soon as the first chunk brought the
// total below the limit. A filter may call Hold again later.
bool ExchangeState::Held(Flow& flow)
{
    const std::lock_guard lock(m_mutex);
    const bool held = std::any_of(flow.slots.begin(), flow.slots.end(), [](const auto& slot) { return slot->holding; });
    if (!held || flow.pendingBytes < HoldLimit) {
        return held;
    }
    // So much waits that the holds end: the client would otherwise wait without end.
    for (const auto& slot : flow.slots) {
        slot->holding = false;
    }
    return false;
}

// The flow is checked before the header and once more when the chunk is appended, because Notify
// runs module code in between that may close it.
bool ExchangeState::Deliver(Flow& flow, std::string_view chunk)
{
    if (!OpenTo(flow.side)) {
        return false;
    }
    SendHeader(flow);
    // Subscribers hear of each response chunk before it goes. For the first one they are called
    // twice, as SendHeader also notifies before the header.
    if (flow.side == Side::Response) {
        Notify();
    }
    const std::lock_guard lock(m_mutex);
    if (!(flow.side == Side::Request ? m_toServer : m_toClient)) {
        return false;
    }
    (flow.side == Side::Request ? m_server : m_client).message.body.append(chunk);
    return true;
}

// Sends the header once, just before the first chunk or at the end of an empty body. Until then
// Replace is still possible, which is why the header waits until the filters have seen the first
// chunk.
void ExchangeState::SendHeader(Flow& flow)
{
    const bool request = flow.side == Side::Request;
    {
        const std::lock_guard lock(m_mutex);
        if ((request ? m_server : m_client).headerArrived) {
            return;
        }
    }
    if (!request) {
        Notify();
    }
    const std::lock_guard lock(m_mutex);
    PartyView& receiver = request ? m_server : m_client;
    // If a Replace came in during Notify, the receiver already has a whole message, and going on
    // would overwrite it.
    if (!(request ? m_toServer : m_toClient)) {
        return;
    }
    receiver.headerArrived = true;
    receiver.message = request ? m_requestHeader->Send() : m_responseHeader->Send();
}

// Asks the subscribers before anything goes to the client, which is their last chance to decide.
// After a decision nobody is called.
void ExchangeState::Notify()
{
    std::vector<oxa::objptr_t<pipeline::IProcessingNotifications>> round;
    {
        const std::lock_guard lock(m_mutex);
        if (m_decision) {
            return;
        }
        // A copy, so that a subscriber may call Subscribe from its callback without disturbing the
        // loop; the new one is first called in the next round.
        round = m_subscribers;
    }
    for (const auto& subscriber : round) {
        if (FilteringEnded()) {
            return;
        }
        const oxa::result_t answer = subscriber->OnDataSending();
        if (answer != pipeline::NotificationsDone && oxa::Succeeded(answer)) {
            continue;
        }
        if (oxa::Failed(answer)) {
            oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Warning,
                               "HTTP pipeline: subscriber dropped: OnDataSending answered ", oxa::tracer::Code{answer});
        }
        // Declared before the lock, so it is destroyed after it: the subscriber's last release may
        // run module code and must not happen under m_mutex.
        oxa::objptr_t<pipeline::IProcessingNotifications> done;
        const std::lock_guard lock(m_mutex);
        const auto found = std::find(m_subscribers.begin(), m_subscribers.end(), subscriber);
        if (found != m_subscribers.end()) {
            done = std::move(*found);
            m_subscribers.erase(found);
        }
    }
}

// Gives one chunk of the server's raw body to the collector. Any failure drops it, NotImplemented
// without a trace, and later chunks then pass it by.
void ExchangeState::Collect(std::string_view chunk)
{
    if (!m_sink) {
        return;
    }
    const http::ByteRange range = RangeOf(chunk);
    const oxa::result_t answer = m_sink->OnData(&range);
    if (oxa::Succeeded(answer)) {
        return;
    }
    if (answer != oxa::result::NotImplemented) {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Warning,
                           "HTTP pipeline: collector dropped: OnData answered ", oxa::tracer::Code{answer});
    }
    m_sink.Reset();
}

// Lets go of the sink after the call, so a second End does not signal the end of data again.
void ExchangeState::EndCollecting()
{
    if (!m_sink) {
        return;
    }
    if (const oxa::result_t ended = m_sink->OnEndOfData(); oxa::Failed(ended) && ended != oxa::result::NotImplemented) {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Warning,
                           "HTTP pipeline: collector dropped: OnEndOfData answered ", oxa::tracer::Code{ended});
    }
    m_sink.Reset();
}

// Ends the exchange once nobody waits for more: the client's flow is closed, and no collector
// still needs the server's body. After a response filter's Replace with a collector, it therefore
// goes on until ServerEnds; without one it ends at once.
void ExchangeState::EndIfIdle()
{
    Settle();
    {
        // The check and the end are one step: a Replace after it is too late, not lost.
        const std::lock_guard lock(m_mutex);
        // The second part covers a collector named after the Settle above, which the driver has
        // not taken yet.
        const bool collecting = m_sink || (m_collector && !m_sinkTaken);
        if (m_ended || m_toClient || (collecting && m_phase != Phase::Over)) {
            return;
        }
        m_ended = true;
    }
    // Called with the lock released, since End takes the same non-recursive mutex.
    End();
}

// Writes a line such as "HTTP pipeline: request filter 0x1000: OnData answered", then the code and
// the outcome; the outcome brings its own leading semicolon.
void ExchangeState::Trace(const FilterSlot& slot, const char* call, oxa::result_t code, const char* outcome) const
{
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Warning, "HTTP pipeline: ", NameOf(slot.side), " filter ",
                       std::hex, std::showbase, slot.filterId, ": ", call, " answered ", oxa::tracer::Code{code},
                       outcome);
}

} // namespace detail

HttpExchange::HttpExchange(const ClientRequest& request, const ExchangeSetup& setup)
    : m_state(std::make_shared<detail::ExchangeState>(request, setup))
{
    try {
        m_state->Start(request, setup);
    } catch (...) {
        // The filters made so far hold the exchange through their sessions.
        m_state->End();
        throw;
    }
}

HttpExchange::~HttpExchange()
{
    // Also covers an exchange given up halfway: its collector gets no end of data, and a
    // controller that the module still keeps finds the exchange ended.
    m_state->End();
}

void HttpExchange::ClientSends(std::string_view chunk)
{
    m_state->ClientSends(chunk);
}

void HttpExchange::ClientEnds()
{
    m_state->ClientEnds();
}

void HttpExchange::ServerResponds(const ServerResponse& response)
{
    m_state->ServerResponds(response);
}

void HttpExchange::ServerSends(std::string_view chunk)
{
    m_state->ServerSends(chunk);
}

void HttpExchange::ServerEnds()
{
    m_state->ServerEnds();
}

ExchangeReport HttpExchange::Report() const
{
    return m_state->Report();
}

Deliveries HttpExchange::Take()
{
    return m_state->Take();
}

} // namespace wz::host
