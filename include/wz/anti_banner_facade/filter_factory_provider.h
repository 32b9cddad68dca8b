// The anti-banner HTTP filter (class 0x3AA8AFA4): a request filter factory built around a
// request analyzer and an event sink, and the TLS filters that decide which connections the host
// decodes so that the HTTP filter sees them. The host publishes the component; the anti-banner
// task takes both interfaces from the locator. Any thread.
#pragma once

#include "oxa/object.h"
#include "traffic_processing/http_pipeline.h"
#include "traffic_processing/ssl.h"
#include "wz/anti_banner_facade/url_analyzer.h"

namespace wz::anti_banner_facade {

inline constexpr oxa::clsid_t FilterFactoryProviderClassId = 0x3AA8AFA4;

struct FilterFactoryParameters
{
    IAntiBannerUrlAnalyzer* urlAnalyzer = nullptr;
    IEventSink* eventSink = nullptr;
};

struct IFilterFactoryProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x2021D58D;

    // Slot 3: a new request filter factory that holds both parameters, neither of which may be null.
    virtual oxa::result_t
    CreateFilterFactory(const FilterFactoryParameters& parameters,
                        traffic_processing::protocollers::http::pipeline::IRequestFilterFactory** factory) noexcept = 0;
};

struct ISslFilterFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x75E415DB;

    // Slot 3: a new filter for one TLS connection.
    virtual oxa::result_t
    CreateSslFilter(traffic_processing::protocollers::ssl::IConnectionFilter** filter) noexcept = 0;
};

} // namespace wz::anti_banner_facade
