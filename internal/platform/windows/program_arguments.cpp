#include "internal/platform/program_arguments.h"

#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace oxa::platform {
namespace {

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

struct LocalFreer
{
    void operator()(wchar_t** block) const noexcept
    {
        LocalFree(block);
    }
};

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreer> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (wide == nullptr || count != argc) {
        // The system's copy is gone or says something else: what main got is all there is.
        const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
        return {arguments.begin(), arguments.end()};
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (const wchar_t* argument : std::span<wchar_t*>(wide.get(), static_cast<std::size_t>(count))) {
        arguments.push_back(Utf8(argument));
    }
    return arguments;
}

} // namespace oxa::platform
