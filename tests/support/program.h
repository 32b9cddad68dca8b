// Runs a program to its end and keeps what it printed, for tests that drive a command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wz::testing {

struct ProgramRun
{
    int exitStatus = -1; // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs the program at `path` with `arguments`, in `folder` when one is given, with `input` on its
// standard input, as bytes, and no input when there is none. Throws when the program cannot start,
// and std::system_error when its end cannot be learnt.
ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& folder = {}, const std::optional<std::string>& input = std::nullopt);

// The lines of `text`, without their line ends, which are LF or CRLF; a final line end starts no
// empty line.
std::vector<std::string> Lines(const std::string& text);

} // namespace wz::testing
