/*
 * Builds the operating-system name and service-pack texts from the Windows version record.
 * BuildOsVersionText is the entry point: it has Describe collect the parts, then joins them.
 * Describe asks for the version record and the native architecture, and leaves the wording to
 * NameOf, EditionOf, ArchitectureOf and ServicePackOf. An empty part means there is nothing to
 * say, and the joining step leaves it out. System metrics are consulted only where the version
 * record cannot tell two editions apart.
 */
#include "services/webnetstat/statistics/os_version_text.h"

#include "internal/oxa/boundary.h"
#include "internal/platform/os_description.h"

#include <cstdint>
#include <string>

namespace webnetstat {
namespace {

using oxa::platform::NtVersion;

// The parts of the description before they are joined. `architecture` is not printed as it stands;
// it just decides whether the 64-bit mark is added.
struct OsDescription
{
    std::string name;
    std::string edition;
    std::string architecture;
    std::string servicePack;
};

namespace product_type {
// The product types of the Windows version record. A domain controller is a server too, so name
// lookups test for Workstation and treat the rest as servers.
constexpr std::uint8_t Workstation = 1;
constexpr std::uint8_t DomainController = 2;
constexpr std::uint8_t Server = 3;
} // namespace product_type

namespace suite {
// Bits of the suite mask in the Windows version record. Several can be set at once, so the order
// in which the edition functions test them decides the text.
constexpr std::uint16_t Enterprise = 0x0002;
constexpr std::uint16_t EmbeddedNt = 0x0040;
constexpr std::uint16_t Datacenter = 0x0080;
constexpr std::uint16_t Personal = 0x0200;
constexpr std::uint16_t Blade = 0x0400;
constexpr std::uint16_t StorageServer = 0x2000;
constexpr std::uint16_t ComputeServer = 0x4000;
constexpr std::uint16_t HomeServer = 0x8000;
// Small business, restricted.
constexpr std::uint16_t SmallBusinessServer = 0x0021;
} // namespace suite

namespace metric {
// Indexes for GetSystemMetrics. These editions are reported there and not in the suite mask.
constexpr std::int32_t TabletPc = 86;
constexpr std::int32_t MediaCenter = 87;
constexpr std::int32_t Starter = 88;
constexpr std::int32_t ServerR2 = 89;
} // namespace metric

namespace architecture {
// Processor architecture codes of Windows. Zero is a real value, x86, and not a sign of a missing
// answer.
constexpr std::uint16_t X86 = 0;
constexpr std::uint16_t Ia64 = 6;
constexpr std::uint16_t X64 = 9;
} // namespace architecture

// Demands every bit in `bits`, which matters for SmallBusinessServer, made of two: a mask of
// 0x0020 & 0x0021 gives 0x0020, which is not 0x0021, so the answer is false.
bool Has(const NtVersion& version, std::uint16_t bits)
{
    return (version.suiteMask & bits) == bits;
}

bool MetricSet(std::int32_t index)
{
    return oxa::platform::SystemMetric(index) != 0;
}

struct OsName
{
    std::string text;
    // Stays true for names returned as a text alone, such as {"XP"}; NameOf turns it off in one
    // place, for an unknown major version.
    bool withEdition = true;
};

std::string NumbersOf(const NtVersion& version)
{
    std::string numbers = std::to_string(version.major);
    numbers.append(".").append(std::to_string(version.minor));
    return numbers;
}

// Names servers of version 5.2. Home Server gets no name here, since ServerEdition supplies its
// words. The R2 release has the same version number as the first one, so a system metric tells
// them apart.
std::string ServerName2003(const NtVersion& version)
{
    if (Has(version, suite::HomeServer)) {
        return {};
    }
    return MetricSet(metric::ServerR2) ? "2003 R2" : "2003";
}

// The name by version and product type; versions it does not know are named by their numbers,
// and only those of the families it knows get an edition.
OsName NameOf(const NtVersion& version)
{
    const bool workstation = version.productType == product_type::Workstation;
    switch (version.major) {
    case 3:
        return {"NT 3.51"};
    case 4:
        return {"NT 4.0"};
    case 5:
        switch (version.minor) {
        case 0:
            return {"2000"};
        case 1:
            return {"XP"};
        case 2:
            // Version 5.2 is shared by the 64-bit XP and the 2003 servers; the product type
            // separates them.
            return {workstation ? "XP" : ServerName2003(version)};
        default:
            return {NumbersOf(version)};
        }
    case 6:
        switch (version.minor) {
        case 0:
            return {workstation ? "Vista" : "2008"};
        case 1:
            if (workstation) {
                return {"7"};
            }
            // The 2011 small-business server reports 6.1 like 2008 R2, and the suite bits mark it.
            return {Has(version, suite::SmallBusinessServer) ? "2011" : "2008 R2"};
        case 2:
            return {workstation ? "8" : "2012"};
        case 3:
            return {workstation ? "8.1" : "2012 R2"};
        default:
            return {NumbersOf(version)};
        }
    case 10:
        if (version.minor == 0) {
            // The build number is not looked at, so every 10.0 system reads "10" or "2016",
            // whatever its release.
            return {workstation ? "10" : "2016"};
        }
        return {NumbersOf(version)};
    default:
        // An unknown major version such as 11.0 reads "11.0" with no edition, while 6.4, of a
        // known family, reads "6.4" and still gets one.
        return {NumbersOf(version), false};
    }
}

std::string WorkstationEdition(const NtVersion& version)
{
    if (version.major < 5) {
        return "Workstation";
    }
    // The first match wins: suite bits come before metrics, so a Personal system with the tablet
    // metric set reads "Home Edition". "Professional" is what remains.
    if (version.major == 5) {
        if (Has(version, suite::Personal)) {
            return "Home Edition";
        }
        if (Has(version, suite::EmbeddedNt)) {
            return "Embedded";
        }
        if (MetricSet(metric::MediaCenter)) {
            return "Media Center Edition";
        }
        if (MetricSet(metric::Starter)) {
            return "Starter Edition";
        }
        if (MetricSet(metric::TabletPc)) {
            return "Tablet PC Edition";
        }
        return "Professional";
    }
    if ((version.major == 6 || version.major == 10) && Has(version, suite::Personal)) {
        return "Home";
    }
    // From version 6 on, a workstation that is not Home gets no edition text.
    return {};
}

std::string ServerEdition(const NtVersion& version)
{
    if (version.major < 5) {
        std::string edition = "Server";
        if (Has(version, suite::Enterprise)) {
            edition += "Enterprise Edition";
        }
        return edition;
    }
    // Datacenter is tested before Enterprise: a mask of 0x0082 has both bits and reads "Datacenter
    // Server".
    if (version.major == 5 && version.minor == 0) {
        if (Has(version, suite::Datacenter)) {
            return "Datacenter Server";
        }
        if (Has(version, suite::Enterprise)) {
            return "Advanced Server";
        }
        if (Has(version, suite::Blade)) {
            return "Web Server";
        }
        return "Standard Server";
    }
    if (Has(version, suite::HomeServer)) {
        return "Home Server";
    }
    if (Has(version, suite::StorageServer)) {
        return "Storage Server";
    }
    if (Has(version, suite::Enterprise)) {
        return "Server Enterprise Edition";
    }
    if (Has(version, suite::Datacenter)) {
        return "Server Datacenter Edition";
    }
    if (Has(version, suite::Blade)) {
        return "Server  Web Edition";
    }
    if (Has(version, suite::ComputeServer)) {
        return "Server Compute Cluster Edition";
    }
    if (Has(version, suite::SmallBusinessServer)) {
        return "Small Business Server";
    }
    return "Server Standard Edition";
}

std::string EditionOf(const NtVersion& version)
{
    switch (version.productType) {
    case product_type::Workstation:
        return WorkstationEdition(version);
    case product_type::DomainController:
        return ServerEdition(version).append("Domain Controller");
    case product_type::Server:
        return ServerEdition(version);
    default:
        return {};
    }
}

std::string ArchitectureOf(std::uint16_t processorArchitecture)
{
    switch (processorArchitecture) {
    case architecture::X86:
        return "x86";
    case architecture::Ia64:
        return "ia64";
    case architecture::X64:
        return "x64";
    default:
        return {};
    }
}

// A minor number counts only beside a major one: 2 and 0 give "Service Pack 2", 2 and 1 give
// "Service Pack 2.1", and a major of 0 gives an empty text.
std::string ServicePackOf(const NtVersion& version)
{
    if (version.servicePackMajor == 0) {
        return {};
    }
    std::string text = "Service Pack ";
    text.append(std::to_string(version.servicePackMajor));
    if (version.servicePackMinor != 0) {
        text.append(".").append(std::to_string(version.servicePackMinor));
    }
    return text;
}

oxa::result_t Describe(OsDescription& description)
{
    NtVersion version;
    if (const oxa::result_t code = oxa::platform::QueryNtVersion(version); code != oxa::result::Ok) {
        return code;
    }
    const std::uint16_t processorArchitecture = oxa::platform::NativeProcessorArchitecture();
    // Cleared only after the version query succeeded, so a failed query leaves the caller's
    // description untouched.
    description = {};
    if (version.platformId != oxa::platform::NtPlatform) {
        // Only the name is set, so the joined text is this one word, with no edition or 64-bit
        // mark.
        description.name = "Unsupported";
        return oxa::result::Ok;
    }
    OsName name = NameOf(version);
    description.name = std::move(name.text);
    if (name.withEdition) {
        description.edition = EditionOf(version);
    }
    description.architecture = ArchitectureOf(processorArchitecture);
    description.servicePack = ServicePackOf(version);
    return oxa::result::Ok;
}

} // namespace

// For example, a 5.2 workstation on x64 with none of the special bits or metrics and service pack
// 2.0 gives "XP Professional x64 Edition" and "Service Pack 2".
oxa::result_t BuildOsVersionText(oxa::string8_t& osVersion, oxa::string8_t& osSp) noexcept
{
    return oxa::AtBoundarySilently([&] {
        OsDescription description;
        if (const oxa::result_t code = Describe(description); oxa::Failed(code)) {
            return code;
        }
        std::string text = description.name;
        if (!description.edition.empty()) {
            text.append(" ").append(description.edition);
        }
        // Both 64-bit architectures carry the same mark.
        if (description.architecture == "x64" || description.architecture == "ia64") {
            text.append(" x64 Edition");
        }
        // Both strings are built before either output changes. Building them can throw; the swaps
        // come after that, so the caller gets both new texts or keeps both old ones.
        oxa::string8_t version(text.data(), static_cast<oxa::string8_t::size_type>(text.size()));
        oxa::string8_t servicePack(description.servicePack.data(),
                                   static_cast<oxa::string8_t::size_type>(description.servicePack.size()));
        osVersion.swap(version);
        osSp.swap(servicePack);
        return oxa::result::Ok;
    });
}

} // namespace webnetstat
