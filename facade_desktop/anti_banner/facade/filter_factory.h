// The anti-banner request filter factory that the task registers with the host pipeline. It
// leaves alone a request whose method anti-banner does not look at (answers 1) and makes a filter
// for every other, whether or not the host trusts its URL; the filter decides the request before
// CreateFilter returns. The factory holds the analyzer and the event sink it was made with, and
// the host services it took when it was made, and changes nothing afterwards: pipeline threads
// call it for many requests at once.
#pragma once

#include "facade_desktop/anti_banner/facade/filter.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/anti_banner_facade/url_analyzer.h"

#include <optional>

namespace wz::anti_banner_facade {

class FilterFactoryImpl : public traffic_processing::protocollers::http::pipeline::IRequestFilterFactory,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::pipeline::IRequestFilterFactory>;

    explicit FilterFactoryImpl(oxa::IServiceLocator* locator);

    // Takes the process monitor, the image-path and culture services and the stub-response
    // service from the locator, in this order; a missing one throws with the locator's code.
    void Initialize(oxa::objptr_t<IAntiBannerUrlAnalyzer> urlAnalyzer, oxa::objptr_t<IEventSink> eventSink);

    oxa::result_t CreateFilter(traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session,
                               traffic_processing::protocollers::http::pipeline::IFilter** filter) noexcept override;

private:
    // Set once by Initialize.
    std::optional<FilterServices> m_services;
};

// A new factory over `urlAnalyzer` and `eventSink`, which the caller has checked are not null. A
// failure throws.
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IRequestFilterFactory>
CreateFilterFactory(oxa::IServiceLocator* locator, oxa::objptr_t<IAntiBannerUrlAnalyzer> urlAnalyzer,
                    oxa::objptr_t<IEventSink> eventSink);

} // namespace wz::anti_banner_facade
