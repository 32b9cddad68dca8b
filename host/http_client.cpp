/*
 * Answers HTTP requests from memory. The service and its clients share one Table through a
 * shared_ptr: the owner's setters write to it, and MakeRequest and CreateClient read from it, so a
 * changed answer also reaches clients handed out earlier. The table goes with its last holder, be
 * that the service or a client.
 */
#include "host/http_client.h"

#include "internal/oxa/boundary.h"
#include "oxa/string.h"

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <string_view>

namespace wz::host {

namespace http_client = app_core::http_client;

struct HttpClientService::Table
{
    // Guards answers and createFailure; liveClients is atomic and changes without it.
    mutable std::mutex mutex;
    // The transparent std::less<> lets MakeRequest look up a string view without building a
    // std::string. URLs match exactly, case included.
    std::map<std::string, HttpAnswer, std::less<>> answers;
    oxa::result_t createFailure = oxa::result::Ok;
    KeptRecords<HttpRequest> requests;
    std::atomic<std::size_t> liveClients{0};
};

class HttpClientService::Client final : public http_client::IHttpClient
{
public:
    explicit Client(std::shared_ptr<Table> table) noexcept : m_table(std::move(table))
    {
        // Goes through the member, because the parameter has been moved from and is empty by now.
        ++m_table->liveClients;
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::uint32_t AddRef() noexcept override
    {
        return ++m_references;
    }
    std::uint32_t Release() noexcept override
    {
        // The count is kept in a local, since no member may be read after the delete.
        const std::uint32_t references = --m_references;
        if (references == 0) {
            delete this;
        }
        return references;
    }
    // The client interface has no ID of its own: it answers only 0.
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        return QueryHostInterface<http_client::IHttpClient>(*this, iid, out);
    }

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved6() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t MakeRequest(const oxa::string8_t& url, const http_client::RequestParameters& parameters,
                              const std::uint32_t& requestType, std::uint32_t reserved1, std::uint32_t reserved2,
                              http_client::Response& response) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // Recorded before the lookup, so requests that end in a failure are kept too.
            m_table->requests.Add(HttpRequest{
                std::string(url.view()), parameters.connectionTimeoutMs, parameters.responseTimeoutMs,
                std::u16string(parameters.hostOption.view()), parameters.hostFlags, requestType, reserved1, reserved2});
            // Held until the headers are copied: `answer` refers into the map, where SetAnswer
            // could replace it meanwhile.
            const std::lock_guard lock(m_table->mutex);
            const auto found = m_table->answers.find(url.view());
            if (found == m_table->answers.end()) {
                return UnknownUrlFailure;
            }
            const HttpAnswer& answer = found->second;
            if (oxa::Failed(answer.failure)) {
                return answer.failure;
            }
            // Built apart and moved in at the end, so an exception while copying leaves the
            // caller's response untouched.
            oxa::types::vector_t<http_client::Header> headers;
            for (const auto& [name, value] : answer.headers) {
                headers.push_back(http_client::Header{oxa::string8_t(std::string_view(name)),
                                                      oxa::string8_t(std::string_view(value))});
            }
            response.headers = std::move(headers);
            return oxa::result::Ok;
        });
    }

private:
    // Private, so that outside code can end a client only through Release.
    ~Client()
    {
        --m_table->liveClients;
    }

    const std::shared_ptr<Table> m_table;
    // Starts at 1, the reference that CreateClient hands to its caller without an AddRef; one
    // AddRef makes it 2, and the second Release then deletes the client.
    std::atomic<std::uint32_t> m_references{1};
};

HttpClientService::HttpClientService() : m_table(std::make_shared<Table>())
{}

HttpClientService::~HttpClientService() = default;

oxa::result_t HttpClientService::CreateClient(http_client::IHttpClient** client) noexcept
{
    if (client == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] {
        {
            // The inner block lets the mutex go before the client is made. On a failure the
            // caller's pointer is not written.
            const std::lock_guard lock(m_table->mutex);
            if (oxa::Failed(m_table->createFailure)) {
                return m_table->createFailure;
            }
        }
        Client* created = new (std::nothrow) Client(m_table);
        if (created == nullptr) {
            return oxa::result::OutOfMemory;
        }
        *client = created;
        return oxa::result::Ok;
    });
}

void HttpClientService::SetAnswer(const std::string& url, HttpAnswer answer)
{
    const std::lock_guard lock(m_table->mutex);
    m_table->answers.insert_or_assign(url, std::move(answer));
}

void HttpClientService::FailCreatingClients(oxa::result_t code)
{
    // Only CreateClient reads this code, so clients that already exist go on answering.
    const std::lock_guard lock(m_table->mutex);
    m_table->createFailure = code;
}

void HttpClientService::KeepRecords(bool keep) noexcept
{
    m_table->requests.Keep(keep);
}

std::vector<HttpRequest> HttpClientService::Requests() const
{
    return m_table->requests.All();
}

std::size_t HttpClientService::LiveClients() const noexcept
{
    return m_table->liveClients.load();
}

} // namespace wz::host
