#include "host/core_services.h"
#include "internal/helpers/tracer/filter_trace_prefix.h"
#include "internal/helpers/tracer/service_locator_socks.h"
#include "internal/helpers/tracer/tracer_socks.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr oxa::clsid_t NamedClass = 0x00C1A55E;

class WrappedLocator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host.locator.Publish<oxa::IAllocator>(&m_namedAllocator, NamedClass);
    }

    void TearDown() override
    {
        m_wrapper.Reset();
        EXPECT_EQ(m_substitute.References(), 0);
        EXPECT_EQ(m_host.locator.References(), 0);
        EXPECT_EQ(m_host.tracer.References(), 1) << "the locator's own reference alone";
        EXPECT_EQ(m_host.allocator.References(), 1);
    }

    // Declared before the host, whose locator holds them.
    wz::host::CountingAllocator m_namedAllocator;
    wz::host::Tracer m_substitute;
    wz::host::CoreServices m_host;
    oxa::objptr_t<oxa::IServiceLocator> m_wrapper = wz::CreateServiceLocatorSocks(&m_host.locator, &m_substitute);
};

// Who must answer a lookup through the wrapper.
enum class Answer : std::uint8_t
{
    Substitute,
    Parent,
    AnyAllocator,
    NamedAllocator,
    Nobody,
};

struct Lookup
{
    const char* name;
    oxa::iid_t iid;
    oxa::clsid_t classId;
    oxa::result_t expected;
    Answer answer;
};

class WrappedLookup : public WrappedLocator, public ::testing::WithParamInterface<Lookup>
{
protected:
    void* Expected(Answer answer)
    {
        switch (answer) {
        case Answer::Substitute:
            return static_cast<oxa::ITracer*>(&m_substitute);
        case Answer::Parent:
            return static_cast<oxa::IServiceLocator*>(&m_host.locator);
        case Answer::AnyAllocator:
            return static_cast<oxa::IAllocator*>(&m_host.allocator);
        case Answer::NamedAllocator:
            return static_cast<oxa::IAllocator*>(&m_namedAllocator);
        case Answer::Nobody:
            break;
        }
        return nullptr;
    }
};

TEST_P(WrappedLookup, AnswersAsTheTableSays)
{
    const Lookup& lookup = GetParam();
    void* found = this;
    EXPECT_EQ(m_wrapper->GetService(lookup.iid, lookup.classId, &found), lookup.expected);
    EXPECT_EQ(found, Expected(lookup.answer));
    if (found != nullptr) {
        static_cast<oxa::IObject*>(found)->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrappedLookup,
    ::testing::Values(Lookup{"Tracer", oxa::ITracer::Iid, 0, oxa::result::Ok, Answer::Substitute},
                      Lookup{"TracerOfAClass", oxa::ITracer::Iid, NamedClass, oxa::result::Ok, Answer::Substitute},
                      Lookup{"Locator", oxa::IServiceLocator::Iid, 0, oxa::result::Ok, Answer::Parent},
                      Lookup{"AnyAllocator", oxa::IAllocator::Iid, 0, oxa::result::Ok, Answer::AnyAllocator},
                      Lookup{"AllocatorOfAClass", oxa::IAllocator::Iid, NamedClass, oxa::result::Ok,
                             Answer::NamedAllocator},
                      Lookup{"Missing", oxa::IObjectFactory::Iid, 0, oxa::result::NotFound, Answer::Nobody}),
    [](const ::testing::TestParamInfo<Lookup>& test) { return test.param.name; });

TEST_F(WrappedLocator, RefusesANullOutput)
{
    EXPECT_EQ(m_wrapper->GetService(oxa::ITracer::Iid, 0, nullptr), oxa::result::InvalidArgument);
}

TEST_F(WrappedLocator, AnswersANullSubstituteAsNull)
{
    const auto wrapper = wz::CreateServiceLocatorSocks(&m_host.locator, nullptr);
    void* found = this;
    EXPECT_EQ(wrapper->GetService(oxa::ITracer::Iid, 0, &found), oxa::result::Ok);
    EXPECT_EQ(found, nullptr);
}

TEST_F(WrappedLocator, IsALocatorAndNothingElse)
{
    void* found = nullptr;
    ASSERT_EQ(m_wrapper->QueryInterface(0, &found), oxa::result::Ok);
    EXPECT_EQ(found, m_wrapper.Get());
    m_wrapper->Release();
    ASSERT_EQ(m_wrapper->QueryInterface(oxa::IServiceLocator::Iid, &found), oxa::result::Ok);
    EXPECT_EQ(found, m_wrapper.Get());
    m_wrapper->Release();
    EXPECT_EQ(m_wrapper->QueryInterface(oxa::ITracer::Iid, &found), oxa::result::NoInterface);
}

TEST(WrappedLocatorCreation, NeedsAnAllocatorAndATracerOfTheParent)
{
    wz::host::Tracer tracer;
    wz::host::ServiceLocator locator;
    locator.Publish<oxa::ITracer>(&tracer);
    try {
        wz::CreateServiceLocatorSocks(&locator, &tracer);
        ADD_FAILURE() << "created without an allocator";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
    }
    EXPECT_EQ(tracer.References(), 1) << "the locator's own reference alone";
}

// How an object marks the records of its helpers: a numbered prefix, a prefix tracer over its
// locator, and a locator that hands that tracer to everything built with it.
TEST(TracePrefixes, MarkEveryRecordOfTheObjectsBuiltWithTheWrappedLocator)
{
    wz::host::CoreServices host;
    wz::helpers::tracer::FilterTracePrefix prefixes("ResponseFilter: ");
    prefixes.Next();
    {
        const auto tracer = wz::CreateTracerSocks(&host.locator, prefixes.Next());
        const auto locator = wz::CreateServiceLocatorSocks(&host.locator, tracer.Get());
        try {
            throw oxa::RuntimeError(u"broken");
        } catch (...) {
            EXPECT_EQ(oxa::ManageException(locator.Get(), "failed: "), oxa::result::UnknownException);
        }
    }
    const auto records = host.tracer.Records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_THAT(records[0].text, ::testing::StartsWith("ResponseFilter: 2\tfailed: RuntimeError - broken. At "));
    EXPECT_EQ(host.allocator.LiveBlocks(), 0U);
}

} // namespace
