#include "facade_desktop/anti_banner/facade/verdict_text.h"

#include <cstdint>

namespace wz::anti_banner_facade {
namespace {

constexpr const char* UnknownName = "<unknown> - ";

template <class Enum>
void WriteName(oxa::tracer::RecordStream& record, std::string_view name, Enum value) noexcept
{
    if (name.empty()) {
        record << UnknownName << static_cast<std::uint32_t>(value);
    } else {
        record << name;
    }
}

} // namespace

std::string_view SourceName(VerdictSource source) noexcept
{
    switch (source) {
    case VerdictSource::Undefined:
        return "Undefined";
    case VerdictSource::UserLists:
        return "UserLists";
    case VerdictSource::DataBase:
        return "DataBase";
    }
    return {};
}

std::string_view ReasonName(VerdictReason reason) noexcept
{
    switch (reason) {
    case VerdictReason::Undefined:
        return "Undefined";
    case VerdictReason::WhiteDomain:
        return "WhiteDomain";
    case VerdictReason::WhiteWebPage:
        return "WhiteWebPage";
    case VerdictReason::PartnerWebPage:
        return "PartnerWebPage";
    case VerdictReason::WhiteRequestUrl:
        return "WhiteRequestUrl";
    case VerdictReason::BlackRequestUrl:
        return "BlackRequestUrl";
    }
    return {};
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, VerdictText text) noexcept
{
    record << "{source: ";
    WriteName(record, SourceName(text.verdict.source), text.verdict.source);
    record << ", reason: ";
    WriteName(record, ReasonName(text.verdict.reason), text.verdict.reason);
    return record << "}";
}

} // namespace wz::anti_banner_facade
