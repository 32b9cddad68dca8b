// The host's cloud URL-information service, as its one client in the module (the statistics
// client) uses it: lookups of several URLs at once, from the cloud with a time-out, from the
// service's cache, or asynchronously with a callback. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace pnx::qmr4urls {

struct UrlAttribute
{
    std::uint32_t id = 0;
    oxa::bytes_t value;
};

// One URL of a lookup, or the page the URLs were found on. The module sends no attributes.
struct UrlRequest
{
    oxa::string8_t url;
    oxa::types::vector_t<UrlAttribute> attributes;
};

// The verdicts the module knows.
namespace verdict {
inline constexpr std::uint8_t Unknown = 0;
inline constexpr std::uint8_t Good = 1;
inline constexpr std::uint8_t Bad = 2;
} // namespace verdict

// The service's answer for one URL.
struct UrlInfo
{
    std::uint8_t verdict = verdict::Unknown;
    oxa::types::vector_t<std::uint16_t> categories;
    std::uint8_t cachePolicy = 0;
    std::uint32_t ttl = 0;
    // Non-zero: the service has no answer for this URL.
    std::uint8_t pnxError = 0;
    // Non-zero: phishing (the service's own spelling).
    std::uint8_t fishing = 0;
    // Non-zero: malware.
    std::uint8_t malware = 0;
};

using UrlRequests = oxa::types::vector_t<UrlRequest>;
using UrlInfos = oxa::types::vector_t<UrlInfo>;

// Told once how an asynchronous lookup ended.
struct IUrlInfoAsyncCallback : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xCC6E7305;

    // Slot 3: `result` 0 means `answers` holds one item per URL asked, in request order; any other
    // value means the lookup failed and `answers` is not to be read.
    virtual oxa::result_t HandleResult(oxa::result_t result, const UrlInfos& answers) noexcept = 0;
};

struct IUrlInfoService : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xBB0E6A76;

    // Slot 3: asks the cloud, waiting at most `timeoutMs`. 0 fills `answers` with one item per URL
    // in request order; a failure leaves nothing usable.
    virtual oxa::result_t GetUrlsInfo(const UrlRequest& parent, const UrlRequests& urls, std::uint32_t timeoutMs,
                                      UrlInfos* answers) noexcept = 0;
    // Slot 4: the same from the service's cache alone; an item with `pnxError` set means the cache
    // holds nothing for that URL.
    virtual oxa::result_t GetUrlsInfoFromCache(const UrlRequest& parent, const UrlRequests& urls,
                                               UrlInfos* answers) noexcept = 0;
    // Slot 5: starts a lookup. 0 means the service keeps a reference to `callback` and calls its
    // HandleResult once, later, on its own thread; a failure means it will never call it.
    virtual oxa::result_t GetUrlsInfoAsync(const UrlRequest& parent, const UrlRequests& urls,
                                           IUrlInfoAsyncCallback* callback) noexcept = 0;
    // Slot 6: cancels the lookup of `callback`. The service may still call HandleResult after it.
    virtual oxa::result_t Cancel(IUrlInfoAsyncCallback* callback) noexcept = 0;
};

} // namespace pnx::qmr4urls
