#include "internal/helpers/lazy_initializer/initializers.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"

namespace wz::helpers::lazy_initializer {

namespace {

constexpr std::uint32_t MillisecondsPerSecond = 1000;

oxa::objptr_t<app_core::ITimerService> GetTimerService(oxa::IServiceLocator* locator)
{
    oxa::Check(locator != nullptr);
    oxa::objptr_t<app_core::ITimerService> timer;
    if (const oxa::result_t found = locator->GetService(app_core::ITimerService::Iid, 0, timer.ReceiveObject());
        oxa::Failed(found)) {
        // A failed lookup hands out no reference, whatever it left in the pointer.
        timer.Detach();
        throw oxa::CheckResultFailedException(found);
    }
    return timer;
}

oxa::objptr_t<RunnableAdapter> CreateAdapter(oxa::IServiceLocator* locator)
{
    oxa::Object<RunnableAdapter, oxa::LocatorObjectFactory>* adapter = nullptr;
    oxa::CheckResult(oxa::CreateLocatorObject<RunnableAdapter>(locator, &adapter));
    return oxa::objptr_t<RunnableAdapter>::Adopt(adapter);
}

} // namespace

ImmediatelyInitializer::ImmediatelyInitializer(ILazyInitializedObject* target, oxa::ITracer* tracer)
{
    oxa::tracer::Trace(tracer, oxa::trace_level::Info,
                       "wz::helpers::lazy_initializer::ImmediatelyInitializer::ImmediatelyInitializer",
                       " Timer for lazy initialization is skipped. Initialization starts right now");
    oxa::CheckResult(target->DoLazyInitialize());
}

PostponedInitializer::PostponedInitializer(oxa::IServiceLocator* locator, ILazyInitializedObject* target,
                                           std::uint32_t delayMs, oxa::ITracer* tracer)
    : m_timer(GetTimerService(locator)), m_adapter(CreateAdapter(locator))
{
    m_adapter->SetTarget(target);
    oxa::CheckResult(m_timer->RunOnce(m_adapter.Get(), delayMs));
    oxa::tracer::Trace(tracer, oxa::trace_level::Info,
                       "wz::helpers::lazy_initializer::PostponedInitializer::PostponedInitializer",
                       " Timer for lazy initialization is setted for ", delayMs / MillisecondsPerSecond, " sec ",
                       delayMs % MillisecondsPerSecond, " millisec");
}

PostponedInitializer::~PostponedInitializer()
{
    static_cast<void>(m_timer->Cancel(m_adapter.Get()));
    // A run that the timer had already begun holds the adapter's lock until its initialization is
    // over; after this no run reaches the target.
    m_adapter->SetTarget(nullptr);
}

} // namespace wz::helpers::lazy_initializer
