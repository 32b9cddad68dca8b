// The host's settings file, host.json: its tables and every way it can be unusable.
#include "host/host_config.h"
#include "tests/support/pattern_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;
using wz::host::AntiPhishingConfig;
using wz::host::CultureRecord;
using wz::host::DnsEntry;
using wz::host::HostConfigError;
using wz::host::ParseHostConfig;
using wz::host::UrlDatabaseEntry;
using wz::host::UrlList;

// The message of the HostConfigError that parsing `json` throws, or "" when it throws none.
std::string ErrorOf(const std::string& json)
{
    try {
        ParseHostConfig(json, "host.json");
    } catch (const HostConfigError& error) {
        return error.what();
    }
    return {};
}

TEST(HostConfig, ReadsTheDnsTableInFileOrder)
{
    const auto config = ParseHostConfig(R"({
        "dns": {
            "www.example.org": ["192.0.2.10"],
            "example.com": ["192.0.2.1", "2001:db8::1"]
        }
    })",
                                        "host.json");
    EXPECT_THAT(config.dns, ElementsAre(DnsEntry{"www.example.org", {"192.0.2.10"}},
                                        DnsEntry{"example.com", {"192.0.2.1", "2001:db8::1"}}));
    EXPECT_THAT(ParseHostConfig("{}", "host.json").dns, IsEmpty()) << "a table left out is empty";
}

TEST(HostConfig, ReadsTheEnvironmentProcessesAndCultures)
{
    const auto config = ParseHostConfig(R"({
        "environment": {"ProductType": "Standard", "Folder": "C:\\Données"},
        "processes": [
            {"id": 500, "uniqueId": 5000, "image": "C:\\Windows\\shell.exe"},
            {"id": 4100, "uniqueId": 0, "image": "C:\\Browser\\browser.exe", "parent": 500,
             "commandLine": "browser.exe --new-window"}
        ],
        "cultures": {
            "C:\\Browser\\browser.exe": {"culture": 10, "locale": "ar-SA", "uiLocale": "ar-EG"},
            "C:\\Windows\\shell.exe": {"culture": 0}
        }
    })",
                                        "host.json");
    EXPECT_THAT(config.environment, ElementsAre(Pair(u"Folder", u"C:\\Données"), Pair(u"ProductType", u"Standard")));

    ASSERT_EQ(config.processes.size(), 2U);
    const wz::host::ProcessRecord& shell = config.processes[0];
    EXPECT_EQ(shell.processId, 500U);
    EXPECT_EQ(shell.uniqueId, 5000U);
    EXPECT_EQ(shell.imageFileName, u"C:\\Windows\\shell.exe");
    EXPECT_EQ(shell.parentProcessId, 0U) << "no parent";
    EXPECT_THAT(shell.commandLine, IsEmpty());
    const wz::host::ProcessRecord& browser = config.processes[1];
    EXPECT_EQ(browser.uniqueId, 0U);
    EXPECT_EQ(browser.parentProcessId, 500U);
    EXPECT_EQ(browser.commandLine, u"browser.exe --new-window");

    EXPECT_THAT(config.cultures, ElementsAre(Pair("C:\\Browser\\browser.exe", CultureRecord{10, "ar-SA", "ar-EG"}),
                                             Pair("C:\\Windows\\shell.exe", CultureRecord{0, "", ""})));
}

TEST(HostConfig, ReadsTheUsersOfProcessesAndTheSupportedProcesses)
{
    const auto config = ParseHostConfig(R"({
        "processes": [
            {"id": 500, "uniqueId": 5000, "image": "C:\\Windows\\shell.exe"},
            {"id": 4100, "uniqueId": 41000, "image": "C:\\Browser\\browser.exe", "sid": "S-1-5-21-7-1001"}
        ],
        "supportedProcesses": {
            "C:\\Browser\\browser.exe": {"type": 2, "major": 120, "revision": 6099, "build": 71},
            "C:\\Windows\\shell.exe": {"type": 9}
        }
    })",
                                        "host.json");
    ASSERT_EQ(config.processes.size(), 2U);
    EXPECT_THAT(config.processes[0].userSid, IsEmpty()) << "no user";
    EXPECT_THAT(config.processes[1].userSid,
                ElementsAre(1, 3, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 7, 0, 0, 0, 0xE9, 3, 0, 0));
    EXPECT_THAT(config.supportedProcesses,
                ElementsAre(wz::host::SupportedProcessEntry{u"C:\\Browser\\browser.exe", {2, 120, 0, 6099, 71}},
                            wz::host::SupportedProcessEntry{u"C:\\Windows\\shell.exe", {9, 0, 0, 0, 0}}));
}

// Anti-phishing's database is a table of its own, beside anti-malware's, read the same way; its
// settings are flags, false where left out.
TEST(HostConfig, ReadsTheAntiPhishingDatabaseAndSettings)
{
    const auto config = ParseHostConfig(R"({
        "phishingUrlDatabase": {
            "phishing.example.com": {"list": "black", "recordId": 2001, "stamp": 5},
            "http://www.example.com/login/": {"list": "white"}
        },
        "antiPhishing": {"useHeuristicAnalyzer": true, "sslFilterEnabled": true}
    })",
                                        "host.json");
    EXPECT_THAT(config.phishingUrlDatabase,
                ElementsAre(UrlDatabaseEntry{"phishing.example.com", UrlList::Black, true, 2001, 5},
                            UrlDatabaseEntry{"http://www.example.com/login/", UrlList::White, false, 0, 0}));
    EXPECT_THAT(config.urlDatabase, IsEmpty()) << "anti-malware's database is another table";
    EXPECT_EQ(config.antiPhishing, (AntiPhishingConfig{true, false, true}));
    EXPECT_EQ(ParseHostConfig(R"({"antiPhishing": {"acceptSilentHeuristicVerdicts": true}})", "host.json").antiPhishing,
              (AntiPhishingConfig{false, true, false}));

    for (const char* json : {"{}", R"({"antiPhishing": {}, "phishingUrlDatabase": {}})"}) {
        const auto defaults = ParseHostConfig(json, "host.json");
        EXPECT_EQ(defaults.antiPhishing, AntiPhishingConfig{}) << json;
        EXPECT_THAT(defaults.phishingUrlDatabase, IsEmpty()) << json;
    }
}

struct Unusable
{
    const char* name;
    const char* json;
    const char* message;

    friend void PrintTo(const Unusable& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class HostConfigErrors : public ::testing::TestWithParam<Unusable>
{};

TEST_P(HostConfigErrors, SayWhereAndWhat)
{
    EXPECT_EQ(ErrorOf(GetParam().json), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostConfigErrors,
    ::testing::Values(
        Unusable{"NoJson", "{\n  \"dns\": {\n    \"a\": [\"192.0.2.1\"],\n  }\n}", "host.json:4: syntax error"},
        Unusable{"Empty", "", "host.json:1: incomplete JSON"},
        Unusable{"NoObject", "[]", "host.json: expected an object of tables"},
        Unusable{"UnknownTable", R"({"dsn": {}})", "host.json: dsn: no such table"},
        Unusable{"DnsNoObject", R"({"dns": ["a"]})", "host.json: dns: expected an object of names"},
        Unusable{"EmptyName", R"({"dns": {"": ["192.0.2.1"]}})", "host.json: dns: a name is empty"},
        Unusable{"AddressNoList", R"({"dns": {"a.example.com": "192.0.2.1"}})",
                 "host.json: dns: a.example.com: expected a list of addresses"},
        Unusable{"NoAddress", R"({"dns": {"a.example.com": []}})",
                 "host.json: dns: a.example.com: expected a list of addresses"},
        Unusable{"AddressNoText", R"({"dns": {"a.example.com": ["192.0.2.1", 7]}})",
                 "host.json: dns: a.example.com: expected address texts"},
        Unusable{"EmptyAddress", R"({"dns": {"a.example.com": [""]}})",
                 "host.json: dns: a.example.com: an address is empty"},
        Unusable{"EnvironmentNoObject", R"({"environment": []})",
                 "host.json: environment: expected an object of variables"},
        Unusable{"EnvironmentEmptyName", R"({"environment": {"": "x"}})", "host.json: environment: a name is empty"},
        Unusable{"EnvironmentNoText", R"({"environment": {"ProductType": 1}})",
                 "host.json: environment: ProductType: expected a text"},
        Unusable{"ProcessesNoList", R"({"processes": {}})", "host.json: processes: expected a list of processes"},
        Unusable{"ProcessNoObject", R"({"processes": ["browser.exe"]})",
                 "host.json: processes: 1: expected an object of fields"},
        Unusable{"ProcessUnknownField", R"({"processes": [{"pid": 1}]})",
                 "host.json: processes: 1: pid: no such field"},
        Unusable{"ProcessNoId", R"({"processes": [{"uniqueId": 1, "image": "a.exe"}]})",
                 "host.json: processes: 1: needs an id other than 0"},
        Unusable{"ProcessIdTooLarge", R"({"processes": [{"id": 4294967296}]})",
                 "host.json: processes: 1: id: expected a number from 0 to 4294967295"},
        Unusable{"ProcessIdNegative", R"({"processes": [{"id": -1}]})",
                 "host.json: processes: 1: id: expected a number from 0 to 4294967295"},
        Unusable{"ProcessIdNoNumber", R"({"processes": [{"id": "1"}]})",
                 "host.json: processes: 1: id: expected a number from 0 to 4294967295"},
        Unusable{"ProcessNoUniqueId", R"({"processes": [{"id": 1, "image": "a.exe"}]})",
                 "host.json: processes: 1: needs a uniqueId"},
        Unusable{"ProcessNoImage", R"({"processes": [{"id": 1, "uniqueId": 1}]})",
                 "host.json: processes: 1: needs an image"},
        Unusable{"ProcessIdTaken",
                 R"({"processes": [{"id": 1, "uniqueId": 1, "image": "a.exe"},
                                                 {"id": 1, "uniqueId": 2, "image": "b.exe"}]})",
                 "host.json: processes: 2: the id 1 is taken"},
        Unusable{"ProcessUniqueIdTaken",
                 R"({"processes": [{"id": 1, "uniqueId": 7, "image": "a.exe"},
                                                 {"id": 2, "uniqueId": 7, "image": "b.exe"}]})",
                 "host.json: processes: 2: the uniqueId 7 is taken"},
        Unusable{"ProcessSidNoSid", R"({"processes": [{"id": 1, "uniqueId": 1, "image": "a.exe", "sid": "S-1"}]})",
                 "host.json: processes: 1: sid: expected the text form of a SID"},
        Unusable{"SupportedNoObject", R"({"supportedProcesses": []})",
                 "host.json: supportedProcesses: expected an object of image paths"},
        Unusable{"SupportedEmptyImage", R"({"supportedProcesses": {"": {"type": 2}}})",
                 "host.json: supportedProcesses: an image path is empty"},
        Unusable{"SupportedNoType", R"({"processes": [{"id": 1, "uniqueId": 1, "image": "a.exe"}],
                                        "supportedProcesses": {"a.exe": {"major": 2}}})",
                 "host.json: supportedProcesses: a.exe: needs a type"},
        Unusable{"SupportedVersionTooLarge", R"({"supportedProcesses": {"a.exe": {"type": 2, "major": 65536}}})",
                 "host.json: supportedProcesses: a.exe: major: expected a number from 0 to 65535"},
        Unusable{"SupportedUnknownField", R"({"supportedProcesses": {"a.exe": {"type": 2, "name": "x"}}})",
                 "host.json: supportedProcesses: a.exe: name: no such field"},
        Unusable{"SupportedNoSuchProcess", R"({"processes": [{"id": 1, "uniqueId": 1, "image": "a.exe"}],
                                              "supportedProcesses": {"b.exe": {"type": 2}}})",
                 "host.json: supportedProcesses: b.exe: no process has this image"},
        Unusable{"CulturesNoObject", R"({"cultures": []})", "host.json: cultures: expected an object of image paths"},
        Unusable{"CultureEmptyPath", R"({"cultures": {"": {"culture": 8}}})",
                 "host.json: cultures: an image path is empty"},
        Unusable{"CultureNoObject", R"({"cultures": {"a.exe": 8}})",
                 "host.json: cultures: a.exe: expected an object of fields"},
        Unusable{"CultureMissing", R"({"cultures": {"a.exe": {"locale": "en-US"}}})",
                 "host.json: cultures: a.exe: needs a culture"},
        Unusable{"CultureUnknownField", R"({"cultures": {"a.exe": {"culture": 8, "lang": "en"}}})",
                 "host.json: cultures: a.exe: lang: no such field"},
        Unusable{"CultureLocaleNoText", R"({"cultures": {"a.exe": {"culture": 8, "locale": 8}}})",
                 "host.json: cultures: a.exe: locale: expected a text"},
        Unusable{"AntiPhishingNoObject", R"({"antiPhishing": true})",
                 "host.json: antiPhishing: expected an object of settings"},
        Unusable{"AntiPhishingNoFlag", R"({"antiPhishing": {"useHeuristicAnalyzer": 1}})",
                 "host.json: antiPhishing: useHeuristicAnalyzer: expected true or false"},
        Unusable{"AntiPhishingFlagText", R"({"antiPhishing": {"sslFilterEnabled": "true"}})",
                 "host.json: antiPhishing: sslFilterEnabled: expected true or false"},
        Unusable{"AntiPhishingUnknownSetting", R"({"antiPhishing": {"acceptSilentVerdicts": true}})",
                 "host.json: antiPhishing: acceptSilentVerdicts: no such setting"},
        Unusable{"PhishingDatabaseNoObject", R"({"phishingUrlDatabase": []})",
                 "host.json: phishingUrlDatabase: expected an object of host names and URLs"},
        Unusable{"PhishingDatabaseWrongList", R"({"phishingUrlDatabase": {"a.example.com": {"list": "grey"}}})",
                 "host.json: phishingUrlDatabase: a.example.com: list: expected white or black"},
        Unusable{"PhishingDatabaseStampAlone",
                 R"({"phishingUrlDatabase": {"a.example.com": {"list": "black", "stamp": 1}}})",
                 "host.json: phishingUrlDatabase: a.example.com: needs both recordId and stamp"},
        Unusable{"PhishingDatabaseHostTwice",
                 R"({"phishingUrlDatabase": {"a.example.com": {"list": "black"}, "A.example.com": {"list": "white"}}})",
                 "host.json: phishingUrlDatabase: A.example.com: listed twice"},
        Unusable{"RefusedBlocksNoObject", R"({"refusedBlocks": []})",
                 "host.json: refusedBlocks: expected an object of features"},
        Unusable{"RefusedBlocksUnknownFeature", R"({"refusedBlocks": {"arenix": []}})",
                 "host.json: refusedBlocks: arenix: no such feature"},
        Unusable{"RefusedBlocksNoList", R"({"refusedBlocks": {"harmful": "a.example.com"}})",
                 "host.json: refusedBlocks: harmful: expected a list of domains"},
        Unusable{"RefusedBlocksUrl", R"({"refusedBlocks": {"adware": ["http://a.example.com/"]}})",
                 "host.json: refusedBlocks: adware: expected domain names"},
        Unusable{"RefusedBlocksHostTwice", R"({"refusedBlocks": {"adware": ["a.example.com", "A.example.com"]}})",
                 "host.json: refusedBlocks: adware: A.example.com: listed twice"},
        Unusable{"DntNoObject", R"({"dnt": []})", "host.json: dnt: expected an object of settings"},
        Unusable{"DntUnknownSetting", R"({"dnt": {"mode": 1}})", "host.json: dnt: mode: no such setting"},
        Unusable{"DntModeNoNumber", R"({"dnt": {"processingMode": "block"}})",
                 "host.json: dnt: processingMode: expected a number from 0 to 4294967295"},
        Unusable{"TrackingServiceUrl", R"({"dnt": {"trackingServices": {"http://t.example.net/": {}}}})",
                 "host.json: dnt: trackingServices: http://t.example.net/: expected a host name"},
        Unusable{"TrackingServiceTwice",
                 R"({"dnt": {"trackingServices": {"t.example.net": {"name": "T", "id": 1, "category": 2},
                                                  "T.example.net": {"name": "T", "id": 2, "category": 2}}}})",
                 "host.json: dnt: trackingServices: T.example.net: listed twice"},
        Unusable{"TrackingServiceNoId", R"({"dnt": {"trackingServices": {"t.example.net": {"name": "T"}}}})",
                 "host.json: dnt: trackingServices: t.example.net: needs a name and an ID"},
        Unusable{"TrackingServiceCategory0",
                 R"({"dnt": {"trackingServices": {"t.example.net": {"name": "T", "id": 1, "category": 0}}}})",
                 "host.json: dnt: trackingServices: t.example.net: needs a category from 1 to 4"},
        Unusable{"TrackingServiceCategory5",
                 R"({"dnt": {"trackingServices": {"t.example.net": {"name": "T", "id": 1, "category": 5}}}})",
                 "host.json: dnt: trackingServices: t.example.net: needs a category from 1 to 4"},
        Unusable{"TrackingServiceUnknownField",
                 R"({"dnt": {"trackingServices": {"t.example.net": {"name": "T", "id": 1, "uid": 1}}}})",
                 "host.json: dnt: trackingServices: t.example.net: uid: no such field"},
        Unusable{"TrackingServiceAtResponseNoFlag",
                 R"({"dnt": {"trackingServices": {"t.example.net": {"atResponse": 1}}}})",
                 "host.json: dnt: trackingServices: t.example.net: atResponse: expected true or false"},
        Unusable{"SiteKind0", R"({"dnt": {"siteKinds": {"p.example.com": 0}}})",
                 "host.json: dnt: siteKinds: p.example.com: needs a kind other than 0"},
        Unusable{"SiteKindTwice", R"({"dnt": {"siteKinds": {"p.example.com": 6, "P.EXAMPLE.com": 7}}})",
                 "host.json: dnt: siteKinds: P.EXAMPLE.com: listed twice"},
        Unusable{"SiteKindEmptyName", R"({"dnt": {"siteKinds": {"": 6}}})",
                 "host.json: dnt: siteKinds: a name is empty"},
        Unusable{"ProxyHostsNoObject", R"({"proxyHosts": ["a.example.com"]})",
                 "host.json: proxyHosts: expected an object of names"},
        Unusable{"ProxyHostEmptyName", R"({"proxyHosts": {"": "127.0.0.1"}})",
                 "host.json: proxyHosts: a name is empty"},
        Unusable{"ProxyHostUrl", R"({"proxyHosts": {"http://a.example.com/": "127.0.0.1"}})",
                 "host.json: proxyHosts: http://a.example.com/: expected a host name"},
        Unusable{"ProxyHostTwice", R"({"proxyHosts": {"a.example.com": "127.0.0.1", "A.Example.com": "::1"}})",
                 "host.json: proxyHosts: A.Example.com: listed twice"},
        Unusable{"ProxyHostNoText", R"({"proxyHosts": {"a.example.com": 8080}})",
                 "host.json: proxyHosts: a.example.com: expected a text"},
        Unusable{"ProxyHostName", R"({"proxyHosts": {"a.example.com": "localhost:8080"}})",
                 "host.json: proxyHosts: a.example.com: expected an IPv4 or IPv6 address"},
        Unusable{"ProxyHostNoAddress", R"({"proxyHosts": {"a.example.com": ":8080"}})",
                 "host.json: proxyHosts: a.example.com: expected an IPv4 or IPv6 address"},
        Unusable{"ProxyHostIpv4OutOfRange", R"({"proxyHosts": {"a.example.com": "127.0.0.256"}})",
                 "host.json: proxyHosts: a.example.com: expected an IPv4 or IPv6 address"},
        Unusable{"ProxyHostIpv6Unclosed", R"({"proxyHosts": {"a.example.com": "[::1:8080"}})",
                 "host.json: proxyHosts: a.example.com: expected an IPv4 or IPv6 address"},
        Unusable{"ProxyHostIpv6AfterBracket", R"({"proxyHosts": {"a.example.com": "[::1]8080"}})",
                 "host.json: proxyHosts: a.example.com: expected an IPv4 or IPv6 address"},
        Unusable{"ProxyHostIpv4InBrackets", R"({"proxyHosts": {"a.example.com": "[127.0.0.1]:80"}})",
                 "host.json: proxyHosts: a.example.com: expected an IPv4 or IPv6 address"},
        Unusable{"ProxyHostIpv6Bad", R"({"proxyHosts": {"a.example.com": "1::2::3"}})",
                 "host.json: proxyHosts: a.example.com: expected an IPv4 or IPv6 address"},
        Unusable{"ProxyHostPort0", R"({"proxyHosts": {"a.example.com": "127.0.0.1:0"}})",
                 "host.json: proxyHosts: a.example.com: expected a port from 1 to 65535"},
        Unusable{"ProxyHostPortTooLarge", R"({"proxyHosts": {"a.example.com": "[::1]:65536"}})",
                 "host.json: proxyHosts: a.example.com: expected a port from 1 to 65535"},
        Unusable{"ProxyHostPortEmpty", R"({"proxyHosts": {"a.example.com": "127.0.0.1:"}})",
                 "host.json: proxyHosts: a.example.com: expected a port from 1 to 65535"},
        Unusable{"ProxyHostPortNoNumber", R"({"proxyHosts": {"a.example.com": "127.0.0.1:+80"}})",
                 "host.json: proxyHosts: a.example.com: expected a port from 1 to 65535"}),
    [](const ::testing::TestParamInfo<Unusable>& test) { return test.param.name; });

// Each approver of a category blocker refuses the host names listed for its feature.
TEST(HostConfig, ReadsTheRefusedBlocksOfEachFeature)
{
    const auto config = ParseHostConfig(R"({
        "refusedBlocks": {"harmful": ["harmful.example.com", "shop.example.com"], "adware": ["adware.example.com"]}
    })",
                                        "host.json");
    EXPECT_EQ(config.refusedBlocks,
              (wz::host::RefusedBlocks{{"harmful.example.com", "shop.example.com"}, {"adware.example.com"}}));
    EXPECT_EQ(ParseHostConfig(R"({"refusedBlocks": {"adware": []}})", "host.json").refusedBlocks,
              wz::host::RefusedBlocks{})
        << "a feature left out refuses nothing";
}

// The tracking-protection engine's services and the site classifier's kinds, in file order, and
// the task's first processing mode.
TEST(HostConfig, ReadsTheDoNotTrackTables)
{
    const auto config = ParseHostConfig(R"({"dnt": {
        "processingMode": 1,
        "trackingServices": {
            "t.example.net": {"name": "T\u00e9", "id": 7, "category": 2},
            "p.example.net": {"name": "P", "id": 9, "category": 4, "atResponse": true}
        },
        "siteKinds": {"partner.example.com": 6, "legacy.example.com": 7}
    }})",
                                        "host.json");
    using wz::dnt_engine::TrackingServiceCategory;
    EXPECT_EQ(config.dnt.processingMode, 1U);
    EXPECT_THAT(
        config.dnt.trackingServices,
        ElementsAre(wz::host::TrackingServiceEntry{"t.example.net", "T\xC3\xA9", 7,
                                                   TrackingServiceCategory::WebAnalytics, false},
                    wz::host::TrackingServiceEntry{"p.example.net", "P", 9, TrackingServiceCategory::WebBug, true}));
    EXPECT_THAT(config.dnt.siteKinds, ElementsAre(wz::host::DntSiteKindEntry{"partner.example.com", 6},
                                                  wz::host::DntSiteKindEntry{"legacy.example.com", 7}));
    EXPECT_EQ(ParseHostConfig("{}", "host.json").dnt, wz::host::DntConfig{})
        << "left out: no tables, and the task's default mode, 2";
}

// Each name with an address of either family, its port where one is given, in file order.
TEST(HostConfig, ReadsTheProxyHostsWithTheirPorts)
{
    const auto config = ParseHostConfig(R"({"proxyHosts": {
        "www.example.org": "127.0.0.1:8080",
        "example.net": "[::1]:65535",
        "x.example.com": "127.0.0.1",
        "y.example.com": "::1",
        "z.example.com": "[fe80::1%1]"
    }})",
                                        "host.json");
    using wz::host::ProxyHost;
    EXPECT_THAT(config.proxyHosts,
                ElementsAre(ProxyHost{"www.example.org", "127.0.0.1", 8080}, ProxyHost{"example.net", "::1", 65535},
                            ProxyHost{"x.example.com", "127.0.0.1", 0}, ProxyHost{"y.example.com", "::1", 0},
                            ProxyHost{"z.example.com", "fe80::1%1", 0}));
    EXPECT_THAT(ParseHostConfig("{}", "host.json").proxyHosts, IsEmpty());
}

// The samples that Do Not Track counts on: tracker.example.net is a web-analytics service blocked
// on its request, the sample settings block, and the client of check is a browser of type 8.
TEST(ShippedHostConfig, GivesDoNotTrackItsSampleTrackerBlockModeAndABrowserOfType8)
{
    const auto config =
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName);
    EXPECT_EQ(config.dnt.processingMode, 1U);
    const auto tracker =
        std::find_if(config.dnt.trackingServices.begin(), config.dnt.trackingServices.end(),
                     [](const wz::host::TrackingServiceEntry& entry) { return entry.host == "tracker.example.net"; });
    ASSERT_NE(tracker, config.dnt.trackingServices.end());
    EXPECT_EQ(tracker->category, wz::dnt_engine::TrackingServiceCategory::WebAnalytics);
    EXPECT_FALSE(tracker->atResponse);
    const auto browser = std::find_if(config.supportedProcesses.begin(), config.supportedProcesses.end(),
                                      [](const wz::host::SupportedProcessEntry& entry) {
                                          return entry.image.ends_with(u"Example Browser\\browser.exe");
                                      });
    ASSERT_NE(browser, config.supportedProcesses.end());
    EXPECT_EQ(browser->browser.type, 8U);
}

// The samples that the category blockers count on: each of the four sample sites has its
// category in the cloud, the product's region is Japan, so that the web site blocker has its
// prohibited category, and no block is refused.
TEST(ShippedHostConfig, GivesEachCategoryBlockerItsSampleSiteAndARegionWithProhibitedSites)
{
    const auto config =
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName);
    const auto categoriesOf = [&](const std::string& host) {
        const auto entry = std::find_if(config.cloud.begin(), config.cloud.end(),
                                        [&](const wz::host::UrlInfoEntry& listed) { return listed.host == host; });
        return entry == config.cloud.end() ? std::vector<std::uint16_t>{} : entry->categories;
    };
    EXPECT_THAT(categoriesOf("prohibited.example.com"), ElementsAre(21));
    EXPECT_THAT(categoriesOf("harmful.example.com"), ElementsAre(114));
    EXPECT_THAT(categoriesOf("adware.example.com"), ElementsAre(112));
    EXPECT_THAT(categoriesOf("arenix.example.com"), ElementsAre(130));
    EXPECT_THAT(categoriesOf("www.example.org"), IsEmpty());
    EXPECT_THAT(config.environment, Contains(Pair(u"ProductRegion", u"jp")));
    EXPECT_EQ(config.refusedBlocks, wz::host::RefusedBlocks{});
}

// The samples that the anti-phishing tests through the module count on: the database lists
// phishing.example.com alone, the engine's silent verdicts do not block, and TLS to suspected
// domains is decoded.
TEST(ShippedHostConfig, ListsThePhishingSampleAndLeavesSilentVerdictsUnaccepted)
{
    const auto config =
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName);
    ASSERT_THAT(config.phishingUrlDatabase,
                ElementsAre(::testing::Field(&UrlDatabaseEntry::key, "phishing.example.com")));
    EXPECT_EQ(config.phishingUrlDatabase.front().list, UrlList::Black);
    EXPECT_EQ(config.antiPhishing, (AntiPhishingConfig{true, false, true}));
    EXPECT_THAT(config.suspiciousDomains.domains, Contains("phishing.example.com"));
}

class HostConfigFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder =
            std::filesystem::temp_directory_path() / ("wz_host_config_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path Write(const std::string& content) const
    {
        const auto file = m_folder / wz::host::HostConfigFileName;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    std::filesystem::path m_folder;
};

// The data folder's own host.json: usable, with sample names only, and with the answers that the
// tests through the module count on.
TEST(ShippedHostConfig, LoadsWithSampleNamesOnly)
{
    const auto config =
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName);
    ASSERT_THAT(config.dns, Not(IsEmpty()));
    for (const DnsEntry& entry : config.dns) {
        EXPECT_THAT(entry.name, wz::test::MatchesPattern("([a-z0-9-]+\\.)*example\\.(com|net|org)"))
            << "sample data names example.com, example.net and example.org only";
    }
    EXPECT_THAT(config.dns, Contains(DnsEntry{"www.example.org", {"192.0.2.10"}}));
}

// The proxy of wz_host sends every sample name of the DNS table, and only sample names, to the
// origin that the README starts on loopback.
TEST(ShippedHostConfig, SendsEverySampleNameToTheOriginOnLoopback)
{
    const auto config =
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName);
    for (const DnsEntry& entry : config.dns) {
        EXPECT_THAT(config.proxyHosts, Contains(wz::host::ProxyHost{entry.name, "127.0.0.1", 8080})) << entry.name;
    }
    EXPECT_EQ(config.proxyHosts.size(), config.dns.size());
}

// wz_host check asks from the first process that has a culture, as a supported browser of a user.
TEST(ShippedHostConfig, HasTheClientOfCheckASupportedBrowserWithAUser)
{
    const auto config =
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName);
    const auto client =
        std::find_if(config.processes.begin(), config.processes.end(), [&](const wz::host::ProcessRecord& process) {
            return std::any_of(config.cultures.begin(), config.cultures.end(), [&](const auto& culture) {
                return std::u16string(culture.first.begin(), culture.first.end()) == process.imageFileName;
            });
        });
    ASSERT_NE(client, config.processes.end());
    EXPECT_THAT(client->userSid, Not(IsEmpty()));
    EXPECT_TRUE(std::any_of(
        config.supportedProcesses.begin(), config.supportedProcesses.end(),
        [&](const wz::host::SupportedProcessEntry& entry) { return entry.image == client->imageFileName; }));
}

TEST_F(HostConfigFile, IsReadWhole)
{
    const auto file = Write(R"({"dns": {"www.example.org": ["192.0.2.10"]}})");
    EXPECT_THAT(wz::host::LoadHostConfig(file).dns, ElementsAre(DnsEntry{"www.example.org", {"192.0.2.10"}}));
}

TEST_F(HostConfigFile, NamesItselfInItsErrors)
{
    const auto file = Write("{\"dns\": 1}");
    EXPECT_THROW(
        {
            try {
                wz::host::LoadHostConfig(file);
            } catch (const HostConfigError& error) {
                EXPECT_EQ(error.what(), file.string() + ": dns: expected an object of names");
                throw;
            }
        },
        HostConfigError);

    const auto missing = m_folder / "missing.json";
    EXPECT_THROW(
        {
            try {
                wz::host::LoadHostConfig(missing);
            } catch (const HostConfigError& error) {
                EXPECT_EQ(error.what(), missing.string() + ": cannot be opened");
                throw;
            }
        },
        HostConfigError);
}

} // namespace
