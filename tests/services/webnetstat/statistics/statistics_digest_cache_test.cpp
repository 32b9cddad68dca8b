// The digest cache on a clock that the test sets, and the digests by which it knows records.
#include "internal/platform/clock.h"
#include "services/webnetstat/statistics/record_digest.h"
#include "services/webnetstat/statistics/statistics_digest_cache.h"
#include "webnetstat/statistics_records.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using oxa::platform::ClockOverride;
using oxa::platform::filetime_t;
using webnetstat::RecordDigest;
using webnetstat::StatisticsDigestCache;

// Every time in these tests is an offset from this one, so no result hangs on the real clock.
constexpr filetime_t Start = 133'000'000'000'000'000;
constexpr RecordDigest First{1};
constexpr RecordDigest Second{2};
// An entry's lifetime in 100-ns ticks, written out so that a wrong unit in the cache fails.
constexpr filetime_t NineHundredSeconds = 9'000'000'000;

class DigestCache : public ::testing::Test
{
protected:
    void At(filetime_t time)
    {
        m_now = time;
    }

    StatisticsDigestCache m_cache;

private:
    // Declared before m_clock, whose function reads it: members are destroyed in reverse order, so
    // the override ends before the value it reads.
    std::atomic<filetime_t> m_now = Start;
    ClockOverride m_clock{[this] { return m_now.load(); }, {}};
};

TEST_F(DigestCache, KnowsADigestForNineHundredSecondsFromItsFirstAdd)
{
    EXPECT_FALSE(m_cache.IsAlreadySent(First));

    m_cache.Add(First);
    At(Start + 100);
    // The second add, 100 ticks later, must not prolong the entry. If it did, First would still be
    // known at Start + 9,000,000,000 and the last check would fail.
    m_cache.Add(First);

    At(Start + NineHundredSeconds - 1);
    EXPECT_TRUE(m_cache.IsAlreadySent(First));
    EXPECT_FALSE(m_cache.IsAlreadySent(Second));
    // The end is exclusive: one tick earlier the digest was still known, at the full lifetime it
    // is not.
    At(Start + NineHundredSeconds);
    EXPECT_FALSE(m_cache.IsAlreadySent(First));
}

TEST_F(DigestCache, AnExpiredDigestAddedAgainCountsAnew)
{
    m_cache.Add(First);
    At(Start + NineHundredSeconds);
    m_cache.Add(Second);
    // First has just expired, so this add starts a new lifetime that ends at Start +
    // 18,000,000,000. If the old entry kept its first time, First would be unknown one tick before
    // that.
    m_cache.Add(First);

    At(Start + 2 * NineHundredSeconds - 1);
    EXPECT_TRUE(m_cache.IsAlreadySent(First));
    EXPECT_TRUE(m_cache.IsAlreadySent(Second));
}

TEST(RecordDigest, IsMd5OverTheTypeIdAndTheIdentifyingFields)
{
    webnetstat::WebNetStatUrlFltStat filter;
    filter.url = "http://a.example.com/";
    filter.componentId = 1;
    filter.typeId = 3;
    // Worked out apart from the module: E6 A3 60 C4, the URL, 01 00 00 00, 03 00 00 00.
    constexpr RecordDigest Expected{0xa5, 0x46, 0x8e, 0xd0, 0xcd, 0xfd, 0xc6, 0xa5,
                                    0x30, 0x92, 0x8c, 0x0f, 0x28, 0xbf, 0x83, 0x63};
    EXPECT_EQ(webnetstat::ComputeRecordDigest(filter), Expected);

    auto otherEvent = filter;
    // Changes only the last four hashed bytes, from 03 00 00 00 to 02 00 00 00. The referer set
    // further down is no part of the input, so it changes nothing.
    otherEvent.typeId = 2;
    EXPECT_NE(webnetstat::ComputeRecordDigest(otherEvent), Expected);
    otherEvent = filter;
    otherEvent.referer = "http://www.example.org/";
    EXPECT_EQ(webnetstat::ComputeRecordDigest(otherEvent), Expected);

    webnetstat::WebNetStatWhiteURLStat white;
    white.url = filter.url;
    webnetstat::WebNetStatBlackURLStat black;
    black.url = filter.url;
    auto whiteWithReferer = white;
    whiteWithReferer.referer = "http://www.example.org/";
    EXPECT_EQ(webnetstat::ComputeRecordDigest(white), webnetstat::ComputeRecordDigest(whiteWithReferer));
    // Both records hold the same URL, so only the type ID at the head of the input keeps them
    // apart.
    EXPECT_NE(webnetstat::ComputeRecordDigest(white), webnetstat::ComputeRecordDigest(black));
}

TEST(RecordDigest, OfAMailCoversItsUrlsInOrder)
{
    webnetstat::MailHeuristicAntiPhishingStat mail;
    mail.urls.push_back("http://a.example.com/");
    mail.urls.push_back("http://b.example.com/");
    webnetstat::MailHeuristicAntiPhishingStat reversed;
    reversed.urls.push_back("http://b.example.com/");
    reversed.urls.push_back("http://a.example.com/");
    webnetstat::MailHeuristicAntiPhishingStat joined;
    joined.urls.push_back("http://a.example.com/http://b.example.com/");

    EXPECT_NE(webnetstat::ComputeRecordDigest(mail), webnetstat::ComputeRecordDigest(reversed));
    // The URLs are hashed one after the other with nothing between them, so two URLs and one
    // string that joins them give the same input. The swapped order does not.
    EXPECT_EQ(webnetstat::ComputeRecordDigest(mail), webnetstat::ComputeRecordDigest(joined));
}

} // namespace
