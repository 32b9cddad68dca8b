/*
 * Passes a committed rules update on to the clients: InformCssUpdated walks the subscribed
 * handlers, and each reads the common selectors in force at that moment and hands them to its
 * client. The translator's methods share the handler list under one lock, and the list holds bare
 * pointers, so a handler must be unsubscribed before it is destroyed.
 */
#include "services/anti_banner/rules_provider/css_rules_updated_event_translator.h"

#include "internal/oxa/record_stream.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace wz::anti_banner {

CssRulesUpdatedEventHandler::CssRulesUpdatedEventHandler(oxa::objptr_t<oxa::ITracer> tracer,
                                                         oxa::objptr_t<ICssRulesEvents> client,
                                                         std::shared_ptr<const FilterRules> rules) noexcept
    : m_tracer(std::move(tracer)), m_client(std::move(client)), m_rules(std::move(rules))
{}

void CssRulesUpdatedEventHandler::Inform() const
{
    // Checked before the rules are asked for, so a provider without a client does not throw when
    // none are in force.
    if (!m_client) {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, " skipping inform (no event specified)");
        return;
    }
    const auto lists = CurrentRules(*m_rules);
    const std::vector<std::string> common = lists->cssRules->GetCommonSelectors();
    Selectors selectors;
    selectors.reserve(static_cast<Selectors::size_type>(common.size()));
    for (const auto& selector : common) {
        selectors.push_back(oxa::string8_t(selector));
    }
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info,
                       " inform client on css rules updated (css selectors changed)");
    const oxa::result_t result = m_client->OnCommonSelectorsUpdated(selectors);
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, " common selectors update event result ",
                       oxa::tracer::Code{result});
}

CssRulesUpdatedEventTranslator::CssRulesUpdatedEventTranslator(oxa::objptr_t<oxa::ITracer> tracer) noexcept
    : m_tracer(std::move(tracer))
{}

void CssRulesUpdatedEventTranslator::SubscribeCssUpdated(const CssRulesUpdatedEventHandler* handler)
{
    const std::lock_guard lock(m_lock);
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, "Subscribing to css updated events ",
                       static_cast<const void*>(handler));
    m_handlers.push_back(handler);
}

void CssRulesUpdatedEventTranslator::UnsubscribeCssUpdated(const CssRulesUpdatedEventHandler* handler) noexcept
{
    const std::lock_guard lock(m_lock);
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, "Unsubscribing from css updated events ",
                       static_cast<const void*>(handler));
    // A handler that was never subscribed is ignored.
    if (const auto found = std::find(m_handlers.begin(), m_handlers.end(), handler); found != m_handlers.end()) {
        m_handlers.erase(found);
    }
}

void CssRulesUpdatedEventTranslator::InformCssUpdated() const
{
    const std::lock_guard lock(m_lock);
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, "Inform subscribers on css updated events ");
    // By index: a client may subscribe, or let its provider go, from within its notice.
    for (std::size_t index = 0; index < m_handlers.size();) {
        // Copied out first, since a subscription made during Inform can reallocate the vector.
        const CssRulesUpdatedEventHandler* handler = m_handlers[index];
        handler->Inform();
        // The slot is passed only if it still holds the handler just told. With A, B, C and index
        // 1, B unsubscribing during its notice leaves A, C; index 1 is now C, which is told next.
        if (index < m_handlers.size() && m_handlers[index] == handler) {
            ++index;
        }
    }
}

} // namespace wz::anti_banner
