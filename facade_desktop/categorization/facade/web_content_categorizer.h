// The categorizer facade, the component behind class 0x834E2465 (wz/categorization/facade.h).
// It hands out URL categorizers, asynchronous URL categorizers and page sessions over the sources
// of a mask, each made with the settings snapshot of the last Construct and sharing the facade's
// verdict cache; nothing is created before the first Construct. The categorizer core is taken
// from the locator on the first request that needs the local engine and kept; a request that
// finds it missing fails, and the next one asks again.
//
// Host threads may call the factories at once: the core is fetched under its own lock, and all
// else is set by the constructor or is immutable. Construct must not run while they do. What the
// facade hands out keeps its own references and may outlive it.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "facade_desktop/categorization/verdict/verdict_cache.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace wz::categorization::web_content_categorizer_facade {

class WebContentCategorizer : public IConstruct,
                              public IWebContentCategorizer2,
                              public ISessionFactory2,
                              public IUrlCategorizerFactory2,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces =
        oxa::InterfaceList<IConstruct, IWebContentCategorizer2, ISessionFactory2, IUrlCategorizerFactory2>;

    // A locator without the URL text normalizer throws GetInterfaceException.
    explicit WebContentCategorizer(oxa::IServiceLocator* locator);

    // Objects created earlier keep the settings they were made with.
    oxa::result_t Construct(const Settings& settings) noexcept override;

    oxa::result_t GetUrlCategorizerFactory(IUrlCategorizerFactory2** factory) noexcept override;
    oxa::result_t GetSessionFactory(ISessionFactory2** factory) noexcept override;

    // Each Create wants `*out` null and writes it only on success; a bad mask, or a call before
    // Construct, is a failed precondition.
    oxa::result_t CreateUrlCategorizer(std::uint32_t sourceMask, ICategorizationEvents2* events,
                                       IUrlCategorizer2** categorizer) noexcept override;
    oxa::result_t CreateAsyncUrlCategorizer(std::uint32_t sourceMask,
                                            IUrlCategorizerAsync2** categorizer) noexcept override;
    oxa::result_t CreateSession(const ResponseSessionRequest2& request, ICategorizationEvents2* events,
                                ISession2** session) noexcept override;

private:
    oxa::objptr_t<web_content_categorizer::IWebContentCategorizer> Core();
    // The snapshot for a new object; before Construct a failed precondition.
    std::shared_ptr<const Settings> CurrentSettings() const;
    oxa::objptr_t<services::categorization::web::ICategorizationEvents>
    EventsAdapterFor(ICategorizationEvents2* events, const std::shared_ptr<const Settings>& settings) const;
    oxa::objptr_t<IUrlCategorizer2> LocalUrlCategorizer(ICategorizationEvents2* events,
                                                        const std::shared_ptr<const Settings>& settings);
    oxa::objptr_t<services::categorization::web::ISession>
    LocalSession(const ResponseSessionRequest2& request, ICategorizationEvents2* events,
                 const std::shared_ptr<const Settings>& settings);

    // Released in the reverse order.
    std::shared_ptr<IVerdictCache> m_cache;
    std::mutex m_coreLock;
    oxa::objptr_t<web_content_categorizer::IWebContentCategorizer> m_core;
    std::shared_ptr<const Settings> m_settings;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
};

} // namespace wz::categorization::web_content_categorizer_facade
