// The first judge of a request: the user's own lists. A page on the user's domain white list
// lets everything it requests pass; then a request URL on the user's white list passes, and one
// on the black list is blocked, the white list winning over the black. It reads a fresh copy of
// the session's settings for every question and keeps no state of its own, so pipeline and
// browser-integration threads ask at once. Shared by the session and its browser rules provider.
#pragma once

#include "facade_desktop/anti_banner/blocker/session_settings.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/anti_banner_facade/url_analyzer.h"
#include "wz/anti_banner_facade/verdict.h"
#include "wz/url_processing/url.h"

#include <memory>

namespace wz::anti_banner {

class UserListAnalyzer
{
public:
    UserListAnalyzer(oxa::objptr_t<oxa::ITracer> tracer, oxa::objptr_t<services::url_processing::IUrlFactory> urls,
                     std::shared_ptr<const IAntiBannerSessionSettingsStorage> settings);

    // The lists' verdict on `request` made by the page `referer`; {Undefined, Undefined} when no
    // list has anything to say. A referer that is no URL only keeps the domain white list out of
    // it (traced); a request URL that is none, or a failing match, throws
    // oxa::CheckResultFailedException, unless no list is in use at all.
    anti_banner_facade::Verdict Analyze(const anti_banner_facade::RequestInfo& request,
                                        const oxa::string16_t& referer) const;

    // {UserLists, WhiteDomain} when the page `url` is on the domain white list in use, else
    // {Undefined, Undefined}. A `url` that is no URL throws oxa::CheckResultFailedException.
    anti_banner_facade::Verdict CheckDomainWhiteList(const oxa::string16_t& url) const;

private:
    oxa::objptr_t<services::url_processing::IUrl> ParseUrl(const oxa::string16_t& url) const;

    oxa::objptr_t<oxa::ITracer> m_tracer;
    oxa::objptr_t<services::url_processing::IUrlFactory> m_urls;
    std::shared_ptr<const IAntiBannerSessionSettingsStorage> m_settings;
};

} // namespace wz::anti_banner
