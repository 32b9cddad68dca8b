// The host's HTTP pipeline, without sockets. Filters register with its services as with a real
// host's (both pipeline services, with their registrars), answer through its message factory and
// its custom URLs, and take part in TLS through its SSL filter registrar; the caller drives each
// exchange (host/http_exchange.h says how). The pipeline carries out what the filters decide and
// decides nothing itself. It owns the custom URLs and the TLS filters. A test can make a host
// call fail. Any thread; the objects it hands out may outlive it.
#pragma once

#include "host/custom_urls.h"
#include "host/http_common.h"
#include "host/http_exchange.h"
#include "host/http_registrations.h"
#include "host/service_locator.h"
#include "host/tls_filters.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_message_factory.h"
#include "traffic_processing/http_pipeline.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace wz::host {

class HttpPipeline
{
public:
    // `locator` gives the pipeline its tracer, and the transformer factories that `transformers`
    // makes for a registration their services; it outlives what the pipeline hands out and every
    // registration, up to Clear.
    HttpPipeline(oxa::IServiceLocator* locator, TransformerFactoryLookup transformers);
    // Lets every registration go (Clear).
    ~HttpPipeline();
    HttpPipeline(const HttpPipeline&) = delete;
    HttpPipeline& operator=(const HttpPipeline&) = delete;

    oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IHttpPipelineService> Service() const;
    oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IHttpPipelineServiceV1> ServiceV1() const;
    oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessageFactory> MessageFactory() const;
    CustomUrls& Links() noexcept
    {
        return m_links;
    }
    TlsFilters& Tls() noexcept
    {
        return m_tls;
    }

    // Publishes both pipeline services, the message factory, the custom URL processor and the SSL
    // filter registrar.
    void PublishIn(ServiceLocator& locator) const;

    // `call` answers the failure `code` from now on and does nothing; a success code makes it work
    // again.
    void Fail(HostCall call, oxa::result_t code);
    // Every Replace answers status 1 (too late) from now on and does nothing; false makes it work
    // again.
    void ReplaceTooLate(bool tooLate);

    std::size_t RegistrationCount() const;
    // The registrations of this moment, in the order they registered.
    RegistrationList Registrations() const;

    // A new exchange among the registrations of this moment, made with the client's request
    // header.
    std::unique_ptr<HttpExchange> Begin(const ClientRequest& request) const;
    // A whole exchange: the request with its body, then the server's answer.
    ExchangeReport Run(const ClientRequest& request, const std::vector<std::string>& requestBody,
                       const ServerResponse& response, const std::vector<std::string>& responseBody) const;

    // Removes every registration, link and TLS filter, as a host does before it unloads the module.
    void Clear();

private:
    std::shared_ptr<PipelineCore> m_core;
    CustomUrls m_links;
    TlsFilters m_tls;
    oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IHttpPipelineService> m_service;
    oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IHttpPipelineServiceV1> m_serviceV1;
    oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessageFactory> m_messageFactory;
};

} // namespace wz::host
