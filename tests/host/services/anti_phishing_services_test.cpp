// The host services that the anti-phishing monitor session calls: the approver of detections and
// the receiver of filter events. Each answers as it is told and records what it was given.
#include "host/anti_phishing_sinks.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_phishing::HostApprovalRequest;
using wz::anti_phishing_facade::DetectSource;
using wz::host::FilterEvent;
using wz::host::FilterEventKind;
using wz::host::PhishingApproval;

// Put into each request and event built below, so the expected records can name the same value.
constexpr std::uint64_t Browser = 41000;
constexpr const char16_t* PhishingUrl = u"http://phishing.example.com/";
constexpr const char16_t* CloudUrl = u"http://cloud-phishing.example.com/";
constexpr const char16_t* Target = u"bank.example.com";

// Fills the request by position, so the order url, browser, source must match the member order of
// HostApprovalRequest.
HostApprovalRequest RequestOn(const char16_t* url, DetectSource source)
{
    return {oxa::string16_t(url), Browser, source};
}

// The approver's answer for `url`: 1 approved, 0 refused, -1 left unwritten. A byte preset to
// either value tells whether it was written, so the approver is asked twice.
int Approval(wz::host::PhishingVerdictApprover& approver, const char16_t* url, oxa::result_t expected = oxa::result::Ok)
{
    // The source is fixed because callers of this helper vary only the URL and the expected
    // result. Each call to the helper makes two requests, which matters if the approver's records
    // are checked afterwards.
    const HostApprovalRequest request = RequestOn(url, DetectSource::Cloud);
    std::uint8_t fromOne = 1;
    std::uint8_t fromTwo = 2;
    EXPECT_EQ(approver.ApproveVerdict(&request, &fromOne), expected);
    EXPECT_EQ(approver.ApproveVerdict(&request, &fromTwo), expected);
    // An answer overwrites both presets, so a refusal leaves 0 and 0 and the helper returns 0. If
    // neither byte is written they stay 1 and 2, differ, and give -1. A single byte preset to 1
    // could not tell an approval from no answer.
    if (fromOne != fromTwo) {
        return -1;
    }
    return fromOne;
}

TEST(HostPhishingVerdictApprover, ApprovesUntilToldToRefuseAUrlAndFailsAsTold)
{
    wz::host::PhishingVerdictApprover approver;
    EXPECT_EQ(Approval(approver, PhishingUrl), 1) << "approves by default";

    // The refusal stays in force for the rest of the test, and the last check on this URL depends
    // on it.
    approver.Refuse(PhishingUrl);
    EXPECT_EQ(Approval(approver, PhishingUrl), 0);
    EXPECT_EQ(Approval(approver, CloudUrl), 1) << "only the URL refused";
    // Only the case of the scheme differs from the refused URL, so this pins an exact comparison
    // with no normalising.
    EXPECT_EQ(Approval(approver, u"HTTP://phishing.example.com/"), 1) << "compared as the module gives it";

    // A told failure must both come back as the result and leave the caller's byte unwritten,
    // hence -1 and not 0.
    approver.Fail(oxa::result::AccessDenied);
    EXPECT_EQ(Approval(approver, CloudUrl, oxa::result::AccessDenied), -1);
    // Setting Ok ends the failure. The two checks after it show that the earlier refusal outlived
    // it: CloudUrl gives 1 again and PhishingUrl still gives 0.
    approver.Fail(oxa::result::Ok);
    EXPECT_EQ(Approval(approver, CloudUrl), 1);
    EXPECT_EQ(Approval(approver, PhishingUrl), 0);

    std::uint8_t approved = 1;
    const HostApprovalRequest request = RequestOn(PhishingUrl, DetectSource::Database);
    // Each pointer is null in turn while the other is valid, so each check is exercised by itself.
    EXPECT_EQ(approver.ApproveVerdict(nullptr, &approved), oxa::result::InvalidArgument);
    EXPECT_EQ(approver.ApproveVerdict(&request, nullptr), oxa::result::InvalidArgument);
    // Checked last, after approved, refused, failed and null calls, so a reference left behind on
    // one of those paths would show here.
    EXPECT_EQ(approver.References(), 0) << "holds nothing of the caller's";
}

TEST(HostPhishingVerdictApprover, RecordsEveryRequestFailedOnesIncludedWhileKeepingRecords)
{
    wz::host::PhishingVerdictApprover approver;
    std::uint8_t approved = 1;
    const HostApprovalRequest database = RequestOn(PhishingUrl, DetectSource::Database);
    const HostApprovalRequest heuristic = RequestOn(CloudUrl, DetectSource::Heuristic);
    ASSERT_EQ(approver.ApproveVerdict(&database, &approved), oxa::result::Ok);
    // Set between the two requests, so the first is recorded on success and the second on failure.
    approver.Fail(oxa::result::InvalidState);
    ASSERT_EQ(approver.ApproveVerdict(&heuristic, &approved), oxa::result::InvalidState);

    // ElementsAre fixes both order and count, so a dropped failed request or a doubled entry fails
    // the test.
    EXPECT_THAT(approver.Asked(), ElementsAre(PhishingApproval{PhishingUrl, Browser, DetectSource::Database},
                                              PhishingApproval{CloudUrl, Browser, DetectSource::Heuristic}));

    wz::host::PhishingVerdictApprover forgetful;
    // Must come before the request. The call still answers Ok, so turning records off changes only
    // what is kept.
    forgetful.KeepRecords(false);
    ASSERT_EQ(forgetful.ApproveVerdict(&database, &approved), oxa::result::Ok);
    EXPECT_THAT(forgetful.Asked(), IsEmpty());
}

TEST(HostFilterEventsRecorder, KeepsEveryKindOfEventInTheOrderItCame)
{
    wz::host::FilterEventsRecorder events;
    // The verdict event carries its own verdict value, 1, ahead of the source; the detection
    // events below have no such member.
    const wz::anti_phishing::FilterVerdictEvent verdict{oxa::string16_t(PhishingUrl), Browser, 1,
                                                        DetectSource::Database, oxa::string16_t()};
    const wz::anti_phishing::FilterDetectionEvent approved{oxa::string16_t(CloudUrl), Browser, DetectSource::Heuristic,
                                                           oxa::string16_t(Target)};
    const wz::anti_phishing::FilterDetectionEvent late{oxa::string16_t(CloudUrl), Browser, DetectSource::Cloud,
                                                       oxa::string16_t()};

    // The order of these three calls is the order expected from Events() below.
    EXPECT_EQ(events.OnFinalVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(events.OnApprovedDetection(&approved), oxa::result::Ok);
    EXPECT_EQ(events.OnNotBlockedDetection(&late), oxa::result::Ok);
    // Null events are rejected and must leave no entry: five calls are made, yet three records are
    // expected.
    EXPECT_EQ(events.OnFinalVerdict(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(events.OnNotBlockedDetection(nullptr), oxa::result::InvalidArgument);

    // The two detection records are expected to hold 1 in the verdict place although their events
    // supplied none, so the recorder fills it in itself. The target passes through from the event.
    EXPECT_THAT(
        events.Events(),
        ElementsAre(
            FilterEvent{FilterEventKind::FinalVerdict, PhishingUrl, Browser, 1, DetectSource::Database, {}},
            FilterEvent{FilterEventKind::ApprovedDetection, CloudUrl, Browser, 1, DetectSource::Heuristic, Target},
            FilterEvent{FilterEventKind::NotBlockedDetection, CloudUrl, Browser, 1, DetectSource::Cloud, {}}));
    EXPECT_EQ(events.References(), 0);
}

} // namespace
