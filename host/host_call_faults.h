// One fault switch for all the host's services, as a host under stress fails a call of any of them:
// every interface method of a host service that can answer a failure counts its call at its entry,
// and the call whose number a test chose answers InjectedFailure, with no object from a method that
// hands one out. A second count covers the methods that hand out an object alone: the call whose
// number a test chose there answers success and no object, as a host's service may when what it
// was asked for has gone in the meantime. The counts are the process's, since a host's services
// are many objects that know nothing of each other; a test that uses them runs one host at a time.
// Any thread.
#pragma once

#include "oxa/result.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace wz::host {

class HostCallFaults
{
public:
    static constexpr oxa::result_t InjectedFailure = oxa::result::UnspecifiedError;

    // The `n`th call from now on (1: the next one) fails; 0 fails none.
    static void FailCall(std::uint32_t n) noexcept
    {
        Arm(g_calls, g_failingCall, n);
    }

    // The calls counted so far in the process.
    static std::uint32_t Calls() noexcept
    {
        return g_calls.load(std::memory_order_relaxed);
    }

    // Counts a call; true for the one that is to fail.
    static bool ThisCallFails() noexcept
    {
        return Count(g_calls, g_failingCall);
    }

    // The `n`th call from now on (1: the next one) of a method that hands out an object answers
    // success without one; 0 makes none do so.
    static void EmptyObjectCall(std::uint32_t n) noexcept
    {
        Arm(g_objectCalls, g_emptyObjectCall, n);
    }

    // The calls of methods that hand out an object counted so far in the process.
    static std::uint32_t ObjectCalls() noexcept
    {
        return g_objectCalls.load(std::memory_order_relaxed);
    }

    // Counts a call of a method that hands out an object, once ThisCallFails has let it through;
    // true for the one that is to answer success without it.
    static bool ThisObjectIsMissing() noexcept
    {
        return Count(g_objectCalls, g_emptyObjectCall);
    }

    // For a method that hands out an object through `out`: counts the call as ThisCallFails and
    // then ThisObjectIsMissing do, and gives the answer of a call that is to fail or to hand out
    // nothing (a non-null `out` is then set to null); nothing for a call that goes on.
    template <class T>
    static std::optional<oxa::result_t> ObjectCallFault(T** out) noexcept
    {
        if (ThisCallFails()) {
            return InjectedFailure;
        }
        if (!ThisObjectIsMissing()) {
            return std::nullopt;
        }
        if (out != nullptr) {
            *out = nullptr;
        }
        return oxa::result::Ok;
    }

private:
    static void Arm(const std::atomic<std::uint32_t>& calls, std::atomic<std::uint32_t>& chosen,
                    std::uint32_t n) noexcept
    {
        chosen.store(n == 0 ? 0 : calls.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }

    static bool Count(std::atomic<std::uint32_t>& calls, const std::atomic<std::uint32_t>& chosen) noexcept
    {
        const std::uint32_t call = calls.fetch_add(1, std::memory_order_relaxed) + 1;
        const std::uint32_t armed = chosen.load(std::memory_order_relaxed);
        return armed != 0 && call == armed;
    }

    static inline std::atomic<std::uint32_t> g_calls{0};
    // The number of the call that fails; 0 when none is to.
    static inline std::atomic<std::uint32_t> g_failingCall{0};
    static inline std::atomic<std::uint32_t> g_objectCalls{0};
    // The number of the object call that answers without its object; 0 when none is to.
    static inline std::atomic<std::uint32_t> g_emptyObjectCall{0};
};

} // namespace wz::host
