// Queries on several threads while the list is set, updated and refused: every answer comes from
// one whole list, never from one that is being read or that failed. Meant for ThreadSanitizer too.
#include "partner_test_host.h"
#include "tests/support/concurrent_reads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wz::tests::PartnerHost;

// The last line of each list is common.example, so that a list read halfway lacks it; the two
// lists differ in their first line. The refused list holds a line the normalizer refuses after
// lines of its own.
constexpr const char* FirstList = "first.example\nmiddle.example\ncommon.example\n";
constexpr const char* SecondList = "second.example\nmiddle.example\ncommon.example\n";
constexpr const char* RefusedList = "refused.example\n\xFF\ncommon.example\n";

bool IsWholeList(const std::vector<std::string>& sites)
{
    return sites == std::vector<std::string>{"common.example", "first.example", "middle.example"} ||
           sites == std::vector<std::string>{"common.example", "middle.example", "second.example"};
}

TEST(Concurrency, QueriesSeeWholeListsWhileTheListChanges)
{
    constexpr int Readers = 4;
    constexpr int Cycles = 50;
    PartnerHost host;
    host.core.tracer.TraceUpTo(0);
    ASSERT_EQ(host.Set(FirstList), oxa::result::Ok);
    const auto first = host.folders.List(FirstList);
    const auto second = host.folders.List(SecondList);
    const auto refused = host.folders.List(RefusedList);

    const auto reads = wz::test::ReadWhileChanging(
        Readers,
        [&] {
            bool common = false;
            bool refusedOne = true;
            oxa::types::vector_t<oxa::string16_t> sites;
            const bool answered = host.partners->IsPartnerSite(oxa::string8_t("http://www.common.example/x"),
                                                               &common) == oxa::result::Ok &&
                                  host.partners->IsPartnerSite(oxa::string8_t("http://refused.example/"),
                                                               &refusedOne) == oxa::result::Ok &&
                                  host.partners->GetPartnerSites(&sites) == oxa::result::Ok;
            std::vector<std::string> shown;
            for (const auto& site : sites) {
                shown.emplace_back(wz::helpers::text::ToUtf8(site).view());
            }
            return answered && common && !refusedOne && IsWholeList(shown);
        },
        [&] {
            for (int cycle = 0; cycle < Cycles; ++cycle) {
                EXPECT_EQ(host.state->SetStorage((cycle % 2 == 0 ? second : first).Get()), oxa::result::Ok);
                EXPECT_NE(host.state->SetStorage(refused.Get()), oxa::result::Ok);
                EXPECT_EQ(host.updates->VerifyUpdate((cycle % 2 == 0 ? first : second).Get()), oxa::result::Ok);
                EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
                EXPECT_NE(host.updates->VerifyUpdate(refused.Get()), oxa::result::Ok);
                EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
            }
        });
    EXPECT_EQ(reads.wrong, 0) << "of " << reads.made << " queries";
}

} // namespace
