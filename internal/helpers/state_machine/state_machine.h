// A state and the moves it may make: SetState moves only along a listed (from, to) pair and
// otherwise throws oxa::CheckFailedException, leaving the state as it was. Not locked: one thread
// at a time, or under its owner's lock.
#pragma once

#include "internal/oxa/exception.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace wz::helpers {

template <class State>
class StateMachine
{
public:
    using Transition = std::pair<State, State>;

    StateMachine(State initial, std::vector<Transition> allowed)
        : m_current(std::move(initial)), m_allowed(std::move(allowed))
    {}

    const State& Current() const noexcept
    {
        return m_current;
    }

    void SetState(const State& to)
    {
        const auto listed = std::any_of(m_allowed.begin(), m_allowed.end(), [&](const Transition& transition) {
            return transition.first == m_current && transition.second == to;
        });
        oxa::Check(listed);
        m_current = to;
    }

private:
    State m_current;
    std::vector<Transition> m_allowed;
};

} // namespace wz::helpers
