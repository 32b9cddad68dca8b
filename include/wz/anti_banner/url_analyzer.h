// The filter lists' verdict on one request seen on one page. The rules provider factory hands out
// an analyzer per client (rules_provider_factory.h); every analyzer reads the rules in force at
// the moment of each call, so a committed update is seen by the next call. Any thread.
#pragma once

#include "oxa/object.h"

#include <cstdint>

namespace wz::anti_banner {

enum class UrlVerdict : std::uint32_t
{
    NotFound = 1,
    FoundInBlackList = 2,
    FoundInWhiteList = 3,
    // The page has a "document" exception.
    BelongsToWhitePage = 4,
    // The page is a partner site.
    BelongsToPartnerPage = 5,
};

// What a request fetches, from its own Content-Type.
enum class ContentType : std::uint32_t
{
    Unknown = 0,
    Script = 1,
    Stylesheet = 2,
    Image = 3,
    Media = 4,
    Font = 5,
};

enum class RequestType : std::uint32_t
{
    Default = 0,
    XmlHttpRequest = 1,
};

struct IUrlAnalyzer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xEB9095AE;

    // Slot 3: the verdict on `url` requested by the page `currentPageUrl` (null or empty: the
    // request stands alone and is its own page). Both are NUL-terminated and already normalized:
    // the rules compare bytes, in the lower case in which they are stored. A failure leaves
    // `verdict` alone.
    virtual oxa::result_t AnalyzeUrl(const char* url, const char* currentPageUrl, ContentType contentType,
                                     RequestType requestType, UrlVerdict* verdict) noexcept = 0;
};

} // namespace wz::anti_banner
