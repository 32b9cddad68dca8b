#include "internal/oxa/locale_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstddef>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

namespace text = wz::helpers::text;

std::string AsStd(const oxa::string8_t& value)
{
    return {value.begin(), value.end()};
}

std::u16string AsStd(const oxa::string16_t& value)
{
    return {value.begin(), value.end()};
}

// Sets a UTF-8 C locale for the test when the system has one, and restores the previous one.
// NOLINTBEGIN(concurrency-mt-unsafe): the tests of this program run on one thread.
class ProcessLocale
{
public:
    ProcessLocale() : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    ~ProcessLocale()
    {
        std::setlocale(LC_ALL, m_previous.c_str());
    }

private:
    std::string m_previous;
};
// NOLINTEND(concurrency-mt-unsafe)

const std::string_view AllKinds("a\0\xe9\xff\x80", 5);
const std::u16string_view AllKindsWide(u"a\0\u00e9\u00ff\u0080", 5);

TEST(LocaleText, ByteNIsUnitNWhateverTheProcessLocale)
{
    const ProcessLocale utf8;
    oxa::string16_t wide;
    EXPECT_EQ(oxa::text::MultiByteToWide(AllKinds.data(), AllKinds.data() + AllKinds.size(), wide), oxa::result::Ok);
    EXPECT_EQ(AsStd(wide), AllKindsWide);

    oxa::string8_t narrow;
    EXPECT_EQ(oxa::text::WideToMultiByte(wide.begin(), wide.end(), narrow), oxa::result::Ok);
    EXPECT_EQ(AsStd(narrow), AllKinds);

    // UTF-8 is not decoded: each byte stays a unit of its own.
    EXPECT_EQ(AsStd(text::Utf8ToWide(oxa::string8_t("\xc3\xa9"))), u"\u00c3\u00a9");
}

TEST(LocaleText, ConversionsWriteFromTheOffset)
{
    oxa::string16_t wide(u"keep this");
    const std::string_view bytes = "xy";
    EXPECT_EQ(oxa::text::MultiByteToWide(bytes.data(), bytes.data() + bytes.size(), wide, 4), oxa::result::Ok);
    EXPECT_EQ(AsStd(wide), u"keepxy");

    oxa::string8_t narrow("ab");
    const std::u16string_view units = u"cd";
    EXPECT_EQ(oxa::text::WideToMultiByte(units.data(), units.data() + units.size(), narrow, 2), oxa::result::Ok);
    EXPECT_EQ(AsStd(narrow), "abcd");

    oxa::string16_t copied(u"ab");
    EXPECT_EQ(wz::helpers::AppendWideAt(units.data(), units.data() + units.size(), copied, 3), oxa::result::Ok);
    EXPECT_EQ(AsStd(copied), std::u16string_view(u"ab\0cd", 5));
}

TEST(LocaleText, AppendingPartOfTheOutputToItselfCopiesTheOldUnits)
{
    // Long enough to live on the heap, so that growing it frees the old buffer.
    const std::u16string_view units = u"0123456789abcdefghij";
    struct Case
    {
        std::size_t from;
        std::size_t count;
        oxa::string16_t::size_type offset;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {0, 20, 20, u"0123456789abcdefghij0123456789abcdefghij"},
        {10, 10, 15, u"0123456789abcdeabcdefghij"},
        {5, 15, 0, u"56789abcdefghij"},
    };
    for (const auto& [from, count, offset, expected] : cases) {
        oxa::string16_t text(units);
        const char16_t* begin = text.data() + from;
        EXPECT_EQ(wz::helpers::AppendWideAt(begin, begin + count, text, offset), oxa::result::Ok);
        EXPECT_EQ(AsStd(text), expected) << from << " " << offset;
    }
}

TEST(LocaleText, AUnitAboveFFHasNoLocaleForm)
{
    for (const std::u16string_view units : {u"\u0100", u"ok\u20ac", u"\xd83d\xde00"}) {
        oxa::string8_t narrow;
        EXPECT_EQ(oxa::text::WideToMultiByte(units.data(), units.data() + units.size(), narrow),
                  oxa::result::InvalidArgument);
        EXPECT_THROW(text::WideToMultiByte(oxa::string16_t(units)), std::bad_cast);
    }
}

TEST(LocaleText, CastsTakeTheirInputWhole)
{
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(AsStd(text::MultiByteToWide(withZero)), std::u16string_view(u"a\0b", 3));
    EXPECT_EQ(AsStd(text::MultiByteToWide(withZero.c_str())), u"a");
    EXPECT_TRUE(text::MultiByteToWide(static_cast<const char*>(nullptr)).empty());
    EXPECT_EQ(AsStd(text::FromStdString(withZero)), withZero);
    EXPECT_EQ(text::ToStdWString(oxa::string16_t(std::u16string_view(u"\xd800z\0", 3))),
              std::u16string_view(u"\xd800z\0", 3));

    const std::u16string_view units = u"\xdc00\u0100";
    EXPECT_EQ(AsStd(text::CopyWide(units.data(), units.data() + units.size())), units);
    EXPECT_EQ(AsStd(text::WideToMultiByte(oxa::string16_t(u"\u00ff\u0001"))), "\xff\x01");
}

} // namespace
