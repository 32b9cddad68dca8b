#include "facade_desktop/browse_detector/detection_dispatcher.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace wz::browse_detection {

DetectionDispatcher::DetectionDispatcher(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t DetectionDispatcher::OnBrowse(const oxa::string16_t& url,
                                            const oxa::types::vector_t<std::uint32_t>& categories) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // The copy holds its own references: a sink that goes meanwhile still gets this report.
        std::vector<Registration> registered;
        {
            const std::lock_guard lock(m_mutex);
            registered.reserve(m_registrations.size());
            for (const auto& entry : m_registrations) {
                registered.push_back(entry.second);
            }
        }
        for (const Registration& registration : registered) {
            if (registration.filter.empty()) {
                static_cast<void>(
                    oxa::AtBoundary(Tracer(), [&] { oxa::CheckResult(registration.sink->OnBrowse(url, categories)); }));
                continue;
            }
            static_cast<void>(oxa::AtBoundary(Tracer(), [&] {
                oxa::types::vector_t<std::uint32_t> common;
                std::set_intersection(categories.begin(), categories.end(), registration.filter.begin(),
                                      registration.filter.end(), std::back_inserter(common));
                if (!common.empty()) {
                    oxa::CheckResult(registration.sink->OnBrowse(url, common));
                }
            }));
        }
    });
}

oxa::result_t DetectionDispatcher::Register(const oxa::types::vector_t<std::uint32_t>& categories,
                                            IBrowseDetectionSink* sink, bool* first) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(sink != nullptr && first != nullptr);
        Registration registration{oxa::objptr_t<IBrowseDetectionSink>(sink),
                                  std::vector<std::uint32_t>(categories.begin(), categories.end())};
        std::sort(registration.filter.begin(), registration.filter.end());
        const std::lock_guard lock(m_mutex);
        *first = m_registrations.empty();
        m_registrations.try_emplace(sink, std::move(registration));
    });
}

oxa::result_t DetectionDispatcher::Unregister(IBrowseDetectionSink* sink, bool* last) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(sink != nullptr && last != nullptr);
        // The sink may go with its reference: released after the lock.
        std::optional<Registration> removed;
        const std::lock_guard lock(m_mutex);
        const auto found = m_registrations.find(sink);
        if (found == m_registrations.end()) {
            return;
        }
        removed = std::move(found->second);
        m_registrations.erase(found);
        *last = m_registrations.empty();
    });
}

} // namespace wz::browse_detection
