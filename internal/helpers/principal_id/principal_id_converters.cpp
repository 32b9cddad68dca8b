#include "internal/helpers/principal_id/principal_id_converters.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/platform/sid.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wz::helpers {

oxa::result_t ConvertStringToSid(const oxa::string16_t& text, SidBytes& sid) noexcept
{
    return oxa::AtBoundarySilently([&] {
        std::vector<std::uint8_t> bytes;
        if (const auto code = oxa::platform::StringToSid(text.view(), bytes); oxa::Failed(code)) {
            return code;
        }
        sid.resize(static_cast<SidBytes::size_type>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), sid.begin());
        return oxa::result::Ok;
    });
}

SidBytes ConvertStringToSid(const oxa::string16_t& text)
{
    SidBytes sid;
    oxa::CheckResult(ConvertStringToSid(text, sid));
    return sid;
}

oxa::result_t ConvertSidToString(const SidBytes& sid, oxa::string16_t& text) noexcept
{
    return oxa::AtBoundarySilently([&] {
        std::u16string converted;
        if (const auto code = oxa::platform::SidToString(std::span(sid.data(), sid.size()), converted);
            oxa::Failed(code)) {
            return code;
        }
        text.assign(converted.begin(), converted.end());
        return oxa::result::Ok;
    });
}

oxa::string16_t ConvertSidToString(const SidBytes& sid)
{
    oxa::string16_t text;
    oxa::CheckResult(ConvertSidToString(sid, text));
    return text;
}

} // namespace wz::helpers
