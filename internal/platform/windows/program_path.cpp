#include "internal/platform/program_path.h"

#include <windows.h>

#include <cstddef>
#include <string>

namespace oxa::platform {
namespace {

constexpr std::size_t FirstGuess = MAX_PATH;
// The longest path that Windows has at all, in UTF-16 units.
constexpr std::size_t LongestPath = 32'768;

} // namespace

std::filesystem::path ProgramPath()
{
    std::wstring buffer(FirstGuess, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A name that fills the buffer has been cut short.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        if (buffer.size() >= LongestPath) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace oxa::platform
