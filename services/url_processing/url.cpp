/*
 * Prepares the data of a URL object and gives it out through methods that report failure by result
 * code. MakeUrlData does the work that can fail, Init only moves its result in, and the getters
 * then read it. The match methods pass the normalized text to the matcher and return its code
 * unchanged.
 */
#include "services/url_processing/url.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "services/url_processing/masks/url_text.h"

#include <utility>

namespace wz::services::url_processing {

UrlData MakeUrlData(app_core::IUrlNormalizationService& service, const oxa::string16_t& text)
{
    UrlData data;
    // Comes first because the parts and the IPv4 flag are taken from the normalized text, not from
    // the raw one.
    data.normalized = NormalizeUrl(service, text);
    data.raw = text;
    data.components = ParseComponentTexts(data.normalized);
    data.hostIsIPv4 = IsIPv4Literal(data.components.host.view());
    return data;
}

Url::Url(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void Url::Init(UrlData data) noexcept
{
    m_data = std::move(data);
}

oxa::result_t Url::GetRawUrl(oxa::string16_t* url) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Inside the boundary, so that a null pointer comes back as a failure code and no
        // exception leaves the noexcept method.
        oxa::Check(url != nullptr);
        *url = m_data.raw;
    });
}

oxa::result_t Url::GetNormalizedUrl(oxa::string16_t* url) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(url != nullptr);
        *url = m_data.normalized;
    });
}

oxa::result_t Url::GetComponents(UrlComponentTexts* components) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(components != nullptr);
        *components = m_data.components;
    });
}

oxa::result_t Url::Match(IUrlMatcher* matcher, bool* matched) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Only the matcher is checked here; `matched` goes on to it as received.
        oxa::Check(matcher != nullptr);
        return matcher->Match(m_data.normalized, matched);
    });
}

oxa::result_t Url::MatchWithMask(IUrlMatcher* matcher, bool* matched, oxa::string16_t* mask) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(matcher != nullptr);
        // Returned, not thrown, so the matcher's code reaches the caller as an ordinary result.
        return matcher->MatchWithMask(m_data.normalized, matched, mask);
    });
}

} // namespace wz::services::url_processing
