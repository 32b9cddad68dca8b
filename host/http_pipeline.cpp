/*
 * Ties one shared core, with the registry, the tracer and the failures a test sets, to the
 * services and the message factory that filters use. A registration made through either service
 * lands in the core's registry; Begin copies that list into a new exchange, and Run drives one
 * exchange from start to end. The services read the failures on each registration, so Fail also
 * acts on services handed out earlier.
 */
#include "host/http_pipeline.h"

#include "host/http_message_factory.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::host {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;

namespace {

std::shared_ptr<PipelineCore> MakeCore(oxa::IServiceLocator* locator, TransformerFactoryLookup transformers)
{
    auto core = std::make_shared<PipelineCore>();
    core->locator = locator;
    core->tracer = oxa::TryGetInterface<oxa::ITracer>(locator);
    core->transformers = std::move(transformers);
    return core;
}

} // namespace

// m_core is declared first in the class and so is built before the members that take it; declared
// below them, it would still be null when they are made.
HttpPipeline::HttpPipeline(oxa::IServiceLocator* locator, TransformerFactoryLookup transformers)
    : m_core(MakeCore(locator, std::move(transformers))),
      m_service(CreatePipelineService(m_core)),
      m_serviceV1(CreatePipelineServiceV1(m_core)),
      m_messageFactory(CreateHttpMessageFactory(m_core->failures))
{}

HttpPipeline::~HttpPipeline()
{
    // The services keep the core alive for as long as a caller holds one, so dropping m_core alone
    // would not let the registered factories go.
    Clear();
}

oxa::objptr_t<pipeline::IHttpPipelineService> HttpPipeline::Service() const
{
    return m_service;
}

oxa::objptr_t<pipeline::IHttpPipelineServiceV1> HttpPipeline::ServiceV1() const
{
    return m_serviceV1;
}

oxa::objptr_t<http::IHttpMessageFactory> HttpPipeline::MessageFactory() const
{
    return m_messageFactory;
}

void HttpPipeline::PublishIn(ServiceLocator& locator) const
{
    locator.Publish(m_service.Get());
    locator.Publish(m_serviceV1.Get());
    locator.Publish(m_messageFactory.Get());
    locator.Publish(m_links.Processor().Get());
    locator.Publish(m_tls.Registrar().Get());
}

void HttpPipeline::Fail(HostCall call, oxa::result_t code)
{
    m_core->failures->Fail(call, code);
}

void HttpPipeline::ReplaceTooLate(bool tooLate)
{
    m_core->failures->ReplaceTooLate(tooLate);
}

std::size_t HttpPipeline::RegistrationCount() const
{
    return m_core->registry.Count();
}

RegistrationList HttpPipeline::Registrations() const
{
    return m_core->registry.Current();
}

std::unique_ptr<HttpExchange> HttpPipeline::Begin(const ClientRequest& request) const
{
    // The list is a copy: a filter registered later takes no part in this exchange.
    const ExchangeSetup setup{m_core->registry.Current(), m_core->tracer, m_core->failures, &m_links, &m_tls};
    return std::make_unique<HttpExchange>(request, setup);
}

ExchangeReport HttpPipeline::Run(const ClientRequest& request, const std::vector<std::string>& requestBody,
                                 const ServerResponse& response, const std::vector<std::string>& responseBody) const
{
    const auto exchange = Begin(request);
    for (const std::string& chunk : requestBody) {
        exchange->ClientSends(chunk);
    }
    // Called for an empty requestBody too: the loop then sends nothing, but the request still has
    // to end before the server answers.
    exchange->ClientEnds();
    exchange->ServerResponds(response);
    for (const std::string& chunk : responseBody) {
        exchange->ServerSends(chunk);
    }
    exchange->ServerEnds();
    return exchange->Report();
}

void HttpPipeline::Clear()
{
    m_core->registry.Clear();
    m_links.Clear();
    m_tls.Clear();
}

} // namespace wz::host
