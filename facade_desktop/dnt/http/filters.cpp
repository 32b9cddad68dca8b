/*
 * Runs one HTTP exchange through the engine in up to two steps that share an IDntSession.
 * CreateRequestFilter feeds it the request; if the engine wants the response as well, the session
 * and the page URL go into a context stored on the host's session, and no verdict is taken yet.
 * CreateResponseFilter feeds a session the response and takes the verdict afterwards. On either
 * side the verdict leaves through TakeAndPublishVerdict, and a failed step leaves Initialize as an
 * exception.
 */
#include "facade_desktop/dnt/http/filters.h"

#include "facade_desktop/common/http/extract_connection_info.h"
#include "facade_desktop/common/http/filter_session_wrapper.h"
#include "facade_desktop/dnt/http/dnt_session_context.h"
#include "facade_desktop/dnt/http/verdict_publisher.h"
#include "internal/helpers/pipeline/session_information.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::dnt {
namespace {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;

// Lets the request go on when it leaves scope, unless the engine answered it in the server's
// place: a failing stage must not keep the exchange waiting.
class LetGoUnlessReplaced : oxa::NonCopyable
{
public:
    // Keeps both arguments by reference, so they must outlive the guard. The flag is read only in
    // the destructor, which lets the engine set it after the guard was built.
    LetGoUnlessReplaced(pipeline::IRequestSessionController& controller, const bool& replaced) noexcept
        : m_controller(controller), m_replaced(replaced)
    {}
    ~LetGoUnlessReplaced()
    {
        // Reached on the normal end, on the early return for response processing and during
        // unwinding alike. The flag is still false if ProcessRequest fails before writing it, so
        // such a request goes on.
        if (!m_replaced) {
            m_controller.LetGo();
        }
    }

private:
    pipeline::IRequestSessionController& m_controller;
    const bool& m_replaced;
};

// Serves the request and the response wrapper alike, as both offer GetConnection.
template <class Wrapper>
std::uint32_t ClientProcessId(const Wrapper& session)
{
    return wz::http::ExtractProcessInfo(session.GetConnection().Get()).processId;
}

// The body is never looked at: the filters decide while they are made.
class BodylessFilter : public pipeline::IFilter,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IFilter>;

    explicit BodylessFilter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    oxa::result_t OnData(const http::ByteRange* /*chunk*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t OnEndOfData() noexcept override
    {
        return oxa::result::Ok;
    }
};

class RequestFilter : public BodylessFilter
{
public:
    using BodylessFilter::BodylessFilter;

    void Initialize(pipeline::IRequestFilterSession* session, oxa::objptr_t<wz::dnt_facade::IDntSession> dntSession,
                    oxa::string16_t pageUrl, const FilterFactoryInputs& inputs)
    {
        oxa::Check(dntSession.Get() != nullptr);
        const wz::http::pipeline::RequestSessionWrapper wrapper(session);
        const auto controller = wrapper.GetController();
        bool replaced = false;
        bool needsResponse = false;
        // Declared after the controller and the flag it refers to, so it is destroyed before them.
        // LetGo comes only at the end of the scope, which means that the verdict below is
        // published, or the context stored, before the request goes on.
        const LetGoUnlessReplaced letGo(*controller, replaced);

        oxa::CheckResult(
            dntSession->ProcessRequest(wrapper.GetRequestHeader().Get(), controller.Get(), &replaced, &needsResponse));
        // The verdict is left to the response side here. The session and the page URL may be moved
        // from because this branch returns; the code below needs them intact.
        if (needsResponse) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Need Response Processing");
            const auto context = CreateDntSessionContext(Locator(), std::move(dntSession), std::move(pageUrl));
            // A failure here throws, and the guard still lets a request go that was not replaced.
            oxa::CheckResult(session->SetContext(context.Get()));
            return;
        }
        const oxa::string16_t requestUrl = wz::helpers::text::ToUtf16Replacing(wrapper.GetRequestUrlString());
        const oxa::string8_t referer = wz::helpers::GetRequestReferer(session);
        // The braces build a VerdictStage that refers to pageUrl, requestUrl and referer in this
        // scope, so these must stay named variables that live until the call returns.
        TakeAndPublishVerdict(
            *dntSession,
            {"Session Verdict on request: ", pageUrl, requestUrl, referer, [&] { return ClientProcessId(wrapper); }},
            inputs, Tracer());
    }
};

class ResponseFilter : public BodylessFilter
{
public:
    using BodylessFilter::BodylessFilter;

    void Initialize(pipeline::IResponseFilterSession* session,
                    const oxa::objptr_t<wz::dnt_facade::IDntSession>& dntSession, const oxa::string16_t& pageUrl,
                    const FilterFactoryInputs& inputs)
    {
        oxa::Check(dntSession.Get() != nullptr);
        const wz::http::pipeline::ResponseSessionWrapper wrapper(session);
        const auto requestHeader = wrapper.GetRequestHeader();
        http::IResponseMessageHeader* rawResponseHeader = nullptr;
        oxa::CheckResult(session->GetResponseHeader(&rawResponseHeader));
        // Adopt takes over the reference that the getter handed out. It comes after the result
        // check, so a failed call throws before anything is adopted.
        const auto responseHeader = oxa::objptr_t<http::IResponseMessageHeader>::Adopt(rawResponseHeader);
        // There is no replaced flag and no guard on this side: a failure just throws, and no
        // verdict is taken.
        oxa::CheckResult(
            dntSession->ProcessResponse(requestHeader.Get(), responseHeader.Get(), wrapper.GetController().Get()));

        const oxa::string16_t requestUrl = wz::helpers::text::ToUtf16Replacing(wrapper.GetRequestUrl());
        const oxa::string8_t referer = wz::helpers::GetReferer(requestHeader.Get());
        // The lambda holds wrapper by reference and is called, if at all, while this call runs.
        TakeAndPublishVerdict(
            *dntSession,
            {"Session Verdict on response: ", pageUrl, requestUrl, referer, [&] { return ClientProcessId(wrapper); }},
            inputs, Tracer());
    }
};

} // namespace

oxa::objptr_t<pipeline::IFilter> CreateRequestFilter(oxa::IServiceLocator* locator,
                                                     pipeline::IRequestFilterSession* session,
                                                     oxa::objptr_t<wz::dnt_facade::IDntSession> dntSession,
                                                     oxa::string16_t pageUrl, const FilterFactoryInputs& inputs)
{
    return oxa::MakeLocatorObject<pipeline::IFilter, RequestFilter>(locator, session, std::move(dntSession),
                                                                    std::move(pageUrl), inputs);
}

oxa::objptr_t<pipeline::IFilter> CreateResponseFilter(oxa::IServiceLocator* locator,
                                                      pipeline::IResponseFilterSession* session,
                                                      const oxa::objptr_t<wz::dnt_facade::IDntSession>& dntSession,
                                                      const oxa::string16_t& pageUrl, const FilterFactoryInputs& inputs)
{
    return oxa::MakeLocatorObject<pipeline::IFilter, ResponseFilter>(locator, session, dntSession, pageUrl, inputs);
}

} // namespace wz::dnt
