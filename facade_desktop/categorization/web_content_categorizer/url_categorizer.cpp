/*
 * Categorizes a URL in a fixed order: content engine, report to the sender, finance engine, trace.
 * The caller's verdict is built up in place along the way, so the point at which a step fails
 * decides what it holds and whether a report went out. The three collaborators are set once by
 * Initialize, and the answers of each call live in local variables, which lets calls run side by
 * side.
 */
#include "facade_desktop/categorization/web_content_categorizer/url_categorizer.h"

#include "facade_desktop/categorization/web_content_categorizer/verdict_text.h"
#include "facade_desktop/categorization/web_content_categorizer/verdict_translation.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <utility>

namespace wz::categorization::web_content_categorizer {
namespace {

namespace web = services::categorization::web;
namespace engine = web_content_categorizer_engine;
namespace finance = finance_url_categorizer_engine;

class UrlCategorizer : public web::IUrlCategorizer,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<web::IUrlCategorizer>;

    explicit UrlCategorizer(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // Takes over the three references; Categorize uses each without a null test, so all of them
    // must be set.
    void Initialize(oxa::objptr_t<engine::IUrlCategorizer> categorizer,
                    oxa::objptr_t<finance::IFinanceUrlCategorizer> financeEngine,
                    oxa::objptr_t<web::ICategorizationEvents> sender)
    {
        m_engine = std::move(categorizer);
        m_finance = std::move(financeEngine);
        m_sender = std::move(sender);
    }

    // On a failure `verdict` holds what was made of the answers so far.
    oxa::result_t Categorize(const oxa::string8_t* url, web::Verdict* verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            // Both pointers are tested before the verdict is cleared, so a null `url` leaves the
            // caller's verdict as it was.
            oxa::Check(url != nullptr && verdict != nullptr);
            *verdict = {};
            engine::Verdict found;
            // If the engine fails, the verdict stays empty, nothing is reported and the finance
            // engine is not asked.
            oxa::CheckResult(m_engine->Categorize(url, &found));
            AppendEngineVerdict(found, *verdict);

            // What the engine found; the sender's answer changes nothing.
            const web::CategorizationEvent event{*url, *verdict};
            // Must come before the finance step, or the finance category would become part of the
            // report. For a URL that only the finance engine knows, the event has no conclusive
            // category and the sender passes nothing on, yet the caller still receives the finance
            // category.
            static_cast<void>(m_sender->OnCategorized(&event));

            finance::UrlInfo site;
            // A failure here fails the call although the report has already gone out; `verdict`
            // then holds the engine's part alone. The trace below is written only when both
            // engines have answered.
            oxa::CheckResult(m_finance->CategorizeUrl(url->c_str(), &site));
            AddFinanceCategory(site, *verdict);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "UrlCategorizer", " url=", *url,
                               " verdict=", VerdictText{*verdict});
        });
    }

private:
    oxa::objptr_t<engine::IUrlCategorizer> m_engine;
    oxa::objptr_t<finance::IFinanceUrlCategorizer> m_finance;
    oxa::objptr_t<web::ICategorizationEvents> m_sender;
};

} // namespace

oxa::objptr_t<web::IUrlCategorizer> CreateUrlCategorizer(oxa::IServiceLocator* locator,
                                                         oxa::objptr_t<engine::IUrlCategorizer> engine,
                                                         oxa::objptr_t<finance::IFinanceUrlCategorizer> finance,
                                                         oxa::objptr_t<web::ICategorizationEvents> sender)
{
    return oxa::MakeLocatorObject<web::IUrlCategorizer, UrlCategorizer>(locator, std::move(engine), std::move(finance),
                                                                        std::move(sender));
}

} // namespace wz::categorization::web_content_categorizer
