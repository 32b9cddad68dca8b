// The controller calls that a filter decides with, as the pipeline carries them out for the other
// filters of the exchange: a request side's answer ends the whole exchange, a response side's hold
// keeps the body from the client until that filter lets go, and letting go ends that filter's calls
// alone; a response filter sees its body through its transformers, the client the body as it came.
#include "host/http_pipeline.h"
#include "oxa/result.h"
#include "pipeline_fakes.h"
#include "traffic_processing/http_pipeline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace pipeline_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::Decision;
using wz::host::DecisionKind;
using wz::host::Side;

class FilterControls : public PipelineFixture
{};

TEST_F(FilterControls, ARequestSidesAnswerEndsTheExchangeBeforeAnyOtherFilterOrTheServer)
{
    RegisterBoth(1,
                 {.create = [this](auto& session) { return ControllerOf(session)->SetResponse(Page(session).Get()); }});
    RegisterBoth(2);
    const auto exchange = Pipeline()->Begin(m_request);

    EXPECT_TRUE(exchange->Report().ended);
    exchange->ClientSends("q1");
    exchange->ClientEnds();
    exchange->ServerResponds(m_response);
    exchange->ServerSends("r1");
    exchange->ServerEnds();

    const auto report = exchange->Report();
    EXPECT_EQ(report.decision, (Decision{Side::Request, DecisionKind::Answer, 1}));
    EXPECT_FALSE(report.server.headerArrived);
    EXPECT_EQ(report.client.message.body, "blocked");
    EXPECT_TRUE(report.client.complete);
    EXPECT_THAT(EventLog().Of("request 2"), IsEmpty());
    EXPECT_THAT(EventLog().Of("response"), IsEmpty());
}

TEST_F(FilterControls, LettingGoEndsTheHoldersCallsAndSendsWhatItHeld)
{
    RegisterBoth(1, {},
                 {.create = [](auto& session) { return ControllerOf(session)->Hold(); },
                  .data =
                      [](auto& session, const std::string& chunk) {
                          return chunk == "r2" ? ControllerOf(session)->LetGo() : ControllerOf(session)->Hold();
                      }});
    RegisterBoth(2);
    const auto exchange = Pipeline()->Begin(m_request);
    exchange->ClientEnds();
    exchange->ServerResponds(m_response);

    exchange->ServerSends("r1");
    EXPECT_FALSE(exchange->Report().client.headerArrived);
    exchange->ServerSends("r2");
    EXPECT_EQ(exchange->Report().client.message.body, "r1r2");
    exchange->ServerSends("r3");
    exchange->ServerEnds();

    EXPECT_THAT(EventLog().Of("response 1 "),
                ElementsAre("response 1 create", "response 1 data r1", "response 1 data r2", "response 1 released"));
    EXPECT_THAT(EventLog().Of("response 2 "),
                ElementsAre("response 2 create", "response 2 data r1", "response 2 data r2", "response 2 data r3",
                            "response 2 end", "response 2 released"));
    EXPECT_EQ(exchange->Report().client.message.body, "r1r2r3");
}

TEST_F(FilterControls, AResponseFilterSeesItsBodyThroughItsTransformerAndTheClientAsItCame)
{
    RegisterBoth(1, {}, {.create = [](auto& session) { return ControllerOf(session)->Hold(); }}, 0, {CapitalClassId});

    const auto report = RunOnce({}, {"ab", "cd"});

    EXPECT_THAT(EventLog().Of("response 1 data"), ElementsAre("response 1 data ABCD"));
    EXPECT_EQ(report.client.message.body, "abcd");
    EXPECT_TRUE(report.client.complete);
}

} // namespace
} // namespace pipeline_test
