/*
 * Runs the pipeline from several threads and checks what must hold whichever thread comes first.
 * One test runs exchanges while another thread adds and removes a second registration. The other
 * lets a filter block from its own thread while chunks flow. The order is left open, so the
 * expectations accept the outcomes that different timings give.
 */
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "pipeline_fakes.h"
#include "tests/support/latch.h"
#include "traffic_processing/http_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace pipeline_test {
namespace {

constexpr std::uint32_t Done = 0;
constexpr std::uint32_t TooLate = 1;

class PipelineRaceTest : public PipelineFixture
{};

TEST_F(PipelineRaceTest, RegistrationsComeAndGoWhileExchangesRun)
{
    constexpr int Runners = 3;
    constexpr int Exchanges = 150;
    constexpr int Rounds = 150;
    RegisterBoth(1);

    std::vector<std::thread> threads;
    threads.reserve(Runners + 1);
    for (int runner = 0; runner < Runners; ++runner) {
        threads.emplace_back([&] {
            for (int exchange = 0; exchange < Exchanges; ++exchange) {
                const auto report = RunOnce();
                EXPECT_TRUE(report.client.complete);
                EXPECT_EQ(report.client.message.body, "r1r2");
            }
        });
    }
    // Registration 2 comes and goes, so a running exchange may or may not meet it. Registration 1
    // stays, and the client's body must be whole either way.
    threads.emplace_back([&] {
        for (int round = 0; round < Rounds; ++round) {
            EXPECT_EQ(Registrar()->UnregisterFilters(RegisterBoth(2)), oxa::result::Ok);
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(m_pipeline->RegistrationCount(), 1U);
    // How often filter 2 was asked depends on timing, so the test compares the count before and
    // after one more exchange.
    const std::size_t asked = m_log.Of("request 2 create").size();
    RunOnce();
    EXPECT_EQ(m_log.Of("request 2 create").size(), asked);
}

TEST_F(PipelineRaceTest, AFilterMayActFromAnotherThreadWhileDataFlows)
{
    constexpr int Chunks = 1000;
    std::thread acting;
    wz::test::Latch started(1);
    // 99 is neither Done nor TooLate, so a status that was not written fails below.
    std::atomic<std::uint32_t> status{99};
    RegisterBoth(1, {}, {.create = [&](auto& session) {
                     // The thread holds its own reference to the session, since it may still run
                     // after the callback has returned.
                     acting = std::thread(
                         [&status, &started, kept = oxa::objptr_t<pipeline::IResponseFilterSession>(&session)] {
                             started.count_down();
                             status = BlockOf(*kept);
                         });
                     return oxa::result_t{0};
                 }});
    const auto exchange = m_pipeline->Begin(m_request);
    exchange->ClientEnds();
    exchange->ServerResponds(m_response);
    // The data flows while the other thread blocks.
    started.wait();

    for (int chunk = 0; chunk < Chunks; ++chunk) {
        exchange->ServerSends("r");
    }
    exchange->ServerEnds();
    acting.join();

    const auto report = exchange->Report();
    // Joining the thread first makes the status final. Done means a cut client with some leading
    // part of the body; TooLate means the whole body.
    if (status == Done) {
        EXPECT_EQ(report.decision, (wz::host::Decision{wz::host::Side::Response, wz::host::DecisionKind::Block, 1}));
        // The block may land after the last chunk went on and before the end: the client then has
        // every byte and is still cut, since the end never reached it.
        EXPECT_TRUE(report.client.cut);
        EXPECT_FALSE(report.client.complete);
        EXPECT_EQ(report.client.message.body, std::string(report.client.message.body.size(), 'r'));
        EXPECT_LE(report.client.message.body.size(), static_cast<std::size_t>(Chunks));
    } else {
        EXPECT_EQ(status, TooLate);
        EXPECT_TRUE(report.client.complete);
        EXPECT_EQ(report.client.message.body, std::string(Chunks, 'r'));
    }
}

} // namespace
} // namespace pipeline_test
