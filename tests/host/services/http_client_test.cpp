#include "host/http_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using app_core::http_client::IHttpClient;
using app_core::http_client::RequestParameters;
using app_core::http_client::Response;
using wz::host::HttpAnswer;
using wz::host::HttpClientService;
using wz::host::HttpRequest;

constexpr std::uint32_t DateRequest = 4;

using Headers = std::vector<std::pair<std::string, std::string>>;

oxa::objptr_t<IHttpClient> NewClient(HttpClientService& service)
{
    oxa::objptr_t<IHttpClient> client;
    EXPECT_EQ(service.CreateClient(client.Receive()), oxa::result::Ok);
    return client;
}

Headers HeadersOf(const Response& response)
{
    Headers headers;
    for (const auto& header : response.headers) {
        headers.emplace_back(std::string(header.name.view()), std::string(header.value.view()));
    }
    return headers;
}

oxa::result_t Request(IHttpClient& client, const std::string& url, Response& response)
{
    RequestParameters parameters;
    parameters.connectionTimeoutMs = 1000;
    parameters.responseTimeoutMs = 2000;
    return client.MakeRequest(oxa::string8_t(url.c_str()), parameters, DateRequest, 0, 0, response);
}

TEST(HttpClient, AnswersTheHeadersOfTheUrlInTheirOrderAndKeepsTheRequest)
{
    HttpClientService service;
    const Headers headers = {{"Server", "test"}, {"DATE", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"date", "second"}};
    service.SetAnswer("http://time.test/", HttpAnswer{headers, oxa::result::Ok});
    const auto client = NewClient(service);

    Response response;
    RequestParameters parameters;
    parameters.connectionTimeoutMs = 3000;
    parameters.responseTimeoutMs = 5000;
    parameters.hostOption = oxa::string16_t(u"option");
    parameters.hostFlags = 9;
    const std::uint32_t requestType = DateRequest;
    ASSERT_EQ(client->MakeRequest(oxa::string8_t("http://time.test/"), parameters, requestType, 7, 8, response),
              oxa::result::Ok);
    EXPECT_EQ(HeadersOf(response), headers);
    const HttpRequest expected{"http://time.test/", 3000, 5000, u"option", 9, DateRequest, 7, 8};
    EXPECT_EQ(service.Requests(), std::vector<HttpRequest>{expected});
}

struct Refusal
{
    const char* name;
    // The URL asked; "http://failing.test/" answers 0x80000221.
    const char* url;
    oxa::result_t expected;

    friend void PrintTo(const Refusal& refusal, std::ostream* out)
    {
        *out << refusal.name;
    }
};

class HttpClientRefusals : public ::testing::TestWithParam<Refusal>
{};

TEST_P(HttpClientRefusals, FailWithTheirCodeLeaveTheResponseAndAreKept)
{
    HttpClientService service;
    service.SetAnswer("http://failing.test/", HttpAnswer{{{"Date", "unused"}}, oxa::result::OperationTimeout});
    service.SetAnswer("http://time.test/", HttpAnswer{{{"Date", "unused"}}, oxa::result::Ok});
    const auto client = NewClient(service);

    Response response;
    response.headers.push_back({oxa::string8_t("Kept"), oxa::string8_t("as it was")});
    EXPECT_EQ(Request(*client, GetParam().url, response), GetParam().expected);
    EXPECT_EQ(HeadersOf(response), (Headers{{"Kept", "as it was"}}));
    ASSERT_EQ(service.Requests().size(), 1U);
    EXPECT_EQ(service.Requests().front().url, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(Table, HttpClientRefusals,
                         ::testing::Values(Refusal{"UnknownUrl", "http://other.test/", wz::host::UnknownUrlFailure},
                                           Refusal{"AnotherPath", "http://time.test/other", oxa::result::NotFound},
                                           Refusal{"FailingUrl", "http://failing.test/",
                                                   oxa::result::OperationTimeout}),
                         [](const ::testing::TestParamInfo<Refusal>& test) { return test.param.name; });

TEST(HttpClient, ALaterAnswerReplacesTheEarlierOne)
{
    HttpClientService service;
    service.SetAnswer("http://time.test/", HttpAnswer{{}, oxa::result::UnspecifiedError});
    service.SetAnswer("http://time.test/", HttpAnswer{{{"Date", "now"}}, oxa::result::Ok});
    Response response;
    ASSERT_EQ(Request(*NewClient(service), "http://time.test/", response), oxa::result::Ok);
    EXPECT_EQ(HeadersOf(response), (Headers{{"Date", "now"}}));
}

TEST(HttpClient, CreatingClientsFailsUntilTheOwnerLetsItSucceed)
{
    HttpClientService service;
    service.FailCreatingClients(oxa::result::OutOfMemory);
    IHttpClient* client = nullptr;
    EXPECT_EQ(service.CreateClient(&client), oxa::result::OutOfMemory);
    EXPECT_EQ(client, nullptr);
    EXPECT_EQ(service.LiveClients(), 0U);

    service.FailCreatingClients(oxa::result::Ok);
    EXPECT_TRUE(NewClient(service));
    EXPECT_EQ(service.CreateClient(nullptr), oxa::result::InvalidArgument);
}

TEST(HttpClient, AClientLivesUntilItsLastReferenceAlsoAfterTheService)
{
    oxa::objptr_t<IHttpClient> client;
    {
        HttpClientService service;
        client = NewClient(service);
        const auto other = NewClient(service);
        EXPECT_EQ(service.LiveClients(), 2U);
        client->AddRef();
        client->Release();
        other->AddRef();
        EXPECT_EQ(other->Release(), 1U);
    }
    Response response;
    EXPECT_EQ(Request(*client, "http://time.test/", response), wz::host::UnknownUrlFailure);
    oxa::objptr_t<IHttpClient> again;
    EXPECT_EQ(client->QueryInterface(0, again.ReceiveObject()), oxa::result::Ok);
    EXPECT_EQ(again.Get(), client.Get());
}

TEST(HttpClient, RequestsOfSeveralThreadsAreAllKept)
{
    HttpClientService service;
    service.SetAnswer("http://time.test/", HttpAnswer{{{"Date", "now"}}, oxa::result::Ok});
    constexpr int Threads = 4;
    constexpr int RequestsEach = 50;
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int thread = 0; thread < Threads; ++thread) {
        threads.emplace_back([&service] {
            const auto client = NewClient(service);
            for (int request = 0; request < RequestsEach; ++request) {
                Response response;
                EXPECT_EQ(Request(*client, "http://time.test/", response), oxa::result::Ok);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(service.Requests().size(), static_cast<std::size_t>(Threads * RequestsEach));
    EXPECT_EQ(service.LiveClients(), 0U);
}

TEST(HttpClient, KeepsNoRequestsWhenToldNotTo)
{
    HttpClientService service;
    service.KeepRecords(false);
    Response response;
    EXPECT_EQ(Request(*NewClient(service), "http://time.test/", response), wz::host::UnknownUrlFailure);
    EXPECT_TRUE(service.Requests().empty());
}

} // namespace
