// The engine's objects as the heuristic component hands them out: each one bound to the loaded
// module that holds its code. A bound object forwards every call to the engine's object and keeps
// a reference to the module for as long as it lives; it releases the engine's object first and
// the module last, so that no engine code runs after its module may have gone. What a bound
// object hands out (the session factories, the sessions) is bound to the same module. So a new
// build of the engine, or the end of the component, never unloads a module whose service or
// sessions are still in use. Threads: as the engine's objects.
#pragma once

#include "app_core/module_loader.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/heuristic_engine.h"

namespace wz::anti_phishing::heuristic {

// `service` bound to `module`, with references of its own. Neither may be null
// (oxa::CheckFailedException). The caller lets its own references go, the service's first.
oxa::objptr_t<services::anti_phishing::heuristic::IAntiPhishingService>
BindToModule(const oxa::objptr_t<app_core::ILoadedModule>& module,
             const oxa::objptr_t<services::anti_phishing::heuristic::IAntiPhishingService>& service);

} // namespace wz::anti_phishing::heuristic
