// The anti-phishing facade settings as the host constructs them and the facades read them: the
// defaults until the first Construct, the last record afterwards, and at level 700 a JSON trace
// of each record through the host's serialization services; a record that cannot be traced is
// taken all the same.
#include "facade_desktop/anti_phishing/facade_settings/anti_phishing_facade.h"
#include "host/core_services.h"
#include "host/descriptor_registry.h"
#include "host/json_serializer.h"
#include "host/json_writer.h"
#include "host/tracer.h"
#include "internal/helpers/settings_descriptors/anti_phishing_settings_descriptors.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/json.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "oxa/tracer.h"
#include "tests/support/trace_cursor.h"
#include "wz/anti_phishing_facade/facade_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_phishing::IAntiPhishingFacadeSettings;
using wz::anti_phishing_facade::AntiPhishingFacadeSettings;
using wz::anti_phishing_facade::IConstruct;
using wz::anti_phishing_facade::ISettings;
using wz::host::TraceRecord;

// The four values are in the order of the field names in GivenTrace: reserved1, cloudWaitTimeout,
// reserved2, acceptSilentHeuristicVerdicts. So the default timeout is 2000 and silent verdicts are
// not accepted.
constexpr AntiPhishingFacadeSettings Defaults{15, 2000, 100, 0};
// Differs from Defaults in all four fields, so a record put together from parts of both equals
// neither. The test with the reader thread relies on that.
constexpr AntiPhishingFacadeSettings Given{7, 500, 9, 1};
// Compared whole with the traced text, so the order of the fields, the two-space indent and the
// missing final line break are all part of what is checked.
constexpr const char* GivenTrace = "anti_phishing_facade::AntiPhishingFacade::Construct {\n"
                                   "  \"reserved1\": 7,\n"
                                   "  \"cloudWaitTimeout\": 500,\n"
                                   "  \"reserved2\": 9,\n"
                                   "  \"acceptSilentHeuristicVerdicts\": 1\n"
                                   "}";
// The host's serialization services that the JSON trace asks for.
constexpr oxa::iid_t SerializationServices[] = {oxa::ISerObjDescriptorRegistry::Iid, oxa::IJsonWriterFactory::Iid,
                                                oxa::IJsonSerializer::Iid};

enum class Printing : std::uint8_t
{
    // The host knows the settings' descriptor.
    Known,
    // The host has its serialization services, but not the settings' descriptor.
    Unknown,
    // The host has no serialization services.
    None,
};

class FacadeSettings : public ::testing::Test
{
protected:
    // The registry is built from m_descriptors, which must therefore be declared before it. For
    // Unknown and None the span is cut to its first 0 elements, which leaves the registry empty.
    explicit FacadeSettings(Printing printing = Printing::Known)
        : m_registry(wz::host::CreateDescriptorRegistry(
              printing == Printing::Known ? std::span(m_descriptors) : std::span(m_descriptors).first(0)))
    {
        // This body runs after all members are built, m_facade among them. The facade therefore
        // exists before these services are published and has to look them up later, when it has a
        // record to trace.
        if (printing != Printing::None) {
            m_host.locator.Publish(m_registry.Get());
            m_host.locator.Publish(m_writers.Get());
            m_host.locator.Publish(m_printer.Get());
        }
    }
    ~FacadeSettings() override
    {
        // Members are destroyed only after this body, so without the explicit release the facade
        // would still be counted in the next check.
        m_facade.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
    }

    AntiPhishingFacadeSettings Current()
    {
        // None of these values occurs in Defaults or Given, so a GetSettings that answered Ok
        // without filling the record would fail the comparison that follows.
        AntiPhishingFacadeSettings settings{0xDEAD, 0xBEEF, 0xF00D, 0xAB};
        EXPECT_EQ(Settings()->GetSettings(&settings), oxa::result::Ok);
        return settings;
    }
    oxa::objptr_t<ISettings> Settings()
    {
        return oxa::query_interface_cast<ISettings>(m_facade.Get());
    }
    oxa::objptr_t<IAntiPhishingFacadeSettings> Fields()
    {
        return oxa::query_interface_cast<IAntiPhishingFacadeSettings>(m_facade.Get());
    }
    // Looks through all requests the locator has seen since the host was made, so a request made
    // while the facade was being created counts too.
    bool AskedForSerialization() const
    {
        const auto asked = m_host.locator.Requests();
        return std::any_of(asked.begin(), asked.end(), [](oxa::iid_t iid) {
            return std::find(std::begin(SerializationServices), std::end(SerializationServices), iid) !=
                   std::end(SerializationServices);
        });
    }

    // The order of the members from here on matters. The registry reads this array, the object
    // count is taken after the host's objects and before the facade, and the facade is given the
    // locator of m_host, which must be there first and go last.
    const oxa::SerObjDescriptor* m_descriptors[1] = {oxa::ser::DescriptorOf<AntiPhishingFacadeSettings>()};
    oxa::objptr_t<oxa::ISerObjDescriptorRegistry> m_registry;
    oxa::objptr_t<oxa::IJsonWriterFactory> m_writers = wz::host::CreateJsonWriterFactory();
    oxa::objptr_t<oxa::IJsonSerializer> m_printer = wz::host::CreateJsonSerializer();
    wz::host::CoreServices m_host;
    // The host's own objects are made with the runtime too.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    // Take hands out the records added since the previous Take, so a test can drop those of its
    // preparation and then compare the rest exactly.
    wz::test::TraceCursor m_traces{m_host.tracer};
    // As the class table's factory makes it.
    oxa::objptr_t<IConstruct> m_facade =
        oxa::CreateInstance<IConstruct, wz::anti_phishing_facade::AntiPhishingFacade>(&m_host.locator);
};

TEST_F(FacadeSettings, AnswersTheDefaultsBeforeAnyConstruct)
{
    // Both start with values other than the expected 2000 and 0, so each getter has to write its
    // answer.
    std::uint32_t timeout = 0;
    std::uint8_t accept = 0xFF;

    EXPECT_EQ(Fields()->GetCloudWaitTimeout(&timeout), oxa::result::Ok);
    EXPECT_EQ(Fields()->GetAcceptSilentHeuristicVerdicts(&accept), oxa::result::Ok);

    EXPECT_EQ(timeout, 2000U);
    EXPECT_EQ(accept, 0);
    EXPECT_EQ(Current(), Defaults);
}

TEST_F(FacadeSettings, TracesEachRecordAsJsonAndTheLastOneWins)
{
    // The first record goes in through IConstruct and the second through ISettings, which shows
    // that both interfaces set the same record. The first trace is dropped, so the check below
    // sees that of the second call alone.
    ASSERT_EQ(m_facade->Construct(&Defaults), oxa::result::Ok);
    m_traces.Take();

    ASSERT_EQ(Settings()->Construct(&Given), oxa::result::Ok);

    EXPECT_THAT(m_traces.Take(), ElementsAre(TraceRecord{700, GivenTrace}));
    EXPECT_EQ(Current(), Given);
    std::uint32_t timeout = 0;
    std::uint8_t accept = 0;
    EXPECT_EQ(Fields()->GetCloudWaitTimeout(&timeout), oxa::result::Ok);
    EXPECT_EQ(Fields()->GetAcceptSilentHeuristicVerdicts(&accept), oxa::result::Ok);
    EXPECT_EQ(timeout, Given.cloudWaitTimeout);
    EXPECT_EQ(accept, Given.acceptSilentHeuristicVerdicts);
}

TEST_F(FacadeSettings, RefusesNullPointersAndChangesNothing)
{
    // Given is set first because the facade starts with Defaults: a refused call that put the
    // defaults back would show in the last check.
    ASSERT_EQ(m_facade->Construct(&Given), oxa::result::Ok);

    EXPECT_EQ(m_facade->Construct(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(Settings()->Construct(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(Settings()->GetSettings(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(Fields()->GetCloudWaitTimeout(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(Fields()->GetAcceptSilentHeuristicVerdicts(nullptr), oxa::result::UnknownException);

    EXPECT_EQ(Current(), Given);
}

TEST_F(FacadeSettings, WithLevel700OffTakesTheRecordWithoutTheSerializationServices)
{
    m_host.tracer.TraceUpTo(oxa::trace_level::Warning);

    ASSERT_EQ(m_facade->Construct(&Given), oxa::result::Ok);

    EXPECT_THAT(m_traces.Take(), IsEmpty());
    // An empty trace alone would not show this. The facade must not even ask for the services when
    // the level is off, so the record is not turned into JSON for nothing.
    EXPECT_FALSE(AskedForSerialization());
    EXPECT_EQ(Current(), Given);
}

struct FailedPrinting
{
    const char* name;
    Printing printing;
};

class FacadeSettingsThatCannotBePrinted : public FacadeSettings, public ::testing::WithParamInterface<FailedPrinting>
{
protected:
    // GetParam is a static member of WithParamInterface, so it can be called here although that
    // base is constructed only after FacadeSettings.
    FacadeSettingsThatCannotBePrinted() : FacadeSettings(GetParam().printing)
    {}
};

TEST_P(FacadeSettingsThatCannotBePrinted, AreTakenAllTheSameWithTheFailureTraced)
{
    // The record is first changed to Given, because the facade starts with Defaults and taking
    // Defaults could not be told from taking nothing. At level Error this preparation must leave
    // no trace, not even of a failure to print, or the count of two below would be wrong.
    m_host.tracer.TraceUpTo(oxa::trace_level::Error);
    ASSERT_EQ(m_facade->Construct(&Given), oxa::result::Ok);
    m_host.tracer.TraceUpTo(oxa::trace_level::Info);

    EXPECT_EQ(m_facade->Construct(&Defaults), oxa::result::Ok);

    EXPECT_EQ(Current(), Defaults);
    const auto traced = m_traces.Take();
    // An ASSERT, since the next lines index the vector.
    ASSERT_EQ(traced.size(), 2U);
    EXPECT_EQ(traced[0].level, 300U) << "the failure to print";
    EXPECT_EQ(traced[1].level, 700U) << "the record, without its JSON";
}

// The lambda names each case after its `name` field, so that string may hold only characters that
// are valid in a test name, and no spaces.
INSTANTIATE_TEST_SUITE_P(FacadeSettings, FacadeSettingsThatCannotBePrinted,
                         ::testing::Values(FailedPrinting{"UnknownDescriptor", Printing::Unknown},
                                           FailedPrinting{"NoSerializationServices", Printing::None}),
                         [](const auto& test) { return test.param.name; });

TEST_F(FacadeSettings, AnswersItsThreeInterfaces)
{
    struct Case
    {
        oxa::iid_t iid;
        void* expected;
    };
    // Interface id 0 is answered with the same pointer as IConstruct. The pointers from Settings()
    // and Fields() are compared as addresses only. Their temporary references may be gone by then,
    // but m_facade keeps the object alive.
    for (const auto& [iid, expected] :
         {Case{0, m_facade.Get()}, Case{IConstruct::Iid, m_facade.Get()}, Case{ISettings::Iid, Settings().Get()},
          Case{IAntiPhishingFacadeSettings::Iid, Fields().Get()}}) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(m_facade->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok) << iid;
        EXPECT_EQ(static_cast<void*>(found.Get()), expected) << iid;
    }
    // Starts non-null, so the refused query has to clear the pointer itself.
    void* other = &m_facade;
    EXPECT_EQ(m_facade->QueryInterface(oxa::IJsonSerializer::Iid, &other), oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);
}

TEST_F(FacadeSettings, AReaderSeesTheOldRecordOrTheNewOneNeverAMix)
{
    // With level 700 off, the 2000 changes below are not printed, and the loop is left with
    // storing the record.
    m_host.tracer.TraceUpTo(oxa::trace_level::Warning);
    constexpr std::uint32_t Changes = 2000;
    std::atomic<bool> done{false};
    // Needs no atomic: the reader alone changes it, and the test reads it after join.
    std::uint32_t mixed = 0;
    std::thread reader([&] {
        const auto settings = Settings();
        while (!done.load()) {
            AntiPhishingFacadeSettings seen;
            static_cast<void>(settings->GetSettings(&seen));
            // The conditional applies to the whole comparison, so 1 is added when the record
            // equals neither. Reads before the first change see Defaults and are fine too.
            mixed += seen == Defaults || seen == Given ? 0 : 1;
        }
    });
    // Even changes store Given and odd ones Defaults, so every call really changes the record, the
    // first included.
    for (std::uint32_t change = 0; change < Changes; ++change) {
        static_cast<void>(m_facade->Construct(change % 2 == 0 ? &Given : &Defaults));
    }
    done = true;
    reader.join();

    EXPECT_EQ(mixed, 0U);
}

} // namespace
