#include "facade_desktop/categorization/validators/validators.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <utility>

namespace wz::categorization {
namespace {

// The host's mode for the URLs that categorization looks up and keeps.
constexpr std::uint32_t LookupMode = 0;

} // namespace

Validators::Validators(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t Validators::FinalConstruct()
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer;
        if (const oxa::result_t code =
                Locator()->GetService(app_core::IUrlTextNormalizer::Iid, 0, normalizer.ReceiveObject());
            oxa::Failed(code)) {
            // A failed lookup hands out no reference, whatever it left in the pointer.
            normalizer.Detach();
            throw oxa::CheckResultFailedException(code);
        }
        oxa::Check(static_cast<bool>(normalizer));
        m_normalizer = std::move(normalizer);
    });
}

oxa::result_t Validators::ValidateUrl(const oxa::string16_t& url, bool* valid) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(valid != nullptr);
        // Surrogate pairs joined, as the categorizer hands URLs to the normalizer.
        const oxa::string8_t text = wz::helpers::text::ToUtf8(url);
        const std::uint32_t mode = LookupMode;
        oxa::string8_t normalized;
        const oxa::result_t code = m_normalizer->Normalize(text, &mode, &normalized);
        if (oxa::Failed(code)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "URL normalization has failed. Error code: ", code,
                               ", URL: ", url);
        }
        *valid = oxa::Succeeded(code);
    });
}

} // namespace wz::categorization
