// The running program's command line, for programs that take paths and texts from it.
#pragma once

#include <string>
#include <vector>

namespace oxa::platform {

// The program's arguments in UTF-8, its own name first: on POSIX those that main got; on Windows,
// where main gets them in the system's code page, which cannot hold every letter, the command line
// that the system keeps in UTF-16.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace oxa::platform
