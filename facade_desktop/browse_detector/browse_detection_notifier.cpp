#include "facade_desktop/browse_detector/browse_detection_notifier.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "oxa/tracer.h"

#include <algorithm>
#include <utility>

namespace wz::browse_detection {

BrowseDetectionNotifier::BrowseDetectionNotifier(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void BrowseDetectionNotifier::Initialize(oxa::string16_t url)
{
    m_url = std::move(url);
}

void BrowseDetectionNotifier::SetActive(bool active) noexcept
{
    const std::lock_guard lock(m_mutex);
    m_active = active;
}

std::optional<BrowseReport> BrowseDetectionNotifier::Report() const
{
    const std::lock_guard lock(m_mutex);
    if (!m_known || !m_active) {
        return std::nullopt;
    }
    return BrowseReport{m_url, m_categories};
}

oxa::result_t BrowseDetectionNotifier::OnResponseReceived(const url_reputation::wcc::Response& response) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::types::vector_t<std::uint32_t> categories(response.categories);
        std::sort(categories.begin(), categories.end());
        categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
        const std::lock_guard lock(m_mutex);
        m_status = response.status;
        m_categories.swap(categories);
        m_known = response.isValid;
    });
}

oxa::result_t BrowseDetectionNotifier::OnBatchResponseReceived(
    const oxa::types::vector_t<url_reputation::wcc::Response>& /*responses*/) noexcept
{
    return oxa::result::Unexpected;
}

oxa::result_t BrowseDetectionNotifier::OnRequestCancelled() noexcept
{
    return oxa::result::Ok;
}

oxa::result_t BrowseDetectionNotifier::OnRequestFailed(oxa::result_t code) noexcept
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, "Async request failed, result = ", oxa::tracer::Code{code},
                       ", url = ", m_url);
    return oxa::result::Ok;
}

} // namespace wz::browse_detection
