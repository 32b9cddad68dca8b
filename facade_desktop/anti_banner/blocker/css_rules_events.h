// How new common selectors travel from the filter lists to one user's browser session. The
// session hands the rules provider factory a CssRulesEvents, whose selector providers call it on
// the thread that commits a filter-list update; it passes the selectors to the session's receiver
// proxy, which passes them on to the session once the session's browser side exists.
//
// The providers, and with them the CssRulesEvents, may outlive the session: the browser
// integration keeps the session's rules provider as long as it likes. So the proxy is shared
// between the session and its CssRulesEvents, and a dying session detaches it: from then on no
// update reaches the session, and an update under way has finished before the detach returns.
#pragma once

#include "internal/oxa/object_base.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "wz/anti_banner/css_rules_provider.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace wz::anti_banner {

class CssRulesEventsReceiverProxy;

class CssRulesEvents : public ICssRulesEvents,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    // What a session implements to hear of new common selectors. A failure throws.
    class IReceiver
    {
    public:
        virtual void OnCommonSelectorsUpdated(const Selectors& selectors) = 0;

    protected:
        IReceiver() = default;
        IReceiver(const IReceiver&) = default;
        IReceiver& operator=(const IReceiver&) = default;
        ~IReceiver() = default;
    };

    using Interfaces = oxa::InterfaceList<ICssRulesEvents>;

    explicit CssRulesEvents(oxa::IServiceLocator* locator);

    void Initialize(std::shared_ptr<CssRulesEventsReceiverProxy> proxy);

    oxa::result_t OnCommonSelectorsUpdated(const Selectors& selectors) noexcept override;

private:
    // Set once by Initialize.
    std::shared_ptr<CssRulesEventsReceiverProxy> m_proxy;
};

class CssRulesEventsReceiverProxy final : public CssRulesEvents::IReceiver
{
public:
    // `receiver` hears nothing until SetReady, and nothing after Detach.
    CssRulesEventsReceiverProxy(oxa::objptr_t<oxa::ITracer> tracer, CssRulesEvents::IReceiver& receiver);

    // Dropped, traced, before SetReady; passed on until Detach.
    void OnCommonSelectorsUpdated(const Selectors& selectors) override;

    // Once the receiver can take updates; for good.
    void SetReady() noexcept;
    // Returns once an update under way has reached the receiver; none reaches it afterwards.
    void Detach() noexcept;

private:
    oxa::objptr_t<oxa::ITracer> m_tracer;
    std::atomic<std::uint32_t> m_ready{0};
    // Orders the updates against Detach: held while one is passed on. Updates come one at a time
    // from the committing thread, so it keeps no update waiting for another.
    oxa::platform::RecursiveLock m_lock;
    CssRulesEvents::IReceiver* m_receiver;
};

// The events object that a session hands the rules provider factory, over its proxy.
oxa::objptr_t<ICssRulesEvents> CreateCssRulesEvents(oxa::IServiceLocator* locator,
                                                    std::shared_ptr<CssRulesEventsReceiverProxy> proxy);

} // namespace wz::anti_banner
