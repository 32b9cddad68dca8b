// The two kinds of IInitializer that CreateInitializer hands out. The component owns the one it
// got and destroys it on its own thread.
#pragma once

#include "app_core/timer_service.h"
#include "internal/helpers/lazy_initializer/lazy_initializer.h"
#include "internal/helpers/lazy_initializer/runnable_adapter.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"

#include <cstdint>

namespace wz::helpers::lazy_initializer {

// The time has come: initializes `target` in its constructor, on the calling thread, and throws
// CheckResultFailedException with its failure code.
class ImmediatelyInitializer final : public IInitializer
{
public:
    ImmediatelyInitializer(ILazyInitializedObject* target, oxa::ITracer* tracer);
};

// Has the host's timer service run `target`'s initialization once, `delayMs` from now. Destroying
// it cancels the timer and clears the target, waiting for an initialization that is running.
class PostponedInitializer final : public IInitializer
{
public:
    PostponedInitializer(oxa::IServiceLocator* locator, ILazyInitializedObject* target, std::uint32_t delayMs,
                         oxa::ITracer* tracer);
    ~PostponedInitializer() override;

private:
    oxa::objptr_t<app_core::ITimerService> m_timer;
    oxa::objptr_t<RunnableAdapter> m_adapter;
};

} // namespace wz::helpers::lazy_initializer
