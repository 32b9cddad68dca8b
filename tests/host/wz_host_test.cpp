// wz_host, run as a user runs it.
#include "tests/support/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
using wz::testing::Lines;
using wz::testing::RunProgram;

wz::testing::ProgramRun WzHost(const std::vector<std::string>& arguments)
{
    return RunProgram(WZ_HOST_PATH, arguments);
}

// Nothing traces on the way, whatever the level: standard error stays empty.
TEST(WzHost, CreatesTheIcuInitializerAsksForAnUnknownClassAndUnloads)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--trace", "800"}}) {
        const auto run = WzHost(arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_THAT(Lines(run.out),
                    ElementsAre(StartsWith("loaded the module "), "class 0xCBC3A783: factory, result 0x00000000",
                                "created 0xC74D82F3, result 0x00000000", "Initialize: result 0x00000000",
                                "the module may not unload while the initializer lives",
                                "released the initializer: the module may unload",
                                "class 0x00000000: no factory, result 0x80000043",
                                "no block of the host's memory is left", "unloaded: the library has left the process"));
        EXPECT_EQ(run.err, "");
    }
}

// A module named without a folder is the file in the working folder, not one that the system's
// library search happens to find.
TEST(WzHost, FindsAModuleNamedWithoutAFolderInTheWorkingFolder)
{
    const std::filesystem::path module = WZ_MODULE_PATH;
    const auto run = RunProgram(WZ_HOST_PATH, {"--module", module.filename().string()}, module.parent_path().string());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

// With SIGCHLD ignored the system reaps the child itself and its status is lost.
TEST(WzHost, ARunWhoseStatusIsLostIsNoSuccess)
{
    const auto previous = std::signal(SIGCHLD, SIG_IGN);
    EXPECT_THROW(WzHost({"--help"}), std::system_error);
    std::signal(SIGCHLD, previous);
}

TEST(WzHost, HelpSaysWhatItDoesAndHowToCallIt)
{
    const auto run = WzHost({"--help"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.out, HasSubstr("Usage: wz_host"));
    EXPECT_THAT(run.out, HasSubstr("--module FILE"));
    EXPECT_THAT(run.out, HasSubstr("--trace LEVEL"));
    EXPECT_THAT(run.out, HasSubstr("Exit status"));
}

struct UsageError
{
    const char* name;
    std::vector<std::string> arguments;
    const char* saying;
    const char* notSaying = nullptr; // what would mean that the wrong fault was found
};

void PrintTo(const UsageError& error, std::ostream* out)
{
    *out << error.name;
}

class WzHostRefuses : public ::testing::TestWithParam<UsageError>
{};

TEST_P(WzHostRefuses, WithOneLineAndStatusTwo)
{
    const auto run = WzHost(GetParam().arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    ASSERT_THAT(Lines(run.err), SizeIs(1)) << run.err;
    EXPECT_THAT(run.err, StartsWith("wz_host: "));
    EXPECT_THAT(run.err, HasSubstr(GetParam().saying));
    if (GetParam().notSaying != nullptr) {
        EXPECT_THAT(run.err, Not(HasSubstr(GetParam().notSaying)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WzHostRefuses,
    ::testing::Values(
        UsageError{"UnknownOption", {"--frobnicate"}, "--frobnicate"},
        UsageError{"OptionWithoutValue", {"--module"}, "--module"},
        UsageError{"TraceLevelNotANumber", {"--trace", "errors"}, "--trace"},
        UsageError{"MissingModule", {"--module", "/nonexistent/wz_facade.so"}, "no such file"},
        UsageError{"BrokenModule",
                   {"--module", WZ_BROKEN_MODULE_PATH},
                   "cannot load the module " WZ_BROKEN_MODULE_PATH ": ",
                   "no such file"},
        UsageError{"LibraryWithoutExports", {"--module", WZ_NO_EXPORTS_PATH}, "does not export oxaGetObjectFactory"}),
    [](const ::testing::TestParamInfo<UsageError>& test) { return test.param.name; });

} // namespace
