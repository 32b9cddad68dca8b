// The engine's service and its factory, the objects behind the module's oxaGetObjectFactory: the
// factory (class 0xD0FFBC1E, interface 0xF785F72C) reads a database stream whole and makes a
// service over it; the service is its own HTTP and mail session factory and hands each session
// the same immutable database. Any thread.
#pragma once

#include "host/heuristic_engine/heuristic_database.h"
#include "internal/oxa/object_base.h"
#include "oxa/io.h"
#include "oxa/object.h"
#include "wz/anti_phishing/heuristic_engine.h"

#include <cstdint>
#include <memory>

namespace wz::host::heuristic_engine {

namespace engine = wz::services::anti_phishing::heuristic;

class EngineService : public engine::IAntiPhishingService,
                      public engine::IHttpSessionFactory,
                      public engine::IMailSessionFactory,
                      public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                      oxa::NonCopyable
{
public:
    using Interfaces =
        oxa::InterfaceList<engine::IAntiPhishingService, engine::IHttpSessionFactory, engine::IMailSessionFactory>;

    explicit EngineService(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(std::shared_ptr<const HeuristicDatabase> database);

    oxa::result_t GetHttpSessionFactory(engine::IHttpSessionFactory** factory) noexcept override;
    oxa::result_t GetMailSessionFactory(engine::IMailSessionFactory** factory) noexcept override;

    // A null level, URL or out pointer is 0x80000046; the header list may be null.
    oxa::result_t CreateSession(const engine::ProtectionLevel* level, const char* url,
                                const engine::HeaderList* headers, engine::IHttpSession** session) noexcept override;
    oxa::result_t CreateSessionWithOptions(const engine::ProtectionLevel* level, const char* url,
                                           const engine::HeaderList* headers, std::uint32_t options,
                                           engine::IHttpSession** session) noexcept override;
    oxa::result_t CreateSession(const engine::ProtectionLevel* level, engine::IMailSession** session) noexcept override;

private:
    std::shared_ptr<const HeuristicDatabase> m_database;
};

class EngineServiceFactory : public engine::IAntiPhishingServiceFactory,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<engine::IAntiPhishingServiceFactory>;

    explicit EngineServiceFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // Reads `database` from its start to its end. A malformed database is 0x80000069, a failing
    // stream its code.
    oxa::result_t CreateService(oxa::IIO* database, engine::IAntiPhishingService** service) noexcept override;
};

} // namespace wz::host::heuristic_engine
