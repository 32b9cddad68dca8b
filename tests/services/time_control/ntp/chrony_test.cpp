/*
 * Checks TimeControlNtp against a real chronyd that serves this machine's own time over loopback.
 * The test waits until the daemon answers, asks the source once and compares the result with the
 * system clock. When the binary is absent the test is skipped, not failed.
 */
#include "internal/platform/clock.h"
#include "services/time_control/ntp/time_control_ntp.h"
#include "tests/support/chrony_server.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

using wz::services::time_control_internal::TimeControlNtp;

constexpr std::int64_t TicksPerSecond = 10'000'000;
// The server's reply is cut to the second and travels over loopback.
constexpr std::int64_t FewSecondsTicks = 5 * TicksPerSecond;
constexpr std::uint32_t ResponseTimeoutMs = 5000;

TEST(TimeControlNtpWithChronyd, AnswersTheMachinesTime)
{
    const std::filesystem::path chronyd = WZ_CHRONYD;
    if (!std::filesystem::exists(chronyd)) {
        GTEST_SKIP() << "no chronyd at " << chronyd.string() << " (scripts/test.sh unpacks Debian's chrony there)";
    }
    const wz::test::TestFolder folder("chrony");
    const wz::test::ChronyServer server(chronyd, folder.Path());
    ASSERT_TRUE(server.WaitUntilAnswering()) << "chronyd did not answer; see " << folder.Path() / "chronyd.log";

    wz::time_control::NtpServerSettings settings;
    settings.ntpServerIp = "127.0.0.1";
    settings.ntpServerPort = server.Port();
    settings.serverResponseTimeoutMs = ResponseTimeoutMs;
    TimeControlNtp source(settings);
    std::uint64_t time = 0;
    ASSERT_TRUE(source.GetTime(time));
    // Both values are made signed before the subtraction, since the answer may lie on either side
    // of the clock and an unsigned difference would wrap to a huge number.
    const auto now = static_cast<std::int64_t>(oxa::platform::SystemTime());
    EXPECT_LT(std::abs(static_cast<std::int64_t>(time) - now), FewSecondsTicks);
}

} // namespace
