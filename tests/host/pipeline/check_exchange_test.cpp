// The exchange of `wz_host check`: a cloud answer that filters asked for reaches them before the
// body they judge, on either side, since the filters ask the cloud anew for each response.
#include "host/check_exchange.h"
#include "host/host_object.h"
#include "host/url_info_service.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "pipeline_fakes.h"
#include "pnx/qmr4urls/url_info_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pipeline_test {
namespace {

using ::testing::ElementsAre;

constexpr std::uint32_t FilterId = 1;
// Long enough that a body sent without waiting would come first.
constexpr std::uint32_t CloudDelayMs = 50;

// Says in the log what the cloud answered, and when.
class LoggingCallback final : public wz::host::HostObject<pnx::qmr4urls::IUrlInfoAsyncCallback>
{
public:
    LoggingCallback(Log& log, std::string url) : m_log(log), m_url(std::move(url))
    {}

    oxa::result_t HandleResult(oxa::result_t result, const pnx::qmr4urls::UrlInfos& /*answers*/) noexcept override
    {
        m_log.Add("cloud answered " + m_url + (oxa::Succeeded(result) ? "" : " with a failure"));
        return oxa::result::Ok;
    }

private:
    Log& m_log;
    const std::string m_url;
};

class CheckExchangeTest : public PipelineFixture
{
protected:
    // A filter hook that asks the cloud about `url` and goes on at once.
    template <class Session>
    std::function<oxa::result_t(Session&)> Asking(LoggingCallback& callback, const char* url)
    {
        return [this, &callback, url](Session& /*session*/) {
            pnx::qmr4urls::UrlRequests urls;
            urls.push_back({oxa::string8_t(url), {}});
            EXPECT_EQ(m_cloud->Service()->GetUrlsInfoAsync({}, urls, &callback), oxa::result::Ok);
            return oxa::result_t{oxa::result::Ok};
        };
    }

    // The cloud's objects count as the pipeline's do: they go before the count is checked.
    void TearDown() override
    {
        m_cloud.reset();
        m_requestCallback.WaitUntilUnreferenced();
        m_responseCallback.WaitUntilUnreferenced();
        PipelineFixture::TearDown();
    }

    std::unique_ptr<wz::host::UrlInfoService> m_cloud = std::make_unique<wz::host::UrlInfoService>(
        wz::host::UrlInfoTable{{"www.example.org", pnx::qmr4urls::verdict::Good, {}, false, false}});
    LoggingCallback m_requestCallback{m_log, "request"};
    LoggingCallback m_responseCallback{m_log, "response"};
};

TEST_F(CheckExchangeTest, EachCloudAnswerComesBeforeTheNextStepOfTheExchange)
{
    m_cloud->Delay(CloudDelayMs);
    RequestHooks request;
    request.create = Asking<pipeline::IRequestFilterSession>(m_requestCallback, "http://www.example.org/");
    ResponseHooks response;
    response.create = Asking<pipeline::IResponseFilterSession>(m_responseCallback, "http://www.example.org/");
    RegisterBoth(FilterId, std::move(request), std::move(response));

    const auto report = wz::host::RunCheckExchange(*m_pipeline, m_cloud.get(), m_request);

    std::vector<std::string> steps;
    for (const std::string& entry : m_log.Entries()) {
        if (!entry.ends_with(" released")) {
            steps.push_back(entry);
        }
    }
    const std::string pageData =
        "response 1 data " + std::to_string(std::string_view(wz::host::ServerPage).size()) + " bytes";
    EXPECT_THAT(steps, ElementsAre("request 1 create", "request 1 end", "cloud answered request", "response 1 create",
                                   "cloud answered response", pageData, "response 1 end"));
    EXPECT_EQ(report.client.message.body, wz::host::ServerPage);
    EXPECT_TRUE(report.ended);
}

TEST_F(CheckExchangeTest, WithoutACloudItRunsTheWholeExchange)
{
    RegisterBoth(FilterId);
    const auto report = wz::host::RunCheckExchange(*m_pipeline, nullptr, m_request);
    EXPECT_EQ(report.server.message.startLine, "GET http://www.example.org/page HTTP/1.1");
    EXPECT_EQ(report.client.message.body, wz::host::ServerPage);
    EXPECT_THAT(report.client.message.fields,
                ::testing::Contains(wz::host::HeaderField{"Content-Type", "text/html; charset=utf-8"}));
    EXPECT_TRUE(report.ended);
}

} // namespace
} // namespace pipeline_test
