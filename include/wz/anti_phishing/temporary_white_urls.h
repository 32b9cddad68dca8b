// The URLs whose phishing verdict the user overrode, by refusing the approval or by following the
// block page's link: each passes the anti-phishing analyzers until it falls out. The host creates
// the list through its class ID and publishes it, so that every anti-phishing component shares
// one. It holds the 100 most recently used URLs, compared byte for byte, in memory only. Any
// thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing {

inline constexpr oxa::clsid_t TemporaryWhiteUrlsClassId = 0x94C6AA18;

struct TemporaryWhiteUrlEntry
{
    // The source of the verdict that was overridden.
    anti_phishing_facade::DetectSource detectSource = anti_phishing_facade::DetectSource::None;
    // Handed back as it was stored.
    oxa::string16_t attackTargetUrl;

    friend bool operator==(const TemporaryWhiteUrlEntry&, const TemporaryWhiteUrlEntry&) = default;
};

struct ITemporaryWhiteUrls : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xCC8E86C0;

    // Slot 3: 0 with the entry when `url` is listed; 0x8000004C, entry untouched, when it is not.
    virtual oxa::result_t Contains(const oxa::string8_t& url, TemporaryWhiteUrlEntry* entry) noexcept = 0;
    // Slot 4: lists `url` first, or refreshes it, with `entry`.
    virtual oxa::result_t Add(const oxa::string8_t& url, const TemporaryWhiteUrlEntry& entry) noexcept = 0;
};

} // namespace wz::anti_phishing

namespace wz::anti_phishing_facade {

// The white list's primary interface, for hosts that add a URL the database found.
struct IAntiPhishingFacadeManager : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xF1288D43;

    // Slot 3: lists `url` with the source Database; `reserved` is not read.
    virtual oxa::result_t AddUrl(std::uint32_t reserved, const oxa::string8_t& url) noexcept = 0;
};

} // namespace wz::anti_phishing_facade
