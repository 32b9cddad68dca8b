// The facades' null objects through their interfaces: what each answers, that the database dummy
// hands stamp requests to the real analyzer, and how their creation fails.
#include "facade_desktop/anti_phishing_facade/dummies/facade_dummies.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "oxa/allocator.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace heuristic = wz::services::anti_phishing::heuristic;
namespace deterministic = wz::anti_phishing::deterministic;
using wz::anti_phishing_facade::DatabaseRecordInfo;
using wz::anti_phishing_facade::HeuristicVerdictInfo;
using wz::anti_phishing_facade::IVerdictApprover;
using wz::anti_phishing_facade::MatchingVerdict;
using wz::anti_phishing_facade::VerdictApprovalRequest;

constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
constexpr std::uint64_t RealStamp = 133485408000000000;
constexpr const char* Url = "http://phishing.example.com/";

// The real database analyzer as far as the dummy uses it: the stamp, and nothing else.
class FakeDatabase final : public wz::host::HostObject<deterministic::IPlainUrlAnalyzer>
{
public:
    // Both verdict calls count as unexpected: the dummy has to answer NotFound by itself, without
    // asking the real database.
    oxa::result_t GetVerdict(const oxa::string8_t& /*url*/, MatchingVerdict* /*verdict*/) noexcept override
    {
        return Unexpected();
    }
    oxa::result_t GetVerdictWithRecord(const oxa::string8_t& /*url*/, MatchingVerdict* /*verdict*/,
                                       DatabaseRecordInfo* /*record*/) noexcept override
    {
        return Unexpected();
    }
    // The stamp is written whatever the answer is, even a failure, so a test can tell that the
    // dummy passes on both the value and the code.
    oxa::result_t GetDatabaseStamp(std::uint64_t* stamp) noexcept override
    {
        *stamp = RealStamp;
        return answer;
    }
    oxa::result_t GetDatabaseInfo(deterministic::DatabaseInfo* /*info*/) noexcept override
    {
        return Unexpected();
    }

    // Set by a test before it asks for the stamp.
    oxa::result_t answer = oxa::result::Ok;
    int unexpectedCalls = 0;

private:
    // Counts the call as well as refusing it, so that the fixture's destructor notices it even if
    // the dummy swallows the code.
    oxa::result_t Unexpected() noexcept
    {
        ++unexpectedCalls;
        return oxa::result::NotImplemented;
    }
};

class FacadeDummies : public ::testing::Test
{
protected:
    // Runs after the locals of the test body are gone but while the members still live, so each
    // test is checked for leaked objects, host memory and references to the database without doing
    // anything itself.
    ~FacadeDummies() override
    {
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_database.References(), 0);
        EXPECT_EQ(m_database.unexpectedCalls, 0);
    }

    // Throws when the creation fails. The dummy is given both the host's locator, for its memory,
    // and the fake that stands for the real analyzer.
    oxa::objptr_t<deterministic::IPlainUrlAnalyzer> DatabaseDummy()
    {
        return wz::anti_phishing_facade::internal::CreatePlainUrlAnalyzerDummy(
            &m_host.locator, oxa::objptr_t<deterministic::IPlainUrlAnalyzer>(&m_database));
    }

    FakeDatabase m_database;
    wz::host::CoreServices m_host;
    // Declared last, so it is read once the database and the host exist; whatever they add to the
    // count is then part of the baseline, as both are still alive when the destructor compares.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
};

TEST_F(FacadeDummies, TheDatabaseDummyFindsNoUrlAndClearsTheRecord)
{
    const auto dummy = DatabaseDummy();
    // A locator object: its memory is the host's.
    EXPECT_GT(m_host.allocator.LiveBlocks(), 0U);

    // Starts from the opposite verdict, so NotFound can only be something the dummy wrote. It is
    // set again below because the first call has already changed it.
    auto verdict = MatchingVerdict::FoundBlack;
    EXPECT_EQ(dummy->GetVerdict(oxa::string8_t(Url), &verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, MatchingVerdict::NotFound);

    verdict = MatchingVerdict::FoundBlack;
    DatabaseRecordInfo record{77, 88};
    EXPECT_EQ(dummy->GetVerdictWithRecord(oxa::string8_t(Url), &verdict, &record), oxa::result::Ok);
    EXPECT_EQ(verdict, MatchingVerdict::NotFound);
    // Cleared to the default, not left at 77 and 88.
    EXPECT_EQ(record, DatabaseRecordInfo{});
    // The record is optional: a null pointer is accepted and still answers Ok.
    EXPECT_EQ(dummy->GetVerdictWithRecord(oxa::string8_t(Url), &verdict, nullptr), oxa::result::Ok);

    deterministic::DatabaseInfo info;
    // Two marks far apart in the array, so that clearing only its beginning would be noticed.
    info.bytes[0] = 1;
    info.bytes[15] = 2;
    EXPECT_EQ(dummy->GetDatabaseInfo(&info), oxa::result::Ok);
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(info.bytes), std::end(info.bytes)),
              std::vector<std::uint8_t>(sizeof(info.bytes), 0));
}

TEST_F(FacadeDummies, TheDatabaseDummyAnswersTheStampOfTheRealDatabase)
{
    const auto dummy = DatabaseDummy();
    // The dummy holds one reference for as long as it lives; the destructor expects it to be
    // returned.
    EXPECT_EQ(m_database.References(), 1);

    // Ok, False and a failure: turning False into Ok, or replacing the failure with a code of the
    // dummy's own, would break one of the rounds. The stamp is expected in all three, as the fake
    // writes it each time.
    for (const oxa::result_t answer : {oxa::result::Ok, oxa::result::False, HostFailure}) {
        SCOPED_TRACE(answer);
        m_database.answer = answer;
        std::uint64_t stamp = 0;
        EXPECT_EQ(dummy->GetDatabaseStamp(&stamp), answer);
        EXPECT_EQ(stamp, RealStamp);
    }
}

TEST_F(FacadeDummies, TheApproverDummyApprovesEveryVerdict)
{
    const auto approver = wz::anti_phishing_facade::internal::CreateVerdictApproverDummy(&m_host.locator);
    EXPECT_GT(m_host.allocator.LiveBlocks(), 0U);
    const VerdictApprovalRequest request{u"http://phishing.example.com/", u"", 4100,
                                         wz::anti_phishing_facade::DetectSource::Cloud, u""};

    // Starts at 0, so the approval has to be written and not merely left standing.
    std::uint8_t approved = 0;
    EXPECT_EQ(approver->ApproveVerdict(&request, &approved), oxa::result::Ok);
    EXPECT_EQ(approved, 1);
}

// The text goes into the exception's message, so that the trace of whoever catches it says what
// could not be made.
TEST_F(FacadeDummies, AFailedCreationSaysWhichDummy)
{
    // First way to fail: the allocator is found but refuses the memory, which surfaces as
    // OutOfMemory.
    m_host.allocator.FailRequest(1);
    try {
        (void)DatabaseDummy();
        ADD_FAILURE() << "created";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::OutOfMemory);
        EXPECT_EQ(failure.Description(), u"PlainUrlAnalyzerDummy::CreateInstance has failed");
    }
    // A creation that fails must give back the reference to the database that it was handed.
    EXPECT_EQ(m_database.References(), 0);

    // Second way to fail: the locator does not hand out the allocator at all, and its own code has
    // to come through unchanged.
    m_host.locator.Fail(oxa::IAllocator::Iid, HostFailure);
    try {
        (void)wz::anti_phishing_facade::internal::CreateVerdictApproverDummy(&m_host.locator);
        ADD_FAILURE() << "created";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), HostFailure);
        EXPECT_EQ(failure.Description(), u"anti_phishing_facade::internal::VerdictApproverDummy::Create fail");
    }
}

TEST_F(FacadeDummies, TheSessionDummiesKeepNothingAndNeverDetect)
{
    const auto httpSession = wz::anti_phishing_facade::CreateHttpSessionDummy();
    const auto mailSession = wz::anti_phishing_facade::CreateMailSessionDummy();
    // Simple objects: the module's heap, not the host's.
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
    const std::string page = "<html>phishing-text</html>";
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the page's bytes are the chunk.
    const auto* begin = reinterpret_cast<const std::uint8_t*>(page.data());
    // The range points into the page's text and its end lies one past the last byte, so the page
    // has to outlive the call.
    const heuristic::ByteRange chunk{begin, begin + page.size()};
    // Marked values that a session has to replace with a default record; it is copied afresh for
    // each of the two sessions.
    const HeuristicVerdictInfo filled{1, 90, 0.5, oxa::string8_t("bank.example.com"), 7};

    EXPECT_EQ(httpSession->AppendData(&chunk), oxa::result::Ok);
    // Both bytes are set, so a session that cleared only one of them would leave 0x0100 or 0x0001
    // instead of 0.
    std::uint16_t verdict = 0x0101;
    EXPECT_EQ(httpSession->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, 0);
    HeuristicVerdictInfo details = filled;
    EXPECT_EQ(httpSession->GetVerdictDetails(&details), oxa::result::Ok);
    EXPECT_EQ(details, HeuristicVerdictInfo{});

    std::uint8_t ignored = 0;
    // A null body is accepted too, since the dummy keeps nothing of what it is given.
    EXPECT_EQ(mailSession->AppendBody("windows-1251", nullptr), oxa::result::Ok);
    EXPECT_EQ(mailSession->AppendSubject("Your account"), oxa::result::Ok);
    EXPECT_EQ(mailSession->AppendHeader("From", "a@phishing.example.com", 0), oxa::result::Ok);
    EXPECT_EQ(mailSession->AddUrl("http://phishing.example.com/", &ignored), oxa::result::Ok);
    EXPECT_EQ(mailSession->SetObjectOrigin("Bank <a@phishing.example.com>"), oxa::result::Ok);
    EXPECT_EQ(mailSession->AppendAttachmentName("invoice.html"), oxa::result::Ok);
    // Filled again, because the HTTP session has already set it to 0 and the mail session would
    // otherwise pass without writing.
    verdict = 0x0101;
    EXPECT_EQ(mailSession->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, 0);
    details = filled;
    EXPECT_EQ(mailSession->GetVerdictDetails(&details), oxa::result::Ok);
    EXPECT_EQ(details, HeuristicVerdictInfo{});

    EXPECT_EQ(wz::anti_phishing_facade::CreateHttpMissedDetectDummy()->SendBlockEvent(), oxa::result::Ok);
}

// Each answers ID 0 and its own ID with itself, and nothing else; a refusal leaves no stale
// pointer behind for a caller that releases what it got.
TEST_F(FacadeDummies, AnswersOnlyItsOwnInterface)
{
    const auto database = DatabaseDummy();
    const auto approver = wz::anti_phishing_facade::internal::CreateVerdictApproverDummy(&m_host.locator);
    const auto httpSession = wz::anti_phishing_facade::CreateHttpSessionDummy();
    const auto mailSession = wz::anti_phishing_facade::CreateMailSessionDummy();
    const auto missedDetect = wz::anti_phishing_facade::CreateHttpMissedDetectDummy();
    // Holds a plain pointer without a reference; the smart pointers above own the objects and
    // outlive the list.
    struct Offered
    {
        oxa::IObject* object;
        oxa::iid_t own;
    };
    const std::vector<Offered> objects{{database.Get(), deterministic::IPlainUrlAnalyzer::Iid},
                                       {approver.Get(), IVerdictApprover::Iid},
                                       {httpSession.Get(), heuristic::IHttpSession::Iid},
                                       {mailSession.Get(), heuristic::IMailSession::Iid},
                                       {missedDetect.Get(), wz::http::IHttpMissedDetect::Iid}};
    for (const auto& [object, own] : objects) {
        SCOPED_TRACE(own);
        for (const oxa::iid_t iid : {oxa::iid_t{0}, own}) {
            // New in each round, so the reference gained by the query is released before the next
            // one; a reference kept here would show in the destructor's object count.
            oxa::objptr_t<oxa::IObject> found;
            EXPECT_EQ(object->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
            EXPECT_EQ(found.Get(), object);
        }
        // Starts as a valid address that is no answer, so the null expected below has to be
        // written by the refusing object. The interface asked for belongs to none of the five.
        void* found = &m_host;
        EXPECT_EQ(object->QueryInterface(heuristic::IAntiPhishingService::Iid, &found), oxa::result::NoInterface);
        EXPECT_EQ(found, nullptr);
    }
}

} // namespace
