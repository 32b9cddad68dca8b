// Every feature at once, started, sent the sample traffic and stopped while the host fails one of
// its answers: the nth request to its allocator, the nth call into any of its services, or the nth
// call of a service's method that hands out an object answering success without it, for each n
// that one such round makes. Whatever fails, the module neither crashes nor leaks nor lets
// an exception out, the host's memory and the module's objects all come back at the stop, and
// once the fault is past the next request is judged as without it: by the same host when the
// start succeeded, by one started anew when it did not or when the fault fell in the stop.
#include "host/host_call_faults.h"
#include "host/module.h"
#include "host/stand_in_host.h"
#include "oxa/result.h"
#include "tests/support/sample_traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using wz::host::HostCallFaults;
using wz::host::StandInHost;
using wz::testing::RightSampleVerdicts;
using wz::testing::SampleVerdicts;

// The rounds of one kind of fault are split over this many tests, which CTest runs side by side.
constexpr int Shards = 8;

// Which of the faults that a round makes are tried: every one up to `everyUpTo`, beyond it one in
// `stride`, up to the last. The first ones fall in the start, where most of the module's paths that
// a failure can take begin.
struct Sampling
{
    std::uint32_t everyUpTo;
    std::uint32_t stride;
};

// Each fault is tried in the Linux release build. A sanitizer or Wine makes a round cost several
// times as much, so there the faults are sampled: the paths that they run are the same code.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(_WIN32)
constexpr bool SampledRounds = true;
#elif defined(__has_feature)
constexpr bool SampledRounds = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool SampledRounds = false;
#endif
constexpr Sampling EachFault{std::numeric_limits<std::uint32_t>::max(), 1};

// A round makes some thousands of failed allocations and failed host calls.
constexpr Sampling FailureSampling = SampledRounds ? Sampling{1200, 7} : EachFault;
// It asks for an object some five thousand times.
constexpr Sampling MissingObjectSampling = SampledRounds ? Sampling{1000, 13} : EachFault;

// One kind of fault: how it is armed in a host about to start, and whether it has fired.
class Fault
{
public:
    virtual ~Fault() = default;
    // Arms the `n`th fault from the host's start on.
    virtual void Arm(std::uint32_t n, wz::host::StandInHostOptions& options) = 0;
    // Whether the armed fault has fired in `host`, which is null when the start failed.
    virtual bool Fired(StandInHost* host) const = 0;
    virtual void Disarm(StandInHost* host) = 0;
    // How many faults a round of `host`, which has stopped, could have made.
    virtual std::uint32_t Made(StandInHost& host) const = 0;
};

class AllocationFault final : public Fault
{
public:
    void Arm(std::uint32_t n, wz::host::StandInHostOptions& options) override
    {
        options.failingAllocation = n;
        m_failing = n;
    }
    bool Fired(StandInHost* host) const override
    {
        // A host that could not start made its requests to an allocator that is gone with it.
        return host == nullptr || host->Core().allocator.Requests() >= m_failing;
    }
    void Disarm(StandInHost* host) override
    {
        if (host != nullptr) {
            host->Core().allocator.FailRequest(0);
        }
    }
    std::uint32_t Made(StandInHost& host) const override
    {
        return host.Core().allocator.Requests();
    }

private:
    std::uint32_t m_failing = 0;
};

class HostCallFault final : public Fault
{
public:
    void Arm(std::uint32_t n, wz::host::StandInHostOptions& /*options*/) override
    {
        m_start = HostCallFaults::Calls();
        m_failing = m_start + n;
        HostCallFaults::FailCall(n);
    }
    bool Fired(StandInHost* /*host*/) const override
    {
        return HostCallFaults::Calls() >= m_failing;
    }
    void Disarm(StandInHost* /*host*/) override
    {
        HostCallFaults::FailCall(0);
    }
    std::uint32_t Made(StandInHost& /*host*/) const override
    {
        return HostCallFaults::Calls() - m_start;
    }

private:
    std::uint32_t m_start = 0;
    std::uint32_t m_failing = 0;
};

// The nth call of a host method that hands out an object answers success and no object.
class MissingObjectFault final : public Fault
{
public:
    void Arm(std::uint32_t n, wz::host::StandInHostOptions& /*options*/) override
    {
        m_start = HostCallFaults::ObjectCalls();
        m_missing = m_start + n;
        HostCallFaults::EmptyObjectCall(n);
    }
    bool Fired(StandInHost* /*host*/) const override
    {
        return HostCallFaults::ObjectCalls() >= m_missing;
    }
    void Disarm(StandInHost* /*host*/) override
    {
        HostCallFaults::EmptyObjectCall(0);
    }
    std::uint32_t Made(StandInHost& /*host*/) const override
    {
        return HostCallFaults::ObjectCalls() - m_start;
    }

private:
    std::uint32_t m_start = 0;
    std::uint32_t m_missing = 0;
};

class FaultRounds : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
    }

    void TearDown() override
    {
        EXPECT_TRUE(m_module.Unload());
    }

    static wz::host::StandInHostOptions Options()
    {
        wz::host::StandInHostOptions options;
        options.dataFolder = WZ_HOST_DATA_PATH;
        options.keepRecords = false;
        return options;
    }

    // Stops `host`: nothing of the module's nor of the host's memory is left.
    void Stop(StandInHost& host, const std::string& round)
    {
        host.Release();
        EXPECT_TRUE(m_module.CanUnload()) << round;
        EXPECT_EQ(host.Core().allocator.LiveBlocks(), 0U) << round;
        EXPECT_EQ(host.Core().allocator.ForeignFrees(), 0U) << round;
    }

    // A round without a fault, which must judge rightly; answers how many faults it could have made.
    std::uint32_t CleanRound(Fault& fault)
    {
        wz::host::StandInHostOptions options = Options();
        fault.Arm(0, options);
        std::unique_ptr<StandInHost> host;
        std::string reason;
        EXPECT_EQ(StandInHost::Start(m_module, options, host, reason), oxa::result::Ok) << reason;
        if (host == nullptr) {
            return 0;
        }
        EXPECT_EQ(SampleVerdicts(*host), RightSampleVerdicts());
        Stop(*host, "without a fault");
        return fault.Made(*host);
    }

    // Start, traffic and stop with the `n`th fault; then, once it is past, the sample traffic
    // must be judged rightly: by the same host when the fault fell in the traffic, by a new one
    // when it fell in the start or the stop.
    void FaultyRound(Fault& fault, std::uint32_t n)
    {
        const std::string round = "with fault " + std::to_string(n);
        wz::host::StandInHostOptions options = Options();
        fault.Arm(n, options);
        std::unique_ptr<StandInHost> host;
        std::string reason;
        const oxa::result_t started = StandInHost::Start(m_module, options, host, reason);
        if (oxa::Failed(started)) {
            EXPECT_EQ(host, nullptr) << round;
            EXPECT_TRUE(m_module.CanUnload()) << round << ": " << reason;
        } else {
            // A start that a fault hit may go without what the failed call was to give, as a list
            // rule that the failure rejects or a region that it takes for none: that host is not
            // asked to judge rightly, a new one is.
            const bool firedInStart = fault.Fired(host.get());
            // What the fault makes of a request is the module's to choose.
            SampleVerdicts(*host);
            const bool firedBeforeStop = !firedInStart && fault.Fired(host.get());
            if (firedBeforeStop) {
                fault.Disarm(host.get());
                EXPECT_EQ(SampleVerdicts(*host), RightSampleVerdicts()) << round;
            }
            Stop(*host, round);
            if (firedBeforeStop) {
                return;
            }
        }
        fault.Disarm(host.get());
        CleanRound(fault);
    }

    // The faults of this shard, up to `made`.
    static std::vector<std::uint32_t> FaultsOfShard(std::uint32_t made, Sampling sampling)
    {
        std::vector<std::uint32_t> faults;
        const auto shard = static_cast<std::uint32_t>(GetParam());
        for (std::uint32_t n = 1; n <= made; n += n < sampling.everyUpTo ? 1 : sampling.stride) {
            if (n % Shards == shard) {
                faults.push_back(n);
            }
        }
        return faults;
    }

    void RunRounds(Fault& fault, Sampling sampling = FailureSampling)
    {
        const std::uint32_t made = CleanRound(fault);
        ASSERT_GT(made, 0U) << "a round makes no fault of this kind";
        RecordProperty("faultsOfARound", static_cast<int>(made));
        const std::vector<std::uint32_t> faults = FaultsOfShard(made, sampling);
        RecordProperty("faultsTried", static_cast<int>(faults.size()));
        for (const std::uint32_t n : faults) {
            FaultyRound(fault, n);
            if (HasFailure()) {
                return;
            }
        }
    }

    wz::host::Module m_module;
};

class AllocationFaults : public FaultRounds
{};

TEST_P(AllocationFaults, LeaveNoLeakAndTheNextRequestJudgedRightly)
{
    AllocationFault fault;
    RunRounds(fault);
}

INSTANTIATE_TEST_SUITE_P(Shards, AllocationFaults, ::testing::Range(0, Shards));

class HostCallFaultRounds : public FaultRounds
{};

TEST_P(HostCallFaultRounds, LeaveNoLeakAndTheNextRequestJudgedRightly)
{
    HostCallFault fault;
    RunRounds(fault);
}

INSTANTIATE_TEST_SUITE_P(Shards, HostCallFaultRounds, ::testing::Range(0, Shards));

// A host that answers success without the object asked for is taken for one that has none: the
// module neither calls through the null it was handed nor keeps it for later.
class MissingObjectRounds : public FaultRounds
{};

TEST_P(MissingObjectRounds, LeaveNoLeakAndTheNextRequestJudgedRightly)
{
    MissingObjectFault fault;
    RunRounds(fault, MissingObjectSampling);
}

INSTANTIATE_TEST_SUITE_P(Shards, MissingObjectRounds, ::testing::Range(0, Shards));

} // namespace
