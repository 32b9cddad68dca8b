/*
 * Races a cloud answer against the verdict request and the end of a session, for many rounds over
 * one blocker, since a single round could miss an unlucky interleaving. Each round notes the event
 * and dispatch counts before the race and subtracts them after both sides are done, so earlier
 * rounds do not disturb its sum.
 */
#include "internal/oxa/object_client.h"
#include "oxa/result.h"
#include "site_blocker_test_host.h"
#include "wz/web_site_control/facade_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>

namespace {

namespace wsc = wz::web_site_control;

constexpr int Rounds = 200;

// The cloud's thread answers while the response's thread asks for the verdict and ends the
// session: a prohibited answer is acted on exactly once, by the verdict or by the browser.
TEST(WebSiteBlockerThreads, AnAnswerGivesOneVerdictOrOneLateActionNeverBoth)
{
    wz::test::SiteBlockerServices host;
    const auto analyzer = wz::test::CreateBlocker(host);
    const auto sessions = oxa::query_interface_cast<wsc::IWebSiteControlFacadeSessionFactory>(analyzer.Get());

    for (int round = 0; round < Rounds; ++round) {
        wsc::ResponseInfo response;
        response.url = "http://prohibited.example.com/";
        response.processId = 77;
        oxa::objptr_t<wsc::IWebSiteControlFacadeSession> session;
        ASSERT_EQ(sessions->CreateSession(u"S-1-5-21-1004", response, session.Receive()), oxa::result::Ok);
        // Creating the session has already queued this round's lookup, so the newest entry is the
        // one to answer.
        const std::size_t lookup = host.cloud.LookupUrls().size() - 1;
        const std::size_t eventsBefore = host.events.Events().size();
        const std::size_t dispatchesBefore = host.dispatchers.Sends();

        // The new thread spins on this flag, so its start-up time does not delay the answer until
        // the race is over.
        std::atomic<bool> go{false};
        std::thread cloud([&] {
            while (!go.load()) {
            }
            host.cloud.Answer(lookup, wz::test::CloudAnswer({21}));
        });
        go.store(true);
        wsc::Verdict verdict;
        EXPECT_EQ(session->GetVerdict(verdict), oxa::result::Ok);
        session.Reset();
        // The counts are final only after the join, as the answer may still be acting on the ended
        // session.
        cloud.join();

        const std::size_t verdicts = host.events.Events().size() - eventsBefore;
        const std::size_t dispatches = host.dispatchers.Sends() - dispatchesBefore;
        EXPECT_EQ(verdicts + dispatches, 1U) << "round " << round;
        // An event must come with a Deny verdict; a late dispatch must leave the caller without
        // one.
        EXPECT_EQ(verdicts == 1, verdict.serviceVerdict.recommendedAction == wsc::RecommendedAction::Deny);
    }
}

} // namespace
