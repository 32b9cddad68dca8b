// A feature's registration with the host's HTTP pipeline, held as an object: building one
// registers the feature's filter factories, destroying it removes them. A registrator exists only
// registered: a failed registration throws CheckResultFailedException with the host's code from
// the constructor and leaves nothing registered. Replacing one held in a unique pointer registers
// the new one before the old one is removed. One thread at a time; the features order their own
// start and stop.
#pragma once

#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"

namespace traffic_processing::protocollers::http::pipeline {

// One side: a request factory (removed through the registrar's request slot) or a response
// factory (through its response slot).
class scoped_filter_registrator // NOLINT(readability-identifier-naming): the name the features know.
{
public:
    scoped_filter_registrator(oxa::objptr_t<IHttpPipelineService> service, const FilterDescriptor& descriptor,
                              IRequestFilterFactory* factory, const SslFilterBinding& binding);
    scoped_filter_registrator(oxa::objptr_t<IHttpPipelineService> service, const FilterDescriptor& descriptor,
                              IResponseFilterFactory* factory, const SslFilterBinding& binding);
    scoped_filter_registrator(const scoped_filter_registrator&) = delete;
    scoped_filter_registrator& operator=(const scoped_filter_registrator&) = delete;
    // Removes the registration, whatever the host answers, then lets go of the service and then of
    // the registrar.
    ~scoped_filter_registrator();

private:
    oxa::objptr_t<IHttpPipelineService> m_service;
    oxa::objptr_t<IHttpFilterRegistrar> m_registrar;
    RegistrationCookie m_cookie;
    oxa::result_t (IHttpFilterRegistrar::*m_unregister)(RegistrationCookie) noexcept;
};

// Both sides and their TLS filter under one cookie.
class ScopedFilterRegistrator2
{
public:
    ScopedFilterRegistrator2(oxa::objptr_t<IHttpPipelineService> service, const FilterDescriptor& requestDescriptor,
                             IRequestFilterFactory* requestFactory, const FilterDescriptor& responseDescriptor,
                             IResponseFilterFactory* responseFactory, const SslFilterBinding& binding);
    ScopedFilterRegistrator2(const ScopedFilterRegistrator2&) = delete;
    ScopedFilterRegistrator2& operator=(const ScopedFilterRegistrator2&) = delete;
    ~ScopedFilterRegistrator2();

private:
    oxa::objptr_t<IHttpPipelineService> m_service;
    oxa::objptr_t<IHttpFilterRegistrar> m_registrar;
    RegistrationCookie m_cookie;
};

// One side through the older pipeline service, which knows no TLS binding.
class ScopedFilterRegistratorV1
{
public:
    ScopedFilterRegistratorV1(oxa::objptr_t<IHttpPipelineServiceV1> service, const FilterDescriptor& descriptor,
                              IRequestFilterFactory* factory);
    ScopedFilterRegistratorV1(oxa::objptr_t<IHttpPipelineServiceV1> service, const FilterDescriptor& descriptor,
                              IResponseFilterFactory* factory);
    ScopedFilterRegistratorV1(const ScopedFilterRegistratorV1&) = delete;
    ScopedFilterRegistratorV1& operator=(const ScopedFilterRegistratorV1&) = delete;
    // As ~scoped_filter_registrator.
    ~ScopedFilterRegistratorV1();

private:
    oxa::objptr_t<IHttpPipelineServiceV1> m_service;
    oxa::objptr_t<IHttpFilterRegistrarV1> m_registrar;
    RegistrationCookie m_cookie;
    oxa::result_t (IHttpFilterRegistrarV1::*m_unregister)(RegistrationCookie) noexcept;
};

} // namespace traffic_processing::protocollers::http::pipeline
