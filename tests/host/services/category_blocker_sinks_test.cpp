// The host services that the harmful-site monitor, the adware blocker and the web site blocker
// call: the two approvers, which refuse the host names that host.json lists, and the three
// recorders of events. Each answers as it is told and records what it was given.
#include "host/block_approvers.h"
#include "host/category_blocker_events.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/adware/http_blocker.h"
#include "wz/harmful/monitor.h"
#include "wz/web_site_blocker/web_site_blocker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;
using wz::host::AdwareApproval;
using wz::host::AdwareEvent;
using wz::host::AdwareEventKind;
using wz::host::HarmfulApproval;
using wz::host::HarmfulEvent;
using wz::host::HarmfulEventKind;

// Detections carry the 64-bit Browser value and adware sites the 32-bit BrowserPid. The two
// numbers differ, so a record that took one for the other would not match.
constexpr std::uint64_t Browser = 41000;
constexpr std::uint32_t BrowserPid = 4100;

// The approver's answer: 1 approved, 0 refused, -1 left unwritten. A byte preset to either value
// tells whether it was written, so the approver is asked twice.
template <class Approver, class Question>
int Approval(Approver& approver, const Question& question, oxa::result_t expected = oxa::result::Ok)
{
    std::uint8_t fromZero = 0;
    std::uint8_t fromTwo = 2;
    // Each use of this helper asks twice, so an approver that keeps records gains two equal
    // entries. The record checks below count on that.
    EXPECT_EQ(approver.ApproveBlock(question, fromZero), expected);
    EXPECT_EQ(approver.ApproveBlock(question, fromTwo), expected);
    // An answer of 1 makes both bytes 1 and an answer of 0 makes both 0. An approver that writes
    // nothing leaves 0 and 2, which differ and give -1.
    return fromZero == fromTwo ? fromZero : -1;
}

wz::harmful::DetectionInfo Detection(const char16_t* url)
{
    return {oxa::string16_t(url), Browser};
}

wz::adware::AdwareSiteInfo Site(const char* host)
{
    return {oxa::string8_t(host), BrowserPid};
}

// One row drives both approvers and has a single expected answer, so its URL and its host must be
// chosen to lead to the same result.
struct ApprovalCase
{
    // This becomes part of the test's name, so it must be unique in the suite and hold only
    // letters and digits.
    const char* name;
    // Refused from the table, then by the test.
    std::vector<std::string> listed;
    // Empty means that Refuse is not called at all, so the row tests the table alone.
    std::string refusedLater;
    // The harmful approver is given a whole URL and must find the host in it, while the adware
    // approver is given the bare host.
    const char16_t* harmfulUrl;
    const char* adwareHost;
    int expected;
};

class BlockApproversTest : public ::testing::TestWithParam<ApprovalCase>
{};

TEST_P(BlockApproversTest, ApproveUnlessTheHostNameIsRefused)
{
    const ApprovalCase& given = GetParam();
    // Both approvers get the same table, so a row that expects a refusal lists the hosts of both
    // questions in it.
    wz::host::HarmfulBlockApprover harmful(given.listed);
    wz::host::AdwareBlockApprover adware(given.listed);
    if (!given.refusedLater.empty()) {
        harmful.Refuse(given.refusedLater);
        adware.Refuse(given.refusedLater);
    }

    EXPECT_EQ(Approval(harmful, Detection(given.harmfulUrl)), given.expected);
    EXPECT_EQ(Approval(adware, Site(given.adwareHost)), given.expected);
    // The records hold the question as it was put. In the row ListedInAnotherCase the kept URL
    // still reads harmful.EXAMPLE.com, so folding the case for the comparison must not change the
    // record.
    EXPECT_THAT(harmful.Asked(),
                ElementsAre(HarmfulApproval{given.harmfulUrl, Browser}, HarmfulApproval{given.harmfulUrl, Browser}));
    EXPECT_THAT(adware.Asked(), ElementsAre(AdwareApproval{given.adwareHost, BrowserPid},
                                            AdwareApproval{given.adwareHost, BrowserPid}));
}

// The last row lists example.com and asks for two of its subdomains, which stay approved: a listed
// name refuses that host alone, so matching by suffix would break the row. Letter case does not
// count, whether it differs in the table, in the question or in both.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockApproversTest,
    ::testing::Values(
        ApprovalCase{"NothingListed", {}, "", u"http://harmful.example.com/", "adware.example.com", 1},
        ApprovalCase{"Listed",
                     {"harmful.example.com", "adware.example.com"},
                     "",
                     u"http://harmful.example.com/a",
                     "adware.example.com",
                     0},
        ApprovalCase{"ListedInAnotherCase",
                     {"HARMFUL.example.com", "Adware.Example.Com"},
                     "",
                     u"http://harmful.EXAMPLE.com/",
                     "ADWARE.example.com",
                     0},
        ApprovalCase{"RefusedLater", {}, "shop.example.com", u"http://shop.example.com/", "shop.example.com", 0},
        ApprovalCase{
            "ASubdomainIsAnotherHost", {"example.com"}, "", u"http://harmful.example.com/", "adware.example.com", 1}),
    [](const ::testing::TestParamInfo<ApprovalCase>& test) { return test.param.name; });

TEST(HostBlockApprovers, FailAsToldWithoutAnAnswerAndStillRecord)
{
    wz::host::HarmfulBlockApprover harmful;
    wz::host::AdwareBlockApprover adware;
    harmful.Fail(oxa::result::AccessDenied);
    adware.Fail(oxa::result::AccessDenied);
    // With a failure set, the answer byte must stay as the caller left it: the presets 0 and 2
    // survive and give -1.
    EXPECT_EQ(Approval(harmful, Detection(u"http://harmful.example.com/"), oxa::result::AccessDenied), -1);
    EXPECT_EQ(Approval(adware, Site("adware.example.com"), oxa::result::AccessDenied), -1);

    // Setting Ok ends the failure, and the approver goes back to its normal answer, here 1 because
    // nothing is listed.
    harmful.Fail(oxa::result::Ok);
    adware.Fail(oxa::result::Ok);
    EXPECT_EQ(Approval(harmful, Detection(u"http://harmful.example.com/")), 1);
    EXPECT_EQ(Approval(adware, Site("adware.example.com")), 1);
    // Two questions from the failed round and two from the good one make four, so a question is
    // recorded whatever the result code is.
    EXPECT_EQ(harmful.Asked().size(), 4U);
    EXPECT_EQ(adware.Asked().size(), 4U);

    harmful.KeepRecords(false);
    // The answer is dropped here, but Approval still expects Ok from both calls. Turning the
    // records off changes neither the result nor the four entries already kept.
    Approval(harmful, Detection(u"http://harmful.example.com/"));
    EXPECT_EQ(harmful.Asked().size(), 4U) << "nothing more is kept";
}

TEST(HostCategoryBlockerEvents, RecordEachEventInOrder)
{
    wz::host::HarmfulEventsRecorder harmful;
    EXPECT_EQ(harmful.OnBlocked(Detection(u"http://harmful.example.com/")), oxa::result::Ok);
    // The third value, 1, belongs to allowed events alone and ends up in the last field of the
    // record. The other two kinds are recorded with 0 there.
    EXPECT_EQ(harmful.OnAllowed({oxa::string16_t(u"http://harmful.example.com/a"), Browser, 1}), oxa::result::Ok);
    EXPECT_EQ(harmful.OnMissedDetection(Detection(u"http://harmful.example.com/b")), oxa::result::Ok);
    EXPECT_THAT(
        harmful.Events(),
        ElementsAre(HarmfulEvent{HarmfulEventKind::Blocked, u"http://harmful.example.com/", Browser, 0},
                    HarmfulEvent{HarmfulEventKind::Allowed, u"http://harmful.example.com/a", Browser, 1},
                    HarmfulEvent{HarmfulEventKind::MissedDetection, u"http://harmful.example.com/b", Browser, 0}));

    wz::host::AdwareEventsRecorder adware;
    // NotBlocked is sent first, so the expected list follows the order of the calls and not the
    // kind of event.
    EXPECT_EQ(adware.OnNotBlocked(Site("adware.example.com")), oxa::result::Ok);
    EXPECT_EQ(adware.OnBlocked(Site("ads.example.com")), oxa::result::Ok);
    EXPECT_THAT(adware.Events(), ElementsAre(AdwareEvent{AdwareEventKind::NotBlocked, "adware.example.com", BrowserPid},
                                             AdwareEvent{AdwareEventKind::Blocked, "ads.example.com", BrowserPid}));

    wz::host::BlockedSitesRecorder sites;
    wz::web_site_blocker::BlockedSiteEvent event;
    // Just the URL and the category IDs are set. The flags 0 and 1 expected below are what the
    // record shows when the test sets neither of them.
    event.url = oxa::string16_t(u"http://prohibited.example.com/");
    event.categoryIds.push_back(21);
    event.categoryIds.push_back(5);
    EXPECT_EQ(sites.OnSiteBlocked(event), oxa::result::Ok);
    // This must stop the test on a wrong count, because the lines after it index the first
    // element.
    ASSERT_EQ(sites.Sites().size(), 1U);
    EXPECT_EQ(sites.Sites()[0].url, u"http://prohibited.example.com/");
    // The IDs keep the order in which they were added, 21 before 5, and are not sorted.
    EXPECT_THAT(sites.Sites()[0].categoryIds, ElementsAre(21U, 5U));
    EXPECT_EQ(sites.Sites()[0].firstFlag, 0);
    EXPECT_EQ(sites.Sites()[0].secondFlag, 1);

    // From here on each recorder still answers Ok but keeps nothing new, and what it recorded
    // before stays: one site, two adware events and three harmful ones.
    sites.KeepRecords(false);
    EXPECT_EQ(sites.OnSiteBlocked(event), oxa::result::Ok);
    EXPECT_EQ(sites.Sites().size(), 1U);
    adware.KeepRecords(false);
    EXPECT_EQ(adware.OnBlocked(Site("ads.example.com")), oxa::result::Ok);
    EXPECT_EQ(adware.Events().size(), 2U);
    harmful.KeepRecords(false);
    EXPECT_EQ(harmful.OnBlocked(Detection(u"http://harmful.example.com/")), oxa::result::Ok);
    EXPECT_THAT(harmful.Events(), SizeIs(3));
}

} // namespace
