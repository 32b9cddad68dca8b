// The global root: how components set it from the host's provider, and the heap behind it.
#include "drovan/list.h"
#include "drovan/object_ptr.h"
#include "drovan/root.h"
#include "drovan/string.h"
#include "drovan/types.h"
#include "drovan_test_host.h"
#include "host/drovan.h"
#include "host/service_locator.h"
#include "internal/helpers/drovan/exported_routines.h"
#include "internal/helpers/drovan/g_root_initializer.h"
#include "oxa/result.h"
#include "test_structures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <source_location>
#include <string>

namespace wz::tests {
namespace {

using helpers::drovan::InitializeGlobalRoot;

constexpr auto ProviderFailure = static_cast<oxa::result_t>(0x80000221U);
// The host's not-found code, which the module reports as its own.
constexpr auto HostNotFound = static_cast<::drovan::error_t>(0x8000D002U);
constexpr const char* InitializerFile = "internal/helpers/drovan/g_root_initializer.cpp";

using RootTest = DrovanTest;

TEST_F(RootTest, TheProvidersRootCarriesTheHeap)
{
    ::drovan::cRoot* const root = ::drovan::GlobalRoot();
    ASSERT_NE(root, nullptr);

    void* block = nullptr;
    ASSERT_EQ(::drovan::HeapAlloc(&block, 16), ::drovan::error::Ok);
    ASSERT_EQ(::drovan::HeapRealloc(&block, block, 64), ::drovan::error::Ok);
    EXPECT_EQ(m_drovan.LiveBlocks(), 1U);
    ::drovan::HeapFree(block);
    EXPECT_EQ(m_drovan.LiveBlocks(), 0U);

    InitializeGlobalRoot(m_locator.get());
    EXPECT_EQ(::drovan::GlobalRoot(), root) << "every component sets the same root";
}

TEST_F(RootTest, AFailedInitializationThrowsItsCodeAndKeepsTheRoot)
{
    struct Case
    {
        const char* name;
        std::function<void(host::ServiceLocator&, host::DrovanHost&)> arrange;
        oxa::result_t code;
    };
    const Case cases[] = {
        {"the locator fails",
         [](host::ServiceLocator& locator, host::DrovanHost&) {
             locator.Fail(::drovan::IDrovanRootProvider::Iid, ProviderFailure);
         },
         ProviderFailure},
        {"the locator answers success without a provider",
         [](host::ServiceLocator& locator, host::DrovanHost&) {
             locator.Fail(::drovan::IDrovanRootProvider::Iid, oxa::result::Ok);
         },
         oxa::result::NotFound},
        {"GetRoot fails", [](host::ServiceLocator&, host::DrovanHost& drovan) { drovan.FailGetRoot(ProviderFailure); },
         ProviderFailure},
        {"the provider hands out no root",
         [](host::ServiceLocator&, host::DrovanHost& drovan) { drovan.HandOutNoRoot(); }, oxa::result::NotInitialized},
    };
    ::drovan::cRoot* const root = ::drovan::GlobalRoot();
    for (const Case& test : cases) {
        host::ServiceLocator locator;
        host::DrovanHost drovan(locator);
        test.arrange(locator, drovan);

        const Failure failure = FailureOf([&] { InitializeGlobalRoot(&locator); });
        EXPECT_EQ(failure.code, test.code) << test.name;
        EXPECT_EQ(failure.file, InitializerFile) << test.name;
        EXPECT_EQ(::drovan::GlobalRoot(), root) << test.name;
    }
    const Failure missing = FailureOf([] {
        host::ServiceLocator empty;
        InitializeGlobalRoot(&empty);
    });
    EXPECT_EQ(missing.code, oxa::result::NotFound) << "a locator without the provider";
    EXPECT_EQ(FailureOf([] { InitializeGlobalRoot(nullptr); }).code, oxa::result::InvalidArgument);
    EXPECT_EQ(::drovan::GlobalRoot(), root);
}

// A process whose components were never given a root, as one whose host has none.
TEST(NoRootDeathTest, WhatNeedsARootFailsAndNothingIsFreed)
{
    InFreshProcess([] {
        if (::drovan::GlobalRoot() != nullptr) {
            return std::string("the process has a root");
        }
        // A string that no heap holds, so that nothing could free it. It lives in storage of its
        // own, so that what its destructor leaves can be read.
        char16_t characters[] = u"abc";
        alignas(::drovan::cDrString16) std::array<std::byte, sizeof(::drovan::cDrString16)> storage{};
        ::drovan::cDrString16& source = *::new (storage.data())::drovan::cDrString16();
        source.data = characters;
        source.length = 3;
        source.capacity = 3;
        const auto words = storage;
        cTestRecord record;
        void* block = nullptr;

        struct Case
        {
            const char* name;
            std::function<::drovan::error_t()> run;
            ::drovan::error_t code;
        };
        const Case cases[] = {
            {"HeapAlloc", [&] { return ::drovan::HeapAlloc(&block, 16); }, ::drovan::error::NoRoot},
            {"HeapRealloc", [&] { return ::drovan::HeapRealloc(&block, nullptr, 16); }, ::drovan::error::NoRoot},
            {"Reserve", [] { return ::drovan::cDrString16().Reserve(1); }, ::drovan::error::NoRoot},
            {"Assign", [&] { return ::drovan::cDrString16().Assign(source); }, ::drovan::error::OutOfMemory},
            {"AssignText", [] { return ::drovan::cDrString16().AssignText(u"text"); }, ::drovan::error::NoRoot},
            {"AssignText, 8-bit", [] { return ::drovan::cDrString16().AssignText("text"); }, ::drovan::error::NoRoot},
            {"InitDateTime",
             [] {
                 std::uint64_t dateTime = 0;
                 return helpers::drovan::InitDateTime(dateTime);
             },
             ::drovan::error::NoRoot},
            {"Reset", [&] { return record.Reset(); }, ::drovan::error::NoRoot},
            {"AssignDrovanObjectPtr",
             [&] {
                 ::drovan::cSerializable* slot = nullptr;
                 return ::drovan::AssignDrovanObjectPtr(slot, &record);
             },
             ::drovan::error::NoRoot},
            {"AssignTypedObject",
             [&] {
                 ::drovan::cSerializable* slot = nullptr;
                 return ::drovan::AssignTypedObject(slot, &record, cTestRecord::TypeId);
             },
             ::drovan::error::NoRoot},
            {"a list's Reserve", [] { return ::drovan::cDrList<std::uint32_t>().Reserve(1); }, ::drovan::error::NoRoot},
            {"a list's Append",
             [] {
                 return ::drovan::cDrList<cTestItem>().Append() == nullptr ? ::drovan::error::NoRoot
                                                                           : ::drovan::error::Ok;
             },
             ::drovan::error::NoRoot},
        };
        std::string failures;
        for (const Case& test : cases) {
            if (const ::drovan::error_t code = test.run(); code != test.code) {
                failures += std::string(test.name) + " answered " + std::to_string(code) + "\n";
            }
        }
        if (block != nullptr) {
            failures += "the heap handed out a block\n";
        }
        std::destroy_at(&source);
        if (storage != words) {
            failures += "a string destroyed without a root changed its three words\n";
        }
        return failures;
    });
}

TEST(ThrowFailure, ThrowsTheMappedCodeWhereTheCallerStands)
{
    const std::source_location here = std::source_location::current();
    try {
        ::drovan::ThrowFailure(HostNotFound, here);
        FAIL() << "nothing thrown";
    } catch (const oxa::CheckResultFailedException& error) {
        EXPECT_EQ(error.Code(), oxa::result::NotFound);
        EXPECT_STREQ(error.File(), "tests/internal/helpers/drovan/g_root_initializer_test.cpp");
        EXPECT_EQ(error.Line(), here.line());
    }
}

} // namespace
} // namespace wz::tests
