// A host HTTP pipeline that only records what is registered with it and removed from it, for the
// tests of the components that register filters (the monitors and tasks of the features). One
// thread.
#pragma once

#include "host/host_object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "traffic_processing/http_pipeline.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace wz::test {

namespace pipeline = traffic_processing::protocollers::http::pipeline;

// What a registration through the registrar's slot 7 named.
struct Registration
{
    std::uint32_t cookie = 0;
    pipeline::FilterDescriptor request;
    pipeline::FilterDescriptor response;
    // Its factory is held while the registration lasts, as are the two below.
    pipeline::SslFilterBinding tls;
    oxa::objptr_t<pipeline::IRequestFilterFactory> requestFactory;
    oxa::objptr_t<pipeline::IResponseFilterFactory> responseFactory;
};

// Slots 3 to 6 are not for the components under test and fail.
class RecordingRegistrar final : public host::HostObject<pipeline::IHttpFilterRegistrar>
{
public:
    oxa::result_t RegisterRequestFilter(const pipeline::FilterDescriptor* /*descriptor*/,
                                        pipeline::IRequestFilterFactory* /*factory*/,
                                        const pipeline::SslFilterBinding* /*binding*/,
                                        pipeline::RegistrationCookie* /*cookie*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t UnregisterRequestFilter(pipeline::RegistrationCookie /*cookie*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RegisterResponseFilter(const pipeline::FilterDescriptor* /*descriptor*/,
                                         pipeline::IResponseFilterFactory* /*factory*/,
                                         const pipeline::SslFilterBinding* /*binding*/,
                                         pipeline::RegistrationCookie* /*cookie*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t UnregisterResponseFilter(pipeline::RegistrationCookie /*cookie*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    // Cookies count from 1; a refused call takes none.
    oxa::result_t RegisterFilters(const pipeline::FilterDescriptor* requestDescriptor,
                                  pipeline::IRequestFilterFactory* requestFactory,
                                  const pipeline::FilterDescriptor* responseDescriptor,
                                  pipeline::IResponseFilterFactory* responseFactory,
                                  const pipeline::SslFilterBinding* binding,
                                  pipeline::RegistrationCookie* cookie) noexcept override
    {
        if (failures > 0) {
            --failures;
            return failure;
        }
        registered.push_back({++m_cookies, *requestDescriptor, *responseDescriptor, *binding,
                              oxa::objptr_t<pipeline::IRequestFilterFactory>(requestFactory),
                              oxa::objptr_t<pipeline::IResponseFilterFactory>(responseFactory)});
        sequence.push_back(static_cast<int>(m_cookies));
        *cookie = {m_cookies, 0};
        return oxa::result::Ok;
    }
    oxa::result_t UnregisterFilters(pipeline::RegistrationCookie cookie) noexcept override
    {
        unregistered.push_back(cookie.low);
        sequence.push_back(-static_cast<int>(cookie.low));
        std::erase_if(registered, [&](const Registration& registration) { return registration.cookie == cookie.low; });
        return oxa::result::Ok;
    }

    // What is registered now, oldest first.
    std::vector<Registration> registered;
    // The cookies removed, in order.
    std::vector<std::uint32_t> unregistered;
    // Registrations and removals in one sequence, as the cookie and as its negative, so that a
    // test sees which came first.
    std::vector<int> sequence;
    // The next this many RegisterFilters calls answer `failure`.
    int failures = 0;
    oxa::result_t failure = oxa::result::UnspecifiedError;

private:
    std::uint32_t m_cookies = 0;
};

class RecordingPipeline final : public host::HostObject<pipeline::IHttpPipelineService>
{
public:
    oxa::result_t GetRegistrar(pipeline::IHttpFilterRegistrar** out) noexcept override
    {
        *out = oxa::objptr_t<pipeline::IHttpFilterRegistrar>(&registrar).Detach();
        return oxa::result::Ok;
    }

    RecordingRegistrar registrar;
};

} // namespace wz::test
