// The browse detector when its sinks act from inside their reports and when sinks, sessions and
// reports come from several threads at once: nothing waits for itself or for another, and once
// the calls have returned the detector follows the monitor exactly when it has a sink. Run under
// ThreadSanitizer too.
#include "browse_detector_test_host.h"
#include "oxa/result.h"
#include "wz/browse_detection/browse_detector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::test::BrowseDetectorTest;
using wz::test::FirstId;
using wz::test::Heard;
using wz::test::NewsUrl;
using wz::test::RecordingSink;
using wz::test::SecondId;
using wz::test::SessionId;
using wz::test::ShopUrl;
using wz::test::Subscribed;
using wz::test::Unsubscribed;

class BrowseDetectorThreads : public BrowseDetectorTest
{};

TEST_F(BrowseDetectorThreads, TheLastSinksMayUnregisterFromInsideTheirReport)
{
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    ASSERT_EQ(Register(m_second, {}), oxa::result::Ok);
    m_first.Inside([&] { EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok); });
    m_second.Inside([&] { EXPECT_EQ(m_detector->UnregisterSink(&m_second), oxa::result::Ok); });
    m_host.Browse(NewsUrl, FirstId);

    m_host.Report();
    EXPECT_THAT(m_first.Take(), ElementsAre(Heard{NewsUrl, {5, 21}}));
    EXPECT_THAT(m_second.Take(), ElementsAre(Heard{NewsUrl, {5, 21}})) << "the report under way reaches both";
    EXPECT_EQ(m_host.Subscriptions(), Unsubscribed);
    m_host.Report();
    EXPECT_THAT(m_first.Take(), IsEmpty());
}

TEST_F(BrowseDetectorThreads, ASessionEventDuringAReportDoesNotWaitForIt)
{
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    m_first.Inside([&] { std::thread([&] { m_host.monitor.CloseSession(NewsUrl, FirstId); }).join(); });
    m_host.Browse(NewsUrl, FirstId);

    m_host.Report();
    EXPECT_THAT(m_first.Take(), ElementsAre(Heard{NewsUrl, {5, 21}}));
    m_host.Report();
    EXPECT_THAT(m_first.Take(), IsEmpty()) << "closed during the report";
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);
}

// The thread that removes the last sink waits for the report under way to end; the sink in that
// report registers another one meanwhile.
TEST_F(BrowseDetectorThreads, ASinkMayRegisterFromInsideItsReportWhileTheLastOneLeavesElsewhere)
{
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    std::thread leaving;
    m_first.Inside([&] {
        leaving = std::thread([&] { EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok); });
        while (m_host.monitor.SubscriberCount() != 0) {
            std::this_thread::yield();
        }
        EXPECT_EQ(Register(m_second, {}), oxa::result::Ok);
    });
    m_host.Browse(NewsUrl, FirstId);

    m_host.Report();
    leaving.join();
    EXPECT_THAT(m_first.Take(), ElementsAre(Heard{NewsUrl, {5, 21}}));
    EXPECT_EQ(m_host.Subscriptions(), Subscribed);
    m_host.Browse(ShopUrl, SecondId);
    m_host.Report();
    EXPECT_THAT(m_second.Take(), ElementsAre(Heard{ShopUrl, {7}})) << "the new subscription knows only the new session";
    EXPECT_THAT(m_first.Take(), IsEmpty());
    EXPECT_EQ(m_detector->UnregisterSink(&m_second), oxa::result::Ok);
}

// The old schedule may run once more between the end of the subscription and its Cancel, when a
// new subscription has begun: it tells the new sink nothing of the sessions before it.
TEST_F(BrowseDetectorThreads, AReportOfTheLastSubscriptionThatComesLateTellsNothing)
{
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    m_host.Browse(NewsUrl, FirstId);
    m_host.timer.beforeCancel = [&] {
        EXPECT_EQ(Register(m_second, {}), oxa::result::Ok);
        m_host.Report();
    };
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);
    EXPECT_THAT(m_second.Take(), IsEmpty());
    EXPECT_THAT(m_first.Take(), IsEmpty());
    EXPECT_EQ(m_host.Subscriptions(), Subscribed);
    EXPECT_EQ(m_detector->UnregisterSink(&m_second), oxa::result::Ok);
}

TEST_F(BrowseDetectorThreads, SinksComeAndGoDuringReportsAndSessionEvents)
{
    constexpr int Rounds = 200;
    // Each of the first two threads registers and unregisters its sink; the third one's sink also
    // leaves from inside its own reports.
    std::array<RecordingSink*, 3> sinks{&m_first, &m_second, &m_third};
    m_third.Inside([&] { static_cast<void>(m_detector->UnregisterSink(&m_third)); });
    std::atomic<bool> going = true;
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index != sinks.size(); ++index) {
        threads.emplace_back([&, index] {
            for (int round = 0; round != Rounds; ++round) {
                EXPECT_EQ(Register(*sinks[index], index == 0 ? wz::test::Categories{21} : wz::test::Categories{}),
                          oxa::result::Ok);
                EXPECT_EQ(m_detector->UnregisterSink(sinks[index]), oxa::result::Ok);
            }
        });
    }
    threads.emplace_back([&] {
        for (int round = 0; round != Rounds; ++round) {
            const SessionId id{static_cast<std::uint8_t>(round % 4)};
            const char16_t* url = round % 2 == 0 ? NewsUrl : ShopUrl;
            m_host.monitor.CreateSession(url, id);
            m_host.monitor.ActivateSession(url, id);
            if (round % 3 == 0) {
                m_host.monitor.DeactivateSession(url, id);
            }
            if (round % 5 == 0) {
                m_host.monitor.CloseSession(url, id);
            }
        }
        going = false;
    });
    while (going) {
        m_host.Report();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    m_host.road.Settle();

    EXPECT_EQ(m_host.Subscriptions(), Unsubscribed) << "no sink is left";
    const std::vector<Heard> possible{{NewsUrl, {5, 21}}, {ShopUrl, {7}}};
    EXPECT_THAT(m_second.Take(), Each(::testing::AnyOfArray(possible)));
    EXPECT_THAT(m_first.Take(), Each(Heard{NewsUrl, {21}}));

    m_third.Inside({});
    ASSERT_EQ(Register(m_third, {}), oxa::result::Ok);
    EXPECT_EQ(m_host.Subscriptions(), Subscribed);
    m_third.Take();
    m_host.Browse(ShopUrl, FirstId);
    m_host.Report();
    EXPECT_THAT(m_third.Take(), ElementsAre(Heard{ShopUrl, {7}}));
    EXPECT_EQ(m_detector->UnregisterSink(&m_third), oxa::result::Ok);
}

} // namespace
