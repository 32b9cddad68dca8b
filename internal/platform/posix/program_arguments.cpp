#include "internal/platform/program_arguments.h"

#include <span>

namespace oxa::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    return {arguments.begin(), arguments.end()};
}

} // namespace oxa::platform
