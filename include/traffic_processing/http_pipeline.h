// The host's HTTP pipeline as filters take part in it. A feature registers a request factory, a
// response factory or both, each under a filter descriptor, optionally bound to a TLS connection
// filter factory. For each exchange the pipeline asks every registered factory for a filter
// (`CreateFilter`: 0 with a filter, 1 to leave the exchange alone), feeds each filter the body in
// chunks and then its end, and carries out what the filters decide through their session's
// controller. The pipeline calls on its own threads, many exchanges at once; a filter and its
// session belong to one exchange.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/vector.h"
#include "traffic_processing/connection.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/ssl.h"

#include <cstdint>

namespace traffic_processing::protocollers::http::pipeline {

// What CreateFilter answers besides failures.
inline constexpr oxa::result_t FilterCreated = 0;
inline constexpr oxa::result_t SessionIgnored = 1;

// The session's flags.
inline constexpr std::uint32_t SessionUrlTrusted = 0x1;

// The status that Block and Replace write.
enum class ActionStatus : std::uint32_t
{
    Done = 0,
    // Replace after the first byte went to the client, Block after the last.
    TooLate = 1,
};

// What OnDataSending answers.
inline constexpr oxa::result_t NotifyAgain = 0;
inline constexpr oxa::result_t NotificationsDone = 1;

struct IFilter : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x061ECED9;

    // Slot 3: the next piece of the body. 0 goes on; LetGo or 0x80000043 ends the filter's data.
    virtual oxa::result_t OnData(const ByteRange* chunk) noexcept = 0;
    // Slot 4: the body is complete, also when it was empty.
    virtual oxa::result_t OnEndOfData() noexcept = 0;
};

// Asked before the header and before every chunk goes to the client.
struct IProcessingNotifications : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x42E9BCDE;

    // Slot 3: NotifyAgain, or NotificationsDone to be asked no more.
    virtual oxa::result_t OnDataSending() noexcept = 0;
};

// The first Block, Replace or SetResponse ends the filtering of the exchange.
struct IRequestSessionController : oxa::IObject
{
    virtual oxa::result_t Reserved3() noexcept = 0;
    // Slot 4: the client gets no answer.
    virtual oxa::result_t Block(std::uint32_t* status) noexcept = 0;
    // Slot 5: this filter has no more interest in the exchange.
    virtual oxa::result_t LetGo() noexcept = 0;
    // Slot 6: `message` goes on in place of the request; `collector`, when not null, gets the
    // server's whole answer to it and then its end.
    virtual oxa::result_t Replace(IHttpMessage* message, std::uint32_t* status, IFilter* collector) noexcept = 0;
    // Slot 7: `message` is the client's answer; no server is asked.
    virtual oxa::result_t SetResponse(IHttpMessage* message) noexcept = 0;
};

struct IResponseSessionController : oxa::IObject
{
    // Slot 3: keeps the body from the client until this filter's data ends.
    virtual oxa::result_t Hold() noexcept = 0;
    virtual oxa::result_t Block(std::uint32_t* status) noexcept = 0;
    virtual oxa::result_t LetGo() noexcept = 0;
    virtual oxa::result_t Replace(IHttpMessage* message, std::uint32_t* status, IFilter* collector) noexcept = 0;
    virtual oxa::result_t SetResponse(IHttpMessage* message) noexcept = 0;
};

struct IRequestFilterSession : oxa::IObject
{
    virtual oxa::result_t GetConnection(IHttpConnection** connection) noexcept = 0;
    virtual oxa::result_t GetController(IRequestSessionController** controller) noexcept = 0;
    virtual oxa::result_t GetRequestHeader(IRequestMessageHeader** header) noexcept = 0;
    virtual oxa::result_t GetUrl(IRequestUrl** url) noexcept = 0;
    virtual oxa::result_t GetFlags(std::uint32_t* flags) noexcept = 0;
    // Slot 8: keeps `context` for the response side of this registration, replacing one kept before.
    virtual oxa::result_t SetContext(oxa::IObject* context) noexcept = 0;
};

struct IResponseFilterSession : oxa::IObject
{
    virtual oxa::result_t GetConnection(IHttpConnection** connection) noexcept = 0;
    virtual oxa::result_t GetController(IResponseSessionController** controller) noexcept = 0;
    virtual oxa::result_t GetResponseHeader(IResponseMessageHeader** header) noexcept = 0;
    virtual oxa::result_t GetRequestHeader(IRequestMessageHeader** header) noexcept = 0;
    virtual oxa::result_t GetUrl(IRequestUrl** url) noexcept = 0;
    virtual oxa::result_t GetFlags(std::uint32_t* flags) noexcept = 0;
    // Slot 9: what the request side of this registration kept; 0x8000004C when it kept nothing.
    virtual oxa::result_t GetContext(oxa::IObject** context) noexcept = 0;
    // Slot 10: `notifications` is asked before data goes to the client, until it is done.
    virtual oxa::result_t Subscribe(IProcessingNotifications* notifications) noexcept = 0;
};

struct IRequestFilterFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x33E592A7;

    // Slot 3: FilterCreated with a filter, SessionIgnored without one.
    virtual oxa::result_t CreateFilter(IRequestFilterSession* session, IFilter** filter) noexcept = 0;
};

struct IResponseFilterFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x2883E317;

    virtual oxa::result_t CreateFilter(IResponseFilterSession* session, IFilter** filter) noexcept = 0;
};

// Who a filter is to the pipeline.
struct FilterDescriptor
{
    std::uint32_t filterId = 0;
    // 2 for response filters, 0 or 1 for request filters.
    std::uint32_t mode = 0;
    // Filters are asked in ascending order of this word, then in the order they were registered.
    std::uint32_t order = 0;
    // The class IDs of the body transformers that this filter's bodies go through.
    oxa::types::vector_t<std::uint32_t> transformerClassIds;
};

// A TLS connection filter factory that comes with an HTTP registration.
struct SslFilterBinding
{
    oxa::objptr_t<ssl::IConnectionFilterFactory> factory;
    std::uint32_t filterId = 0;
    std::uint32_t value = 0;
    // False: no TLS filter; the other members are not read.
    bool present = false;
};

// Written at registration, handed back unchanged to remove it.
struct RegistrationCookie
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

struct IHttpFilterRegistrar : oxa::IObject
{
    virtual oxa::result_t RegisterRequestFilter(const FilterDescriptor* descriptor, IRequestFilterFactory* factory,
                                                const SslFilterBinding* binding,
                                                RegistrationCookie* cookie) noexcept = 0;
    virtual oxa::result_t UnregisterRequestFilter(RegistrationCookie cookie) noexcept = 0;
    virtual oxa::result_t RegisterResponseFilter(const FilterDescriptor* descriptor, IResponseFilterFactory* factory,
                                                 const SslFilterBinding* binding,
                                                 RegistrationCookie* cookie) noexcept = 0;
    virtual oxa::result_t UnregisterResponseFilter(RegistrationCookie cookie) noexcept = 0;
    // Slot 7: both sides and their TLS filter under one cookie.
    virtual oxa::result_t RegisterFilters(const FilterDescriptor* requestDescriptor,
                                          IRequestFilterFactory* requestFactory,
                                          const FilterDescriptor* responseDescriptor,
                                          IResponseFilterFactory* responseFactory, const SslFilterBinding* binding,
                                          RegistrationCookie* cookie) noexcept = 0;
    virtual oxa::result_t UnregisterFilters(RegistrationCookie cookie) noexcept = 0;
};

struct IHttpPipelineService : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB0B210DA;

    virtual oxa::result_t GetRegistrar(IHttpFilterRegistrar** registrar) noexcept = 0;
};

// The older registrar: one side at a time, without TLS.
struct IHttpFilterRegistrarV1 : oxa::IObject
{
    virtual oxa::result_t RegisterRequestFilter(const FilterDescriptor* descriptor, IRequestFilterFactory* factory,
                                                RegistrationCookie* cookie) noexcept = 0;
    virtual oxa::result_t UnregisterRequestFilter(RegistrationCookie cookie) noexcept = 0;
    virtual oxa::result_t RegisterResponseFilter(const FilterDescriptor* descriptor, IResponseFilterFactory* factory,
                                                 RegistrationCookie* cookie) noexcept = 0;
    virtual oxa::result_t UnregisterResponseFilter(RegistrationCookie cookie) noexcept = 0;
};

struct IHttpPipelineServiceV1 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x83B10D3F;

    virtual oxa::result_t GetRegistrar(IHttpFilterRegistrarV1** registrar) noexcept = 0;
};

} // namespace traffic_processing::protocollers::http::pipeline
