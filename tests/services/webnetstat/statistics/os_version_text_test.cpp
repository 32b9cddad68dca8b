// The operating-system texts that detection packets carry, for Windows systems described through
// the platform's overrides, for this system, and for a version query that fails.
#include "internal/oxa/exception.h"
#include "internal/platform/os_description.h"
#include "services/webnetstat/statistics/threat_stat_packets.h"
#include "statistics_test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

using oxa::platform::NtVersion;
using oxa::platform::OsDescriptionOverride;
using pnx_threat_stat::PnxWavDetectInfo;
using wz::tests::StatisticsHost;

// The product types, architectures and metric indexes follow the Windows API's numbering, because
// the overrides stand in for its answers.
constexpr std::uint8_t Workstation = 1;
constexpr std::uint8_t DomainController = 2;
constexpr std::uint8_t Server = 3;
constexpr std::uint16_t X86 = 0;
constexpr std::uint16_t Ia64 = 6;
constexpr std::uint16_t X64 = 9;
constexpr std::uint16_t Arm64 = 12;
constexpr std::int32_t TabletPc = 86;
constexpr std::int32_t MediaCenter = 87;
constexpr std::int32_t ServerR2 = 89;
// Marks a case in which every metric answers 0. The override below tests for it by name, since
// otherwise a question about index 0 would match it and be answered with 1.
constexpr std::int32_t NoMetric = 0;

// One described system and the two texts expected for it. `system` only labels the case in the
// test output and never reaches the converter.
struct SystemCase
{
    const char* system;
    std::uint32_t major;
    std::uint32_t minor;
    std::uint8_t productType;
    std::uint16_t suiteMask;
    std::uint16_t servicePackMajor;
    std::uint16_t servicePackMinor;
    std::uint16_t architecture;
    // The one metric that answers 1; a case can't switch on two of them.
    std::int32_t metricSet;
    const char* osVersion;
    const char* osSp;
};

// GoogleTest prints a failing parameter through this operator, so a failure names the system
// instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& stream, const SystemCase& system)
{
    return stream << system.system;
}

class DescribedSystems : public ::testing::TestWithParam<SystemCase>
{};

TEST_P(DescribedSystems, NameThemselvesInThePacketHeader)
{
    const SystemCase& system = GetParam();
    // The lambdas refer to the case, which GoogleTest keeps alive for the whole test. The override
    // comes before the host so that it is in force when the first post asks for the system, and it
    // outlives the host.
    const OsDescriptionOverride described(
        [&](NtVersion& version) {
            version.major = system.major;
            version.minor = system.minor;
            version.platformId = oxa::platform::NtPlatform;
            version.productType = system.productType;
            version.suiteMask = system.suiteMask;
            version.servicePackMajor = system.servicePackMajor;
            version.servicePackMinor = system.servicePackMinor;
            return oxa::result::Ok;
        },
        [&] { return system.architecture; },
        [&](std::int32_t index) { return index == system.metricSet && index != NoMetric ? 1 : 0; });
    StatisticsHost host;
    webnetstat::CloudAntiMalwareStat record;
    // The detection's content doesn't matter here; it is posted because its packet carries the
    // header with both texts.
    record.url = "http://malware.example.com/";

    host.Post(record);

    // The key is the packet's type ID as lower-case hexadecimal text.
    const auto packet = host.TakeOnly<PnxWavDetectInfo>(u"0x38273a6f");
    EXPECT_EQ(std::string(packet.hdr.os_version.view()), system.osVersion);
    EXPECT_EQ(std::string(packet.hdr.os_sp.view()), system.osSp);
}

// Texts are compared exactly, spaces included. Several cases set two features to fix which one
// wins: suite mask 0x0082 is 0x0080 and 0x0002 together, which gives Datacenter on 2000 but
// Enterprise on 2008. Likewise Storage beats Enterprise, Embedded beats Media Center, and Home
// Server beats R2. A service pack of 0 gives an empty text, and its minor number shows only when
// it isn't 0: 1 and 1 give "Service Pack 1.1", 1 and 0 give "Service Pack 1".
INSTANTIATE_TEST_SUITE_P(
    Windows, DescribedSystems,
    ::testing::Values(
        SystemCase{"7 Professional", 6, 1, Workstation, 0x0100, 1, 0, X64, NoMetric, "7 x64 Edition", "Service Pack 1"},
        SystemCase{"10 Home", 10, 0, Workstation, 0x0200, 0, 0, X64, NoMetric, "10 Home x64 Edition", ""},
        SystemCase{"XP Professional", 5, 1, Workstation, 0, 3, 0, X86, NoMetric, "XP Professional", "Service Pack 3"},
        SystemCase{"XP Media Center", 5, 1, Workstation, 0, 2, 0, X86, MediaCenter, "XP Media Center Edition",
                   "Service Pack 2"},
        SystemCase{"XP Tablet PC", 5, 1, Workstation, 0, 0, 0, X86, TabletPc, "XP Tablet PC Edition", ""},
        SystemCase{"XP Embedded on a media center", 5, 1, Workstation, 0x0040, 0, 0, X86, MediaCenter, "XP Embedded",
                   ""},
        SystemCase{"XP x64", 5, 2, Workstation, 0, 1, 1, X64, NoMetric, "XP Professional x64 Edition",
                   "Service Pack 1.1"},
        SystemCase{"NT 4.0 Workstation", 4, 0, Workstation, 0, 6, 0, X86, NoMetric, "NT 4.0 Workstation",
                   "Service Pack 6"},
        SystemCase{"NT 4.0 Enterprise", 4, 0, Server, 0x0002, 0, 0, X86, NoMetric, "NT 4.0 ServerEnterprise Edition",
                   ""},
        SystemCase{"2000 Advanced Server", 5, 0, Server, 0x0002, 4, 0, X86, NoMetric, "2000 Advanced Server",
                   "Service Pack 4"},
        SystemCase{"2000 Datacenter, enterprise bit too", 5, 0, Server, 0x0082, 0, 0, X86, NoMetric,
                   "2000 Datacenter Server", ""},
        SystemCase{"2003", 5, 2, Server, 0, 1, 0, X86, NoMetric, "2003 Server Standard Edition", "Service Pack 1"},
        SystemCase{"2003 Storage, enterprise bit too", 5, 2, Server, 0x2002, 0, 0, X86, NoMetric, "2003 Storage Server",
                   ""},
        SystemCase{"2003 R2", 5, 2, Server, 0, 2, 0, X86, ServerR2, "2003 R2 Server Standard Edition",
                   "Service Pack 2"},
        SystemCase{"Home Server, R2 too", 5, 2, Server, 0x8000, 0, 0, X86, ServerR2, " Home Server", ""},
        SystemCase{"Vista", 6, 0, Workstation, 0, 2, 0, X86, NoMetric, "Vista", "Service Pack 2"},
        SystemCase{"2008 Web", 6, 0, Server, 0x0400, 0, 0, X86, NoMetric, "2008 Server  Web Edition", ""},
        SystemCase{"2008 Enterprise, datacenter bit too", 6, 0, Server, 0x0082, 0, 0, X86, NoMetric,
                   "2008 Server Enterprise Edition", ""},
        SystemCase{"2008 R2 domain controller", 6, 1, DomainController, 0, 1, 0, X64, NoMetric,
                   "2008 R2 Server Standard EditionDomain Controller x64 Edition", "Service Pack 1"},
        SystemCase{"2011 Small Business", 6, 1, Server, 0x0021, 0, 0, X64, NoMetric,
                   "2011 Small Business Server x64 Edition", ""},
        SystemCase{"2012 R2 Datacenter", 6, 3, Server, 0x0080, 0, 0, X64, NoMetric,
                   "2012 R2 Server Datacenter Edition x64 Edition", ""},
        SystemCase{"8.1 on ARM64", 6, 3, Workstation, 0, 0, 0, Arm64, NoMetric, "8.1", ""},
        SystemCase{"2016 on Itanium", 10, 0, Server, 0x0002, 0, 0, Ia64, NoMetric,
                   "2016 Server Enterprise Edition x64 Edition", ""},
        SystemCase{"6.4", 6, 4, Workstation, 0x0200, 0, 0, X86, NoMetric, "6.4 Home", ""},
        SystemCase{"11.0", 11, 0, Workstation, 0x0200, 0, 0, X64, NoMetric, "11.0 x64 Edition", ""}));

// Without an override the platform describes the machine that runs the test, so this case holds
// only on a system other than Windows. The header then has a fixed version text and no service
// pack.
TEST(OsVersionText, ThisSystemIsNoWindowsSystem)
{
    StatisticsHost host;
    webnetstat::DeterministicAntiMalwareStat record;

    host.Post(record);

    const auto packet = host.TakeOnly<PnxWavDetectInfo>(u"0x38273a6f");
    EXPECT_EQ(std::string(packet.hdr.os_version.view()), "Unsupported");
    EXPECT_TRUE(packet.hdr.os_sp.empty());
}

TEST(OsVersionText, AFailedVersionQueryHoldsAndSendsNoPacketWithAHeader)
{
    constexpr auto QueryFailure = static_cast<oxa::result_t>(0x8000004BU);
    std::atomic<int> queries = 0;
    // Only the version query is replaced; the architecture and metric callbacks are left empty, as
    // the failure comes before their answers could matter.
    const OsDescriptionOverride failing(
        [&](NtVersion& /*version*/) {
            ++queries;
            return QueryFailure;
        },
        {}, {});
    StatisticsHost host;
    webnetstat::CloudAntiMalwareStat record;

    // The second post shows that the failure is remembered: it throws the same code again, yet the
    // query has run only once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            host.Post(record);
            // Records the failure without leaving the test, so the second attempt and the checks
            // after the loop still run.
            ADD_FAILURE() << "a packet was sent without its header";
        } catch (const oxa::CheckResultFailedException& error) {
            EXPECT_EQ(error.Code(), QueryFailure);
        }
    }
    EXPECT_EQ(queries, 1);
    // The header is needed before anything is offered to the sender, so neither attempt leaves a
    // partly filled packet behind.
    EXPECT_TRUE(host.sender.TakeSent().empty());
}

} // namespace
