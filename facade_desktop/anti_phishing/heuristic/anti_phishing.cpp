/*
 * Passes session requests on to a replaceable engine service, and decides how that service is
 * configured and when it is first built. SetSettings makes a service factory, gives it to the
 * shared holder and sets up an updatable component around both. Each session request then asks the
 * holder for the current service, takes that service's session factory and lets it create the
 * session. Construct is SetSettings followed by the choice of start mode, so configuration has to
 * come before the first session request.
 */
#include "facade_desktop/anti_phishing/heuristic/anti_phishing.h"

#include "facade_desktop/anti_phishing/heuristic/module_loader.h"
#include "facade_desktop/anti_phishing/heuristic/service_object_factory.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"
#include "oxa/tracer.h"

#include <source_location>
#include <utility>

namespace wz::anti_phishing::heuristic {

namespace {

namespace engine = services::anti_phishing::heuristic;
namespace lazy = wz::helpers::lazy_initializer;
using oxa::trace_level::Detail;
using oxa::trace_level::Info;
using oxa::tracer::Trace;

constexpr const char* SetSettingsName = "wz::anti_phishing::heuristic::AntiPhishing::SetSettings";
constexpr const char* GetHttpSessionFactoryName = "wz::anti_phishing::heuristic::AntiPhishing::GetHttpSessionFactory";
constexpr const char* GetMailSessionFactoryName = "wz::anti_phishing::heuristic::AntiPhishing::GetMailSessionFactory";
constexpr const char* CreateSessionName = "wz::anti_phishing::heuristic::AntiPhishing::CreateSession";
// Starts with a space because it is traced directly after a method's name.
constexpr const char* Succeeded = " succeeded";

// Checks the code of an engine call that answered `object`: a failure throws where the caller
// stands, and hands out no reference, whatever it left in the pointer.
template <class I>
void CheckAnswer(oxa::result_t code, oxa::objptr_t<I>& object,
                 std::source_location where = std::source_location::current())
{
    if (oxa::Failed(code)) {
        // Detach gives the pointer up without a Release. After a failed call its value may not be
        // a reference owned here, and the destructor would otherwise release it while the
        // exception unwinds.
        object.Detach();
        throw oxa::CheckResultFailedException(code, {}, where);
    }
}

std::shared_ptr<IModuleLoader> CreateModuleLoader(oxa::IServiceLocator* locator, const HeuristicSettings& settings)
{
    // The same modulePath serves both loaders, so its meaning depends on this flag: with 0 it goes
    // to the file system loader, with 1 or any other nonzero value to the storage loader.
    if (settings.loadModuleFromStorage != 0) {
        return std::make_shared<StorageModuleLoader>(locator, settings.modulePath);
    }
    return std::make_shared<FileSystemModuleLoader>(locator, settings.modulePath);
}

} // namespace

// The holder is made once and lives as long as the component. SetSettings reconfigures it instead
// of replacing it, so session requests can read the pointer while the configuration changes.
AntiPhishing::AntiPhishing(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_holder(std::make_shared<updatable_component::ServiceObjectHolder<Service>>(Locator(), Tracer()))
{}

// Answers this object, not the engine's factory. A session created through it later goes through
// CurrentService and so uses the engine in force at that moment, even if the engine was replaced
// after the factory was handed out.
oxa::result_t AntiPhishing::GetHttpSessionFactory(engine::IHttpSessionFactory** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        Trace(Tracer(), Info, GetHttpSessionFactoryName);
        oxa::Check(factory != nullptr);
        *factory = this;
        (*factory)->AddRef();
        Trace(Tracer(), Info, GetHttpSessionFactoryName, Succeeded);
    });
}

// The mail counterpart works the same way; the added reference belongs to the caller, who has to
// release it.
oxa::result_t AntiPhishing::GetMailSessionFactory(engine::IMailSessionFactory** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        Trace(Tracer(), Info, GetMailSessionFactoryName);
        oxa::Check(factory != nullptr);
        *factory = this;
        (*factory)->AddRef();
        Trace(Tracer(), Info, GetMailSessionFactoryName, Succeeded);
    });
}

oxa::result_t AntiPhishing::CreateSession(const engine::ProtectionLevel* level, const char* url,
                                          const engine::HeaderList* headers, engine::IHttpSession** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        Trace(Tracer(), Info, CreateSessionName);
        // The checks stand before the Detail trace because that trace dereferences `level` and
        // prints `url`.
        oxa::Check(url != nullptr && *url != '\0');
        oxa::Check(out != nullptr && *out == nullptr);
        oxa::Check(level != nullptr);
        Trace(Tracer(), Detail, CreateSessionName, " protLevel = ", static_cast<std::int32_t>(*level), ", url = ", url);

        // The local reference keeps this service alive to the end of the call, even if an update
        // puts another one into the holder meanwhile.
        const auto service = CurrentService();
        oxa::objptr_t<engine::IHttpSessionFactory> factory;
        CheckAnswer(service->GetHttpSessionFactory(factory.Receive()), factory);
        oxa::objptr_t<engine::IHttpSession> session;
        CheckAnswer(factory->CreateSession(level, url, headers, session.Receive()), session);

        // The caller's pointer is written only after both engine calls have succeeded, so it is
        // still null after a failure in either of them.
        Trace(Tracer(), Detail, CreateSessionName, " create http session succeeded");
        *out = session.Detach();
        Trace(Tracer(), Info, CreateSessionName, Succeeded);
    });
}

// Follows the same route as the HTTP CreateSession under the same preconditions. The options go to
// the engine uninterpreted, and this method writes no traces of its own.
oxa::result_t AntiPhishing::CreateSessionWithOptions(const engine::ProtectionLevel* level, const char* url,
                                                     const engine::HeaderList* headers, std::uint32_t options,
                                                     engine::IHttpSession** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(url != nullptr && *url != '\0');
        oxa::Check(out != nullptr && *out == nullptr);
        oxa::Check(level != nullptr);

        const auto service = CurrentService();
        oxa::objptr_t<engine::IHttpSessionFactory> factory;
        CheckAnswer(service->GetHttpSessionFactory(factory.Receive()), factory);
        oxa::objptr_t<engine::IHttpSession> session;
        CheckAnswer(factory->CreateSessionWithOptions(level, url, headers, options, session.Receive()), session);
        *out = session.Detach();
    });
}

oxa::result_t AntiPhishing::CreateSession(const engine::ProtectionLevel* level, engine::IMailSession** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        Trace(Tracer(), Info, CreateSessionName);
        oxa::Check(out != nullptr && *out == nullptr);
        oxa::Check(level != nullptr);
        Trace(Tracer(), Detail, CreateSessionName, " protLevel = ", static_cast<std::int32_t>(*level));

        const auto service = CurrentService();
        oxa::objptr_t<engine::IMailSessionFactory> factory;
        CheckAnswer(service->GetMailSessionFactory(factory.Receive()), factory);
        // Covers an engine that reports success but leaves the factory null, which the next call
        // would dereference.
        oxa::Check(static_cast<bool>(factory));
        oxa::objptr_t<engine::IMailSession> session;
        CheckAnswer(factory->CreateSession(level, session.Receive()), session);

        Trace(Tracer(), Detail, CreateSessionName, " create mail session succeeded");
        *out = session.Detach();
        Trace(Tracer(), Info, CreateSessionName, Succeeded);
    });
}

oxa::result_t AntiPhishing::Construct(const HeuristicSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        // SetSettings is a boundary of its own, so its failure arrives as a code and not as an
        // exception. Without the test below, the start mode would be applied although the new
        // settings were refused.
        const oxa::result_t configured = SetSettings(settings);
        if (oxa::Failed(configured)) {
            return configured;
        }
        // Two values of the delay are reserved as modes; the default case passes whatever else it
        // holds to the initializer as the delay.
        switch (settings->lazyInitializationDelay) {
        case lazy::OnDemandStartMode:
            Trace(Tracer(), Info, lazy::OnDemandStartTrace);
            break;
        case lazy::AtStartupStartMode:
            Trace(Tracer(), Info, lazy::AtStartupStartTrace);
            // Builds on the calling thread. The returned reference is dropped because the holder
            // keeps the service for later requests. If the build throws, Construct fails, yet the
            // settings accepted above remain in force.
            static_cast<void>(CurrentService());
            break;
        default:
            // The initializer calls back into DoLazyInitialize when the delay is over. Assigning
            // it destroys an initializer left from an earlier Construct.
            m_initializer = lazy::CreateInitializer(Locator(), this, settings->lazyInitializationDelay);
            break;
        }
        return configured;
    });
}

oxa::result_t AntiPhishing::SetSettings(const HeuristicSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        Trace(Tracer(), Info, SetSettingsName);
        oxa::Check(settings != nullptr);
        oxa::Check(!settings->componentName.empty());
        oxa::Check(!settings->databaseFileName.empty());

        // One factory is shared by the holder, which builds the service through it on demand, and
        // the updatable component created below.
        auto factory =
            std::make_shared<ServiceObjectFactory>(Locator(), *settings, CreateModuleLoader(Locator(), *settings));
        // Has to come before the next statement, which moves `factory` away and leaves it empty.
        m_holder->Configure(settings->componentName, factory);
        auto updatable = updatable_component::CreateUpdatableComponent<Service>(Locator(), std::move(factory), m_holder,
                                                                                settings->componentName);
        // The previous component's subscription ends when it goes, after the new one stands.
        m_updatableComponent.Swap(updatable);
        // After the swap this variable holds the previous component, so the reset ends that one
        // before success is traced. On the first call it is null and nothing happens.
        updatable.Reset();
        Trace(Tracer(), Info, SetSettingsName, Succeeded);
    });
}

// The caller's record is left untouched. This class keeps no copy of the settings to answer from;
// they go straight to the factory and the loader.
oxa::result_t AntiPhishing::GetSettings(HeuristicSettings* /*settings*/) noexcept
{
    return oxa::result::NotImplemented;
}

// Only the build matters here, so the reference is dropped. An exception from it becomes the
// returned code.
oxa::result_t AntiPhishing::DoLazyInitialize() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { static_cast<void>(CurrentService()); });
}

oxa::objptr_t<AntiPhishing::Service> AntiPhishing::CurrentService()
{
    return m_holder->GetService();
}

} // namespace wz::anti_phishing::heuristic
