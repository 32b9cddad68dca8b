// cDrString16: growth, copies and texts in the module's two code pages, on the host's heap.
#include "drovan/root.h"
#include "drovan/string.h"
#include "drovan/types.h"
#include "drovan_test_host.h"
#include "oxa/result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace wz::tests {
namespace {

using ::drovan::cDrString16;
namespace error = ::drovan::error;

using DrovanStringTest = DrovanTest;

// A string that holds `text`, set through the host's routine.
cDrString16 Holding(const char16_t* text)
{
    cDrString16 string;
    EXPECT_EQ(string.AssignText(text), error::Ok);
    return string;
}

TEST_F(DrovanStringTest, TheFirstGrowthIsExactAndLaterOnesAddAHalf)
{
    struct Step
    {
        std::uint32_t reserve;
        std::uint32_t capacity;
        // What the heap is asked for: the capacity and the terminator, two bytes each; 0 when
        // the string has room already.
        std::uint32_t bytesAsked;
    };
    const Step steps[] = {{10, 10, 22}, {10, 10, 0}, {4, 10, 0}, {12, 18, 38}, {19, 28, 58}};
    cDrString16 string;
    for (const Step& step : steps) {
        const std::uint32_t requests = m_drovan.HeapRequests();
        ASSERT_EQ(string.Reserve(step.reserve), error::Ok) << step.reserve;
        EXPECT_EQ(string.capacity, step.capacity) << step.reserve;
        EXPECT_EQ(string.length, 0U);
        EXPECT_EQ(m_drovan.HeapRequests() - requests, step.bytesAsked == 0 ? 0U : 1U) << step.reserve;
        if (step.bytesAsked != 0) {
            EXPECT_EQ(m_drovan.LastHeapRequestSize(), step.bytesAsked) << step.reserve;
        }
        // The buffer holds the capacity and the terminator.
        for (std::uint32_t index = 0; index <= string.capacity; ++index) {
            string.data[index] = u'x';
        }
    }
    EXPECT_EQ(m_drovan.LiveBlocks(), 1U);
}

TEST_F(DrovanStringTest, GrowthKeepsTheTextAndAFailureChangesNothing)
{
    cDrString16 string = Holding(u"abcde");
    char16_t* const data = string.data;
    const std::uint32_t capacity = string.capacity;

    m_drovan.FailHeapRequest(1);
    EXPECT_EQ(string.Reserve(100), error::OutOfMemory);
    EXPECT_EQ(string.data, data);
    EXPECT_EQ(string.capacity, capacity);
    EXPECT_EQ(string.View(), u"abcde");

    ASSERT_EQ(string.Reserve(100), error::Ok);
    EXPECT_EQ(string.capacity, 150U);
    EXPECT_EQ(string.View(), u"abcde");
}

TEST_F(DrovanStringTest, AssignCopiesTheCharactersAndAnEmptySourceKeepsTheBuffer)
{
    const cDrString16 source = Holding(u"drovan");
    cDrString16 target = Holding(u"abcde");

    ASSERT_EQ(target.Assign(source), error::Ok);
    EXPECT_EQ(target.View(), u"drovan");
    EXPECT_NE(target.data, source.data);
    EXPECT_EQ(target.data[target.length], u'\0');

    const char16_t* const data = target.data;
    const std::uint32_t capacity = target.capacity;
    ASSERT_EQ(target.Assign(cDrString16()), error::Ok);
    EXPECT_EQ(target.length, 0U);
    EXPECT_EQ(target.data, data);
    EXPECT_EQ(target.capacity, capacity);
    EXPECT_EQ(target.data[0], u'\0');

    ASSERT_EQ(target.Assign(target), error::Ok);
    EXPECT_EQ(target.length, 0U);
}

TEST_F(DrovanStringTest, AssignWithoutRoomAnswersOutOfMemoryAndKeepsTheString)
{
    const cDrString16 source = Holding(u"a longer text");
    cDrString16 target = Holding(u"short");

    m_drovan.FailHeapRequest(1);
    EXPECT_EQ(target.Assign(source), error::OutOfMemory);
    EXPECT_EQ(target.View(), u"short");
}

TEST_F(DrovanStringTest, TextsArriveInTheirCodePage)
{
    struct Case
    {
        const char* text8;
        const char16_t* text16;
        std::u16string expected;
    };
    const Case cases[] = {
        {nullptr, u"plain", u"plain"},
        {nullptr, u"\xD800 lone surrogate", u"\xD800 lone surrogate"},
        {"plain", nullptr, u"plain"},
        {"caf\xC3\xA9", nullptr, u"caf\u00E9"},
        {"bad \xFF byte", nullptr, u"bad \uFFFD byte"},
    };
    for (const Case& test : cases) {
        cDrString16 string;
        const ::drovan::error_t code =
            test.text8 != nullptr ? string.AssignText(test.text8) : string.AssignText(test.text16);
        ASSERT_EQ(code, error::Ok);
        EXPECT_EQ(std::u16string(string.View()), test.expected);
        EXPECT_EQ(string.data[string.length], u'\0');
    }
}

TEST_F(DrovanStringTest, ANullTextEmptiesTheString)
{
    cDrString16 string = Holding(u"abcde");
    const char16_t* const data = string.data;

    ASSERT_EQ(string.AssignText(static_cast<const char16_t*>(nullptr)), error::Ok);
    EXPECT_EQ(string.length, 0U);
    EXPECT_EQ(string.data, data);
    EXPECT_EQ(string.data[0], u'\0');

    string = Holding(u"again");
    ASSERT_EQ(string.AssignText(static_cast<const char*>(nullptr)), error::Ok);
    EXPECT_EQ(string.length, 0U);
}

TEST_F(DrovanStringTest, CopiesOwnTheirBufferAndMovesTakeItOver)
{
    cDrString16 source = Holding(u"text");

    const cDrString16 copy(source);
    EXPECT_EQ(copy.View(), u"text");
    EXPECT_NE(copy.data, source.data);
    EXPECT_EQ(m_drovan.LiveBlocks(), 2U);

    char16_t* const data = source.data;
    cDrString16 moved(std::move(source));
    EXPECT_EQ(moved.data, data);
    EXPECT_EQ(source.data, nullptr); // NOLINT(bugprone-use-after-move): a moved string is empty.
    EXPECT_EQ(source.length, 0U);

    cDrString16 target = Holding(u"replaced");
    EXPECT_EQ(m_drovan.LiveBlocks(), 3U);
    target = std::move(moved);
    EXPECT_EQ(target.data, data);
    EXPECT_EQ(m_drovan.LiveBlocks(), 2U) << "the replaced buffer is freed";

    const cDrString16 none;
    const cDrString16 empty(none); // NOLINT(performance-unnecessary-copy-initialization): under test.
    EXPECT_EQ(empty.data, nullptr);
}

TEST_F(DrovanStringTest, ACopyWithoutRoomThrowsOutOfMemory)
{
    const cDrString16 source = Holding(u"text");
    m_drovan.FailHeapRequest(1);

    const Failure failure = FailureOf([&] { static_cast<void>(cDrString16(source)); });
    EXPECT_EQ(failure.code, oxa::result::OutOfMemory);
    EXPECT_EQ(m_drovan.LiveBlocks(), 1U);
}

} // namespace
} // namespace wz::tests
