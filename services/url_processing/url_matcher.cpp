#include "services/url_processing/url_matcher.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "services/url_processing/masks/url_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace wz::services::url_processing {
namespace {

constexpr std::size_t HostFormCount = 4;

void TraceSkippedMask(oxa::ITracer* tracer, const std::exception& exception, const oxa::string16_t& mask) noexcept
{
    if (const auto* framework = dynamic_cast<const oxa::Exception*>(&exception); framework != nullptr) {
        oxa::tracer::Trace(tracer, oxa::trace_level::Warning, "Exception: ", *framework);
    } else {
        oxa::tracer::Trace(tracer, oxa::trace_level::Warning, "Exception: ", exception.what());
    }
    oxa::tracer::Trace(tracer, oxa::trace_level::Warning, "Can't apply URL mask - ", mask,
                       " - due to possible problem with normalization, skipped");
}

} // namespace

MaskHostForm AggregateMaskHostForm(std::span<const MaskHostForm> forms, oxa::ITracer* tracer) noexcept
{
    std::array<std::uint32_t, HostFormCount> counts{};
    for (const MaskHostForm form : forms) {
        const auto value = static_cast<std::uint32_t>(form);
        if (value >= HostFormCount) {
            oxa::tracer::Trace(tracer, oxa::trace_level::Error, "Unknown maskHostForm: ", value);
            continue;
        }
        ++counts[value];
    }
    const auto has = [&counts](MaskHostForm form) { return counts[static_cast<std::size_t>(form)] != 0; };

    if (has(MaskHostForm::WildcardHost)) {
        return MaskHostForm::WildcardHost;
    }
    if (has(MaskHostForm::IpAddress) && has(MaskHostForm::DomainName)) {
        return MaskHostForm::WildcardHost;
    }
    if (has(MaskHostForm::IpAddress)) {
        return MaskHostForm::IpAddress;
    }
    if (has(MaskHostForm::DomainName)) {
        return MaskHostForm::DomainName;
    }
    if (has(MaskHostForm::AnyHost)) {
        return MaskHostForm::AnyHost;
    }
    return MaskHostForm::WildcardHost;
}

UrlMatcher::UrlMatcher(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void UrlMatcher::Init(app_core::IUrlNormalizationService& service,
                      const oxa::types::vector_t<UrlMaskDescription>& masks)
{
    m_masks.reserve(masks.size());
    for (const auto& mask : masks) {
        AddMask(service, mask.mask, mask.expandMask);
    }
    AggregateHostForms();
}

void UrlMatcher::Init(app_core::IUrlNormalizationService& service, const oxa::types::vector_t<oxa::string16_t>& masks,
                      bool expandMask)
{
    m_masks.reserve(masks.size());
    for (const auto& mask : masks) {
        AddMask(service, mask, expandMask);
    }
    AggregateHostForms();
}

void UrlMatcher::AddMask(app_core::IUrlNormalizationService& service, const oxa::string16_t& mask, bool expandMask)
{
    // One bad entry of a user's list must not cost the user the whole list.
    try {
        m_masks.push_back(UrlMask::Create(&service, mask, expandMask));
    } catch (const std::exception& exception) {
        TraceSkippedMask(Tracer(), exception, mask);
    }
}

void UrlMatcher::AggregateHostForms()
{
    std::vector<MaskHostForm> forms;
    forms.reserve(m_masks.size());
    for (const auto& mask : m_masks) {
        forms.push_back(mask->GetHostForm());
    }
    m_hostForm = AggregateMaskHostForm(forms, Tracer());
}

oxa::result_t UrlMatcher::GetMaskHostForm(MaskHostForm* form) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(form != nullptr);
        *form = m_hostForm;
    });
}

oxa::result_t UrlMatcher::Match(const oxa::string16_t& url, bool* matched) noexcept
{
    oxa::string16_t mask;
    return MatchWithMask(url, matched, &mask);
}

oxa::result_t UrlMatcher::MatchAny(const oxa::types::vector_t<oxa::string16_t>& urls, bool* matched) noexcept
{
    oxa::string16_t matchedUrl;
    oxa::string16_t mask;
    return MatchAnyWithMask(urls, matched, &matchedUrl, &mask);
}

oxa::result_t UrlMatcher::MatchWithMask(const oxa::string16_t& url, bool* matched, oxa::string16_t* mask) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(matched != nullptr && mask != nullptr);
        const UrlComponentTexts components = ParseComponentTexts(url);
        const oxa::string16_t text = ComposeHostPathText(components);
        *matched = false;
        for (const auto& each : m_masks) {
            *matched = each->Match(text, components.scheme, components.port);
            if (*matched) {
                *mask = each->GetRawMask();
                return;
            }
        }
    });
}

oxa::result_t UrlMatcher::GetMatchedMasks(const oxa::string16_t& url,
                                          oxa::types::vector_t<oxa::string16_t>* masks) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(masks != nullptr);
        oxa::types::vector_t<oxa::string16_t> matching;
        for (const auto& each : m_masks) {
            if (each->Match(url)) {
                matching.push_back(each->GetRawMask());
            }
        }
        *masks = std::move(matching);
    });
}

oxa::result_t UrlMatcher::MatchAnyWithMask(const oxa::types::vector_t<oxa::string16_t>& urls, bool* matched,
                                           oxa::string16_t* matchedUrl, oxa::string16_t* mask) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(matched != nullptr && matchedUrl != nullptr && mask != nullptr);
        *matched = false;
        for (const auto& url : urls) {
            oxa::CheckResult(MatchWithMask(url, matched, mask));
            if (*matched) {
                *matchedUrl = url;
                return;
            }
        }
    });
}

} // namespace wz::services::url_processing
