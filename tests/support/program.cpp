#include "tests/support/program.h"

#include <boost/process.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace wz::testing {
namespace {

namespace process = boost::process;

constexpr int NoExitStatus = -1;
constexpr int FolderNameAttempts = 100;

// A folder of one run's own below the system's temporary folder, for what the program prints; it
// goes with its files when the run is over. Making the folder is what claims its name, so that
// runs in programs that run at once never share one.
class CaptureFolder
{
public:
    CaptureFolder()
    {
        std::random_device random;
        for (int attempt = 0; attempt < FolderNameAttempts; ++attempt) {
            const std::uint64_t number = (std::uint64_t{random()} << 32U) ^ random();
            m_path = std::filesystem::temp_directory_path() / ("wz_program_" + std::to_string(number));
            if (std::filesystem::create_directory(m_path)) {
                return;
            }
        }
        throw std::runtime_error("cannot make a folder for a program's output");
    }
    CaptureFolder(const CaptureFolder&) = delete;
    CaptureFolder& operator=(const CaptureFolder&) = delete;
    ~CaptureFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    std::filesystem::path operator/(const char* name) const
    {
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

std::string Contents(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream stream(file, std::ios::binary);
    if (!(stream << text) || !stream.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// The status that the program gave when it ended; on POSIX a program that a signal ended gave none.
int ExitStatus(const process::child& child)
{
#if defined(BOOST_POSIX_API)
    if (!WIFEXITED(child.native_exit_code())) {
        return NoExitStatus;
    }
#endif
    return child.exit_code();
}

#if defined(BOOST_WINDOWS_API)
// Windows hands a program one command line, which the program's C runtime splits again. Boost joins
// the arguments without the empty ones, so each is quoted here by the runtime's rules: a run of
// backslashes is doubled where a quote follows it, and each quote is escaped.
void AppendQuoted(std::string& line, const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += argument;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char character : argument) {
        if (character == '\\') {
            ++backslashes;
            continue;
        }
        line.append(character == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line += character;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

std::string CommandLine(const std::string& path, const std::vector<std::string>& arguments)
{
    std::string line;
    AppendQuoted(line, path);
    for (const std::string& argument : arguments) {
        line += ' ';
        AppendQuoted(line, argument);
    }
    return line;
}
#endif

template <typename... Settings>
process::child Start(const std::string& path, const std::vector<std::string>& arguments, Settings&&... settings)
{
#if defined(BOOST_WINDOWS_API)
    // In UTF-16, so that the system's code page does not lose letters of the UTF-8 arguments.
    const std::string line = CommandLine(path, arguments);
    const std::wstring wide = std::filesystem::path(std::u8string(line.begin(), line.end())).wstring();
    return process::child(process::cmd = wide, std::forward<Settings>(settings)...);
#else
    return process::child(process::exe = path, process::args = arguments, std::forward<Settings>(settings)...);
#endif
}

} // namespace

ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& arguments, const std::string& folder,
                      const std::optional<std::string>& input)
{
    const CaptureFolder capture;
    const std::filesystem::path in = capture / "in";
    const std::filesystem::path out = capture / "out";
    const std::filesystem::path err = capture / "err";
    // The input is a file that the program reads at its own pace: a program that stops reading
    // early leaves no writer blocked or broken.
    if (input) {
        Write(in, *input);
    }
    const auto start = [&](auto&& reading, auto&&... where) {
        return Start(path, arguments, reading, (process::std_out > out), (process::std_err > err), where...);
    };
    const auto startIn = [&](auto&&... where) {
        return input ? start(process::std_in < in, where...) : start(process::std_in < process::null, where...);
    };
    process::child child;
    try {
        child = folder.empty() ? startIn() : startIn(process::start_dir = folder);
    } catch (const std::system_error& error) {
        throw std::runtime_error("cannot start " + path + ": " + error.what());
    }

    // Without the child's status the run has no outcome: it must not read as a success.
    std::error_code waited;
    child.wait(waited);
    if (waited) {
        throw std::system_error(waited, "cannot wait for " + path);
    }
    ProgramRun run;
    run.exitStatus = ExitStatus(child);
    run.out = Contents(out);
    run.err = Contents(err);
    return run;
}

struct RunningProgram::State
{
    // What came from the pipe and has not been read as a line yet.
    std::string unread;
    bool ended = false;

    // Reads the pipe until `unread` holds a whole line or the output ends.
    void ReadUntilLine()
    {
        while (!ended && unread.find('\n') == std::string::npos) {
            ReadPiece();
        }
    }
    void ReadToEnd()
    {
        while (!ended) {
            ReadPiece();
        }
    }
    void ReadPiece()
    {
        constexpr int PieceSize = 4096;
        std::array<char, PieceSize> piece{};
        const int read = out.read(piece.data(), PieceSize);
        ended = read <= 0;
        unread.append(piece.data(), static_cast<std::size_t>(std::max(read, 0)));
    }

    CaptureFolder capture;
    process::pipe out;
    process::child child;
};

RunningProgram::RunningProgram(const std::string& path, const std::vector<std::string>& arguments)
    : m_state(std::make_unique<State>())
{
    try {
        m_state->child = Start(path, arguments, process::std_in<process::null, process::std_out> m_state->out,
                               process::std_err > (m_state->capture / "err"));
    } catch (const std::system_error& error) {
        throw std::runtime_error("cannot start " + path + ": " + error.what());
    }
}

RunningProgram::~RunningProgram()
{
    std::error_code ignored;
    if (m_state->child.running(ignored)) {
        m_state->child.terminate(ignored);
    }
}

std::optional<std::string> RunningProgram::ReadLine()
{
    m_state->ReadUntilLine();
    std::string& unread = m_state->unread;
    if (unread.empty()) {
        return std::nullopt;
    }
    const std::size_t end = std::min(unread.find('\n'), unread.size());
    std::string line = unread.substr(0, end);
    unread.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

void RunningProgram::Signal(int signal)
{
#if defined(BOOST_POSIX_API)
    // POSIX's kill, which <csignal> declares there.
    if (::kill(m_state->child.id(), signal) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot signal the program");
    }
#else
    (void)signal;
    throw std::logic_error("this system sends no signals to a program");
#endif
}

ProgramRun RunningProgram::Wait()
{
    ProgramRun run;
    m_state->ReadToEnd();
    run.out = std::move(m_state->unread);
    std::error_code waited;
    m_state->child.wait(waited);
    if (waited) {
        throw std::system_error(waited, "cannot wait for the program");
    }
    run.exitStatus = ExitStatus(m_state->child);
    run.err = Contents(m_state->capture / "err");
    return run;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace wz::testing
