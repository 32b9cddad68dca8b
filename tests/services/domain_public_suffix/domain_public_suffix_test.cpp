#include "host/tracer.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "services/domain_public_suffix/domain_public_suffix.h"
#include "suffix_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using oxa::trace_level::Error;
using oxa::trace_level::Info;
using oxa::trace_level::Warning;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::TraceRecord;
using wz::test::NormalizerCall;
using wz::tests::SuffixHost;

constexpr oxa::result_t BasesCorrupted = static_cast<oxa::result_t>(0x80000069U);
constexpr oxa::result_t ConverterRefused = static_cast<oxa::result_t>(0x80000046U);
// What the parser gives for text it rejects, and a call for a null output.
constexpr oxa::result_t Rejected = oxa::result::UnknownException;

// The list of the examples: rules, a wildcard and an exception under it.
constexpr const char* ExampleList = "com\nuk\nco.uk\n*.ck\n!city.ck\n";

std::string Failure(oxa::result_t code)
{
    return "failed with " + std::to_string(code);
}

class ExampleLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_host.Set(ExampleList), oxa::result::Ok);
        m_host.TakeRecords();
    }

    SuffixHost m_host;
};

struct PrimaryCase
{
    const char* url;
    const char* primary;
    // Whether the walk ran out of labels, which writes a warning.
    bool unlisted;
};

TEST_F(ExampleLists, GivesThePrimaryDomainOfEachHost)
{
    const PrimaryCase cases[] = {
        {"http://shop.example.co.uk/basket", "example.co.uk", false},
        {"shop.example.co.uk", "example.co.uk", false},
        {"https://user:secret@www.example.com:8443/a?b#c", "example.com", false},
        {"example.com", "example.com", false},
        {"com", "com", false},
        {"http://co.uk/", "co.uk", false},
        // Under the wildcard every name of one more label is a public suffix.
        {"a.b.ck", "a.b.ck", false},
        {"http://x.a.b.ck/", "a.b.ck", false},
        {"b.ck", "b.ck", false},
        {"ck", "ck", false},
        // The exception lifts the wildcard from its name.
        {"city.ck", "city.ck", false},
        {"a.city.ck", "city.ck", false},
        {"www.a.city.ck", "city.ck", false},
        {"intranet.corp", "intranet.corp", true},
        {"a.intranet.corp", "intranet.corp", true},
        {"localhost", "localhost", true},
        {"http://localhost:8080/", "localhost", true},
        // An address is a name like any other.
        {"http://10.1.2.3/", "2.3", true},
        // The keys are the converter's, the answer keeps the letters of the URL.
        {"http://Shop.Example.CO.UK/", "Example.CO.UK", false},
        {"CITY.CK", "CITY.CK", false},
    };
    for (const auto& [url, primary, unlisted] : cases) {
        EXPECT_EQ(m_host.Primary(url), primary) << url;
        const auto warnings = m_host.TakeRecords({Warning});
        if (unlisted) {
            EXPECT_THAT(warnings,
                        ElementsAre(TraceRecord{Warning, std::string("Can't extract primary domain for: ") + url}))
                << url;
        } else {
            EXPECT_THAT(warnings, IsEmpty()) << url;
        }
    }
}

TEST_F(ExampleLists, TracesEachPrimaryDomainItGives)
{
    EXPECT_EQ(m_host.Primary("http://Shop.Example.co.uk/x"), "Example.co.uk");
    EXPECT_THAT(m_host.TakeRecords(),
                ElementsAre(TraceRecord{Info, "Got primaryDomain=Example.co.uk for url http://Shop.Example.co.uk/x"}));
}

TEST_F(ExampleLists, ConvertsEachLabelOfTheWalkOnceInUtf8)
{
    const struct
    {
        const char* url;
        const char* primary;
        std::vector<NormalizerCall> calls;
    } cases[] = {
        {"http://www.Shop.example.co.uk/",
         "example.co.uk",
         {{"www.Shop.example.co.uk", 0}, {"Shop.example.co.uk", 0}, {"example.co.uk", 0}, {"co.uk", 0}}},
        // Labels of two, three and four bytes a character; the last one a surrogate pair.
        {"https://\u00e9t\u00e9.\u98df\u72ee.\U0001d4b3.com/",
         "\U0001d4b3.com",
         {{"\u00e9t\u00e9.\u98df\u72ee.\U0001d4b3.com", 0},
          {"\u98df\u72ee.\U0001d4b3.com", 0},
          {"\U0001d4b3.com", 0},
          {"com", 0}}},
    };
    for (const auto& [url, primary, calls] : cases) {
        m_host.converter.Record();
        EXPECT_EQ(m_host.Primary(url), primary) << url;
        EXPECT_EQ(m_host.converter.Calls(), calls) << url;
    }
}

struct SuffixCase
{
    const char* domain;
    bool isPublicSuffix;
    const char* record;
};

TEST_F(ExampleLists, TellsPublicSuffixesByTheTextAsGiven)
{
    const SuffixCase cases[] = {
        {"com", true, "Got isPublicSuffix=1 for domain com"},
        {"co.uk", true, "Got isPublicSuffix=1 for domain co.uk"},
        {"ck", true, "Got isPublicSuffix=1 for domain ck"},
        {"city.ck", false, "Got isPublicSuffix=0 for domain city.ck (found in domain exclusion list)"},
        {"foo.ck", true, "Got isPublicSuffix=1 for domain foo.ck (after looking willcards)"},
        {"a.b.ck", false, "Got isPublicSuffix=0 for domain a.b.ck (after looking willcards)"},
        {"example.com", false, "Got isPublicSuffix=0 for domain example.com (after looking willcards)"},
        {"localhost", true, "Got isPublicSuffix=1 for unlisted top-level domain localhost"},
        // Nothing is converted: the stored keys are lower case.
        {"Foo.CK", false, "Got isPublicSuffix=0 for domain Foo.CK (after looking willcards)"},
        {"COM", true, "Got isPublicSuffix=1 for unlisted top-level domain COM"},
        {"Co.Uk", false, "Got isPublicSuffix=0 for domain Co.Uk (after looking willcards)"},
    };
    m_host.converter.Record();
    for (const auto& [domain, isPublicSuffix, record] : cases) {
        EXPECT_EQ(m_host.IsPublicSuffix(domain), isPublicSuffix) << domain;
        EXPECT_THAT(m_host.TakeRecords(), ElementsAre(TraceRecord{Info, record})) << domain;
    }
    EXPECT_THAT(m_host.converter.Calls(), IsEmpty());
}

TEST_F(ExampleLists, RefusesWhatTheParserOrTheConverterRefuses)
{
    oxa::string16_t primary = u"untouched";
    EXPECT_EQ(m_host.getter->GetPrimaryDomain(u"http://[::1", &primary), Rejected);
    EXPECT_EQ(primary, u"untouched");

    m_host.converter.Fail("example.co.uk", ConverterRefused);
    EXPECT_EQ(m_host.Primary("http://shop.example.co.uk/"), Failure(ConverterRefused));
    EXPECT_EQ(m_host.Primary("http://example.com/"), "example.com") << "a name the converter takes still works";

    EXPECT_EQ(m_host.getter->GetPrimaryDomain(u"example.com", nullptr), Rejected);
    EXPECT_EQ(m_host.suffixes->IsPublicSuffix("com", nullptr), Rejected);
}

TEST(DomainPublicSuffix, ReadsEveryListFileOfTheStorageRootAndNoOther)
{
    SuffixHost host;
    const auto storage = host.folders.Storage({
        {"dps0001.txt", "com\n"},
        {"dps0002.txt", "uk\nco.uk\n"},
        // Names the mask does not take.
        {"dps001.txt", "*.com\n"},
        {"DPS0003.txt", "*.com\n"},
        {"dps0004.TXT", "*.com\n"},
        {"dpsabcd.txt", "*.com\n"},
    });
    ASSERT_EQ(host.state->SetStorage(storage.Get()), oxa::result::Ok);
    EXPECT_EQ(host.Primary("www.example.co.uk"), "example.co.uk");
    EXPECT_EQ(host.Primary("www.example.com"), "example.com");
    EXPECT_THAT(host.core.tracer.Records(),
                Contains(TraceRecord{Info, "found 2 matched files with dps????.txt mask from 6 items"}));
    EXPECT_THAT(host.core.tracer.Records(), Contains(TraceRecord{Info, "Set storage ok"}));
}

TEST(DomainPublicSuffix, GivesEveryLineToTheConverterWithoutItsMark)
{
    SuffixHost host;
    host.converter.Record();
    // No comments: a line of slashes is a name like any other, and so is an empty line; a CR
    // stays part of its line.
    ASSERT_EQ(host.Set("com\n!city.ck\n*.ck\n// not a comment\n\nco.uk\r\n!*.x\n*.!y\n"), oxa::result::Ok);
    EXPECT_THAT(host.converter.Calls(),
                ElementsAre(NormalizerCall{"com", 0}, NormalizerCall{"city.ck", 0}, NormalizerCall{"ck", 0},
                            NormalizerCall{"// not a comment", 0}, NormalizerCall{"", 0}, NormalizerCall{"co.uk\r", 0},
                            NormalizerCall{"*.x", 0}, NormalizerCall{"!y", 0}));
}

TEST(DomainPublicSuffix, StoresTheConvertedNames)
{
    SuffixHost host;
    // The converter gives lower case and punycode; "*.CK" and "ck" become one name of two kinds.
    ASSERT_EQ(host.Set("CO.UK\n*.CK\nck\n!City.CK\n公司.cn\n"), oxa::result::Ok);
    EXPECT_TRUE(host.IsPublicSuffix("co.uk"));
    EXPECT_FALSE(host.IsPublicSuffix("CO.UK")) << "the line as written is no key";
    EXPECT_TRUE(host.IsPublicSuffix("xn--55qx5d.cn"));
    EXPECT_FALSE(host.IsPublicSuffix("公司.cn")) << "the line as written is no key";
    EXPECT_TRUE(host.IsPublicSuffix("town.ck")) << "the wildcard";
    EXPECT_FALSE(host.IsPublicSuffix("city.ck")) << "the exception";
}

TEST(DomainPublicSuffix, AListThatDoesNotLoadLeavesWhatWasReadBeforeItsFault)
{
    SuffixHost host;
    ASSERT_EQ(host.Set("org\n*.org\n"), oxa::result::Ok);
    host.converter.Fail("bad.example", ConverterRefused);
    const auto storage =
        host.folders.Storage({{"dps0001.txt", "com\nuk\nco.uk\n!bad.example\n*.ck\n"}, {"dps0002.txt", "*.net\n"}});
    host.TakeRecords();
    EXPECT_EQ(host.state->SetStorage(storage.Get()), BasesCorrupted);
    EXPECT_THAT(host.TakeRecords(), ElementsAre(TraceRecord{Warning, "Can't convert domain to punicode: !bad.example"},
                                                TraceRecord{Error, "Bad databases on SetStorage"}));

    EXPECT_EQ(host.Primary("shop.example.co.uk"), "example.co.uk") << "the lines before the fault are in force";
    EXPECT_FALSE(host.IsPublicSuffix("foo.ck")) << "the line after it is not read";
    EXPECT_FALSE(host.IsPublicSuffix("foo.net")) << "nor the next file";
    EXPECT_FALSE(host.IsPublicSuffix("foo.org")) << "the lists before the call are gone";
}

TEST(DomainPublicSuffix, AListWithoutARuleIsNoList)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"only a wildcard and an exception", {{"dps0001.txt", "*.ck\n!city.ck\n"}}},
        {"an empty file", {{"dps0001.txt", ""}}},
        {"no list file", {{"readme.txt", "com\n"}}},
        {"an empty storage", {}},
    };
    for (const auto& [name, files] : cases) {
        SCOPED_TRACE(name);
        SuffixHost host;
        EXPECT_EQ(host.state->SetStorage(host.folders.Storage(files).Get()), BasesCorrupted);
        EXPECT_THAT(host.TakeRecords(), ElementsAre(TraceRecord{Error, "Bad databases on SetStorage"}));
    }
}

TEST(DomainPublicSuffix, AnswersAsWithEmptyListsBeforeItHasAny)
{
    SuffixHost host;
    EXPECT_EQ(host.Primary("http://www.example.co.uk/"), "co.uk");
    EXPECT_EQ(host.Primary("localhost"), "localhost");
    EXPECT_TRUE(host.IsPublicSuffix("com"));
    EXPECT_FALSE(host.IsPublicSuffix("co.uk"));
}

TEST(DomainPublicSuffix, FailsAStorageCallWithoutAStorageAndKeepsItsLists)
{
    SuffixHost host;
    ASSERT_EQ(host.Set(ExampleList), oxa::result::Ok);
    EXPECT_EQ(host.state->SetStorage(nullptr), Rejected);
    EXPECT_EQ(host.updates->VerifyUpdate(nullptr), Rejected);
    EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_EQ(host.Primary("shop.example.co.uk"), "example.co.uk");
}

TEST(DomainPublicSuffix, FailsAStorageThatCannotBeListed)
{
    SuffixHost host;
    ASSERT_EQ(host.Set(ExampleList), oxa::result::Ok);
    EXPECT_EQ(host.state->SetStorage(host.folders.Missing().Get()), oxa::result::PathNotFound);
    EXPECT_EQ(host.Primary("shop.example.co.uk"), "co.uk") << "SetStorage replaced the lists before it listed";
}

class Updates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_host.Set(ExampleList), oxa::result::Ok);
        m_host.TakeRecords();
    }

    // The records of the storage calls since the last look: queries trace at Info too.
    std::vector<TraceRecord> CycleRecords()
    {
        auto records = m_host.TakeRecords();
        std::erase_if(records, [](const TraceRecord& record) { return record.text.starts_with("Got "); });
        return records;
    }

    SuffixHost m_host;
};

TEST_F(Updates, AGoodUpdateChangesTheAnswersAtItsCommitAndNotBefore)
{
    ASSERT_EQ(m_host.Verify("com\nuk\nco.uk\n*.example.co.uk\n"), oxa::result::Ok);
    EXPECT_THAT(CycleRecords(), ElementsAre(TraceRecord{Info, "Update data loaded from storage"}));
    EXPECT_EQ(m_host.Primary("shop.example.co.uk"), "example.co.uk");
    EXPECT_FALSE(m_host.IsPublicSuffix("shop.example.co.uk"));

    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(CycleRecords(), ElementsAre(TraceRecord{Info, "Update commited"}));
    EXPECT_EQ(m_host.Primary("shop.example.co.uk"), "shop.example.co.uk") << "a public suffix now";
    EXPECT_TRUE(m_host.IsPublicSuffix("shop.example.co.uk"));
    EXPECT_FALSE(m_host.IsPublicSuffix("foo.ck")) << "the old lists are gone";
}

TEST_F(Updates, AFailedUpdateLeavesNothingToCommit)
{
    // A good update verified first is not pending after a failed one either.
    ASSERT_EQ(m_host.Verify("net\n"), oxa::result::Ok);
    EXPECT_EQ(m_host.Verify("*.ck\n"), BasesCorrupted);
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(CycleRecords(),
                ElementsAre(TraceRecord{Info, "Update data loaded from storage"},
                            TraceRecord{Error, "Bad databases on VerifyUpdate"}, TraceRecord{Info, "Update commited"}));
    EXPECT_EQ(m_host.Primary("shop.example.co.uk"), "example.co.uk");
    EXPECT_TRUE(m_host.IsPublicSuffix("foo.ck"));
}

TEST_F(Updates, AnUpdateThatThrowsLeavesNothingToCommit)
{
    ASSERT_EQ(m_host.Verify("net\n"), oxa::result::Ok);
    EXPECT_EQ(m_host.updates->VerifyUpdate(m_host.folders.Missing().Get()), oxa::result::PathNotFound);
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_EQ(m_host.Primary("shop.example.co.uk"), "example.co.uk");
}

TEST_F(Updates, ACommitWithNothingPendingKeepsTheListsInForce)
{
    // Each answer checked comes from the lists in force alone: without lists the first would be
    // co.uk and the second co.net.
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_EQ(m_host.Primary("shop.example.co.uk"), "example.co.uk");
    ASSERT_EQ(m_host.Verify("net\nco.net\n"), oxa::result::Ok);
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(CycleRecords(),
                ElementsAre(TraceRecord{Info, "Update commited"}, TraceRecord{Info, "Update data loaded from storage"},
                            TraceRecord{Info, "Update commited"}, TraceRecord{Info, "Update commited"}));
    EXPECT_EQ(m_host.Primary("www.shop.co.net"), "shop.co.net");
}

TEST_F(Updates, ARollbackForgetsTheUpdate)
{
    ASSERT_EQ(m_host.Verify("net\n"), oxa::result::Ok);
    EXPECT_EQ(m_host.updates->RollbackUpdate(), oxa::result::Ok);
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(CycleRecords(),
                ElementsAre(TraceRecord{Info, "Update data loaded from storage"},
                            TraceRecord{Info, "Update rolled back"}, TraceRecord{Info, "Update commited"}));
    EXPECT_TRUE(m_host.IsPublicSuffix("co.uk"));
}

TEST(DomainPublicSuffix, TakesItsFirstListsFromAnUpdateToo)
{
    SuffixHost host;
    ASSERT_EQ(host.Verify(ExampleList), oxa::result::Ok);
    EXPECT_EQ(host.Primary("www.example.co.uk"), "co.uk");
    EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_EQ(host.Primary("www.example.co.uk"), "example.co.uk");
}

TEST(DomainPublicSuffix, AnswersItsFourInterfacesAndNoOther)
{
    SuffixHost host;
    void* found = nullptr;
    ASSERT_EQ(host.state->QueryInterface(0, &found), oxa::result::Ok);
    EXPECT_EQ(found, static_cast<void*>(host.getter.Get())) << "the ID 0 names the primary-domain getter";
    static_cast<oxa::IObject*>(found)->Release();
    EXPECT_EQ(oxa::query_interface_cast<wz::IPrimaryDomainGetter>(host.updates.Get()), host.getter);
    EXPECT_EQ(oxa::query_interface_cast<wz::IDomainPublicSuffix>(host.state.Get()), host.suffixes);

    found = &host;
    EXPECT_EQ(host.getter->QueryInterface(oxa::IObjectFactory::Iid, &found), oxa::result::NoInterface);
    EXPECT_EQ(found, nullptr);
}

TEST(DomainPublicSuffix, CannotBeMadeWithoutTheDomainConverter)
{
    wz::host::CoreServices core;
    EXPECT_THROW((oxa::CreateInstance<wz::IPrimaryDomainGetter, wz::DomainPublicSuffix>(&core.locator)),
                 oxa::CreateInstanceException);
}

} // namespace
