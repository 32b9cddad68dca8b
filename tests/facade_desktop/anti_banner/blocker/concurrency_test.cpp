// The blocker under load from every side at once: requests of several users on pipeline threads,
// selector questions and page reports from the browser, filter-list commits and settings changes
// that make, update and drop sessions. Run under ThreadSanitizer, this shows the locking.
#include "blocker_test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace wz::tests::blocker {
namespace {

using wz::anti_banner::TaskSettings;
using wz::anti_banner::TaskUserSettings;

constexpr int Rounds = 150;
constexpr int PipelineThreads = 3;

// A name of its own for each round, so that every round changes the lists.
std::string RoundName(const char* prefix, int round)
{
    std::string name(prefix);
    name += std::to_string(round);
    return name;
}

TaskSettings Round(int round)
{
    TaskSettings settings;
    settings.defaultUserSettings.requestUrlMaskBlackList = Entries({{"ads.example.net", true}});
    TaskUserSettings user;
    user.enabled = round % 3 != 0;
    user.domainWhiteList = Entries({{"example.org", round % 2 == 0}});
    user.requestUrlMaskBlackList = Entries({{"ads.example.net", true}, {RoundName("x", round) + ".example", true}});
    settings.usersSettings.push_back(UserEntry(round % 2 == 0 ? UserA : UserB, user));
    return settings;
}

class Load : public ::testing::Test, public BlockerHost
{};

TEST_F(Load, KeepsEveryAnswerWhole)
{
    rulesFactory.rules->SetSite("http://www.example.com/", {{".promo"}, true});
    blocker->SetSettings(Round(1));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(PipelineThreads + 3);

    for (int thread = 0; thread < PipelineThreads; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < Rounds; ++round) {
                const char16_t* user = (round + thread) % 2 == 0 ? UserA : UserB;
                const auto [code, verdict] =
                    Analyze(Request("http://ads.example.net/b.png", "http://www.example.com/"), user);
                if (code != oxa::result::Ok || !verdict || *verdict != UserBlackUrl) {
                    ++failures;
                }
            }
        });
    }
    threads.emplace_back([&] {
        for (int round = 0; round < Rounds; ++round) {
            for (const auto& session : browser.Sessions()) {
                // A session that the module has let go may have been closed by nobody: it still answers.
                const auto rules = session->GetRulesForSite("http://www.example.com/");
                if (rules.code != oxa::result::Ok || rules.groups != Group({".promo"})) {
                    ++failures;
                }
                if (session->ReportPage(BrowserPid, "http://www.example.com/", 1) != oxa::result::Ok) {
                    ++failures;
                }
            }
        }
    });
    threads.emplace_back([&] {
        for (int round = 0; round < Rounds; ++round) {
            rulesFactory.rules->Commit({".ad", RoundName(".r", round)});
        }
    });
    threads.emplace_back([&] {
        for (int round = 0; round < Rounds; ++round) {
            blocker->SetSettings(Round(round));
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(failures.load(), 0);
    rulesFactory.rules->Commit({".final"});
    for (const auto& session : browser.Sessions()) {
        if (session->References() > 0) {
            EXPECT_EQ(session->CommonSelectorHistory().back(), Group({".final"}))
                << "a live session hears every commit";
        }
    }
}

} // namespace
} // namespace wz::tests::blocker
