// How the engine's service is built from a module and a storage, with a module of the test's own:
// its exported factory function is a function of this program, so the test decides what each step
// answers and sees who holds the module. The storage is the stand-in host's.
#include "app_core/module_loader.h"
#include "facade_desktop/anti_phishing/heuristic/module_loader.h"
#include "facade_desktop/anti_phishing/heuristic/service_object_factory.h"
#include "heuristic_test_host.h"
#include "host/host_object.h"
#include "internal/helpers/storage/data_storage_reader.h"
#include "internal/oxa/exception.h"
#include "oxa/module.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "storage/data_storage.h"
#include "wz/anti_phishing/heuristic_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace engine = wz::services::anti_phishing::heuristic;
using wz::anti_phishing::heuristic::IModuleLoader;
using wz::anti_phishing::heuristic::ServiceObjectFactory;

// Who let go of their last reference, in order.
class ReleaseLog
{
public:
    void Add(std::string who)
    {
        const std::lock_guard lock(m_mutex);
        m_released.push_back(std::move(who));
    }
    // Returns a copy made under the lock, so a caller can compare it while further releases are
    // logged.
    std::vector<std::string> All() const
    {
        const std::lock_guard lock(m_mutex);
        return m_released;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_released;
};

// A host object that notes when nobody holds it any more.
template <class I>
class Logged : public wz::host::HostObject<I>
{
public:
    // Keeps a bare pointer to the log, which therefore has to outlive the object.
    Logged(ReleaseLog& log, std::string name) : m_log(&log), m_name(std::move(name))
    {}

    // Reads its own members after the count has reached zero, so it relies on the object outliving
    // its last reference, as the fixture's members and the tests' locals do. An object that is
    // taken up again and let go again is logged a second time.
    std::uint32_t Release() noexcept override
    {
        const std::uint32_t left = wz::host::HostObject<I>::Release();
        if (left == 0) {
            m_log->Add(m_name);
        }
        return left;
    }

private:
    ReleaseLog* m_log;
    std::string m_name;
};

// The tests look at who holds the service, not at what it judges, so both session factories are
// refused.
class FakeService final : public Logged<engine::IAntiPhishingService>
{
public:
    using Logged::Logged;

    oxa::result_t GetHttpSessionFactory(engine::IHttpSessionFactory** /*factory*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetMailSessionFactory(engine::IMailSessionFactory** /*factory*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

class FakeServiceFactory final : public Logged<engine::IAntiPhishingServiceFactory>
{
public:
    // Holds no reference to the service, so the service's count shows just what was handed out to
    // callers.
    FakeServiceFactory(ReleaseLog& log, FakeService& service) : Logged(log, "service factory"), m_service(&service)
    {}

    oxa::result_t CreateService(oxa::IIO* database, engine::IAntiPhishingService** service) noexcept override
    {
        // Makes a successful build proof that a database was opened and passed on.
        if (database == nullptr) {
            return oxa::result::InvalidArgument;
        }
        // The reference handed out belongs to the caller, who has to release it.
        m_service->AddRef();
        *service = m_service;
        return oxa::result::Ok;
    }

private:
    FakeService* m_service;
};

// What the module's class factory makes of a request for the service factory.
enum class Answer
{
    ServiceFactory,
    // Refuses the interface.
    Refusal,
    // An object that is no service factory, as a factory that ignores the interface asked for.
    OtherObject,
};

// The module's class factory.
class FakeClassFactory final : public wz::host::HostObject<oxa::IObjectFactory>
{
public:
    // The answer decides before the interface id does: OtherObject gives Ok for whatever was
    // asked, Refusal gives NoInterface even for the right id, and ServiceFactory compares the id.
    oxa::result_t CreateInstance(oxa::IServiceLocator* /*locator*/, oxa::iid_t iid, void** out) noexcept override
    {
        if (answer == Answer::OtherObject) {
            // A reference is handed out here as well, so a caller that finds the object to be of
            // the wrong type still has to release it; NoServiceFactory checks that the service's
            // count returns to zero.
            other->AddRef();
            *out = static_cast<engine::IAntiPhishingService*>(other);
            return oxa::result::Ok;
        }
        if (answer == Answer::Refusal || iid != engine::IAntiPhishingServiceFactory::Iid) {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        serviceFactory->AddRef();
        *out = static_cast<engine::IAntiPhishingServiceFactory*>(serviceFactory);
        return oxa::result::Ok;
    }

    // Set by ServiceBuild's constructor and not counted here, so the wiring between the fakes does
    // not show in their reference counts.
    FakeServiceFactory* serviceFactory = nullptr;
    FakeService* other = nullptr;
    Answer answer = Answer::ServiceFactory;
};

// What the exported function of the module answers; one test at a time.
FakeClassFactory* g_classFactory = nullptr;

// A plain function has no place for the state of a test, so it reaches the fixture's class factory
// through g_classFactory, which must be set before a build. A class id other than the engine's is
// answered with NotImplemented.
oxa::result_t FakeGetObjectFactory(oxa::IServiceLocator* /*locator*/, oxa::clsid_t classId,
                                   oxa::IObjectFactory** factory)
{
    if (classId != engine::EngineServiceFactoryClassId) {
        *factory = nullptr;
        return oxa::result::NotImplemented;
    }
    g_classFactory->AddRef();
    *factory = g_classFactory;
    return oxa::result::Ok;
}

class FakeModule final : public Logged<app_core::ILoadedModule>
{
public:
    // With `exports` false the module loads as usual but answers each request for an export with
    // SymbolNotFound.
    FakeModule(ReleaseLog& log, std::string name, bool exports) : Logged(log, std::move(name)), m_exports(exports)
    {}

    oxa::result_t GetExport(const char* name, void** function) noexcept override
    {
        if (!m_exports || std::string(name) != oxa::module_exports::GetObjectFactoryName) {
            return oxa::result::SymbolNotFound;
        }
        // The export's address, as a loader hands it out.
        *function = reinterpret_cast<void*>(&FakeGetObjectFactory); // NOLINT(*-reinterpret-cast)
        return oxa::result::Ok;
    }

private:
    bool m_exports;
};

// Hands out the modules it is given, one load each.
class FakeLoader final : public IModuleLoader
{
public:
    explicit FakeLoader(std::vector<FakeModule*> modules) : m_modules(std::move(modules))
    {}

    // The first call gives the first module, the second call the second. One call too many makes
    // at() throw std::out_of_range, which Build does not catch, so an unplanned load fails the
    // test.
    oxa::objptr_t<app_core::ILoadedModule> Load(storage::IDataStorage* /*storage*/) override
    {
        return oxa::objptr_t<app_core::ILoadedModule>(m_modules.at(m_loaded++));
    }

private:
    std::vector<FakeModule*> m_modules;
    std::size_t m_loaded = 0;
};

class ServiceBuild : public ::testing::Test
{
protected:
    // Links the fakes to each other and to the exported function before a test can build anything;
    // the storage is opened once and serves all builds of the test.
    ServiceBuild()
    {
        m_classFactory.serviceFactory = &m_serviceFactory;
        m_classFactory.other = &m_service;
        g_classFactory = &m_classFactory;
        m_storage = wz::data_storage_reader::OpenComponentStorage(m_host.Locator(), wz::tests::ComponentName);
    }
    // The factory goes first because it holds the module of its last build and the service factory
    // made from it. The counts are then checked while the fakes still exist; a module that was not
    // loaded has to show zero as well.
    ~ServiceBuild() override
    {
        m_factory.reset();
        m_storage.Reset();
        g_classFactory = nullptr;
        for (const auto* object :
             std::initializer_list<const wz::host::HostObject<app_core::ILoadedModule>*>{&m_first, &m_second}) {
            EXPECT_EQ(object->References(), 0);
        }
        EXPECT_EQ(m_service.References(), 0);
        EXPECT_EQ(m_serviceFactory.References(), 0);
        EXPECT_EQ(m_classFactory.References(), 0);
    }

    // List the modules in the order of the builds: each build that reaches the loader takes the
    // next one.
    void MakeFactory(std::vector<FakeModule*> modules)
    {
        m_factory = std::make_unique<ServiceObjectFactory>(m_host.Locator(), wz::tests::Settings(wz::tests::OnDemand),
                                                           std::make_shared<FakeLoader>(std::move(modules)));
    }
    // The code of a build that fails, 0 for one that does not.
    oxa::result_t Build(oxa::objptr_t<engine::IAntiPhishingService>& service)
    {
        // A failed build leaves `service` as it was, so tests reset it or pass a new one. An oxa
        // exception without a code becomes UnknownException; exceptions of other kinds pass
        // through and fail the test.
        try {
            service = m_factory->CreateServiceObject(m_storage.Get());
            return oxa::result::Ok;
        } catch (const oxa::ResultCodeException& failure) {
            return failure.Code();
        } catch (const oxa::Exception&) {
            return oxa::result::UnknownException;
        }
    }

    wz::tests::HeuristicHost m_host;
    // Declared before the fakes, which point to it, and so destroyed after them.
    ReleaseLog m_log;
    FakeModule m_first{m_log, "first module", true};
    FakeModule m_second{m_log, "second module", true};
    FakeService m_service{m_log, "service"};
    FakeServiceFactory m_serviceFactory{m_log, m_service};
    FakeClassFactory m_classFactory;
    oxa::objptr_t<storage::IDataStorage> m_storage;
    std::unique_ptr<ServiceObjectFactory> m_factory;
};

// The order matters because the code of a real service lies in its module's library: were the
// module let go first, the library could be unloaded while the service's Release still needs it.
TEST_F(ServiceBuild, TheServiceHoldsItsModuleAndLetsItGoAfterItself)
{
    MakeFactory({&m_first});
    oxa::objptr_t<engine::IAntiPhishingService> service;
    ASSERT_EQ(Build(service), oxa::result::Ok);
    ASSERT_TRUE(service);
    EXPECT_EQ(m_classFactory.References(), 0) << "the module's class factory is let go after the build";

    // The factory's own hold on the module ends here too, so the reference that remains is the
    // service's.
    m_factory.reset();
    EXPECT_EQ(m_log.All(), std::vector<std::string>{"service factory"}) << "the service still holds the module";
    EXPECT_GT(m_first.References(), 0);

    service.Reset();
    EXPECT_EQ(m_log.All(), (std::vector<std::string>{"service factory", "service", "first module"}));
}

struct NoFactoryCase
{
    const char* name;
    Answer answer;
    // What Build makes of the failure.
    oxa::result_t code;
    friend void PrintTo(const NoFactoryCase& noFactory, std::ostream* stream)
    {
        *stream << noFactory.name;
    }
};

// Joins the shared fixture with a parameter, so the plain ServiceBuild tests can go on using
// TEST_F.
class NoServiceFactory : public ServiceBuild, public ::testing::WithParamInterface<NoFactoryCase>
{};

TEST_P(NoServiceFactory, FailsTheBuildAndKeepsTheLastModule)
{
    MakeFactory({&m_first, &m_second});
    oxa::objptr_t<engine::IAntiPhishingService> service;
    ASSERT_EQ(Build(service), oxa::result::Ok);
    // Without the service, the reference left on the first module is the factory's own, which the
    // last check relies on.
    service.Reset();

    // Both modules export the same class factory, so this changes the second build alone: it loads
    // m_second and then fails at the service factory.
    m_classFactory.answer = GetParam().answer;
    oxa::objptr_t<engine::IAntiPhishingService> next;
    EXPECT_EQ(Build(next), GetParam().code);
    EXPECT_FALSE(next);
    EXPECT_EQ(m_second.References(), 0) << "the module of the failed build is let go";
    EXPECT_EQ(m_service.References(), 0) << "what the class factory made is let go";
    EXPECT_GT(m_first.References(), 0) << "the factory keeps the module of its last build";
}

// A refusal brings its own code through to Build. The other object comes with Ok, so its failure
// shows up when it is asked for the service factory's interface.
INSTANTIATE_TEST_SUITE_P(ServiceBuild, NoServiceFactory,
                         ::testing::Values(NoFactoryCase{"InterfaceRefused", Answer::Refusal, oxa::result::NoInterface},
                                           // oxa::BadQueryInterfaceException, which carries no code.
                                           NoFactoryCase{"NoServiceFactoryMade", Answer::OtherObject,
                                                         oxa::result::UnknownException}),
                         [](const auto& test) { return std::string(test.param.name); });

// Each precondition on a host whose storage is never reached.
TEST_F(ServiceBuild, NeedsALocatorTheNamesAndALoader)
{
    // Has no module to give, so a constructor that called Load would throw; the last check thereby
    // also shows that constructing the factory loads nothing.
    const auto loader = std::make_shared<FakeLoader>(std::vector<FakeModule*>{});
    auto noComponent = wz::tests::Settings(wz::tests::OnDemand);
    noComponent.componentName.clear();
    auto noDatabase = wz::tests::Settings(wz::tests::OnDemand);
    noDatabase.databaseFileName.clear();
    struct Case
    {
        const char* name;
        oxa::IServiceLocator* locator;
        wz::anti_phishing::heuristic::HeuristicSettings settings;
        std::shared_ptr<IModuleLoader> loader;
    };
    for (const auto& [name, locator, settings, caseLoader] : {
             Case{"no locator", nullptr, wz::tests::Settings(wz::tests::OnDemand), loader},
             Case{"no component name", m_host.Locator(), noComponent, loader},
             Case{"no database file name", m_host.Locator(), noDatabase, loader},
             Case{"no loader", m_host.Locator(), wz::tests::Settings(wz::tests::OnDemand), nullptr},
         }) {
        // The cases share this line, so the name tells which one failed.
        EXPECT_THROW(ServiceObjectFactory(locator, settings, caseLoader), oxa::CheckFailedException) << name;
    }
    // The counterpart with everything in place, which ties each throw above to the one thing its
    // case leaves out.
    EXPECT_NO_THROW(ServiceObjectFactory(m_host.Locator(), wz::tests::Settings(wz::tests::OnDemand), loader));
}

TEST_F(ServiceBuild, AModuleWithoutTheExportFailsTheBuildAndKeepsTheLastModule)
{
    FakeModule noExport{m_log, "no export", false};
    MakeFactory({&m_first, &noExport});
    oxa::objptr_t<engine::IAntiPhishingService> service;
    ASSERT_EQ(Build(service), oxa::result::Ok);
    service.Reset();

    // The new module is let go and the first one stays, so a module replaces the last one only
    // after its export was found.
    EXPECT_EQ(Build(service), oxa::result::SymbolNotFound);
    EXPECT_EQ(noExport.References(), 0);
    EXPECT_GT(m_first.References(), 0);
    // The factory's loader keeps a bare pointer to noExport, which ends with this body, so the
    // factory is dropped here and not left to the fixture's destructor.
    m_factory.reset();
}

// Marks the point from which a failed build no longer keeps the old module: the database is opened
// after the service factory was made and the modules were exchanged, so here m_first is let go and
// m_second stays.
TEST_F(ServiceBuild, AMissingDatabaseFailsTheBuildAfterTheNewModuleIsInPlace)
{
    MakeFactory({&m_first, &m_second});
    oxa::objptr_t<engine::IAntiPhishingService> service;
    ASSERT_EQ(Build(service), oxa::result::Ok);
    service.Reset();

    // The storage was opened in the fixture's constructor and the first build has read from it, so
    // the file is looked up anew for each build.
    std::filesystem::remove(m_host.folder.Path() / "root" / "components" / "heuristic" / "bases" / "heuristics.txt");
    EXPECT_EQ(Build(service), oxa::result::NotFound);
    EXPECT_EQ(m_first.References(), 0) << "the new module replaced it";
    EXPECT_GT(m_second.References(), 0);
}

} // namespace
