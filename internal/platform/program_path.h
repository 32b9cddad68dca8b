// Where the running program's file is, so that a program can find the files installed beside it.
#pragma once

#include <filesystem>

namespace oxa::platform {

// The absolute path of the running executable; empty when the system does not say.
std::filesystem::path ProgramPath();

} // namespace oxa::platform
