// Host objects of the pipeline for the tests: they live on the test's stack, count the
// references taken from them and never destroy themselves. A session hands out its request header
// and keeps flags and a context answer.
#pragma once

#include "internal/oxa/boundary.h"
#include "oxa/object.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/support/fake_object.h"
#include "tests/support/fake_request_header.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_pipeline.h"

#include <cstdint>

namespace wz::test {

namespace http = traffic_processing::protocollers::http;

// What both sides share: the request header, the flags and a failure that every call answers.
template <class I>
class FakeSession : public FakeObject<I>
{
public:
    FakeRequestHeader* requestHeader = nullptr;
    std::uint32_t flags = 0;
    oxa::result_t headerFailure = oxa::result::Ok;
    oxa::result_t flagsFailure = oxa::result::Ok;
    int flagReads = 0;

    oxa::result_t GetConnection(http::IHttpConnection** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetRequestHeader(http::IRequestMessageHeader** out) noexcept override
    {
        if (oxa::Failed(headerFailure)) {
            return headerFailure;
        }
        if (requestHeader != nullptr) {
            requestHeader->AddRef();
        }
        *out = requestHeader;
        return oxa::result::Ok;
    }
    oxa::result_t GetUrl(http::IRequestUrl** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetFlags(std::uint32_t* out) noexcept override
    {
        ++flagReads;
        if (oxa::Failed(flagsFailure)) {
            return flagsFailure;
        }
        *out = flags;
        return oxa::result::Ok;
    }
};

class FakeRequestSession : public FakeSession<http::pipeline::IRequestFilterSession>
{
public:
    oxa::result_t GetController(http::pipeline::IRequestSessionController** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NotImplemented;
    }
    oxa::result_t SetContext(oxa::IObject* /*context*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

class FakeContext : public FakeObject<oxa::IObject>
{};

class FakeResponseSession : public FakeSession<http::pipeline::IResponseFilterSession>
{
public:
    // GetContext answers `contextResult`, and hands out `context` (with a reference) when set.
    FakeContext* context = nullptr;
    oxa::result_t contextResult = oxa::result::NotFound;

    oxa::result_t GetController(http::pipeline::IResponseSessionController** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetResponseHeader(http::IResponseMessageHeader** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetContext(oxa::IObject** out) noexcept override
    {
        if (context != nullptr) {
            context->AddRef();
        }
        *out = context;
        return contextResult;
    }
    oxa::result_t Subscribe(http::pipeline::IProcessingNotifications* /*notifications*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

} // namespace wz::test
