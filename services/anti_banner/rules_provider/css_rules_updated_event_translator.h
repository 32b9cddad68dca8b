// Tells the selector providers of one factory that an update was committed, so that each tells
// its client the new common selectors. Providers subscribe when they are made and unsubscribe when
// they go; the translator does not own them. The lock is held while every provider is told, so a
// provider is never destroyed halfway through; it is re-entrant, so a client may subscribe from
// within the notice on the same thread, but must not wait there for another thread that does.
#pragma once

#include "internal/platform/recursive_lock.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "services/anti_banner/rules_provider/filter_rules.h"
#include "wz/anti_banner/css_rules_provider.h"

#include <memory>
#include <vector>

namespace wz::anti_banner {

// What one provider tells its client: the common selectors in force.
class CssRulesUpdatedEventHandler
{
public:
    // `client` may be null: the provider's client hears of nothing.
    CssRulesUpdatedEventHandler(oxa::objptr_t<oxa::ITracer> tracer, oxa::objptr_t<ICssRulesEvents> client,
                                std::shared_ptr<const FilterRules> rules) noexcept;

    // The client's failure is only traced; no rules in force throw oxa::CheckFailedException.
    void Inform() const;

private:
    oxa::objptr_t<oxa::ITracer> m_tracer;
    oxa::objptr_t<ICssRulesEvents> m_client;
    std::shared_ptr<const FilterRules> m_rules;
};

class CssRulesUpdatedEventTranslator
{
public:
    explicit CssRulesUpdatedEventTranslator(oxa::objptr_t<oxa::ITracer> tracer) noexcept;

    void SubscribeCssUpdated(const CssRulesUpdatedEventHandler* handler);
    // Removes the first subscription of `handler`; the others keep their order.
    void UnsubscribeCssUpdated(const CssRulesUpdatedEventHandler* handler) noexcept;
    // Informs every subscriber in the order they subscribed; an exception of one stops the rest.
    void InformCssUpdated() const;

private:
    oxa::objptr_t<oxa::ITracer> m_tracer;
    mutable oxa::platform::RecursiveLock m_lock;
    std::vector<const CssRulesUpdatedEventHandler*> m_handlers;
};

} // namespace wz::anti_banner
