// The categorizer core (class 0xDE4DD8B6, wz/categorization/categorizer_core.h): URL categorizers
// and page sessions over the host's categorization engine, with the finance engine's categories
// added (or over a finance engine that knows no site, when the settings turn finance off).
//
// The engine pair is fetched from the locator once and kept for the core's life: by the first
// factory call, inside Construct, or through a lazy initializer once the system has been up for
// the configured delay, whichever comes first. A failed fetch leaves the pair missing, for the next
// use to try again. The factory getters hand out the core itself and never touch the engines.
//
// Host threads call the factories at once, and the lazy initialization comes on a timer thread;
// a reader/writer lock guards only the fetch of the pair, never a call to an engine, so that
// readers find it made without waiting for each other. Construct comes before concurrent use.
// What the core hands out keeps its own references to the engine objects and may outlive it.
#pragma once

#include "internal/helpers/lazy_initializer/lazy_initializer.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/sync/read_write_lock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/finance_url_categorizer_engine.h"
#include "wz/categorization/web_content_categorizer_engine.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace wz::categorization::web_content_categorizer {

class WebContentCategorizer : public IConstruct,
                              public IWebContentCategorizer,
                              public services::categorization::web::IUrlCategorizerFactory,
                              public services::categorization::web::ISessionFactory,
                              public helpers::lazy_initializer::ILazyInitializedObject,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    // The lazy initializer's interface is its alone: QueryInterface does not answer it.
    using Interfaces =
        oxa::InterfaceList<IConstruct, IWebContentCategorizer, services::categorization::web::IUrlCategorizerFactory,
                           services::categorization::web::ISessionFactory>;

    explicit WebContentCategorizer(oxa::IServiceLocator* locator);

    // Each call applies the start mode again; a delay replaces the lazy initializer of an earlier
    // call. A fetch at once that fails fails the call.
    oxa::result_t Construct(const Settings* settings) noexcept override;

    oxa::result_t
    GetUrlCategorizerFactory(services::categorization::web::IUrlCategorizerFactory** factory) noexcept override;
    oxa::result_t GetSessionFactory(services::categorization::web::ISessionFactory** factory) noexcept override;

    oxa::result_t CreateUrlCategorizer(services::categorization::web::ICategorizationEvents* events,
                                       services::categorization::web::IUrlCategorizer** categorizer) noexcept override;
    // Asks the finance engine about the request's URL at once; its failure makes no session.
    oxa::result_t CreateResponseSession(const services::categorization::web::ResponseSessionRequest* request,
                                        const services::categorization::web::ContentKind* kind,
                                        services::categorization::web::ICategorizationEvents* events,
                                        services::categorization::web::ISession** session) noexcept override;

    // Fetches the engines; on the host timer's thread, or inside Construct.
    oxa::result_t DoLazyInitialize() noexcept override;

private:
    struct Engines
    {
        oxa::objptr_t<web_content_categorizer_engine::IWebContentCategorizer> categorization;
        oxa::objptr_t<finance_url_categorizer_engine::IFinanceUrlCategorizer> finance;
    };

    // The pair, fetched now if it is still missing; a failed fetch throws.
    const Engines& GetEngines();
    Engines MakeEngines() const;

    std::uint32_t m_delay = Settings{}.lazyInitializationDelay;
    // Written under the lock, since a lazy fetch on the timer's thread reads it.
    std::uint8_t m_financial = Settings{}.useFinancialUrlCategorization;
    // Present once fetched, and never replaced: read without the lock after a reader saw it.
    std::optional<Engines> m_engines;
    oxa::sync::ReadWriteLock m_lock;
    // Declared last, so that it goes first: its destruction cancels a pending fetch and waits for
    // one that is running.
    std::unique_ptr<helpers::lazy_initializer::IInitializer> m_initializer;
};

} // namespace wz::categorization::web_content_categorizer
