// The tests that every temporary white list (anti-malware's, anti-phishing's) passes, as the
// analyzers, approvers and block-page links use it: a class-table component that keeps the 100
// most recently used URLs, byte for byte, each with what the feature stores for it.
//
// A feature's test program instantiates the suite with its traits:
//   struct Traits
//   {
//       using Component;       // the class the class table makes
//       using IList;           // the list's interface: slot 3 Contains(url, Entry*)
//       using Entry;           // what the list keeps with a URL, comparable
//       static Entry Untouched();  // what a lookup that finds nothing leaves alone
//       static Entry Stored();     // two different entries a feature stores
//       static Entry Other();
//       static oxa::result_t Add(IList&, const oxa::string8_t& url, const Entry&);  // slot 4
//   };
//   namespace wz::test {
//   INSTANTIATE_TYPED_TEST_SUITE_P(Feature, TemporaryWhiteList, Traits);
//   }
#pragma once

#include "host/core_services.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace wz::test {

inline oxa::string8_t ListedUrl(std::uint32_t number)
{
    return oxa::string8_t(("http://site" + std::to_string(number) + ".example.com/").c_str());
}

template <class Traits>
class TemporaryWhiteList : public ::testing::Test
{
protected:
    static constexpr std::uint32_t Capacity = 100;

    ~TemporaryWhiteList() override
    {
        m_list.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
    }

    void Add(const oxa::string8_t& url, const typename Traits::Entry& entry = Traits::Stored())
    {
        ASSERT_EQ(Traits::Add(*m_list, url, entry), oxa::result::Ok);
    }
    void AddRange(std::uint32_t first, std::uint32_t end)
    {
        for (std::uint32_t number = first; number < end; ++number) {
            Add(ListedUrl(number));
        }
    }
    // The stored entry, or Untouched with the code when the list lacks the URL.
    typename Traits::Entry EntryOf(const oxa::string8_t& url, oxa::result_t expected = oxa::result::Ok)
    {
        typename Traits::Entry entry = Traits::Untouched();
        EXPECT_EQ(m_list->Contains(url, &entry), expected) << url.c_str();
        return entry;
    }
    bool Holds(std::uint32_t number)
    {
        typename Traits::Entry entry = Traits::Untouched();
        return m_list->Contains(ListedUrl(number), &entry) == oxa::result::Ok;
    }

    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    host::CoreServices m_host;
    // As the class table's factory makes it.
    oxa::objptr_t<typename Traits::IList> m_list =
        oxa::CreateInstance<typename Traits::IList, typename Traits::Component>(&m_host.locator);
};

TYPED_TEST_SUITE_P(TemporaryWhiteList);

TYPED_TEST_P(TemporaryWhiteList, AnswersTheStoredEntryByteForByteAndLeavesTheCallersAloneForAnAbsentUrl)
{
    this->Add("http://Example.com/", TypeParam::Other());

    EXPECT_EQ(this->EntryOf("http://Example.com/"), TypeParam::Other());
    EXPECT_EQ(this->EntryOf("http://example.com/", oxa::result::NotFound), TypeParam::Untouched());
    EXPECT_EQ(this->EntryOf("http://Example.com", oxa::result::NotFound), TypeParam::Untouched());
}

TYPED_TEST_P(TemporaryWhiteList, KeepsTheHundredMostRecentUrls)
{
    this->AddRange(0, TestFixture::Capacity + 1);

    EXPECT_FALSE(this->Holds(0));
    for (std::uint32_t number = 1; number <= TestFixture::Capacity; ++number) {
        EXPECT_TRUE(this->Holds(number)) << number;
    }
}

TYPED_TEST_P(TemporaryWhiteList, AHitMakesAUrlTheMostRecentlyUsed)
{
    this->AddRange(0, TestFixture::Capacity);
    EXPECT_TRUE(this->Holds(0));

    this->Add(ListedUrl(TestFixture::Capacity));

    EXPECT_TRUE(this->Holds(0));
    EXPECT_FALSE(this->Holds(1));
    EXPECT_TRUE(this->Holds(2));
}

TYPED_TEST_P(TemporaryWhiteList, AddingAListedUrlReplacesItsEntryAndPlaceButNotTheCount)
{
    this->AddRange(0, TestFixture::Capacity);
    this->Add(ListedUrl(0), TypeParam::Other());

    // One new URL evicts one old one: the listed URL was not counted twice.
    this->Add(ListedUrl(TestFixture::Capacity));

    EXPECT_EQ(this->EntryOf(ListedUrl(0)), TypeParam::Other());
    EXPECT_FALSE(this->Holds(1));
    for (std::uint32_t number = 2; number <= TestFixture::Capacity; ++number) {
        EXPECT_TRUE(this->Holds(number)) << number;
    }
}

TYPED_TEST_P(TemporaryWhiteList, RefusesANullEntryToFill)
{
    this->Add(ListedUrl(0));

    EXPECT_EQ(this->m_list->Contains(ListedUrl(0), nullptr), oxa::result::UnknownException);
}

TYPED_TEST_P(TemporaryWhiteList, ThreadsThatAddAndLookUpAtOnceLoseNoUrl)
{
    constexpr std::uint32_t Threads = 4;
    constexpr std::uint32_t PerThread = TestFixture::Capacity / Threads;
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    std::vector<std::uint32_t> missing(Threads, 0);
    for (std::uint32_t thread = 0; thread < Threads; ++thread) {
        threads.emplace_back([&, thread] {
            for (std::uint32_t number = thread * PerThread; number < (thread + 1) * PerThread; ++number) {
                typename TypeParam::Entry found = TypeParam::Untouched();
                static_cast<void>(TypeParam::Add(*this->m_list, ListedUrl(number), TypeParam::Other()));
                missing[thread] +=
                    this->m_list->Contains(ListedUrl(number), &found) == oxa::result::Ok && found == TypeParam::Other()
                        ? 0
                        : 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(missing, std::vector<std::uint32_t>(Threads, 0));
    for (std::uint32_t number = 0; number < TestFixture::Capacity; ++number) {
        EXPECT_TRUE(this->Holds(number)) << number;
    }
}

REGISTER_TYPED_TEST_SUITE_P(TemporaryWhiteList, AnswersTheStoredEntryByteForByteAndLeavesTheCallersAloneForAnAbsentUrl,
                            KeepsTheHundredMostRecentUrls, AHitMakesAUrlTheMostRecentlyUsed,
                            AddingAListedUrlReplacesItsEntryAndPlaceButNotTheCount, RefusesANullEntryToFill,
                            ThreadsThatAddAndLookUpAtOnceLoseNoUrl);

} // namespace wz::test
