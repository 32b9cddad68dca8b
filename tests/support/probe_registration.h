// Puts a request and a response filter factory (a feature's own, or probes around them) into the
// stand-in pipeline under one registration, first in order and with no TLS side, as the tests of
// the features' filters do. One thread.
#pragma once

#include "host/http_pipeline.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "traffic_processing/http_pipeline.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace wz::test {

// The cookie of the registration of both factories as the filter `filterId`; a failure is the
// test's.
inline traffic_processing::protocollers::http::pipeline::RegistrationCookie
RegisterFirst(const host::HttpPipeline& host, std::uint32_t filterId,
              traffic_processing::protocollers::http::pipeline::IRequestFilterFactory* request,
              traffic_processing::protocollers::http::pipeline::IResponseFilterFactory* response)
{
    namespace pipeline = traffic_processing::protocollers::http::pipeline;
    constexpr std::uint32_t RequestMode = 0;
    constexpr std::uint32_t ResponseMode = 2;
    constexpr std::uint32_t First = 1;
    pipeline::RegistrationCookie cookie;
    oxa::objptr_t<pipeline::IHttpFilterRegistrar> registrar;
    EXPECT_EQ(host.Service()->GetRegistrar(registrar.Receive()), oxa::result::Ok);
    if (!registrar) {
        return cookie;
    }
    const pipeline::FilterDescriptor requestDescriptor{filterId, RequestMode, First, {}};
    const pipeline::FilterDescriptor responseDescriptor{filterId, ResponseMode, First, {}};
    const pipeline::SslFilterBinding noTls;
    EXPECT_EQ(registrar->RegisterFilters(&requestDescriptor, request, &responseDescriptor, response, &noTls, &cookie),
              oxa::result::Ok);
    return cookie;
}

} // namespace wz::test
