// The list of updates that the host's update service hands to a component's IUpdateDelegate:
// made from a list of updates, each the paths of the files it replaced, in order, so that a test
// or wz_host can tell a component that files outside its storage changed.
#pragma once

#include "app_core/service_manager/update_delegate.h"

#include <filesystem>
#include <vector>

namespace wz::host {

// Each path is its text, UTF-8, in UTF-16; a path that is no UTF-8 throws.
app_core::service_manager::Updates MakeUpdates(const std::vector<std::vector<std::filesystem::path>>& updates);

} // namespace wz::host
