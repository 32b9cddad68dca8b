/*
 * Decides for each exchange whether the Do Not Track filters take part, and makes them if so. The
 * request side checks the browser and the session, works out the page URL and opens a facade
 * session for it. The response side repeats neither the browser check nor the page lookup: it
 * takes both session and URL from the context kept in the pipeline session, and without one it
 * ignores the exchange. Each factory must be initialised before its first CreateFilter; from then
 * on its members are only read.
 */
#include "facade_desktop/dnt/http/filter_factories.h"

#include "facade_desktop/common/http/extract_connection_info.h"
#include "facade_desktop/common/http/filter_session_wrapper.h"
#include "facade_desktop/dnt/http/dnt_session_context.h"
#include "facade_desktop/dnt/http/filters.h"
#include "facade_desktop/dnt/ssl/supported_browser_checker.h"
#include "internal/helpers/pipeline/session_admission.h"
#include "internal/helpers/pipeline/session_information.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "wz/dnt/parent_page.h"

#include <cstdint>
#include <optional>

namespace wz::dnt {
namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;

// Ignoring is an ordinary answer, not a throw. The factories return it without writing the filter
// output, so the pipeline has to go by the code.
oxa::result_t IgnoreSession(oxa::ITracer* tracer)
{
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, "Ignore session");
    return pipeline::SessionIgnored;
}

// One mapping for both factories, so that the request and response sides of an exchange judge a
// trusted URL by the same rule.
wz::helpers::TrustedUrlRule TrustedUrlRuleOf(bool skipTrustedUrl)
{
    return skipTrustedUrl ? wz::helpers::TrustedUrlRule::SkipFirst : wz::helpers::TrustedUrlRule::Ignored;
}

class RequestFilterFactory : public pipeline::IRequestFilterFactory,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IRequestFilterFactory>;

    explicit RequestFilterFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(const FilterFactoryInputs& inputs)
    {
        m_inputs = inputs;
        // The checker is optional only because it is built here and not in the constructor. Its
        // constructor may throw when the locator lacks a service it needs; CreateFilter
        // dereferences it untested and so relies on this step having succeeded.
        m_browsers.emplace(Locator());
        // The page provider is optional, hence the lookup that gives null instead of throwing.
        // Without it PageUrl falls back to the referer.
        m_parentPages = oxa::TryGetInterface<IDntParentPageUrlProvider>(Locator());
        if (m_parentPages.Get() == nullptr) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning,
                               "wz.dnt.IDntParentPageUrlProvider not provided. It is not critical for now.");
        }
    }

    oxa::result_t CreateFilter(pipeline::IRequestFilterSession* session, pipeline::IFilter** filter) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(session != nullptr);
            oxa::Check(filter != nullptr);
            const wz::http::pipeline::RequestSessionWrapper wrapper(session);
            // Traced ahead of the checks, so that exchanges which end up ignored leave a record
            // too.
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::dnt::RequestFilterFactory::Create",
                               " requestUrl= ", wrapper.GetRequestUrlString(),
                               ", m_skipTrustedUrl= ", m_inputs.skipTrustedUrl,
                               ", IsSessionUrlTrusted(session)= ", wz::helpers::IsSessionUrlTrusted(session));

            // The process ID serves twice: for the browser check and, later, for the parent page
            // lookup.
            const std::uint32_t processId = wz::http::ExtractProcessInfo(wrapper.GetConnection().Get()).processId;
            // Comes before the page lookup and the facade session, so traffic of other programs
            // costs neither.
            if (!m_browsers->IsSupportedBrowser(processId)) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Skip traffic from not supported browser");
                return IgnoreSession(Tracer());
            }
            if (wz::helpers::IsSessionIgnored(session, TrustedUrlRuleOf(m_inputs.skipTrustedUrl))) {
                return IgnoreSession(Tracer());
            }

            // The URL stems from a request header or from the host and may hold malformed UTF-8,
            // which is replaced here so that it does not fail the exchange.
            oxa::string16_t pageUrl = wz::helpers::text::ToUtf16Replacing(PageUrl(session, processId));
            oxa::objptr_t<wz::dnt_facade::IDntSession> dntSession;
            // The session has to be created from the page URL before the next statement moves that
            // string into the filter. A failure throws, and the filter output stays unwritten.
            oxa::CheckResult(m_inputs.sessionFactory->CreateSession(pageUrl, dntSession.Receive()));
            *filter =
                CreateRequestFilter(Locator(), session, std::move(dntSession), std::move(pageUrl), m_inputs).Detach();
            return pipeline::FilterCreated;
        });
    }

private:
    // The page that the request belongs to, as far as the host knows it; else its referer.
    oxa::string8_t PageUrl(pipeline::IRequestFilterSession* session, std::uint32_t processId) const
    {
        // Read first because it is both the key for the lookup and the fallback answer.
        oxa::string8_t referer = wz::helpers::GetRequestReferer(session);
        if (m_parentPages.Get() == nullptr) {
            return referer;
        }
        oxa::string8_t parentPage;
        const oxa::result_t found = m_parentPages->GetParentPageUrl(referer, processId, &parentPage);
        // Not found is an expected answer and has to be sorted out before CheckResult. For a
        // referer the host has no parent page for, the referer itself is the result; another
        // failure throws and makes CreateFilter fail.
        if (found == oxa::result::NotFound) {
            return referer;
        }
        oxa::CheckResult(found);
        return parentPage;
    }

    FilterFactoryInputs m_inputs;
    std::optional<SupportedBrowserChecker> m_browsers;
    oxa::objptr_t<IDntParentPageUrlProvider> m_parentPages;
};

// Depends on the request side: it makes a filter only for an exchange that already has a context,
// and so needs neither browser checker nor page provider.
class ResponseFilterFactory : public pipeline::IResponseFilterFactory,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IResponseFilterFactory>;

    explicit ResponseFilterFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(const FilterFactoryInputs& inputs)
    {
        m_inputs = inputs;
    }

    oxa::result_t CreateFilter(pipeline::IResponseFilterSession* session, pipeline::IFilter** filter) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(session != nullptr);
            oxa::Check(filter != nullptr);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::dnt::ResponseFilterFactory::Create",
                               " m_skipTrustedUrl=", m_inputs.skipTrustedUrl,
                               ", IsSessionUrlTrusted(session)=", wz::helpers::IsSessionUrlTrusted(session));

            // Only an exchange whose request side asked for its response left a context.
            oxa::objptr_t<oxa::IObject> context;
            // An ignored session is never asked for its context. The pointer then stays null, and
            // the single test below covers both an ignored session and one without a context.
            if (!wz::helpers::IsSessionIgnored(session, TrustedUrlRuleOf(m_inputs.skipTrustedUrl))) {
                context = wz::helpers::GetSessionContext(session);
            }
            const bool needToProcess = context.Get() != nullptr;
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Need to process: ", needToProcess);
            if (!needToProcess) {
                return IgnoreSession(Tracer());
            }

            oxa::objptr_t<IDntSessionContext> dntContext;
            // The pipeline session returns the context as a plain IObject, so the typed interface
            // has to be queried, with the ID 0 by which it is known.
            oxa::CheckResult(context->QueryInterface(0, dntContext.ReceiveObject()));
            // Guards the calls below against a query that reports success but yields no object.
            oxa::Check(dntContext.Get() != nullptr);
            oxa::objptr_t<wz::dnt_facade::IDntSession> dntSession;
            // The context passes on the code of its own query, so a session that could not be
            // obtained throws here, before a filter is made.
            oxa::CheckResult(dntContext->GetDntSession(dntSession.Receive()));
            oxa::string16_t pageUrl;
            oxa::CheckResult(dntContext->GetPageUrl(&pageUrl));
            *filter = CreateResponseFilter(Locator(), session, dntSession, pageUrl, m_inputs).Detach();
            return pipeline::FilterCreated;
        });
    }

private:
    // A copy made in Initialize; its object pointers hold references of their own, so the factory
    // does not depend on the caller's structure staying alive.
    FilterFactoryInputs m_inputs;
};

} // namespace

oxa::objptr_t<pipeline::IRequestFilterFactory> CreateRequestFilterFactory(const FilterFactoryInputs& inputs)
{
    // Checked before the locator is used to make the object. The inputs then go in whole, as the
    // argument of Initialize.
    oxa::Check(inputs.locator != nullptr);
    return oxa::MakeLocatorObject<pipeline::IRequestFilterFactory, RequestFilterFactory>(inputs.locator, inputs);
}

oxa::objptr_t<pipeline::IResponseFilterFactory> CreateResponseFilterFactory(const FilterFactoryInputs& inputs)
{
    oxa::Check(inputs.locator != nullptr);
    return oxa::MakeLocatorObject<pipeline::IResponseFilterFactory, ResponseFilterFactory>(inputs.locator, inputs);
}

} // namespace wz::dnt
