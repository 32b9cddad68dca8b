// Runs a program to its end and keeps what it printed, for tests that drive a command line.
#pragma once

#include <string>
#include <vector>

namespace wz::testing {

struct ProgramRun
{
    int exitStatus = -1; // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs the program at `path` with `arguments`, in `folder` when one is given, with no input.
ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& folder = {});

// The lines of `text`, without their line ends; a final line end starts no empty line.
std::vector<std::string> Lines(const std::string& text);

} // namespace wz::testing
