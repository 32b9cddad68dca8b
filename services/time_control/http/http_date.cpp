/*
 * Turns the text of a date into UTC ticks in a single pass from left to right, with no
 * backtracking. One cursor is handed from helper to helper, each taking its part off the front, so
 * the order of the calls is the grammar. Range checks come once the time has been read and before
 * the zone is, so a bad date is reported ahead of a bad zone. Every refusal is an exception, and
 * no partial result gets out.
 */
#include "services/time_control/http/http_date.h"

#include "internal/oxa/datetime/date_time.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace wz::services::time_control_internal {
namespace {

// Day and month names are three letters long.
constexpr std::size_t NameLength = 3;

// A name's value is its index.
constexpr std::array<std::string_view, 7> DaysOfWeek = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// The index counts from 0, as DaysInMonth takes it; the calendar fields count from 1.
constexpr std::array<std::string_view, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct NamedZone
{
    std::string_view name;
    // Hours from UT.
    std::int32_t hours;
};

// The offsets are local time minus UT, so they are subtracted to reach UT: 12:00 EST is 17:00 UT.
constexpr std::array<NamedZone, 10> NamedZones = {{
    {"UT", 0},
    {"GMT", 0},
    {"EST", -5},
    {"EDT", -4},
    {"CST", -6},
    {"CDT", -5},
    {"MST", -7},
    {"MDT", -6},
    {"PST", -8},
    {"PDT", -7},
}};

// A military zone letter is `MilitaryZoneFirstHours` plus its position hours from UT: M is -12,
// A -1, Z 0, N +1, Y +12, the signs of RFC 822's table (the reverse of military use). J names no
// zone.
constexpr std::string_view MilitaryZones = "MLKIHGFEDCBAZNOPQRSTUVWXY";
// E stands at position 7, which gives -12 + 7 = -5 hours; Z at position 12 gives 0.
constexpr std::int32_t MilitaryZoneFirstHours = -12;

// A two-digit year is not expanded: 94 is read as the year 94 and refused as out of range.
constexpr std::uint16_t FirstYear = 1800;
constexpr std::uint16_t LastHour = 23;
constexpr std::uint16_t LastMinute = 59;
// A leap second written as 60 is refused.
constexpr std::uint16_t LastSecond = 59;

// A numeric zone is a sign and HHMM.
constexpr std::size_t NumericZoneDigits = 4;
// The furthest numeric zone is therefore 1259 either way, or 779 minutes; +1300 is refused.
constexpr std::uint16_t LastZoneHour = 12;
constexpr std::uint16_t LastZoneMinute = 59;
constexpr std::int32_t MinutesPerHour = 60;

[[noreturn]] void Fail(const char* reason)
{
    throw std::runtime_error(reason);
}

// The cast, here and in the three tests below, is required: the C functions are undefined for
// negative values other than EOF, and a plain char above 127 may be negative.
bool IsBlank(char c) noexcept
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsLetter(char c) noexcept
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsUpper(char c) noexcept
{
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) noexcept
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A linear search for an exact match, so the case of the letters counts. A key that is not in the
// table throws, so a returned index is valid for the table.
template <std::size_t Size>
std::size_t ValueOf(const std::array<std::string_view, Size>& table, std::string_view key)
{
    const auto found = std::ranges::find(table, key);
    if (found == table.end()) {
        Fail("invalid table key");
    }
    return static_cast<std::size_t>(std::distance(table.begin(), found));
}

std::optional<std::int32_t> NamedZoneHours(std::string_view name) noexcept
{
    const auto found = std::ranges::find(NamedZones, name, &NamedZone::name);
    if (found == NamedZones.end()) {
        return std::nullopt;
    }
    return found->hours;
}

// Leading zeros are accepted, so 06 is 6. An empty run, or a number above 65535, throws
// boost::bad_lexical_cast. The length is passed along because a view has no terminating null.
std::uint16_t ToNumber(std::string_view digits)
{
    return boost::lexical_cast<std::uint16_t>(digits.data(), digits.size());
}

// A cursor over the value.
class DateText
{
public:
    explicit DateText(std::string_view text) noexcept : m_rest(text)
    {}

    void SkipBlanks() noexcept
    {
        while (!m_rest.empty() && IsBlank(m_rest.front())) {
            m_rest.remove_prefix(1);
        }
    }
    bool AtEnd() const noexcept
    {
        return m_rest.empty();
    }
    // Whether at least `count` characters are left and the next is a letter.
    bool NameAhead(std::size_t count) const noexcept
    {
        return m_rest.size() >= count && IsLetter(m_rest.front());
    }
    bool Ahead(char c) const noexcept
    {
        return !m_rest.empty() && m_rest.front() == c;
    }
    std::size_t Left() const noexcept
    {
        return m_rest.size();
    }
    // A count beyond the end gives a shorter piece instead of throwing, so callers that need the
    // full length check it first or let the table lookup refuse the piece.
    std::string_view Take(std::size_t count) noexcept
    {
        const auto taken = m_rest.substr(0, count);
        m_rest.remove_prefix(taken.size());
        return taken;
    }
    template <class Predicate>
    std::string_view TakeWhile(Predicate holds) noexcept
    {
        const auto end = std::ranges::find_if_not(m_rest, holds);
        return Take(static_cast<std::size_t>(std::distance(m_rest.begin(), end)));
    }
    // A run of digits, empty included: the conversion refuses what is no number.
    std::uint16_t Number()
    {
        return ToNumber(TakeWhile(IsDigit));
    }
    void Expect(char c, const char* reason)
    {
        if (!Ahead(c)) {
            Fail(reason);
        }
        m_rest.remove_prefix(1);
    }

private:
    // A view into the caller's text, which must outlive the cursor; the pieces taken point into
    // the same text.
    std::string_view m_rest;
};

void SkipDayOfWeek(DateText& text)
{
    text.SkipBlanks();
    if (text.AtEnd()) {
        Fail("no data after day of week");
    }
    // The day name is optional. A text that starts with a digit goes on to the day number
    // untouched.
    if (!text.NameAhead(NameLength)) {
        return;
    }
    // Only that it is a day's name counts; which day it names is not compared with the date.
    static_cast<void>(ValueOf(DaysOfWeek, text.Take(NameLength)));
    // The comma must follow the three letters directly, so a full name such as Tuesday is refused
    // here.
    text.Expect(',', "no comma after day of week");
}

std::int32_t NumericZoneMinutes(DateText& text)
{
    // The caller has already seen a sign, so anything but a minus is a plus.
    const std::int32_t sign = text.Take(1) == "-" ? -1 : 1;
    if (text.Left() < NumericZoneDigits) {
        Fail("corrupted zone");
    }
    const auto digits = text.Take(NumericZoneDigits);
    // Checked before the conversion because lexical_cast accepts a sign: without this, the four
    // characters +1+5 would pass as one hour and five minutes.
    if (!std::ranges::all_of(digits, IsDigit)) {
        Fail("corrupted zone");
    }
    const auto hours = ToNumber(digits.substr(0, 2));
    const auto minutes = ToNumber(digits.substr(2));
    if (hours > LastZoneHour || minutes > LastZoneMinute) {
        Fail("corrupted zone");
    }
    // For -0530 this is -(5 * 60 + 30) = -330.
    return sign * (hours * MinutesPerHour + minutes);
}

// The zone's offset from UT in minutes; the text is left after it.
std::int32_t ZoneMinutes(DateText& text)
{
    text.SkipBlanks();
    if (text.Ahead('+') || text.Ahead('-')) {
        return NumericZoneMinutes(text);
    }
    // The whole run of capitals is the name, so GMTX does not match GMT, and a zone in small
    // letters leaves the run empty.
    const auto name = text.TakeWhile(IsUpper);
    if (name.empty()) {
        Fail("corrupted zone");
    }
    if (const auto hours = NamedZoneHours(name)) {
        return *hours * MinutesPerHour;
    }
    // Only a single letter is looked up; a longer name that is not in the table is refused below.
    const auto letter = name.size() == 1 ? MilitaryZones.find(name.front()) : std::string_view::npos;
    if (letter == std::string_view::npos) {
        Fail("corrupted zone");
    }
    return (MilitaryZoneFirstHours + static_cast<std::int32_t>(letter)) * MinutesPerHour;
}

} // namespace

std::uint64_t ParseHttpDate(std::string_view value)
{
    DateText text(value);
    SkipDayOfWeek(text);

    // Blanks between fields may be absent where the kind of character changes, so 15Nov1994 is
    // read. Year and hour need one, or their digits would run together. None are skipped around
    // the colons.
    text.SkipBlanks();
    const auto day = text.Number();

    text.SkipBlanks();
    if (!text.NameAhead(NameLength)) {
        Fail("no month");
    }
    const auto month = static_cast<std::uint16_t>(ValueOf(Months, text.Take(NameLength)));

    text.SkipBlanks();
    const auto year = text.Number();

    text.SkipBlanks();
    const auto hour = text.Number();
    text.Expect(':', "corrupted time");
    const auto minute = text.Number();
    text.Expect(':', "corrupted time");
    const auto second = text.Number();

    // Day 0 passes here and is refused by the calendar below.
    if (year < FirstYear || hour > LastHour || minute > LastMinute || second > LastSecond ||
        day > oxa::datetime::DaysInMonth(month, year)) {
        Fail("date out of range");
    }

    const auto zoneMinutes = ZoneMinutes(text);
    text.SkipBlanks();
    // Only blanks may follow the zone: GMT+1 is read as GMT and then refused for the rest.
    if (!text.AtEnd()) {
        Fail("corrupted zone");
    }

    const oxa::datetime::SystemTime fields{year, static_cast<std::uint16_t>(month + 1), 0, day, hour, minute, second,
                                           0};
    oxa::datetime::DateTime moment;
    oxa::datetime::SystemTimeToFileTime(fields, moment);
    // The offset is taken off, as zones ahead of UT reach a given clock time earlier: 08:12:31
    // +0130 has an offset of 90 minutes and gives 06:42:31 UTC.
    return (moment + -static_cast<oxa::datetime::duration_t>(zoneMinutes) * oxa::datetime::TicksPerMinute).ticks;
}

} // namespace wz::services::time_control_internal
