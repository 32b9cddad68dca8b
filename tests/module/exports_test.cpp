// The built module, loaded as a host loads it, with the stand-in host's services.
#include "host/core_services.h"
#include "host/dns.h"
#include "host/drovan.h"
#include "host/host_object.h"
#include "host/localization.h"
#include "host/module.h"
#include "host/statistics_sender.h"
#include "host/url_info_service.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "traffic_processing/http_transformer.h"
#include "webnetstat/web_net_stat.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"
#include "wz/anti_malware/deterministic.h"
#include "wz/anti_malware/http_filter_events.h"
#include "wz/anti_malware/monitor.h"
#include "wz/anti_malware/temporary_white_urls.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"
#include "wz/categorization/threat_view.h"
#include "wz/categorization/url_validator.h"
#include "wz/categorization/wcc_view/category_view.h"
#include "wz/categorization/web_content_categorizer_engine.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"
#include "wz/host_resolver/host_resolver.h"
#include "wz/http/missed_http_detect.h"
#include "wz/icu/icu_initializer.h"
#include "wz/url_processing/url.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/visited_site/visited_site_statistics_sender.h"
#include "wz/web_site_control/response_provider.h"
#include "wz/web_site_control/verdict_feedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>

namespace {

using ::testing::ElementsAre;
using wz::host::TraceRecord;

// Loads the built library in each test's set-up and checks its exports: factory lookup by class
// ID, the unload query and the last-reference notice. Lookups of unknown IDs must fail cleanly.
// Served classes are taken through the whole chain of factory, object, interface query and
// release, with the module's unload answer checked along the way. `ModuleHost` adds the host
// services that the objects need and, after each test, compares the host's memory and reference
// counts with their idle values. Smart pointers into the module must be reset before the library
// is unloaded, since releasing them runs the module's code.
constexpr oxa::clsid_t IcuInitializerClass = wz::icu::IcuInitializerClassId;

class LoadedModule : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, but `TearDown` still runs, so a
    // derived fixture's `TearDown` has to cope with a module that never loaded.
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
    }

    // A member of the base fixture, so it is destroyed after the members of a derived one: the
    // module handle outlives the host services and any smart pointer kept in the fixture.
    wz::host::Module m_module;
};

// An address that no factory has, so that a module that leaves the output alone is caught.
oxa::IObjectFactory* Sentinel()
{
    // Static, so each call gives the same address and a test can call `Sentinel()` again to see
    // that an output is unchanged. The pointer is only compared, never called through.
    static char object;
    return reinterpret_cast<oxa::IObjectFactory*>(&object); // NOLINT(*-reinterpret-cast)
}

// Takes the parameter through `WithParamInterface` because `LoadedModule` already derives from
// `Test`; `TestWithParam` would bring in a second `Test` base.
class UnknownClass : public LoadedModule, public ::testing::WithParamInterface<oxa::clsid_t>
{};

// The lookup has to match the whole ID: 0xCBC3A782 and 0xCBC3A784 lie on either side of the served
// 0xCBC3A783 and must both be refused. The output starts as the sentinel, so the null found
// afterwards was written by the module.
TEST_P(UnknownClass, HasNoFactory)
{
    oxa::IObjectFactory* factory = Sentinel();
    // The locator is null, so the refusal may not depend on any service of the host.
    EXPECT_EQ(m_module.GetObjectFactory(nullptr, GetParam(), &factory), oxa::result::NotImplemented);
    EXPECT_EQ(factory, nullptr);
}

TEST_P(UnknownClass, HasNoFactoryForAHostWithServices)
{
    wz::host::CoreServices host;
    oxa::IObjectFactory* factory = Sentinel();
    EXPECT_EQ(m_module.GetObjectFactory(&host.locator, GetParam(), &factory), oxa::result::NotImplemented);
    EXPECT_EQ(factory, nullptr);
    // An unknown ID is an ordinary answer, not an error: nothing is traced, and the failed lookup
    // leaves no object counted that would block unloading.
    EXPECT_THAT(host.tracer.Records(), ::testing::IsEmpty());
    EXPECT_TRUE(m_module.CanUnload());
}

// IDs that no module knows, and the neighbours of the classes served.
INSTANTIATE_TEST_SUITE_P(Ids, UnknownClass,
                         ::testing::Values(0x00000000U, 0x00000001U, 0xDEADBEEFU, 0xFFFFFFFFU, 0xCBC3A782U, 0xCBC3A784U,
                                           0x20FDAD7DU, 0x20FDAD7FU, 0x1E5D043BU, 0x1E5D043DU, 0x77FE47C1U, 0x77FE47C3U,
                                           0x90A11A58U, 0x90A11A5AU, 0xF390DA06U, 0xF390DA08U, 0xE204A9D0U, 0xBB1F178CU,
                                           0x943455B3U, 0xFE7FA57EU, 0x4C34EAF4U, 0xA3BC0231U, 0xD7BD5BDBU, 0xE331AC70U,
                                           0x7F37D297U, 0x0F230C9EU, 0x0F230CA0U, 0xD19EB56DU, 0x15AC37D3U, 0x1391A1ADU,
                                           0x3AA8AFA5U, 0x527BA451U, 0x914ADAD0U));

// A class that the module serves, with the interface that its objects answer first.
struct ServedClassCase
{
    // Also becomes the suffix of the generated test's name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    // Written in the table as a plain number and not through a header constant, so a class whose
    // ID changes in the module fails here even if its header changes along with it.
    oxa::clsid_t classId;
    // The interface whose pointer is the object's own address, the one that a request for
    // interface ID 0 returns.
    oxa::iid_t firstInterface;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `ServedClassCase`. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ServedClassCase& served, std::ostream* out)
{
    *out << served.name;
}

// In the order of the module's class table: the classes whose objects need no more than the host
// above; the anti-malware classes that take the feature's other services are created by the module
// tests of the feature.
constexpr std::array ServedClasses{
    ServedClassCase{"DeterministicAntiMalware", 0x03E2EDCFU, wz::anti_malware::deterministic::IConstruct::Iid},
    ServedClassCase{"TemporaryWhiteUrls", 0xFB148FFAU, wz::anti_malware::ITemporaryWhiteUrls::Iid},
    ServedClassCase{"Utf8TransformerFactory", 0xE204A9D1U,
                    traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory::Iid},
    ServedClassCase{"Utf8PersonalInfoTransformerFactory", 0x0A3F9552U,
                    traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory::Iid},
    ServedClassCase{"UrlEncodingTransformerFactory", 0xBB1F178BU,
                    traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory::Iid},
    ServedClassCase{"ResponseProvider", 0x943455B2U, wz::web_site_control::IResponseServiceProvider::Iid},
    ServedClassCase{"MissedHttpDetectDispatcherFactory", 0xFE7FA57FU,
                    wz::http::IHttpMissedDetectDispatcherFactory::Iid},
    ServedClassCase{"IcuInitializer", 0xCBC3A783U, wz::icu::IIcuInitializer::Iid},
    ServedClassCase{"HostResolver", 0x20FDAD7EU, wz::services::IHostResolver::Iid},
    ServedClassCase{"ReputationCloudAnalyzerFactory", 0xA3BC0230U,
                    wz::url_reputation::reputation::ICloudAnalyzerFactory::Iid},
    ServedClassCase{"WccCloudAnalyzerFactory", 0x93D29A32U, wz::url_reputation::wcc::ICloudAnalyzerFactory::Iid},
    ServedClassCase{"AggregatedInfoCloudAnalyzerFactory", 0xD7BD5BDAU,
                    wz::url_reputation::aggregated_info::ICloudAnalyzerFactory::Iid},
    ServedClassCase{"AntiBannerFilterFactoryProvider", 0x3AA8AFA4U,
                    wz::anti_banner_facade::IFilterFactoryProvider::Iid},
    ServedClassCase{"PartnerInformation", 0x914ADACFU, wz::anti_banner::IPartnerInformation::Iid},
    ServedClassCase{"UrlFactory", 0x1E5D043CU, wz::services::url_processing::IUrlFactory::Iid},
    ServedClassCase{"UrlMatcherFactory", 0x77FE47C2U, wz::services::url_processing::IUrlMatcherFactory::Iid},
    ServedClassCase{"HttpEventsDispatcher", 0x910EE4B7U,
                    wz::anti_malware::IAntiMalwareHttpFilterEventsSubscription::Iid},
    ServedClassCase{"Monitor", 0x15AC37D4U, wz::anti_malware::IMonitor::Iid},
    ServedClassCase{"CategorizerFacade", 0x834E2465U,
                    wz::categorization::web_content_categorizer_facade::IConstruct::Iid},
    ServedClassCase{"CategorizerCore", 0xDE4DD8B6U, wz::categorization::web_content_categorizer::IConstruct::Iid},
    ServedClassCase{"WebNetStat", 0xE331AC71U, webnetstat::IWebNetStat2::Iid},
    ServedClassCase{"DrovanAdapter", 0x90A11A59U, wz::web_site_control::IVerdictFeedback::Iid},
    ServedClassCase{"DomainPublicSuffix", 0xF390DA07U, wz::IPrimaryDomainGetter::Iid},
    ServedClassCase{"VisitedSiteStatisticsSenderFactory", 0x7F37D296U,
                    wz::visited_site::IVisitedSiteStatisticsSenderFactory::Iid},
    ServedClassCase{"Validators", 0x864E1337U, wz::categorization::IUrlValidator::Iid},
    ServedClassCase{"CategoryViewFactory", 0xDA8D8030U, wz::categorization::wcc_view::ICategoryViewFactory::Iid},
    ServedClassCase{"ThreatViewFactory", 0x65815BF7U, wz::categorization::threat_view::IThreatViewFactory::Iid},
    ServedClassCase{"CategorizationEngineStub", 0x7836C2C4U,
                    wz::web_content_categorizer_engine::IWebContentCategorizer::Iid},
};

// The host's ICU, started before the module is loaded.
class HostIcu final : public wz::host::HostObject<wz::icu::IIcuInitializer>
{
public:
    oxa::result_t Initialize() noexcept override
    {
        return oxa::result::Ok;
    }
};

// A host that offers what every class of the module takes when its object is built: the core
// services, the URL text normalizer and normalization service, DNS over an empty table, the
// drovan root, ICU, a localization manager without texts, the cloud URL-information service over
// an empty table and the statistics sender. Each test leaves nothing of the module alive.
class ModuleHost : public LoadedModule
{
protected:
    // Runs before `SetUp` loads the module, so every service is in place by the first factory
    // request. The members are already built when the body starts, although `m_host` is declared
    // last; `m_drovan` is created here because it needs that finished locator.
    ModuleHost()
    {
        m_host.locator.Publish<wz::icu::IIcuInitializer>(&m_icu);
        m_host.locator.Publish<localization_manager::ILocalizationManager>(m_localization.Get());
        m_host.locator.Publish<app_core::IUrlTextNormalizer>(&m_textNormalizer);
        m_host.locator.Publish<app_core::IUrlNormalizationService>(&m_normalizationService);
        m_dns.PublishIn(m_host.locator);
        m_cloud.PublishIn(m_host.locator);
        m_statistics.PublishIn(m_host.locator);
        m_drovan = std::make_unique<wz::host::DrovanHost>(m_host.locator);
    }

    // Runs after the test body's local pointers are gone but before the fixture's members are
    // destroyed, so whatever the counts still show was kept by the module or never released.
    void TearDown() override
    {
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U) << "no block is left";
        EXPECT_EQ(m_host.allocator.ForeignFrees(), 0U);
        EXPECT_EQ(m_host.allocator.References(), 1) << "the locator's own reference alone";
        EXPECT_EQ(m_host.tracer.References(), 1) << "the locator's own reference alone";
        // Unlike the allocator and the tracer, the idle count here is 0, as nothing owns the
        // locator by reference. An object of the module that held on to it would leave 1 or more.
        EXPECT_EQ(m_host.locator.References(), 0);
        // Some tests unload the library themselves, and a failed load leaves none, so the module
        // is asked only while it is in the process.
        if (oxa::platform::Library::IsLoaded(m_module.Path())) {
            EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
        }
    }

    // Uses `EXPECT_EQ` because the `ASSERT` macros cannot be used in a function that returns a
    // value. A failed lookup is therefore reported but the pointer is still returned, possibly
    // null, and the caller needs its own check before using it.
    oxa::objptr_t<oxa::IObjectFactory> Factory(oxa::clsid_t classId)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(m_module.GetObjectFactory(&m_host.locator, classId, factory.Receive()), oxa::result::Ok);
        return factory;
    }

    // Published in the locator, so declared before it.
    HostIcu m_icu;
    oxa::objptr_t<localization_manager::ILocalizationManager> m_localization = wz::host::CreateLocalizationManager({});
    wz::host::UrlTextNormalizer m_textNormalizer;
    wz::host::UrlNormalizationService m_normalizationService;
    wz::host::DnsServices m_dns{wz::host::DnsTable{}};
    wz::host::UrlInfoService m_cloud{wz::host::UrlInfoTable{}};
    wz::host::StatisticsSender m_statistics;
    // Made once the locator is, and gone only after it.
    std::unique_ptr<wz::host::DrovanHost> m_drovan;
    // Declared last and so destroyed first: the locator goes while the services published in it
    // still exist.
    wz::host::CoreServices m_host;
};

class ServedClass : public ModuleHost, public ::testing::WithParamInterface<ServedClassCase>
{};

TEST_P(ServedClass, HasAFactoryWhoseObjectAnswersItsFirstInterface)
{
    const auto& [name, classId, firstInterface] = GetParam();
    auto factory = Factory(classId);
    ASSERT_TRUE(factory);
    EXPECT_FALSE(m_module.CanUnload()) << "the factory is an object of the module";
    // Interface ID 0 and the factory's own ID must both lead to the same pointer.
    for (const oxa::iid_t iid : {oxa::iid_t{0}, oxa::IObjectFactory::Iid}) {
        void* found = nullptr;
        ASSERT_EQ(factory->QueryInterface(iid, &found), oxa::result::Ok) << iid;
        EXPECT_EQ(found, factory.Get());
        // A successful query adds a reference, and `found` is a raw pointer that will not drop it.
        // Without this call the factory would outlive `Reset` and the module could never report
        // that it may unload.
        factory->Release();
    }
    // Set to a non-null value again, so the check below proves that a refused query clears its
    // output.
    void* found = Sentinel();
    EXPECT_EQ(factory->QueryInterface(firstInterface, &found), oxa::result::NoInterface) << "a factory is no object";
    EXPECT_EQ(found, nullptr);

    oxa::objptr_t<oxa::IObject> object;
    ASSERT_EQ(factory->CreateInstance(&m_host.locator, 0, object.ReceiveObject()), oxa::result::Ok);
    // The factory goes first, which shows that the object works without it and that from here on
    // the object alone holds the module.
    factory.Reset();
    ASSERT_EQ(object->QueryInterface(firstInterface, &found), oxa::result::Ok);
    EXPECT_EQ(found, object.Get()) << "the interface asked for first is the object itself";
    // Gives back the reference that the query added; `object` keeps its own until it is reset
    // below.
    object->Release();
    // Trace levels grow less severe as their number rises, so "at least Info" rules out errors and
    // warnings. `Each` also accepts an empty list: a class may trace nothing at all.
    EXPECT_THAT(m_host.tracer.Records(),
                ::testing::Each(::testing::Field(&TraceRecord::level, ::testing::Ge(oxa::trace_level::Info))))
        << "no error and no warning";

    object.Reset();
    EXPECT_TRUE(m_module.CanUnload()) << "the object was the module's last";
}

INSTANTIATE_TEST_SUITE_P(Table, ServedClass, ::testing::ValuesIn(ServedClasses),
                         [](const auto& served) { return served.param.name; });

// One class of the module, created as a host creates it: what its object does, and what every
// factory of the module does when building an object fails.
using IcuInitializerClassTest = ModuleHost;

TEST_F(IcuInitializerClassTest, IsCreatedAndInitializedAndLetsTheModuleUnloadWhenReleased)
{
    auto factory = Factory(IcuInitializerClass);
    ASSERT_TRUE(factory);
    EXPECT_FALSE(m_module.CanUnload()) << "the factory is an object of the module";

    oxa::objptr_t<wz::icu::IIcuInitializer> initializer;
    ASSERT_EQ(factory->CreateInstance(&m_host.locator, wz::icu::IIcuInitializer::Iid, initializer.ReceiveObject()),
              oxa::result::Ok);
    factory.Reset();
    EXPECT_EQ(initializer->Initialize(), oxa::result::Ok);
    // The factory is already released, so the one block is the initializer's, and `Initialize` has
    // left no further block behind.
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 1U) << "the initializer's memory is the host's";
    EXPECT_FALSE(m_module.CanUnload()) << "the initializer lives";

    // Must come before `Unload`: once the library is gone, releasing the pointer would call code
    // that is no longer mapped.
    initializer.Reset();
    EXPECT_TRUE(m_module.CanUnload());
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
    EXPECT_TRUE(m_module.Unload()) << "the library leaves the process, with ICU started";
}

TEST_F(IcuInitializerClassTest, OffersItsTwoInterfaces)
{
    const auto factory = Factory(IcuInitializerClass);
    ASSERT_TRUE(factory);
    oxa::objptr_t<wz::icu::IIcuInitializer> first;
    ASSERT_EQ(factory->CreateInstance(&m_host.locator, 0, first.ReceiveObject()), oxa::result::Ok);

    oxa::objptr_t<wz::icu::IIcuInitializer> named;
    ASSERT_EQ(first->QueryInterface(wz::icu::IIcuInitializer::Iid, named.ReceiveObject()), oxa::result::Ok);
    // Asking for ID 0 and asking for the interface by its own ID give the same pointer.
    EXPECT_EQ(named, first);
    oxa::objptr_t<wz::engines::IIcuInitializer> second;
    ASSERT_EQ(first->QueryInterface(wz::engines::IIcuInitializer::Iid, second.ReceiveObject()), oxa::result::Ok);
    // The two interfaces share a short name but are unrelated types from different namespaces, so
    // the addresses are compared as `void*`. They differ because each is a separate base within
    // the one object.
    EXPECT_NE(static_cast<void*>(second.Get()), static_cast<void*>(first.Get()));
    EXPECT_EQ(second->Initialize(), oxa::result::Ok);
    // The factory is still alive here, so a count of 1 also shows that it holds no block of the
    // host's allocator.
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 1U) << "one object behind both";
}

TEST_F(IcuInitializerClassTest, FailsWhenTheHostHasNoMemoryAndSaysSo)
{
    const auto factory = Factory(IcuInitializerClass);
    ASSERT_TRUE(factory);
    // Armed only once the factory exists, so the request that fails is the one made while building
    // the object.
    m_host.allocator.FailRequest(1);
    void* created = Sentinel();
    EXPECT_EQ(factory->CreateInstance(&m_host.locator, wz::icu::IIcuInitializer::Iid, &created),
              oxa::result::OutOfMemory);
    // Creation differs from an interface query and a factory lookup, which set the output to null
    // on failure: here the caller's value stays.
    EXPECT_EQ(created, Sentinel()) << "a failed creation leaves the output alone";
    // Exactly one record with exactly this text is accepted, so a reworded or repeated message
    // fails the test.
    EXPECT_THAT(
        m_host.tracer.Records(),
        ElementsAre(TraceRecord{oxa::trace_level::Error, "Exception during object construction: bad allocation"}));
}

TEST_F(IcuInitializerClassTest, FailsWithoutATracerAndSaysNothing)
{
    const auto factory = Factory(IcuInitializerClass);
    ASSERT_TRUE(factory);
    // The locator now refuses the tracer with `NotFound`, and creation must return that same code
    // instead of one of its own.
    m_host.locator.Fail(oxa::ITracer::Iid, oxa::result::NotFound);
    void* created = Sentinel();
    EXPECT_EQ(factory->CreateInstance(&m_host.locator, wz::icu::IIcuInitializer::Iid, &created), oxa::result::NotFound);
    EXPECT_EQ(created, Sentinel());
    EXPECT_THAT(m_host.tracer.Records(), ::testing::IsEmpty());
}

// An object of the host, built with the host's own copy of the runtime.
class HostCounter : public wz::icu::IIcuInitializer, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::icu::IIcuInitializer>;

    oxa::result_t Initialize() noexcept override
    {
        return oxa::result::Ok;
    }
};

// The test program and the module each have a copy of the runtime with its own object count. If
// the module's library were bound to the host's count, the living `hostObject` would keep
// `CanUnload` false.
TEST_F(LoadedModule, DoesNotCountTheHostsObjects)
{
    wz::host::CoreServices host;
    const auto hostObject = oxa::CreateObject<wz::icu::IIcuInitializer, HostCounter>(nullptr);
    ASSERT_GT(oxa::detail::ModuleObjectCount(), 0) << "the host counts its own objects";

    oxa::objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(m_module.GetObjectFactory(&host.locator, IcuInitializerClass, factory.Receive()), oxa::result::Ok);
    EXPECT_FALSE(m_module.CanUnload());
    factory.Reset();
    // `hostObject` is still alive at this point, so only the module's own count can have reached
    // zero.
    EXPECT_TRUE(m_module.CanUnload()) << "while the host's services and objects live";
}

TEST_F(LoadedModule, MayUnloadWhileNoObjectLives)
{
    EXPECT_TRUE(m_module.CanUnload());
}

// Called twice with no object ever created: the notice must be repeatable, and lookups must still
// answer afterwards.
TEST_F(LoadedModule, LastReferenceReleasedChangesNothing)
{
    m_module.LastReferenceReleased();
    m_module.LastReferenceReleased();

    oxa::IObjectFactory* factory = Sentinel();
    EXPECT_EQ(m_module.GetObjectFactory(nullptr, 0, &factory), oxa::result::NotImplemented);
    EXPECT_EQ(factory, nullptr);
    EXPECT_TRUE(m_module.CanUnload());
}

// Every export is used first, and every class: a module may pin itself in the process when one
// of them runs.
TEST_F(ModuleHost, LeavesTheProcessWhenUnloadedAfterUse)
{
    oxa::IObjectFactory* unknown = Sentinel();
    ASSERT_EQ(m_module.GetObjectFactory(nullptr, 0, &unknown), oxa::result::NotImplemented);
    // Each pass releases its object and then its factory before the next class is tried, as locals
    // are destroyed in reverse order.
    for (const auto& served : ServedClasses) {
        const auto factory = Factory(served.classId);
        ASSERT_TRUE(factory) << served.name;
        oxa::objptr_t<oxa::IObject> object;
        ASSERT_EQ(factory->CreateInstance(&m_host.locator, 0, object.ReceiveObject()), oxa::result::Ok) << served.name;
    }
    {
        // The loop only creates objects, so ICU is started separately here. The inner scope drops
        // the initializer before the unload check.
        oxa::objptr_t<wz::icu::IIcuInitializer> initializer;
        ASSERT_EQ(Factory(IcuInitializerClass)->CreateInstance(&m_host.locator, 0, initializer.ReceiveObject()),
                  oxa::result::Ok);
        ASSERT_EQ(initializer->Initialize(), oxa::result::Ok);
    }
    // Fatal on failure, so the library is not unloaded while one of its objects is still counted.
    ASSERT_TRUE(m_module.CanUnload());
    m_module.LastReferenceReleased();
    // Shows that the last-reference notice did not remove the library itself, so its absence below
    // is the work of `Unload`.
    ASSERT_TRUE(oxa::platform::Library::IsLoaded(WZ_MODULE_PATH));

    EXPECT_TRUE(m_module.Unload());
    // Checked apart from the result of `Unload`, because a library that is pinned or still
    // referenced stays loaded even after its handle is closed.
    EXPECT_FALSE(oxa::platform::Library::IsLoaded(WZ_MODULE_PATH));
}

} // namespace
