// Storage updates of the heuristic engine racing the session requests of two filter threads: each
// session comes from one whole engine, old or new, and keeps working after the engine that made it
// was replaced. Built for ThreadSanitizer; the test waits for nothing but the threads' ends.
#include "facade_desktop/anti_phishing/heuristic/anti_phishing.h"
#include "heuristic_test_host.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/latch.h"
#include "wz/anti_phishing/heuristic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using wz::anti_phishing::heuristic::AntiPhishing;
using wz::anti_phishing::heuristic::IConstruct2;
using wz::anti_phishing_facade::HeuristicVerdictInfo;
using wz::tests::engine::IAntiPhishingService;
using wz::tests::engine::IHttpSession;
using wz::tests::engine::IHttpSessionFactory;

constexpr int Updates = 8;
constexpr int SessionThreads = 2;
// Each filter thread makes at least this many sessions, and goes on until the updates are over.
constexpr int LeastSessions = 20;
// Both engines' phrases: each engine finds its own.
constexpr std::string_view Page = "sign in to your bank, then confirm your card";

// The details that one whole session of either engine gives for Page; a failure as a code.
oxa::result_t JudgeOnce(IAntiPhishingService& component, HeuristicVerdictInfo& details)
{
    oxa::objptr_t<IHttpSessionFactory> factory;
    oxa::result_t code = component.GetHttpSessionFactory(factory.Receive());
    oxa::objptr_t<IHttpSession> session;
    if (oxa::Succeeded(code)) {
        code = factory->CreateSession(&wz::tests::Level, "http://www.example.com/", nullptr, session.Receive());
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(Page.data()); // NOLINT(*-reinterpret-cast)
    const wz::tests::engine::ByteRange range{bytes, bytes + Page.size()};
    if (oxa::Succeeded(code)) {
        code = session->AppendData(&range);
    }
    if (oxa::Succeeded(code)) {
        code = session->GetVerdictDetails(&details);
    }
    return code;
}

TEST(HeuristicUpdates, RaceSessionCreationAndEverySessionComesFromOneWholeEngine)
{
    wz::tests::HeuristicHost host;
    auto component = oxa::CreateInstance<IAntiPhishingService, AntiPhishing>(host.Locator());
    const auto settings = wz::tests::Settings(wz::tests::OnDemand);
    ASSERT_EQ(oxa::query_interface_cast<IConstruct2>(component.Get())->Construct(&settings), oxa::result::Ok);
    const auto contents =
        std::vector{host.NewContent("new", wz::tests::NewDatabase), host.NewContent("old", wz::tests::Database)};

    std::atomic<bool> updating{true};
    wz::test::Latch start(SessionThreads + 1);
    std::vector<std::thread> filters;
    filters.reserve(SessionThreads);
    for (int thread = 0; thread < SessionThreads; ++thread) {
        filters.emplace_back([&] {
            start.arrive_and_wait();
            for (int made = 0; made < LeastSessions || updating.load(); ++made) {
                HeuristicVerdictInfo details;
                ASSERT_EQ(JudgeOnce(*component, details), oxa::result::Ok);
                EXPECT_TRUE(details == wz::tests::BankDetails() || details == wz::tests::CardDetails())
                    << details.target.view();
            }
        });
    }
    start.arrive_and_wait();
    for (int update = 0; update < Updates; ++update) {
        EXPECT_EQ(host.Update(contents[static_cast<std::size_t>(update % 2)]), oxa::result::Ok);
    }
    updating.store(false);
    for (auto& filter : filters) {
        filter.join();
    }

    HeuristicVerdictInfo last;
    ASSERT_EQ(JudgeOnce(*component, last), oxa::result::Ok);
    EXPECT_EQ(last, wz::tests::BankDetails()) << "the last update brought the old database back";
    component.Reset();
    EXPECT_EQ(host.loads->Live(), 0U);
    EXPECT_TRUE(host.AllUnloaded());
}

} // namespace
