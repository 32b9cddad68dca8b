// The component behind class 0xC119B2F7 (wz/anti_phishing/heuristic.h): the heuristic engine as
// the module offers it. The host configures it with where the engine module and its database are
// and publishes it as the engine's IAntiPhishingService; it is its own HTTP and mail session
// factory and hands every session request to the current engine service, which a service holder
// builds on first use (or at once, or when a lazy initializer fires) and an updatable component
// replaces whenever the component's storage changes (internal/helpers/storage). Sessions come
// bound to the engine module that made them, so they outlive a new build (module_bound_engine.h).
//
// Session requests come from any thread at once; configuration comes from one thread, which the
// component does not lock against itself.
#pragma once

#include "internal/helpers/lazy_initializer/lazy_initializer.h"
#include "internal/helpers/storage/service_object_holder.h"
#include "internal/helpers/storage/updatable_component.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/heuristic.h"
#include "wz/anti_phishing/heuristic_engine.h"

#include <cstdint>
#include <memory>

namespace wz::anti_phishing::heuristic {

class AntiPhishing : public services::anti_phishing::heuristic::IAntiPhishingService,
                     public services::anti_phishing::heuristic::IHttpSessionFactory,
                     public services::anti_phishing::heuristic::IMailSessionFactory,
                     public IConstruct2,
                     public ISettings2,
                     public wz::helpers::lazy_initializer::ILazyInitializedObject,
                     public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                     oxa::NonCopyable
{
    using Service = services::anti_phishing::heuristic::IAntiPhishingService;

public:
    // The lazy initializer's interface is its alone: QueryInterface does not answer it.
    using Interfaces =
        oxa::InterfaceList<Service, services::anti_phishing::heuristic::IHttpSessionFactory,
                           services::anti_phishing::heuristic::IMailSessionFactory, IConstruct2, ISettings2>;

    explicit AntiPhishing(oxa::IServiceLocator* locator);

    // The component's own factories; nothing is loaded.
    oxa::result_t
    GetHttpSessionFactory(services::anti_phishing::heuristic::IHttpSessionFactory** factory) noexcept override;
    oxa::result_t
    GetMailSessionFactory(services::anti_phishing::heuristic::IMailSessionFactory** factory) noexcept override;

    // A null level or `out`, an `out` that already holds a session, or (HTTP) a null or empty URL
    // is a failed precondition (0x80000072), found before the engine is touched.
    oxa::result_t CreateSession(const services::anti_phishing::heuristic::ProtectionLevel* level, const char* url,
                                const services::anti_phishing::heuristic::HeaderList* headers,
                                services::anti_phishing::heuristic::IHttpSession** out) noexcept override;
    oxa::result_t CreateSessionWithOptions(const services::anti_phishing::heuristic::ProtectionLevel* level,
                                           const char* url,
                                           const services::anti_phishing::heuristic::HeaderList* headers,
                                           std::uint32_t options,
                                           services::anti_phishing::heuristic::IHttpSession** out) noexcept override;
    oxa::result_t CreateSession(const services::anti_phishing::heuristic::ProtectionLevel* level,
                                services::anti_phishing::heuristic::IMailSession** out) noexcept override;

    oxa::result_t Construct(const HeuristicSettings* settings) noexcept override;
    // A failed precondition leaves the previous configuration in place.
    oxa::result_t SetSettings(const HeuristicSettings* settings) noexcept override;
    oxa::result_t GetSettings(HeuristicSettings* settings) noexcept override;

    // Builds the engine service now; on the host timer's thread, or inside Construct.
    oxa::result_t DoLazyInitialize() noexcept override;

private:
    // The current engine service, built when there is none.
    oxa::objptr_t<Service> CurrentService();

    oxa::objptr_t<updatable_component::UpdatableComponent<Service>> m_updatableComponent;
    const std::shared_ptr<updatable_component::ServiceObjectHolder<Service>> m_holder;
    // Declared last, so that it goes first: its destruction waits for an initialization that is
    // still building the service.
    std::unique_ptr<wz::helpers::lazy_initializer::IInitializer> m_initializer;
};

} // namespace wz::anti_phishing::heuristic
