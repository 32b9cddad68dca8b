// The host's settings file, host.json: its tables and every way it can be unusable.
#include "host/host_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using wz::host::DnsEntry;
using wz::host::HostConfigError;
using wz::host::ParseHostConfig;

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
    ::testing::Values(Unusable{"NoJson", "{\n  \"dns\": {\n    \"a\": [\"192.0.2.1\"],\n  }\n}",
                               "host.json:4: syntax error"},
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
                               "host.json: dns: a.example.com: an address is empty"}),
    [](const ::testing::TestParamInfo<Unusable>& test) { return test.param.name; });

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
        EXPECT_THAT(entry.name, MatchesRegex("([a-z0-9-]+\\.)*example\\.(com|net|org)"))
            << "sample data names example.com, example.net and example.org only";
    }
    EXPECT_THAT(config.dns, Contains(DnsEntry{"www.example.org", {"192.0.2.10"}}));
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
