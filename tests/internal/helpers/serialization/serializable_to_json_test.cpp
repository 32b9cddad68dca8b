#include "host/core_services.h"
#include "internal/helpers/serialization/serializable_to_json.h"
#include "internal/oxa/exception.h"
#include "tests/internal/oxa/serialization/sample_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>

namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::SetArgPointee;
using wz::helpers::SerializableToJson;
using wz::helpers::SerializationServices;
using wz::host::HostObject;
using wz::testing::records::Inner;

// NOLINTBEGIN(bugprone-exception-escape): a mock records its calls, which may allocate.
class FakeRegistry : public HostObject<oxa::ISerObjDescriptorRegistry>
{
public:
    MOCK_METHOD(oxa::result_t, GetDescriptor, (oxa::type_id_t, const oxa::SerObjDescriptor**), (noexcept, override));
};

class FakeWriterFactory : public HostObject<oxa::IJsonWriterFactory>
{
public:
    MOCK_METHOD(oxa::result_t, CreateWriter, (oxa::IIO*, const oxa::JsonWriterOptions*, oxa::IJsonWriter**),
                (noexcept, override));
};

class FakeSerializer : public HostObject<oxa::IJsonSerializer>
{
public:
    MOCK_METHOD(oxa::result_t, Serialize, (const oxa::SerObjView*, oxa::IJsonWriter*, std::uint32_t, std::uint32_t),
                (noexcept, override));
};

// A writer that completes by writing its text into the stream it was made for.
class FakeWriter : public oxa::IJsonWriter
{
public:
    std::uint32_t AddRef() noexcept override
    {
        return static_cast<std::uint32_t>(++m_references);
    }
    std::uint32_t Release() noexcept override
    {
        if (--m_references == 0) {
            m_stream.Reset();
        }
        return static_cast<std::uint32_t>(m_references.load());
    }
    oxa::result_t QueryInterface(oxa::iid_t /*iid*/, void** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NoInterface;
    }
    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved6() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved7() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved8() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved9() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved11() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved12() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved13() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved14() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    MOCK_METHOD(oxa::result_t, Complete, (), (noexcept, override));

    // Hands out this writer over `stream`, with one reference for the caller.
    oxa::result_t Open(oxa::IIO* stream, oxa::IJsonWriter** writer)
    {
        m_stream = stream;
        AddRef();
        *writer = this;
        return oxa::result::Ok;
    }

    oxa::result_t WriteText(const std::string& text)
    {
        std::uint32_t done = 0;
        return m_stream->Write(text.data(), static_cast<std::uint32_t>(text.size()), &done);
    }

    std::int32_t References() const noexcept
    {
        return m_references.load();
    }

private:
    std::atomic<std::int32_t> m_references{0};
    oxa::objptr_t<oxa::IIO> m_stream;
};

// NOLINTEND(bugprone-exception-escape)

class JsonOfARecord : public ::testing::Test
{
public:
    JsonOfARecord()
    {
        host.locator.Publish<oxa::ISerObjDescriptorRegistry>(&fakeRegistry);
        host.locator.Publish<oxa::IJsonWriterFactory>(&fakeFactory);
        host.locator.Publish<oxa::IJsonSerializer>(&fakeSerializer);
        ON_CALL(fakeFactory, CreateWriter(_, _, _))
            .WillByDefault(Invoke([this](oxa::IIO* stream, auto*, oxa::IJsonWriter** writer) {
                return fakeWriter.Open(stream, writer);
            }));
        ON_CALL(fakeRegistry, GetDescriptor(_, _))
            .WillByDefault(DoAll(SetArgPointee<1>(&registryDescriptor), Return(oxa::result::Ok)));
        ON_CALL(fakeSerializer, Serialize(_, _, _, _)).WillByDefault(Return(oxa::result::Ok));
        ON_CALL(fakeWriter, Complete()).WillByDefault(Invoke([this] { return fakeWriter.WriteText("{\"id\": 7}"); }));
    }

    ~JsonOfARecord() override
    {
        EXPECT_EQ(fakeWriter.References(), 0) << "the writer was released";
    }

    // The registry's own descriptor for the record's type, so that the one handed on shows.
    const oxa::SerObjDescriptor registryDescriptor = *oxa::ser::DescriptorOf<Inner>();
    ::testing::NiceMock<FakeRegistry> fakeRegistry;
    ::testing::NiceMock<FakeWriterFactory> fakeFactory;
    ::testing::NiceMock<FakeSerializer> fakeSerializer;
    ::testing::NiceMock<FakeWriter> fakeWriter;
    wz::host::CoreServices host;
};

TEST_F(JsonOfARecord, IsWhatTheWriterWroteAfterTheSerializerWalkedTheRecord)
{
    const Inner record{7, oxa::string8_t("seven")};
    const SerializationServices services(&host.locator);

    EXPECT_CALL(fakeFactory, CreateWriter(_, _, _))
        .WillOnce(Invoke([this](oxa::IIO* stream, const oxa::JsonWriterOptions* options, oxa::IJsonWriter** writer) {
            EXPECT_EQ(options->version, 4U);
            EXPECT_EQ(options->indent, 2U);
            EXPECT_EQ(options->multiline, 1U);
            EXPECT_EQ(options->asciiOnly, 0U);
            return fakeWriter.Open(stream, writer);
        }));
    EXPECT_CALL(fakeRegistry, GetDescriptor(Inner::TypeId, _));
    EXPECT_CALL(fakeSerializer, Serialize(_, &fakeWriter, 0U, 0U))
        .WillOnce(Invoke([&](const oxa::SerObjView* view, auto*, auto, auto) {
            EXPECT_EQ(view->object, &record);
            EXPECT_EQ(view->descriptor, &registryDescriptor);
            EXPECT_EQ(view->allocator, &host.allocator);
            return oxa::result::Ok;
        }));
    EXPECT_CALL(fakeWriter, Complete());

    EXPECT_EQ(SerializableToJson(services, record), "{\"id\": 7}");
}

struct FailingStep
{
    const char* name;
    oxa::result_t code;
    void (*fail)(JsonOfARecord& test, oxa::result_t code);
};

void PrintTo(const FailingStep& step, std::ostream* out)
{
    *out << step.name;
}

class JsonStepFailure : public JsonOfARecord, public ::testing::WithParamInterface<FailingStep>
{};

TEST_P(JsonStepFailure, ThrowsWithTheStepsCode)
{
    const SerializationServices services(&host.locator);
    GetParam().fail(*this, GetParam().code);
    try {
        SerializableToJson(services, Inner());
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), GetParam().code);
    }
}

constexpr FailingStep FailingSteps[] = {
    {"WriterCreation", oxa::result::NotSupported,
     [](JsonOfARecord& test, oxa::result_t code) {
         EXPECT_CALL(test.fakeFactory, CreateWriter(_, _, _)).WillOnce(Return(code));
     }},
    {"DescriptorLookup", oxa::result::NotFound,
     [](JsonOfARecord& test, oxa::result_t code) {
         EXPECT_CALL(test.fakeRegistry, GetDescriptor(_, _)).WillOnce(Return(code));
     }},
    {"Serialization", oxa::result::InvalidArgument,
     [](JsonOfARecord& test, oxa::result_t code) {
         EXPECT_CALL(test.fakeSerializer, Serialize(_, _, _, _)).WillOnce(Return(code));
     }},
    {"Completion", oxa::result::InvalidState,
     [](JsonOfARecord& test, oxa::result_t code) { EXPECT_CALL(test.fakeWriter, Complete()).WillOnce(Return(code)); }},
};

INSTANTIATE_TEST_SUITE_P(Steps, JsonStepFailure, ::testing::ValuesIn(FailingSteps),
                         [](const auto& example) { return std::string(example.param.name); });

class MissingJsonService : public JsonOfARecord, public ::testing::WithParamInterface<oxa::iid_t>
{};

TEST_P(MissingJsonService, FailsTheServicesWithItsID)
{
    host.locator.Fail(GetParam(), oxa::result::NotFound);
    try {
        const SerializationServices services(&host.locator);
        FAIL() << "no exception";
    } catch (const oxa::GetInterfaceException& failure) {
        EXPECT_EQ(failure.Iid(), GetParam());
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
    }
}

INSTANTIATE_TEST_SUITE_P(Services, MissingJsonService,
                         ::testing::Values(oxa::IAllocator::Iid, oxa::ISerObjDescriptorRegistry::Iid,
                                           oxa::IJsonWriterFactory::Iid, oxa::IJsonSerializer::Iid));

} // namespace
