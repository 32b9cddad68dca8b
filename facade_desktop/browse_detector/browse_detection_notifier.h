// One web session as the browse detector follows it: its URL, whether its tab is at the front,
// and the cloud's answer about its categories, which arrives once on the cloud's thread, or
// inside the lookup's start when the cache answers. The session is worth reporting once its answer
// is in, the cloud knows the URL, and the session is active. A failed lookup is traced and leaves
// the session unreported for good. The URL is set before the lookup starts and never changes; the
// rest is guarded by the notifier's own lock, which is taken last. Any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace wz::browse_detection {

// What one session tells the sinks.
struct BrowseReport
{
    oxa::string16_t url;
    // Ascending, each once.
    oxa::types::vector_t<std::uint32_t> categories;
};

class BrowseDetectionNotifier : public url_reputation::wcc::IResponseNotifier,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<url_reputation::wcc::IResponseNotifier>;

    explicit BrowseDetectionNotifier(oxa::IServiceLocator* locator);

    // Called once, by its maker, before the lookup starts.
    void Initialize(oxa::string16_t url);

    const oxa::string16_t& Url() const noexcept
    {
        return m_url;
    }
    void SetActive(bool active) noexcept;
    // The session's report, when it is worth one.
    std::optional<BrowseReport> Report() const;

    // A later answer replaces an earlier one.
    oxa::result_t OnResponseReceived(const url_reputation::wcc::Response& response) noexcept override;
    // A lookup of one URL has no batch answer: 0x80000040.
    oxa::result_t
    OnBatchResponseReceived(const oxa::types::vector_t<url_reputation::wcc::Response>& responses) noexcept override;
    oxa::result_t OnRequestCancelled() noexcept override;
    oxa::result_t OnRequestFailed(oxa::result_t code) noexcept override;

private:
    oxa::string16_t m_url;
    mutable std::mutex m_mutex;
    // Kept as the cloud said it; nothing reads it.
    url_reputation::wcc::Status m_status = url_reputation::wcc::Status::Uncategorized;
    oxa::types::vector_t<std::uint32_t> m_categories;
    bool m_known = false;
    bool m_active = false;
};

using BrowseDetectionNotifierObject = oxa::Object<BrowseDetectionNotifier, oxa::LocatorObjectFactory>;

} // namespace wz::browse_detection
