// One fault switch for all the host's services, as a host under stress fails a call of any of them:
// every interface method of a host service that can answer a failure counts its call at its entry,
// and the call whose number a test chose answers InjectedFailure, with no object from a method that
// hands one out. The count is the process's, since a host's services are many objects that know
// nothing of each other; a test that uses it runs one host at a time. Any thread.
#pragma once

#include "oxa/result.h"

#include <atomic>
#include <cstdint>

namespace wz::host {

class HostCallFaults
{
public:
    static constexpr oxa::result_t InjectedFailure = oxa::result::UnspecifiedError;

    // The `n`th call from now on (1: the next one) fails; 0 fails none.
    static void FailCall(std::uint32_t n) noexcept
    {
        g_failingCall.store(n == 0 ? 0 : g_calls.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }

    // The calls counted so far in the process.
    static std::uint32_t Calls() noexcept
    {
        return g_calls.load(std::memory_order_relaxed);
    }

    // Counts a call; true for the one that is to fail.
    static bool ThisCallFails() noexcept
    {
        const std::uint32_t call = g_calls.fetch_add(1, std::memory_order_relaxed) + 1;
        const std::uint32_t failing = g_failingCall.load(std::memory_order_relaxed);
        return failing != 0 && call == failing;
    }

private:
    static inline std::atomic<std::uint32_t> g_calls{0};
    // The number of the call that fails; 0 when none is to.
    static inline std::atomic<std::uint32_t> g_failingCall{0};
};

} // namespace wz::host
