#include "host/core_services.h"
#include "host/host_object.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using oxa::detail::ModuleObjectCount;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::CoreServices;
using wz::host::CountingAllocator;
using wz::host::ServiceLocator;

constexpr const char* ThisFile = "tests/internal/oxa/object_test.cpp";
constexpr const char* ConstructionFailure = "Exception during object construction: ";
constexpr oxa::iid_t UnknownIid = 0x12345678;

struct IFirst : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0F1A5701;
    virtual int First() const noexcept = 0;
};

struct ISecond : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0F1A5702;
    virtual int Second() const noexcept = 0;
};

// An interface of the module's own plumbing, without an ID.
struct IInternal : oxa::IObject
{
    virtual int Internal() const noexcept = 0;
};

// How the next components behave, and what happened to them.
struct Script
{
    bool constructorThrows = false;
    bool finalConstructThrows = false;
    oxa::result_t finalConstruct = oxa::result::Ok;
    std::vector<std::string> journal;
};
Script g_script;

class Component : public IFirst,
                  public ISecond,
                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IFirst, ISecond>;

    explicit Component(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {
        oxa::Check(!g_script.constructorThrows);
        g_script.journal.emplace_back("constructed");
    }
    ~Component()
    {
        g_script.journal.emplace_back("destroyed");
    }

    int First() const noexcept override
    {
        return 1;
    }
    int Second() const noexcept override
    {
        return 2;
    }
};

class Hooked : public Component
{
public:
    using Component::Component;

    oxa::result_t FinalConstruct()
    {
        g_script.journal.emplace_back("FinalConstruct");
        if (g_script.finalConstructThrows) {
            throw oxa::ResultCodeException(oxa::result::NotInitialized);
        }
        return g_script.finalConstruct;
    }
    void FinalRelease() noexcept
    {
        g_script.journal.emplace_back(Tracer() != nullptr && AllocatorService() != nullptr ? "FinalRelease" : "");
    }
};

// Its FinalRelease hook takes and drops a reference to the object itself.
class SelfReferencing : public Component
{
public:
    using Component::Component;

    void FinalRelease() noexcept
    {
        const oxa::objptr_t<IFirst> self(this);
        g_script.journal.emplace_back(self->First() == 1 ? "FinalRelease" : "");
    }
};

// A host locator that answers success without a service.
class NullLocator final : public wz::host::HostObject<oxa::IServiceLocator>
{
public:
    oxa::result_t GetService(oxa::iid_t /*iid*/, oxa::clsid_t /*classId*/, void** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::Ok;
    }
};

class Counter : public IFirst, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IFirst>;

    explicit Counter(int value) : m_value(value)
    {
        oxa::Check(value >= 0);
    }

    int First() const noexcept override
    {
        return m_value;
    }

private:
    int m_value;
};

class Mixed : public IInternal,
              public IFirst,
              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IInternal, IFirst>;

    using ObjectRootEx::ObjectRootEx;

    int Internal() const noexcept override
    {
        return 3;
    }
    int First() const noexcept override
    {
        return 1;
    }
};

// A copy of the exception E that `body` throws, or null.
template <class E, class Body>
std::unique_ptr<E> Thrown(Body body)
{
    try {
        body();
    } catch (const E& exception) {
        return std::make_unique<E>(exception);
    }
    return nullptr;
}

template <class T>
oxa::objptr_t<oxa::IObjectFactory> FactoryOf(oxa::IServiceLocator* locator)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(oxa::GetClassObjectFactory<T>(locator, factory.Receive()), oxa::result::Ok);
    return factory;
}

class ObjectModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_script = {};
    }
    void TearDown() override
    {
        EXPECT_EQ(ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host.allocator.ForeignFrees(), 0U);
        EXPECT_EQ(m_host.allocator.References(), 1) << "the locator's own reference alone";
        EXPECT_EQ(m_host.tracer.References(), 1) << "the locator's own reference alone";
        EXPECT_EQ(m_host.locator.References(), 0);
    }

    CoreServices m_host;

private:
    std::int32_t m_objectsBefore = ModuleObjectCount();
};

TEST_F(ObjectModel, QueryInterfaceAnswersTheListedInterfacesWithAReference)
{
    const auto factory = FactoryOf<Component>(&m_host.locator);
    void* created = nullptr;
    ASSERT_EQ(factory->CreateInstance(&m_host.locator, IFirst::Iid, &created), oxa::result::Ok);
    const auto first = oxa::objptr_t<IFirst>::Adopt(static_cast<IFirst*>(created));

    void* zero = nullptr;
    ASSERT_EQ(first->QueryInterface(0, &zero), oxa::result::Ok);
    EXPECT_EQ(zero, first.Get());
    void* second = nullptr;
    ASSERT_EQ(first->QueryInterface(ISecond::Iid, &second), oxa::result::Ok);
    EXPECT_NE(second, static_cast<void*>(first.Get()));
    EXPECT_EQ(static_cast<ISecond*>(second)->Second(), 2);
    int untouched = 0;
    void* unknown = &untouched;
    EXPECT_EQ(first->QueryInterface(UnknownIid, &unknown), oxa::result::NoInterface);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(first->QueryInterface(IFirst::Iid, nullptr), oxa::result::InvalidArgument);

    EXPECT_EQ(first->AddRef(), 4U) << "one for the creator and one for each query";
    EXPECT_EQ(first->Release(), 3U);
    EXPECT_EQ(static_cast<IFirst*>(zero)->Release(), 2U);
    EXPECT_EQ(static_cast<ISecond*>(second)->Release(), 1U);
}

TEST_F(ObjectModel, AFactoryOffersOnlyItself)
{
    const auto factory = FactoryOf<Component>(&m_host.locator);
    for (const oxa::iid_t iid : {oxa::iid_t{0}, oxa::IObjectFactory::Iid}) {
        void* offered = nullptr;
        ASSERT_EQ(factory->QueryInterface(iid, &offered), oxa::result::Ok);
        EXPECT_EQ(offered, factory.Get());
        factory->Release();
    }
    void* offered = nullptr;
    EXPECT_EQ(factory->QueryInterface(IFirst::Iid, &offered), oxa::result::NoInterface);
}

TEST_F(ObjectModel, AnObjectLivesInTheHostsMemoryAndCountsInTheModule)
{
    const auto factory = FactoryOf<Component>(&m_host.locator);
    const auto withFactory = ModuleObjectCount();
    void* created = nullptr;
    ASSERT_EQ(factory->CreateInstance(&m_host.locator, ISecond::Iid, &created), oxa::result::Ok);

    EXPECT_EQ(ModuleObjectCount(), withFactory + 1);
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 1U);
    EXPECT_EQ(m_host.allocator.References(), 2) << "the object base keeps one";
    EXPECT_EQ(m_host.tracer.References(), 2) << "the object base keeps one";
    EXPECT_EQ(m_host.locator.References(), 1) << "the object base keeps one";

    EXPECT_EQ(static_cast<ISecond*>(created)->Release(), 0U);
    EXPECT_EQ(ModuleObjectCount(), withFactory);
    EXPECT_THAT(g_script.journal, ElementsAre("constructed", "destroyed"));
}

TEST_F(ObjectModel, HooksRunAfterConstructionAndBeforeDestruction)
{
    const auto factory = FactoryOf<Hooked>(&m_host.locator);
    void* created = nullptr;
    ASSERT_EQ(factory->CreateInstance(&m_host.locator, IFirst::Iid, &created), oxa::result::Ok);
    static_cast<IFirst*>(created)->Release();

    EXPECT_THAT(g_script.journal, ElementsAre("constructed", "FinalConstruct", "FinalRelease", "destroyed"));
}

TEST_F(ObjectModel, AFinalReleaseThatReferencesItsObjectDestroysItOnce)
{
    const auto factory = FactoryOf<SelfReferencing>(&m_host.locator);
    void* created = nullptr;
    ASSERT_EQ(factory->CreateInstance(&m_host.locator, IFirst::Iid, &created), oxa::result::Ok);

    EXPECT_EQ(static_cast<IFirst*>(created)->Release(), 0U);

    EXPECT_THAT(g_script.journal, ElementsAre("constructed", "FinalRelease", "destroyed"));
}

struct FailedCreation
{
    const char* name;
    std::function<void(CoreServices&)> arrange;
    oxa::iid_t iid;
    oxa::result_t code;
    // The record after "Exception during object construction: "; null for none.
    const char* record;
    std::vector<std::string> journal;
    // The record goes on with ". At ", this file and the line of the throw.
    bool thrownHere = false;
};

TEST_F(ObjectModel, AFailedCreationUndoesEverything)
{
    const std::vector<std::string> released = {"constructed", "FinalConstruct", "FinalRelease", "destroyed"};
    const FailedCreation cases[] = {
        {"allocator refuses",
         [](CoreServices& fake) { fake.allocator.FailRequest(1); },
         IFirst::Iid,
         oxa::result::OutOfMemory,
         "bad allocation",
         {}},
        {"constructor throws",
         [](CoreServices&) { g_script.constructorThrows = true; },
         IFirst::Iid,
         oxa::result::UnknownException,
         "CheckFailedException - ",
         {},
         true},
        {"FinalConstruct fails", [](CoreServices&) { g_script.finalConstruct = oxa::result::NotFound; }, IFirst::Iid,
         oxa::result::NotFound, nullptr, released},
        {"FinalConstruct throws", [](CoreServices&) { g_script.finalConstructThrows = true; }, IFirst::Iid,
         oxa::result::NotInitialized, "ResultCodeException - 0x8000006b (Not initialized). At (0) ", released},
        {"unknown interface", [](CoreServices&) {}, UnknownIid, oxa::result::NoInterface, nullptr, released},
    };
    const auto factory = FactoryOf<Hooked>(&m_host.locator);
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        CoreServices fake;
        g_script = {};
        failure.arrange(fake);
        const auto objects = ModuleObjectCount();
        int untouched = 0;
        void* out = &untouched;

        EXPECT_EQ(factory->CreateInstance(&fake.locator, failure.iid, &out), failure.code);

        EXPECT_EQ(out, failure.iid == UnknownIid ? nullptr : &untouched);
        EXPECT_EQ(ModuleObjectCount(), objects);
        EXPECT_EQ(fake.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(fake.allocator.References(), 1);
        EXPECT_EQ(fake.tracer.References(), 1);
        EXPECT_EQ(fake.locator.References(), 0);
        EXPECT_EQ(g_script.journal, failure.journal);
        const auto records = fake.tracer.Records();
        if (failure.record == nullptr) {
            EXPECT_THAT(records, IsEmpty());
            continue;
        }
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(records[0].level, oxa::trace_level::Error);
        const std::string expected = std::string(ConstructionFailure) + failure.record;
        if (failure.thrownHere) {
            EXPECT_THAT(records[0].text, ::testing::StartsWith(expected + ". At " + ThisFile + "("));
        } else {
            EXPECT_EQ(records[0].text, expected);
        }
    }
}

TEST(ObjectCreation, WithoutAnAllocatorAnswersTheLocatorsCodeAndDoesNothingElse)
{
    wz::host::Tracer tracer;
    ServiceLocator locator;
    locator.Publish<oxa::ITracer>(&tracer);
    locator.Fail(oxa::IAllocator::Iid, oxa::result::AccessDenied);
    const auto objects = ModuleObjectCount();
    int untouched = 0;
    void* out = &untouched;

    const auto factory = FactoryOf<Component>(&locator);
    EXPECT_EQ(factory->CreateInstance(&locator, IFirst::Iid, &out), oxa::result::AccessDenied);

    EXPECT_EQ(out, &untouched);
    EXPECT_THAT(locator.Requests(), ElementsAre(oxa::IAllocator::Iid));
    EXPECT_EQ(tracer.RecordRequests(), 0U);
    EXPECT_EQ(ModuleObjectCount(), objects + 1) << "the factory alone";
    EXPECT_EQ(factory->CreateInstance(nullptr, IFirst::Iid, &out), oxa::result::InvalidArgument);
}

TEST(ObjectCreation, WithoutATracerAnswersTheLocatorsCodeAndLeaksNothing)
{
    CountingAllocator allocator;
    ServiceLocator locator;
    locator.Publish<oxa::IAllocator>(&allocator);
    locator.Fail(oxa::ITracer::Iid, oxa::result::AccessDenied);
    const auto factory = FactoryOf<Component>(&locator);
    const auto objects = ModuleObjectCount();
    int untouched = 0;
    void* out = &untouched;

    EXPECT_EQ(factory->CreateInstance(&locator, IFirst::Iid, &out), oxa::result::AccessDenied);

    EXPECT_EQ(out, &untouched);
    EXPECT_EQ(ModuleObjectCount(), objects);
    EXPECT_EQ(allocator.Requests(), 1U);
    EXPECT_EQ(allocator.LiveBlocks(), 0U);
    EXPECT_EQ(allocator.References(), 1);
    EXPECT_EQ(locator.References(), 0);
}

TEST(ObjectCreation, ALocatorThatAnswersSuccessWithoutAnAllocatorIsNotFound)
{
    g_script = {};
    NullLocator locator;
    const auto factory = FactoryOf<Component>(&locator);
    const auto objects = ModuleObjectCount();
    int untouched = 0;
    void* out = &untouched;

    EXPECT_EQ(factory->CreateInstance(&locator, IFirst::Iid, &out), oxa::result::NotFound);

    EXPECT_EQ(out, &untouched);
    EXPECT_EQ(ModuleObjectCount(), objects);
    EXPECT_EQ(locator.References(), 0);
    EXPECT_THAT(g_script.journal, IsEmpty());
}

TEST(SimpleObjects, AreBuiltWithTheCreatorsArguments)
{
    g_script = {};
    const auto objects = ModuleObjectCount();
    {
        const auto counter = oxa::CreateObject<IFirst, Counter>(nullptr, 42);
        EXPECT_EQ(counter->First(), 42);
        EXPECT_EQ(ModuleObjectCount(), objects + 1);
    }
    EXPECT_EQ(ModuleObjectCount(), objects);

    const auto failed =
        Thrown<oxa::CheckResultFailedException>([] { oxa::CreateObject<ISecond, Counter>(nullptr, 1); });
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->Code(), oxa::result::NoInterface);
    EXPECT_EQ(ModuleObjectCount(), objects);
}

TEST(SimpleObjects, AFailedConstructionIsTracedThroughTheCreatorsLocator)
{
    wz::host::Tracer tracer;
    ServiceLocator locator;
    locator.Publish<oxa::ITracer>(&tracer);
    const auto objects = ModuleObjectCount();

    const auto failed =
        Thrown<oxa::CheckResultFailedException>([&] { oxa::CreateObject<IFirst, Counter>(&locator, -1); });

    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->Code(), oxa::result::UnknownException);
    EXPECT_EQ(ModuleObjectCount(), objects);
    const auto records = tracer.Records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_THAT(records[0].text, ::testing::StartsWith(std::string(ConstructionFailure) +
                                                       "CheckFailedException - . At " + ThisFile + "("));
}

TEST_F(ObjectModel, AnInterfaceWithoutAnIdIsReachedThroughIdZeroAlone)
{
    const auto factory = FactoryOf<Mixed>(&m_host.locator);
    void* created = nullptr;
    ASSERT_EQ(factory->CreateInstance(&m_host.locator, 0, &created), oxa::result::Ok);
    const auto internal = oxa::objptr_t<IInternal>::Adopt(static_cast<IInternal*>(created));
    EXPECT_EQ(internal->Internal(), 3);

    oxa::objptr_t<IFirst> first;
    ASSERT_EQ(internal->QueryInterface(IFirst::Iid, first.ReceiveObject()), oxa::result::Ok);
    EXPECT_EQ(first->First(), 1);
    oxa::objptr_t<IInternal> none;
    EXPECT_EQ(first->QueryInterface(UnknownIid, none.ReceiveObject()), oxa::result::NoInterface);
}

TEST(ServiceLookup, GetInterfacePassesTheClassIdOn)
{
    CountingAllocator any;
    CountingAllocator named;
    ServiceLocator locator;
    locator.Publish<oxa::IAllocator>(&any);
    locator.Publish<oxa::IAllocator>(&named, 77);

    EXPECT_EQ(oxa::GetInterface<oxa::IAllocator>(&locator).Get(), &any);
    EXPECT_EQ(oxa::GetInterface<oxa::IAllocator>(&locator, 77).Get(), &named);
    EXPECT_EQ(oxa::TryGetInterface<oxa::IAllocator>(&locator).Get(), &any);
    EXPECT_EQ(named.References(), 1);
}

TEST(ServiceLookup, AMissingServiceThrowsWithItsIdAndTheLocatorsCode)
{
    ServiceLocator locator;
    locator.Fail(oxa::IAllocator::Iid, oxa::result::AccessDenied);

    const auto line = static_cast<std::uint32_t>(__LINE__ + 1);
    const auto missing = Thrown<oxa::GetInterfaceException>([&] { oxa::GetInterface<oxa::IAllocator>(&locator); });
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Iid(), oxa::IAllocator::Iid);
    EXPECT_EQ(missing->Code(), oxa::result::AccessDenied);
    EXPECT_STREQ(missing->File(), ThisFile);
    EXPECT_EQ(missing->Line(), line);

    const auto noLocator = Thrown<oxa::GetInterfaceException>([] { oxa::GetInterface<oxa::ITracer>(nullptr); });
    ASSERT_NE(noLocator, nullptr);
    EXPECT_EQ(noLocator->Code(), oxa::result::InvalidArgument);

    EXPECT_FALSE(oxa::TryGetInterface<oxa::ITracer>(&locator));
    EXPECT_FALSE(oxa::TryGetInterface<oxa::ITracer>(nullptr));
}

TEST(ServiceLookup, AServiceAnsweredAsSuccessWithoutAnObjectIsNotFound)
{
    NullLocator locator;

    const auto missing = Thrown<oxa::GetInterfaceException>([&] { oxa::GetInterface<oxa::ITracer>(&locator); });

    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Iid(), oxa::ITracer::Iid);
    EXPECT_EQ(missing->Code(), oxa::result::NotFound);
    EXPECT_STREQ(missing->File(), ThisFile);
}

TEST(ServiceLookup, GetTracerThrowsARuntimeErrorWithoutATracer)
{
    wz::host::Tracer tracer;
    ServiceLocator locator;

    const auto failed = Thrown<oxa::RuntimeError>([&] { oxa::GetTracer(&locator); });
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(std::u16string(failed->Description().view()), u"GetTracer error: can't get interface");
    EXPECT_STREQ(failed->File(), ThisFile);

    locator.Publish<oxa::ITracer>(&tracer);
    EXPECT_EQ(oxa::GetTracer(&locator).Get(), &tracer);
}

TEST(ServiceLookup, ServiceProviderFetchesInTemplateOrder)
{
    CoreServices host;
    {
        const oxa::ServiceProvider<oxa::ITracer, oxa::IAllocator> provider(&host.locator);
        EXPECT_EQ(provider.Service<oxa::IAllocator>(), &host.allocator);
        EXPECT_EQ(provider.Service<oxa::ITracer>(), &host.tracer);
    }
    {
        const oxa::ServiceProvider<oxa::IAllocator, oxa::ITracer> provider(&host.locator);
    }
    EXPECT_THAT(host.locator.Requests(),
                ElementsAre(oxa::ITracer::Iid, oxa::IAllocator::Iid, oxa::IAllocator::Iid, oxa::ITracer::Iid));

    const auto failed = Thrown<oxa::GetInterfaceException>(
        [&] { const oxa::ServiceProvider<oxa::ITracer, oxa::IObjectFactory> provider(&host.locator); });
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->Iid(), oxa::IObjectFactory::Iid);
    EXPECT_EQ(host.tracer.References(), 1);
}

TEST_F(ObjectModel, ClientHelpersThrowWhatFailed)
{
    const auto first = oxa::CreateInstance<IFirst, Component>(&m_host.locator);
    EXPECT_EQ(first->First(), 1);
    EXPECT_EQ(oxa::query_interface_cast<ISecond>(first.Get())->Second(), 2);

    const auto badQuery =
        Thrown<oxa::BadQueryInterfaceException>([&] { oxa::query_interface_cast<oxa::IObjectFactory>(first.Get()); });
    ASSERT_NE(badQuery, nullptr);
    oxa::string16_t description;
    badQuery->GetDescription(description);
    EXPECT_EQ(std::u16string(description.view()), u"iid = 0x80077a33");
    EXPECT_STREQ(badQuery->File(), ThisFile);
    EXPECT_THROW(oxa::query_interface_cast<IFirst>(nullptr), oxa::BadQueryInterfaceException);

    const auto notOffered = Thrown<oxa::CreateInstanceException>(
        [&] { oxa::CreateInstance<oxa::IObjectFactory, Component>(&m_host.locator); });
    ASSERT_NE(notOffered, nullptr);
    EXPECT_EQ(notOffered->Code(), oxa::result::NoInterface);
    EXPECT_STREQ(notOffered->File(), ThisFile);

    const auto factory = FactoryOf<Component>(&m_host.locator);
    EXPECT_EQ(oxa::CreateInstance<ISecond>(factory.Get(), &m_host.locator)->Second(), 2);
    m_host.allocator.FailRequest(1);
    const auto refused =
        Thrown<oxa::CreateInstanceException>([&] { oxa::CreateInstance<ISecond>(factory.Get(), &m_host.locator); });
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->Code(), oxa::result::OutOfMemory);
    EXPECT_THROW(oxa::CreateInstance<ISecond>(nullptr, &m_host.locator), oxa::CreateInstanceException);
}

} // namespace
