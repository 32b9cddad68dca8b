/*
 * Builds URL categorizers and response sessions by wrapping an engine object together with the
 * finance engine and an events sender. The interface methods run their work inside AtBoundary, so
 * a failed check or engine call throws within and leaves as a failed result. Both factory calls
 * reach the engines through GetEngines, which fetches the pair on first need; Construct and
 * DoLazyInitialize call it only to have that done earlier.
 */
#include "facade_desktop/categorization/web_content_categorizer/web_content_categorizer.h"

#include "facade_desktop/categorization/web_content_categorizer/categorization_events_sender.h"
#include "facade_desktop/categorization/web_content_categorizer/finance_url_categorizer_dummy.h"
#include "facade_desktop/categorization/web_content_categorizer/response_session.h"
#include "facade_desktop/categorization/web_content_categorizer/url_categorizer.h"
#include "facade_desktop/categorization/web_content_categorizer/verdict_translation.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "internal/oxa/sync/lock_traits.h"
#include "oxa/tracer.h"

#include <source_location>
#include <utility>

namespace wz::categorization::web_content_categorizer {
namespace {

namespace web = services::categorization::web;
namespace engine = web_content_categorizer_engine;
namespace finance = finance_url_categorizer_engine;
namespace lazy = helpers::lazy_initializer;

using oxa::trace_level::Info;

// The methods named here trace the bare name on entry and the name with an ending such as "
// succeeded" as their last step, so an entry without its ending marks a call that threw. Construct
// checks its settings first: null settings leave no entry at all.
constexpr const char* ConstructMethod = "wz::categorization::web_content_categorizer::WebContentCategorizer::Construct";
constexpr const char* GetUrlCategorizerFactoryMethod =
    "wz::categorization::web_content_categorizer::WebContentCategorizer::GetUrlCategorizerFactory";
constexpr const char* GetSessionFactoryMethod =
    "wz::categorization::web_content_categorizer::WebContentCategorizer::GetSessionFactory";
constexpr const char* CreateUrlCategorizerMethod =
    "wz::categorization::web_content_categorizer::WebContentCategorizer::CreateUrlCategorizer";
constexpr const char* CreateResponseSessionMethod =
    "wz::categorization::web_content_categorizer::WebContentCategorizer::CreateResponseSession";

// The out pointer must exist and hold null, since a pointer already there would be overwritten and
// its reference lost. The default argument is evaluated at the call, so a failed check reports the
// calling method's place.
template <class I>
void CheckEmptyOut(I** out, std::source_location where = std::source_location::current())
{
    oxa::Check(out != nullptr && *out == nullptr, where);
}

} // namespace

WebContentCategorizer::WebContentCategorizer(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{
    oxa::CheckResult(m_lock.Init());
}

oxa::result_t WebContentCategorizer::Construct(const Settings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        oxa::tracer::Trace(Tracer(), Info, ConstructMethod, " settings=", "{",
                           " lazyInitializationDelay: ", settings->lazyInitializationDelay,
                           ", useFinancialUrlCategorization: ", settings->useFinancialUrlCategorization, " }");
        m_delay = settings->lazyInitializationDelay;
        {
            // The inner block releases the lock before the switch. GetEngines takes it again, and
            // resetting the initializer waits for a running fetch that needs it too, so holding it
            // longer could block for good.
            const oxa::sync::ScopedExclusiveLock lock(m_lock);
            // Counts only for a fetch still to come: a pair already made keeps its finance engine
            // or dummy.
            m_financial = settings->useFinancialUrlCategorization;
        }

        switch (m_delay) {
        case lazy::OnDemandStartMode:
            oxa::tracer::Trace(Tracer(), Info, lazy::OnDemandStartTrace);
            break;
        case lazy::AtStartupStartMode:
            oxa::tracer::Trace(Tracer(), Info, lazy::CategorizerAtStartupStartTrace);
            static_cast<void>(GetEngines());
            break;
        default:
            // The old timer goes before the new one is armed; it waits for a fetch it started.
            m_initializer.reset();
            m_initializer = lazy::CreateInitializer(Locator(), this, m_delay);
            break;
        }
        oxa::tracer::Trace(Tracer(), Info, ConstructMethod, " succeeded");
    });
}

// The core is its own factory: Detach passes the reference held by the temporary pointer to the
// caller, who must release it.
oxa::result_t WebContentCategorizer::GetUrlCategorizerFactory(web::IUrlCategorizerFactory** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), Info, GetUrlCategorizerFactoryMethod);
        CheckEmptyOut(factory);
        *factory = oxa::objptr_t<web::IUrlCategorizerFactory>(this).Detach();
        oxa::tracer::Trace(Tracer(), Info, GetUrlCategorizerFactoryMethod, " succeeded");
    });
}

oxa::result_t WebContentCategorizer::GetSessionFactory(web::ISessionFactory** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), Info, GetSessionFactoryMethod);
        CheckEmptyOut(factory);
        *factory = oxa::objptr_t<web::ISessionFactory>(this).Detach();
        oxa::tracer::Trace(Tracer(), Info, GetSessionFactoryMethod, " succeeded");
    });
}

// The out pointer is written only after the engine's categorizer, the events sender and the proxy
// exist, so a throw at any step leaves it null and the local pointers release what they hold.
oxa::result_t WebContentCategorizer::CreateUrlCategorizer(web::ICategorizationEvents* events,
                                                          web::IUrlCategorizer** categorizer) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), Info, CreateUrlCategorizerMethod);
        CheckEmptyOut(categorizer);
        // The reference stays good after GetEngines has released its lock, because the pair is not
        // replaced once set. The engine calls below therefore run without the lock.
        const Engines& engines = GetEngines();

        oxa::objptr_t<engine::IUrlCategorizerFactory> factory;
        oxa::CheckResult(engines.categorization->GetUrlCategorizerFactory(factory.Receive()));
        oxa::objptr_t<engine::IUrlCategorizer> engineCategorizer;
        oxa::CheckResult(factory->CreateUrlCategorizer(engineCategorizer.Receive()));

        *categorizer =
            web_content_categorizer::CreateUrlCategorizer(Locator(), std::move(engineCategorizer), engines.finance,
                                                          CreateCategorizationEventsSender(Locator(), events))
                .Detach();
        oxa::tracer::Trace(Tracer(), Info, CreateUrlCategorizerMethod, " proxy created");
    });
}

oxa::result_t WebContentCategorizer::CreateResponseSession(const web::ResponseSessionRequest* request,
                                                           const web::ContentKind* kind,
                                                           web::ICategorizationEvents* events,
                                                           web::ISession** session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), Info, CreateResponseSessionMethod);
        CheckEmptyOut(session);
        oxa::Check(request != nullptr && kind != nullptr);
        const Engines& engines = GetEngines();

        oxa::objptr_t<engine::IContentSessionFactory> factory;
        oxa::CheckResult(engines.categorization->GetContentSessionFactory(factory.Receive()));
        const web::ResponseSessionRequest engineRequest = *request;
        // A content code outside 1 to 4 throws here, before the engine is asked for a session.
        const engine::ContentDescriptor descriptor = ToEngineDescriptor(*kind);
        oxa::objptr_t<engine::IContentSession> engineSession;
        oxa::CheckResult(factory->CreateContentSession(&engineRequest, &descriptor, engineSession.Receive()));

        *session = web_content_categorizer::CreateResponseSession(Locator(), request->url, std::move(engineSession),
                                                                  *engines.finance,
                                                                  CreateCategorizationEventsSender(Locator(), events))
                       .Detach();
        oxa::tracer::Trace(Tracer(), Info, CreateResponseSessionMethod, " finished");
    });
}

// Does the same fetch as a factory call, so if one came first there is nothing left to do. A
// failure goes back to the initializer as the result.
oxa::result_t WebContentCategorizer::DoLazyInitialize() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), Info, "WebContentCategorizer::DoLazyInitialize");
        static_cast<void>(GetEngines());
        oxa::tracer::Trace(Tracer(), Info, "WebContentCategorizer::DoLazyInitialize done");
    });
}

const WebContentCategorizer::Engines& WebContentCategorizer::GetEngines()
{
    {
        const oxa::sync::ScopedSharedLock lock(m_lock);
        if (m_engines) {
            return *m_engines;
        }
    }
    // Another thread may have made the pair between the two locks, so the test is repeated. If two
    // threads both miss it above, the first makes it here and the second waits, finds it and
    // returns the same one.
    const oxa::sync::ScopedExclusiveLock lock(m_lock);
    if (!m_engines) {
        m_engines = MakeEngines();
    }
    return *m_engines;
}

// Runs under the caller's exclusive lock, which covers the read of m_financial, so it must not
// call GetEngines. The pair is built in a local: if the finance engine cannot be had, the throw
// releases the categorization engine and m_engines stays empty.
WebContentCategorizer::Engines WebContentCategorizer::MakeEngines() const
{
    Engines engines;
    oxa::tracer::Trace(Tracer(), Info, "Creating WebContentCategorizerEngine");
    engines.categorization = oxa::GetInterface<engine::IWebContentCategorizer>(Locator());
    if (m_financial != 0) {
        oxa::tracer::Trace(Tracer(), Info, "Creating FinanceUrlCategorizerEngine");
        engines.finance = oxa::GetInterface<finance::IFinanceUrlCategorizer>(Locator());
    } else {
        // The dummy fills the place, so that callers use the finance pointer without asking about
        // the setting.
        engines.finance = CreateFinanceUrlCategorizerDummy();
    }
    return engines;
}

} // namespace wz::categorization::web_content_categorizer
