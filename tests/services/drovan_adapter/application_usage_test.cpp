// The adapter's application usage reports: how the events' values map to the report's words,
// and the record that announces each event.
#include "adapter_test_host.h"
#include "wz/application_usage_control/events_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using wz::host::TraceRecord;
using namespace wz::tests;

namespace application_usage_control = wz::application_usage_control;
using application_usage_control::ApplicationInfo;
using application_usage_control::IApplicationUsageControlEventsSink;

// 2020-03-04 05:06:07 UTC.
constexpr std::uint32_t March2020 = 1583298367;

// The ID is 1311768467294899695 in decimal, as the announcement records print it, while the short
// events carry only its low 32 bits, 0x90ABCDEF. The user name ends in a letter outside ASCII, so
// a record also shows the conversion from UTF-16 to UTF-8. Changing any of these values breaks the
// expected texts and numbers further down.
ApplicationInfo Application()
{
    ApplicationInfo application;
    application.instanceId = CountingId;
    application.applicationId = 0x1234567890ABCDEF;
    application.user = oxa::string16_t(std::u16string_view(u"user-\u00E9"));
    return application;
}

// The words that a report event carries after its task header and its two host words.
struct ReportWords
{
    std::uint64_t startTime;
    // Unix seconds like the start; a started application has no end yet and carries 0xFFFFFFFF
    // here.
    std::uint64_t endTime;
    std::uint64_t eventCode;
    std::uint64_t applicationKind;
    // Seconds from start to end, 3600 for a run of one hour, and 0 for blocked and started events.
    std::uint64_t duration;
    std::uint64_t resultClass;

    friend bool operator==(const ReportWords&, const ReportWords&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ReportWords& words)
    {
        return out << "start " << words.startTime << ", end " << words.endTime << ", event code " << words.eventCode
                   << ", kind " << words.applicationKind << ", duration " << words.duration << ", result class "
                   << words.resultClass;
    }
};

// Picks the compared words out of a sent report by position. The layout adds up to 6 + 2 + 2 + 1 +
// 4 = 15 numbers, so the times sit at 8 and 9, the application ID at 10 is passed over, and the
// last four words start at 11.
ReportWords WordsOf(const wz::host::SentDrovanMessage& report)
{
    // Task header 6, host words 2, times 2, application ID 1, then the four words.
    constexpr std::size_t ReportNumberCount = 15;
    EXPECT_EQ(report.numbers.size(), ReportNumberCount);
    // The expectation above does not end the function, and gtest's ASSERT macros need a void
    // function, so this return keeps the indexing below within bounds. The all-zero words it gives
    // then fail the caller's comparison as well.
    if (report.numbers.size() != ReportNumberCount) {
        return {};
    }
    const auto& words = report.numbers;
    return {words[8], words[9], words[11], words[12], words[13], words[14]};
}

struct ReportCase
{
    const char* name;
    // Makes the one sink call under test. Each case holds its call as a function because the
    // events take different arguments.
    std::function<oxa::result_t(IApplicationUsageControlEventsSink& sink)> call;
    ReportWords words;
};

// gtest finds this overload by argument-dependent lookup and names the case with it in failure
// output, so it must stay in the namespace of ReportCase.
void PrintTo(const ReportCase& report, std::ostream* out)
{
    *out << report.name;
}

constexpr oxa::FileTime Start = UnixFileTime(NewYear2020);
constexpr oxa::FileTime HourLater = UnixFileTime(NewYear2020 + 3600);

// A blocked start is a report whose end equals its start, with event code 1 and duration 0. The
// kind and the word expected for it are separate parameters, so that a case can state a mapping
// between them.
ReportCase Blocked(const char* name, application_usage_control::ApplicationKind kind, std::uint64_t kindWord,
                   std::uint64_t resultClass)
{
    return {name,
            [=](auto& sink) { return sink.ApplicationStartBlocked(Application(), Start, kind, CountingId); },
            {NewYear2020, NewYear2020, 1, kindWord, 0, resultClass}};
}

// Event code 2 with the open end 0xFFFFFFFF. The kind word can differ from the kind passed in: 12
// and -1 are both expected as 0, while 3 stays 3.
ReportCase Started(const char* name, application_usage_control::ApplicationKind kind, std::uint64_t kindWord,
                   std::uint64_t resultClass)
{
    return {name,
            [=](auto& sink) { return sink.ApplicationStarted(Application(), Start, kind, CountingId); },
            {NewYear2020, 0xFFFFFFFF, 2, kindWord, 0, resultClass}};
}

// Here the reason decides the event code: 1 gives 2, 2 gives 1, 3 gives 3, and 0 and 7 give 4. The
// kind is expected unchanged, so only kinds that the adapter passes through, such as 3 and 5, fit
// this helper.
ReportCase Stopped(const char* name, std::uint32_t reason, application_usage_control::ApplicationKind kind,
                   std::uint64_t eventCode, std::uint64_t resultClass)
{
    return {
        name,
        [=](auto& sink) { return sink.ApplicationStopped(Application(), Start, HourLater, reason, kind, CountingId); },
        {NewYear2020, NewYear2020 + 3600, eventCode, static_cast<std::uint64_t>(kind), 3600, resultClass}};
}

class Report : public ::testing::TestWithParam<ReportCase>
{
protected:
    AdapterHost m_host;
};

TEST_P(Report, CarriesTheMappedWords)
{
    const ReportCase& report = GetParam();
    {
        // The block drops the test's reference to the adapter before the sent reports are read.
        const auto adapter = m_host.Adapter();
        ASSERT_TRUE(adapter);
        EXPECT_EQ(report.call(*As<IApplicationUsageControlEventsSink>(*adapter)), oxa::result::Ok);
    }
    const auto sent = m_host.drovan->Sent();
    // Must be fatal, since the next line reads the first element.
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(WordsOf(sent[0]), report.words);
}

// The result class depends on kind and event together. Kind 3 gives 2 in every event here, even
// for stop reasons 2 and 7, which give 1 and 3 with kind 5. For the other kinds a block gives 1
// and a start gives 3. Kinds 11 and 12 mark the edge of the range: 11 is kept, 12 becomes 0. The
// names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Maps, Report,
                         ::testing::Values(Blocked("BlockedKind5", 5, 5, 1), Blocked("BlockedKind3", 3, 3, 2),
                                           Blocked("BlockedKind1", 1, 1, 1), Blocked("BlockedKind11", 11, 11, 1),
                                           Started("StartedKind12", 12, 0, 3), Started("StartedKind0", 0, 0, 3),
                                           Started("StartedKindNegative", -1, 0, 3), Started("StartedKind3", 3, 3, 2),
                                           Stopped("StoppedReason1", 1, 5, 2, 3), Stopped("StoppedReason2", 2, 5, 1, 1),
                                           Stopped("StoppedReason3", 3, 5, 3, 1), Stopped("StoppedReason7", 7, 5, 4, 3),
                                           Stopped("StoppedReason0", 0, 5, 4, 3),
                                           Stopped("StoppedReason2Kind3", 2, 3, 1, 2),
                                           Stopped("StoppedReason7Kind3", 7, 3, 4, 2)),
                         [](const auto& report) { return report.param.name; });

// The parameter is a termination reason and the class expected for it.
class Termination : public ::testing::TestWithParam<std::pair<std::uint32_t, std::uint64_t>>
{
protected:
    AdapterHost m_host;
};

TEST_P(Termination, CarriesTheReasonsClass)
{
    const auto& [reason, terminationClass] = GetParam();
    {
        const auto adapter = m_host.Adapter();
        ASSERT_TRUE(adapter);
        EXPECT_EQ(
            As<IApplicationUsageControlEventsSink>(*adapter)->ApplicationTerminate(Application(), Start, {}, reason),
            oxa::result::Ok);
    }
    const auto sent = m_host.drovan->Sent();
    ASSERT_EQ(sent.size(), 1U);
    // Three numbers in this order: the application ID cut to 32 bits, the start in Unix seconds,
    // and the class of the reason.
    EXPECT_THAT(sent[0].numbers, ElementsAre(0x90ABCDEF, NewYear2020, terminationClass)) << "no values";
}

// Reasons 0 to 12 in order, so the index that gtest gives a case equals its reason. Classes do not
// follow the order of reasons: 4, 5 and 8 give 1, then 9 to 11 give 2, and 12 falls back to 0.
INSTANTIATE_TEST_SUITE_P(Reasons, Termination,
                         ::testing::Values(std::pair{0U, 0U}, std::pair{1U, 0U}, std::pair{2U, 2U}, std::pair{3U, 2U},
                                           std::pair{4U, 1U}, std::pair{5U, 1U}, std::pair{6U, 0U}, std::pair{7U, 0U},
                                           std::pair{8U, 1U}, std::pair{9U, 2U}, std::pair{10U, 2U}, std::pair{11U, 2U},
                                           std::pair{12U, 0U}));

// The operation table sends the flag set.
TEST(WarningCancel, WithTheFlagClearCarriesWordZero)
{
    AdapterHost host;
    const auto adapter = host.Adapter();
    ASSERT_TRUE(adapter);
    EXPECT_EQ(As<IApplicationUsageControlEventsSink>(*adapter)->ApplicationWarningCancel(Application(), false),
              oxa::result::Ok);
    const auto sent = host.drovan->Sent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_THAT(sent[0].numbers, ElementsAre(0x90ABCDEF, 0));
}

struct AnnouncementCase
{
    const char* name;
    std::function<oxa::result_t(IApplicationUsageControlEventsSink& sink)> call;
    // The whole text of the announcing record in UTF-8, compared exactly.
    std::string record;
};

void PrintTo(const AnnouncementCase& announcement, std::ostream* out)
{
    *out << announcement.name;
}

class Announcement : public ::testing::TestWithParam<AnnouncementCase>
{
protected:
    AdapterHost m_host;
};

TEST_P(Announcement, IsOneRecordAtLevel700BeforeTheSend)
{
    const AnnouncementCase& announcement = GetParam();
    // The failing send leaves an error record of its own, and that record's place after the
    // announcement is what proves the order. The status 0x800000C5 appears in it as the signed
    // number -2147483451, while the caller gets NotFound.
    m_host.drovan->SetSendResult(NotFoundByHost);
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    EXPECT_EQ(announcement.call(*As<IApplicationUsageControlEventsSink>(*adapter)), oxa::result::NotFound);
    EXPECT_THAT(m_host.core.tracer.Records(),
                ElementsAre(TraceRecord{oxa::trace_level::Info, announcement.record},
                            TraceRecord{oxa::trace_level::Error,
                                        "wz::DrovanAdapter::SendApplicationUsageControlReport failed: -2147483451"}));
}

TEST_P(Announcement, IsLeftOutWhenLevel700IsOff)
{
    const AnnouncementCase& announcement = GetParam();
    // Info lies above Detail, so this limit drops the announcement. The send itself must not
    // depend on tracing: one message still goes out.
    m_host.core.tracer.TraceUpTo(oxa::trace_level::Detail);
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    EXPECT_EQ(announcement.call(*As<IApplicationUsageControlEventsSink>(*adapter)), oxa::result::Ok);
    EXPECT_THAT(m_host.core.tracer.Records(), ::testing::IsEmpty());
    EXPECT_EQ(m_host.drovan->Sent().size(), 1U);
}

constexpr oxa::FileTime MarchTime = UnixFileTime(March2020, 89);
// All bits set stands for a time that cannot be shown; the record then says "Invalid datetime" and
// the call still succeeds.
constexpr oxa::FileTime NoTime = oxa::FileTime::FromTicks(0xFFFFFFFFFFFFFFFF);
// Event IDs are printed in braces and instance IDs without them, though both come from CountingId.
// The digits follow the order of its bytes, not that of CountingGuid.
constexpr std::string_view EventIdText = "{00112233-4455-6677-8899-AABBCCDDEEFF}";
constexpr std::string_view InstanceText = "00112233-4455-6677-8899-AABBCCDDEEFF";

// Joins literals with the constants above, which the compiler's joining of adjacent literals
// cannot do.
std::string Text(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

// Only the started and stopped records show times; the blocked and terminate calls are given one
// that their texts leave out.
INSTANTIATE_TEST_SUITE_P(
    Records, Announcement,
    ::testing::Values(
        AnnouncementCase{
            "ApplicationStartBlocked",
            [](auto& sink) { return sink.ApplicationStartBlocked(Application(), MarchTime, 1, CountingId); },
            Text({"Send event: ApplicationStartBlocked. App id: 1311768467294899695, event id: ", EventIdText,
                  ", user: user-\xC3\xA9"})},
        AnnouncementCase{"ApplicationStarted",
                         [](auto& sink) { return sink.ApplicationStarted(Application(), MarchTime, 1, CountingId); },
                         Text({"Send event: ApplicationStarted. App id: 1311768467294899695, event id: ", EventIdText,
                               ", start time: 04.03.2020 05:06:07:89, user: user-\xC3\xA9"})},
        AnnouncementCase{
            "ApplicationWarning", [](auto& sink) { return sink.ApplicationWarning(Application(), 0, MarchTime); },
            Text({"Send event: ApplicationWarning. App id: 1311768467294899695, instanceId: ", InstanceText,
                  ", user: user-\xC3\xA9"})},
        AnnouncementCase{"ApplicationTerminate",
                         [](auto& sink) { return sink.ApplicationTerminate(Application(), MarchTime, {1}, 2); },
                         Text({"Send event: ApplicationTerminate. App id: 1311768467294899695, instanceId: ",
                               InstanceText, ", user: user-\xC3\xA9"})},
        AnnouncementCase{
            "ApplicationWarningCancel", [](auto& sink) { return sink.ApplicationWarningCancel(Application(), false); },
            Text({"Send event: ApplicationWarningCancel. App id: 1311768467294899695, instanceId: ", InstanceText,
                  ", user: user-\xC3\xA9"})},
        // Hours and days of one digit are padded, milliseconds never are.
        AnnouncementCase{
            "ApplicationStopped",
            [](auto& sink) {
                return sink.ApplicationStopped(Application(), UnixFileTime(NewYear2020, 5), NoTime, 1, 1, CountingId);
            },
            Text({"Send event: ApplicationStopped. App id: 1311768467294899695, event id: ", EventIdText,
                  ", start time: 01.01.2020 00:00:00:5, stop time: Invalid datetime, user: user-\xC3\xA9"})}),
    [](const auto& announcement) { return announcement.param.name; });

} // namespace
