// What the host's timer service runs for a postponed initializer: a component object (made with
// the locator's allocator) whose Run calls the target's DoLazyInitialize once a target is set.
// The target is a raw pointer under the adapter's lock, which is held for the whole
// DoLazyInitialize call: clearing the target waits for a running initialization, and none starts
// afterwards. Run comes on a timer thread, SetTarget on the component's thread.
#pragma once

#include "internal/helpers/lazy_initializer/lazy_initializer.h"
#include "internal/helpers/locked_object/locked_object.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/runnable.h"

namespace wz::helpers::lazy_initializer {

class RunnableAdapter : public oxa::IRunnable,
                        public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::IRunnable>;

    explicit RunnableAdapter(oxa::IServiceLocator* locator);

    // Slot 3. Never fails: the initialization's result is the component's business.
    oxa::result_t Run() noexcept override;

    // Null: later runs call nothing.
    void SetTarget(ILazyInitializedObject* target);

private:
    LockedObject<ILazyInitializedObject*> m_target;
};

} // namespace wz::helpers::lazy_initializer
