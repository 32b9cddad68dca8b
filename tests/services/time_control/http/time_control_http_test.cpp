// The web-server time source over the stand-in host's HTTP client: which Date values give which
// instant and why the others give none, what the request hands the client, which header is read,
// and what is traced.
#include "app_core/http_client.h"
#include "host/core_services.h"
#include "host/http_client.h"
#include "host/service_locator.h"
#include "internal/oxa/datetime/date_time.h"
#include "internal/oxa/exception.h"
#include "oxa/object.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "services/time_control/http/http_date.h"
#include "services/time_control/http/time_control_http.h"
#include "tests/support/trace_cursor.h"
#include "wz/time_control/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::tests {
namespace {

using app_core::http_client::IHttpClientService;
using services::time_control_internal::ParseHttpDate;
using services::time_control_internal::TimeControlHttp;
using ::testing::IsEmpty;

constexpr oxa::result_t TimedOut = oxa::result::OperationTimeout;
// Put into the output before a request to show whether it was written. It is 4660 ticks, under a
// millisecond after the start of 1601, and dates before 1800 are refused, so no accepted date
// equals it.
constexpr std::uint64_t Unwritten = 0x1234;

// Builds the expected instants. The third field, the day of week, is left at 0, and nothing here
// checks the conversion, so callers must pass real calendar dates.
std::uint64_t Utc(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour, std::uint16_t minute,
                  std::uint16_t second)
{
    oxa::datetime::DateTime time;
    oxa::datetime::SystemTimeToFileTime({year, month, 0, day, hour, minute, second, 0}, time);
    return time.ticks;
}

using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr const char* ServerUrl = "https://time.example.org/now";

wz::time_control::HttpTimeServerSettings Settings()
{
    wz::time_control::HttpTimeServerSettings settings;
    settings.url = ServerUrl;
    // The two time-outs differ, so a source that swapped them would be caught by the request test.
    settings.serverConnectionTimeoutMs = 1500;
    settings.serverResponseTimeoutMs = 60000;
    return settings;
}

class HttpTimeSource : public ::testing::Test
{
protected:
    HttpTimeSource()
    {
        // Must come before the source is made, because its constructor already asks the locator
        // for the client service.
        m_core.locator.Publish<IHttpClientService>(&m_service);
        m_source = std::make_unique<TimeControlHttp>(&m_core.locator, Settings());
    }
    ~HttpTimeSource() override
    {
        // Members are destroyed only after this body has run, so the source is dropped by hand
        // first; otherwise its client would still be counted below.
        m_source.reset();
        EXPECT_EQ(m_service.LiveClients(), 0U);
    }

    // Asks the source once, the server answering with `headers` or with `failure`.
    std::optional<std::uint64_t> TimeFrom(Headers headers, oxa::result_t failure = oxa::result::Ok)
    {
        m_service.SetAnswer(ServerUrl, {.headers = std::move(headers), .failure = failure});
        std::uint64_t time = Unwritten;
        if (!m_source->GetTime(time)) {
            // A source without a time must leave the caller's variable as it was, not zero it or
            // store half a result.
            EXPECT_EQ(time, Unwritten);
            return std::nullopt;
        }
        return time;
    }

    // Declared first and so destroyed last: the locator and the source both refer to it.
    host::HttpClientService m_service;
    host::CoreServices m_core;
    test::TraceCursor m_traces{m_core.tracer};
    // Held by pointer because it can be made only once the client service is published in the
    // constructor's body.
    std::unique_ptr<TimeControlHttp> m_source;
};

// One row of the date table. Either the instant is set and the reason is empty, or the reason is
// set and there is no instant.
struct DateCase
{
    std::string value;
    // The instant, or why the value names none.
    std::optional<std::uint64_t> instant;
    std::string reason;

    // GoogleTest finds this by argument-dependent lookup and prints the header value in place of
    // the object's raw bytes.
    friend void PrintTo(const DateCase& date, std::ostream* out)
    {
        *out << '"' << date.value << '"';
    }
};

// The empty reason matters: the parser test compares it with the text of an exception that was not
// thrown.
DateCase Gives(std::string value, std::uint64_t instant)
{
    return {std::move(value), instant, {}};
}
// The value is a std::string and not a C string, so the case that ends in a zero byte keeps all of
// its 30 bytes.
DateCase Refused(std::string value, std::string_view reason)
{
    return {std::move(value), std::nullopt, std::string(reason)};
}

// The what() text of Boost's bad_lexical_cast, which comes out when a day, year or time field is
// no number or does not fit its type.
constexpr std::string_view BadNumber = "bad lexical cast: source type value could not be interpreted as target";

// The zone is an offset from UTC and is taken away: 08:49:37 +0100 is 07:49:37 UTC, and +1259
// reaches back to 19:50:37 on the day before. Single letters go the other way, so A adds an hour.
// The limits are tested from both sides: +1259 passes while +1300 and -0060 do not, and 1800
// passes while 1799 does not. The older HTTP forms, RFC 850's and asctime's, both fail at the
// missing comma.
std::vector<DateCase> DateCases()
{
    // The instant shared by the cases that write the same moment with other blanks, zeros, zone
    // names or a wrong day of week.
    const auto example = Utc(1994, 11, 6, 8, 49, 37);
    return {
        Gives("Sun, 06 Nov 1994 08:49:37 GMT", example),
        Gives("06 Nov 1994 08:49:37 GMT", example),
        Gives("Sun, 06 Nov 1994 08:49:37 UT", example),
        // The day of week is not compared with the date.
        Gives("Fri, 06 Nov 1994 08:49:37 GMT", example),
        Gives(" \t Sun,\t6 Nov  1994\r\n08:49:37 \vGMT \f", example),
        Gives("Sun, 0000006 Nov 1994 08:49:37 GMT", example),
        Gives("Sun, 06 Nov 1994 08:49:37 +0100", Utc(1994, 11, 6, 7, 49, 37)),
        Gives("Sun, 06 Nov 1994 08:49:37 -0130", Utc(1994, 11, 6, 10, 19, 37)),
        Gives("Sun, 06 Nov 1994 08:49:37 +1259", Utc(1994, 11, 5, 19, 50, 37)),
        Gives("Sun, 06 Nov 1994 08:49:37 EST", Utc(1994, 11, 6, 13, 49, 37)),
        Gives("Sun, 06 Nov 1994 08:49:37 EDT", Utc(1994, 11, 6, 12, 49, 37)),
        Gives("Sun, 06 Nov 1994 08:49:37 PST", Utc(1994, 11, 6, 16, 49, 37)),
        // Military zones, with the signs of RFC 822's table.
        Gives("Sun, 06 Nov 1994 08:49:37 A", Utc(1994, 11, 6, 9, 49, 37)),
        Gives("Sun, 06 Nov 1994 08:49:37 M", Utc(1994, 11, 6, 20, 49, 37)),
        Gives("Sun, 06 Nov 1994 08:49:37 Z", example),
        Gives("Sun, 06 Nov 1994 08:49:37 N", Utc(1994, 11, 6, 7, 49, 37)),
        Gives("Sun, 06 Nov 1994 08:49:37 Y", Utc(1994, 11, 5, 20, 49, 37)),
        Gives("Tue, 29 Feb 2000 12:00:00 GMT", Utc(2000, 2, 29, 12, 0, 0)),
        Gives("Sat, 31 Dec 2022 23:59:59 -0100", Utc(2023, 1, 1, 0, 59, 59)),
        Gives("Wed, 01 Jan 1800 00:00:00 GMT", Utc(1800, 1, 1, 0, 0, 0)),

        Refused("", "no data after day of week"),
        Refused(" \t ", "no data after day of week"),
        Refused("Sun 06 Nov 1994 08:49:37 GMT", "no comma after day of week"),
        Refused("Sun , 06 Nov 1994 08:49:37 GMT", "no comma after day of week"),
        Refused("Sunday, 06-Nov-94 08:49:37 GMT", "no comma after day of week"),
        Refused("Sun Nov  6 08:49:37 1994", "no comma after day of week"),
        Refused("sun, 06 Nov 1994 08:49:37 GMT", "invalid table key"),
        Refused("06 nov 1994 08:49:37 GMT", "invalid table key"),
        Refused("06 NOV 1994 08:49:37 GMT", "invalid table key"),
        Refused("Sun, Nov 1994 08:49:37 GMT", BadNumber),
        Refused("Sun, 06 1994 08:49:37 GMT", "no month"),
        Refused("Sun, 06 No", "no month"),
        // The hour is read as the year.
        Refused("Sun, 06 Nov 08:49:37 GMT", BadNumber),
        Refused("Sun, 06 Nov 1994 08:49 GMT", "corrupted time"),
        Refused("Sun, 06 Nov 1994 08.49.37 GMT", "corrupted time"),
        Refused("Sun, 06 Nov 1994 08:49: GMT", BadNumber),
        Refused("Sun, 06 Nov 1994 24:00:00 GMT", "date out of range"),
        Refused("Sun, 06 Nov 1994 08:60:00 GMT", "date out of range"),
        Refused("Sun, 06 Nov 1994 08:49:60 GMT", "date out of range"),
        Refused("Sun, 31 Nov 1994 08:49:37 GMT", "date out of range"),
        Refused("Thu, 29 Feb 1900 12:00:00 GMT", "date out of range"),
        Refused("Sun, 06 Nov 94 08:49:37 GMT", "date out of range"),
        Refused("Sun, 31 Dec 1799 23:59:59 GMT", "date out of range"),
        // Day 0 passes the range check; the calendar refuses it.
        Refused("Sun, 00 Nov 1994 08:49:37 GMT", "TimeSystemError"),
        Refused("Sun, 06 Nov 40000 08:49:37 GMT", "TimeSystemError"),
        // 67530 is 1994 in 16 bits.
        Refused("Sun, 06 Nov 67530 08:49:37 GMT", BadNumber),
        Refused("Sun, 06 Nov 1994 99999999999999999999:49:37 GMT", BadNumber),
        Refused("Sun, 06 Nov 1994 08:49:37", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 ", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 gmt", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 J", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 AB", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 GMT+1", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 GMT x", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 +100", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 +01000", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 +01a0", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 +1300", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 -0060", "corrupted zone"),
        Refused("Sun, 06 Nov 1994 08:49:37 *0100", "corrupted zone"),
        Refused(std::string("Sun, 06 Nov 1994 08:49:37 GMT\0", 30), "corrupted zone"),
        // A byte above 0x7F is no blank, letter or digit.
        Refused("Sun, 06 Nov 1994 08:49:37 \xA0GMT", "corrupted zone"),
    };
}

// Joins the fixture with the table, so that one row can be checked both through the whole source
// and on the parser alone.
class DateValues : public HttpTimeSource, public ::testing::WithParamInterface<DateCase>
{};

TEST_P(DateValues, GiveTheirInstantOrNoTimeWithoutATrace)
{
    const auto& date = GetParam();

    // For a refused value both sides are empty optionals, so one comparison covers rows with and
    // without an instant.
    EXPECT_EQ(TimeFrom({{"Date", date.value}}), date.instant);

    // A bad date is an ordinary "no time" and stays silent, unlike a failed request, which leaves
    // an error record.
    EXPECT_THAT(m_traces.Take(), IsEmpty());
}

// The source hides why a date was refused, so this test calls the parser directly and reads the
// reason from its exception.
TEST_P(DateValues, NameWhyTheyGiveNoTime)
{
    const auto& date = GetParam();
    std::string reason;
    try {
        // A refused value throws before the comparison. If it did not, the comparison with an
        // empty instant would fail.
        EXPECT_EQ(ParseHttpDate(date.value), date.instant);
    } catch (const std::exception& failure) {
        reason = failure.what();
    }

    // Checked for good values too: nothing was thrown, so the text is still empty and must equal
    // the row's empty reason.
    EXPECT_EQ(reason, date.reason);
}

INSTANTIATE_TEST_SUITE_P(HttpTimeSource, DateValues, ::testing::ValuesIn(DateCases()));

TEST_F(HttpTimeSource, HandsTheClientTheUrlTheTimeOutsAndTheRequestType)
{
    ASSERT_TRUE(TimeFrom({{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}}));
    // The second answer has no headers. It still has to send a full request of its own, which the
    // count of two below confirms.
    ASSERT_FALSE(TimeFrom({}));

    const auto requests = m_service.Requests();
    ASSERT_EQ(requests.size(), 2U);
    // Both requests must be alike, so nothing from the first answer may change what the second one
    // sends.
    for (const auto& request : requests) {
        EXPECT_EQ(request.url, ServerUrl);
        EXPECT_EQ(request.connectionTimeoutMs, 1500U);
        EXPECT_EQ(request.responseTimeoutMs, 60000U);
        EXPECT_TRUE(request.hostOption.empty());
        EXPECT_EQ(request.hostFlags, -1);
        EXPECT_EQ(request.requestType, 4U);
        EXPECT_EQ(request.reserved1, 0U);
        EXPECT_EQ(request.reserved2, 0U);
    }
}

TEST_F(HttpTimeSource, FindsTheDateHeaderWhateverTheCaseOfItsName)
{
    for (const char* name : {"Date", "date", "DATE", "dAtE"}) {
        // The header placed in front shows that the search goes past other names before it finds
        // the date.
        EXPECT_EQ(TimeFrom({{"Server", "example"}, {name, "Sun, 06 Nov 1994 08:49:37 GMT"}}),
                  Utc(1994, 11, 6, 8, 49, 37))
            << name;
    }
}

TEST_F(HttpTimeSource, HasNoTimeWithoutADateHeader)
{
    EXPECT_EQ(TimeFrom({}), std::nullopt);
    // The names near to it test for a whole match: one has a letter too many, one starts with a
    // blank, and one merely carries a date.
    EXPECT_EQ(TimeFrom({{"Dates", "Sun, 06 Nov 1994 08:49:37 GMT"},
                        {" Date", "Sun, 06 Nov 1994 08:49:37 GMT"},
                        {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}}),
              std::nullopt);

    EXPECT_THAT(m_traces.Take(), IsEmpty());
}

TEST_F(HttpTimeSource, ReadsTheFirstDateHeaderOnly)
{
    // The two values are a day apart, so the result tells which header was read.
    EXPECT_EQ(TimeFrom({{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"DATE", "Mon, 07 Nov 1994 08:49:37 GMT"}}),
              Utc(1994, 11, 6, 8, 49, 37));
    // The first value lacks its zone and is refused. The good second one must not be tried in its
    // place.
    EXPECT_EQ(TimeFrom({{"date", "Sun, 06 Nov 1994 08:49:37"}, {"Date", "Mon, 07 Nov 1994 08:49:37 GMT"}}),
              std::nullopt);
}

TEST_F(HttpTimeSource, TracesARefusedRequestAsAFailedCheck)
{
    // The answer carries a good date as well, so only the failure code can be the reason for
    // having no time.
    EXPECT_EQ(TimeFrom({{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}}, TimedOut), std::nullopt);

    const auto records = m_traces.Take();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, oxa::trace_level::Error);
    // This view points into the records, so they must stay alive for the rest of the test.
    const std::string_view text = records[0].text;
    constexpr std::string_view File = "services/time_control/http/time_control_http.cpp:";
    // The record quotes the checked expression as it is written in the source, so renaming a
    // variable in that call changes this text.
    constexpr std::string_view Check = "(m_httpClient->MakeRequest(m_url, params, requestType, 0, 0, response)),"
                                       "(OXA_SUCCEEDED(_result)) failed: result = 0x80000221";
    // These two are assertions because the subtraction below would wrap around on a text shorter
    // than the two parts.
    ASSERT_TRUE(text.starts_with(File)) << text;
    ASSERT_TRUE(text.ends_with(Check)) << text;
    const auto line = text.substr(File.size(), text.size() - File.size() - Check.size());
    // Tested separately, because an empty text would also pass the digits check below.
    EXPECT_FALSE(line.empty());
    // Between the file name and the check stands the line number. Its value is left open, so edits
    // that move the call do not break the test.
    EXPECT_EQ(line.find_first_not_of("0123456789"), std::string_view::npos) << text;
}

TEST(HttpTimeSourceCreation, NeedsAClientAndATracer)
{
    {
        host::CoreServices core;
        // No client service is published here, so the constructor fails at its first need, before
        // a request could be made.
        EXPECT_THROW(TimeControlHttp(&core.locator, Settings()), oxa::GetInterfaceException);
    }
    {
        host::HttpClientService service;
        service.FailCreatingClients(TimedOut);
        host::CoreServices core;
        core.locator.Publish<IHttpClientService>(&service);
        // Written out in place of EXPECT_THROW because the code inside the exception has to be
        // compared too.
        try {
            TimeControlHttp source(&core.locator, Settings());
            ADD_FAILURE() << "made without a client";
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), TimedOut);
        }
    }
    {
        host::HttpClientService service;
        // A bare locator, without the core services around it, has no tracer to offer; the client
        // service is all that it holds.
        host::ServiceLocator locator;
        locator.Publish<IHttpClientService>(&service);
        EXPECT_THROW(TimeControlHttp(&locator, Settings()), oxa::CheckResultFailedException);
        // The client made before the tracer was found is let go.
        EXPECT_EQ(service.LiveClients(), 0U);
    }
}

} // namespace
} // namespace wz::tests
