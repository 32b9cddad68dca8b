/*
 * Checks a holder that hands out its current snapshot by shared pointer while new ones are loaded.
 * Set and Replace both load and publish in one call, but differ in what a failed load leaves in
 * force. Verify only keeps its load pending, until Commit publishes it or Rollback drops it. A
 * small load object that can succeed, answer false or throw drives these paths, and the last test
 * runs updates against reading threads.
 */
#include "internal/helpers/storage/storage_snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using wz::helpers::StorageSnapshot;

// A snapshot that a load fills line by line.
struct Lines
{
    std::vector<std::string> lines;
};

// A load that adds `lines` and then answers `succeeds`, or throws when `throws` is set.
struct Load
{
    std::vector<std::string> lines;
    bool succeeds = true;
    // Wins over succeeds: Load{{"d"}, true, true} gives no answer at all.
    bool throws = false;

    bool operator()(Lines& snapshot) const
    {
        for (const auto& line : lines) {
            snapshot.lines.push_back(line);
        }
        // Comes after the lines are added, so a throwing load leaves partial content that the
        // tests can look for.
        if (throws) {
            throw std::runtime_error("unreadable");
        }
        return succeeds;
    }
};

std::vector<std::string> LinesOf(const StorageSnapshot<Lines>& snapshot)
{
    // Holding the pointer keeps this snapshot alive while its lines are copied, even if an update
    // replaces it meanwhile.
    const auto current = snapshot.Current();
    // The marker tells a missing snapshot from one that has no lines.
    return current ? current->lines : std::vector<std::string>{"(none)"};
}

using Expected = std::vector<std::string>;

TEST(StorageSnapshot, HasNoSnapshotBeforeTheFirstLoad)
{
    StorageSnapshot<Lines> snapshot;
    EXPECT_EQ(snapshot.Current(), nullptr);
    EXPECT_FALSE(snapshot.Commit()) << "nothing is pending";
    EXPECT_EQ(snapshot.Current(), nullptr);
}

TEST(StorageSnapshot, SetReplacesTheSnapshotWithWhatItsLoadReadEvenWhenTheLoadFails)
{
    StorageSnapshot<Lines> snapshot;
    EXPECT_TRUE(snapshot.Set(Load{{"a", "b"}}));
    EXPECT_EQ(LinesOf(snapshot), (Expected{"a", "b"}));

    // Each load fills a new snapshot, so "c" stands alone and is not added to "a" and "b".
    EXPECT_FALSE(snapshot.Set(Load{{"c"}, false}));
    EXPECT_EQ(LinesOf(snapshot), (Expected{"c"})) << "a failed load leaves what it read in force";

    // The exception reaches the caller, yet what was read up to then is in force.
    EXPECT_THROW(snapshot.Set(Load{{"d"}, true, true}), std::runtime_error);
    EXPECT_EQ(LinesOf(snapshot), (Expected{"d"}));
}

TEST(StorageSnapshot, ReplacePutsOnlyAWholeLoadInForce)
{
    StorageSnapshot<Lines> snapshot;
    EXPECT_TRUE(snapshot.Replace(Load{{"a", "b"}}));
    EXPECT_EQ(LinesOf(snapshot), (Expected{"a", "b"}));

    // The same two failures as for Set, by answer and by exception, but here "a" and "b" must
    // survive both.
    EXPECT_FALSE(snapshot.Replace(Load{{"c"}, false}));
    EXPECT_EQ(LinesOf(snapshot), (Expected{"a", "b"})) << "a failed load leaves the snapshot in force";

    EXPECT_THROW(snapshot.Replace(Load{{"d"}, true, true}), std::runtime_error);
    EXPECT_EQ(LinesOf(snapshot), (Expected{"a", "b"}));
}

TEST(StorageSnapshot, AVerifiedSnapshotIsInForceFromItsCommitOn)
{
    StorageSnapshot<Lines> snapshot;
    snapshot.Set(Load{{"old"}});
    EXPECT_TRUE(snapshot.Verify(Load{{"new"}}));
    EXPECT_EQ(LinesOf(snapshot), (Expected{"old"})) << "not before the commit";

    EXPECT_TRUE(snapshot.Commit());
    EXPECT_EQ(LinesOf(snapshot), (Expected{"new"}));

    EXPECT_FALSE(snapshot.Commit()) << "the commit used up what was pending";
    EXPECT_EQ(LinesOf(snapshot), (Expected{"new"})) << "a commit with nothing pending keeps the snapshot in force";
}

TEST(StorageSnapshot, AFailedVerifyLeavesNothingPending)
{
    const struct
    {
        const char* name;
        Load failing;
    } cases[] = {
        {"by its answer", Load{{"half"}, false}},
        {"by an exception", Load{{"half"}, true, true}},
    };
    for (const auto& [name, failing] : cases) {
        SCOPED_TRACE(name);
        StorageSnapshot<Lines> snapshot;
        snapshot.Set(Load{{"live"}});
        // A good update verified before the failing one is no longer pending either.
        ASSERT_TRUE(snapshot.Verify(Load{{"earlier"}}));
        if (failing.throws) {
            EXPECT_THROW(snapshot.Verify(failing), std::runtime_error);
        } else {
            EXPECT_FALSE(snapshot.Verify(failing));
        }
        // False shows that neither "half" nor "earlier" was kept for the commit.
        EXPECT_FALSE(snapshot.Commit());
        EXPECT_EQ(LinesOf(snapshot), (Expected{"live"}));
    }
}

TEST(StorageSnapshot, RollbackForgetsThePendingSnapshot)
{
    StorageSnapshot<Lines> snapshot;
    snapshot.Set(Load{{"live"}});
    snapshot.Verify(Load{{"update"}});
    // Drops only the pending "update"; the snapshot in force is not touched.
    snapshot.Rollback();
    EXPECT_FALSE(snapshot.Commit());
    EXPECT_EQ(LinesOf(snapshot), (Expected{"live"}));
}

TEST(StorageSnapshot, AReaderKeepsItsSnapshotAcrossACommitAndTheLastReaderFreesIt)
{
    StorageSnapshot<Lines> snapshot;
    snapshot.Set(Load{{"first"}});
    auto reader = snapshot.Current();
    // Watches the first snapshot without keeping it alive. It can expire after the reset below
    // only if the holder let go of its own reference at the commit.
    const std::weak_ptr<const Lines> watched = reader;

    snapshot.Verify(Load{{"second"}});
    snapshot.Commit();
    EXPECT_EQ(reader->lines, (Expected{"first"}));
    EXPECT_EQ(LinesOf(snapshot), (Expected{"second"}));

    reader.reset();
    EXPECT_TRUE(watched.expired());
}

// Readers see a whole snapshot, never one that a Set is still filling, nor a freed one.
TEST(StorageSnapshot, ReadersOnOtherThreadsSeeOnlyWholeSnapshots)
{
    constexpr int Readers = 4;
    constexpr int Updates = 200;
    // Every load writes these same three lines, so any other content a reader sees is a snapshot
    // that is not completely filled.
    const Expected whole{"a", "b", "c"};
    StorageSnapshot<Lines> snapshot;
    // Has to come before the threads start, because they use Current() without checking for null.
    snapshot.Set(Load{whole});

    std::atomic<bool> done{false};
    std::atomic<int> partial{0};
    std::vector<std::jthread> readers;
    readers.reserve(Readers);
    for (int reader = 0; reader < Readers; ++reader) {
        readers.emplace_back([&] {
            while (!done) {
                if (snapshot.Current()->lines != whole) {
                    // Only counted here; the test's own thread checks the sum once the readers
                    // have ended.
                    ++partial;
                }
            }
        });
    }
    for (int update = 0; update < Updates; ++update) {
        // Each round takes both ways of putting a snapshot in force: Set, then Verify with Commit.
        snapshot.Set(Load{whole});
        snapshot.Verify(Load{whole});
        snapshot.Commit();
    }
    // Must come before the clear. Destroying a jthread joins it, and without the flag the loops
    // would not end. After the join the count is final.
    done = true;
    readers.clear();
    EXPECT_EQ(partial, 0);
}

} // namespace
