/*
 * Keeps what the module reports as records that own their text, and answers each report with a
 * result. White-list changes arrive through a sink that GetSink hands out or, when a failure is
 * set, refuses.
 */
#include "host/anti_banner_sinks.h"

#include "internal/oxa/boundary.h"

namespace wz::host {

oxa::result_t TrafficBlockEvents::PublishTrafficEvent(const wz::anti_banner::TrafficBlockEvent& event) noexcept
{
    return KeepAndAnswer([&] {
        return TrafficEventRecord{std::u16string(event.url.view()), std::u16string(event.referer.view()), event.blocked,
                                  event.processId, event.reason};
    });
}

oxa::result_t BrowserBlockEvents::PublishBrowserEvent(const wz::anti_banner::BrowserBlockEvent& event) noexcept
{
    return KeepAndAnswer([&] { return BrowserEventRecord{std::u16string(event.pageUrl.view()), event.processId}; });
}

oxa::result_t WhiteListChanges::GetSink(wz::anti_banner::IWhiteListChangeSink** sink) noexcept
{
    if (sink == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (const oxa::result_t failure = m_getSinkFailure.load(); failure != oxa::result::Ok) {
        // As a careless host may: the address, but no reference.
        *sink = &m_sink;
        return failure;
    }
    // The caller gets a reference of its own and has to release it; the failing path above adds
    // none.
    m_sink.AddRef();
    *sink = &m_sink;
    return oxa::result::Ok;
}

oxa::result_t WhiteListChanges::Sink::OnDomainWhiteListChanged(const oxa::bytes_t& userSid,
                                                               const oxa::string8_t& domain,
                                                               std::uint32_t removed) noexcept
{
    // Copying the texts can throw, which must not leave a noexcept method, so the boundary turns
    // it into a result.
    const oxa::result_t kept = oxa::AtBoundarySilently([&] {
        changes.Add({std::vector<std::uint8_t>(userSid.begin(), userSid.end()), std::string(domain.view()), removed});
    });
    // A change that could not be kept is reported ahead of the configured answer.
    return oxa::Failed(kept) ? kept : answer.load();
}

} // namespace wz::host
