#include "facade_desktop/categorization/cloud/url_normalizer.h"

#include "app_core/url_normalization_service.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

#include <cstdint>
#include <memory>

namespace wz::helpers::url_normalizer {
namespace {

// The mode word with which the cloud's category lookups have always asked the service.
constexpr std::uint32_t CloudLookupState = 1;

class UrlNormalizer final : public IUrlNormalizer
{
public:
    explicit UrlNormalizer(oxa::IServiceLocator* locator)
        : m_service(oxa::GetInterface<app_core::IUrlNormalizationService>(locator))
    {}

    oxa::string16_t Normalize(const oxa::string16_t& url) override
    {
        // The host's URL services read their text unit by unit.
        return Normalize(text::Utf16ToUtf8(url));
    }

    oxa::string16_t Normalize(const oxa::string8_t& url) override
    {
        std::uint32_t state = CloudLookupState;
        oxa::string8_t normalized;
        oxa::CheckResult(m_service->NormalizeUrl(url, &state, app_core::CanonicalUrlForm, &normalized));
        return text::Utf8ToUtf16(normalized);
    }

private:
    const oxa::objptr_t<app_core::IUrlNormalizationService> m_service;
};

} // namespace

std::unique_ptr<IUrlNormalizer> CreateUrlNormalizer(oxa::IServiceLocator* locator)
{
    return std::make_unique<UrlNormalizer>(locator);
}

} // namespace wz::helpers::url_normalizer
