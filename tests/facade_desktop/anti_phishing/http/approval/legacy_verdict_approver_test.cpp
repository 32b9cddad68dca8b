// The approver over the host's older framework: the drovan approval request it sends, and what it
// makes of the host's answer.
#include "../filter_parts_test_host.h"
#include "drovan/detection.h"
#include "drovan/messaging.h"
#include "facade_desktop/anti_phishing/http/approval/legacy_verdict_approver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_phishing_facade::IVerdictApprover;
using namespace wz::tests::anti_phishing;

// Spelled out as a literal and compared with the class of each message sent, so a different class
// on the sending side fails the first test.
constexpr std::uint32_t PhishingDetectClass = 0x14E3BF80;

class LegacyVerdictApprover : public FilterPartsHost
{
protected:
    // The answer, and what was left in `approved`, which starts as `before`.
    std::pair<oxa::result_t, std::uint8_t> Approve(const VerdictApprovalRequest& request, std::uint8_t before = 1)
    {
        // The start value tells a written byte from an untouched one: a test that expects 1 starts
        // at 0, and one that expects a refusal or a failure starts at 1.
        std::uint8_t approved = before;
        const oxa::result_t answer = m_legacy->ApproveVerdict(&request, &approved);
        return {answer, approved};
    }

    // As a member of this derived fixture it is released before the base's locator and drovan
    // host, which it works with, are destroyed.
    oxa::objptr_t<IVerdictApprover> m_legacy = wz::anti_phishing::CreateLegacyVerdictApprover(&m_core.locator);
};

// The URL, the process, the source and the attack target travel; the referer does not.
TEST_F(LegacyVerdictApprover, AsksTheHostWithOneApprovalRequestForEachSource)
{
    // The order of the sources matters: the checks below match sent[0] to Database, sent[1] to
    // Heuristic and sent[2] to Cloud.
    for (const DetectSource source : {DetectSource::Database, DetectSource::Heuristic, DetectSource::Cloud}) {
        EXPECT_EQ(Approve(Question(source, TargetUrl16), 0), std::make_pair(oxa::result::Ok, std::uint8_t{1}));
    }

    const auto sent = m_drovan.Sent();
    ASSERT_EQ(sent.size(), 3U);
    for (const auto& message : sent) {
        EXPECT_EQ(message.messageClass, PhishingDetectClass);
        EXPECT_EQ(message.messageId, 0U);
        EXPECT_EQ(message.typeId, ::drovan::cAPhishExPhishingDetect::TypeId);
        // ElementsAre fixes both count and order, page URL first and target second, so a referer
        // sent as a third text would fail here.
        EXPECT_THAT(message.texts, ElementsAre(PageUrl16, TargetUrl16));
    }
    // The numbers are the process ID, the source as a number and the reply word. Only the source
    // differs between the three messages: 1 for Database, 2 for Heuristic and 3 for Cloud.
    EXPECT_THAT(sent[0].numbers, ElementsAre(BrowserPid, 1, ::drovan::ReplyApproved));
    EXPECT_THAT(sent[1].numbers, ElementsAre(BrowserPid, 2, ::drovan::ReplyApproved));
    EXPECT_THAT(sent[2].numbers, ElementsAre(BrowserPid, 3, ::drovan::ReplyApproved));
    // Each approval leaves two Info traces, one on entry and one with the answer, so three
    // questions give six lines in this order.
    EXPECT_THAT(Traces(oxa::trace_level::Info, "LegacyVerdictApprover"),
                ElementsAre("LegacyVerdictApprover. ApproveVerdict...", "LegacyVerdictApprover. approved: 1",
                            "LegacyVerdictApprover. ApproveVerdict...", "LegacyVerdictApprover. approved: 1",
                            "LegacyVerdictApprover. ApproveVerdict...", "LegacyVerdictApprover. approved: 1"));
}

// Only the reply word 1 approves.
TEST_F(LegacyVerdictApprover, AnyOtherReplyWordRefuses)
{
    // The word is compared as a whole. 2 is not zero and 0xFFFFFFFF has its lowest bit set, yet
    // both refuse. A refusal is still a successful call: the code is Ok, and the byte goes from
    // its start value 1 to 0.
    for (const std::uint32_t word : {0U, 2U, 0xFFFFFFFFU}) {
        m_drovan.SetReplyWord(word);
        EXPECT_EQ(Approve(Question(DetectSource::Cloud)), std::make_pair(oxa::result::Ok, std::uint8_t{0})) << word;
    }
    EXPECT_THAT(Traces(oxa::trace_level::Info, "approved: "),
                ElementsAre("LegacyVerdictApprover. approved: 0", "LegacyVerdictApprover. approved: 0",
                            "LegacyVerdictApprover. approved: 0"));
}

// One code that the host's send returns, and the oxa code that the caller of ApproveVerdict must
// get for it.
struct SendCase
{
    const char* name;
    ::drovan::error_t sent;
    oxa::result_t expect;
    friend void PrintTo(const SendCase& testCase, std::ostream* stream)
    {
        *stream << testCase.name;
    }
};

class Sending : public LegacyVerdictApprover, public ::testing::WithParamInterface<SendCase>
{};

// The host's code goes through the drovan mapping; a failure leaves the answer byte alone.
TEST_P(Sending, TheHostsCodeIsMapped)
{
    m_drovan.SetSendResult(GetParam().sent);
    // With a refusing reply, a send that succeeds must turn the start value 1 into 0. A 1 left at
    // the end therefore means that the byte was not touched.
    m_drovan.SetReplyWord(0);
    const auto [answer, approved] = Approve(Question(DetectSource::Database));
    EXPECT_EQ(answer, GetParam().expect);
    // For "Two" the code becomes Ok and the byte must be 0; for "NoHandler" it becomes NotFound
    // and the byte must still be 1.
    EXPECT_EQ(approved, oxa::Failed(GetParam().expect) ? 1 : 0);
    // A failed send is not repeated: there is one message whatever the code.
    EXPECT_EQ(m_drovan.Sent().size(), 1U);
}

// The codes 0, 2 and 3 have the top bit clear and all become a plain Ok, so a caller can't tell
// them apart. The three with the top bit set are failures, and each gets an oxa code of its own.
INSTANTIATE_TEST_SUITE_P(
    Codes, Sending,
    ::testing::Values(SendCase{"Ok", 0, oxa::result::Ok}, SendCase{"Two", 2, oxa::result::Ok},
                      SendCase{"False", 3, oxa::result::Ok},
                      SendCase{"NoHandler", static_cast<::drovan::error_t>(0x800000C5U), oxa::result::NotFound},
                      SendCase{"NotInitialized", static_cast<::drovan::error_t>(0x800000C2U),
                               oxa::result::NotInitialized},
                      SendCase{"Other", static_cast<::drovan::error_t>(0x80000221U), oxa::result::OperationTimeout}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A question without a source has no drovan form: it fails before anything is sent.
TEST_F(LegacyVerdictApprover, AQuestionWithoutASourceFailsUnsent)
{
    // The source is checked before messaging is used: the list of sent messages stays empty, and
    // the answer byte keeps its 1.
    EXPECT_EQ(Approve(Question(DetectSource::None)), std::make_pair(oxa::result::UnknownException, std::uint8_t{1}));
    EXPECT_EQ(Approve(Question(UnknownSource)).first, oxa::result::UnknownException);
    EXPECT_THAT(m_drovan.Sent(), IsEmpty());
    // One error trace for each of the two questions above.
    EXPECT_THAT(Traces(oxa::trace_level::Error, "Invalid argument"), ::testing::SizeIs(2));
}

TEST_F(LegacyVerdictApprover, WithoutMessagingNothingIsApproved)
{
    // Three ways to have no messenger, each with its own code: the messaging service fails to give
    // one (its code is passed on), it succeeds but gives none (NotFound), or the locator can't
    // supply the service at all (the locator's code).
    m_drovan.FailGetMessenger(HostFailure);
    EXPECT_EQ(Approve(Question(DetectSource::Cloud)), std::make_pair(HostFailure, std::uint8_t{1}));
    m_drovan.HandOutNoMessenger();
    EXPECT_EQ(Approve(Question(DetectSource::Cloud)).first, oxa::result::NotFound);

    // A second locator on top of the fixture's, in which only the messaging interface fails.
    // Creating the approver still succeeds; the failure shows when a question is asked.
    wz::host::ServiceLocator withoutMessaging(&m_core.locator);
    withoutMessaging.Fail(::drovan::IDrovanMessaging::Iid, HostFailure);
    const auto approver = wz::anti_phishing::CreateLegacyVerdictApprover(&withoutMessaging);
    std::uint8_t approved = 1;
    const VerdictApprovalRequest request = Question(DetectSource::Cloud);
    EXPECT_EQ(approver->ApproveVerdict(&request, &approved), HostFailure);
    EXPECT_THAT(m_drovan.Sent(), IsEmpty());
}

// A drovan heap that refuses the strings sends nothing and frees what it gave.
TEST_F(LegacyVerdictApprover, AStringThatCannotBeMadeFailsTheApproval)
{
    // Round 1 refuses the first heap request. Round 2 grants one and refuses the next, so the
    // approver already holds memory that it has to give back.
    for (std::uint32_t nth = 1; nth <= 2; ++nth) {
        m_drovan.FailHeapRequest(nth);
        EXPECT_EQ(Approve(Question(DetectSource::Cloud, TargetUrl16)).first, oxa::result::OutOfMemory) << nth;
    }
    EXPECT_THAT(m_drovan.Sent(), IsEmpty());
}

TEST_F(LegacyVerdictApprover, NullArgumentsAreAFailedPrecondition)
{
    std::uint8_t approved = 1;
    const VerdictApprovalRequest request = Question(DetectSource::Cloud);
    // Each pointer is null once while the other is valid, so both have to be checked, and before
    // anything is sent.
    EXPECT_EQ(m_legacy->ApproveVerdict(nullptr, &approved), oxa::result::UnknownException);
    EXPECT_EQ(m_legacy->ApproveVerdict(&request, nullptr), oxa::result::UnknownException);
    EXPECT_THAT(m_drovan.Sent(), IsEmpty());
}

TEST_F(LegacyVerdictApprover, AnswersItsInterfaceOnly)
{
    for (const oxa::iid_t iid : {oxa::iid_t{0}, IVerdictApprover::Iid}) {
        oxa::objptr_t<IVerdictApprover> queried;
        EXPECT_EQ(m_legacy->QueryInterface(iid, queried.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(queried.Get(), m_legacy.Get());
    }
    // Starts as a non-null pointer, so the null at the end proves that a refused query clears the
    // output instead of leaving the caller a stale address.
    void* other = &m_approver;
    EXPECT_EQ(m_legacy->QueryInterface(0x12345678, &other), oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);
}

} // namespace
