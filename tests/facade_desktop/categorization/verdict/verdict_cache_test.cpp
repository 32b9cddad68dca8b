/*
 * Checks the verdict cache through its two operations: Put stores a verdict for a URL, and Extend
 * adds to a caller's verdict the stored entries it lacks. The fixture gives each cache a recording
 * tracer and a clock that moves only on Tick, so a test decides which URL is the oldest and reads
 * evictions from the trace texts. Both Put and a hit in Extend renew a URL's age, which makes the
 * order of calls and ticks part of each expectation. Puts without a tick between them are equally
 * old, and one test relies on that.
 */
#include "../verdict_printers.h"
#include "facade_desktop/categorization/verdict/verdict_cache.h"
#include "host/tracer.h"
#include "internal/oxa/exception.h"
#include "internal/platform/clock.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/categorization/facade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wz::categorization::web_content_categorizer_facade {
namespace {

using ::testing::ElementsAre;

// An entry keeps its reason as a plain int8, whichever of the two enums it comes from. Heuristic
// exists in both, so the list an entry stands in tells which enum applies.
constexpr std::int8_t UrlDatabase = static_cast<std::int8_t>(ConclusiveCategoryReason::UrlDatabase);
constexpr std::int8_t Heuristic = static_cast<std::int8_t>(ConclusiveCategoryReason::Heuristic);
constexpr std::int8_t Cloud = static_cast<std::int8_t>(ConclusiveCategoryReason::Cloud);
constexpr std::int8_t PossiblyHeuristic = static_cast<std::int8_t>(PossibleCategoryReason::Heuristic);

oxa::string8_t Key(const std::string& url)
{
    return oxa::string8_t(url.c_str());
}

std::string Numbered(std::size_t index)
{
    return "http://site" + std::to_string(index) + ".example.com/";
}

// A cache over the host's tracer, on an uptime that only the test moves.
class VerdictCacheTest : public ::testing::Test
{
protected:
    // The cache keeps using the tracer until it is destroyed, when it writes its last record. The
    // tracer is a fixture member and so outlives a cache that is local to a test.
    std::shared_ptr<IVerdictCache> MakeCache(std::uint32_t capacity)
    {
        return CreateVerdictCache(capacity, &m_tracer);
    }

    // One millisecond later than anything before.
    void Tick()
    {
        ++m_uptimeMs;
    }

    // The texts the cache traced, after its creation.
    std::vector<std::string> Traces() const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_tracer.Records()) {
            // Checked for each record on the way, so every test that reads the traces also checks
            // their level.
            EXPECT_EQ(record.level, oxa::trace_level::Info) << record.text;
            if (record.text != "Verdict cache created") {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    // Whether `cache` holds anything for `url`: an empty verdict gains whatever it holds.
    static bool Holds(IVerdictCache& cache, const std::string& url)
    {
        Verdict probe;
        // Extend is true only when it added something, so a URL stored with no categories would
        // look absent. A hit also renews the URL: asking before a later Put would change which one
        // is evicted.
        return cache.Extend(Key(url), probe);
    }

    host::Tracer m_tracer;
    // Atomic because the cache may read the clock from several threads at once.
    std::atomic<std::uint64_t> m_uptimeMs{30'000};
    // Declared after the uptime its callback reads, so the override is gone before the uptime is.
    const oxa::platform::ClockOverride m_clock{{}, [this] { return m_uptimeMs.load(); }};
};

TEST_F(VerdictCacheTest, TracesItsLife)
{
    MakeCache(1).reset();
    // Asserted, not just expected, because the next lines index both records.
    ASSERT_EQ(m_tracer.Records().size(), 2U);
    EXPECT_EQ(m_tracer.Records()[0], (host::TraceRecord{oxa::trace_level::Info, "Verdict cache created"}));
    EXPECT_EQ(m_tracer.Records()[1], (host::TraceRecord{oxa::trace_level::Info, "Verdict cache destroyed"}));
}

TEST_F(VerdictCacheTest, RefusesToHoldNothing)
{
    // A capacity of zero is refused at creation, by an exception and not by an empty pointer.
    EXPECT_THROW(MakeCache(0), oxa::CheckFailedException);
}

TEST_F(VerdictCacheTest, LeavesAVerdictOfAnUncachedUrlAloneAndSaysNothing)
{
    const auto cache = MakeCache(FacadeVerdictCacheCapacity);
    cache->Put(Key("http://a.example.com/"), {{}, {{7, Cloud}}, {}});
    // Counted after the Put, which traces too, so any growth can come only from the miss.
    const std::size_t before = Traces().size();

    Verdict verdict{{WhitelistReason::Cloud}, {{3, Cloud}}, {}};
    EXPECT_FALSE(cache->Extend(Key("http://b.example.com/"), verdict));
    EXPECT_EQ(verdict, (Verdict{{WhitelistReason::Cloud}, {{3, Cloud}}, {}}));
    EXPECT_EQ(Traces().size(), before);
}

TEST_F(VerdictCacheTest, AddsOnlyWhatTheVerdictLacks)
{
    const auto cache = MakeCache(FacadeVerdictCacheCapacity);
    const std::string url = "http://a.example.com/";
    cache->Put(Key(url), {{WhitelistReason::UrlDatabase}, {{17, Heuristic}, {5, Cloud}}, {{3, PossiblyHeuristic}}});

    // Entries match on category and reason together. Category 17 is present here as UrlDatabase
    // but stored as Heuristic, so the stored one is appended behind; {5, Cloud} and {3,
    // PossiblyHeuristic} match fully and are not repeated.
    Verdict verdict{{}, {{17, UrlDatabase}, {5, Cloud}}, {{3, PossiblyHeuristic}}};
    EXPECT_TRUE(cache->Extend(Key(url), verdict));
    // The white-list reasons are the verdict's own.
    EXPECT_EQ(verdict, (Verdict{{}, {{17, UrlDatabase}, {5, Cloud}, {17, Heuristic}}, {{3, PossiblyHeuristic}}}));

    Verdict complete = verdict;
    // False means that nothing was added, not that the URL is unknown: this hit is still traced,
    // with both counts at 0.
    EXPECT_FALSE(cache->Extend(Key(url), complete));
    EXPECT_EQ(complete, verdict);

    Verdict lackingPossible{{}, {{17, Heuristic}, {5, Cloud}}, {}};
    EXPECT_TRUE(cache->Extend(Key(url), lackingPossible));
    EXPECT_EQ(lackingPossible, (Verdict{{}, {{17, Heuristic}, {5, Cloud}}, {{3, PossiblyHeuristic}}}));

    // Three hits give three "extended" lines, including the one that returned false.
    EXPECT_THAT(Traces(), ElementsAre("Url added to the cache. url='http://a.example.com/'",
                                      "Verdict extended by cache info. url='http://a.example.com/', "
                                      "conclusiveCategoriesAdded=1, possibleCategoriesAdded=0",
                                      "Verdict extended by cache info. url='http://a.example.com/', "
                                      "conclusiveCategoriesAdded=0, possibleCategoriesAdded=0",
                                      "Verdict extended by cache info. url='http://a.example.com/', "
                                      "conclusiveCategoriesAdded=0, possibleCategoriesAdded=1"));
}

TEST_F(VerdictCacheTest, ReplacesWhatItHeldForAUrl)
{
    const auto cache = MakeCache(FacadeVerdictCacheCapacity);
    const std::string url = "http://a.example.com/";
    cache->Put(Key(url), {{}, {{7, Cloud}}, {{9, PossiblyHeuristic}}});
    cache->Put(Key(url), {{}, {{3, Cloud}}, {}});

    Verdict verdict;
    EXPECT_TRUE(cache->Extend(Key(url), verdict));
    // The second Put replaces the stored verdict as a whole. Had it merged, {7, Cloud} and the
    // possible category 9 would show up here.
    EXPECT_EQ(verdict, (Verdict{{}, {{3, Cloud}}, {}}));
    // Only a new URL is traced as added.
    EXPECT_THAT(Traces(), ElementsAre("Url added to the cache. url='http://a.example.com/'", ::testing::_));
}

TEST_F(VerdictCacheTest, TellsUrlsApartByCase)
{
    const auto cache = MakeCache(FacadeVerdictCacheCapacity);
    cache->Put(Key("http://A.example.com/"), {{}, {{7, Cloud}}, {}});
    // Keys are compared as they are, without folding the case of the host name.
    EXPECT_FALSE(Holds(*cache, "http://a.example.com/"));
    EXPECT_TRUE(Holds(*cache, "http://A.example.com/"));
}

TEST_F(VerdictCacheTest, EvictsTheLeastRecentlyUsedUrl)
{
    const auto cache = MakeCache(FacadeVerdictCacheCapacity);
    // Fills the cache exactly, each URL one millisecond younger than the one before, so site0
    // starts as the oldest.
    for (std::size_t index = 0; index < FacadeVerdictCacheCapacity; ++index) {
        Tick();
        cache->Put(Key(Numbered(index)), {{}, {{7, Cloud}}, {}});
    }
    // A hit renews the oldest, even though it adds nothing.
    Tick();
    Verdict complete{{}, {{7, Cloud}}, {}};
    // After this hit site0 is the youngest and site1 the oldest, so site1 is the one that has to
    // go.
    EXPECT_FALSE(cache->Extend(Key(Numbered(0)), complete));

    Tick();
    cache->Put(Key("http://new.example.com/"), {{}, {{3, Cloud}}, {}});
    // One Put into a full cache removes one URL, not several.
    EXPECT_THAT(Traces(), ::testing::Contains(::testing::StartsWith("Url removed")).Times(1));
    EXPECT_THAT(Traces(), ::testing::Contains("Url removed from the cache. url='" + Numbered(1) + "'"));
    EXPECT_FALSE(Holds(*cache, Numbered(1)));
    for (const auto& kept : {Numbered(0), Numbered(2), std::string("http://new.example.com/")}) {
        EXPECT_TRUE(Holds(*cache, kept)) << kept;
    }
}

TEST_F(VerdictCacheTest, MakesRoomBeforeItLooksTheUrlUp)
{
    // With room for two, the uptimes are 30000 for the first URL and 30001 for the second.
    const auto cache = MakeCache(2);
    const std::string first = "http://a.example.com/";
    const std::string second = "http://b.example.com/";
    cache->Put(Key(first), {{}, {{7, Cloud}}, {}});
    Tick();
    cache->Put(Key(second), {{}, {{3, Cloud}}, {}});

    // The oldest is the URL put again: it goes and comes back.
    Tick();
    // At 30002 the cache is full, so the oldest, the first URL, is evicted before the lookup. It
    // is then no longer found and is traced as added again.
    cache->Put(Key(first), {{}, {{9, Cloud}}, {}});
    // Not the oldest any more: the other one goes, though nothing new came.
    Tick();
    // At 30003 the cache is still full, and the oldest is now the second URL, from 30001. The
    // first one is found and only replaced, which leaves a single URL in the cache.
    cache->Put(Key(first), {{}, {{9, Cloud}}, {}});

    // The last Put leaves only a removal, since its own URL was still there.
    EXPECT_THAT(Traces(), ElementsAre("Url added to the cache. url='" + first + "'",
                                      "Url added to the cache. url='" + second + "'",
                                      "Url removed from the cache. url='" + first + "'",
                                      "Url added to the cache. url='" + first + "'",
                                      "Url removed from the cache. url='" + second + "'"));
    EXPECT_FALSE(Holds(*cache, second));
    EXPECT_TRUE(Holds(*cache, first));
}

TEST_F(VerdictCacheTest, EvictsTheFirstInUrlOrderOfEquallyOldOnes)
{
    // Bytes compare as signed values: the UTF-8 of a non-ASCII host orders before ASCII ones.
    const auto cache = MakeCache(2);
    const std::string ascii = "http://b.example.com/";
    // The first differing byte is 0xC3 against 'b'. As signed values these are -61 and 98, so the
    // accented URL comes first; compared as unsigned bytes it would come last.
    const std::string accented = "http://\xC3\xA9.example.com/";
    cache->Put(Key(ascii), {{}, {{7, Cloud}}, {}});
    cache->Put(Key(accented), {{}, {{7, Cloud}}, {}});
    // No tick has passed, so both stored URLs are equally old and only the order of the keys
    // decides. The accented one goes, although it was put later.
    cache->Put(Key("http://c.example.com/"), {{}, {{7, Cloud}}, {}});

    EXPECT_FALSE(Holds(*cache, accented));
    EXPECT_TRUE(Holds(*cache, ascii));
}

TEST_F(VerdictCacheTest, ServesThreadsAtOnce)
{
    constexpr std::size_t Threads = 4;
    constexpr std::size_t UrlsPerThread = 20;
    // Room for all 80 URLs, so no eviction can take one away between its Put and its Extend.
    const auto cache = MakeCache(Threads * UrlsPerThread);
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    std::atomic<std::size_t> found{0};
    for (std::size_t thread = 0; thread < Threads; ++thread) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference and stays alive until the joins below.
        threads.emplace_back([&, thread] {
            for (std::size_t index = 0; index < UrlsPerThread; ++index) {
                // Each thread has a range of its own: thread 2 at index 5 uses site45. No two
                // threads write the same URL, so every thread must read back exactly what it put.
                const std::string url = Numbered(thread * UrlsPerThread + index);
                cache->Put(Key(url), {{}, {{static_cast<std::uint32_t>(thread), Cloud}}, {}});
                Verdict verdict;
                if (cache->Extend(Key(url), verdict) &&
                    verdict == Verdict{{}, {{static_cast<std::uint32_t>(thread), Cloud}}, {}}) {
                    ++found;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Read after all joins, so no thread is still counting.
    EXPECT_EQ(found.load(), Threads * UrlsPerThread);
}

} // namespace
} // namespace wz::categorization::web_content_categorizer_facade
