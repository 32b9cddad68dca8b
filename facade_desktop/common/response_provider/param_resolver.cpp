#include "facade_desktop/common/response_provider/param_resolver.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/datetime/date_time.h"
#include "internal/oxa/exception.h"
#include "internal/platform/clock.h"

#include <cstdint>
#include <string_view>

namespace wz::response_provider {
namespace {

constexpr std::u16string_view TimestampName = u"Timestamp";
constexpr std::uint16_t Radix = 10;

// A number below 100 right-aligned in two characters, padded with a blank.
void AppendPadded(oxa::string16_t& text, std::uint16_t number)
{
    const auto tens = static_cast<std::uint16_t>(number / Radix);
    text += tens == 0 ? u' ' : static_cast<char16_t>(u'0' + tens);
    text += static_cast<char16_t>(u'0' + number % Radix);
}

oxa::string16_t LocalTimeOfDay()
{
    oxa::datetime::SystemTime local;
    bool daylight = false;
    oxa::datetime::UtcToLocal(oxa::datetime::DateTime{oxa::platform::SystemTime()}, local, daylight);
    oxa::string16_t text;
    AppendPadded(text, local.hour);
    text += u':';
    AppendPadded(text, local.minute);
    text += u':';
    AppendPadded(text, local.second);
    return text;
}

} // namespace

ParamResolver::ParamResolver(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t ParamResolver::ResolveParam(const oxa::string16_t& name, oxa::string16_t* value) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(value != nullptr);
        *value = name.view() == TimestampName ? LocalTimeOfDay() : name;
    });
}

} // namespace wz::response_provider
