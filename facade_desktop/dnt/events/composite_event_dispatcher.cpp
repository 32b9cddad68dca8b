/*
 * Splits verdicts by result: NotDetected ends at the not-tracking sink, while any other result is
 * converted for the tracking-block sink and then passed on, unconverted, to the next dispatcher.
 * The answers of all three receivers are traced at most, so one that fails does not stop the rest.
 * The two create functions wrap the classes in object pointers and throw when creation fails. The
 * dummy sink exists so that the dispatcher can insist on a non-null not-tracking sink.
 */
#include "facade_desktop/dnt/events/composite_event_dispatcher.h"

#include "facade_desktop/dnt/events/event_conversion.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <utility>

namespace wz::dnt {
namespace {

// One body serves both sinks, as the sink's method comes in as a member pointer. Its type includes
// noexcept, so a sink method that may throw does not compile here; that keeps this function's own
// noexcept from ending the process.
template <class Sink, class Event>
void PublishEvent(oxa::ITracer* tracer, Sink& sink, oxa::result_t (Sink::*publish)(const Event&) noexcept,
                  const Event& event) noexcept
{
    // The event is often a temporary of the caller's expression, so the reference is good only
    // until this call returns.
    const oxa::result_t published = (sink.*publish)(event);
    oxa::tracer::Trace(tracer, oxa::trace_level::Verbose, "`anonymous-namespace'::PublishEvent",
                       "Tracking processing result was published with result: ", oxa::tracer::Code{published});
}

} // namespace

class CompositeEventDispatcher : public IDntEventDispatcher,
                                 public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                 oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IDntEventDispatcher>;

    // Null sinks or a null dispatcher throw oxa::CheckFailedException.
    CompositeEventDispatcher(oxa::IServiceLocator* locator, oxa::objptr_t<ITrackingBlockEventSink> trackingBlockSink,
                             oxa::objptr_t<INotTrackingEventSink> notTrackingSink,
                             oxa::objptr_t<IDntEventDispatcher> next)
        : ObjectRootEx(locator),
          m_trackingBlockSink(std::move(trackingBlockSink)),
          m_notTrackingSink(std::move(notTrackingSink)),
          m_next(std::move(next))
    {
        // The test reads the members, since the parameters have already been moved from. Passing
        // it once lets SendEvent dereference all three pointers without looking again.
        oxa::Check(m_trackingBlockSink && m_notTrackingSink && m_next);
    }

    // A tracking verdict goes to the tracking-block sink and on to the next dispatcher; any other
    // goes to the not-tracking sink alone. Neither the sinks' nor the next dispatcher's failures
    // are the caller's.
    oxa::result_t SendEvent(const wz::dnt_engine::DntVerdict& verdict, const oxa::string16_t& pageUrl,
                            const oxa::string16_t& requestUrl) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            if (verdict.result == wz::dnt_engine::ProcessingResult::NotDetected) {
                PublishEvent(Tracer(), *m_notTrackingSink, &INotTrackingEventSink::OnNotTrackingEvent,
                             NotTrackingEvent{.pageUrl = pageUrl, .requestUrl = requestUrl});
                // Leaving here is required: MakeTrackingBlockEvent refuses NotDetected with a
                // throw, so falling through would turn an ordinary clean page request into a
                // failed call.
                return;
            }
            // The conversion runs before the sink is called. If the category is one the engine
            // does not define, it throws here, and neither the sink nor the next dispatcher sees
            // the verdict; AtBoundary answers with the error.
            PublishEvent(Tracer(), *m_trackingBlockSink, &ITrackingBlockEventSink::OnTrackingBlockEvent,
                         MakeTrackingBlockEvent(verdict, pageUrl, requestUrl));
            // The next dispatcher takes a verdict, not an event, so it gets the original and does
            // its own conversion. Its failure is traced and dropped, and the lambda still ends
            // normally.
            if (const oxa::result_t forwarded = m_next->SendEvent(verdict, pageUrl, requestUrl);
                oxa::Failed(forwarded)) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Verbose, "wz::dnt::CompositeEventDispatcher::SendEvent",
                                   "IDntEventDispatcher::SendEvent failed with error code: ", forwarded);
            }
        });
    }

private:
    const oxa::objptr_t<ITrackingBlockEventSink> m_trackingBlockSink;
    const oxa::objptr_t<INotTrackingEventSink> m_notTrackingSink;
    const oxa::objptr_t<IDntEventDispatcher> m_next;
};

// Needs neither locator nor tracer, hence the strategy without services and no constructor of its
// own.
class DummyNotTrackingEventSink : public INotTrackingEventSink,
                                  public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<INotTrackingEventSink>;

    oxa::result_t OnNotTrackingEvent(const NotTrackingEvent& /*event*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

oxa::objptr_t<IDntEventDispatcher>
CreateCompositeEventDispatcher(oxa::IServiceLocator* locator, oxa::objptr_t<ITrackingBlockEventSink> trackingBlockSink,
                               oxa::objptr_t<INotTrackingEventSink> notTrackingSink,
                               oxa::objptr_t<IDntEventDispatcher> next)
{
    oxa::Object<CompositeEventDispatcher, oxa::SimpleObjectFactory>* created = nullptr;
    // The locator is passed twice: first to the creation helper, then as the first argument of the
    // dispatcher's constructor. A failed creation throws here, so the pointer below is used only
    // when it was filled.
    oxa::CheckResult(oxa::CreateSimpleObject<CompositeEventDispatcher>(
        locator, &created, locator, std::move(trackingBlockSink), std::move(notTrackingSink), std::move(next)));
    // Takes over the reference that creation left in the raw pointer; adding another one would
    // keep the object alive for good.
    return oxa::objptr_t<IDntEventDispatcher>::Adopt(created);
}

oxa::objptr_t<INotTrackingEventSink> CreateDummyNotTrackingEventSink(oxa::IServiceLocator* locator)
{
    oxa::Object<DummyNotTrackingEventSink, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<DummyNotTrackingEventSink>(locator, &created));
    return oxa::objptr_t<INotTrackingEventSink>::Adopt(created);
}

} // namespace wz::dnt
