// The mail session's final verdict: its event is set while no cloud request is pending and for
// good once a detection is stored, and its details keep what the analyzers add.
#include "facade_desktop/anti_phishing_facade/cloud/verdict_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

using wz::anti_phishing_facade::DatabaseRecordInfo;
using wz::anti_phishing_facade::DetectSource;
using wz::anti_phishing_facade::HeuristicVerdictInfo;
using wz::anti_phishing_facade::Verdict;
using wz::anti_phishing_facade::VerdictDetails;
using wz::anti_phishing_facade::internal::VerdictContext;

constexpr std::uint32_t NoWait = 0;
constexpr std::uint32_t WaitForever = 0xFFFFFFFF;

TEST(VerdictContext, IsReadyWhileNoRequestIsPending)
{
    VerdictContext context;
    EXPECT_TRUE(context.Wait(NoWait)) << "nothing is pending at first";
    EXPECT_EQ(context.GetVerdict(), Verdict{});

    context.SetPendingState(false);
    EXPECT_FALSE(context.Wait(NoWait));
    context.SetPendingState(true);
    EXPECT_TRUE(context.Wait(NoWait));
}

TEST(VerdictContext, AStoredDetectionEndsTheWaitForGood)
{
    VerdictContext context;
    context.SetPendingState(false);

    context.StoreDetection(Verdict{1, DetectSource::Cloud});
    EXPECT_TRUE(context.Wait(NoWait));
    context.SetPendingState(false);
    EXPECT_TRUE(context.Wait(NoWait)) << "a detection ignores a request pending";
    EXPECT_EQ(context.GetVerdict(), (Verdict{1, DetectSource::Cloud}));
}

// The waiter is on its way into the wait, or in it, when the last request ends. Should the end not
// release it, a detection does, so that the test fails rather than hangs.
TEST(VerdictContext, AWaiterIsReleasedWhenTheLastRequestEnds)
{
    VerdictContext context;
    context.SetPendingState(false);
    std::atomic<bool> waiting{false};
    std::atomic<bool> ready{false};
    std::thread waiter([&] {
        waiting = true;
        ready = context.Wait(WaitForever);
    });
    while (!waiting) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(context.Wait(NoWait)) << "a request is still pending";

    context.SetPendingState(true);
    const bool released = context.Wait(NoWait);
    if (!released) {
        context.StoreDetection(Verdict{1, DetectSource::Cloud});
    }
    waiter.join();
    EXPECT_TRUE(released);
    EXPECT_TRUE(ready);
}

TEST(VerdictContext, KeepsTheDetailsTheAnalyzersAdd)
{
    VerdictContext context;
    EXPECT_EQ(context.CopyDetails(), VerdictDetails{});

    context.SetDatabaseRecord(DatabaseRecordInfo{7, 8});
    HeuristicVerdictInfo heuristic;
    heuristic.silent = 1;
    heuristic.confidence = 90;
    heuristic.weight = 0.75;
    heuristic.target = "bank.example.com";
    heuristic.dbStamp = 42;
    context.SetHeuristic(heuristic);
    context.SetDatabaseRecord(DatabaseRecordInfo{9, 10});

    const VerdictDetails details = context.CopyDetails();
    EXPECT_TRUE(details.text.empty());
    ASSERT_TRUE(details.databaseRecord.has_value());
    EXPECT_EQ(details.databaseRecord.value, (DatabaseRecordInfo{9, 10})) << "a present record is overwritten";
    ASSERT_TRUE(details.heuristic.has_value());
    EXPECT_EQ(details.heuristic.value, heuristic);
}

} // namespace
