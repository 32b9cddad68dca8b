#include "counting_allocator.h"
#include "oxa/string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using oxa::string16_t;
using oxa::string8_t;
using oxa::test::CountingAllocator;
using oxa::types::basic_string_t;

constexpr auto Npos = string8_t::npos;

// An ASCII text in either width; it goes through the range constructor, which both widths share.
template <class C>
basic_string_t<C> Make(std::string_view ascii, const oxa::Allocator<C>& allocator = {})
{
    return basic_string_t<C>(ascii.begin(), ascii.end(), allocator);
}

template <class C>
std::string Ascii(const basic_string_t<C>& text)
{
    std::string result;
    for (const C character : text) {
        result.push_back(static_cast<char>(character));
    }
    return result;
}

// Length, terminator and the ownership invariant in one place.
template <class C>
void ExpectWellFormed(const basic_string_t<C>& text)
{
    EXPECT_EQ(text.c_str()[text.size()], C()) << "no terminator at the length";
    EXPECT_LE(text.size(), text.capacity());
    const std::less<const void*> before;
    const void* data = text.data();
    const bool inObject = !before(data, &text) && before(data, &text + 1);
    EXPECT_EQ(inObject, text.capacity() == basic_string_t<C>::InlineCapacity) << "inline buffer and capacity disagree";
}

// Byte n becomes unit n, so that one table serves both widths.
std::u16string Widen(std::string_view bytes)
{
    std::u16string units;
    for (const char byte : bytes) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    }
    return units;
}

template <class C>
class StringOfEitherWidth : public ::testing::Test
{
protected:
    static constexpr auto Inline = basic_string_t<C>::InlineCapacity;

    CountingAllocator m_host;
    oxa::Allocator<C> m_allocator{&m_host};
};

using Widths = ::testing::Types<char, char16_t>;
TYPED_TEST_SUITE(StringOfEitherWidth, Widths);

TYPED_TEST(StringOfEitherWidth, StaysInlineUntilFullThenDoublesOnTheHostAllocator)
{
    using String = basic_string_t<TypeParam>;
    String text = Make<TypeParam>(std::string(this->Inline, 'a'), this->m_allocator);
    EXPECT_EQ(text.capacity(), this->Inline);
    EXPECT_EQ(this->m_host.LiveBlocks(), 0U);

    text.push_back(TypeParam('b'));

    EXPECT_EQ(text.capacity(), 2 * this->Inline);
    EXPECT_EQ(Ascii(text), std::string(this->Inline, 'a') + "b");
    EXPECT_EQ(this->m_host.LiveBlocks(), 1U);
    ExpectWellFormed(text);
}

TYPED_TEST(StringOfEitherWidth, AppendsItsOwnTextWhenFull)
{
    using String = basic_string_t<TypeParam>;
    struct Way
    {
        const char* name;
        void (*append)(String& text);
    };
    const Way ways[] = {
        {"pointer and count", [](String& text) { text.append(text.data(), text.size()); }},
        {"string", [](String& text) { text.append(text); }},
        {"operator+=", [](String& text) { text += text; }},
        {"range", [](String& text) { text.append(text.begin(), text.end()); }},
    };
    for (const std::uint32_t length : {this->Inline, 20U}) {
        const std::string original(length, 'x');
        for (const auto& [name, append] : ways) {
            // The pointer-and-count constructor takes exactly the count: the string is full.
            String text(Make<TypeParam>(original).data(), length, this->m_allocator);
            ASSERT_EQ(text.capacity(), length);

            append(text);

            EXPECT_EQ(Ascii(text), original + original) << name << ", length " << length;
            EXPECT_EQ(this->m_host.LiveBlocks(), 1U) << name << ": the outgrown buffer is freed";
            ExpectWellFormed(text);
        }
    }
}

TYPED_TEST(StringOfEitherWidth, MoveTakesTheBufferAndLeavesAReusableEmptySource)
{
    using String = basic_string_t<TypeParam>;
    for (const std::uint32_t length : {3U, 20U}) {
        const std::string original(length, 'm');
        String source = Make<TypeParam>(original, this->m_allocator);
        const auto requests = this->m_host.Requests();

        String target(std::move(source));

        EXPECT_EQ(Ascii(target), original);
        EXPECT_EQ(target.get_allocator().Service(), &this->m_host);
        EXPECT_EQ(this->m_host.Requests(), requests) << "a move allocates nothing";
        // NOLINTBEGIN(bugprone-use-after-move,clang-analyzer-cplusplus.Move): what a move leaves.
        EXPECT_TRUE(source.empty());
        EXPECT_EQ(source.c_str()[0], TypeParam());
        ExpectWellFormed(source);
        ExpectWellFormed(target);

        source.append(Make<TypeParam>(original));
        EXPECT_EQ(Ascii(source), original);
        ExpectWellFormed(source);
        // NOLINTEND(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    }
}

TYPED_TEST(StringOfEitherWidth, MoveAssignmentFreesTheTargetAndAdoptsTheSourceAllocator)
{
    using String = basic_string_t<TypeParam>;
    CountingAllocator other;
    String target = Make<TypeParam>(std::string(30, 't'), oxa::Allocator<TypeParam>(&other));
    String source = Make<TypeParam>(std::string(20, 's'), this->m_allocator);

    target = std::move(source);

    EXPECT_EQ(other.LiveBlocks(), 0U);
    EXPECT_EQ(target.get_allocator().Service(), &this->m_host);
    EXPECT_EQ(Ascii(target), std::string(20, 's'));
    EXPECT_EQ(this->m_host.LiveBlocks(), 1U);
}

TYPED_TEST(StringOfEitherWidth, CopyAssignmentAcrossAllocatorsTakesTheSourceAllocator)
{
    using String = basic_string_t<TypeParam>;
    CountingAllocator other;
    String target = Make<TypeParam>(std::string(20, 't'), oxa::Allocator<TypeParam>(&other));
    const String source = Make<TypeParam>(std::string(20, 's'), this->m_allocator);

    target = source;

    EXPECT_EQ(target.get_allocator().Service(), &this->m_host);
    EXPECT_EQ(other.LiveBlocks(), 0U);
    EXPECT_EQ(other.References(), 0U);
    EXPECT_EQ(this->m_host.LiveBlocks(), 2U);
    EXPECT_EQ(Ascii(target), std::string(20, 's'));
}

TYPED_TEST(StringOfEitherWidth, CopyAssignmentWithEqualAllocatorsReusesALargeEnoughBuffer)
{
    using String = basic_string_t<TypeParam>;
    String target = Make<TypeParam>(std::string(40, 't'), this->m_allocator);
    const TypeParam* buffer = target.data();
    const auto capacity = target.capacity();
    const String shorter = Make<TypeParam>(std::string(20, 's'), this->m_allocator);
    const auto requests = this->m_host.Requests();

    target = shorter;
    EXPECT_EQ(target.data(), buffer);
    EXPECT_EQ(target.capacity(), capacity);
    EXPECT_EQ(this->m_host.Requests(), requests);
    EXPECT_EQ(Ascii(target), std::string(20, 's'));

    const String longer = Make<TypeParam>(std::string(100, 'l'), this->m_allocator);
    target = longer;
    EXPECT_EQ(Ascii(target), std::string(100, 'l'));
    EXPECT_EQ(this->m_host.LiveBlocks(), 3U) << "the outgrown buffer is freed";

    const String& self = target;
    target = self;
    EXPECT_EQ(Ascii(target), std::string(100, 'l'));
    ExpectWellFormed(target);
}

TYPED_TEST(StringOfEitherWidth, SubstrIsOnTheProcessHeap)
{
    using String = basic_string_t<TypeParam>;
    const String text = Make<TypeParam>("0123456789abcdefghij", this->m_allocator);
    const auto requests = this->m_host.Requests();

    const String part = text.substr(2, 17);

    EXPECT_EQ(Ascii(part), "23456789abcdefghi");
    EXPECT_EQ(part.get_allocator().Service(), nullptr);
    EXPECT_EQ(this->m_host.Requests(), requests);
    EXPECT_EQ(Ascii(text.substr(15)), "fghij");
    EXPECT_EQ(Ascii(text.substr(20, 3)), "");
    try {
        (void)text.substr(21);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "oxa::basic_string_t::append()");
    }
}

TYPED_TEST(StringOfEitherWidth, SwapKeepsEachPointerInItsOwnInlineBuffer)
{
    using String = basic_string_t<TypeParam>;
    CountingAllocator other;
    struct Case
    {
        std::string left;
        std::string right;
    };
    const std::vector<Case> cases = {{"ab", "cd"},
                                     {"ab", std::string(20, 'h')},
                                     {std::string(20, 'h'), "ab"},
                                     {std::string(20, 'h'), std::string(30, 'k')}};
    for (const auto& [leftText, rightText] : cases) {
        String left = Make<TypeParam>(leftText, this->m_allocator);
        String right = Make<TypeParam>(rightText, oxa::Allocator<TypeParam>(&other));

        left.swap(right);

        EXPECT_EQ(Ascii(left), rightText);
        EXPECT_EQ(Ascii(right), leftText);
        EXPECT_EQ(left.get_allocator().Service(), &other);
        EXPECT_EQ(right.get_allocator().Service(), &this->m_host);
        ExpectWellFormed(left);
        ExpectWellFormed(right);
    }
}

TYPED_TEST(StringOfEitherWidth, RefusedGrowthLeavesTheStringAsItWas)
{
    using String = basic_string_t<TypeParam>;
    for (const std::uint32_t length : {this->Inline, 20U}) {
        String text(Make<TypeParam>(std::string(length, 'r')).data(), length, this->m_allocator);
        const TypeParam* buffer = text.data();
        const String longer = Make<TypeParam>(std::string(40, 'a'), this->m_allocator);
        const String gap = Make<TypeParam>("yz");
        this->m_host.RefuseFrom(1);

        EXPECT_THROW(text.push_back(TypeParam('x')), std::bad_alloc);
        EXPECT_THROW(text.insert(1, gap.data(), 2), std::bad_alloc);
        EXPECT_THROW(text.replace(1, 0, gap), std::bad_alloc);
        EXPECT_THROW(text = longer, std::bad_alloc);

        this->m_host.Allow();
        EXPECT_EQ(Ascii(text), std::string(length, 'r'));
        EXPECT_EQ(text.data(), buffer);
        EXPECT_EQ(text.capacity(), length);
    }
}

TEST(StringGrowth, TakesTheLargerOfTwiceTheCapacityAndTheLengthNeeded)
{
    struct Case
    {
        std::uint32_t length;
        std::uint32_t extra;
        std::uint32_t capacity;
    };
    const Case cases[] = {
        {0, 15, 15}, {0, 16, 30}, {0, 40, 40}, {10, 5, 15}, {15, 1, 30}, {30, 1, 60}, {30, 70, 100},
    };
    for (const auto& [length, extra, capacity] : cases) {
        // Full when longer than the inline buffer: the constructor takes exactly the count.
        string8_t text(std::string(length, 'g').c_str(), length);
        text.append(std::string(extra, 'e').c_str(), extra);
        EXPECT_EQ(text.capacity(), capacity) << length << " + " << extra;
        EXPECT_EQ(text.size(), length + extra);
    }
}

TEST(StringConstruction, SizesAndAllocatorsAsAsked)
{
    CountingAllocator host;
    const oxa::Allocator<char> allocator(&host);

    EXPECT_TRUE(string8_t(static_cast<const char*>(nullptr)).empty());
    EXPECT_EQ(string8_t("0123456789abcdefghij", 20, allocator).capacity(), 20U) << "exactly the count";
    EXPECT_EQ(string8_t("0123456789abcdefghij", allocator).capacity(), 30U) << "appended, so grown";
    EXPECT_EQ(string8_t(20, 'f', allocator).capacity(), 20U);
    EXPECT_EQ(string8_t(3, 'f').view(), "fff");
    EXPECT_EQ(string8_t(std::string_view("view"), allocator).view(), "view");
    const string8_t copied(string8_t("0123456789abcdefghij", allocator));
    EXPECT_EQ(copied.get_allocator().Service(), &host);
    EXPECT_EQ(host.LiveBlocks(), 1U);
    const string16_t wide(u"wide text", oxa::Allocator<char16_t>(allocator));
    EXPECT_EQ(wide.get_allocator().Service(), &host);
    EXPECT_EQ(wide.view(), u"wide text");
}

TEST(StringLimits, LengthsBeyondTheLimitsThrowWithTheirOperationsText)
{
    // Nothing past the first characters is read: the limit is checked first.
    const char bytes[] = "ab";
    const char16_t units[] = u"ab";
    struct Case
    {
        const char* name;
        std::function<void()> operation;
        const char* text;
    };
    string8_t narrow("ab");
    string16_t wide(u"ab");
    const Case cases[] = {
        {"8-bit append", [&] { narrow.append(bytes, 0xFFFFFFFCU); }, "oxa::basic_string_t::reserve_extra()"},
        {"16-bit append", [&] { wide.append(units, 0x7FFFFFFDU); }, "oxa::basic_string_t::reserve_extra()"},
        {"8-bit resize", [&] { narrow.resize(0xFFFFFFFEU); }, "oxa::basic_string_t::reserve_extra()"},
        {"8-bit reserve", [&] { narrow.reserve(0xFFFFFFFEU); }, "oxa::basic_string_t::reserve_extra()"},
        {"8-bit insert", [&] { narrow.insert(1, bytes, 0xFFFFFFFCU); }, "oxa::basic_string_t::resize_extra_at"},
        {"16-bit insert", [&] { wide.insert(1, units, 0x7FFFFFFDU); }, "oxa::basic_string_t::insert"},
        {"16-bit constructor", [&] { (void)string16_t(units, 0x80000000U); }, "oxa::basic_string_t constructor"},
        {"8-bit constructor", [&] { (void)string8_t(bytes, 0xFFFFFFFFU); }, "oxa::basic_string_t constructor"},
        {"8-bit fill", [&] { (void)string8_t(0xFFFFFFFFU, 'f'); }, "oxa::basic_string_t fill constructor"},
        {"16-bit fill", [&] { (void)string16_t(0x80000000U, u'f'); }, "oxa::basic_string_t fill constructor"},
    };
    for (const auto& [name, operation, text] : cases) {
        try {
            operation();
            ADD_FAILURE() << name << ": no exception";
        } catch (const std::length_error& error) {
            EXPECT_STREQ(error.what(), text) << name;
        }
    }
    EXPECT_EQ(narrow.view(), "ab");
    EXPECT_EQ(wide.view(), u"ab");
}

TEST(StringLimits, TheLongestLengthIsStillAskedFor)
{
    CountingAllocator host;
    string8_t narrow("ab", oxa::Allocator<char>(&host));
    string16_t wide(u"ab", oxa::Allocator<char16_t>(&host));
    host.RefuseFrom(1);

    EXPECT_THROW(narrow.append("ab", 0xFFFFFFFBU), std::bad_alloc);
    EXPECT_THROW(wide.append(u"ab", 0x7FFFFFFCU), std::bad_alloc);
    EXPECT_EQ(host.Requests(), 2U);
}

TEST(StringCompare, EightBitUnitsAreSignedAndSixteenBitUnitsUnsigned)
{
    struct Case
    {
        std::string left;
        std::string right;
        int narrow;
        int wide;
    };
    const Case cases[] = {
        {"\x80", "A", -1, 1}, {"A", "\x80", 1, -1}, {"\xFF", "\x01", -1, 1}, {"ab", "abc", -1, -1}, {"abc", "ab", 1, 1},
        {"abc", "abc", 0, 0}, {"", "", 0, 0},       {"", "a", -1, -1},       {"abd", "abc", 1, 1},
    };
    for (const auto& [left, right, narrow, wide] : cases) {
        const string8_t narrowLeft(left.c_str());
        const string8_t narrowRight(right.c_str());
        const string16_t wideLeft(Widen(left).c_str());
        const string16_t wideRight(Widen(right).c_str());

        EXPECT_EQ(narrowLeft.compare(narrowRight), narrow) << left << " ~ " << right;
        EXPECT_EQ(narrowLeft.compare(0, Npos, narrowRight.data(), narrowRight.size()), narrow) << left;
        EXPECT_EQ(narrowLeft < narrowRight, narrow < 0) << left;
        EXPECT_EQ(narrowLeft == narrowRight, narrow == 0) << left;
        EXPECT_EQ(wideLeft.compare(wideRight), wide) << left << " ~ " << right;
        EXPECT_EQ(wideLeft < wideRight, wide < 0) << left;
    }
}

TEST(StringCompare, PositionAndCountSelectThePart)
{
    const string8_t text("hello world");
    EXPECT_EQ(text.compare(6, 5, "world", 5), 0);
    EXPECT_EQ(text.compare(6, Npos, "world", 5), 0) << "count cut to the length";
    EXPECT_EQ(text.compare(6, 3, "world", 5), -1) << "a prefix orders first";
    EXPECT_EQ(text.compare(11, 1, "", 0), 0);
    try {
        (void)text.compare(12, 1, "", 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "oxa::basic_string_t::compare");
    }
    EXPECT_TRUE(text == "hello world");
    EXPECT_FALSE(text == "hello");
    EXPECT_TRUE(string8_t() == static_cast<const char*>(nullptr));
}

TEST(StringFind, FindsAsTheTableSays)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        std::uint32_t pos;
        std::uint32_t found;
    };
    const Case cases[] = {
        {"abcabc", "bc", 0, 1}, {"abcabc", "bc", 2, 4}, {"abcabc", "abc", 4, Npos},
        {"abc", "", 1, 1},      {"abc", "", 3, 3},      {"abc", "", 4, Npos},
        {"abc", "c", 3, Npos},  {"abc", "c", 2, 2},     {"abc", "abcd", 0, Npos},
        {"aab", "ab", 0, 1},    {"", "", 0, 0},         {"", "a", 0, Npos},
    };
    for (const auto& [text, pattern, pos, found] : cases) {
        const string8_t haystack(text);
        EXPECT_EQ(haystack.find(pattern, pos, static_cast<std::uint32_t>(std::char_traits<char>::length(pattern))),
                  found)
            << '"' << pattern << "\" in \"" << text << "\" from " << pos;
        EXPECT_EQ(haystack.find(string8_t(pattern), pos), found) << pattern << " in " << text;
    }
}

TEST(StringFind, CharactersAndSets)
{
    const string16_t mask(u"**a*b");
    EXPECT_EQ(mask.find(u'a'), 2U);
    EXPECT_EQ(mask.find(u'a', 3), Npos);
    EXPECT_EQ(mask.find(u'b', 5), Npos);
    EXPECT_EQ(mask.find_first_not_of(u"*"), 2U);
    EXPECT_EQ(mask.find_first_not_of(u"*", 3), 4U);
    EXPECT_EQ(mask.find_first_not_of(u"*ab"), Npos);
    EXPECT_EQ(mask.find_first_of(u"ba"), 2U);
    EXPECT_EQ(mask.find_first_of(u"ba", 3), 4U);
    EXPECT_EQ(mask.find_first_of(u"xyz"), Npos);
    EXPECT_EQ(mask.find_first_of(u"*", 6), Npos);
}

TEST(StringErase, RemovesAsTheTableSays)
{
    struct Case
    {
        std::uint32_t pos;
        std::uint32_t count;
        const char* rest;
    };
    const Case cases[] = {
        {1, 2, "adef"},   {2, 4, "ab"},     {3, Npos, "abc"}, {0, 0, "abcdef"},
        {6, 5, "abcdef"}, {6, 0, "abcdef"}, {0, 6, ""},       {5, 1, "abcde"},
    };
    for (const auto& [pos, count, rest] : cases) {
        string8_t text("abcdef");
        text.erase(pos, count);
        EXPECT_EQ(text.view(), rest) << pos << ", " << count;
        ExpectWellFormed(text);
    }
    string8_t text("abcdef");
    try {
        text.erase(7, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "oxa::basic_string_t::erase_impl");
    }
}

TEST(StringReplace, GrowsOrShrinksByTheDifference)
{
    struct Case
    {
        std::uint32_t pos;
        std::uint32_t count;
        const char* with;
        const char* result;
    };
    const Case cases[] = {
        {2, 2, "XY", "abXYef"},  {2, 2, "", "abef"},       {2, 1, "0123456789abcdefghij", "ab0123456789abcdefghijdef"},
        {4, Npos, "Z", "abcdZ"}, {6, 0, "gh", "abcdefgh"}, {0, 6, "", ""},
    };
    CountingAllocator host;
    for (const auto& [pos, count, with, result] : cases) {
        string8_t text("abcdef", oxa::Allocator<char>(&host));
        text.replace(pos, count, string8_t(with));
        EXPECT_EQ(text.view(), result) << pos << ", " << count << ", " << with;
        ExpectWellFormed(text);
    }

    string8_t self("abcdef");
    self.replace(1, 1, self);
    EXPECT_EQ(self.view(), "aabcdefcdef");
    try {
        self.replace(12, 0, string8_t("x"));
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "oxa::basic_string_t::replace");
    }
}

TEST(StringInsert, OpensAGapAndCopesWithItsOwnText)
{
    CountingAllocator host;
    string8_t text("0123456789", oxa::Allocator<char>(&host));
    text.insert(5, "abcdefghij", 10);
    EXPECT_EQ(text.view(), "01234abcdefghij56789");
    text.insert(0, text.data() + 15, 5);
    EXPECT_EQ(text.view(), "5678901234abcdefghij56789");
    text.insert(text.size(), text.data(), 3);
    EXPECT_EQ(text.view(), "5678901234abcdefghij56789567");
    text.insert(3, "", 0);
    EXPECT_EQ(text.size(), 28U);
    ExpectWellFormed(text);

    string8_t inlineText("abcdef");
    inlineText.insert(2, inlineText.data(), 3);
    EXPECT_EQ(inlineText.view(), "ababccdef");
    try {
        inlineText.insert(10, "x", 1);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "oxa::basic_string_t::insert");
    }
}

TEST(StringModify, ResizeAssignAndClear)
{
    string8_t text("abc");
    text.resize(6, 'z');
    EXPECT_EQ(text.view(), "abczzz");
    text.resize(2);
    EXPECT_EQ(text.view(), "ab");
    text.resize(4);
    EXPECT_EQ(text.view(), std::string_view("ab\0\0", 4));

    text.assign("0123456789abcdefghij");
    EXPECT_EQ(text.view(), "0123456789abcdefghij");
    text.assign(text.begin() + 10, text.end());
    EXPECT_EQ(text.view(), "abcdefghij");
    const std::vector<char> bytes = {'x', 'y'};
    text.assign(bytes.begin(), bytes.end());
    EXPECT_EQ(text.view(), "xy");
    const std::u16string units(u"uvw");
    text.assign(units.begin(), units.end());
    EXPECT_EQ(text.view(), "uvw");
    text = text.c_str() + 1;
    EXPECT_EQ(text.view(), "vw");

    const auto capacity = text.capacity();
    text.clear();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.capacity(), capacity);
    ExpectWellFormed(text);
}

TEST(StringConcatenation, KeepsTheAllocatorOfTheCopiedOperand)
{
    CountingAllocator host;
    const string16_t hostName(u"example.org", oxa::Allocator<char16_t>(&host));

    const string16_t wildcard = u"*." + hostName;
    EXPECT_EQ(wildcard.view(), u"*.example.org");
    EXPECT_EQ(wildcard.get_allocator().Service(), &host);

    const string16_t joined = hostName + string16_t(u"/path");
    EXPECT_EQ(joined.view(), u"example.org/path");
    EXPECT_EQ(joined.get_allocator().Service(), &host);
    EXPECT_EQ((string16_t() + u"x").get_allocator().Service(), nullptr);

    string16_t moved(u"0123456789", oxa::Allocator<char16_t>(&host));
    moved.reserve(40);
    const char16_t* buffer = moved.data();
    const string16_t result = std::move(moved) + u"abc";
    EXPECT_EQ(result.view(), u"0123456789abc");
    EXPECT_EQ(result.data(), buffer) << "the moved operand's buffer is reused";
}

} // namespace
