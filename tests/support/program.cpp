#include "tests/support/program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX leaves its declaration to the program

namespace wz::testing {
namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const noexcept
    {
        std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File TemporaryFile()
{
    File file(std::tmpfile());
    if (!file) {
        throw std::runtime_error("cannot create a temporary file");
    }
    return file;
}

std::string ReadAll(std::FILE* file)
{
    const int descriptor = fileno(file);
    std::string text;
    char buffer[4096];
    for (off_t offset = 0;;) {
        const ssize_t read = pread(descriptor, buffer, sizeof(buffer), offset);
        if (read <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(read));
        offset += read;
    }
}

} // namespace

ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& arguments, const std::string& folder)
{
    const File out = TemporaryFile();
    const File err = TemporaryFile();

    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(out.get()), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(err.get()), STDERR_FILENO);
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + path);
    }

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // Without the child's status the run has no outcome: it must not read as a success.
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot wait for " + path);
        }
    }
    ProgramRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(out.get());
    run.err = ReadAll(err.get());
    return run;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace wz::testing
