// One whole exchange as `wz_host check` runs it, through the stand-in pipeline: the client's
// request and its end, then every cloud answer still pending (the request filters may have asked),
// then the server's answer, then again every cloud answer still pending, since the response filters
// ask anew for each response, then the server's page (ServerPage) and its end. So an answer that the
// cloud gives at all reaches the filters before the body they judge, as it would from a cloud that
// answers at once. The cloud, when there is one, must not be holding its answers. One thread.
#pragma once

#include "host/http_exchange.h"
#include "host/http_pipeline.h"
#include "host/url_info_service.h"

namespace wz::host {

// What the server answers in a checked exchange.
inline constexpr const char* ServerPage = "<!DOCTYPE html><html><head><title>Example</title></head>"
                                          "<body><p>An example page.</p></body></html>";

// `cloud` may be null: nothing is waited for.
ExchangeReport RunCheckExchange(const HttpPipeline& pipeline, const UrlInfoService* cloud,
                                const ClientRequest& request);

} // namespace wz::host
