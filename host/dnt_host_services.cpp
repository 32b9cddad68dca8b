/*
 * Answers the calls a module makes on the host's tracking-protection services and copies what it
 * is told or asked, so that the host can read it back. An interface method first lets
 * HostCallFaults fail the call, and such a call leaves no record and no output. The classifier,
 * the converter, the plug-in and the parent pages then obey the failure code set through Fail,
 * held in an atomic because another thread may change it. Copying that may throw runs inside
 * AtBoundarySilently or KeepAndAnswer, since the methods are noexcept.
 */
#include "host/dnt_host_services.h"

#include "host/ascii.h"
#include "host/host_call_faults.h"
#include "host/url_host.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"

#include <algorithm>
#include <string_view>

namespace wz::host {

oxa::result_t DntSiteClassifier::GetSiteKind(const oxa::string8_t& url, std::uint32_t* kind) noexcept
{
    if (kind == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        // The URL is kept before the failure code is looked at, so a call failed through Fail
        // still shows up in Asked, while one failed by HostCallFaults does not.
        m_asked.Add(std::string(url.view()));
        if (const oxa::result_t failure = m_failure.load(); oxa::Failed(failure)) {
            return failure;
        }
        const std::string_view host = HostOfUrl(url.view());
        // Whole hosts are compared and the first match wins: with the entry {"Example.com", 7},
        // the host "example.com" gives 7 and "cdn.example.com" gives 0. A URL without a host is
        // ordinary even if the table has an entry with an empty name.
        const auto found = std::find_if(m_table.begin(), m_table.end(), [host](const DntSiteKindEntry& entry) {
            return !host.empty() && EqualIgnoringAsciiCase(entry.host, host);
        });
        *kind = found == m_table.end() ? OrdinarySiteKind : found->kind;
        return oxa::result::Ok;
    });
}

oxa::result_t TextConverter::ToMultiByte(std::uint32_t /*context*/, app_core::MultiByteEncoding encoding,
                                         std::uint32_t /*flags*/, const char16_t* begin, const char16_t* end,
                                         oxa::string8_t* text) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    // Counted before the arguments are checked, so Calls includes the calls refused below.
    ++m_calls;
    // Two null pointers pass as an empty text; a null begin with a non-null end, or an end before
    // begin, is refused.
    if (text == nullptr || (begin == nullptr && end != nullptr) || (begin != nullptr && end < begin)) {
        return oxa::result::InvalidArgument;
    }
    // A failure set through Fail wins over the encoding check but not over the argument check.
    if (const oxa::result_t failure = m_failure.load(); oxa::Failed(failure)) {
        return failure;
    }
    if (encoding != app_core::MultiByteEncoding::Utf8) {
        return oxa::result::NotSupported;
    }
    return wz::helpers::ConvertUtf16ToUtf8(begin, end, *text);
}

oxa::result_t TrackingBlockEvents::OnTrackingBlockEvent(const wz::dnt::TrackingBlockEvent& event) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    // The views in the event are the caller's, so the record takes its own strings; the
    // enumerations are kept as plain numbers.
    return KeepAndAnswer([&] {
        return TrackingBlockEventRecord{
            std::u16string(event.pageUrl.view()), std::u16string(event.trackingServiceName.view()),
            static_cast<std::uint32_t>(event.trackingServiceCategory), std::u16string(event.requestUrl.view()),
            static_cast<std::uint32_t>(event.result)};
    });
}

oxa::result_t NotTrackingEvents::OnNotTrackingEvent(const wz::dnt::NotTrackingEvent& event) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return KeepAndAnswer([&] {
        return NotTrackingEventRecord{std::u16string(event.pageUrl.view()), std::u16string(event.requestUrl.view())};
    });
}

oxa::result_t DntPluginControl::SetSettings(const plugins::dnt::DntPluginSettings& settings) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        DntPluginSettingsRecord record{
            settings.blockMode, {}, settings.blockWebAnalytics, settings.blockAdAgency, settings.blockWebBug};
        // The list starts empty in the record above and is filled here in the caller's order, each
        // name copied out of its view.
        for (const plugins::dnt::SocialNetworkServiceState& service : settings.socialNetworkServices) {
            record.socialNetworkServices.emplace_back(std::u16string(service.name.view()), service.blocked);
        }
        m_settings.Add(std::move(record));
    });
}

oxa::result_t DntPluginControl::SetSiteBlocking(const oxa::string16_t& site, bool block) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] { m_sites.Add({std::u16string(site.view()), block}); });
}

oxa::result_t DntPlugin::GetControl(plugins::dnt::IDntPluginControl** control) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    if (control == nullptr) {
        return oxa::result::InvalidArgument;
    }
    // A missing object is a success with a null control, unlike the failure below, which leaves
    // the caller's pointer untouched.
    if (HostCallFaults::ThisObjectIsMissing()) {
        *control = nullptr;
        return oxa::result::Ok;
    }
    if (const oxa::result_t failure = m_failure.load(); oxa::Failed(failure)) {
        return failure;
    }
    // The reference is added for the caller, who has to release it; the control itself stays a
    // member of the plug-in.
    m_control.AddRef();
    *control = &m_control;
    return oxa::result::Ok;
}

oxa::result_t ParentPages::GetParentPageUrl(const oxa::string8_t& referer, std::uint32_t processId,
                                            oxa::string8_t* url) noexcept
{
    if (url == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        // The process id is only recorded; the page is looked up by referer alone.
        m_asked.Add({std::string(referer.view()), processId});
        if (const oxa::result_t failure = m_failure.load(); oxa::Failed(failure)) {
            return failure;
        }
        // Held until the text is copied out, because SetPage on another thread may replace the
        // string that `found` points to.
        const std::lock_guard lock(m_mutex);
        // The map's transparent comparison takes the view as it is, without a temporary string.
        // The match is exact, case included.
        const auto found = m_pages.find(referer.view());
        if (found == m_pages.end()) {
            return oxa::result::NotFound;
        }
        url->assign(found->second.begin(), found->second.end());
        return oxa::result::Ok;
    });
}

void ParentPages::SetPage(std::string referer, std::string url)
{
    // A second page for the same referer replaces the first.
    const std::lock_guard lock(m_mutex);
    m_pages.insert_or_assign(std::move(referer), std::move(url));
}

} // namespace wz::host
