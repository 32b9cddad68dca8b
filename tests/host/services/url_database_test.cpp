// The host's URL database: what it answers from its table, the "urlDatabase" table of host.json
// with every way it can be unusable, the sample data, and the locator of its component's own.
#include "antimalware/url_matching_database.h"
#include "host/core_services.h"
#include "host/host_config.h"
#include "host/service_locator.h"
#include "host/url_database.h"
#include "oxa/result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

using antimalware::UrlMatchResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::HostConfigError;
using wz::host::ParseHostConfig;
using wz::host::UrlDatabase;
using wz::host::UrlDatabaseCall;
using wz::host::UrlDatabaseEntry;
using wz::host::UrlList;

constexpr std::uint32_t NotListed = 1;
constexpr std::uint32_t White = 2;
constexpr std::uint32_t Black = 3;
constexpr std::uint64_t Stamp = 133485408000000000;
// What a call must leave alone: the component fills the record with these before it asks.
constexpr UrlMatchResult Untouched{0x5A, 0x5B, 0x1111, 0x2222, true};

wz::host::UrlDatabaseTable Entries()
{
    return {
        {"malware.example.com", UrlList::Black, true, 1001, Stamp},
        {"www.example.com", UrlList::White, false, 0, 0},
        {"http://www.example.com/bad/", UrlList::Black, true, 1002, Stamp + 1},
    };
}

struct Match
{
    const char* url;
    std::uint32_t verdict;
    bool hasDetail;
    std::uint64_t recordId;
    std::uint64_t stamp;

    friend void PrintTo(const Match& match, std::ostream* out)
    {
        *out << match.url;
    }
};

class HostUrlDatabase : public ::testing::TestWithParam<Match>
{};

TEST_P(HostUrlDatabase, AnswersByWholeUrlThenByHost)
{
    UrlDatabase database(Entries());
    const Match& expected = GetParam();
    UrlMatchResult result = Untouched;

    ASSERT_EQ(database.MatchUrl(expected.url, &result), oxa::result::Ok);

    EXPECT_EQ(result.verdict, expected.verdict);
    EXPECT_EQ(result.hasDetail, expected.hasDetail);
    EXPECT_EQ(result.reserved, Untouched.reserved);
    EXPECT_EQ(result.recordId, expected.hasDetail ? expected.recordId : Untouched.recordId);
    EXPECT_EQ(result.dbStamp, expected.hasDetail ? expected.stamp : Untouched.dbStamp);
}

INSTANTIATE_TEST_SUITE_P(Table, HostUrlDatabase,
                         ::testing::Values(Match{"http://malware.example.com/", Black, true, 1001, Stamp},
                                           Match{"https://MALWARE.example.com/any/path?q", Black, true, 1001, Stamp},
                                           Match{"http://sub.malware.example.com/", NotListed, false, 0, 0},
                                           Match{"http://www.example.com/", White, false, 0, 0},
                                           Match{"http://www.example.com/bad/", Black, true, 1002, Stamp + 1},
                                           Match{"http://www.example.com/bad/more", White, false, 0, 0},
                                           Match{"http://www.example.org/", NotListed, false, 0, 0},
                                           Match{"malware.example.com", Black, true, 1001, Stamp},
                                           Match{"", NotListed, false, 0, 0}));

TEST(HostUrlDatabaseCalls, FailAsToldRecordWhatWasAskedAndTellTheNewestStamp)
{
    UrlDatabase database(Entries());
    UrlMatchResult result = Untouched;
    database.Fail(UrlDatabaseCall::MatchUrl, oxa::result::InvalidState);
    EXPECT_EQ(database.MatchUrl("http://malware.example.com/", &result), oxa::result::InvalidState);
    EXPECT_EQ(result.verdict, Untouched.verdict);
    database.Fail(UrlDatabaseCall::MatchUrl, oxa::result::Ok);
    EXPECT_EQ(database.MatchUrl("http://www.example.org/", &result), oxa::result::Ok);
    EXPECT_EQ(database.MatchUrl(nullptr, &result), oxa::result::InvalidArgument);
    EXPECT_EQ(database.MatchUrl("http://www.example.org/", nullptr), oxa::result::InvalidArgument);
    EXPECT_THAT(database.AskedUrls(), ElementsAre("http://malware.example.com/", "http://www.example.org/"));

    antimalware::DatabaseInfo info;
    ASSERT_EQ(database.GetDatabaseInfo(&info), oxa::result::Ok);
    const antimalware::DatabaseInfo expected{{0x01, 0xC0, 0x89, 0x76, 0x45, 0x3C, 0xDA, 0x01, 3}};
    EXPECT_THAT(info.bytes, ::testing::ElementsAreArray(expected.bytes)) << "stamp + 1, then three entries";
    database.Fail(UrlDatabaseCall::GetDatabaseInfo, oxa::result::AccessDenied);
    antimalware::DatabaseInfo untouched{{7}};
    EXPECT_EQ(database.GetDatabaseInfo(&untouched), oxa::result::AccessDenied);
    EXPECT_EQ(untouched.bytes[0], 7);
}

TEST(HostUrlDatabaseTable, ReadsEachHostOrUrlWithItsListInFileOrder)
{
    const auto config = ParseHostConfig(R"({
        "urlDatabase": {
            "malware.example.com": {"list": "black", "recordId": 1001, "stamp": 133485408000000000},
            "http://www.example.com/bad/": {"stamp": 5, "list": "white", "recordId": 0},
            "www.example.com": {"list": "white"}
        }
    })",
                                        "host.json");
    EXPECT_THAT(config.urlDatabase,
                ElementsAre(UrlDatabaseEntry{"malware.example.com", UrlList::Black, true, 1001, Stamp},
                            UrlDatabaseEntry{"http://www.example.com/bad/", UrlList::White, true, 0, 5},
                            UrlDatabaseEntry{"www.example.com", UrlList::White, false, 0, 0}));
    EXPECT_THAT(ParseHostConfig("{}", "host.json").urlDatabase, IsEmpty());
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

class HostUrlDatabaseTableErrors : public ::testing::TestWithParam<Unusable>
{};

TEST_P(HostUrlDatabaseTableErrors, SayWhereAndWhat)
{
    std::string message;
    try {
        ParseHostConfig(GetParam().json, "host.json");
    } catch (const HostConfigError& error) {
        message = error.what();
    }
    EXPECT_EQ(message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostUrlDatabaseTableErrors,
    ::testing::Values(
        Unusable{"NoObject", R"({"urlDatabase": []})",
                 "host.json: urlDatabase: expected an object of host names and URLs"},
        Unusable{"EmptyKey", R"({"urlDatabase": {"": {"list": "black"}}})",
                 "host.json: urlDatabase: a host name or URL is empty"},
        Unusable{"UrlWithoutHost", R"({"urlDatabase": {"file:///bad": {"list": "black"}}})",
                 "host.json: urlDatabase: file:///bad: expected a URL with a host"},
        Unusable{"HostWithPath", R"({"urlDatabase": {"example.com/bad": {"list": "black"}}})",
                 "host.json: urlDatabase: example.com/bad: expected a host name or a URL"},
        Unusable{"EntryNoObject", R"({"urlDatabase": {"a.example.com": "black"}})",
                 "host.json: urlDatabase: a.example.com: expected an object of fields"},
        Unusable{"NoList", R"({"urlDatabase": {"a.example.com": {"recordId": 1, "stamp": 2}}})",
                 "host.json: urlDatabase: a.example.com: needs a list"},
        Unusable{"WrongList", R"({"urlDatabase": {"a.example.com": {"list": "grey"}}})",
                 "host.json: urlDatabase: a.example.com: list: expected white or black"},
        Unusable{"RecordIdAlone", R"({"urlDatabase": {"a.example.com": {"list": "black", "recordId": 1}}})",
                 "host.json: urlDatabase: a.example.com: needs both recordId and stamp"},
        Unusable{"StampAlone", R"({"urlDatabase": {"a.example.com": {"list": "black", "stamp": 1}}})",
                 "host.json: urlDatabase: a.example.com: needs both recordId and stamp"},
        Unusable{"NegativeStamp",
                 R"({"urlDatabase": {"a.example.com": {"list": "black", "recordId": 1, "stamp": -1}}})",
                 "host.json: urlDatabase: a.example.com: stamp: expected a number from 0 to 18446744073709551615"},
        Unusable{"UnknownField", R"({"urlDatabase": {"a.example.com": {"list": "black", "colour": 1}}})",
                 "host.json: urlDatabase: a.example.com: colour: no such field"},
        Unusable{"HostTwice",
                 R"({"urlDatabase": {"a.example.com": {"list": "black"}, "A.Example.COM": {"list": "white"}}})",
                 "host.json: urlDatabase: A.Example.COM: listed twice"}),
    [](const ::testing::TestParamInfo<Unusable>& test) { return test.param.name; });

// The data folder's own host.json: the database knows malware.example.com alone of the samples that
// trip anti-malware; cloud-malware.example.com is the cloud's, and www.example.org passes.
TEST(ShippedUrlDatabase, ListsTheSampleMalwareHostAlone)
{
    UrlDatabase database(
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName).urlDatabase);
    struct Sample
    {
        const char* url;
        std::uint32_t verdict;
    };
    for (const Sample& sample :
         {Sample{"http://malware.example.com/", Black}, Sample{"http://cloud-malware.example.com/", NotListed},
          Sample{"http://www.example.org/", NotListed}}) {
        UrlMatchResult result;
        ASSERT_EQ(database.MatchUrl(sample.url, &result), oxa::result::Ok);
        EXPECT_EQ(result.verdict, sample.verdict) << sample.url;
        EXPECT_EQ(result.hasDetail, sample.verdict == Black) << sample.url;
    }
}

// Two components that each find their own database under one ID, and share the rest.
TEST(HostChildLocator, AnswersWhatItPublishesAndPassesEverythingElseOn)
{
    UrlDatabase shared({});
    UrlDatabase own(Entries());
    wz::host::CoreServices host;
    host.locator.Publish<antimalware::IUrlMatchingDatabase>(&shared);
    {
        wz::host::ServiceLocator child(&host.locator);
        child.Publish<antimalware::IUrlMatchingDatabase>(&own, 7);
        EXPECT_EQ(host.locator.References(), 1) << "the child holds its parent";

        void* found = nullptr;
        ASSERT_EQ(child.GetService(antimalware::IUrlMatchingDatabase::Iid, 0, &found), oxa::result::Ok);
        EXPECT_EQ(found, static_cast<antimalware::IUrlMatchingDatabase*>(&own));
        static_cast<oxa::IObject*>(found)->Release();
        EXPECT_EQ(child.GetService(antimalware::IUrlMatchingDatabase::Iid, 8, &found), oxa::result::NotFound)
            << "an ID published here never reaches the parent's service";
        ASSERT_EQ(child.GetService(oxa::ITracer::Iid, 0, &found), oxa::result::Ok);
        EXPECT_EQ(found, static_cast<oxa::ITracer*>(&host.tracer));
        static_cast<oxa::IObject*>(found)->Release();

        child.Fail(oxa::IAllocator::Iid, oxa::result::AccessDenied);
        EXPECT_EQ(child.GetService(oxa::IAllocator::Iid, 0, &found), oxa::result::AccessDenied);
        EXPECT_EQ(child.GetService(oxa::IObjectFactory::Iid, 0, &found), oxa::result::NotFound);

        EXPECT_THAT(child.Requests(),
                    ElementsAre(antimalware::IUrlMatchingDatabase::Iid, antimalware::IUrlMatchingDatabase::Iid,
                                oxa::ITracer::Iid, oxa::IAllocator::Iid, oxa::IObjectFactory::Iid));
        EXPECT_THAT(host.locator.Requests(), ElementsAre(oxa::ITracer::Iid, oxa::IObjectFactory::Iid));
    }
    EXPECT_EQ(host.locator.References(), 0);
    EXPECT_EQ(own.References(), 0);
    EXPECT_EQ(host.tracer.References(), 1) << "the parent's own reference alone";
}

} // namespace
