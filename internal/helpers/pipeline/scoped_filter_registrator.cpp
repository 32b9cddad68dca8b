#include "internal/helpers/pipeline/scoped_filter_registrator.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace traffic_processing::protocollers::http::pipeline {

namespace {

// A failed call hands out no reference, whatever it left in the pointer; a success without a
// registrar is taken for NotFound.
template <class Service, class Registrar>
oxa::objptr_t<Registrar> RegistrarOf(Service* service)
{
    oxa::Check(service != nullptr);
    return oxa::RequireObject<Registrar>([&](Registrar** registrar) { return service->GetRegistrar(registrar); });
}

oxa::objptr_t<IHttpFilterRegistrar> RegistrarOf(IHttpPipelineService* service)
{
    return RegistrarOf<IHttpPipelineService, IHttpFilterRegistrar>(service);
}

oxa::objptr_t<IHttpFilterRegistrarV1> RegistrarOf(IHttpPipelineServiceV1* service)
{
    return RegistrarOf<IHttpPipelineServiceV1, IHttpFilterRegistrarV1>(service);
}

// The unregister answer is not reported: nothing is left to do about it while unwinding.
template <class Service, class Registrar>
void Unregister(oxa::objptr_t<Service>& service, oxa::objptr_t<Registrar>& registrar,
                oxa::result_t (Registrar::*unregister)(RegistrationCookie) noexcept, RegistrationCookie cookie) noexcept
{
    static_cast<void>((registrar.Get()->*unregister)(cookie));
    service.Reset();
    registrar.Reset();
}

} // namespace

scoped_filter_registrator::scoped_filter_registrator(oxa::objptr_t<IHttpPipelineService> service,
                                                     const FilterDescriptor& descriptor, IRequestFilterFactory* factory,
                                                     const SslFilterBinding& binding)
    : m_service(std::move(service)),
      m_registrar(RegistrarOf(m_service.Get())),
      m_unregister(&IHttpFilterRegistrar::UnregisterRequestFilter)
{
    oxa::CheckResult(m_registrar->RegisterRequestFilter(&descriptor, factory, &binding, &m_cookie));
}

scoped_filter_registrator::scoped_filter_registrator(oxa::objptr_t<IHttpPipelineService> service,
                                                     const FilterDescriptor& descriptor,
                                                     IResponseFilterFactory* factory, const SslFilterBinding& binding)
    : m_service(std::move(service)),
      m_registrar(RegistrarOf(m_service.Get())),
      m_unregister(&IHttpFilterRegistrar::UnregisterResponseFilter)
{
    oxa::CheckResult(m_registrar->RegisterResponseFilter(&descriptor, factory, &binding, &m_cookie));
}

scoped_filter_registrator::~scoped_filter_registrator()
{
    Unregister(m_service, m_registrar, m_unregister, m_cookie);
}

ScopedFilterRegistrator2::ScopedFilterRegistrator2(oxa::objptr_t<IHttpPipelineService> service,
                                                   const FilterDescriptor& requestDescriptor,
                                                   IRequestFilterFactory* requestFactory,
                                                   const FilterDescriptor& responseDescriptor,
                                                   IResponseFilterFactory* responseFactory,
                                                   const SslFilterBinding& binding)
    : m_service(std::move(service)), m_registrar(RegistrarOf(m_service.Get()))
{
    oxa::CheckResult(m_registrar->RegisterFilters(&requestDescriptor, requestFactory, &responseDescriptor,
                                                  responseFactory, &binding, &m_cookie));
}

ScopedFilterRegistrator2::~ScopedFilterRegistrator2()
{
    Unregister(m_service, m_registrar, &IHttpFilterRegistrar::UnregisterFilters, m_cookie);
}

ScopedFilterRegistratorV1::ScopedFilterRegistratorV1(oxa::objptr_t<IHttpPipelineServiceV1> service,
                                                     const FilterDescriptor& descriptor, IRequestFilterFactory* factory)
    : m_service(std::move(service)),
      m_registrar(RegistrarOf(m_service.Get())),
      m_unregister(&IHttpFilterRegistrarV1::UnregisterRequestFilter)
{
    oxa::CheckResult(m_registrar->RegisterRequestFilter(&descriptor, factory, &m_cookie));
}

ScopedFilterRegistratorV1::ScopedFilterRegistratorV1(oxa::objptr_t<IHttpPipelineServiceV1> service,
                                                     const FilterDescriptor& descriptor,
                                                     IResponseFilterFactory* factory)
    : m_service(std::move(service)),
      m_registrar(RegistrarOf(m_service.Get())),
      m_unregister(&IHttpFilterRegistrarV1::UnregisterResponseFilter)
{
    oxa::CheckResult(m_registrar->RegisterResponseFilter(&descriptor, factory, &m_cookie));
}

ScopedFilterRegistratorV1::~ScopedFilterRegistratorV1()
{
    Unregister(m_service, m_registrar, m_unregister, m_cookie);
}

} // namespace traffic_processing::protocollers::http::pipeline
