// The host's HTTP client service (0xF623E84A), with no network behind it: a client answers each
// request from a table of answers by URL that the owner fills, with the answer's headers in order
// or its failure code; a URL without an answer fails with 0x8000004C. Every request made through
// any client of the service is kept, in order, whatever it was answered. The owner can also have
// CreateClient fail. A client lives until its last reference goes, also after the service. Any
// thread, the clients' calls included.
#pragma once

#include "app_core/http_client.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wz::host {

inline constexpr oxa::result_t UnknownUrlFailure = oxa::result::NotFound;

struct HttpAnswer
{
    // Name and value of each header, in the order of the response.
    std::vector<std::pair<std::string, std::string>> headers;
    // A failure code makes the request answer it and leave the response as it was.
    oxa::result_t failure = oxa::result::Ok;
};

// What a client was asked: the URL, the request's parameters and the further arguments.
struct HttpRequest
{
    std::string url;
    std::uint32_t connectionTimeoutMs = 0;
    std::uint32_t responseTimeoutMs = 0;
    std::u16string hostOption;
    std::int32_t hostFlags = 0;
    std::uint32_t requestType = 0;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;

    friend bool operator==(const HttpRequest&, const HttpRequest&) = default;
};

class HttpClientService final : public HostObject<app_core::http_client::IHttpClientService>
{
public:
    HttpClientService();
    HttpClientService(const HttpClientService&) = delete;
    HttpClientService& operator=(const HttpClientService&) = delete;
    ~HttpClientService();

    oxa::result_t CreateClient(app_core::http_client::IHttpClient** client) noexcept override;

    // What the clients answer for `url` from now on, replacing an answer given before.
    void SetAnswer(const std::string& url, HttpAnswer answer);
    // CreateClient answers the failure `code` from now on; 0 makes it succeed again.
    void FailCreatingClients(oxa::result_t code);

    // Whether the requests are kept for Requests: at first they are.
    void KeepRecords(bool keep) noexcept;
    // Every request made, in order.
    std::vector<HttpRequest> Requests() const;
    // How many clients have a reference left.
    std::size_t LiveClients() const noexcept;

private:
    class Client;
    struct Table;

    // Shared with the clients, which may outlive the service.
    const std::shared_ptr<Table> m_table;
};

} // namespace wz::host
