// Turns a feature's analyzer and session factory (facade_session.h) into host pipeline filter
// factories. The request filter asks the analyzer before each request leaves and answers a Deny
// with the block page, or blocks through the controller when no page can be made; the response
// filter opens one feature session per response, feeds it the body and acts on its verdict: the
// block page, then the controller's block, then the browser's content blocker. Links on block
// pages report false positives to the feature's IVerdictFeedback.
//
// The provider is published by the host under IFilterFactoryProvider::Iid with the qualifier 0 or
// FilterFactoryProviderClassId. Any thread; the factories change nothing after they are made.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/parental_control/block_page.h"
#include "wz/web_site_control/facade_session.h"
#include "wz/web_site_control/verdict_feedback.h"

#include <cstdint>

namespace wz::web_site_control {

inline constexpr oxa::clsid_t FilterFactoryProviderClassId = 0x7CA11CAB;

struct FilterOptions
{
    // 1: sessions that the pipeline marks as trusted are left alone.
    std::uint8_t skipTrustedUrl = 0;
    // 1: the response filter may fall back to the browser's content blocker.
    std::uint8_t useContentBlocker = 0;
};

// Each reference may be null. A block page is made only when `verdictFeedback`,
// `responseProvider` and one of `urlFilterRegistry` and `sessionFilterHost` are set; at most one of
// those two may be.
struct FilterServices
{
    // Receives the false positives reported through block-page links.
    oxa::objptr_t<IVerdictFeedback> verdictFeedback;
    oxa::objptr_t<parental_control::web_site_control::IResponseProvider> responseProvider;
    // One link filter per block page.
    oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::IUrlFilterRegistry> urlFilterRegistry;
    // One session filter per factory, whose links carry a token.
    oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::ISessionFilterHost> sessionFilterHost;
    oxa::objptr_t<IContentBlockerFactory> contentBlockerFactory;
};

struct IFilterFactoryProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x8D1C3407;

    // Slot 3. `options` and `services` must not be null.
    virtual oxa::result_t CreateRequestFilterFactory(
        const FilterOptions* options, const FilterServices* services, IWebSiteControlUrlAnalyzer* analyzer,
        traffic_processing::protocollers::http::pipeline::IRequestFilterFactory** factory) noexcept = 0;
    // Slot 4.
    virtual oxa::result_t CreateResponseFilterFactory(
        const FilterOptions* options, const FilterServices* services, IWebSiteControlFacadeSessionFactory* sessions,
        traffic_processing::protocollers::http::pipeline::IResponseFilterFactory** factory) noexcept = 0;
};

} // namespace wz::web_site_control
