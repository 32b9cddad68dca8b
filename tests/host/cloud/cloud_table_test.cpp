// The "cloud" table of host.json: its entries, every way it can be unusable, and the sample data.
#include "host/host_config.h"
#include "host/url_info_service.h"
#include "tests/support/pattern_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using wz::host::HostConfigError;
using wz::host::ParseHostConfig;
using wz::host::UrlInfoEntry;
namespace verdict = pnx::qmr4urls::verdict;

// The sample host must carry this category; the parser test above the sample data uses the same
// number in its JSON.
constexpr std::uint16_t AdwareCategory = 112;

// Returns the parser's message, or an empty string when the JSON is accepted. Every expected
// message in the table is non-empty, so accepted JSON shows up as a mismatch. Exceptions of other
// types are not caught and fail the test by themselves.
std::string ErrorOf(const std::string& json)
{
    try {
        ParseHostConfig(json, "host.json");
    } catch (const HostConfigError& error) {
        return error.what();
    }
    return {};
}

// The names are not in alphabetical order, so a table sorted on the way would fail. The last entry
// puts its categories before its verdict: the order of fields inside an entry is free.
TEST(HostCloudTable, ReadsEachHostWithItsAnswerInFileOrder)
{
    const auto config = ParseHostConfig(R"({
        "cloud": {
            "malware.example.com": {"verdict": 2, "categories": [], "phishing": false, "malware": true},
            "www.example.org": {"verdict": 1},
            "adware.example.com": {"categories": [112, 0, 65535], "verdict": 0, "phishing": true}
        }
    })",
                                        "host.json");
    EXPECT_THAT(config.cloud,
                ElementsAre(UrlInfoEntry{"malware.example.com", verdict::Bad, {}, false, true},
                            UrlInfoEntry{"www.example.org", verdict::Good, {}, false, false},
                            UrlInfoEntry{"adware.example.com", verdict::Unknown, {112, 0, 65535}, true, false}));
    EXPECT_THAT(ParseHostConfig(R"({"dns": {}})", "host.json").cloud, IsEmpty()) << "a table left out is empty";
}

struct Unusable
{
    const char* name;
    const char* json;
    const char* message;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure,
    // in place of the raw value of the struct.
    friend void PrintTo(const Unusable& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class HostCloudTableErrors : public ::testing::TestWithParam<Unusable>
{};

// Compares the whole message, so the path to the fault (file, table, host, field) is fixed as
// firmly as its wording.
TEST_P(HostCloudTableErrors, SayWhereAndWhat)
{
    EXPECT_EQ(ErrorOf(GetParam().json), GetParam().message);
}

// The limits are tried one step outside: 256 for a verdict, 65536 and -1 for a category. [1,
// 65536] shows that one bad item spoils a list that starts well. A flag must be a real boolean, so
// 1 is refused, and an unknown field is an error, which catches a misspelt "phishing". Names are
// compared without regard to case: A.Example.COM repeats a.example.com, and the message quotes the
// later spelling.
INSTANTIATE_TEST_SUITE_P(
    Table, HostCloudTableErrors,
    ::testing::Values(
        Unusable{"NoObject", R"({"cloud": ["a.example.com"]})", "host.json: cloud: expected an object of names"},
        Unusable{"EmptyName", R"({"cloud": {"": {"verdict": 0}}})", "host.json: cloud: a name is empty"},
        Unusable{"EntryNoObject", R"({"cloud": {"a.example.com": 2}})",
                 "host.json: cloud: a.example.com: expected an object of fields"},
        Unusable{"NoVerdict", R"({"cloud": {"a.example.com": {"malware": true}}})",
                 "host.json: cloud: a.example.com: needs a verdict"},
        Unusable{"VerdictTooLarge", R"({"cloud": {"a.example.com": {"verdict": 256}}})",
                 "host.json: cloud: a.example.com: verdict: expected a number from 0 to 255"},
        Unusable{"VerdictNoNumber", R"({"cloud": {"a.example.com": {"verdict": "bad"}}})",
                 "host.json: cloud: a.example.com: verdict: expected a number from 0 to 255"},
        Unusable{"CategoriesNoList", R"({"cloud": {"a.example.com": {"verdict": 0, "categories": 112}}})",
                 "host.json: cloud: a.example.com: categories: expected a list of categories"},
        Unusable{"CategoryTooLarge", R"({"cloud": {"a.example.com": {"verdict": 0, "categories": [1, 65536]}}})",
                 "host.json: cloud: a.example.com: categories: expected a number from 0 to 65535"},
        Unusable{"CategoryNegative", R"({"cloud": {"a.example.com": {"verdict": 0, "categories": [-1]}}})",
                 "host.json: cloud: a.example.com: categories: expected a number from 0 to 65535"},
        Unusable{"FlagNoBool", R"({"cloud": {"a.example.com": {"verdict": 2, "malware": 1}}})",
                 "host.json: cloud: a.example.com: malware: expected true or false"},
        Unusable{"PhishingNoBool", R"({"cloud": {"a.example.com": {"verdict": 2, "phishing": "yes"}}})",
                 "host.json: cloud: a.example.com: phishing: expected true or false"},
        Unusable{"UnknownField", R"({"cloud": {"a.example.com": {"verdict": 2, "fishing": true}}})",
                 "host.json: cloud: a.example.com: fishing: no such field"},
        Unusable{"ListedTwice", R"({"cloud": {"a.example.com": {"verdict": 2}, "A.Example.COM": {"verdict": 1}}})",
                 "host.json: cloud: A.Example.COM: listed twice"}),
    [](const ::testing::TestParamInfo<Unusable>& test) { return test.param.name; });

// Looks for an exact, case-sensitive match and returns null when there is none. The pointer goes
// into the table passed in, so that table must outlive it and stay unchanged while it is used.
const UrlInfoEntry* Find(const wz::host::UrlInfoTable& table, const std::string& host)
{
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const UrlInfoEntry& entry) { return entry.host == host; });
    return found == table.end() ? nullptr : &*found;
}

// The data folder's own host.json: sample names only, and the answers that the tests through the
// module count on.
TEST(ShippedCloudTable, RatesTheSampleHosts)
{
    // Takes the table by value: the loaded configuration is a temporary that is gone after this
    // statement.
    const auto table =
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName).cloud;
    // Keeps real names out of the sample data. Any number of lower-case labels may stand before
    // example.com, example.net or example.org, so cloud-malware.example.com passes and so would
    // example.com itself, but a name with capitals would not.
    for (const UrlInfoEntry& entry : table) {
        EXPECT_THAT(entry.host, wz::test::MatchesPattern("([a-z0-9-]+\\.)*example\\.(com|net|org)"));
    }
    EXPECT_THAT(table, Contains(UrlInfoEntry{"www.example.org", verdict::Good, {}, false, false}));
    // Whole entries are compared, so these hosts must be Bad for malware alone, with no category
    // and no phishing flag. The phishing hosts below are the mirror image.
    for (const char* host : {"malware.example.com", "cloud-malware.example.com"}) {
        EXPECT_THAT(table, Contains(UrlInfoEntry{host, verdict::Bad, {}, false, true})) << host;
    }
    for (const char* host : {"phishing.example.com", "cloud-phishing.example.com"}) {
        EXPECT_THAT(table, Contains(UrlInfoEntry{host, verdict::Bad, {}, true, false})) << host;
    }
    const UrlInfoEntry* adware = Find(table, "adware.example.com");
    // Ends the test before the null pointer would be used below.
    ASSERT_NE(adware, nullptr);
    // Looser than the checks above: other categories may stand beside this one, and any verdict
    // but Bad will do, so that the category and not the verdict marks the host.
    EXPECT_THAT(adware->categories, Contains(AdwareCategory));
    EXPECT_THAT(adware->verdict, Not(verdict::Bad));
}

} // namespace
