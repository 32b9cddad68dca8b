// The host's drovan services, driven through the interfaces that the module uses: the root and its
// heap, its type registry, the routines it resolves, and the messenger that records each send.
#include "drovan/detection.h"
#include "drovan/events.h"
#include "drovan/messaging.h"
#include "drovan/root.h"
#include "drovan/routines.h"
#include "drovan/serializable.h"
#include "drovan/settings.h"
#include "drovan/string.h"
#include "drovan/types.h"
#include "host/drovan.h"
#include "host/service_locator.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using ::drovan::error_t;
namespace error = ::drovan::error;
using wz::host::DrovanHost;
using wz::host::SentDrovanMessage;
using wz::host::ServiceLocator;

// Serves both as a drovan error and as the result of the two provider calls, so one value can be
// followed through each kind of interface.
constexpr auto HostFailure = static_cast<error_t>(0x80000221U);

::drovan::cRoot* RootOf(ServiceLocator& locator)
{
    // The provider is released on return, while the root pointer is not counted and is used long
    // afterwards. That works because the root belongs to the process and not to the provider.
    oxa::objptr_t<::drovan::IDrovanRootProvider> provider;
    EXPECT_EQ(locator.GetService(::drovan::IDrovanRootProvider::Iid, 0, provider.ReceiveObject()), oxa::result::Ok);
    ::drovan::cRoot* root = nullptr;
    EXPECT_EQ(provider->GetRoot(&root), oxa::result::Ok);
    return root;
}

::drovan::IDrovanMessenger* MessengerOf(ServiceLocator& locator)
{
    // As with the root, the messaging service is only the way to the messenger: it is released
    // here, and the caller gets a plain pointer that it does not own.
    oxa::objptr_t<::drovan::IDrovanMessaging> messaging;
    EXPECT_EQ(locator.GetService(::drovan::IDrovanMessaging::Iid, 0, messaging.ReceiveObject()), oxa::result::Ok);
    ::drovan::cMessenger* messenger = nullptr;
    EXPECT_EQ(messaging->GetMessenger(&messenger), oxa::result::Ok);
    return messenger;
}

// The caller names the function type, and nothing compares it with the routine found, so type and
// export have to be passed as a matching pair. bit_cast at least requires a function pointer of
// the same size as void*.
template <class Routine>
Routine Resolve(::drovan::cRoot& root, ::drovan::ExportedRoutine routine)
{
    void* address = nullptr;
    EXPECT_EQ(root.ResolveExport(&address, routine.moduleNumber, routine.routineId, 0), error::Ok);
    return std::bit_cast<Routine>(address);
}

// Sends with the flags and the wait that the messenger accepts. The class and id are fixed, as the
// tests that use this helper look at the structure and not at the address of the message.
error_t Send(::drovan::IDrovanMessenger& messenger, ::drovan::cSerializable& structure)
{
    return messenger.SendMessage(0x8C8EF485, 0, ::drovan::SendFlags, &structure, ::drovan::SendWaitForever);
}

class DrovanHostTest : public ::testing::Test
{
protected:
    // Runs after the test body, when its local strings and lists have released their blocks, and
    // before the members go, so the host can still be asked. Each test of the fixture thereby
    // checks for leaks too.
    ~DrovanHostTest() override
    {
        EXPECT_EQ(m_drovan.LiveBlocks(), 0U) << "blocks left on the drovan heap";
    }

    ::drovan::cRoot& Root()
    {
        return *RootOf(m_locator);
    }
    ::drovan::IDrovanHeap& Heap()
    {
        // The root is itself the heap: it converts to the heap interface, so blocks and objects
        // share the same counters.
        return Root();
    }
    ::drovan::IDrovanMessenger& Messenger()
    {
        return *MessengerOf(m_locator);
    }

    // The locator may outlive the services it holds: it is declared first.
    ServiceLocator m_locator;
    // Members are destroyed in reverse order, so the host goes first and the locator, which still
    // holds its services, after it.
    DrovanHost m_drovan{m_locator};
};

TEST_F(DrovanHostTest, TheHeapCountsItsBlocksAndGrowsThemWithTheirContents)
{
    ::drovan::IDrovanHeap& heap = Heap();
    void* block = nullptr;
    ASSERT_EQ(heap.Alloc(&block, 4), error::Ok);
    // Four bytes, so that the terminating zero is copied as well and the string comparison after
    // the move has an end to find.
    std::memcpy(block, "abc", 4);
    void* grown = nullptr;
    // The new address comes back through the first argument and the old block is given up. From
    // here on `grown` is to be used and `block` is not.
    ASSERT_EQ(heap.Realloc(&grown, block, 4096), error::Ok);
    EXPECT_STREQ(static_cast<const char*>(grown), "abc");
    EXPECT_EQ(m_drovan.LastHeapRequestSize(), 4096U);
    void* fresh = nullptr;
    ASSERT_EQ(heap.Realloc(&fresh, nullptr, 8), error::Ok) << "growing nothing allocates";
    EXPECT_EQ(m_drovan.LastHeapRequestSize(), 8U);
    // Two blocks are alive after three requests, `grown` and `fresh`: growing counts as a request
    // but does not add a block.
    EXPECT_EQ(m_drovan.LiveBlocks(), 2U);
    EXPECT_EQ(m_drovan.HeapRequests(), 3U);

    int notOnTheHeap = 0;
    // The heap knows its own blocks and answers a foreign address with an error, so a test can see
    // a wrong free where an ordinary allocator would have undefined behaviour.
    EXPECT_EQ(heap.Free(&notOnTheHeap), error::InvalidArgument);
    EXPECT_EQ(heap.Free(grown), error::Ok);
    EXPECT_EQ(heap.Free(fresh), error::Ok);
    EXPECT_EQ(heap.Free(fresh), error::InvalidArgument) << "a block freed twice";
    EXPECT_EQ(heap.Free(nullptr), error::Ok);
    EXPECT_EQ(m_drovan.LiveBlocks(), 0U);
}

TEST_F(DrovanHostTest, TheNthHeapRequestFailsAndLeavesTheBlockItWasToGrow)
{
    ::drovan::IDrovanHeap& heap = Heap();
    m_drovan.FailHeapRequest(1);
    // Any address other than null will do: it shows that a failed Alloc writes null. A failed
    // Realloc behaves differently and leaves its output alone, as checked below.
    void* block = &heap;
    EXPECT_EQ(heap.Alloc(&block, 4), error::OutOfMemory);
    EXPECT_EQ(block, nullptr);

    ASSERT_EQ(heap.Alloc(&block, 4), error::Ok);
    std::memcpy(block, "abc", 4);
    // Counting starts when the switch is set, whatever was requested before: the growth to 8 is
    // the first request and passes, the growth to 4096 is the second and fails.
    m_drovan.FailHeapRequest(2);
    void* grown = nullptr;
    ASSERT_EQ(heap.Realloc(&grown, block, 8), error::Ok);
    // The first growth gave up the old address. Without this step the next call would pass on a
    // block that no longer exists.
    block = grown;
    EXPECT_EQ(heap.Realloc(&grown, block, 4096), error::OutOfMemory);
    EXPECT_EQ(m_drovan.LastHeapRequestSize(), 4096U) << "a refused request asked all the same";
    EXPECT_EQ(grown, block) << "the caller's pointer is left alone";
    EXPECT_STREQ(static_cast<const char*>(block), "abc");
    EXPECT_EQ(m_drovan.LiveBlocks(), 1U);
    ASSERT_EQ(heap.Realloc(&grown, block, 4096), error::Ok) << "only the nth request fails";

    // Arms the switch and takes it back at once, so the Alloc below would fail if 0 did not clear
    // it.
    m_drovan.FailHeapRequest(1);
    m_drovan.FailHeapRequest(0);
    void* another = nullptr;
    ASSERT_EQ(heap.Alloc(&another, 4), error::Ok) << "0 fails none";
    // Refused requests count too: Alloc refused, Alloc, growth to 8, growth refused, growth to
    // 4096, and the last Alloc.
    EXPECT_EQ(m_drovan.HeapRequests(), 6U);
    heap.Free(grown);
    heap.Free(another);
}

// The heap and its switches belong to the process-wide root, so a second host starts them over
// even while the first one lives. That is what keeps one test's counts and failures out of the
// next.
TEST_F(DrovanHostTest, ANewHostCountsAnewAndClearsTheSwitches)
{
    ::drovan::IDrovanHeap& heap = Heap();
    void* earlier = nullptr;
    ASSERT_EQ(heap.Alloc(&earlier, 4), error::Ok);
    // Two switches are left on deliberately; the new host must clear both, as the successful
    // resolve and allocations below show.
    m_drovan.FailHeapRequest(1);
    m_drovan.FailResolve(HostFailure);

    ServiceLocator locator;
    const DrovanHost fresh(locator);
    EXPECT_EQ(RootOf(locator), &Root()) << "one root for the process";
    // The block behind `earlier` is still allocated, but it was made before this host and is not
    // counted by it.
    EXPECT_EQ(fresh.LiveBlocks(), 0U);
    EXPECT_EQ(fresh.HeapRequests(), 0U);
    EXPECT_EQ(fresh.LastHeapRequestSize(), 0U);
    void* routine = nullptr;
    constexpr ::drovan::ExportedRoutine InitDateTime = ::drovan::InitDateTimeExport;
    EXPECT_EQ(Root().ResolveExport(&routine, InitDateTime.moduleNumber, InitDateTime.routineId, 0), error::Ok);

    // The failure was aimed at the request after `earlier`: counted anew or from before, one of
    // the next two requests would meet it if it had survived.
    std::array<void*, 2> later{};
    for (void*& block : later) {
        ASSERT_EQ(heap.Alloc(&block, 4), error::Ok) << "the heap-failure switch is cleared";
    }
    EXPECT_EQ(fresh.LiveBlocks(), 2U);
    EXPECT_EQ(heap.Free(earlier), error::Ok) << "a block from before can still be freed";
    // Freeing the earlier block must not take one off the new count, or it would read 1 here with
    // two blocks alive.
    EXPECT_EQ(fresh.LiveBlocks(), 2U);
    for (void* const block : later) {
        EXPECT_EQ(heap.Free(block), error::Ok);
    }
    EXPECT_EQ(fresh.LiveBlocks(), 0U);
}

TEST_F(DrovanHostTest, TheRootCreatesCopiesResetsAndFreesAStructure)
{
    ::drovan::cRoot& root = Root();
    ::drovan::cSerializable* created = nullptr;
    ASSERT_EQ(root.CreateObject(::drovan::cDrAntiBannerTaskUserSettings::TypeId, &created), error::Ok);
    // The cast below is unchecked, so the type is confirmed first.
    ASSERT_EQ(created->GetTypeId(), ::drovan::cDrAntiBannerTaskUserSettings::TypeId);
    auto& settings = static_cast<::drovan::cDrAntiBannerTaskUserSettings&>(*created);
    EXPECT_EQ(settings.header, 1U);
    EXPECT_EQ(settings.useRequestUrlMaskBlackList, 1U);
    // The object takes a single block. Its texts and lists are empty and request memory when they
    // are filled.
    EXPECT_EQ(m_drovan.HeapRequests(), 1U);

    settings.enabled = 0;
    ASSERT_EQ(settings.user.AssignText(u"S-1-5-21-1"), error::Ok);
    ::drovan::cDrEnabledString16* const entry = settings.domainWhiteList.Append();
    ASSERT_NE(entry, nullptr);
    entry->enabled = 1;
    ASSERT_EQ(entry->value.AssignText(u"www.example.org"), error::Ok);

    ::drovan::cSerializable* copy = nullptr;
    // The copy has to be deep: both objects are freed on their own at the end, and a shared text
    // or list buffer would then be released twice.
    ASSERT_EQ(root.CopyObject(&copy, created), error::Ok);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, created);
    const auto& copied = static_cast<const ::drovan::cDrAntiBannerTaskUserSettings&>(*copy);
    EXPECT_EQ(copied.GetTypeId(), settings.GetTypeId());
    EXPECT_EQ(copied.enabled, 0U);
    EXPECT_EQ(copied.user.View(), u"S-1-5-21-1");
    ASSERT_EQ(copied.domainWhiteList.size(), 1U);
    EXPECT_EQ(copied.domainWhiteList[0].value.View(), u"www.example.org");

    const ::drovan::DrovanTypeRecord* record = nullptr;
    ASSERT_EQ(root.FindType(&record, ::drovan::cDrAntiBannerTaskUserSettings::TypeId), error::Ok);
    ASSERT_NE(record, nullptr);
    // Changed to a value that is not the default, because Reset brings the other members back to
    // their defaults and would otherwise hide what happens to this one.
    settings.header = 7;
    ASSERT_EQ(settings.Reset(), error::Ok);
    EXPECT_EQ(settings.header, 7U) << "the header word survives a reset";
    EXPECT_EQ(settings.enabled, 1U);
    EXPECT_TRUE(settings.user.View().empty());
    EXPECT_EQ(settings.domainWhiteList.size(), 0U);

    // FreeObject also releases the texts and lists inside; a block left over would be reported by
    // the fixture's destructor.
    EXPECT_EQ(root.FreeObject(created), error::Ok);
    EXPECT_EQ(root.FreeObject(copy), error::Ok);
}

// Walks the failure through the copy, one request further each round, until no request is left to
// fail. Each failed round must return OutOfMemory, hand out null and give back whatever had been
// built.
TEST_F(DrovanHostTest, ACopyThatCannotBeFinishedIsNotHandedOut)
{
    ::drovan::cRoot& root = Root();
    ::drovan::cDrAntiBannerTaskUserSettings source;
    ASSERT_EQ(source.user.AssignText(u"S-1-5-21-1"), error::Ok);
    ASSERT_EQ(source.requestUrlMaskBlackList.Append()->value.AssignText(u"ads.example.net"), error::Ok);

    std::uint32_t nth = 1;
    for (;; ++nth) {
        // Taken anew in each round. The source's own blocks are part of it, so the comparison
        // shows what the copy alone left behind.
        const std::size_t live = m_drovan.LiveBlocks();
        m_drovan.FailHeapRequest(nth);
        ::drovan::cSerializable* copy = nullptr;
        const error_t code = root.CopyObject(&copy, &source);
        // Switched off at once, since on the last round the failure has not been used up and would
        // hit a later request.
        m_drovan.FailHeapRequest(0);
        if (::drovan::Succeeded(code)) {
            EXPECT_EQ(root.FreeObject(copy), error::Ok);
            break;
        }
        EXPECT_EQ(code, error::OutOfMemory) << "request " << nth;
        EXPECT_EQ(copy, nullptr) << "request " << nth;
        EXPECT_EQ(m_drovan.LiveBlocks(), live) << "request " << nth;
    }
    // Requests 1 to 4 fail in turn and the fifth is not made, so the copy succeeds with nth at 5.
    // A member that begins to allocate raises this number.
    EXPECT_EQ(nth, 5U) << "the object, the text, the list, the entry's text, then success";
}

TEST_F(DrovanHostTest, TheRootRefusesWhatItCannotBuildOrDidNotMake)
{
    ::drovan::cRoot& root = Root();
    constexpr ::drovan::type_id_t UnknownType = 0x7E570001;
    // An id that is not registered, a structure that has no default, and one more id. All three
    // must be refused by the lookup and by the creation alike, with null outputs.
    const ::drovan::type_id_t unbuildable[] = {UnknownType, ::drovan::cAppCloseGuiWarning::TypeId, 0xF0400};
    for (const ::drovan::type_id_t typeId : unbuildable) {
        const ::drovan::DrovanTypeRecord* record = nullptr;
        EXPECT_TRUE(::drovan::Failed(root.FindType(&record, typeId))) << std::hex << typeId;
        EXPECT_EQ(record, nullptr);
        ::drovan::cSerializable* object = nullptr;
        EXPECT_TRUE(::drovan::Failed(root.CreateObject(typeId, &object))) << std::hex << typeId;
        EXPECT_EQ(object, nullptr);
    }

    ::drovan::cEnabledStrItem onTheStack;
    ASSERT_EQ(onTheStack.value.AssignText(u"kept"), error::Ok);
    // The refusal has to come before any destruction, which the text checked below shows: the
    // object's own destructor still has to run when the test ends.
    EXPECT_EQ(root.FreeObject(&onTheStack), error::InvalidArgument);
    EXPECT_EQ(onTheStack.value.View(), u"kept") << "an object that the root did not make is left alone";

    // A structure without a default is still freed, its members with it.
    void* memory = nullptr;
    // CreateObject cannot make this type, so the object is placed by hand in a block from the same
    // heap. That is enough for FreeObject to accept it, destroy its members and return the block.
    ASSERT_EQ(Heap().Alloc(&memory, sizeof(::drovan::cAppCloseGuiWarning)), error::Ok);
    auto* const warning = new (memory)::drovan::cAppCloseGuiWarning(u"user", u"instance", 5, {}, 7);
    ::drovan::cSerializable* copy = nullptr;
    // Copying starts from a default object, which this type does not have, so the copy fails
    // although the source is complete.
    EXPECT_TRUE(::drovan::Failed(root.CopyObject(&copy, warning)));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(root.FreeObject(warning), error::Ok);
}

struct TextCase
{
    const char* name;
    // Passed to the routine through c_str(), so the text ends at its first zero byte.
    std::string bytes;
    std::u16string read;
};

// Each byte that is not part of a valid sequence yields its own U+FFFD, not one per sequence: E2
// 82 cut short gives two, an encoded surrogate three, F4 90 80 80 four. Decoding goes on with the
// next byte, so the A after a cut sequence survives.
TEST_F(DrovanHostTest, AssignTextReadsEightBitTextAsUtf8)
{
    const auto assign =
        Resolve<::drovan::AssignTextWithCodePageRoutine>(Root(), ::drovan::AssignTextWithCodePageExport);
    // Some literals are split because a hex escape takes in as many hex digits as follow: "\xFFb"
    // would be read as one escape, while "\xFF" "b" is two characters.
    const TextCase cases[] = {
        {"plain", "www.example.org", u"www.example.org"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"},
        {"an invalid byte",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"a lone continuation byte", "\x80", u"\uFFFD"},
        {"a sequence cut short by the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"a sequence cut short by a character",
         "\xE2\x82"
         "A",
         u"\uFFFD\uFFFDA"},
        {"an overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"nothing", "", u""},
    };
    for (const TextCase& test : cases) {
        ::drovan::cDrString16 string;
        ASSERT_EQ(assign(&string, 0, ::drovan::TextMaximum, test.bytes.c_str(), 0, ::drovan::CodePage::Text8),
                  error::Ok)
            << test.name;
        EXPECT_EQ(string.View(), test.read) << test.name;
        // A string that has not been given text may have no buffer at all, which is allowed for
        // the empty case. Where there is a buffer, a zero must follow the text, though it is not
        // part of the length.
        if (string.data != nullptr) {
            EXPECT_EQ(string.data[string.length], u'\0') << test.name;
        }
    }

    ::drovan::cDrString16 units;
    // A high surrogate without its partner would be invalid if it were decoded. It must come
    // through unchanged, as 16-bit input is not checked.
    const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
    ASSERT_EQ(assign(&units, 0, ::drovan::TextMaximum, loneSurrogate, 0, ::drovan::CodePage::Utf16), error::Ok);
    EXPECT_EQ(units.View(), std::u16string_view(loneSurrogate)) << "16-bit text is copied unit by unit";
}

TEST_F(DrovanHostTest, AssignTextGrowsTheStringAsItsOwnReserveDoes)
{
    const auto assign =
        Resolve<::drovan::AssignTextWithCodePageRoutine>(Root(), ::drovan::AssignTextWithCodePageExport);
    const auto set = [&](::drovan::cDrString16& string, const char16_t* text,
                         std::uint32_t maximum = ::drovan::TextMaximum) {
        return assign(&string, 0, maximum, text, 0, ::drovan::CodePage::Utf16);
    };
    ::drovan::cDrString16 string;
    ASSERT_EQ(set(string, u"0123456789"), error::Ok);
    EXPECT_EQ(string.capacity, 10U) << "exactly, the first time";
    ASSERT_EQ(set(string, u"0123456789ab"), error::Ok);
    // Taken from the length needed and not from the old capacity: 12 and half of 12 are 18,
    // whereas growing the old 10 by half would give 15.
    EXPECT_EQ(string.capacity, 18U) << "half as much again";
    const char16_t* const buffer = string.data;
    ASSERT_EQ(set(string, u""), error::Ok);
    EXPECT_EQ(string.length, 0U);
    EXPECT_EQ(string.data, buffer) << "an empty text keeps the buffer";
    EXPECT_EQ(string.data[0], u'\0');

    // The text below is longer than the capacity of 18, so the routine has to request memory, and
    // the failure must leave buffer, capacity and length as they were.
    m_drovan.FailHeapRequest(1);
    EXPECT_EQ(set(string, u"a text longer than eighteen characters"), error::OutOfMemory);
    EXPECT_EQ(string.data, buffer);
    EXPECT_EQ(string.capacity, 18U);
    EXPECT_EQ(string.length, 0U);

    // Three characters fit the buffer, so no memory is needed; the maximum cuts the text and does
    // not make the call fail.
    ASSERT_EQ(set(string, u"abcdef", 3), error::Ok);
    EXPECT_EQ(string.View(), u"abc") << "at most the maximum";

    // A second argument other than 0, a null text and an unknown code page are each refused before
    // the string is changed, which is why it still reads "abc" at the end.
    EXPECT_EQ(assign(&string, 1, ::drovan::TextMaximum, u"x", 0, ::drovan::CodePage::Utf16), error::InvalidArgument);
    EXPECT_EQ(assign(&string, 0, ::drovan::TextMaximum, nullptr, 0, ::drovan::CodePage::Utf16), error::InvalidArgument);
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a code page the host does not know
    EXPECT_EQ(assign(&string, 0, ::drovan::TextMaximum, "x", 0, static_cast<::drovan::CodePage>(65001)),
              error::InvalidArgument);
    EXPECT_EQ(string.View(), u"abc");
}

TEST_F(DrovanHostTest, InitDateTimeStoresZero)
{
    const auto init = Resolve<::drovan::InitDateTimeRoutine>(Root(), ::drovan::InitDateTimeExport);
    // Any value other than zero, so that the zero afterwards is shown to come from the routine.
    std::uint64_t dateTime = 6371343360000000000U;
    EXPECT_EQ(init(&dateTime), error::Ok);
    EXPECT_EQ(dateTime, 0U);
}

struct ComparisonCase
{
    const char16_t* string;
    const char* text;
    // Limits how much is compared: with 3, "abcdef" equals "abcxyz", because the first difference
    // lies beyond it.
    std::uint32_t maximum;
    bool equal;
};

// The text is decoded first and then compared exactly, so case matters and a prefix is not equal
// in either direction. An invalid byte becomes U+FFFD, so "a\xFF" equals a string that really
// contains that character.
TEST_F(DrovanHostTest, TheComparisonReadsTheTextAsUtf8AndAnswersZeroForEqualTexts)
{
    const auto compare = Resolve<::drovan::CompareTextRoutine>(Root(), ::drovan::CompareTextExport);
    const ComparisonCase cases[] = {
        {u".DEFAULT", ".DEFAULT", ::drovan::TextMaximum, true},
        {u".DEFAULT", ".default", ::drovan::TextMaximum, false},
        {u"", "", ::drovan::TextMaximum, true},
        {u"abc", "abcd", ::drovan::TextMaximum, false},
        {u"abcd", "abc", ::drovan::TextMaximum, false},
        {u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9", ::drovan::TextMaximum, true},
        {u"a\uFFFD", "a\xFF", ::drovan::TextMaximum, true},
        {u"abcdef", "abcxyz", 3, true},
    };
    for (const ComparisonCase& test : cases) {
        ::drovan::cDrString16 string;
        ASSERT_EQ(string.AssignText(test.string), error::Ok);
        const error_t code = compare(&string, 0, test.maximum, test.text, 0, ::drovan::CompareCodePage, 0, 0);
        if (test.equal) {
            EXPECT_EQ(code, error::Ok) << test.text;
        } else {
            // For unequal texts the test asks for some failure and not for a particular code.
            EXPECT_TRUE(::drovan::Failed(code)) << test.text;
        }
    }
}

TEST_F(DrovanHostTest, TheSwitchesFailEachStepUntilTurnedOff)
{
    oxa::objptr_t<::drovan::IDrovanRootProvider> provider;
    ASSERT_EQ(m_locator.GetService(::drovan::IDrovanRootProvider::Iid, 0, provider.ReceiveObject()), oxa::result::Ok);
    ::drovan::cRoot* const process = &Root();
    ::drovan::cRoot* root = process;
    m_drovan.FailGetRoot(HostFailure);
    EXPECT_EQ(provider->GetRoot(&root), HostFailure);
    EXPECT_EQ(root, nullptr);
    // A second way to go without a root: the call succeeds and hands out null. A caller therefore
    // has to check the pointer as well as the code.
    m_drovan.HandOutNoRoot();
    // Set back to the real root, so that the null below is shown to be written by the successful
    // call.
    root = process;
    EXPECT_EQ(provider->GetRoot(&root), oxa::result::Ok);
    EXPECT_EQ(root, nullptr);
    // Ok clears both switches, the failure and the missing root, as the next call shows.
    m_drovan.FailGetRoot(oxa::result::Ok);
    EXPECT_EQ(provider->GetRoot(&root), oxa::result::Ok);
    ASSERT_EQ(root, process);

    // Starts with an address that is not null, because a failed resolve must write null and not
    // leave a stale address that could be called.
    void* routine = process;
    constexpr ::drovan::ExportedRoutine AssignText = ::drovan::AssignTextWithCodePageExport;
    m_drovan.FailResolve(HostFailure);
    EXPECT_EQ(root->ResolveExport(&routine, AssignText.moduleNumber, AssignText.routineId, 0), HostFailure);
    EXPECT_EQ(routine, nullptr);
    m_drovan.FailResolve(error::Ok);
    EXPECT_EQ(root->ResolveExport(&routine, AssignText.moduleNumber, AssignText.routineId, 0), error::Ok);
    EXPECT_NE(routine, nullptr);
    // One past a known id in the same module. The output held a valid routine from the call
    // before, and is cleared again.
    EXPECT_TRUE(::drovan::Failed(root->ResolveExport(&routine, AssignText.moduleNumber, AssignText.routineId + 1, 0)))
        << "no such routine";
    EXPECT_EQ(routine, nullptr);

    oxa::objptr_t<::drovan::IDrovanMessaging> messaging;
    ASSERT_EQ(m_locator.GetService(::drovan::IDrovanMessaging::Iid, 0, messaging.ReceiveObject()), oxa::result::Ok);
    ::drovan::cMessenger* messenger = nullptr;
    m_drovan.FailGetMessenger(HostFailure);
    EXPECT_EQ(messaging->GetMessenger(&messenger), HostFailure);
    EXPECT_EQ(messenger, nullptr);
    m_drovan.FailGetMessenger(oxa::result::Ok);
    EXPECT_EQ(messaging->GetMessenger(&messenger), oxa::result::Ok);
    EXPECT_NE(messenger, nullptr);
}

TEST_F(DrovanHostTest, ASendIsRecordedFieldByFieldAndOutlivesItsStructure)
{
    ::drovan::IDrovanMessenger& messenger = Messenger();
    {
        ::drovan::cInternetUsageControlSessionEnded ended;
        ASSERT_EQ(ended.text.AssignText(u"session"), error::Ok);
        // Three integers of different sizes and eight single bytes, all distinct, so that the
        // recorded block shows the byte order of each part.
        ended.sessionId = {0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
        ended.startTime = 6371343360000000000U;
        ended.endTime = 6371343720000000000U;
        ended.value = 3;
        EXPECT_EQ(messenger.SendMessage(0x33041A1B, 0xA248E143, ::drovan::SendFlags, &ended, ::drovan::SendWaitForever),
                  error::Ok);

        // Bases first, then lists and embedded structures in place.
        ::drovan::cWebSiteControlVerdictInfo info;
        ASSERT_EQ(info.text8.AssignText("http://www.example.org/"), error::Ok);
        ASSERT_EQ(info.text16.AssignText(u"user"), error::Ok);
        info.verdict.recommendedAction = 2;
        info.verdict.verdictReason = 4;
        for (const std::uint32_t id : {11U, 12U}) {
            ::drovan::cWebSiteControlVerdictCategory* const category = info.verdict.categories.Append();
            ASSERT_NE(category, nullptr);
            category->categoryReason = 1;
            category->categoryId = id;
        }
        info.verdict.isFinal = 1;
        info.flag = 1;
        // The result of a send is whatever the test sets, and it is returned unchanged, even a
        // code that is neither Ok nor HostFailure.
        m_drovan.SetSendResult(3);
        EXPECT_EQ(messenger.SendMessage(0x8F878EA8, 0x09B92A81, ::drovan::SendFlags, &info, ::drovan::SendWaitForever),
                  3);

        ::drovan::cDrEnabledString16 entry;
        ::drovan::cSerializable* held = nullptr;
        ASSERT_EQ(Root().CreateObject(::drovan::cEnabledStrItem::TypeId, &held), error::Ok);
        // The entry takes over the created object and releases it when it goes out of scope;
        // nothing else here frees it, and the fixture would report the block.
        entry.object.object = held;
        entry.enabled = 1;
        ASSERT_EQ(entry.value.AssignText(u"ads.example.net"), error::Ok);
        m_drovan.SetSendResult(HostFailure);
        EXPECT_EQ(Send(messenger, entry), HostFailure);
    }

    const std::vector<SentDrovanMessage> sent = m_drovan.Sent();
    // Read after the structures are gone, so the record must hold copies. The send that returned
    // HostFailure is among the three: the result does not affect recording.
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0].messageClass, 0x33041A1BU);
    EXPECT_EQ(sent[0].messageId, 0xA248E143U);
    EXPECT_EQ(sent[0].typeId, ::drovan::cInternetUsageControlSessionEnded::TypeId);
    EXPECT_EQ(sent[0].texts, std::vector<std::u16string>{u"session"});
    // Numbers of different widths are all stored as 64-bit values, in the order of the structure's
    // fields. The text and the session id are not among them, but in lists of their own.
    EXPECT_EQ(sent[0].numbers, (std::vector<std::uint64_t>{6371343360000000000U, 6371343720000000000U, 3}));
    // The id is stored as it lies in memory: the integers are little-endian, so 0x00112233 becomes
    // 33 22 11 00 and 0x4455 becomes 55 44, while the last eight bytes keep their order.
    EXPECT_EQ(sent[0].blocks,
              (std::vector<std::vector<std::uint8_t>>{
                  {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}}));

    EXPECT_EQ(sent[1].typeId, ::drovan::cWebSiteControlVerdictInfo::TypeId);
    // The 8-bit text is recorded as UTF-16, so both kinds of string end up in one list.
    EXPECT_EQ(sent[1].texts, (std::vector<std::u16string>{u"http://www.example.org/", u"user"}));
    // Action 2 and reason 4, then the two categories as (1, 11) and (1, 12), then isFinal and
    // flag. The length of the list is not recorded, so it has to be told from the total.
    EXPECT_EQ(sent[1].numbers, (std::vector<std::uint64_t>{2, 4, 1, 11, 1, 12, 1, 1}));
    EXPECT_TRUE(sent[1].blocks.empty());

    EXPECT_EQ(sent[2].typeId, ::drovan::cDrEnabledString16::TypeId);
    EXPECT_EQ(sent[2].texts, std::vector<std::u16string>{u"ads.example.net"});
    // The owned object appears as a single 1, without its fields: its own text is not in the list
    // of texts.
    EXPECT_EQ(sent[2].numbers, (std::vector<std::uint64_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}))
        << "eight policy words, the owned object, the task word, then the entry's own";
}

#pragma pack(push, 4)
// A structure that is well formed but whose type id is not registered with the host, so that a
// refused send can be put down to the id alone.
struct cUnknownToTheHost : ::drovan::Structure<cUnknownToTheHost, ::drovan::cSerializable, 0x7E570001>
{
    static constexpr auto Fields()
    {
        return std::tuple{};
    }
};
#pragma pack(pop)

TEST_F(DrovanHostTest, ASendWithOtherArgumentsOrAnUnknownStructureIsRefused)
{
    ::drovan::IDrovanMessenger& messenger = Messenger();
    ::drovan::cAntiMalwareVerdictApproverParams params;
    // Each of these sends differs from an accepted one in one argument: the flags, the wait, and
    // then a missing structure.
    EXPECT_EQ(messenger.SendMessage(0x8C8EF485, 0, 1, &params, ::drovan::SendWaitForever), error::InvalidArgument);
    EXPECT_EQ(messenger.SendMessage(0x8C8EF485, 0, ::drovan::SendFlags, &params, 1000), error::InvalidArgument);
    EXPECT_EQ(messenger.SendMessage(0x8C8EF485, 0, ::drovan::SendFlags, nullptr, ::drovan::SendWaitForever),
              error::InvalidArgument);
    cUnknownToTheHost unknown;
    EXPECT_EQ(Send(messenger, unknown), error::InvalidArgument);
    // A refused send leaves no record, unlike an accepted one that was told to return a failure.
    EXPECT_TRUE(m_drovan.Sent().empty());
}

// The reply travels back inside the structure that was sent: the host writes its reply word into
// `reply` during the send, or leaves the field alone when no word is set. The template serves both
// request types, which share that member's name.
template <class Request>
void ExpectTheReplyWordLeft(DrovanHost& drovan, ::drovan::IDrovanMessenger& messenger)
{
    const std::optional<std::uint32_t> none;
    // Each row is the word set, the reply before and the reply after. {0U, 1, 0} shows that 0 is a
    // word like any other and not the same as none; {none, 5, 5} shows that an unusual value is
    // left alone.
    const std::tuple<std::optional<std::uint32_t>, std::uint32_t, std::uint32_t> cases[] = {
        {none, 1, 1}, {0U, 1, 0}, {2U, 1, 2}, {1U, 0, 1}, {none, 5, 5},
    };
    for (const auto& [word, before, after] : cases) {
        drovan.SetReplyWord(word);
        Request request;
        request.reply = before;
        EXPECT_EQ(Send(messenger, request), error::Ok);
        EXPECT_EQ(request.reply, after) << Request::TypeId << " with " << before;
    }
}

TEST_F(DrovanHostTest, ASendLeavesTheReplyWordOfBothApprovalRequests)
{
    ::drovan::cAntiMalwareVerdictApproverParams defaults;
    EXPECT_EQ(Send(Messenger(), defaults), error::Ok);
    EXPECT_EQ(defaults.reply, ::drovan::ReplyApproved) << "by default a send changes nothing";

    // The last row of the helper sets no word, so the second type starts with the switch off
    // again.
    ExpectTheReplyWordLeft<::drovan::cAntiMalwareVerdictApproverParams>(m_drovan, Messenger());
    ExpectTheReplyWordLeft<::drovan::cAPhishExPhishingDetect>(m_drovan, Messenger());
}

// Creation, text, sending and freeing all go through the one root and the one messenger, so heap,
// registry and record are used by four threads together. The fixture then checks that no block was
// lost.
TEST_F(DrovanHostTest, ThreadsBuildSendAndFreeAtOnce)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 50;
    ::drovan::cRoot& root = Root();
    ::drovan::IDrovanMessenger& messenger = Messenger();
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int thread = 0; thread < Threads; ++thread) {
        // Captures by reference, which holds because the threads are joined before any of the
        // captured variables goes away.
        threads.emplace_back([&] {
            for (int round = 0; round < Rounds; ++round) {
                ::drovan::cSerializable* object = nullptr;
                // The thread just stops on a failure; the missing sends then show up in the total
                // checked after the join.
                if (::drovan::Failed(root.CreateObject(::drovan::cAntiMalwareVerdictApproverParams::TypeId, &object))) {
                    return;
                }
                auto& params = static_cast<::drovan::cAntiMalwareVerdictApproverParams&>(*object);
                static_cast<void>(params.url.AssignText("http://malware.example.com/"));
                static_cast<void>(Send(messenger, params));
                static_cast<void>(root.FreeObject(object));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<SentDrovanMessage> sent = m_drovan.Sent();
    // 4 threads with 50 rounds each make 200 records. Fewer would mean a lost record or a failed
    // creation.
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(Threads * Rounds));
    for (const SentDrovanMessage& message : sent) {
        // All threads send the same text, so a record mixed up from two sends or cut short would
        // stand out.
        EXPECT_EQ(message.texts, std::vector<std::u16string>{u"http://malware.example.com/"});
    }
}

// Written without the fixture, whose members are destroyed the other way round: here the host goes
// first, on its own, and its services must still answer through the locator that holds them.
TEST(DrovanHostServices, OutliveTheHostInALocatorThatGoesLater)
{
    ServiceLocator locator;
    {
        const DrovanHost drovan(locator);
    }
    ::drovan::cRoot* const root = RootOf(locator);
    EXPECT_NE(root, nullptr);
    EXPECT_NE(MessengerOf(locator), nullptr);
}

} // namespace
