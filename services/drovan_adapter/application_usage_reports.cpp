// The adapter's reports of application usage control: three report events and three GUI
// messages, each announced by one record at level 700.
#include "drovan/events.h"
#include "drovan/root.h"
#include "internal/helpers/drovan/drovan_conversions.h"
#include "internal/helpers/drovan/drovan_strings.h"
#include "internal/oxa/datetime/date_time.h"
#include "internal/oxa/record_stream.h"
#include "services/drovan_adapter/drovan_adapter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace wz {
namespace {

using application_usage_control::ApplicationInfo;
using application_usage_control::ApplicationKind;
using helpers::drovan::ToDrovanFlag;
using helpers::drovan::ToUnixTime;

constexpr std::uint32_t ApplicationUsageClass = 0x80F86A1F;
constexpr MessageAddress ReportMessage{ApplicationUsageClass, 0x441E65BB};
constexpr MessageAddress GuiWarningMessage{ApplicationUsageClass, 0x9DE4E83C};

// The kinds of application that the host knows; any other is reported as UnknownKind.
constexpr ApplicationKind FirstKnownKind = 1;
constexpr ApplicationKind LastKnownKind = 11;
constexpr std::uint32_t UnknownKind = 0;

constexpr std::uint32_t StartBlockedEventCode = 1;
constexpr std::uint32_t StartedEventCode = 2;

// The one kind whose reports carry a result class of their own, whatever happened.
constexpr std::uint32_t DistinctKind = 3;
constexpr std::uint32_t DistinctKindResultClass = 2;
// The result classes of the other reports: that of a blocked start and that of a start. A stop
// reports the first after the stop event codes below, the second after any other.
constexpr std::uint32_t BlockedResultClass = 1;
constexpr std::uint32_t StartedResultClass = 3;
constexpr std::array<std::uint32_t, 2> BlockedStopEventCodes{1, 3};

// Bytes of an ID after which its text has a dash: groups of 4, 2, 2, 2 and 6 bytes.
constexpr std::array<std::size_t, 4> IdGroupEnds{4, 6, 8, 10};
constexpr std::size_t IdTextLength = 36;
constexpr std::size_t EventIdTextLength = IdTextLength + 2;

std::uint32_t ToDrovanApplicationKind(ApplicationKind kind) noexcept
{
    return kind >= FirstKnownKind && kind <= LastKnownKind ? static_cast<std::uint32_t>(kind) : UnknownKind;
}

std::uint32_t ToStopEventCode(std::uint32_t stopReason) noexcept
{
    switch (stopReason) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    default:
        return 4;
    }
}

std::uint32_t ToTerminationClass(std::uint32_t reason) noexcept
{
    switch (reason) {
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
        return 2;
    case 4:
    case 5:
    case 8:
        return 1;
    default:
        return 0;
    }
}

// The 16 bytes in order as upper-case hexadecimal digits, in groups joined by "-".
std::array<char, IdTextLength> FormatId(const oxa::uuid_t& id) noexcept
{
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::array<char, IdTextLength> text{};
    std::size_t written = 0;
    for (std::size_t index = 0; index < id.size(); ++index) {
        if (std::find(IdGroupEnds.begin(), IdGroupEnds.end(), index) != IdGroupEnds.end()) {
            text[written++] = '-';
        }
        text[written++] = Digits[id[index] >> 4U];
        text[written++] = Digits[id[index] & 0xFU];
    }
    return text;
}

// The instance ID's text as the GUI messages carry it: 16-bit and NUL-terminated.
std::array<char16_t, IdTextLength + 1> FormatInstanceId(const oxa::uuid_t& id) noexcept
{
    const auto text = FormatId(id);
    std::array<char16_t, IdTextLength + 1> wide{};
    std::copy(text.begin(), text.end(), wide.begin());
    return wide;
}

std::array<char, EventIdTextLength> FormatEventId(const oxa::uuid_t& id) noexcept
{
    const auto text = FormatId(id);
    std::array<char, EventIdTextLength> braced{};
    braced.front() = '{';
    std::copy(text.begin(), text.end(), braced.begin() + 1);
    braced.back() = '}';
    return braced;
}

template <std::size_t Length>
std::string_view View(const std::array<char, Length>& text) noexcept
{
    return {text.data(), text.size()};
}

// A FILETIME in a trace record: UTC "dd.mm.yyyy hh:mm:ss:" and the milliseconds unpadded.
struct FormatTraceTime
{
    oxa::FileTime time;
};

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, FormatTraceTime traced) noexcept
{
    using oxa::tracer::Fill;
    using oxa::tracer::Width;
    const std::uint64_t ticks = traced.time.Ticks();
    // Up to the calendar's end the conversion cannot fail. The time with all bits set, which
    // stands for no time at all, lies past it.
    if (ticks > oxa::datetime::MaxFileTime) {
        return record << "Invalid datetime";
    }
    oxa::datetime::SystemTime fields;
    oxa::datetime::FileTimeToSystemTime(oxa::datetime::DateTime{ticks}, fields);
    const auto twoDigits = [&](std::uint16_t value) -> oxa::tracer::RecordStream& {
        return record << Width{2} << std::uint32_t{value};
    };
    record << Fill{'0'};
    twoDigits(fields.day) << ".";
    twoDigits(fields.month) << "." << Width{4} << std::uint32_t{fields.year} << " ";
    twoDigits(fields.hour) << ":";
    twoDigits(fields.minute) << ":";
    twoDigits(fields.second) << ":" << Fill{' '};
    const auto milliseconds = static_cast<std::uint32_t>(ticks / oxa::datetime::TicksPerMillisecond % 1000);
    return record << milliseconds;
}

void ConvertCategoryIds(const oxa::types::vector_t<oxa::uuid_t>& ids,
                        ::drovan::cDrList<::drovan::cAppControlAppCategoryId>& categories)
{
    // A report without one of its categories would tell the host something else.
    if (const ::drovan::error_t code = categories.AppendEach(
            ids, [](::drovan::cAppControlAppCategoryId& category, const oxa::uuid_t& id) { category.categoryId = id; });
        ::drovan::Failed(code)) {
        ::drovan::ThrowFailure(code);
    }
}

// A report event with what every report takes from the application.
::drovan::cAppControlReportEvent NewReport(const ApplicationInfo& application, ApplicationKind kind,
                                           const oxa::uuid_t& eventId)
{
    ::drovan::cAppControlReportEvent report;
    report.user = helpers::drovan::ToDrovanString(application.user);
    report.applicationId = application.applicationId;
    report.fileHash.digest = application.fileMd5;
    report.applicationKind = ToDrovanApplicationKind(kind);
    report.eventId = helpers::drovan::ToGuid(eventId);
    ConvertCategoryIds(application.categoryIds, report.categories);
    return report;
}

std::uint32_t ResultClassOf(const ::drovan::cAppControlReportEvent& report, std::uint32_t otherwise) noexcept
{
    return report.applicationKind == DistinctKind ? DistinctKindResultClass : otherwise;
}

::drovan::cFileHashMD5 FileHash(const ApplicationInfo& application) noexcept
{
    ::drovan::cFileHashMD5 hash;
    hash.digest = application.fileMd5;
    return hash;
}

// The GUI messages carry only the low word of the application ID.
std::uint32_t ApplicationIdLow(const ApplicationInfo& application) noexcept
{
    return static_cast<std::uint32_t>(application.applicationId);
}

// The record of a GUI message: its first piece, then the application.
void TraceGuiEvent(oxa::ITracer* tracer, const char* event, const ApplicationInfo& application)
{
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, event, " App id: ", application.applicationId,
                       ", instanceId: ", View(FormatId(application.instanceId)), ", user: ", application.user);
}

} // namespace

template <class Build>
oxa::result_t DrovanAdapter::SendApplicationUsageControlReport(bool guiWarning, Build&& build) const noexcept
{
    return Report("wz::DrovanAdapter::SendApplicationUsageControlReport",
                  guiWarning ? GuiWarningMessage : ReportMessage, std::forward<Build>(build));
}

oxa::result_t DrovanAdapter::ApplicationStartBlocked(const ApplicationInfo& application, oxa::FileTime time,
                                                     ApplicationKind kind, const oxa::uuid_t& eventId) noexcept
{
    return SendApplicationUsageControlReport(false, [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Send event: ApplicationStartBlocked.",
                           " App id: ", application.applicationId, ", event id: ", View(FormatEventId(eventId)),
                           ", user: ", application.user);
        auto report = NewReport(application, kind, eventId);
        report.startTime = ToUnixTime(time);
        report.endTime = report.startTime;
        report.eventCode = StartBlockedEventCode;
        report.resultClass = ResultClassOf(report, BlockedResultClass);
        return report;
    });
}

oxa::result_t DrovanAdapter::ApplicationStarted(const ApplicationInfo& application, oxa::FileTime start,
                                                ApplicationKind kind, const oxa::uuid_t& eventId) noexcept
{
    return SendApplicationUsageControlReport(false, [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Send event: ApplicationStarted.",
                           " App id: ", application.applicationId, ", event id: ", View(FormatEventId(eventId)),
                           ", start time: ", FormatTraceTime{start}, ", user: ", application.user);
        auto report = NewReport(application, kind, eventId);
        report.startTime = ToUnixTime(start);
        report.eventCode = StartedEventCode;
        report.resultClass = ResultClassOf(report, StartedResultClass);
        return report;
    });
}

oxa::result_t DrovanAdapter::ApplicationWarning(const ApplicationInfo& application, std::uint32_t /*value*/,
                                                oxa::FileTime time) noexcept
{
    return SendApplicationUsageControlReport(true, [&] {
        TraceGuiEvent(Tracer(), "Send event: ApplicationWarning.", application);
        return ::drovan::cAppCloseGuiWarning(application.user.c_str(), FormatInstanceId(application.instanceId).data(),
                                             ApplicationIdLow(application), FileHash(application), ToUnixTime(time));
    });
}

oxa::result_t DrovanAdapter::ApplicationTerminate(const ApplicationInfo& application, oxa::FileTime time,
                                                  const oxa::types::vector_t<std::uint32_t>& values,
                                                  std::uint32_t reason) noexcept
{
    return SendApplicationUsageControlReport(true, [&] {
        TraceGuiEvent(Tracer(), "Send event: ApplicationTerminate.", application);
        return ::drovan::cAppTerminateGuiMessage(
            application.user.c_str(), FormatInstanceId(application.instanceId).data(), ApplicationIdLow(application),
            FileHash(application), ToUnixTime(time), std::span<const std::uint32_t>(values.data(), values.size()),
            ToTerminationClass(reason));
    });
}

oxa::result_t DrovanAdapter::ApplicationWarningCancel(const ApplicationInfo& application, bool flag) noexcept
{
    return SendApplicationUsageControlReport(true, [&] {
        TraceGuiEvent(Tracer(), "Send event: ApplicationWarningCancel.", application);
        return ::drovan::cQuitAppCloseGuiWarning(
            application.user.c_str(), FormatInstanceId(application.instanceId).data(), ApplicationIdLow(application),
            FileHash(application), ToDrovanFlag(flag));
    });
}

oxa::result_t DrovanAdapter::ApplicationStopped(const ApplicationInfo& application, oxa::FileTime start,
                                                oxa::FileTime stop, std::uint32_t stopReason, ApplicationKind kind,
                                                const oxa::uuid_t& eventId) noexcept
{
    return SendApplicationUsageControlReport(false, [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Send event: ApplicationStopped.",
                           " App id: ", application.applicationId, ", event id: ", View(FormatEventId(eventId)),
                           ", start time: ", FormatTraceTime{start}, ", stop time: ", FormatTraceTime{stop},
                           ", user: ", application.user);
        auto report = NewReport(application, kind, eventId);
        report.startTime = ToUnixTime(start);
        report.endTime = ToUnixTime(stop);
        report.eventCode = ToStopEventCode(stopReason);
        report.duration = report.endTime - report.startTime;
        const bool blocked = std::find(BlockedStopEventCodes.begin(), BlockedStopEventCodes.end(), report.eventCode) !=
                             BlockedStopEventCodes.end();
        report.resultClass = ResultClassOf(report, blocked ? BlockedResultClass : StartedResultClass);
        return report;
    });
}

} // namespace wz
