/*
 * Follows one page from its URL to a final verdict. Initialize stores the URL and the finance
 * answer, content calls pass straight to the engine session, and Compose joins both sources
 * whenever a verdict is needed. GetVerdict and FinalRelease share Compose, so the reported verdict
 * is made the same way as those given on request.
 */
#include "facade_desktop/categorization/web_content_categorizer/response_session.h"

#include "facade_desktop/categorization/web_content_categorizer/verdict_text.h"
#include "facade_desktop/categorization/web_content_categorizer/verdict_translation.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <utility>

namespace wz::categorization::web_content_categorizer {
namespace {

namespace web = services::categorization::web;
namespace engine = web_content_categorizer_engine;
namespace finance = finance_url_categorizer_engine;

class ResponseSession : public web::ISession,
                        public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<web::ISession>;

    explicit ResponseSession(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // `financeEngine` is used only during this call and is not kept; later verdicts rely on the
    // stored m_site.
    void Initialize(const oxa::string8_t& url, oxa::objptr_t<engine::IContentSession> engineSession,
                    finance::IFinanceUrlCategorizer& financeEngine, oxa::objptr_t<web::ICategorizationEvents> sender)
    {
        m_url = url;
        // Throws on a failing engine, before the sender and the engine session are stored.
        oxa::CheckResult(financeEngine.CategorizeUrl(m_url.c_str(), &m_site));
        // Set last: a session that was not made has no engine session and reports nothing.
        m_sender = std::move(sender);
        m_engineSession = std::move(engineSession);
    }

    void FinalRelease() noexcept
    {
        // Reached with no engine session when Initialize threw; there is then nothing to compose
        // and no sender to call.
        if (!m_engineSession) {
            return;
        }
        // This function is noexcept, so an exception from Compose has to end at the boundary; it
        // also skips the trace of the verdict and the report. The result is dropped because a
        // release has no caller to give it to.
        static_cast<void>(oxa::AtBoundary(Tracer(), [&] {
            web::CategorizationEvent event{m_url, {}};
            Compose(event.verdict);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "ResponseSession final verdict", " url=", m_url,
                               " verdict=", VerdictText{event.verdict});
            // The verdict reported here includes the finance category, so a page whose only
            // conclusive category comes from the finance engine can still reach the subscriber.
            static_cast<void>(m_sender->OnCategorized(&event));
        }));
    }

    // The engine session's own, unchanged.
    oxa::result_t WantsContent(std::uint32_t receivedBytes, std::uint8_t* wants) noexcept override
    {
        // The engine session is used untested: the creating function hands out a session only
        // after Initialize has set it.
        return m_engineSession->WantsContent(receivedBytes, wants);
    }
    oxa::result_t AddContent(const std::uint8_t* data, std::uint32_t size) noexcept override
    {
        return m_engineSession->AddContent(data, size);
    }

    oxa::result_t GetVerdict(web::Verdict* verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(verdict != nullptr);
            Compose(*verdict);
        });
    }

private:
    // Asks the engine before clearing `verdict`, so an engine failure throws with the caller's
    // verdict untouched. The clearing is needed because the helper below appends: without it, a
    // second GetVerdict into the same object would list the engine's categories twice.
    void Compose(web::Verdict& verdict) const
    {
        engine::Verdict found;
        oxa::CheckResult(m_engineSession->GetVerdict(&found));
        verdict = {};
        AppendEngineVerdict(found, verdict);
        AddFinanceCategory(m_site, verdict);
    }

    oxa::string8_t m_url;
    oxa::objptr_t<engine::IContentSession> m_engineSession;
    oxa::objptr_t<web::ICategorizationEvents> m_sender;
    // Filled once in Initialize and only read afterwards.
    finance::UrlInfo m_site;
};

} // namespace

oxa::objptr_t<web::ISession> CreateResponseSession(oxa::IServiceLocator* locator, const oxa::string8_t& url,
                                                   oxa::objptr_t<engine::IContentSession> engineSession,
                                                   finance::IFinanceUrlCategorizer& finance,
                                                   oxa::objptr_t<web::ICategorizationEvents> sender)
{
    return oxa::MakeLocatorObject<web::ISession, ResponseSession>(locator, url, std::move(engineSession), finance,
                                                                  std::move(sender));
}

} // namespace wz::categorization::web_content_categorizer
