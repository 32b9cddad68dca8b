#include "facade_desktop/anti_banner/blocker/user_list_analyzer.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::anti_banner {
namespace {

using anti_banner_facade::Verdict;
using anti_banner_facade::VerdictReason;
using anti_banner_facade::VerdictSource;
using services::url_processing::IUrl;
using services::url_processing::IUrlMatcher;

// A list in use whose matcher is missing matches nothing.
bool Matches(IUrl& url, IUrlMatcher* list)
{
    if (list == nullptr) {
        return false;
    }
    bool matched = false;
    oxa::CheckResult(url.Match(list, &matched));
    return matched;
}

} // namespace

UserListAnalyzer::UserListAnalyzer(oxa::objptr_t<oxa::ITracer> tracer,
                                   oxa::objptr_t<services::url_processing::IUrlFactory> urls,
                                   std::shared_ptr<const IAntiBannerSessionSettingsStorage> settings)
    : m_tracer(std::move(tracer)), m_urls(std::move(urls)), m_settings(std::move(settings))
{}

Verdict UserListAnalyzer::Analyze(const anti_banner_facade::RequestInfo& request, const oxa::string16_t& referer) const
{
    const AntiBannerSessionSettings settings = m_settings->GetSettings();
    if (!settings.useDomainWhiteList && !settings.useRequestUrlMaskWhiteList && !settings.useRequestUrlMaskBlackList) {
        return {};
    }

    oxa::objptr_t<IUrl> page;
    const oxa::result_t parsed =
        oxa::ReceiveObject<IUrl>([&](IUrl** url) { return m_urls->CreateUrl(referer, url); }, page);
    if (oxa::Failed(parsed)) {
        // The request itself can still be judged.
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Warning,
                           "No verdict to be provided, invalid referer = ", referer,
                           ", rc = ", oxa::tracer::Code{parsed});
    } else if (settings.useDomainWhiteList && Matches(*page, settings.domainWhiteList.Get())) {
        return {VerdictSource::UserLists, VerdictReason::WhiteDomain};
    }

    const auto url = ParseUrl(request.url);
    if (settings.useRequestUrlMaskWhiteList && Matches(*url, settings.requestUrlMaskWhiteList.Get())) {
        return {VerdictSource::UserLists, VerdictReason::WhiteRequestUrl};
    }
    if (settings.useRequestUrlMaskBlackList && Matches(*url, settings.requestUrlMaskBlackList.Get())) {
        return {VerdictSource::UserLists, VerdictReason::BlackRequestUrl};
    }
    return {};
}

Verdict UserListAnalyzer::CheckDomainWhiteList(const oxa::string16_t& url) const
{
    const auto page = ParseUrl(url);
    const AntiBannerSessionSettings settings = m_settings->GetSettings();
    if (settings.useDomainWhiteList && Matches(*page, settings.domainWhiteList.Get())) {
        return {VerdictSource::UserLists, VerdictReason::WhiteDomain};
    }
    return {};
}

oxa::objptr_t<IUrl> UserListAnalyzer::ParseUrl(const oxa::string16_t& url) const
{
    return oxa::RequireObject<IUrl>([&](IUrl** parsed) { return m_urls->CreateUrl(url, parsed); });
}

} // namespace wz::anti_banner
