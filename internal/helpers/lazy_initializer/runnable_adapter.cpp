#include "internal/helpers/lazy_initializer/runnable_adapter.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

namespace wz::helpers::lazy_initializer {

RunnableAdapter::RunnableAdapter(oxa::IServiceLocator* locator) : ObjectRootEx(locator), m_target(nullptr)
{}

oxa::result_t RunnableAdapter::Run() noexcept
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::helpers::lazy_initializer::RunnableAdapter::Run",
                       " Timer for lazy initialization is signaled");
    return oxa::AtBoundary(Tracer(), [this] {
        const auto target = m_target.Lock();
        if (*target != nullptr) {
            static_cast<void>((*target)->DoLazyInitialize());
        }
    });
}

void RunnableAdapter::SetTarget(ILazyInitializedObject* target)
{
    *m_target.Lock() = target;
}

} // namespace wz::helpers::lazy_initializer
