/*
 * Turns each call to a registrar into a Registration in the core's registry and a cookie that
 * removes it again. Both services have a registrar of their own but share one core, so their
 * registrations stand in one list with one run of sequence numbers. A registrar checks its
 * arguments, Register applies the failures set by a test, MakeSide fills the sides, and only then
 * does the registry see the result. Calls into filter or transformer code are kept out of the
 * registry's lock.
 */
#include "host/http_registrations.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"

#include <algorithm>
#include <ios>
#include <utility>

namespace wz::host {

namespace pipeline = traffic_processing::protocollers::http::pipeline;

namespace {

// Makes one factory for each class ID, in order, so an ID listed twice gives two. An ID that
// yields none is traced and left out without failing the registration: of three IDs whose second
// is unknown, the first and third factories remain, next to each other.
template <class TransformerFactory>
std::vector<oxa::objptr_t<TransformerFactory>> MakeTransformerFactories(const PipelineCore& core,
                                                                        const pipeline::FilterDescriptor& descriptor)
{
    std::vector<oxa::objptr_t<TransformerFactory>> made;
    for (const std::uint32_t classId : descriptor.transformerClassIds) {
        // An empty lookup is tested first, since calling an empty std::function throws; it counts
        // as a class that was not found.
        const oxa::objptr_t<oxa::IObjectFactory> factory = core.transformers ? core.transformers(classId) : nullptr;
        oxa::objptr_t<TransformerFactory> transformerFactory;
        const oxa::result_t created =
            factory ? factory->CreateInstance(core.locator, TransformerFactory::Iid, transformerFactory.ReceiveObject())
                    : oxa::result::NotFound;
        if (oxa::Failed(created)) {
            // A failed creation hands out no reference, whatever it left behind.
            transformerFactory.Detach();
        }
        // Tests the pointer and not the code, so a creation that answers success but leaves null
        // is left out as well.
        if (!transformerFactory) {
            oxa::tracer::Trace(core.tracer.Get(), oxa::trace_level::Warning, "HTTP pipeline: filter ", std::hex,
                               std::showbase, descriptor.filterId,
                               " gets its body untransformed: no transformer of class ", classId, ", ",
                               oxa::tracer::Code{created});
            continue;
        }
        made.push_back(std::move(transformerFactory));
    }
    return made;
}

// Side decides which transformer interface is asked for: request transformers for a request side,
// response transformers for a response side.
template <class Side, class Factory>
Side MakeSide(const PipelineCore& core, const pipeline::FilterDescriptor& descriptor, Factory* factory)
{
    Side side;
    side.filterId = descriptor.filterId;
    side.mode = descriptor.mode;
    side.order = descriptor.order;
    side.factory = oxa::objptr_t<Factory>(factory);
    side.transformers = MakeTransformerFactories<typename Side::TransformerFactory>(core, descriptor);
    return side;
}

// No binding, or one not marked present, is valid and means no TLS; what is refused is a present
// binding without a factory.
bool IsValid(const pipeline::SslFilterBinding* binding) noexcept
{
    return binding == nullptr || !binding->present || binding->factory;
}

// Expects a binding that passed IsValid, so a TlsBinding made here has a factory.
std::optional<TlsBinding> BindingOf(const pipeline::SslFilterBinding* binding)
{
    if (binding == nullptr || !binding->present) {
        return std::nullopt;
    }
    return TlsBinding{binding->factory, binding->filterId};
}

// What both registrars do: the failure that a test asked for, or a new registration that `fill`
// completes.
template <class Fill>
oxa::result_t Register(PipelineCore& core, RegistrationKind kind, pipeline::RegistrationCookie* cookie,
                       Fill fill) noexcept
{
    // Tested before the failures, so a null cookie answers InvalidArgument whatever a test has
    // set.
    if (cookie == nullptr) {
        return oxa::result::InvalidArgument;
    }
    // Applies to every kind and comes first: with both failures set, a response registration
    // answers this one.
    if (const oxa::result_t failure = core.failures->Failure(HostCall::Register); oxa::Failed(failure)) {
        return failure;
    }
    // Concerns registrations of the response side alone. With only this failure set,
    // RegisterResponseFilter fails, while RegisterFilters, whose kind is Both, still succeeds.
    if (const oxa::result_t failure = core.failures->Failure(HostCall::RegisterResponse);
        kind == RegistrationKind::Response && oxa::Failed(failure)) {
        return failure;
    }
    // Building a side allocates and calls foreign factories, and this function is noexcept, so an
    // exception must not leave it.
    return oxa::AtBoundarySilently([&] {
        auto registration = std::make_shared<Registration>();
        registration->kind = kind;
        // Filled before Add, so that no exchange on another thread can see a half-made
        // registration. If this throws, the registry is unchanged and the cookie is not written.
        fill(*registration);
        *cookie = core.registry.Add(std::move(registration));
        return oxa::result::Ok;
    });
}

// Registers filters with an optional TLS binding, for one side or for both under one cookie. It
// shares ownership of the core, so it goes on working when the pipeline is gone.
class Registrar : public pipeline::IHttpFilterRegistrar,
                  public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IHttpFilterRegistrar>;

    explicit Registrar(std::shared_ptr<PipelineCore> core) : m_core(std::move(core))
    {}

    oxa::result_t RegisterRequestFilter(const pipeline::FilterDescriptor* descriptor,
                                        pipeline::IRequestFilterFactory* factory,
                                        const pipeline::SslFilterBinding* binding,
                                        pipeline::RegistrationCookie* cookie) noexcept override
    {
        if (descriptor == nullptr || factory == nullptr || !IsValid(binding)) {
            return oxa::result::InvalidArgument;
        }
        // Capturing by reference is enough, since Register runs the lambda before it returns and
        // does not keep it.
        return Register(*m_core, RegistrationKind::Request, cookie, [&](Registration& registration) {
            registration.request = MakeSide<RegisteredRequestSide>(*m_core, *descriptor, factory);
            registration.tls = BindingOf(binding);
        });
    }
    // A cookie from RegisterFilters answers NotFound here, even though that registration has a
    // request side; it is removed by UnregisterFilters, with both sides together.
    oxa::result_t UnregisterRequestFilter(pipeline::RegistrationCookie cookie) noexcept override
    {
        return m_core->registry.Remove(cookie, RegistrationKind::Request);
    }
    oxa::result_t RegisterResponseFilter(const pipeline::FilterDescriptor* descriptor,
                                         pipeline::IResponseFilterFactory* factory,
                                         const pipeline::SslFilterBinding* binding,
                                         pipeline::RegistrationCookie* cookie) noexcept override
    {
        if (descriptor == nullptr || factory == nullptr || !IsValid(binding)) {
            return oxa::result::InvalidArgument;
        }
        return Register(*m_core, RegistrationKind::Response, cookie, [&](Registration& registration) {
            registration.response = MakeSide<RegisteredResponseSide>(*m_core, *descriptor, factory);
            registration.tls = BindingOf(binding);
        });
    }
    oxa::result_t UnregisterResponseFilter(pipeline::RegistrationCookie cookie) noexcept override
    {
        return m_core->registry.Remove(cookie, RegistrationKind::Response);
    }
    oxa::result_t RegisterFilters(const pipeline::FilterDescriptor* requestDescriptor,
                                  pipeline::IRequestFilterFactory* requestFactory,
                                  const pipeline::FilterDescriptor* responseDescriptor,
                                  pipeline::IResponseFilterFactory* responseFactory,
                                  const pipeline::SslFilterBinding* binding,
                                  pipeline::RegistrationCookie* cookie) noexcept override
    {
        if (requestDescriptor == nullptr || requestFactory == nullptr || responseDescriptor == nullptr ||
            responseFactory == nullptr || !IsValid(binding)) {
            return oxa::result::InvalidArgument;
        }
        // Both sides share one registration and so one sequence and one cookie. Should making the
        // response side throw, the finished request side is dropped with it, and neither is
        // registered.
        return Register(*m_core, RegistrationKind::Both, cookie, [&](Registration& registration) {
            registration.request = MakeSide<RegisteredRequestSide>(*m_core, *requestDescriptor, requestFactory);
            registration.response = MakeSide<RegisteredResponseSide>(*m_core, *responseDescriptor, responseFactory);
            registration.tls = BindingOf(binding);
        });
    }
    oxa::result_t UnregisterFilters(pipeline::RegistrationCookie cookie) noexcept override
    {
        return m_core->registry.Remove(cookie, RegistrationKind::Both);
    }

private:
    const std::shared_ptr<PipelineCore> m_core;
};

// The same registration without TLS: the registration's tls stays empty, and there is no slot for
// both sides at once. Kinds and registry are those of Registrar, so when both share a core, a
// cookie made here can be removed there.
class RegistrarV1 : public pipeline::IHttpFilterRegistrarV1,
                    public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IHttpFilterRegistrarV1>;

    explicit RegistrarV1(std::shared_ptr<PipelineCore> core) : m_core(std::move(core))
    {}

    oxa::result_t RegisterRequestFilter(const pipeline::FilterDescriptor* descriptor,
                                        pipeline::IRequestFilterFactory* factory,
                                        pipeline::RegistrationCookie* cookie) noexcept override
    {
        if (descriptor == nullptr || factory == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return Register(*m_core, RegistrationKind::Request, cookie, [&](Registration& registration) {
            registration.request = MakeSide<RegisteredRequestSide>(*m_core, *descriptor, factory);
        });
    }
    oxa::result_t UnregisterRequestFilter(pipeline::RegistrationCookie cookie) noexcept override
    {
        return m_core->registry.Remove(cookie, RegistrationKind::Request);
    }
    oxa::result_t RegisterResponseFilter(const pipeline::FilterDescriptor* descriptor,
                                         pipeline::IResponseFilterFactory* factory,
                                         pipeline::RegistrationCookie* cookie) noexcept override
    {
        if (descriptor == nullptr || factory == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return Register(*m_core, RegistrationKind::Response, cookie, [&](Registration& registration) {
            registration.response = MakeSide<RegisteredResponseSide>(*m_core, *descriptor, factory);
        });
    }
    oxa::result_t UnregisterResponseFilter(pipeline::RegistrationCookie cookie) noexcept override
    {
        return m_core->registry.Remove(cookie, RegistrationKind::Response);
    }

private:
    const std::shared_ptr<PipelineCore> m_core;
};

// One template serves both services, which differ just in the registrar they give. The registrar
// is made with the service, and each GetRegistrar call hands out that same one.
template <class Service, class RegistrarInterface, class RegistrarClass>
class PipelineServiceOf : public Service, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<Service>;

    explicit PipelineServiceOf(std::shared_ptr<PipelineCore> core)
        : m_registrar(MakeHostObject<RegistrarClass>(std::move(core)).Get())
    {}

    oxa::result_t GetRegistrar(RegistrarInterface** registrar) noexcept override
    {
        return HandOut(m_registrar.Get(), registrar);
    }

private:
    const oxa::objptr_t<RegistrarInterface> m_registrar;
};

using PipelineService = PipelineServiceOf<pipeline::IHttpPipelineService, pipeline::IHttpFilterRegistrar, Registrar>;
using PipelineServiceV1 =
    PipelineServiceOf<pipeline::IHttpPipelineServiceV1, pipeline::IHttpFilterRegistrarV1, RegistrarV1>;

} // namespace

pipeline::RegistrationCookie Registry::Add(std::shared_ptr<Registration> registration)
{
    // Numbering and appending happen under one lock, so the list is in sequence order even when
    // threads register at once.
    const std::lock_guard lock(m_mutex);
    registration->sequence = m_nextSequence++;
    // Made before the registration is moved into the list, as the pointer is null after that. The
    // first registration, if for responses, gets low 1 and high 2.
    const pipeline::RegistrationCookie cookie{registration->sequence, static_cast<std::uint32_t>(registration->kind)};
    m_registrations.push_back(std::move(registration));
    return cookie;
}

oxa::result_t Registry::Remove(pipeline::RegistrationCookie cookie, RegistrationKind kind)
{
    // Its factories go with the last exchange that holds it, with no lock held.
    std::shared_ptr<Registration> removed;
    {
        const std::lock_guard lock(m_mutex);
        // The cookie's high word and the stored kind must both match the slot's kind. A cookie of
        // 5 and 3 fails in the request slot because 3 is not 1; altered to 5 and 1 it still fails,
        // as registration 5 is stored as Both.
        const auto found = std::find_if(m_registrations.begin(), m_registrations.end(), [&](const auto& registration) {
            return registration->sequence == cookie.low && static_cast<std::uint32_t>(kind) == cookie.high &&
                   registration->kind == kind;
        });
        if (found == m_registrations.end()) {
            return oxa::result::NotFound;
        }
        // Moved out before the erase, so that the last reference is not dropped here under the
        // lock. Releasing a factory can run the filter's own code, and if that called the registry
        // it would wait for a mutex its own thread holds.
        removed = std::move(*found);
        m_registrations.erase(found);
        // Exchanges hold copies of the list, so erasing the entry does not reach them; they can
        // see the removal only through this flag.
        removed->removed = true;
    }
    return oxa::result::Ok;
}

// Copies the pointers, not the registrations, and hands them out as const. The order is that of
// registration; the descriptors' order words are not applied here.
RegistrationList Registry::Current() const
{
    const std::lock_guard lock(m_mutex);
    return {m_registrations.begin(), m_registrations.end()};
}

std::size_t Registry::Count() const
{
    const std::lock_guard lock(m_mutex);
    return m_registrations.size();
}

// Leaves m_nextSequence as it is, so a cookie from before does not match a registration made right
// after; Remove answers NotFound for it.
void Registry::Clear()
{
    // Released with no lock held.
    std::vector<std::shared_ptr<Registration>> removed;
    {
        const std::lock_guard lock(m_mutex);
        // The swap empties the list in one step, so a Remove on another thread finds each
        // registration either still listed or gone.
        removed.swap(m_registrations);
        for (const auto& registration : removed) {
            registration->removed = true;
        }
    }
}

// The new service shares the core with its registrar and does not copy it, so both services must
// be given the same core to share a registry.
oxa::objptr_t<pipeline::IHttpPipelineService> CreatePipelineService(std::shared_ptr<PipelineCore> core)
{
    return oxa::objptr_t<pipeline::IHttpPipelineService>(MakeHostObject<PipelineService>(std::move(core)).Get());
}

oxa::objptr_t<pipeline::IHttpPipelineServiceV1> CreatePipelineServiceV1(std::shared_ptr<PipelineCore> core)
{
    return oxa::objptr_t<pipeline::IHttpPipelineServiceV1>(MakeHostObject<PipelineServiceV1>(std::move(core)).Get());
}

} // namespace wz::host
