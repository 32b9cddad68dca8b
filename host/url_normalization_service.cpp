#include "host/url_normalization_service.h"

#include "host/host_call_faults.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/boundary.h"

namespace wz::host {

namespace {

// The text normalizer's canonical form, in which masks and the URLs asked about meet; it keeps
// the letters of path, query and fragment as they are.
constexpr std::uint32_t CanonicalMode = 2;

oxa::result_t ToCanonicalForm(const oxa::string8_t& text, oxa::string8_t* normalized) noexcept
{
    UrlTextNormalizer normalizer;
    return normalizer.Normalize(text, &CanonicalMode, normalized);
}

} // namespace

oxa::result_t UrlNormalizationService::NormalizeUrl(const oxa::string8_t& url, std::uint32_t* state,
                                                    std::uint32_t /*flags*/, oxa::string8_t* normalized) noexcept
{
    ++m_normalizeUrlCalls;
    if (state == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        m_normalizeUrlModes.Add(*state);
        return ToCanonicalForm(url, normalized);
    });
}

std::vector<std::uint32_t> UrlNormalizationService::NormalizeUrlModes() const
{
    return m_normalizeUrlModes.All();
}

oxa::result_t UrlNormalizationService::NormalizeMask(const oxa::string8_t& mask, const char* base, std::uint32_t* state,
                                                     std::uint32_t /*flags*/, oxa::string8_t* normalized) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    if (base == nullptr || state == nullptr) {
        return oxa::result::InvalidArgument;
    }
    // Masks relative to a page are no part of this host: nobody it serves writes them.
    if (*base != '\0') {
        return oxa::result::NotSupported;
    }
    return ToCanonicalForm(mask, normalized);
}

} // namespace wz::host
