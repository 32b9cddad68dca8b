#include "bench/whole_request.h"

#include "host/http_exchange.h"
#include "host/module.h"
#include "host/stand_in_host.h"

#include <string>

namespace wz::bench {

namespace {

constexpr const char* CleanUrl = "http://www.example.org/";
constexpr std::uint32_t TracingOff = 0;

} // namespace

struct WholeRequest::Host
{
    host::Module module;
    std::unique_ptr<host::StandInHost> host;
    host::ClientRequest request;
    host::ServerResponse response{"HTTP/1.1", 200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}};
    std::string failure;
};

WholeRequest::WholeRequest() : m_host(std::make_unique<Host>())
{
    std::string& failure = m_host->failure;
    if (oxa::Failed(host::Module::Load(WZ_MODULE_PATH, m_host->module, failure))) {
        return;
    }
    host::StandInHostOptions options;
    options.dataFolder = WZ_HOST_DATA_DIR;
    options.traceLevel = TracingOff;
    options.keepRecords = false;
    options.antiPhishing = false;
    options.antiBanner = false;
    if (oxa::Failed(host::StandInHost::Start(m_host->module, options, m_host->host, failure))) {
        return;
    }
    m_host->request = m_host->host->RequestFor(CleanUrl);
    // The cloud answers the first exchange, and its cache keeps the answer. From then on it holds
    // every lookup, so that one would show as pending.
    const host::ExchangeReport first = m_host->host->Check(m_host->request);
    if (first.decision || !first.client.complete) {
        failure = "the first exchange did not pass the page";
        return;
    }
    m_host->host->Cloud()->Hold(true);
    const std::size_t lookups = CloudLookups();
    if (!Run()) {
        failure = "an exchange for the cached URL did not pass the page";
    } else if (CloudLookups() != lookups) {
        failure = "an exchange for the cached URL asked the cloud";
    }
}

WholeRequest::~WholeRequest() = default;

const std::string& WholeRequest::Failure() const noexcept
{
    return m_host->failure;
}

bool WholeRequest::Run()
{
    const auto exchange = m_host->host->Pipeline().Begin(m_host->request);
    exchange->ClientEnds();
    exchange->ServerResponds(m_host->response);
    exchange->ServerSends(host::ServerPage);
    exchange->ServerEnds();
    const host::ExchangeReport report = exchange->Report();
    return !report.decision && report.client.complete && report.client.message.body == host::ServerPage;
}

std::uint32_t WholeRequest::HostAllocations() const
{
    return m_host->host->Core().allocator.Requests();
}

std::size_t WholeRequest::LiveBlocks() const
{
    return m_host->host->Core().allocator.LiveBlocks() + m_host->host->Drovan().LiveBlocks();
}

std::size_t WholeRequest::CloudLookups() const
{
    return m_host->host->Cloud()->Lookups();
}

} // namespace wz::bench
