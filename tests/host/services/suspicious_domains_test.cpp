// The host's suspicious-domain database and its table in host.json: which domains it suspects,
// what it says of itself, how a test makes it fail, and how the table can be unusable.
#include "host/host_config.h"
#include "host/suspicious_domains.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using wz::host::SuspiciousDomains;
using wz::host::SuspiciousDomainTable;

// A database built from a list of domains and a stamp is asked through Ask, which prefills the
// outputs so that untouched ones can be told from filled ones. The later tests parse the same kind
// of table out of host.json text and compare it, or compare the whole error message when the table
// is unusable. The last test loads the configuration file from the host's data folder, so it also
// depends on that file's contents.
constexpr std::uint64_t Stamp = 133485408000000000;
constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);

struct Answer
{
    oxa::result_t code;
    std::uint8_t isSuspected;
    antiphishing::SuspiciousDomainInfo info;
};

Answer Ask(SuspiciousDomains& database, const char* domain)
{
    // A lookup answers 0 or 1 as the flag, so a 7 afterwards means that it was not written; the 9s
    // mark the info fields in the same way.
    Answer answer{oxa::result::Ok, 7, {9, 9, 9}};
    answer.code = database.IsSuspected(oxa::string8_t(domain), &answer.isSuspected, &answer.info);
    return answer;
}

TEST(SuspiciousDomainDatabase, SuspectsTheListedDomainsWhateverTheirCase)
{
    SuspiciousDomains database({{"phishing.example.com", "cloud-phishing.example.com"}, Stamp});
    struct Case
    {
        const char* domain;
        std::uint8_t suspected;
    };
    for (const Case& testCase :
         {Case{"phishing.example.com", 1}, Case{"PHISHING.Example.com", 1}, Case{"cloud-phishing.example.com", 1},
          Case{"www.phishing.example.com", 0}, Case{"example.com", 0}, Case{"", 0}}) {
        SCOPED_TRACE(testCase.domain);
        const Answer answer = Ask(database, testCase.domain);
        EXPECT_EQ(answer.code, oxa::result::Ok);
        EXPECT_EQ(answer.isSuspected, testCase.suspected);
        EXPECT_EQ(answer.info.reserved, 0U);
        // The stamp and the record count describe the database, so they are filled for unsuspected
        // domains as well.
        EXPECT_EQ(answer.info.dbTimestamp, Stamp);
        EXPECT_EQ(answer.info.dbRecordsCount, 2U);
    }
}

TEST(SuspiciousDomainDatabase, KeepsTheDomainsAskedAndFailsWhenTold)
{
    SuspiciousDomains database({{"phishing.example.com"}, Stamp});
    database.Fail(HostFailure);
    const Answer failed = Ask(database, "phishing.example.com");
    EXPECT_EQ(failed.code, HostFailure);
    EXPECT_EQ(failed.isSuspected, 7) << "a failed lookup fills nothing";
    // Setting Ok ends the told failure.
    database.Fail(oxa::result::Ok);
    EXPECT_EQ(Ask(database, "www.example.org").code, oxa::result::Ok);

    // The lookup that failed is on the list too, so a domain is noted whatever the answer was.
    EXPECT_THAT(database.AskedDomains(), ElementsAre("phishing.example.com", "www.example.org"));
    // Stops the noting but does not clear the list: example.net is answered and left out, while
    // the two earlier names stay.
    database.KeepRecords(false);
    EXPECT_EQ(Ask(database, "example.net").code, oxa::result::Ok);
    EXPECT_THAT(database.AskedDomains(), ElementsAre("phishing.example.com", "www.example.org"));

    std::uint8_t isSuspected = 0;
    antiphishing::SuspiciousDomainInfo info;
    // Both outputs are required; leaving out either one is refused.
    EXPECT_EQ(database.IsSuspected(oxa::string8_t("example.net"), nullptr, &info), oxa::result::InvalidArgument);
    EXPECT_EQ(database.IsSuspected(oxa::string8_t("example.net"), &isSuspected, nullptr), oxa::result::InvalidArgument);
}

TEST(SuspiciousDomainTableInConfig, IsReadWithItsStamp)
{
    const auto config = wz::host::ParseHostConfig(
        R"({"suspiciousDomains": {"domains": ["phishing.example.com", "example.net"], "stamp": 42}})", "host.json");
    EXPECT_EQ(config.suspiciousDomains, (SuspiciousDomainTable{{"phishing.example.com", "example.net"}, 42}));
    // A configuration without the table is valid and gives a default one.
    EXPECT_EQ(wz::host::ParseHostConfig("{}", "host.json").suspiciousDomains, SuspiciousDomainTable{});
}

TEST(SuspiciousDomainTableInConfig, SaysWhereItIsUnusable)
{
    struct Case
    {
        const char* json;
        const char* error;
    };
    // The messages lead from the file through the table to the field. Duplicates are found without
    // regard to case, as in lookups, and named in the spelling of the second entry. The upper
    // limit of the stamp is the largest 64-bit unsigned value, and an unknown field is refused
    // instead of skipped.
    for (const Case& testCase : {
             Case{R"({"suspiciousDomains": []})",
                  "host.json: suspiciousDomains: expected an object of domains and a stamp"},
             Case{R"({"suspiciousDomains": {"domains": "example.net"}})",
                  "host.json: suspiciousDomains: domains: expected a list of domains"},
             Case{R"({"suspiciousDomains": {"domains": [""]}})",
                  "host.json: suspiciousDomains: domains: expected domain names"},
             Case{R"({"suspiciousDomains": {"domains": ["example.net/x"]}})",
                  "host.json: suspiciousDomains: domains: expected domain names"},
             Case{R"({"suspiciousDomains": {"domains": [7]}})",
                  "host.json: suspiciousDomains: domains: expected a text"},
             Case{R"({"suspiciousDomains": {"domains": ["example.net", "EXAMPLE.net"]}})",
                  "host.json: suspiciousDomains: domains: EXAMPLE.net: listed twice"},
             Case{R"({"suspiciousDomains": {"stamp": -1}})",
                  "host.json: suspiciousDomains: stamp: expected a number from 0 to 18446744073709551615"},
             Case{R"({"suspiciousDomains": {"domain": []}})", "host.json: suspiciousDomains: domain: no such field"},
         }) {
        SCOPED_TRACE(testCase.json);
        try {
            wz::host::ParseHostConfig(testCase.json, "host.json");
            // Reached only when no exception came; it is not fatal, so the remaining cases still
            // run.
            ADD_FAILURE() << "parsed";
        } catch (const wz::host::HostConfigError& error) {
            // Made a string so that the texts are compared, not the two pointers.
            EXPECT_EQ(std::string(error.what()), testCase.error);
        }
    }
}

// wz_host check decodes the sample phishing sites.
TEST(SuspiciousDomainTableInConfig, ShipsTheSamplePhishingSites)
{
    // Reads the real data file, so removing phishing.example.com from it, or setting its stamp to
    // 0, fails this test.
    const auto config =
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName);
    EXPECT_THAT(config.suspiciousDomains.domains, Contains("phishing.example.com"));
    EXPECT_NE(config.suspiciousDomains.stamp, 0U);
    EXPECT_THAT(config.suspiciousDomains.domains, Not(Contains("www.example.org")));
}

} // namespace
