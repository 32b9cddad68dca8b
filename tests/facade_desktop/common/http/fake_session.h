// Pipeline sessions whose parts are fakes on the test's stack: each getter hands out its part
// with one reference, or answers `failure` when that is set.
#pragma once

#include "internal/oxa/boundary.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/support/fake_object.h"
#include "tests/support/fake_request_header.h"
#include "traffic_processing/connection.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_pipeline.h"

#include <cstdint>

namespace wz::test {

namespace http = traffic_processing::protocollers::http;

// The three texts are independent and none is derived from another, so a test sets each one that
// the code under test reads. One `failure` applies to all three getters.
class FakeUrl : public FakeObject<http::IRequestUrl>
{
public:
    oxa::string8_t url;
    oxa::string8_t urlString;
    oxa::string16_t urlW;
    oxa::result_t failure = oxa::result::Ok;

    oxa::result_t GetUrl(oxa::string8_t* out) noexcept override
    {
        return Answer(url, out);
    }
    oxa::result_t GetUrlString(oxa::string8_t* out) noexcept override
    {
        return Answer(urlString, out);
    }
    oxa::result_t GetUrlW(oxa::string16_t* out) noexcept override
    {
        return Answer(urlW, out);
    }

private:
    // T is deduced from both arguments, so a member can only be copied to an output of the same
    // string type.
    template <class T>
    oxa::result_t Answer(const T& value, T* out) const noexcept
    {
        // Copying a string may throw, and the getters are noexcept. On failure `out` is left as it
        // was.
        return oxa::AtBoundarySilently([&] {
            if (oxa::Failed(failure)) {
                return failure;
            }
            *out = value;
            return oxa::result::Ok;
        });
    }
};

// Controllers that a session hands out, for the tests that check which object goes where; no
// action is carried out.
class FakeRequestController : public FakeObject<http::pipeline::IRequestSessionController>
{
public:
    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    // Leaves `status` unwritten, so a caller must look at the result before reading it.
    oxa::result_t Block(std::uint32_t* /*status*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t LetGo() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    // Takes no reference to the message or the collector, so their counts stay as the caller left
    // them.
    oxa::result_t Replace(http::IHttpMessage* /*message*/, std::uint32_t* /*status*/,
                          http::pipeline::IFilter* /*collector*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t SetResponse(http::IHttpMessage* /*message*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

// Plays the same part for responses: a test compares its address or its reference count, and each
// method answers NotImplemented.
class FakeResponseController : public FakeObject<http::pipeline::IResponseSessionController>
{
public:
    oxa::result_t Hold() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Block(std::uint32_t* /*status*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t LetGo() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Replace(http::IHttpMessage* /*message*/, std::uint32_t* /*status*/,
                          http::pipeline::IFilter* /*collector*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t SetResponse(http::IHttpMessage* /*message*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

// The parts that both sides share; a null part is handed out as null.
template <class I, class Controller>
class FakeSessionBase : public FakeObject<I>
{
public:
    // The parts are plain pointers that the session does not own. The test must keep each object
    // alive for as long as the session, or code holding a reference from it, may use it.
    http::IHttpConnection* connection = nullptr;
    Controller* controller = nullptr;
    FakeRequestHeader* requestHeader = nullptr;
    FakeUrl* url = nullptr;
    std::uint32_t flags = 0;
    // Applies to each getter of this base, GetFlags included, so a test cannot make just one of
    // them fail through it.
    oxa::result_t failure = oxa::result::Ok;

    oxa::result_t GetConnection(http::IHttpConnection** out) noexcept override
    {
        return Hand(connection, out);
    }
    oxa::result_t GetController(Controller** out) noexcept override
    {
        return Hand(controller, out);
    }
    oxa::result_t GetRequestHeader(http::IRequestMessageHeader** out) noexcept override
    {
        // The type is spelled out because deduction would find FakeRequestHeader in one argument
        // and the interface in the other. Naming the interface lets the fake's pointer convert;
        // GetUrl does the same.
        return Hand<http::IRequestMessageHeader>(requestHeader, out);
    }
    oxa::result_t GetUrl(http::IRequestUrl** out) noexcept override
    {
        return Hand<http::IRequestUrl>(url, out);
    }
    oxa::result_t GetFlags(std::uint32_t* out) noexcept override
    {
        // Copying an integer cannot throw, so no boundary helper is needed here.
        if (oxa::Failed(failure)) {
            return failure;
        }
        *out = flags;
        return oxa::result::Ok;
    }

protected:
    // The caller receives a reference of its own and has to release it, which is what lets a test
    // find a leak by the part's count. On failure nothing is counted and `out` is left unwritten.
    template <class T>
    oxa::result_t Hand(T* part, T** out)
    {
        if (oxa::Failed(failure)) {
            return failure;
        }
        // A part that was not set still answers Ok, so code under test meets a null pointer
        // together with a success.
        if (part != nullptr) {
            part->AddRef();
        }
        *out = part;
        return oxa::result::Ok;
    }
};

class FakeRequestSession
    : public FakeSessionBase<http::pipeline::IRequestFilterSession, http::pipeline::IRequestSessionController>
{
public:
    // The context is not kept and gets no reference.
    oxa::result_t SetContext(oxa::IObject* /*context*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

// Adds the response side to the shared getters. The methods below do not look at `failure`; they
// answer NotImplemented whatever it holds.
class FakeResponseSession
    : public FakeSessionBase<http::pipeline::IResponseFilterSession, http::pipeline::IResponseSessionController>
{
public:
    // Clears the output before failing, unlike the shared getters, so the caller's pointer is null
    // and not left with an old value. GetContext does the same.
    oxa::result_t GetResponseHeader(http::IResponseMessageHeader** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetContext(oxa::IObject** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NotImplemented;
    }
    // The subscriber is not stored, so no notification reaches it from this fake.
    oxa::result_t Subscribe(http::pipeline::IProcessingNotifications* /*notifications*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

} // namespace wz::test
