// Runs a program to its end and keeps what it printed, for tests that drive a command line.
#pragma once

#include <memory>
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

// A program that runs while the test talks to it: the test reads its standard output line by
// line, may ask it to stop with a signal, and waits for its end. Standard input is empty. A program
// still running when the object goes is killed. One thread.
class RunningProgram
{
public:
    // Throws when the program cannot start.
    RunningProgram(const std::string& path, const std::vector<std::string>& arguments);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The next line of standard output without its line end; none once the output has ended.
    std::optional<std::string> ReadLine();
    // Sends the program SIGINT or SIGTERM; on a system without such signals, throws
    // std::logic_error.
    void Signal(int signal);
    // Waits for the end: the status, the rest of standard output and all of standard error. Throws
    // std::system_error when the end cannot be learnt.
    ProgramRun Wait();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The lines of `text`, without their line ends, which are LF or CRLF; a final line end starts no
// empty line.
std::vector<std::string> Lines(const std::string& text);

} // namespace wz::testing
