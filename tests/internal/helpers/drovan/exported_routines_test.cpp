// The host routines that drovan strings and date-times call. Once found, a routine is kept for
// the life of the binary, so what happens before that is watched in a process of its own: a
// threadsafe death test runs the test anew in a child, with nothing resolved yet.
#include "drovan/string.h"
#include "drovan/types.h"
#include "drovan_test_host.h"
#include "internal/helpers/drovan/exported_routines.h"
#include "internal/helpers/drovan/g_root_initializer.h"
#include "tests/support/latch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace wz::tests {
namespace {

using helpers::drovan::CompareText;
using helpers::drovan::InitDateTime;
namespace error = ::drovan::error;

constexpr auto ResolveFailure = static_cast<::drovan::error_t>(0x800000C5U);

using ExportedRoutinesDeathTest = DrovanTest;

TEST_F(ExportedRoutinesDeathTest, AFailedResolutionFailsTheCallAndTheNextCallTriesAgain)
{
    InFreshProcess([this]() -> std::string {
        m_drovan.FailResolve(ResolveFailure);
        ::drovan::cDrString16 string;
        if (string.AssignText(u"text") != ResolveFailure || string.AssignText("text") != ResolveFailure) {
            return "AssignText did not answer the resolution's failure";
        }
        std::uint64_t dateTime = 1;
        if (InitDateTime(dateTime) != ResolveFailure || dateTime != 1) {
            return "InitDateTime did not answer the resolution's failure";
        }

        m_drovan.FailResolve(error::Ok);
        if (string.AssignText(u"text") != error::Ok || string.View() != u"text") {
            return "AssignText did not resolve again";
        }
        if (InitDateTime(dateTime) != error::Ok || dateTime != 0) {
            return "InitDateTime did not resolve again";
        }

        // Found once, a routine is kept.
        m_drovan.FailResolve(ResolveFailure);
        if (string.AssignText(u"kept") != error::Ok || InitDateTime(dateTime) != error::Ok) {
            return "a found routine was looked up again";
        }
        return {};
    });
}

TEST_F(ExportedRoutinesDeathTest, TheTextComparisonTellsEqualTextsOnceItIsFound)
{
    InFreshProcess([this]() -> std::string {
        ::drovan::cDrString16 name;
        if (name.AssignText(u".DEFAULT") != error::Ok) {
            return "the text was not assigned";
        }
        m_drovan.FailResolve(ResolveFailure);
        bool equal = true;
        if (CompareText(name, ".DEFAULT", equal) != ResolveFailure || !equal) {
            return "CompareText did not answer the resolution's failure";
        }

        m_drovan.FailResolve(error::Ok);
        if (CompareText(name, ".DEFAULT", equal) != error::Ok || !equal) {
            return "equal texts were not equal";
        }
        if (CompareText(name, ".DEFAULTS", equal) != error::Ok || equal) {
            return "different texts were equal";
        }
        return {};
    });
}

TEST_F(ExportedRoutinesDeathTest, ThreadsSetTheRootAndResolveAtOnce)
{
    InFreshProcess([this]() -> std::string {
        constexpr int Threads = 8;
        constexpr int Rounds = 50;
        wz::test::Latch start(Threads);
        std::vector<int> failures(Threads, 0);
        std::vector<std::thread> threads;
        threads.reserve(Threads);
        for (int thread = 0; thread < Threads; ++thread) {
            threads.emplace_back([&, thread] {
                start.arrive_and_wait();
                for (int round = 0; round < Rounds; ++round) {
                    helpers::drovan::InitializeGlobalRoot(m_locator.get());
                    ::drovan::cDrString16 string;
                    std::uint64_t dateTime = 1;
                    if (string.AssignText(u"concurrent") != error::Ok || string.View() != u"concurrent" ||
                        InitDateTime(dateTime) != error::Ok || dateTime != 0) {
                        ++failures[static_cast<std::size_t>(thread)];
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (const int count : failures) {
            if (count != 0) {
                return "a thread's text or date-time failed";
            }
        }
        return m_drovan.LiveBlocks() == 0 ? std::string() : "blocks were left";
    });
}

} // namespace
} // namespace wz::tests
