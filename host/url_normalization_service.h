// The host's URL normalization service (0xABA741BB): URLs and masks in the form of the text
// normalizer's mode 2, whatever the flags. It adds no scheme, and '*' and "**" stay as they are,
// so that an ordinary request URL comes back unchanged. Failures are the text normalizer's; a
// null pointer is 0x80000046 and a mask relative to a base URL (`base` not "") 0x80000042. Any
// thread.
#pragma once

#include "app_core/url_normalization_service.h"
#include "host/host_object.h"
#include "host/kept_records.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace wz::host {

class UrlNormalizationService final : public HostObject<app_core::IUrlNormalizationService>
{
public:
    oxa::result_t NormalizeUrl(const oxa::string8_t& url, std::uint32_t* state, std::uint32_t flags,
                               oxa::string8_t* normalized) noexcept override;
    oxa::result_t NormalizeMask(const oxa::string8_t& mask, const char* base, std::uint32_t* state, std::uint32_t flags,
                                oxa::string8_t* normalized) noexcept override;

    // How often NormalizeUrl was called.
    std::uint32_t NormalizeUrlCalls() const noexcept
    {
        return m_normalizeUrlCalls.load();
    }
    // Whether the mode words are kept for NormalizeUrlModes: at first they are.
    void KeepRecords(bool keep) noexcept
    {
        m_normalizeUrlModes.Keep(keep);
    }
    // The mode word that each NormalizeUrl call with one was given, in order.
    std::vector<std::uint32_t> NormalizeUrlModes() const;

private:
    std::atomic<std::uint32_t> m_normalizeUrlCalls{0};
    KeptRecords<std::uint32_t> m_normalizeUrlModes;
};

} // namespace wz::host
