// Queries on several threads while the lists are set and updated: every answer comes from one
// whole list, never from one that is being read. Meant for ThreadSanitizer too.
#include "suffix_test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using wz::tests::SuffixHost;

// The last line of each list makes co.uk a public suffix: under the first www.shop.example.co.uk
// belongs to example.co.uk, under the second, where every name below co.uk is a public suffix, to
// shop.example.co.uk. A list read halfway lacks its last line, so that it calls co.uk no public
// suffix and gives co.uk itself as the primary domain.
constexpr const char* FirstList = "com\nuk\nco.uk\n";
constexpr const char* SecondList = "com\nuk\n*.co.uk\n";

TEST(Concurrency, QueriesSeeWholeListsWhileTheListsChange)
{
    constexpr int Readers = 4;
    constexpr int Cycles = 50;
    SuffixHost host;
    host.core.tracer.TraceUpTo(0);
    ASSERT_EQ(host.Set(FirstList), oxa::result::Ok);
    const auto first = host.folders.List(FirstList);
    const auto second = host.folders.List(SecondList);

    std::atomic<bool> done{false};
    std::atomic<int> queries{0};
    std::atomic<int> wrong{0};
    std::vector<std::jthread> readers;
    readers.reserve(Readers);
    for (int reader = 0; reader < Readers; ++reader) {
        readers.emplace_back([&] {
            // At least one query each, however fast the updates run.
            do {
                const std::string primary = host.Primary("http://www.shop.example.co.uk/");
                const bool isPublicSuffix = host.IsPublicSuffix("co.uk");
                if ((primary != "example.co.uk" && primary != "shop.example.co.uk") || !isPublicSuffix) {
                    ++wrong;
                }
                ++queries;
            } while (!done);
        });
    }
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        EXPECT_EQ(host.state->SetStorage((cycle % 2 == 0 ? second : first).Get()), oxa::result::Ok);
        EXPECT_EQ(host.updates->VerifyUpdate((cycle % 2 == 0 ? first : second).Get()), oxa::result::Ok);
        EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
    }
    done = true;
    readers.clear();
    EXPECT_EQ(wrong, 0) << "of " << queries << " queries";
}

} // namespace
