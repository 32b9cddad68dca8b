/*
 * Filters categorization events on their way to a subscriber. The creating function picks the
 * implementation once: a forwarding sender when there is a subscriber, otherwise one that accepts
 * every event and does nothing. Callers can therefore report without testing for a subscriber.
 */
#include "facade_desktop/categorization/web_content_categorizer/categorization_events_sender.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

namespace wz::categorization::web_content_categorizer {
namespace {

using services::categorization::web::CategorizationEvent;
using services::categorization::web::ICategorizationEvents;

class CategorizationEventsSender : public ICategorizationEvents,
                                   public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                   oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ICategorizationEvents>;

    explicit CategorizationEventsSender(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // `subscriber` must not be null, since OnCategorized calls it untested; the creating function
    // sees to that by making the dummy instead.
    void Initialize(ICategorizationEvents* subscriber)
    {
        m_subscriber = subscriber;
    }

    oxa::result_t OnCategorized(const CategorizationEvent* event) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(event != nullptr);
            // With whitelisted 0, no conclusive categories and two possible ones, the call ends
            // here and still succeeds. With whitelisted 1 the event goes on even if both lists are
            // empty.
            if (event->verdict.whitelisted == 0 && event->verdict.conclusiveCategories.empty()) {
                return;
            }
            // The failure goes no further than the trace: the lambda ends normally, so the
            // reporter cannot tell it from a delivered event.
            if (oxa::Failed(m_subscriber->OnCategorized(event))) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Verbose, "Failed to emit notification event");
            }
        });
    }

private:
    oxa::objptr_t<ICategorizationEvents> m_subscriber;
};

class CategorizationEventsSenderDummy : public ICategorizationEvents,
                                        public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ICategorizationEvents>;

    // The event is not looked at, so even a null one succeeds here, while the forwarding sender
    // refuses it.
    oxa::result_t OnCategorized(const CategorizationEvent* /*event*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

} // namespace

oxa::objptr_t<ICategorizationEvents> CreateCategorizationEventsSender(oxa::IServiceLocator* locator,
                                                                      ICategorizationEvents* subscriber)
{
    if (subscriber == nullptr) {
        return oxa::CreateObject<ICategorizationEvents, CategorizationEventsSenderDummy>(locator);
    }
    return oxa::MakeLocatorObject<ICategorizationEvents, CategorizationEventsSender>(locator, subscriber);
}

} // namespace wz::categorization::web_content_categorizer
