#include "bench/whole_request.h"

#include "bench/bench_cases.h"
#include "host/http_common.h"
#include "host/http_exchange.h"
#include "host/module.h"
#include "host/stand_in_host.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace wz::bench {

namespace {

constexpr const char* CleanUrl = "http://www.example.org/";
// In the host's DNS table, unknown to its cloud and its databases.
constexpr const char* UnknownUrl = "http://shop.example.com/";
constexpr std::uint32_t TracingOff = 0;
// What Do Not Track's engine adds to every request that goes on to the server while the task's
// settings ask for the header.
constexpr std::string_view DntField = "DNT";
constexpr std::string_view DntOn = "1";

} // namespace

ExchangeContent CachedGoodUrl()
{
    const std::string page = host::ServerPage;
    return {CleanUrl, page, page.size(), {}, {}, {}};
}

ExchangeContent EnginePageOf(std::size_t bytes)
{
    std::string blocked = EnginePage(bytes);
    blocked.replace(blocked.size() / 2, EnginePhishingText.size(), EnginePhishingText);
    return {UnknownUrl, EnginePage(bytes), EnginePageChunk, std::move(blocked), {}, {}};
}

struct WholeRequest::Host
{
    ExchangeContent content;
    host::Module module;
    std::unique_ptr<host::StandInHost> host;
    host::ClientRequest request;
    host::ServerResponse response{"HTTP/1.1", 200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}};
    std::string failure;

    // One exchange of `page`, in the content's pieces.
    host::ExchangeReport Exchange(std::string_view page) const
    {
        const std::size_t chunk = content.chunkBytes;
        const auto exchange = host->Pipeline().Begin(request);
        exchange->ClientEnds();
        exchange->ServerResponds(response);
        for (std::size_t at = 0; at < page.size(); at += chunk) {
            exchange->ServerSends(page.substr(at, std::min(chunk, page.size() - at)));
        }
        exchange->ServerEnds();
        return exchange->Report();
    }

    // Whether an exchange passed the whole page.
    bool Passed(const host::ExchangeReport& report) const
    {
        return !report.decision && report.client.complete && report.client.message.body == content.page;
    }

    // Empty when one exchange passes the whole page through Do Not Track's filters: the engine
    // set its header on the request that the server got.
    std::string CheckDntExchange() const
    {
        if (host->Dnt() == nullptr || !host->Dnt()->Offered()) {
            return "Do Not Track does not run in the host";
        }
        const host::ExchangeReport report = Exchange(content.page);
        if (!Passed(report)) {
            return "an exchange for the cached URL did not pass the page";
        }
        const std::string* dnt = host::FindField(report.server.message.fields, DntField);
        if (dnt == nullptr || *dnt != DntOn) {
            return "the server got a request without the Do Not Track header";
        }
        return {};
    }
};

WholeRequest::WholeRequest(ExchangeContent content) : m_host(std::make_unique<Host>())
{
    m_host->content = std::move(content);
    std::string& failure = m_host->failure;
    if (oxa::Failed(host::Module::Load(WZ_MODULE_PATH, m_host->module, failure))) {
        return;
    }
    host::StandInHostOptions options;
    options.dataFolder = WZ_HOST_DATA_DIR;
    options.traceLevel = TracingOff;
    options.keepRecords = false;
    options.antiBanner = false;
    options.SwitchOffSiteControl();
    if (oxa::Failed(host::StandInHost::Start(m_host->module, options, m_host->host, failure))) {
        return;
    }
    m_host->request = m_host->host->RequestFor(m_host->content.url, m_host->content.requestFields);
    for (const host::HeaderField& field : m_host->content.responseFields) {
        m_host->response.fields.push_back(field);
    }
    // The cloud answers the first exchange, and its cache keeps the answer. From then on it holds
    // every lookup, so that one would show as pending.
    const host::ExchangeReport first = m_host->host->Check(m_host->request);
    if (first.decision || !first.client.complete) {
        failure = "the first exchange did not pass the page";
        return;
    }
    m_host->host->Cloud()->Hold(true);
    const std::size_t lookups = CloudLookups();
    if (!m_host->content.blockedPage.empty() && !m_host->Exchange(m_host->content.blockedPage).decision) {
        failure = "the filters did not block a page that they must block";
        return;
    }
    failure = m_host->CheckDntExchange();
    if (failure.empty() && CloudLookups() != lookups) {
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
    return m_host->Passed(m_host->Exchange(m_host->content.page));
}

std::size_t WholeRequest::PageBytes() const noexcept
{
    return m_host->content.page.size();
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
