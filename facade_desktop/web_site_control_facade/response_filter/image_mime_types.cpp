#include "facade_desktop/web_site_control_facade/response_filter/image_mime_types.h"

#include "internal/helpers/text/case_conversion.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace wz::web_site_control {
namespace {

constexpr std::array<std::string_view, 9> ImageMimeTypes{
    "image/gif",
    "image/jpeg",
    "image/pjpeg",
    "image/png",
    "image/svg+xml",
    "image/tiff",
    "image/vnd.microsoft.icon",
    "image/vnd.wap.wbmp",
    "image/webp",
};

} // namespace

bool IsImageMimeType(const oxa::string8_t& mediaType)
{
    const oxa::string8_t wanted = wz::helpers::ToUpper(mediaType);
    return std::any_of(ImageMimeTypes.begin(), ImageMimeTypes.end(), [&](std::string_view type) {
        return wz::helpers::ToUpper(oxa::string8_t(type)).view() == wanted.view();
    });
}

} // namespace wz::web_site_control
