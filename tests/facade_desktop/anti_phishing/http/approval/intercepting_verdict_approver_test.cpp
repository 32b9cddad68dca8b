// The approver of one filtered session: it passes every question on, white-lists what the user
// refused, and keeps the last question and answer for the filters.
#include "../filter_parts_test_host.h"
#include "facade_desktop/anti_phishing/http/approval/intercepting_verdict_approver.h"
#include "internal/oxa/convert_utf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_phishing::ApprovalRecord;
using wz::anti_phishing::IInterceptingVerdictApprover;
using wz::anti_phishing_facade::IVerdictApprover;
using namespace wz::tests::anti_phishing;

using WhiteList = std::map<std::string, std::string>;

std::string Text(const std::shared_ptr<const ApprovalRecord>& record)
{
    if (!record) {
        return "nothing";
    }
    return Describe(record->request) + " -> " + std::to_string(record->approved);
}

class InterceptingVerdictApprover : public FilterPartsHost
{
protected:
    ~InterceptingVerdictApprover() override
    {
        m_intercepting.Reset();
    }

    // The answer, and what was left in `approved`, which starts as 1.
    std::pair<oxa::result_t, std::uint8_t> Approve(const VerdictApprovalRequest& request)
    {
        std::uint8_t approved = 1;
        const oxa::result_t answer = m_intercepting->ApproveVerdict(&request, &approved);
        return {answer, approved};
    }

    oxa::objptr_t<IInterceptingVerdictApprover> m_intercepting =
        wz::anti_phishing::CreateInterceptingVerdictApprover(&m_core.locator, &m_approver, &m_whiteList, PageUrl);
};

TEST_F(InterceptingVerdictApprover, AnApprovedDetectionIsRecordedAndListsNothing)
{
    EXPECT_EQ(Text(m_intercepting->LastApproval()), "nothing");

    EXPECT_EQ(Approve(Question(DetectSource::Heuristic, TargetUrl16)),
              std::make_pair(oxa::result::Ok, std::uint8_t{1}));

    const std::string asked = Describe(Question(DetectSource::Heuristic, TargetUrl16));
    EXPECT_THAT(m_approver.questions.All(), ElementsAre(asked));
    EXPECT_THAT(m_whiteList.Urls(), IsEmpty());
    EXPECT_EQ(Text(m_intercepting->LastApproval()), asked + " -> 1");
}

TEST_F(InterceptingVerdictApprover, ARefusedDetectionListsItsUrlWithItsSourceAndTarget)
{
    m_approver.approves = 0;

    EXPECT_EQ(Approve(Question(DetectSource::Heuristic, TargetUrl16)),
              std::make_pair(oxa::result::Ok, std::uint8_t{0}));

    EXPECT_EQ(m_whiteList.Urls(), (WhiteList{{PageUrl, "2 'http://bank.example.org/'"}}));
    EXPECT_EQ(Text(m_intercepting->LastApproval()), Describe(Question(DetectSource::Heuristic, TargetUrl16)) + " -> 0");
}

// A question about the session's URL lists the bytes that the filters read and look up, also
// where they are no UTF-8 and the question carries U+FFFD in their place.
TEST_F(InterceptingVerdictApprover, ARefusedSessionUrlIsListedByTheBytesThatTheFiltersRead)
{
    m_approver.approves = 0;
    for (const char* url : {"http://phishing.example.com/caf\xE9", "http://phishing.example.com/caf\xC3\xA9"}) {
        const auto intercepting = wz::anti_phishing::CreateInterceptingVerdictApprover(
            &m_core.locator, &m_approver, &m_whiteList, oxa::string8_t(url));
        VerdictApprovalRequest request = Question(DetectSource::Cloud);
        request.url = wz::helpers::text::ToUtf16Replacing(oxa::string8_t(url));
        std::uint8_t approved = 1;
        EXPECT_EQ(intercepting->ApproveVerdict(&request, &approved), oxa::result::Ok);
        EXPECT_EQ(approved, 0);
    }

    EXPECT_EQ(m_whiteList.Urls(), (WhiteList{{"http://phishing.example.com/caf\xC3\xA9", "3 ''"},
                                             {"http://phishing.example.com/caf\xE9", "3 ''"}}));
}

// A question about another URL than the session's is listed by the UTF-8 bytes of the URL that was
// asked, a character beyond U+FFFF in four of them. A byte that was no UTF-8 reaches the approver as
// U+FFFD, and a lone surrogate as itself; neither stops the approval.
TEST_F(InterceptingVerdictApprover, AnotherListedUrlIsTheUtf8OfTheQuestion)
{
    m_approver.approves = 0;
    for (const oxa::string16_t& url : {oxa::string16_t(u"http://phishing.example.com/\u00e9\U0001F600"),
                                       wz::helpers::text::ToUtf16Replacing("http://phishing.example.com/\xE9"),
                                       oxa::string16_t(u"http://phishing.example.com/\xD800")}) {
        VerdictApprovalRequest request = Question(DetectSource::Cloud);
        request.url = url;
        EXPECT_EQ(Approve(request), std::make_pair(oxa::result::Ok, std::uint8_t{0}));
    }

    EXPECT_EQ(m_whiteList.Urls(), (WhiteList{{"http://phishing.example.com/\xC3\xA9\xF0\x9F\x98\x80", "3 ''"},
                                             {"http://phishing.example.com/\xEF\xBF\xBD", "3 ''"},
                                             {"http://phishing.example.com/\xED\xA0\x80", "3 ''"}}));
}

TEST_F(InterceptingVerdictApprover, OnlyTheLastApprovalIsKept)
{
    ASSERT_EQ(Approve(Question(DetectSource::Database)).first, oxa::result::Ok);
    m_approver.approves = 0;
    ASSERT_EQ(Approve(Question(DetectSource::Cloud)).first, oxa::result::Ok);

    EXPECT_EQ(Text(m_intercepting->LastApproval()), Describe(Question(DetectSource::Cloud)) + " -> 0");
}

// A failure of the inner approver or of the list leaves the record and the list as they were.
TEST_F(InterceptingVerdictApprover, AFailedStepIsTheCallersCodeAndKeepsTheEarlierRecord)
{
    ASSERT_EQ(Approve(Question(DetectSource::Database)).first, oxa::result::Ok);
    const std::string earlier = Text(m_intercepting->LastApproval());

    m_approver.approves = 0;
    m_approver.failure = HostFailure;
    EXPECT_EQ(Approve(Question(DetectSource::Cloud)).first, HostFailure);
    EXPECT_THAT(m_whiteList.Urls(), IsEmpty());
    EXPECT_EQ(Text(m_intercepting->LastApproval()), earlier);

    m_approver.failure = oxa::result::Ok;
    m_whiteList.Answer(oxa::result::Ok, oxa::result::AccessDenied);
    EXPECT_EQ(Approve(Question(DetectSource::Cloud)).first, oxa::result::AccessDenied);
    EXPECT_EQ(Text(m_intercepting->LastApproval()), earlier);

    std::uint8_t approved = 1;
    const VerdictApprovalRequest request = Question(DetectSource::Cloud);
    EXPECT_EQ(m_intercepting->ApproveVerdict(nullptr, &approved), oxa::result::UnknownException);
    EXPECT_EQ(m_intercepting->ApproveVerdict(&request, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(Text(m_intercepting->LastApproval()), earlier);
}

// A positive code of the inner approver still counts as an answer.
TEST_F(InterceptingVerdictApprover, APositiveAnswerIsAnAnswer)
{
    m_approver.failure = oxa::result::False;
    m_approver.approves = 0;

    EXPECT_EQ(Approve(Question(DetectSource::Cloud)), std::make_pair(oxa::result::Ok, std::uint8_t{0}));
    EXPECT_EQ(m_whiteList.Urls().size(), 1U);
}

// The request side and a late cloud answer may approve at once; the record is always one whole
// question with its own answer.
TEST_F(InterceptingVerdictApprover, ApprovalsFromTwoThreadsLeaveAWholeRecord)
{
    constexpr int Rounds = 200;
    const std::string database = Describe(Question(DetectSource::Database)) + " -> 1";
    const std::string cloud = Describe(Question(DetectSource::Cloud)) + " -> 1";
    std::vector<std::thread> threads;
    for (const DetectSource source : {DetectSource::Database, DetectSource::Cloud}) {
        threads.emplace_back([&, source] {
            for (int round = 0; round < Rounds; ++round) {
                EXPECT_EQ(Approve(Question(source)).first, oxa::result::Ok);
                const std::string record = Text(m_intercepting->LastApproval());
                EXPECT_TRUE(record == database || record == cloud) << record;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

TEST_F(InterceptingVerdictApprover, AnswersTheApproverInterfaceAndNeedsWhatItWraps)
{
    for (const oxa::iid_t iid : {oxa::iid_t{0}, IVerdictApprover::Iid}) {
        oxa::objptr_t<IVerdictApprover> queried;
        EXPECT_EQ(m_intercepting->QueryInterface(iid, queried.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(queried.Get(), m_intercepting.Get());
    }
    EXPECT_THROW(wz::anti_phishing::CreateInterceptingVerdictApprover(&m_core.locator, nullptr, &m_whiteList, PageUrl),
                 oxa::CheckFailedException);
    EXPECT_THROW(wz::anti_phishing::CreateInterceptingVerdictApprover(&m_core.locator, &m_approver, nullptr, PageUrl),
                 oxa::CheckFailedException);
}

} // namespace
