#include "host/check_exchange.h"

namespace wz::host {

ExchangeReport RunCheckExchange(const HttpPipeline& pipeline, const UrlInfoService* cloud, const ClientRequest& request)
{
    const auto exchange = pipeline.Begin(request);
    exchange->ClientEnds();
    if (cloud != nullptr) {
        cloud->WaitUntilIdle();
    }
    ServerResponse response;
    response.fields = {{"Content-Type", "text/html; charset=utf-8"}};
    exchange->ServerResponds(response);
    if (cloud != nullptr) {
        cloud->WaitUntilIdle();
    }
    exchange->ServerSends(ServerPage);
    exchange->ServerEnds();
    return exchange->Report();
}

} // namespace wz::host
