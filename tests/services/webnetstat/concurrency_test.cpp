// Answers of the cloud's thread racing with Cancel on another thread and with the release of the
// component, whose last reference goes with whichever poster ends last. Meant for ThreadSanitizer
// too.
#include "internal/oxa/module_lock.h"
#include "oxa/result.h"
#include "webnetstat_test_host.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using wz::tests::ResponseProbe;
using wz::tests::WebNetStatHost;

// Each batch has a local URL and a cloud one, so that every lookup goes through the registry.
std::vector<std::string> Batch(std::size_t index)
{
    const std::vector<std::string> batches[] = {
        {"http://localhost/", "http://malware.example.com/"},
        {"http://www.example.org/", "http://intranet/"},
        {"http://127.0.0.1/", "http://www.example.com/", "http://phishing.example.com/"},
    };
    return batches[index % std::size(batches)];
}

TEST(Concurrency, EachNotifyHearsAtMostOneAnswerAndNothingStaysBehind)
{
    constexpr int Rounds = 10;
    constexpr std::size_t Posters = 3;
    constexpr std::size_t PostsEach = 20;
    for (int round = 0; round < Rounds; ++round) {
        WebNetStatHost host;
        host.core.tracer.TraceUpTo(0);
        host.component.Reset();
        const std::int32_t objects = oxa::detail::ModuleObjectCount();
        const std::size_t blocks = host.core.allocator.LiveBlocks();
        host.Create();
        ASSERT_EQ(host.Construct(), oxa::result::Ok);

        std::vector<ResponseProbe> notifies(Posters * PostsEach);
        {
            std::vector<std::jthread> threads;
            threads.reserve(Posters + 1);
            for (std::size_t poster = 0; poster < Posters; ++poster) {
                threads.emplace_back([&, poster, component = host.component] {
                    for (std::size_t post = 0; post < PostsEach; ++post) {
                        EXPECT_EQ(host.Post(*component, Batch(poster + post), &notifies[poster * PostsEach + post]),
                                  oxa::result::Ok);
                    }
                });
            }
            threads.emplace_back([&, component = host.component] {
                for (ResponseProbe& notify : notifies) {
                    EXPECT_EQ(component->Cancel(&notify), oxa::result::Ok);
                }
            });
            host.component.Reset();
        }
        host.cloud.WaitUntilIdle();

        std::size_t silent = 0;
        for (const ResponseProbe& notify : notifies) {
            ASSERT_LE(notify.Count(), 1U) << "round " << round;
            EXPECT_EQ(notify.Malformed(), 0U);
            EXPECT_EQ(notify.References(), 0);
            silent += notify.Count() == 0 ? 1 : 0;
        }
        // A lookup that the service gave up hears nothing; every other one hears its answer.
        EXPECT_EQ(silent, host.cloud.Cancelled()) << "round " << round;
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects) << "round " << round;
        EXPECT_EQ(host.core.allocator.LiveBlocks(), blocks) << "round " << round;
    }
}

} // namespace
