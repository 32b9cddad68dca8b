/*
 * Tests a read-write lock through its counters and through threads that block on it, then the
 * traits and scoped guards built on top. In the scripted tests a Scene starts Holder threads one
 * by one and waits until the counters show each newcomer queued, which fixes the order of arrival
 * without sleeping. Holders draw numbers from a shared sequence once they have the lock, so the
 * tests can compare who got it first. A stress test then checks exclusion under load, and a fake
 * lock with preset result codes shows what traits and guards do on failure.
 */
#include "internal/oxa/sync/lock_traits.h"
#include "internal/oxa/sync/read_write_lock.h"
#include "tests/support/latch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

using oxa::sync::ReadWriteLock;
constexpr auto WriterHolds = ReadWriteLock::WriterHolds;

// Compares one snapshot, so the values in the failure message are the ones that were judged. In
// these tests state is 0 for a free lock, the number of readers while it is shared, and
// WriterHolds while a writer has it.
testing::AssertionResult CountersAre(const ReadWriteLock& lock, std::int32_t state, std::uint32_t waitingReaders,
                                     std::uint32_t waitingWriters)
{
    const auto counters = lock.Snapshot();
    if (counters.state == state && counters.waitingReaders == waitingReaders &&
        counters.waitingWriters == waitingWriters) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "state " << counters.state << ", waiting readers " << counters.waitingReaders
                                       << ", waiting writers " << counters.waitingWriters;
}

// A thread that takes the lock, notes when it got it, and holds it until told to let go.
class Holder
{
public:
    enum class Kind
    {
        Shared,
        Exclusive
    };

    Holder(ReadWriteLock& lock, Kind kind, std::atomic<int>& sequence)
        : m_thread([this, &lock, kind, &sequence] {
              const auto code = kind == Kind::Shared ? lock.LockShared() : lock.LockExclusive();
              EXPECT_EQ(code, oxa::result::Ok);
              // Stored before the latch opens, so a caller back from AwaitHolding sees a nonzero
              // number. The number is drawn while the lock is held: a reader let in after a
              // writer's release gets a higher one than that writer.
              m_entered = ++sequence;
              m_holds.count_down();
              m_letGo.wait();
              EXPECT_EQ(lock.Unlock(), oxa::result::Ok);
          })
    {}
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder()
    {
        // A std::thread that is still joinable when destroyed ends the program, so the destructor
        // has to release and join.
        LetGo();
    }

    void AwaitHolding()
    {
        m_holds.wait();
    }
    // Lets the thread release the lock once it has it.
    void Signal()
    {
        // The latch starts at 1 and must be counted down once only, yet LetGo, the destructor and
        // Scene may all signal the same holder. The flag is a plain bool, so these calls belong on
        // one thread.
        if (!m_signalled) {
            m_signalled = true;
            m_letGo.count_down();
        }
    }
    // Releases the lock and waits until the release is done.
    void LetGo()
    {
        Signal();
        // After the first join the thread is no longer joinable, which lets a test call LetGo and
        // the destructor call it again.
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // 0 until the thread holds the lock, then its place in the sequence.
    int Entered() const
    {
        return m_entered;
    }

private:
    std::atomic<int> m_entered{0};
    wz::test::Latch m_holds{1};
    wz::test::Latch m_letGo{1};
    bool m_signalled = false;
    // Declared last because members are initialised in order of declaration: the thread starts at
    // once and uses the counter and both latches, which must exist by then.
    std::thread m_thread;
};

// The threads of one test. However a test ends, every thread is told to let go before any is
// joined, so a test that fails part-way does not hang on threads that wait for each other.
class Scene
{
public:
    using Kind = Holder::Kind;

    Scene()
    {
        EXPECT_EQ(lock.Init(), oxa::result::Ok);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene()
    {
        for (auto& holder : m_holders) {
            holder->Signal();
        }
        // Destroying the holders joins their threads while the lock and the sequence they refer to
        // still exist.
        m_holders.clear();
    }

    Holder& Start(Kind kind)
    {
        // The holder lives on the heap, so the returned reference stays valid when the vector
        // grows. On return the thread may not have reached the lock yet.
        return *m_holders.emplace_back(std::make_unique<Holder>(lock, kind, m_sequence));
    }
    // Waits, without a time limit, until `holder` either waits for the lock as the counters tell
    // or holds it.
    void AwaitWaiting(const Holder& holder, std::int32_t state, std::uint32_t waitingReaders,
                      std::uint32_t waitingWriters) const
    {
        // The second condition ends the loop when the thread gets a lock it should have waited
        // for. The test's check that Entered is 0 then fails instead of the loop spinning forever.
        while (!CountersAre(lock, state, waitingReaders, waitingWriters) && holder.Entered() == 0) {
            std::this_thread::yield();
        }
    }

    ReadWriteLock lock;

private:
    std::atomic<int> m_sequence{0};
    std::vector<std::unique_ptr<Holder>> m_holders;
};

using Kind = Holder::Kind;

TEST(ReadWriteLock, TakesAFreeLockAtOnceAndLetsReadersShare)
{
    Scene scene;
    auto& first = scene.Start(Kind::Shared);
    auto& second = scene.Start(Kind::Shared);
    first.AwaitHolding();
    second.AwaitHolding();
    EXPECT_TRUE(CountersAre(scene.lock, 2, 0, 0));
    first.LetGo();
    second.LetGo();
    EXPECT_TRUE(CountersAre(scene.lock, 0, 0, 0));

    auto& writer = scene.Start(Kind::Exclusive);
    writer.AwaitHolding();
    EXPECT_TRUE(CountersAre(scene.lock, WriterHolds, 0, 0));
    writer.LetGo();
    EXPECT_TRUE(CountersAre(scene.lock, 0, 0, 0));
}

TEST(ReadWriteLock, AWaitingWriterKeepsNewReadersOutAndIsWokenAlone)
{
    Scene scene;
    auto& first = scene.Start(Kind::Shared);
    auto& second = scene.Start(Kind::Shared);
    first.AwaitHolding();
    second.AwaitHolding();

    auto& writer = scene.Start(Kind::Exclusive);
    scene.AwaitWaiting(writer, 2, 0, 1);
    ASSERT_EQ(writer.Entered(), 0);
    auto& late = scene.Start(Kind::Shared);
    // The lock is held by readers only, yet the new reader queues: state stays 2, and one reader
    // and one writer wait.
    scene.AwaitWaiting(late, 2, 1, 1);
    ASSERT_EQ(late.Entered(), 0);

    first.LetGo();
    // One of two readers has left. The lock is still shared, so nobody is woken and both waiters
    // stay counted.
    ASSERT_TRUE(CountersAre(scene.lock, 1, 1, 1));
    // The second release hands the lock to the writer alone, before it even runs.
    second.LetGo();
    // The releasing call itself sets the state and takes the writer off the waiting count, 1 to 0.
    // The late reader remains counted as waiting.
    ASSERT_TRUE(CountersAre(scene.lock, WriterHolds, 1, 0));
    writer.AwaitHolding();
    EXPECT_EQ(late.Entered(), 0);

    writer.LetGo();
    // With no writer left waiting, the release turns the waiting reader into a holder: state 1,
    // none waiting.
    ASSERT_TRUE(CountersAre(scene.lock, 1, 0, 0));
    late.AwaitHolding();
    EXPECT_GT(late.Entered(), writer.Entered());
    late.LetGo();
    EXPECT_TRUE(CountersAre(scene.lock, 0, 0, 0));
}

TEST(ReadWriteLock, AWritersReleaseWakesEveryWaitingReaderAtOnce)
{
    constexpr std::uint32_t Readers = 3;
    Scene scene;
    auto& writer = scene.Start(Kind::Exclusive);
    writer.AwaitHolding();
    std::vector<Holder*> readers;
    for (std::uint32_t index = 0; index < Readers; ++index) {
        readers.push_back(&scene.Start(Kind::Shared));
        // Waiting for the count to reach 1, 2 and 3 in turn makes sure that all three readers are
        // queued before the writer releases.
        scene.AwaitWaiting(*readers.back(), WriterHolds, index + 1, 0);
        ASSERT_EQ(readers.back()->Entered(), 0);
    }

    writer.LetGo();
    // The one release moves all three from the waiting count into the state.
    ASSERT_TRUE(CountersAre(scene.lock, Readers, 0, 0));
    // All of them hold it together.
    for (auto* reader : readers) {
        reader->AwaitHolding();
    }
    EXPECT_TRUE(CountersAre(scene.lock, Readers, 0, 0));
    for (auto* reader : readers) {
        reader->LetGo();
    }
    EXPECT_TRUE(CountersAre(scene.lock, 0, 0, 0));
}

TEST(ReadWriteLock, AReleasePrefersAWaitingWriterToReadersThatCameFirst)
{
    Scene scene;
    auto& holder = scene.Start(Kind::Exclusive);
    holder.AwaitHolding();
    auto& reader = scene.Start(Kind::Shared);
    scene.AwaitWaiting(reader, WriterHolds, 1, 0);
    auto& writer = scene.Start(Kind::Exclusive);
    scene.AwaitWaiting(writer, WriterHolds, 1, 1);
    // Entered is never negative, so a sum of 0 means that neither thread has the lock.
    ASSERT_EQ(reader.Entered() + writer.Entered(), 0);

    holder.LetGo();
    ASSERT_TRUE(CountersAre(scene.lock, WriterHolds, 1, 0));
    writer.AwaitHolding();
    EXPECT_EQ(reader.Entered(), 0);
    writer.LetGo();
    reader.AwaitHolding();
    EXPECT_GT(reader.Entered(), writer.Entered());
}

TEST(ReadWriteLock, WaitingWritersTakeItInTurnAsTheyCame)
{
    constexpr std::uint32_t Writers = 3;
    Scene scene;
    auto& holder = scene.Start(Kind::Exclusive);
    holder.AwaitHolding();
    std::vector<Holder*> writers;
    for (std::uint32_t index = 0; index < Writers; ++index) {
        writers.push_back(&scene.Start(Kind::Exclusive));
        // The next writer starts only after this one is counted as waiting; otherwise the order of
        // arrival would be left to the scheduler.
        scene.AwaitWaiting(*writers.back(), WriterHolds, 0, index + 1);
        ASSERT_EQ(writers.back()->Entered(), 0);
    }
    holder.LetGo();
    for (std::uint32_t index = 0; index < Writers; ++index) {
        // Each release hands the lock to one writer, so the waiting count runs 2, 1, 0 for index
        // 0, 1, 2.
        ASSERT_TRUE(CountersAre(scene.lock, WriterHolds, 0, Writers - 1 - index));
        writers[index]->AwaitHolding();
        for (std::uint32_t later = index + 1; later < Writers; ++later) {
            EXPECT_EQ(writers[later]->Entered(), 0);
        }
        writers[index]->LetGo();
    }
    EXPECT_TRUE(CountersAre(scene.lock, 0, 0, 0));
}

TEST(ReadWriteLock, ManyThreadsNeverOverlapAWriterAndReadersArrivingBehindOneWaitForIt)
{
    constexpr int Readers = 4;
    constexpr int Writers = 2;
    constexpr int ReaderRounds = 2000;
    constexpr int WriterRounds = 500;

    ReadWriteLock lock;
    ASSERT_EQ(lock.Init(), oxa::result::Ok);
    // Guarded by the lock alone, so that ThreadSanitizer sees any access it lets overlap.
    std::uint64_t value = 0;
    std::uint64_t copy = 0;
    std::atomic<int> activeReaders{0};
    std::atomic<int> activeWriters{0};
    std::atomic<std::uint64_t> writerEntries{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> tornReads{0};
    std::atomic<int> overtakes{0};

    std::vector<std::jthread> threads;
    threads.reserve(Writers + Readers);
    for (int index = 0; index < Writers; ++index) {
        threads.emplace_back([&] {
            for (int round = 0; round < WriterRounds; ++round) {
                oxa::sync::ScopedExclusiveLock guard(lock);
                // The increment gives the count before it, so anything but 0 means another writer
                // is inside.
                if (activeWriters++ != 0 || activeReaders != 0) {
                    ++overlaps;
                }
                ++writerEntries;
                // Both variables change under one exclusive hold. A reader that finds them unequal
                // was let in during the update.
                copy = ++value;
                --activeWriters;
            }
        });
    }
    for (int index = 0; index < Readers; ++index) {
        threads.emplace_back([&] {
            for (int round = 0; round < ReaderRounds; ++round) {
                // Read the entries first: a writer that waits now has not entered yet.
                const auto entriesBefore = writerEntries.load();
                const bool writerWaits = lock.Snapshot().waitingWriters > 0;
                oxa::sync::ScopedSharedLock guard(lock);
                ++activeReaders;
                if (activeWriters != 0) {
                    ++overlaps;
                }
                if (value != copy) {
                    ++tornReads;
                }
                // A writer seen waiting must enter before this reader does. With 7 entries
                // beforehand, finding 7 again means the reader overtook it, while 8 or more means
                // a writer went first.
                if (writerWaits && writerEntries.load() == entriesBefore) {
                    ++overtakes;
                }
                --activeReaders;
            }
        });
    }
    // Destroying the jthreads joins them, which makes the plain reads of value below free of
    // races.
    threads.clear();

    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(tornReads, 0);
    EXPECT_EQ(overtakes, 0);
    // Two writers with 500 rounds each give 1000; a lost increment would leave less.
    EXPECT_EQ(value, std::uint64_t{Writers} * WriterRounds);
    EXPECT_TRUE(CountersAre(lock, 0, 0, 0));
}

// A lock whose calls answer what the test says, to see the traits and guards act on failures.
struct ScriptedLock
{
    oxa::result_t lockResult = oxa::result::Ok;
    oxa::result_t unlockResult = oxa::result::Ok;
    int sharedLocks = 0;
    int exclusiveLocks = 0;
    int unlocks = 0;

    oxa::result_t LockShared()
    {
        ++sharedLocks;
        return lockResult;
    }
    oxa::result_t LockExclusive()
    {
        ++exclusiveLocks;
        return lockResult;
    }
    oxa::result_t Unlock()
    {
        ++unlocks;
        return unlockResult;
    }
};

TEST(LockTraits, ThrowOnAFailureCodeWhereTheCallerStands)
{
    ScriptedLock lock;
    lock.lockResult = oxa::result::WaitAbandoned;
    lock.unlockResult = oxa::result::InvalidHandle;
    // Besides the code, this checks that the exception names this file, the place of the call, and
    // not the header that holds the traits.
    const auto expectThrows = [](auto call, oxa::result_t code) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const oxa::CheckResultFailedException& error) {
            EXPECT_EQ(error.Code(), code);
            EXPECT_THAT(error.File(), testing::EndsWith("read_write_lock_test.cpp"));
        }
    };
    expectThrows([&] { oxa::sync::lock_traits::LockShared(lock); }, oxa::result::WaitAbandoned);
    expectThrows([&] { oxa::sync::lock_traits::Lock(lock); }, oxa::result::WaitAbandoned);
    expectThrows([&] { oxa::sync::lock_traits::UnlockShared(lock); }, oxa::result::InvalidHandle);
    expectThrows([&] { oxa::sync::lock_traits::Unlock(lock); }, oxa::result::InvalidHandle);
    // Lock goes to LockExclusive, and both unlocking traits go to the same Unlock, hence 1, 1 and
    // 2.
    EXPECT_EQ(lock.sharedLocks, 1);
    EXPECT_EQ(lock.exclusiveLocks, 1);
    EXPECT_EQ(lock.unlocks, 2);
}

TEST(ScopedLocks, HoldTheLockForTheirLifeAndReleaseNothingTheyDidNotTake)
{
    ReadWriteLock lock;
    ASSERT_EQ(lock.Init(), oxa::result::Ok);
    {
        const oxa::sync::ScopedSharedLock guard(lock);
        EXPECT_TRUE(CountersAre(lock, 1, 0, 0));
    }
    EXPECT_TRUE(CountersAre(lock, 0, 0, 0));
    {
        const oxa::sync::ScopedExclusiveLock guard(lock);
        EXPECT_TRUE(CountersAre(lock, WriterHolds, 0, 0));
    }
    EXPECT_TRUE(CountersAre(lock, 0, 0, 0));

    ScriptedLock failing;
    failing.lockResult = oxa::result::WaitAbandoned;
    EXPECT_THROW(oxa::sync::ScopedSharedLock{failing}, oxa::CheckResultFailedException);
    EXPECT_THROW(oxa::sync::ScopedExclusiveLock{failing}, oxa::CheckResultFailedException);
    // A constructor that throws leaves no guard object, so no destructor runs to release a lock
    // that was never taken.
    EXPECT_EQ(failing.unlocks, 0);
}

} // namespace
