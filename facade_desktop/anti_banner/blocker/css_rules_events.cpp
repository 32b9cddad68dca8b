/*
 * Relays new common selectors from the filter lists to a session through a proxy that can be cut
 * off. An update enters the events object, whose noexcept method contains what the receiver
 * throws, and goes on to the proxy, which drops it before SetReady and after Detach. Passing on
 * and detaching share one lock; readiness is an atomic flag read outside it.
 */
#include "facade_desktop/anti_banner/blocker/css_rules_events.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <mutex>
#include <utility>

namespace wz::anti_banner {

CssRulesEvents::CssRulesEvents(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void CssRulesEvents::Initialize(std::shared_ptr<CssRulesEventsReceiverProxy> proxy)
{
    oxa::Check(proxy != nullptr);
    m_proxy = std::move(proxy);
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "CssRulesEvents created");
}

oxa::result_t CssRulesEvents::OnCommonSelectorsUpdated(const Selectors& selectors) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { m_proxy->OnCommonSelectorsUpdated(selectors); });
}

CssRulesEventsReceiverProxy::CssRulesEventsReceiverProxy(oxa::objptr_t<oxa::ITracer> tracer,
                                                         CssRulesEvents::IReceiver& receiver)
    : m_tracer(std::move(tracer)), m_receiver(&receiver)
{}

void CssRulesEventsReceiverProxy::OnCommonSelectorsUpdated(const Selectors& selectors)
{
    // An early update is not kept, and SetReady does not replay it, so the session must get its
    // first selectors another way.
    if (m_ready.load() == 0) {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info,
                           "wz::anti_banner::CssRulesEventsReceiverProxy::OnCommonSelectorsUpdated",
                           " Not ready. Skip update selectors");
        return;
    }
    const std::lock_guard lock(m_lock);
    // The flag stays 1 after Detach, so only this test, made under the lock, keeps a late update
    // from a receiver that is gone.
    if (m_receiver != nullptr) {
        m_receiver->OnCommonSelectorsUpdated(selectors);
    }
}

void CssRulesEventsReceiverProxy::SetReady() noexcept
{
    m_ready.exchange(1);
}

void CssRulesEventsReceiverProxy::Detach() noexcept
{
    const std::lock_guard lock(m_lock);
    m_receiver = nullptr;
}

oxa::objptr_t<ICssRulesEvents> CreateCssRulesEvents(oxa::IServiceLocator* locator,
                                                    std::shared_ptr<CssRulesEventsReceiverProxy> proxy)
{
    return oxa::MakeLocatorObject<ICssRulesEvents, CssRulesEvents>(locator, std::move(proxy));
}

} // namespace wz::anti_banner
