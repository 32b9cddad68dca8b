#include "internal/helpers/state_machine/state_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Request
{
    Created,
    Sent,
    Answered,
    Failed,
};

using Machine = wz::helpers::StateMachine<Request>;

Machine RequestMachine()
{
    return Machine(Request::Created, {{Request::Created, Request::Sent},
                                      {Request::Sent, Request::Answered},
                                      {Request::Sent, Request::Failed},
                                      {Request::Failed, Request::Sent}});
}

TEST(StateMachine, StartsInItsInitialStateAndMovesAlongListedPairs)
{
    auto machine = RequestMachine();
    EXPECT_EQ(machine.Current(), Request::Created);
    for (const auto to : {Request::Sent, Request::Failed, Request::Sent, Request::Answered}) {
        machine.SetState(to);
        EXPECT_EQ(machine.Current(), to);
    }
}

TEST(StateMachine, AMoveThatIsNotListedThrowsAndKeepsTheState)
{
    struct Case
    {
        std::vector<Request> before;
        Request refused;
    };
    const std::vector<Case> cases{
        {{}, Request::Answered},
        // Staying put is a move too, and needs its own pair.
        {{}, Request::Created},
        // A pair works in its own direction only.
        {{Request::Sent}, Request::Created},
        {{Request::Sent, Request::Answered}, Request::Sent},
    };
    for (const auto& [before, refused] : cases) {
        auto machine = RequestMachine();
        for (const auto to : before) {
            machine.SetState(to);
        }
        const auto current = machine.Current();
        try {
            machine.SetState(refused);
            ADD_FAILURE() << "no exception";
        } catch (const oxa::CheckFailedException& error) {
            EXPECT_STREQ(error.what(), "CheckFailedException");
            EXPECT_NE(std::string(error.File()).find("state_machine"), std::string::npos);
        }
        EXPECT_EQ(machine.Current(), current);
    }
}

TEST(StateMachine, WorksOverAnyComparableState)
{
    wz::helpers::StateMachine<std::string> machine("idle", {{"idle", "busy"}, {"busy", "idle"}});
    machine.SetState("busy");
    EXPECT_THROW(machine.SetState("busy"), oxa::CheckFailedException);
    machine.SetState("idle");
    EXPECT_EQ(machine.Current(), "idle");
}

} // namespace
