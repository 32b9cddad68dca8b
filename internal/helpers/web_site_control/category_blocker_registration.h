// A category blocker's filters in the host pipeline: the web site control request and response
// filter factories made from the blocker's analyzer and session factory, registered one side at a
// time with the blocker's TLS filter bound to both. Destroying the registration removes the
// response side first, then the request side. One thread at a time.
#pragma once

#include "internal/helpers/pipeline/scoped_filter_registrator.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"
#include "traffic_processing/ssl.h"
#include "wz/web_site_control/facade_session.h"
#include "wz/web_site_control/filter_factory_provider.h"

#include <cstdint>
#include <optional>

namespace wz::helpers::web_site_control {

struct BlockerFilters
{
    wz::web_site_control::FilterOptions options;
    wz::web_site_control::FilterServices services;
    oxa::objptr_t<wz::web_site_control::IWebSiteControlUrlAnalyzer> analyzer;
    oxa::objptr_t<wz::web_site_control::IWebSiteControlFacadeSessionFactory> sessions;
    traffic_processing::protocollers::http::pipeline::FilterDescriptor requestDescriptor;
    traffic_processing::protocollers::http::pipeline::FilterDescriptor responseDescriptor;
    // Bound to both sides; `present` is set by the registration.
    traffic_processing::protocollers::http::pipeline::SslFilterBinding tlsBinding;
};

// The host's custom URL registry (ICustomUrlProcessor slot 3) for block-page links; a missing
// processor throws GetInterfaceException, a failing one CheckResultFailedException.
oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::IUrlFilterRegistry>
GetUrlFilterRegistry(oxa::IServiceLocator* locator);

class CategoryBlockerRegistration
{
public:
    // Takes the filter factory provider and the pipeline service from `locator`, makes both filter
    // factories and registers them. A failure throws and leaves nothing registered.
    CategoryBlockerRegistration(oxa::IServiceLocator* locator, const BlockerFilters& filters);
    CategoryBlockerRegistration(const CategoryBlockerRegistration&) = delete;
    CategoryBlockerRegistration& operator=(const CategoryBlockerRegistration&) = delete;
    ~CategoryBlockerRegistration() = default;

private:
    // Declared in this order so that the response side goes first.
    std::optional<traffic_processing::protocollers::http::pipeline::scoped_filter_registrator> m_request;
    std::optional<traffic_processing::protocollers::http::pipeline::scoped_filter_registrator> m_response;
};

} // namespace wz::helpers::web_site_control
