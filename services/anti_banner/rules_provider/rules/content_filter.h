// The request kinds a URL rule applies to, and to which side of a page it looks. The low twelve
// bits of a mask are request types; the high four are page-level exception kinds.
#pragma once

#include <cstdint>
#include <string>

namespace wz::anti_banner::rule_processing {

using ContentMask = std::uint16_t;

enum ContentFilter : ContentMask
{
    Script = 0x0001,
    Stylesheet = 0x0002,
    ObjectSubrequest = 0x0004,
    Image = 0x0008,
    Object = 0x0010,
    Subdocument = 0x0020,
    XmlHttpRequest = 0x0040,
    Media = 0x0080,
    Font = 0x0100,
    Ping = 0x0200,
    Popup = 0x0400,
    Other = 0x0800,
    Document = 0x1000,
    ElementHide = 0x2000,
    GenericHide = 0x4000,
    GenericBlock = 0x8000,
};

// Every request type but Popup: the mask of a rule without type options.
inline constexpr ContentMask DefaultContentMask = 0x0BFF;
inline constexpr ContentMask RequestTypeMask = 0x0FFF;
inline constexpr ContentMask PageLevelMask = 0xF000;
// What the engine can tell apart: ObjectSubrequest, Object, Subdocument, Ping and Popup never reach
// it as a request kind, so rules limited to them are skipped.
inline constexpr ContentMask SupportedContentMask = 0xF9CB;

enum class DestinationType : std::uint8_t
{
    AllRequests = 0,
    SameHostRequests = 1,
    ThirdPartyRequests = 2,
};

// "Script,Image" for the bits of `mask` from the lowest up; "None" for 0.
std::string ContentFilterNames(ContentMask mask);
// The name of one bit, as ContentFilterNames writes it; "None" for a mask of no bit or of more.
const char* ContentFilterName(ContentMask bit) noexcept;
const char* DestinationTypeName(DestinationType destination) noexcept;

} // namespace wz::anti_banner::rule_processing
