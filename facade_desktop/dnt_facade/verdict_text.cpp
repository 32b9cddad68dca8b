/*
 * Writes a verdict as one line of trace text, giving each enumeration value by name and number.
 * The two name functions supply the names, and WriteNamed puts the number beside them, so a value
 * they do not know can still be told from the log.
 */
#include "facade_desktop/dnt_facade/verdict_text.h"

#include <cstdint>

namespace wz::dnt_facade {

using dnt_engine::ProcessingResult;
using dnt_engine::TrackingServiceCategory;

namespace {

template <class Enum>
void WriteNamed(oxa::tracer::RecordStream& record, std::string_view name, Enum value) noexcept
{
    // The number is written even when `name` is empty: an unknown value 9 comes out as " (9)".
    record << name << " (" << static_cast<std::uint32_t>(value) << ")";
}

} // namespace

std::string_view ResultName(ProcessingResult result) noexcept
{
    switch (result) {
    case ProcessingResult::NotDetected:
        return "NotDetected";
    case ProcessingResult::Detected:
        return "Detected";
    case ProcessingResult::Blocked:
        return "Blocked";
    case ProcessingResult::BlockFailed:
        return "BlockFailed";
    }
    // Reached by a number outside the enumeration. Without a default case, compilers can warn when
    // a new enumerator is not handled above.
    return {};
}

std::string_view CategoryName(TrackingServiceCategory category) noexcept
{
    switch (category) {
    case TrackingServiceCategory::SocialNetwork:
        return "SocialNetwork";
    case TrackingServiceCategory::WebAnalytics:
        return "WebAnalytics";
    case TrackingServiceCategory::AdAgency:
        return "AdAgency";
    case TrackingServiceCategory::WebBug:
        return "WebBug";
    }
    return {};
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, VerdictText text) noexcept
{
    const auto& verdict = text.verdict;
    const auto& service = verdict.trackingServiceInfo;
    record << "{ result: ";
    WriteNamed(record, ResultName(verdict.result), verdict.result);
    record << ", trackingServiceInfo: " << "{ name: " << service.name << ", id: " << service.id << ", category: ";
    WriteNamed(record, CategoryName(service.category), service.category);
    // The first brace closes trackingServiceInfo, the second the whole verdict.
    return record << "}" << "}";
}

} // namespace wz::dnt_facade
