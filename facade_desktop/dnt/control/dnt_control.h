// The component behind class 0xE0D45F16 (wz/dnt/control.h): switches the Do Not Track task and
// its blocking on and off and excludes or re-includes one site, through the host's task manager,
// which hands the settings it writes to the task when the task runs. It tells the task-state sink
// of every switch of the task. It keeps no state of the task. Any thread; its edits of the
// settings are ordered by the task's edit lock, so that of two concurrent edits neither is lost.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "plugins/dnt/dnt.h"
#include "wz/dnt/control.h"

namespace wz::dnt {

class DntControl : public plugins::dnt::IDntControl,
                   public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                   oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<plugins::dnt::IDntControl>;

    // A locator without the task-state sink throws oxa::GetInterfaceException.
    explicit DntControl(oxa::IServiceLocator* locator);

    // A failed step of the task control ends the call with its code; the sink's answer is only
    // traced.
    oxa::result_t EnableDntTask(bool enable) noexcept override;
    // Writes the settings back only when the mode changes.
    oxa::result_t EnableDntBlocking(bool enable) noexcept override;
    // `domain` is compared with the excluded masks exactly, case included. Writes the settings
    // back only when the list changes.
    oxa::result_t EnableDntBlockingOnSite(const oxa::string16_t& domain, bool needBlockSite) noexcept override;

private:
    const oxa::objptr_t<IDntTaskStateChangedEvent> m_taskStateEvents;
};

} // namespace wz::dnt
