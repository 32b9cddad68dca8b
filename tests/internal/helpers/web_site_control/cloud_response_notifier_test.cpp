// The notifier on which a category blocker decides one response: an answer becomes one verdict,
// and an answer that no verdict used up runs the feature's late action once, when the notifier
// goes. Driven through its interfaces with a rule that records what it is asked.
#include "category_blocker_fakes.h"
#include "host/core_services.h"
#include "host/tracer.h"
#include "internal/helpers/web_site_control/cloud_response_notifier.h"
#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace wsc = wz::helpers::web_site_control;
namespace wcc = wz::url_reputation::wcc;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::TraceRecord;
using wz::test::category_blockers::Categorized;
using wz::web_site_control::RecommendedAction;

constexpr const char* Url = "http://harmful.example.com/";
constexpr std::uint32_t Blocking = 114;

// What the rule was asked, shared with the test: the notifier owns the rule.
struct RuleLog
{
    std::mutex mutex;
    std::vector<std::vector<std::uint32_t>> decided;
    std::vector<std::vector<std::uint32_t>> late;
    std::vector<oxa::result_t> failures;
    // Runs inside Decide, before it answers.
    std::function<void()> duringDecide;
    bool decideThrows = false;
    bool lateThrows = false;
};

std::vector<std::uint32_t> Ids(const wcc::Response& answer)
{
    return {answer.categories.begin(), answer.categories.end()};
}

// Category 114 blocks.
class RecordingRule final : public wsc::ICategoryRule
{
public:
    explicit RecordingRule(std::shared_ptr<RuleLog> log) : m_log(std::move(log))
    {}

    wsc::InternalVerdict Decide(const wcc::Response& answer) override
    {
        if (m_log->duringDecide) {
            std::exchange(m_log->duringDecide, {})();
        }
        if (m_log->decideThrows) {
            throw oxa::CheckFailedException();
        }
        {
            const std::lock_guard lock(m_log->mutex);
            m_log->decided.push_back(Ids(answer));
        }
        wsc::InternalVerdict verdict;
        verdict.verdict = Blocks(answer) ? wsc::MakeDenyVerdict()
                                         : wsc::MakeAllowVerdict(wz::web_site_control::VerdictReason::Categories);
        return verdict;
    }
    bool Blocks(const wcc::Response& answer) const override
    {
        return wsc::NamesCategory(answer, Blocking);
    }
    void OnLateAnswer(const wcc::Response& answer) override
    {
        {
            const std::lock_guard lock(m_log->mutex);
            m_log->late.push_back(Ids(answer));
        }
        if (m_log->lateThrows) {
            throw oxa::CheckFailedException();
        }
    }
    void TraceRequestFailure(oxa::result_t code) const override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->failures.push_back(code);
    }

private:
    std::shared_ptr<RuleLog> m_log;
};

class CloudResponseNotifierTest : public ::testing::Test
{
protected:
    ~CloudResponseNotifierTest() override
    {
        m_notifier.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
    }

    bool Take(wsc::InternalVerdict& verdict)
    {
        return m_notifier->TakeVerdict(verdict);
    }

    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    wz::host::CoreServices m_core;
    std::shared_ptr<RuleLog> m_log = std::make_shared<RuleLog>();
    oxa::objptr_t<wsc::CloudResponseNotifier> m_notifier =
        wsc::CloudResponseNotifier::Create(&m_core.locator, Url, std::make_unique<RecordingRule>(m_log));
};

TEST_F(CloudResponseNotifierTest, HasNoVerdictBeforeAnAnswerNorForAnAnswerThatIsNone)
{
    wsc::InternalVerdict verdict;
    EXPECT_FALSE(Take(verdict));

    wcc::Response unanswered = Categorized({Blocking});
    unanswered.isValid = false;
    ASSERT_EQ(m_notifier->OnResponseReceived(unanswered), oxa::result::Ok);
    EXPECT_FALSE(Take(verdict));

    m_notifier.Reset();
    EXPECT_THAT(m_log->decided, IsEmpty());
    EXPECT_THAT(m_log->late, IsEmpty());
}

TEST_F(CloudResponseNotifierTest, AnAnswerMakesOneVerdictAndIsNeverLateAfterwards)
{
    ASSERT_EQ(m_notifier->OnResponseReceived(Categorized({5, Blocking})), oxa::result::Ok);

    wsc::InternalVerdict verdict;
    ASSERT_TRUE(Take(verdict));
    EXPECT_EQ(verdict.verdict.serviceVerdict.recommendedAction, RecommendedAction::Deny);
    EXPECT_FALSE(Take(verdict)) << "the answer is used up";

    m_notifier.Reset();
    EXPECT_THAT(m_log->decided, ElementsAre(ElementsAre(5U, Blocking)));
    EXPECT_THAT(m_log->late, IsEmpty());
    EXPECT_THAT(m_core.tracer.Records(),
                Contains(TraceRecord{700, "Got async wcc response, url: http://harmful.example.com/"}));
}

TEST_F(CloudResponseNotifierTest, ASecondAnswerReplacesTheFirst)
{
    ASSERT_EQ(m_notifier->OnResponseReceived(Categorized({Blocking})), oxa::result::Ok);
    ASSERT_EQ(m_notifier->OnResponseReceived(Categorized({7})), oxa::result::Ok);

    wsc::InternalVerdict verdict;
    ASSERT_TRUE(Take(verdict));
    EXPECT_EQ(verdict.verdict.serviceVerdict.recommendedAction, RecommendedAction::Allow);
    m_notifier.Reset();
    EXPECT_THAT(m_log->decided, ElementsAre(ElementsAre(7U)));
    EXPECT_THAT(m_log->late, IsEmpty()) << "the blocking answer was replaced before anyone saw it";
}

TEST_F(CloudResponseNotifierTest, AnAnswerThatCameWhileTheRuleDecidedStaysForTheNextCall)
{
    m_log->duringDecide = [this] { EXPECT_EQ(m_notifier->OnResponseReceived(Categorized({Blocking})), 0); };
    ASSERT_EQ(m_notifier->OnResponseReceived(Categorized({7})), oxa::result::Ok);

    wsc::InternalVerdict verdict;
    ASSERT_TRUE(Take(verdict));
    ASSERT_TRUE(Take(verdict));
    EXPECT_EQ(verdict.verdict.serviceVerdict.recommendedAction, RecommendedAction::Deny);
    m_notifier.Reset();
    EXPECT_THAT(m_log->decided, ElementsAre(ElementsAre(7U), ElementsAre(Blocking)));
    EXPECT_THAT(m_log->late, IsEmpty());
}

TEST_F(CloudResponseNotifierTest, ALateAnswerRunsTheLateActionOnceWhenTheLastReferenceGoes)
{
    struct Case
    {
        std::vector<std::uint32_t> categories;
        bool late;
    };
    for (const Case& testCase : {Case{{5, Blocking}, true}, Case{{5}, false}}) {
        auto log = std::make_shared<RuleLog>();
        auto notifier = wsc::CloudResponseNotifier::Create(&m_core.locator, Url, std::make_unique<RecordingRule>(log));
        // The cloud's request holds the notifier as well.
        oxa::objptr_t<wsc::CloudResponseNotifier> request = notifier;
        notifier.Reset();
        ASSERT_EQ(request->OnResponseReceived(Categorized(testCase.categories)), oxa::result::Ok);
        EXPECT_THAT(log->late, IsEmpty()) << "not while anyone holds the notifier";

        request.Reset();
        EXPECT_EQ(log->late.size(), testCase.late ? 1U : 0U);
        EXPECT_THAT(log->decided, IsEmpty());
    }
}

TEST_F(CloudResponseNotifierTest, AFailingRuleLeavesTheAnswerForTheNextCall)
{
    ASSERT_EQ(m_notifier->OnResponseReceived(Categorized({Blocking})), oxa::result::Ok);
    m_log->decideThrows = true;
    wsc::InternalVerdict verdict;
    EXPECT_THROW(Take(verdict), oxa::CheckFailedException);

    m_log->decideThrows = false;
    EXPECT_TRUE(Take(verdict));
}

TEST_F(CloudResponseNotifierTest, AFailingLateActionIsTracedAndGoesNoFurther)
{
    ASSERT_EQ(m_notifier->OnResponseReceived(Categorized({Blocking})), oxa::result::Ok);
    m_log->lateThrows = true;

    m_notifier.Reset();

    EXPECT_THAT(m_log->late, ElementsAre(ElementsAre(Blocking)));
    const auto records = m_core.tracer.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().level, 300U);
    EXPECT_TRUE(records.back().text.starts_with("CheckFailedException")) << records.back().text;
}

TEST_F(CloudResponseNotifierTest, OtherEndsOfTheRequestAreOnlyTraced)
{
    constexpr auto Failure = static_cast<oxa::result_t>(0x80000221U);
    EXPECT_EQ(m_notifier->OnRequestFailed(Failure), oxa::result::Ok);
    EXPECT_EQ(m_notifier->OnRequestCancelled(), oxa::result::Ok);
    EXPECT_EQ(m_notifier->OnBatchResponseReceived({}), static_cast<oxa::result_t>(0x80000040U));

    wsc::InternalVerdict verdict;
    EXPECT_FALSE(Take(verdict));
    EXPECT_THAT(m_log->failures, ElementsAre(Failure));
    EXPECT_THAT(m_core.tracer.Records(),
                Contains(TraceRecord{500, "Async request canceled, url: http://harmful.example.com/"}));
}

// The cloud's thread answers while the pipeline's thread asks for the verdict and then lets the
// session go: the answer makes either the verdict or the late action, never both and never
// neither.
TEST_F(CloudResponseNotifierTest, AnAnswerRacingTheVerdictAndTheReleaseActsExactlyOnce)
{
    constexpr int Rounds = 200;
    for (int round = 0; round < Rounds; ++round) {
        auto log = std::make_shared<RuleLog>();
        auto session = wsc::CloudResponseNotifier::Create(&m_core.locator, Url, std::make_unique<RecordingRule>(log));
        oxa::objptr_t<wsc::CloudResponseNotifier> request = session;
        std::atomic<bool> go{false};
        std::thread cloud([&] {
            while (!go.load()) {
            }
            static_cast<void>(request->OnResponseReceived(Categorized({Blocking})));
            request.Reset();
        });
        go.store(true);
        wsc::InternalVerdict verdict;
        const bool took = session->TakeVerdict(verdict);
        session.Reset();
        cloud.join();

        const std::lock_guard lock(log->mutex);
        ASSERT_EQ(log->decided.size() + log->late.size(), 1U) << "round " << round;
        ASSERT_EQ(took, log->decided.size() == 1U);
    }
}

} // namespace
