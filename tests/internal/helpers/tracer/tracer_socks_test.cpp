#include "host/core_services.h"
#include "internal/helpers/tracer/tracer_socks.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using ::testing::ElementsAre;
using wz::host::TraceRecord;

constexpr std::uint32_t Info = oxa::trace_level::Info;
constexpr const char* Prefix = "Pfx4";
constexpr std::uint32_t PrefixLength = 5; // with its TAB

// Record text, which has no terminator.
void Put(char* record, std::string_view text)
{
    std::copy(text.begin(), text.end(), record);
}

class PrefixTracer : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_tracer.Reset();
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host.tracer.References(), 1) << "the locator's own reference alone";
        EXPECT_EQ(m_host.locator.References(), 0);
        EXPECT_EQ(m_host.tracer.OpenRecords(), 0U);
        EXPECT_EQ(m_host.tracer.Faults(), 0U);
    }

    wz::host::CoreServices m_host;
    oxa::objptr_t<oxa::ITracer> m_tracer = wz::CreateTracerSocks(&m_host.locator, Prefix);
};

TEST_F(PrefixTracer, ALongMessageArrivesWholeBehindThePrefix)
{
    const std::string message(600, 'm');
    oxa::tracer::Trace(m_tracer.Get(), Info, message.c_str());

    EXPECT_THAT(m_host.tracer.Records(), ElementsAre(TraceRecord{Info, std::string(Prefix) + '\t' + message}));
    EXPECT_THAT(m_host.tracer.GrowthRequests(), ElementsAre(1024 + PrefixLength))
        << "one growth, with room for the prefix";
}

TEST_F(PrefixTracer, ARefusedGrowthDropsTheTextAndKeepsThePrefix)
{
    m_host.tracer.RefuseGrowth(true);
    oxa::tracer::Trace(m_tracer.Get(), Info, std::string(600, 'm').c_str());

    EXPECT_THAT(m_host.tracer.Records(), ElementsAre(TraceRecord{Info, std::string(Prefix) + '\t'}));
}

TEST_F(PrefixTracer, AnOffLevelGivesNoRecord)
{
    m_host.tracer.TraceUpTo(oxa::trace_level::Error);
    char* buffer = nullptr;
    EXPECT_EQ(m_tracer->GetRecord(Info, &buffer, 16), oxa::result::False);
    EXPECT_EQ(buffer, nullptr) << "a record that does not exist has no address";
    EXPECT_EQ(m_host.tracer.OpenRecords(), 0U);
}

// A refused growth leaves the record where it was: what the caller wrote there is committed
// behind the prefix, in the record's own bytes.
TEST_F(PrefixTracer, AFailedGrowthLeavesTheCallersPointerAsItWas)
{
    char* buffer = nullptr;
    ASSERT_EQ(m_tracer->GetRecord(Info, &buffer, 8), oxa::result::Ok);
    Put(buffer, "abc");
    m_host.tracer.RefuseGrowth(true);

    char* grown = buffer;
    EXPECT_LT(m_tracer->GetRecord(oxa::trace_level::Grow, &grown, 2048), 0);
    EXPECT_EQ(grown, buffer);
    EXPECT_EQ(m_tracer->Commit(grown, 3), oxa::result::Ok);
    EXPECT_THAT(m_host.tracer.Records(), ElementsAre(TraceRecord{Info, std::string(Prefix) + "\tabc"}));
}

TEST_F(PrefixTracer, AGrowthKeepsTheTextAndTheRoomForThePrefix)
{
    char* buffer = nullptr;
    ASSERT_EQ(m_tracer->GetRecord(Info, &buffer, 8), oxa::result::Ok);
    Put(buffer, "abcdefgh");

    char* grown = buffer;
    ASSERT_EQ(m_tracer->GetRecord(oxa::trace_level::Grow, &grown, 100), oxa::result::Ok);
    EXPECT_NE(grown, buffer) << "the host moves every grown record";
    Put(grown + 8, "ij");
    EXPECT_EQ(m_tracer->Commit(grown, 10), oxa::result::Ok);

    EXPECT_THAT(m_host.tracer.GrowthRequests(), ElementsAre(100 + PrefixLength));
    EXPECT_THAT(m_host.tracer.Records(), ElementsAre(TraceRecord{Info, std::string(Prefix) + "\tabcdefghij"}));
}

TEST_F(PrefixTracer, IsATracerAndNothingElse)
{
    void* found = nullptr;
    ASSERT_EQ(m_tracer->QueryInterface(0, &found), oxa::result::Ok);
    EXPECT_EQ(found, m_tracer.Get());
    m_tracer->Release();
    ASSERT_EQ(m_tracer->QueryInterface(oxa::ITracer::Iid, &found), oxa::result::Ok);
    EXPECT_EQ(found, m_tracer.Get());
    m_tracer->Release();
    EXPECT_EQ(m_tracer->QueryInterface(oxa::IServiceLocator::Iid, &found), oxa::result::NoInterface);
    EXPECT_EQ(found, nullptr);
}

TEST(PrefixTracerCreation, FailsWithTheLocatorsCodeWhenThereIsNoTracer)
{
    wz::host::CountingAllocator allocator;
    wz::host::ServiceLocator locator;
    locator.Publish<oxa::IAllocator>(&allocator);

    try {
        wz::CreateTracerSocks(&locator, Prefix);
        ADD_FAILURE() << "created without a tracer";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0U);
    EXPECT_EQ(allocator.References(), 1) << "the locator's own reference alone";
}

} // namespace
