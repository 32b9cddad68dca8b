// The forms of the Do Not Track task's settings that the task hands on: the facade's, from which it
// makes the engine's service, and the browser plug-in's, which shows what is blocked. Plain
// functions of their arguments.
#pragma once

#include "oxa/vector.h"
#include "plugins/dnt/dnt.h"
#include "wz/dnt/information.h"
#include "wz/dnt/task_settings.h"
#include "wz/dnt_facade/dnt_facade.h"

namespace wz::dnt {

// Every field of the facade's record from the field of the same name; the processing mode as it
// is, whatever the task makes of it.
dnt_facade::DntFacadeSettings ToFacadeSettings(const DntTaskSettings& settings);

// Block mode only for mode 1. Each social-network service, in the engine's order, is blocked while
// the category is and the settings do not exempt the service.
plugins::dnt::DntPluginSettings ToPluginSettings(const DntTaskSettings& settings,
                                                 const oxa::types::vector_t<SocialNetworkService>& services);

} // namespace wz::dnt
