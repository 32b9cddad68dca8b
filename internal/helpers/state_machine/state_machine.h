// A state and the moves it may make: SetState moves only along a listed (from, to) pair and
// otherwise throws oxa::CheckFailedException, leaving the state as it was. The list never changes,
// so the machines of one owner class may share theirs (SharedMoves) instead of copying it for each
// object. Not locked: one thread at a time, or under its owner's lock.
#pragma once

#include "internal/oxa/exception.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace wz::helpers {

template <class State>
class StateMachine
{
public:
    using Transition = std::pair<State, State>;
    using Moves = std::shared_ptr<const std::vector<Transition>>;

    StateMachine(State initial, std::vector<Transition> allowed)
        : StateMachine(std::move(initial), std::make_shared<const std::vector<Transition>>(std::move(allowed)))
    {}
    StateMachine(State initial, Moves allowed) : m_current(std::move(initial)), m_allowed(std::move(allowed))
    {
        oxa::Check(m_allowed != nullptr);
    }

    const State& Current() const noexcept
    {
        return m_current;
    }

    void SetState(const State& to)
    {
        const auto listed = std::any_of(m_allowed->begin(), m_allowed->end(), [&](const Transition& transition) {
            return transition.first == m_current && transition.second == to;
        });
        oxa::Check(listed);
        m_current = to;
    }

private:
    State m_current;
    Moves m_allowed;
};

// The moves of `table` as one list that every machine made with it shares.
template <class State, std::size_t Size>
typename StateMachine<State>::Moves SharedMoves(const std::array<std::pair<State, State>, Size>& table)
{
    return std::make_shared<const std::vector<std::pair<State, State>>>(table.begin(), table.end());
}

} // namespace wz::helpers
