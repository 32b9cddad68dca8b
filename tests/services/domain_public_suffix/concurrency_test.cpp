// Queries on several threads while the lists are set and updated: every answer comes from one
// whole list, never from one that is being read. Meant for ThreadSanitizer too.
#include "suffix_test_host.h"
#include "tests/support/concurrent_reads.h"

#include <gtest/gtest.h>

#include <string>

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

    const auto reads = wz::test::ReadWhileChanging(
        Readers,
        [&] {
            const std::string primary = host.Primary("http://www.shop.example.co.uk/");
            return (primary == "example.co.uk" || primary == "shop.example.co.uk") && host.IsPublicSuffix("co.uk");
        },
        [&] {
            for (int cycle = 0; cycle < Cycles; ++cycle) {
                EXPECT_EQ(host.state->SetStorage((cycle % 2 == 0 ? second : first).Get()), oxa::result::Ok);
                EXPECT_EQ(host.updates->VerifyUpdate((cycle % 2 == 0 ? first : second).Get()), oxa::result::Ok);
                EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
            }
        });
    EXPECT_EQ(reads.wrong, 0) << "of " << reads.made << " queries";
}

} // namespace
