// The task among the threads that use what it made: requests and the browser extension's calls
// while the settings change and the task stops and starts, and the browser's objects after the
// task is gone.
#include "host/anti_banner_sinks.h"
#include "host/css_blocking_sessions.h"
#include "oxa/result.h"
#include "task_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wz::tests::anti_banner {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

// Each worker does at least this much, however soon the task thread is done.
constexpr int MinimumRounds = 20;
// Each round makes two settings changes and one restart while the workers run.
constexpr int TaskRounds = 20;

class TaskLifetime : public TaskHost
{
protected:
    TaskLifetime()
    {
        rulesFactory.rules->Block(AdUrl);
        task = MakeTask();
        core.tracer.TraceUpTo(oxa::trace_level::Warning);
    }
};

TEST_F(TaskLifetime, TheBrowsersObjectsOutliveTheTask)
{
    ASSERT_EQ(Construct(ForBrowserUser({})), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // A shared reference, so the session can still be called after the task that had it made is
    // gone.
    const std::shared_ptr<host::CssBlockingSession> session = browser.LatestSessionOf(UserSid());
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(task->Stop(), oxa::result::Ok);
    // The fixture's reference goes before the calls below, which come from the browser's side and
    // from the filter lists.
    task.Reset();

    EXPECT_EQ(session->ReportPage(BrowserPid, "http://www.example.org/", 2), oxa::result::Ok);
    rulesFactory.rules->Commit({".later"});

    EXPECT_THAT(sinks.browser.Events(), SizeIs(2));
    EXPECT_THAT(listener.events.All(), ElementsAre(PluginEventRecord{u"http://www.example.org/", BrowserPid, 2}));
    EXPECT_THAT(session->CommonSelectorHistory(), SizeIs(1));
}

TEST_F(TaskLifetime, RequestsAndPageReportsGoOnWhileTheSettingsChangeAndTheTaskRestarts)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // The workers loop for as long as the task thread needs, so the sinks and the listener stop
    // keeping records that would pile up.
    sinks.KeepRecords(false);
    listener.events.Keep(false);
    // The workers hold it by reference; they are joined before it goes out of scope.
    std::atomic<bool> done{false};

    const auto browse = [&](const char* url) {
        for (int round = 0; round < MinimumRounds || !done.load(); ++round) {
            static_cast<void>(Browse(url));
        }
    };
    const auto extension = [&] {
        for (int round = 0; round < MinimumRounds || !done.load(); ++round) {
            // There may be no session at this moment, in which case the round just commits.
            if (const auto session = browser.LatestSessionOf(UserSid())) {
                static_cast<void>(session->GetRulesForSite("http://www.example.org/"));
                static_cast<void>(session->ReportPage(BrowserPid, "http://www.example.org/", 1));
            }
            rulesFactory.rules->Commit({".ad", ".round"});
        }
    };
    std::vector<std::thread> workers;
    workers.emplace_back(browse, AdUrl);
    workers.emplace_back(browse, OtherUrl);
    workers.emplace_back(extension);

    // Inside the loop the checks are EXPECT, not ASSERT: leaving the test with unjoined threads
    // would end the process through std::terminate.
    for (int round = 0; round < TaskRounds; ++round) {
        EXPECT_EQ(SetSettings(ForBrowserUser(BlackListed(OtherUrl))), oxa::result::Ok);
        EXPECT_EQ(SetSettings(ForBrowserUser({})), oxa::result::Ok);
        EXPECT_EQ(task->Stop(), oxa::result::Ok);
        EXPECT_EQ(task->Start(), oxa::result::Ok);
    }
    // The last round ended with settings that do not black-list OtherUrl, so they are set once
    // more for the check after the join.
    EXPECT_EQ(SetSettings(ForBrowserUser(BlackListed(OtherUrl))), oxa::result::Ok);
    // Has to precede the joins, since the workers loop until they see it.
    done = true;
    for (std::thread& worker : workers) {
        worker.join();
    }

    EXPECT_TRUE(Blocked(Browse(OtherUrl)));
    EXPECT_TRUE(Blocked(Browse(AdUrl)));
    // Twenty restarts must leave one registration, not one for each start.
    EXPECT_EQ(pipeline.RegistrationCount(), 1U);
}

} // namespace
} // namespace wz::tests::anti_banner
