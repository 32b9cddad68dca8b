#include "facade_desktop/common/http/extract_header_field.h"

#include "internal/oxa/exception.h"
#include "oxa/result.h"

#include <utility>

namespace wz::helpers {

oxa::string8_t ExtractHeaderField(const oxa::string8_t& name,
                                  oxa::objptr_t<traffic_processing::protocollers::http::IMessageHeader> header)
{
    const auto held = std::move(header);
    // A session that answered success without its header has none.
    oxa::CheckResult(held ? oxa::result::Ok : oxa::result::NotFound);
    oxa::string8_t value;
    const oxa::result_t code = held->GetField(name, &value);
    if (code == oxa::result::NotFound) {
        return {};
    }
    oxa::Check(oxa::Succeeded(code));
    return value;
}

} // namespace wz::helpers
