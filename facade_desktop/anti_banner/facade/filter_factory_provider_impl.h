// The component behind class 0x3AA8AFA4 (wz/anti_banner_facade/filter_factory_provider.h): the
// anti-banner task asks it for the request filter factory that it registers with the host
// pipeline, and the task's TLS connection filter factory asks it for one decoding filter per TLS
// connection. It holds nothing but its object root; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "traffic_processing/http_pipeline.h"
#include "traffic_processing/ssl.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"

namespace wz::anti_banner_facade {

class FilterFactoryProviderImpl : public IFilterFactoryProvider,
                                  public ISslFilterFactory,
                                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IFilterFactoryProvider, ISslFilterFactory>;

    explicit FilterFactoryProviderImpl(oxa::IServiceLocator* locator);

    // A null analyzer or event sink fails and makes nothing; so does a host that lacks one of
    // the services the factory takes.
    oxa::result_t CreateFilterFactory(
        const FilterFactoryParameters& parameters,
        traffic_processing::protocollers::http::pipeline::IRequestFilterFactory** factory) noexcept override;

    oxa::result_t CreateSslFilter(traffic_processing::protocollers::ssl::IConnectionFilter** filter) noexcept override;
};

} // namespace wz::anti_banner_facade
