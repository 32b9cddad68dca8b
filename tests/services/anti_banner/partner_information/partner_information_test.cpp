#include "host/core_services.h"
#include "host/tracer.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "partner_test_host.h"
#include "services/anti_banner/partner_information/partner_information.h"
#include "services/anti_banner/partner_information/partner_page_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using oxa::trace_level::Error;
using oxa::trace_level::Info;
using oxa::trace_level::Warning;
using ::testing::ElementsAre;
using wz::anti_banner::IPartnerPageCheck;
using wz::host::TraceRecord;
using wz::test::NormalizerCall;
using wz::tests::PartnerHost;

constexpr oxa::result_t BasesCorrupted = static_cast<oxa::result_t>(0x80000069U);
constexpr oxa::result_t NormalizerRefused = static_cast<oxa::result_t>(0x80000046U);
// What the URL parser's refusal, a null pointer and a null storage give.
constexpr oxa::result_t Rejected = oxa::result::UnknownException;
constexpr std::uint32_t MatchingForm = 0;
constexpr std::uint32_t ReadableForm = 1;

// Hosts, hosts with a path prefix, a host without a dot, a host whose name holds a "/" and a
// hidden partner; the normalizer gives each its lower-case form.
constexpr const char* MatchingList = "Partner.Example.ORG\n"
                                     "promo.example.com/Promo\n"
                                     "deep.example.net/a/b\n"
                                     "intranet\n"
                                     "b/c\n"
                                     "[::1]\n"
                                     "#Hidden.Example.ORG\n";

struct MatchCase
{
    const char* url;
    bool isPartner;
};

void PrintTo(const MatchCase& match, std::ostream* out)
{
    *out << '"' << match.url << '"';
}

// IsPartnerPage of `url`, parsed as the module's callers parse it; a failed call is a test failure
// and answers false.
bool IsPartnerPage(const PartnerHost& host, std::string_view url)
{
    oxa::network::UrlComponents<char> parts;
    if (!url.empty()) {
        oxa::network::ParseUrl(url, parts);
    }
    bool isPartner = false;
    EXPECT_EQ(oxa::query_interface_cast<IPartnerPageCheck>(host.partners.Get())->IsPartnerPage(url, parts, &isPartner),
              oxa::result::Ok)
        << url;
    return isPartner;
}

const MatchCase MatchCases[] = {
    // A host entry: the host with any path, and every name below it.
    {"http://partner.example.org/", true},
    {"http://partner.example.org", true},
    {"http://partner.example.org/any/path.gif?q=1#top", true},
    {"http://a.b.partner.example.org/x/y", true},
    {"https://user:secret@www.partner.example.org:8443/x", true},
    {"partner.example.org/x", true},
    {"http://notpartner.example.org/", false},
    {"http://partner.example.org.other.example/", false},
    {"http://example.org/", false},
    {"http://org/", false},
    // The URL is compared as it is given: the caller normalizes it.
    {"http://Partner.example.org/", false},
    // A host with a path prefix: that path and what lies below it at a "/", on the host and its
    // sub-domains; neither the host alone nor a longer name of the last segment.
    {"http://promo.example.com/promo", true},
    {"http://promo.example.com/promo/", true},
    {"http://promo.example.com/promo/banner.gif", true},
    {"http://promo.example.com/promo?x=1", true},
    {"http://www.promo.example.com/promo/x", true},
    {"http://promo.example.com/promotion", false},
    {"http://promo.example.com/", false},
    {"http://promo.example.com/other/promo", false},
    {"http://deep.example.net/a/b/c", true},
    {"http://deep.example.net/a", false},
    {"http://deep.example.net/a/bc", false},
    {"http://deep.example.net/a//b", false},
    // A host without a dot is tested once, as host and path: "b/c" after it is no candidate.
    {"http://intranet/", true},
    {"http://x.intranet/", true},
    {"http://intranet/any.thing", true},
    {"http://nodot/a.b/c", false},
    {"http://b/c/d", true},
    {"http://[::1]/x", true},
    // Hidden partners count as well.
    {"http://hidden.example.org/", true},
    {"http://sub.hidden.example.org/page", true},
    // Dots that leave empty labels: the name after each dot is tried, and an entry matches whole
    // names only.
    {"http://partner.example.org./", false},
    {"http://a..partner.example.org/", true},
    {"http://partner..example.org/", false},
    // No host, no partner.
    {"", false},
    {"mailto:someone@partner.example.org", false},
};

class Matching : public ::testing::TestWithParam<MatchCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_host.Set(MatchingList), oxa::result::Ok);
    }

    PartnerHost m_host;
};

TEST_P(Matching, DecidesAsTheListSays)
{
    const auto& [url, isPartner] = GetParam();
    EXPECT_EQ(m_host.IsPartner(url), isPartner);
    EXPECT_EQ(IsPartnerPage(m_host, url), isPartner) << "asked with the URL parsed";
}

INSTANTIATE_TEST_SUITE_P(Urls, Matching, ::testing::ValuesIn(MatchCases));

TEST(PartnerInformation, TracesEachAnswer)
{
    PartnerHost host;
    ASSERT_EQ(host.Set("partner.example.org\n"), oxa::result::Ok);
    host.TakeRecords();
    EXPECT_TRUE(host.IsPartner("http://www.partner.example.org/a"));
    EXPECT_FALSE(host.IsPartner("http://example.org/"));
    EXPECT_THAT(host.TakeRecords(),
                ElementsAre(TraceRecord{Info, "isPartnerSite=true for url=http://www.partner.example.org/a"},
                            TraceRecord{Info, "isPartnerSite=false for url=http://example.org/"}));
}

TEST(PartnerInformation, ShowsOnlyTheOrdinaryEntriesSortedInTheFormPeopleRead)
{
    PartnerHost host;
    ASSERT_EQ(host.Set("zeta.example\n#hidden.example\nBücher.example\nalpha.example/Promo\n"), oxa::result::Ok);
    // Sorted by their stored form, in which the name in Unicode begins with "xn--".
    EXPECT_THAT(host.Sites(), ElementsAre("alpha.example/promo", "bücher.example", "zeta.example"));
    EXPECT_TRUE(host.IsPartner("http://hidden.example/"));
    EXPECT_TRUE(host.IsPartner("http://xn--bcher-kva.example/")) << "the stored form is punycode";
    EXPECT_FALSE(host.IsPartner("http://bücher.example/"));
}

TEST(PartnerInformation, GivesTheNormalizerEveryLineWithoutItsMark)
{
    PartnerHost host;
    host.normalizer.Record();
    // No comments and no skipped lines: an empty line is an entry, and a CR stays in its line.
    ASSERT_EQ(host.Set("a.example\n#b.example\n\nc.example\r\n##d.example\n"), oxa::result::Ok);
    EXPECT_THAT(host.normalizer.Calls(),
                ElementsAre(NormalizerCall{"a.example", MatchingForm}, NormalizerCall{"b.example", MatchingForm},
                            NormalizerCall{"", MatchingForm}, NormalizerCall{"c.example\r", MatchingForm},
                            NormalizerCall{"#d.example", MatchingForm}));
    EXPECT_FALSE(host.IsPartner("http://c.example/")) << "its entry ends with the CR";
}

TEST(PartnerInformation, ReadsEveryListFileOfTheStorageRootAndNoOther)
{
    PartnerHost host;
    const auto storage = host.folders.Storage({
        {"jx0001.txt", "first.example\n"},
        {"jx0002.txt", "#second.example"},
        // Names the mask does not take.
        {"jx001.txt", "other.example\n"},
        {"JX0003.txt", "other.example\n"},
        {"jx0004.TXT", "other.example\n"},
        {"jxabcd.txt", "other.example\n"},
        {"el0001.txt", "other.example\n"},
    });
    ASSERT_EQ(host.state->SetStorage(storage.Get()), oxa::result::Ok);
    EXPECT_THAT(host.TakeRecords(), ElementsAre(TraceRecord{Info, "Set storage ok"}));
    EXPECT_THAT(host.core.tracer.Records(),
                ::testing::Contains(TraceRecord{Info, "found 2 matched files with jx????.txt mask from 7 items"}));
    EXPECT_TRUE(host.IsPartner("http://first.example/"));
    EXPECT_TRUE(host.IsPartner("http://second.example/")) << "a last line without LF counts";
    EXPECT_FALSE(host.IsPartner("http://other.example/"));
}

TEST(PartnerInformation, ALineThatDoesNotNormalizeFailsTheLoadAndKeepsTheListInForce)
{
    PartnerHost host;
    ASSERT_EQ(host.Set("old.example\n"), oxa::result::Ok);
    host.normalizer.Fail("bad.example", MatchingForm, NormalizerRefused);
    // The line numbers count within each file.
    const auto storage = host.folders.Storage(
        {{"jx0001.txt", "new.example\n"}, {"jx0002.txt", "newer.example\n#bad.example\nlast.example\n"}});
    host.normalizer.Record();
    host.TakeRecords();
    EXPECT_EQ(host.state->SetStorage(storage.Get()), BasesCorrupted);
    EXPECT_THAT(host.TakeRecords(),
                ElementsAre(TraceRecord{Warning, "Can't normalize url bad.example result 0x80000046"},
                            TraceRecord{Warning, "Partner site bad.example at line 2 was not added to partner list"},
                            TraceRecord{Error, "Bad databases on SetStorage"}));
    EXPECT_THAT(host.normalizer.Calls(),
                ElementsAre(NormalizerCall{"new.example", MatchingForm}, NormalizerCall{"newer.example", MatchingForm},
                            NormalizerCall{"bad.example", MatchingForm}))
        << "the lines after the fault are not read";

    EXPECT_TRUE(host.IsPartner("http://old.example/")) << "the list in force stays";
    EXPECT_FALSE(host.IsPartner("http://new.example/")) << "nothing of the failed load is in force";
    EXPECT_THAT(host.Sites(), ElementsAre("old.example"));
}

TEST(PartnerInformation, ListsWithoutAnOrdinaryEntryAreNoLists)
{
    const struct
    {
        const char* name;
        wz::test::ListFiles files;
    } cases[] = {
        {"only hidden entries", {{"jx0001.txt", "#a.example\n#b.example\n"}}},
        {"an empty file", {{"jx0001.txt", ""}}},
        {"no list file", {{"readme.txt", "a.example\n"}}},
        {"an empty storage", {}},
    };
    for (const auto& [name, files] : cases) {
        SCOPED_TRACE(name);
        PartnerHost host;
        ASSERT_EQ(host.Set("old.example\n"), oxa::result::Ok);
        host.TakeRecords();
        EXPECT_EQ(host.state->SetStorage(host.folders.Storage(files).Get()), BasesCorrupted);
        EXPECT_THAT(host.TakeRecords(), ElementsAre(TraceRecord{Error, "Bad databases on SetStorage"}));
        EXPECT_TRUE(host.IsPartner("http://old.example/"));
        EXPECT_FALSE(host.IsPartner("http://a.example/"));
    }
}

TEST(PartnerInformation, FailsAStorageCallWithoutAStorageOrItsListingAndKeepsItsList)
{
    PartnerHost host;
    ASSERT_EQ(host.Set("old.example\n"), oxa::result::Ok);
    EXPECT_EQ(host.state->SetStorage(nullptr), Rejected);
    EXPECT_EQ(host.state->SetStorage(host.folders.Missing().Get()), oxa::result::PathNotFound);
    EXPECT_EQ(host.updates->VerifyUpdate(nullptr), Rejected);
    EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_TRUE(host.IsPartner("http://old.example/"));
}

TEST(PartnerInformation, AnswersThatNoSiteIsAPartnerBeforeItHasAList)
{
    PartnerHost host;
    EXPECT_FALSE(host.IsPartner("http://partner.example.org/"));
    oxa::types::vector_t<oxa::string16_t> sites{u"left over"};
    EXPECT_EQ(host.partners->GetPartnerSites(&sites), oxa::result::Ok);
    EXPECT_TRUE(sites.empty()) << "the answer replaces what the vector held";
}

TEST(PartnerInformation, RefusesWhatTheUrlParserRefusesAndNullOutputs)
{
    PartnerHost host;
    ASSERT_EQ(host.Set("partner.example.org\n"), oxa::result::Ok);
    for (const char* url : {"http://[", "http://:80/", "?query"}) {
        bool isPartner = true;
        EXPECT_EQ(host.partners->IsPartnerSite(oxa::string8_t(url), &isPartner), Rejected) << url;
        EXPECT_TRUE(isPartner) << "a failed call leaves the answer alone";
    }
    EXPECT_EQ(host.partners->IsPartnerSite(oxa::string8_t("http://partner.example.org/"), nullptr), Rejected);
    EXPECT_EQ(host.partners->GetPartnerSites(nullptr), Rejected);
    oxa::network::UrlComponents<char> parts;
    oxa::network::ParseUrl(std::string_view("http://partner.example.org/"), parts);
    EXPECT_EQ(oxa::query_interface_cast<IPartnerPageCheck>(host.partners.Get())
                  ->IsPartnerPage("http://partner.example.org/", parts, nullptr),
              Rejected);
}

TEST(PartnerInformation, FailsTheSitesWhenAnEntryHasNoReadableFormAndLeavesTheVectorAlone)
{
    PartnerHost host;
    ASSERT_EQ(host.Set("a.example\nb.example\n"), oxa::result::Ok);
    host.normalizer.Fail("b.example", ReadableForm, NormalizerRefused);
    oxa::types::vector_t<oxa::string16_t> sites{u"left over"};
    EXPECT_EQ(host.partners->GetPartnerSites(&sites), NormalizerRefused);
    ASSERT_EQ(sites.size(), 1U);
    EXPECT_EQ(sites[0], u"left over");
    EXPECT_TRUE(host.IsPartner("http://b.example/")) << "matching needs no readable form";
}

class Updates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_host.Set("old.example\n"), oxa::result::Ok);
        m_host.TakeRecords();
    }

    // The records of the storage calls since the last look: queries trace at Info too.
    std::vector<TraceRecord> CycleRecords()
    {
        auto records = m_host.TakeRecords();
        std::erase_if(records, [](const TraceRecord& record) { return record.text.starts_with("isPartnerSite="); });
        return records;
    }

    PartnerHost m_host;
};

TEST_F(Updates, AGoodUpdateChangesTheAnswersAtItsCommitAndNotBefore)
{
    ASSERT_EQ(m_host.Verify("new.example\n"), oxa::result::Ok);
    EXPECT_THAT(CycleRecords(), ElementsAre(TraceRecord{Info, "Update data loaded from storage"}));
    EXPECT_TRUE(m_host.IsPartner("http://old.example/"));
    EXPECT_FALSE(m_host.IsPartner("http://new.example/"));

    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(CycleRecords(), ElementsAre(TraceRecord{Info, "Update commited"}));
    EXPECT_FALSE(m_host.IsPartner("http://old.example/"));
    EXPECT_TRUE(m_host.IsPartner("http://new.example/"));
    EXPECT_THAT(m_host.Sites(), ElementsAre("new.example"));
}

TEST_F(Updates, ACommitAfterAFailedUpdateKeepsTheListInForce)
{
    // A good update verified first is not pending after a failed one either.
    ASSERT_EQ(m_host.Verify("good.example\n"), oxa::result::Ok);
    EXPECT_EQ(m_host.Verify("#hidden.example\n"), BasesCorrupted);
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(CycleRecords(),
                ElementsAre(TraceRecord{Info, "Update data loaded from storage"},
                            TraceRecord{Error, "Bad databases on VerifyUpdate"}, TraceRecord{Info, "Update commited"}));
    EXPECT_TRUE(m_host.IsPartner("http://old.example/"));
    EXPECT_FALSE(m_host.IsPartner("http://good.example/"));
    EXPECT_FALSE(m_host.IsPartner("http://hidden.example/"));
}

TEST_F(Updates, ACommitAfterAnUpdateThatThrowsKeepsTheListInForce)
{
    ASSERT_EQ(m_host.Verify("good.example\n"), oxa::result::Ok);
    EXPECT_EQ(m_host.updates->VerifyUpdate(m_host.folders.Missing().Get()), oxa::result::PathNotFound);
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_TRUE(m_host.IsPartner("http://old.example/"));
    EXPECT_FALSE(m_host.IsPartner("http://good.example/"));
}

TEST_F(Updates, ACommitWithNothingPendingKeepsTheListInForce)
{
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_TRUE(m_host.IsPartner("http://old.example/"));
    ASSERT_EQ(m_host.Verify("new.example\n"), oxa::result::Ok);
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(CycleRecords(),
                ElementsAre(TraceRecord{Info, "Update commited"}, TraceRecord{Info, "Update data loaded from storage"},
                            TraceRecord{Info, "Update commited"}, TraceRecord{Info, "Update commited"}));
    EXPECT_TRUE(m_host.IsPartner("http://new.example/"));
}

TEST_F(Updates, ARollbackForgetsTheUpdate)
{
    ASSERT_EQ(m_host.Verify("new.example\n"), oxa::result::Ok);
    EXPECT_EQ(m_host.updates->RollbackUpdate(), oxa::result::Ok);
    EXPECT_EQ(m_host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(CycleRecords(),
                ElementsAre(TraceRecord{Info, "Update data loaded from storage"},
                            TraceRecord{Info, "Update rolled back"}, TraceRecord{Info, "Update commited"}));
    EXPECT_TRUE(m_host.IsPartner("http://old.example/"));
    EXPECT_FALSE(m_host.IsPartner("http://new.example/"));
}

TEST(PartnerInformation, TakesItsFirstListFromAnUpdateToo)
{
    PartnerHost host;
    ASSERT_EQ(host.Verify("new.example\n"), oxa::result::Ok);
    EXPECT_FALSE(host.IsPartner("http://new.example/"));
    EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_TRUE(host.IsPartner("http://new.example/"));
}

TEST(PartnerInformation, AnswersItsFourInterfacesAndNoOther)
{
    PartnerHost host;
    void* found = nullptr;
    ASSERT_EQ(host.state->QueryInterface(0, &found), oxa::result::Ok);
    EXPECT_EQ(found, static_cast<void*>(host.partners.Get())) << "the ID 0 names the partner information";
    static_cast<oxa::IObject*>(found)->Release();
    EXPECT_EQ(oxa::query_interface_cast<wz::anti_banner::IPartnerInformation>(host.updates.Get()), host.partners);
    EXPECT_EQ(oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(host.updates.Get()),
              host.state);
    const auto check = oxa::query_interface_cast<IPartnerPageCheck>(host.updates.Get());
    EXPECT_EQ(oxa::query_interface_cast<wz::anti_banner::IPartnerInformation>(check.Get()), host.partners);

    found = &host;
    EXPECT_EQ(host.partners->QueryInterface(oxa::IObjectFactory::Iid, &found), oxa::result::NoInterface);
    EXPECT_EQ(found, nullptr);
}

TEST(PartnerInformation, CannotBeMadeWithoutTheUrlTextNormalizer)
{
    wz::host::CoreServices core;
    EXPECT_THROW(
        (oxa::CreateInstance<wz::anti_banner::IPartnerInformation, wz::anti_banner::PartnerInformation>(&core.locator)),
        oxa::CreateInstanceException);
}

} // namespace
