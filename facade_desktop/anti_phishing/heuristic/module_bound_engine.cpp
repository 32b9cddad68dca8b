/*
 * Wraps the engine's objects in objects that also hold the module they came from, so that its code
 * stays loaded while one of them is alive. BindToModule wraps the service, and from there the
 * binding spreads by itself: the bound service hands out bound factories, and these hand out bound
 * sessions, each given the same module. The sessions keep no state of their own; they forward each
 * call and return the engine's code.
 */
#include "facade_desktop/anti_phishing/heuristic/module_bound_engine.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/io.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>
#include <utility>

namespace wz::anti_phishing::heuristic {

namespace {

namespace engine = services::anti_phishing::heuristic;
using anti_phishing_facade::HeuristicVerdictInfo;
using ModulePtr = oxa::objptr_t<app_core::ILoadedModule>;

// The module and the engine's object I that a bound object holds.
template <class I>
class ModuleBound : public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    // References of their own, so that the callers' references go in an order they choose.
    ModuleBound(const ModulePtr& module, const oxa::objptr_t<I>& engine) : m_module(module), m_engine(engine)
    {
        // Both pointers are used later without a test, so a null one has to stop the construction.
        // In HandOut this also catches a `create` that reports success but leaves its pointer
        // null: the exception becomes a failure code and `out` stays unwritten.
        oxa::Check(m_module && m_engine);
    }

protected:
    // Protected, so outside code cannot delete a bound object through this base, whose destructor
    // is not declared virtual.
    ~ModuleBound() = default;

    I& Engine() const noexcept
    {
        return *m_engine;
    }
    // Handed on by reference; each new bound object makes its own copy in the constructor.
    const ModulePtr& Module() const noexcept
    {
        return m_module;
    }

private:
    // Declared first, so that it goes last: the engine's object runs code of the module.
    const ModulePtr m_module;
    const oxa::objptr_t<I> m_engine;
};

// A new object of the engine, made by `create` into the pointer it is given, handed out bound to
// `module` as Bound's interface in `out`; `create`'s code, or the code of what it threw.
template <class Bound, class I, class Create>
oxa::result_t HandOut(const ModulePtr& module, I** out, Create&& create) noexcept
{
    // Has to be tested here, because the engine is given the address of the local pointer below
    // and could not notice a null `out` itself.
    if (out == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] {
        // The engine writes into this local pointer, so its unbound object never reaches the
        // caller. If creating the bound object throws, the destructor releases the engine's object
        // while the caller's module reference still keeps the code loaded.
        oxa::objptr_t<I> created;
        const oxa::result_t code = create(created.Receive());
        if (oxa::Failed(code)) {
            // A failed call hands out no reference, whatever it left in the pointer.
            created.Detach();
            return code;
        }
        *out = oxa::CreateObject<I, Bound>(nullptr, module, created).Detach();
        // Returns the engine's own success code instead of a fixed one, so the caller sees what a
        // direct call would have given.
        return code;
    });
}

// What the engine's HTTP and mail sessions both answer.
template <class I>
class BoundSession : public I, public ModuleBound<I>
{
public:
    using ModuleBound<I>::ModuleBound;

    oxa::result_t GetVerdict(std::uint16_t* verdict) noexcept override
    {
        // The explicit this-> is required: Engine comes from a base that depends on the template
        // parameter, where an unqualified name is not looked up.
        return this->Engine().GetVerdict(verdict);
    }
    oxa::result_t GetVerdictDetails(HeuristicVerdictInfo* details) noexcept override
    {
        return this->Engine().GetVerdictDetails(details);
    }

protected:
    ~BoundSession() = default;
};

// The base is a concrete specialization here, so Engine() is found without this->, unlike in the
// template above.
class BoundHttpSession : public BoundSession<engine::IHttpSession>
{
public:
    using Interfaces = oxa::InterfaceList<engine::IHttpSession>;
    using BoundSession::BoundSession;

    // Nothing is buffered: chunks reach the engine in the order and on the thread of the calls.
    oxa::result_t AppendData(const engine::ByteRange* chunk) noexcept override
    {
        return Engine().AppendData(chunk);
    }
};

// Each part of a mail goes to the engine as it arrives. No order among the calls is enforced here,
// so whatever order the engine needs is for the caller to keep.
class BoundMailSession : public BoundSession<engine::IMailSession>
{
public:
    using Interfaces = oxa::InterfaceList<engine::IMailSession>;
    using BoundSession::BoundSession;

    oxa::result_t AppendBody(const char* charset, oxa::IIO* body) noexcept override
    {
        return Engine().AppendBody(charset, body);
    }
    oxa::result_t AppendSubject(const char* subject) noexcept override
    {
        return Engine().AppendSubject(subject);
    }
    oxa::result_t AppendHeader(const char* name, const char* value, std::uint32_t part) noexcept override
    {
        return Engine().AppendHeader(name, value, part);
    }
    oxa::result_t AddUrl(const char* url, std::uint8_t* ignored) noexcept override
    {
        return Engine().AddUrl(url, ignored);
    }
    oxa::result_t SetObjectOrigin(const char* sender) noexcept override
    {
        return Engine().SetObjectOrigin(sender);
    }
    oxa::result_t AppendAttachmentName(const char* name) noexcept override
    {
        return Engine().AppendAttachmentName(name);
    }
};

class BoundHttpSessionFactory : public engine::IHttpSessionFactory, public ModuleBound<engine::IHttpSessionFactory>
{
public:
    using Interfaces = oxa::InterfaceList<engine::IHttpSessionFactory>;
    using ModuleBound::ModuleBound;

    oxa::result_t CreateSession(const engine::ProtectionLevel* level, const char* url,
                                const engine::HeaderList* headers, engine::IHttpSession** session) noexcept override
    {
        // The new session takes references of its own to the module and to the engine's session,
        // so it stays usable after this factory has been released.
        return HandOut<BoundHttpSession>(Module(), session, [&](engine::IHttpSession** created) {
            return Engine().CreateSession(level, url, headers, created);
        });
    }
    oxa::result_t CreateSessionWithOptions(const engine::ProtectionLevel* level, const char* url,
                                           const engine::HeaderList* headers, std::uint32_t options,
                                           engine::IHttpSession** session) noexcept override
    {
        return HandOut<BoundHttpSession>(Module(), session, [&](engine::IHttpSession** created) {
            return Engine().CreateSessionWithOptions(level, url, headers, options, created);
        });
    }
};

class BoundMailSessionFactory : public engine::IMailSessionFactory, public ModuleBound<engine::IMailSessionFactory>
{
public:
    using Interfaces = oxa::InterfaceList<engine::IMailSessionFactory>;
    using ModuleBound::ModuleBound;

    oxa::result_t CreateSession(const engine::ProtectionLevel* level, engine::IMailSession** session) noexcept override
    {
        // The lambda receives HandOut's local pointer, not the caller's `session`; passing
        // `session` to the engine would hand out an unbound object.
        return HandOut<BoundMailSession>(
            Module(), session, [&](engine::IMailSession** created) { return Engine().CreateSession(level, created); });
    }
};

class BoundService : public engine::IAntiPhishingService, public ModuleBound<engine::IAntiPhishingService>
{
public:
    using Interfaces = oxa::InterfaceList<engine::IAntiPhishingService>;
    using ModuleBound::ModuleBound;

    oxa::result_t GetHttpSessionFactory(engine::IHttpSessionFactory** factory) noexcept override
    {
        // Service, factory and session each hold the module. With one HTTP session open that makes
        // three references from bound objects; releasing the service and the factory leaves one,
        // which still keeps the module loaded.
        return HandOut<BoundHttpSessionFactory>(Module(), factory, [&](engine::IHttpSessionFactory** created) {
            return Engine().GetHttpSessionFactory(created);
        });
    }
    oxa::result_t GetMailSessionFactory(engine::IMailSessionFactory** factory) noexcept override
    {
        return HandOut<BoundMailSessionFactory>(Module(), factory, [&](engine::IMailSessionFactory** created) {
            return Engine().GetMailSessionFactory(created);
        });
    }
};

} // namespace

// Not a boundary: a null module or service leaves as an exception from the constructor of
// ModuleBound, not as a null result. The arguments stay the caller's, since the bound service
// takes its own references.
oxa::objptr_t<engine::IAntiPhishingService> BindToModule(const ModulePtr& module,
                                                         const oxa::objptr_t<engine::IAntiPhishingService>& service)
{
    return oxa::CreateObject<engine::IAntiPhishingService, BoundService>(nullptr, module, service);
}

} // namespace wz::anti_phishing::heuristic
