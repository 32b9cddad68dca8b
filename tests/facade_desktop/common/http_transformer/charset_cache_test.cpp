// The charset cache: what it keeps, which entry a new URL displaces when it is full, the one
// instance of the process, and callers on many threads at once.
#include "facade_desktop/common/http_transformer/charset_cache.h"
#include "internal/platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using wz::http_transformer::CharsetCache;
using wz::http_transformer::GetCharsetCache;
using wz::http_transformer::ICharsetCache;

// The URLs u000 to u099, which fill a cache, in key order.
std::vector<std::string> FillingUrls()
{
    std::vector<std::string> urls;
    // Three fixed digits make text order equal to number order. This holds for a capacity of up to
    // 1000: index 1000 would give "2000" and so "u000" a second time.
    for (std::uint32_t index = 0; index < CharsetCache::Capacity; ++index) {
        // "u" and three digits: 1000 + index with "u" for its leading 1.
        std::string url = std::to_string(1000 + index);
        url[0] = 'u';
        urls.push_back(url);
    }
    return urls;
}

// Asks through Get, so a hit also refreshes the entry and can change which one is displaced next.
bool Holds(ICharsetCache& cache, const std::string& url)
{
    oxa::string8_t charset;
    return cache.Get(url.c_str(), charset);
}

class CharsetCacheTest : public ::testing::Test
{
protected:
    // Adds each URL once and looks none up, so the entries count as never refreshed.
    void Fill()
    {
        for (const auto& url : m_urls) {
            m_cache.Add(url.c_str(), "koi8-r");
        }
    }

    // Which of the filling URLs and the extra ones are gone; looking refreshes, so call it last.
    std::vector<std::string> Missing(const std::vector<std::string>& extra = {})
    {
        // Lists the filling URLs first, in key order, then the extra ones in the order given; the
        // expected vectors rely on that order.
        std::vector<std::string> missing;
        for (const auto& url : m_urls) {
            if (!Holds(m_cache, url)) {
                missing.push_back(url);
            }
        }
        for (const auto& url : extra) {
            if (!Holds(m_cache, url)) {
                missing.push_back(url);
            }
        }
        return missing;
    }

    // The time the cache sees, moved by hand. It starts above 0, so a refreshed entry differs from
    // a new one, which enters with time 0.
    std::atomic<std::uint64_t> m_uptimeMs{1000};
    // Declared before `m_cache`, so the override is in force when the cache is built and is
    // removed after the cache is gone.
    const oxa::platform::ClockOverride m_clock{{}, [this] { return m_uptimeMs.load(); }};
    const std::vector<std::string> m_urls = FillingUrls();
    CharsetCache m_cache;
};

TEST_F(CharsetCacheTest, GivesTheLastCharsetRecordedForAUrlAndNothingForAnother)
{
    // A marker value: a miss must return false and leave the caller's string as it was.
    oxa::string8_t charset = "untouched";
    EXPECT_FALSE(m_cache.Get("http://example.com/", charset));
    EXPECT_EQ(charset, "untouched");

    m_cache.Add("http://example.com/", "koi8-r");
    // A second Add for the same URL replaces the charset.
    m_cache.Add("http://example.com/", "windows-1251");
    EXPECT_TRUE(m_cache.Get("http://example.com/", charset));
    EXPECT_EQ(charset, "windows-1251");

    charset = "untouched";
    // URLs are compared as exact text: a missing slash, capitals in the scheme or an added
    // fragment each make another key.
    for (const char* other : {"http://example.com", "HTTP://example.com/", "http://example.com/#a"}) {
        EXPECT_FALSE(m_cache.Get(other, charset)) << other;
    }
    EXPECT_EQ(charset, "untouched");
}

TEST_F(CharsetCacheTest, ANewUrlDisplacesTheFirstNeverRefreshedEntryInKeyOrder)
{
    Fill();
    ++m_uptimeMs;
    EXPECT_TRUE(Holds(m_cache, "u000")) << "looked up, so refreshed";
    m_cache.Add("u050", "utf-8");

    // The cache is full, so this Add displaces u001, as u000 was just refreshed. The next one
    // displaces u002: the new u100 is also unrefreshed but sorts later.
    m_cache.Add("u100", "koi8-r");
    m_cache.Add("a-new", "koi8-r");
    EXPECT_EQ(Missing({"u100", "a-new"}), (std::vector<std::string>{"u001", "u002"}))
        << "never-refreshed entries go first, in key order; the refreshed ones stay";
}

TEST_F(CharsetCacheTest, OnceAllAreRefreshedTheLeastRecentlyUsedGoes)
{
    Fill();
    // Gives each entry its own time: u000 gets 1001, u001 gets 1002, and so on up to 1100 for
    // u099.
    for (const auto& url : m_urls) {
        ++m_uptimeMs;
        ASSERT_TRUE(Holds(m_cache, url));
    }
    ++m_uptimeMs;
    // Adding a known URL refreshes it as a lookup does: u000 moves from 1001 to 1101, which leaves
    // u001 as the oldest.
    m_cache.Add("u000", "utf-8");

    m_cache.Add("z-new", "koi8-r");
    ++m_uptimeMs;
    // z-new was never looked up and still has time 0, so it goes before the refreshed entries.
    m_cache.Add("z-newer", "koi8-r");
    EXPECT_EQ(Missing({"z-new", "z-newer"}), (std::vector<std::string>{"u001", "z-new"}))
        << "a new entry enters with time 0, older than every refreshed one";
}

TEST_F(CharsetCacheTest, NeverHoldsMoreThanItsCapacity)
{
    Fill();
    std::vector<std::string> extra;
    for (int index = 0; index < 10; ++index) {
        extra.push_back("extra" + std::to_string(index));
        m_cache.Add(extra.back().c_str(), "koi8-r");
    }
    // 110 URLs were added to 100 places, so exactly 10 must be gone; which ones does not matter
    // here.
    EXPECT_EQ(Missing(extra).size(), extra.size()) << "the cache stays at its capacity";
}

TEST(ProcessCharsetCache, IsOneInstance)
{
    const auto first = GetCharsetCache();
    const auto second = GetCharsetCache();
    EXPECT_EQ(first, second);
    // Two null pointers would also be equal, so the comparison above means something only with
    // this check.
    ASSERT_NE(first, nullptr);
}

// Threads that record and read pages at once, with more pages than fit: every answer is the
// charset recorded for the page asked for, and the cache stays within its capacity.
TEST(ProcessCharsetCache, ServesManyThreadsAtOnce)
{
    // 8 threads with 40 pages each make 320 pages for 100 places, so entries are displaced while
    // other threads read.
    constexpr int Threads = 8;
    constexpr int PagesPerThread = 40;
    const auto page = [](int thread, int index) {
        return "http://threads.example.com/" + std::to_string(thread) + "/" + std::to_string(index);
    };
    const auto charsetOf = [](const std::string& url) { return "charset of " + url; };

    std::atomic<int> wrongAnswers{0};
    {
        // The jthreads join when this vector is destroyed, so the counter is read after the last
        // thread has ended.
        std::vector<std::jthread> threads;
        threads.reserve(Threads);
        for (int thread = 0; thread < Threads; ++thread) {
            // `thread` is captured by value because the loop changes it; what is captured by
            // reference outlives the threads, which are joined at the end of the scope.
            threads.emplace_back([&, thread] {
                const std::shared_ptr<ICharsetCache> cache = GetCharsetCache();
                for (int index = 0; index < PagesPerThread; ++index) {
                    const std::string own = page(thread, index);
                    cache->Add(own.c_str(), charsetOf(own).c_str());
                    // Reads the thread's own page and the matching page of its neighbour, with
                    // thread 7 wrapping round to 0. A miss is accepted, since the page may not be
                    // recorded yet or may already be displaced; a wrong charset is not.
                    for (const std::string& url : {own, page((thread + 1) % Threads, index)}) {
                        oxa::string8_t found;
                        if (cache->Get(url.c_str(), found) && found != charsetOf(url).c_str()) {
                            ++wrongAnswers;
                        }
                    }
                }
            });
        }
    }
    EXPECT_EQ(wrongAnswers.load(), 0);

    const auto cache = GetCharsetCache();
    std::uint32_t held = 0;
    for (int thread = 0; thread < Threads; ++thread) {
        for (int index = 0; index < PagesPerThread; ++index) {
            // Looking up does not add entries, so counting this way cannot push the number up.
            held += Holds(*cache, page(thread, index)) ? 1 : 0;
        }
    }
    EXPECT_LE(held, CharsetCache::Capacity);
    EXPECT_GT(held, 0U);
}

} // namespace
