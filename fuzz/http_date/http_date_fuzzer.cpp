// The Date header parser on any bytes.
//
// Properties: a value either gives a moment or is refused with one of the parser's own reasons (a
// reason text, a number that does not convert, fields the calendar refuses), never anything else;
// and a moment that the calendar can show again, written back in the RFC 1123 form with "GMT",
// parses to itself.
#include "fuzz/check.h"
#include "internal/oxa/datetime/date_time.h"
#include "services/time_control/http/http_date.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace {

using wz::fuzz::Require;
using wz::services::time_control_internal::ParseHttpDate;

constexpr std::array<std::string_view, 7> Reasons = {
    "no data after day of week",
    "no comma after day of week",
    "no month",
    "corrupted time",
    "date out of range",
    "corrupted zone",
    "invalid table key",
};
constexpr std::array<const char*, 7> WeekDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Earlier moments are refused as out of range, so they do not come back.
constexpr std::uint16_t FirstYear = 1800;

void RequireRoundTrip(std::uint64_t ticks)
{
    if (ticks > oxa::datetime::MaxFileTime) {
        return;
    }
    oxa::datetime::SystemTime fields;
    oxa::datetime::FileTimeToSystemTime({ticks}, fields);
    if (fields.year < FirstYear) {
        return;
    }
    std::array<char, 64> text{};
    const int length =
        std::snprintf(text.data(), text.size(), "%s, %02u %s %04u %02u:%02u:%02u GMT", WeekDays.at(fields.dayOfWeek),
                      unsigned{fields.day}, Months.at(fields.month - 1U), unsigned{fields.year}, unsigned{fields.hour},
                      unsigned{fields.minute}, unsigned{fields.second});
    Require(length > 0, "the moment can be written");
    // Whole seconds only: the parser reads no fraction.
    const std::uint64_t whole = ticks - ticks % oxa::datetime::TicksPerSecond;
    Require(ParseHttpDate(std::string_view(text.data(), static_cast<std::size_t>(length))) == whole,
            "a moment written back parses to itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    std::uint64_t ticks = 0;
    try {
        ticks = ParseHttpDate(value);
    } catch (const oxa::datetime::TimeSystemError&) {
        return 0;
    } catch (const boost::bad_lexical_cast&) {
        return 0;
    } catch (const std::runtime_error& refusal) {
        Require(std::ranges::find(Reasons, std::string_view(refusal.what())) != Reasons.end(),
                "a refusal gives one of the parser's reasons");
        return 0;
    } catch (...) {
        Require(false, "only the parser's own refusals are thrown");
    }
    RequireRoundTrip(ticks);
    return 0;
}
