// Construct swaps the blocker while other threads make dispatchers from it and send. Run under
// ThreadSanitizer, this shows that the swap and the copy never race and that no blocker is
// released while a copy is being made.
#include "internal/oxa/module_lock.h"
#include "missed_detect_test_host.h"
#include "tests/support/latch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using namespace wz::tests;

constexpr int Constructors = 2;
constexpr int Dispatchers = 4;
constexpr int Rounds = 200;
constexpr std::uint32_t ProcessId = 17;

TEST(MissedHttpDetectThreads, ConstructWhileOthersCreateDispatchers)
{
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
    {
        MissedDetectHost host;
        auto factory = host.ConstructedFactory(false);

        wz::test::Latch start(Constructors + Dispatchers);
        std::atomic<int> failures{0};
        std::vector<std::jthread> threads;
        threads.reserve(Constructors + Dispatchers);
        for (int constructor = 0; constructor < Constructors; ++constructor) {
            threads.emplace_back([&, constructor] {
                start.arrive_and_wait();
                for (int round = 0; round < Rounds; ++round) {
                    // Alternates the host's blocker with a new stub.
                    if (oxa::Failed(MissedDetectHost::Construct(*factory, (round + constructor) % 2 == 0))) {
                        ++failures;
                    }
                }
            });
        }
        for (int dispatcher = 0; dispatcher < Dispatchers; ++dispatcher) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                for (int round = 0; round < Rounds; ++round) {
                    oxa::objptr_t<wz::http::IHttpMissedDetect> made;
                    if (oxa::Failed(factory->CreateDispatcher(u"http://late.example.com/", ProcessId, &host.sink,
                                                              made.Receive())) ||
                        oxa::Failed(made->SendBlockEvent())) {
                        ++failures;
                    }
                }
            });
        }
        threads.clear();

        EXPECT_EQ(failures.load(), 0);
        // Stub or host blocker, every detection ends at the sink.
        EXPECT_EQ(host.sink.Calls().size(), static_cast<std::size_t>(Dispatchers * Rounds));
        factory.Reset();
        EXPECT_EQ(host.blocker.References(), 1) << "the locator's alone";
        EXPECT_EQ(host.core.allocator.LiveBlocks(), 0U);
    }
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore);
}

} // namespace
