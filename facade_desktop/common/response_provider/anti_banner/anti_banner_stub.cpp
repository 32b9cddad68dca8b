#include "facade_desktop/common/response_provider/anti_banner/anti_banner_stub.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <algorithm>
#include <array>
#include <locale>
#include <string_view>

namespace wz::anti_banner_facade {
namespace {

// An uncompressed SWF of one empty frame: a background colour, an action list that only ends, a
// frame and the end tag.
constexpr std::array<unsigned char, 37> FlashStub{
    0x46, 0x57, 0x53, 0x01, 0x25, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x0C,
    0x01, 0x00, 0x43, 0x02, 0xEC, 0xE9, 0xD8, 0x3F, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};
// A GIF89a of one pixel in colour 0, which the graphic control extension makes transparent.
constexpr std::array<unsigned char, 43> ImageStub{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                                  0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                                  0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                                  0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

constexpr std::u16string_view FlashExtension = u".SWF";
constexpr std::u16string_view ScriptExtension = u".JS";

// Anywhere in the URL, query and fragment included. Case follows the character classification of
// the process's global locale, as the host set it, as every other case-blind test of the module
// does.
bool Contains(const oxa::string16_t& url, std::u16string_view upperCased)
{
    const std::locale global;
    const auto& classification = std::use_facet<std::ctype<wchar_t>>(global);
    return std::search(url.begin(), url.end(), upperCased.begin(), upperCased.end(),
                       [&](char16_t left, char16_t right) {
                           return classification.toupper(static_cast<wchar_t>(left)) == static_cast<wchar_t>(right);
                       }) != url.end();
}

template <std::size_t Size>
void Assign(oxa::bytes_t& body, const std::array<unsigned char, Size>& stub)
{
    body.append(stub.begin(), stub.end());
}

} // namespace

ResponseProvider::ResponseProvider(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t ResponseProvider::GetResponse(const oxa::string16_t& url, const Verdict* /*verdict*/, oxa::bytes_t* body,
                                            oxa::string8_t* contentType) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(body != nullptr && contentType != nullptr);
        body->clear();
        contentType->clear();
        if (Contains(url, FlashExtension)) {
            Assign(*body, FlashStub);
            *contentType = "application/x-shockwave-flash";
        } else if (Contains(url, ScriptExtension)) {
            *contentType = "text/javascript";
        } else {
            Assign(*body, ImageStub);
            *contentType = "image/gif";
        }
    });
}

} // namespace wz::anti_banner_facade
