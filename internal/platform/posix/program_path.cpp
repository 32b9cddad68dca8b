#include "internal/platform/program_path.h"

namespace oxa::platform {

std::filesystem::path ProgramPath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

} // namespace oxa::platform
