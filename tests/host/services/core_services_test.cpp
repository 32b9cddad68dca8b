// The host's locator, allocator and tracer, driven through the interfaces the module uses.
#include "host/core_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::TraceRecord;

// Less severe levels have larger numbers: the one-line format below shows Error as 300 and Info as
// 700. A threshold of Error therefore lets 300 through and stops 700.
constexpr std::uint32_t Error = oxa::trace_level::Error;
constexpr std::uint32_t Info = oxa::trace_level::Info;

// Record text, which has no terminator.
void Put(char* record, std::string_view text)
{
    // This copies every byte of the text without a check of its own, so the record must have been
    // requested with at least that size.
    std::copy(text.begin(), text.end(), record);
}

// Asks `tracer` for a record at `level`, writes `text` into it and commits it.
oxa::result_t Write(oxa::ITracer& tracer, std::uint32_t level, std::string_view text)
{
    char* buffer = nullptr;
    const oxa::result_t result = tracer.GetRecord(level, &buffer, static_cast<std::uint32_t>(text.size()));
    // The comparison is with Ok itself, because a level that is off answers False, and then there
    // is no record to write into or to commit.
    if (result != oxa::result::Ok) {
        return result;
    }
    Put(buffer, text);
    return tracer.Commit(buffer, static_cast<std::uint32_t>(text.size()));
}

TEST(HostTracer, AnswersOneForALevelAboveItsThreshold)
{
    wz::host::Tracer tracer;
    tracer.TraceUpTo(Error);
    EXPECT_EQ(Write(tracer, Info, "off"), oxa::result::False);
    EXPECT_EQ(Write(tracer, Error, "on"), oxa::result::Ok);
    // A threshold of 0 lies below even Error at 300, so it turns tracing off.
    tracer.TraceUpTo(0);
    EXPECT_EQ(Write(tracer, Error, "off"), oxa::result::False);

    EXPECT_THAT(tracer.Records(), ElementsAre(TraceRecord{Error, "on"}));
    // Requests that were turned away count too, so there are three requests for one record. None
    // stays open, since the one granted was committed.
    EXPECT_EQ(tracer.RecordRequests(), 3U);
    EXPECT_EQ(tracer.OpenRecords(), 0U);
}

TEST(HostTracer, MovesAGrownRecordWithItsTextAndCanRefuseToGrow)
{
    wz::host::Tracer tracer;
    char* buffer = nullptr;
    ASSERT_EQ(tracer.GetRecord(Info, &buffer, 4), oxa::result::Ok);
    Put(buffer, "abcd");

    // The pointer goes both ways when a record grows: it names the record on entry and holds its
    // new place on return. The copy keeps the old address for the comparison.
    char* grown = buffer;
    ASSERT_EQ(tracer.GetRecord(oxa::trace_level::Grow, &grown, 8), oxa::result::Ok);
    EXPECT_NE(grown, buffer);
    // Only the last four bytes are written. The first four, abcd, must have been carried over for
    // the commit to give abcdefgh.
    Put(grown + 4, "efgh");

    tracer.RefuseGrowth(true);
    char* refused = grown;
    EXPECT_EQ(tracer.GetRecord(oxa::trace_level::Grow, &refused, 16), oxa::result::OutOfMemory);
    // A refused growth leaves the caller's pointer and the record as they were, so the eight bytes
    // already there can still be committed.
    EXPECT_EQ(refused, grown);
    EXPECT_EQ(tracer.Commit(grown, 8), oxa::result::Ok);

    EXPECT_THAT(tracer.Records(), ElementsAre(TraceRecord{Info, "abcdefgh"}));
    // The refused request for 16 is listed as well, though it does not count as a fault.
    EXPECT_THAT(tracer.GrowthRequests(), ElementsAre(8U, 16U));
    EXPECT_EQ(tracer.Faults(), 0U);
}

TEST(HostTracer, CountsWhatNoRecordOfItsOwnCouldBe)
{
    wz::host::Tracer tracer;
    char stranger[8] = {};
    char* buffer = stranger;
    // Growing a buffer that the tracer never handed out is the first fault and committing it is
    // the second. The commit of five bytes from a record of four is the third.
    EXPECT_EQ(tracer.GetRecord(oxa::trace_level::Grow, &buffer, 16), oxa::result::InvalidArgument);
    EXPECT_EQ(tracer.Commit(stranger, 1), oxa::result::InvalidArgument);

    char* record = nullptr;
    ASSERT_EQ(tracer.GetRecord(Info, &record, 4), oxa::result::Ok);
    EXPECT_EQ(tracer.Commit(record, 5), oxa::result::InvalidArgument) << "longer than the record";
    EXPECT_EQ(tracer.Faults(), 3U);
    EXPECT_THAT(tracer.Records(), IsEmpty());
}

TEST(HostTracer, WritesEachRecordAsOneLine)
{
    std::ostringstream lines;
    wz::host::Tracer tracer(lines);
    EXPECT_EQ(Write(tracer, Error, "first"), oxa::result::Ok);
    EXPECT_EQ(Write(tracer, Info, "second\r\nline"), oxa::result::Ok);

    // A line is the level's number, a tab, the text and a newline. Carriage returns and line feeds
    // inside the text are written as the escapes \r and \n, since otherwise one record would
    // spread over several lines.
    EXPECT_EQ(lines.str(), "300\tfirst\n700\tsecond\\r\\nline\n");
    EXPECT_THAT(tracer.Records(), IsEmpty()) << "it keeps none unless told to";

    std::ostringstream kept;
    wz::host::Tracer keeping(kept, wz::host::Tracer::Keep::Records);
    EXPECT_EQ(Write(keeping, Info, "both"), oxa::result::Ok);
    EXPECT_EQ(kept.str(), "700\tboth\n");
    EXPECT_THAT(keeping.Records(), ElementsAre(TraceRecord{Info, "both"}));
}

TEST(HostAllocator, CountsLiveBlocksAndFailsTheRequestItIsToldTo)
{
    wz::host::CountingAllocator allocator;
    void* first = allocator.Alloc(16);
    ASSERT_NE(first, nullptr);
    // The count starts from this call and not from the allocator's first request: the next request
    // succeeds, the one after it returns null, and later ones succeed again.
    allocator.FailRequest(2);
    void* second = allocator.Alloc(0);
    EXPECT_NE(second, nullptr) << "an empty block is still a block";
    EXPECT_EQ(allocator.Alloc(16), nullptr);
    void* fourth = allocator.Alloc(16);
    EXPECT_NE(fourth, nullptr) << "only the one request fails";
    // The first, second and fourth blocks are live. The failed request adds no block but is
    // counted among the four requests.
    EXPECT_EQ(allocator.LiveBlocks(), 3U);
    EXPECT_EQ(allocator.Requests(), 4U);

    allocator.Free(first);
    // Freeing the same block again counts as a foreign free and must not lower the live count a
    // second time: it goes from 3 to 2, not to 1. Freeing null counts as nothing.
    allocator.Free(first);
    allocator.Free(nullptr);
    EXPECT_EQ(allocator.ForeignFrees(), 1U);
    EXPECT_EQ(allocator.LiveBlocks(), 2U);
    allocator.Free(second);
    allocator.Free(fourth);
    EXPECT_EQ(allocator.LiveBlocks(), 0U);
}

class HostLocator : public ::testing::Test
{
protected:
    static constexpr oxa::clsid_t NamedClass = 42;

    void SetUp() override
    {
        // CoreServices already publishes an allocator of its own. This adds a second one under a
        // class, so the tests can tell a request by class from a request for the first published.
        m_host.locator.Publish<oxa::IAllocator>(&m_named, NamedClass);
    }

    // Asks for `iid` of `classId`: the service answered, or null.
    void* Find(oxa::iid_t iid, oxa::clsid_t classId, oxa::result_t expected)
    {
        // The preset is not null, so a null answer shows that the locator cleared the pointer
        // itself.
        void* found = this;
        EXPECT_EQ(m_host.locator.GetService(iid, classId, &found), expected);
        if (found != nullptr) {
            // The reference that came with the answer is given back at once, so the result serves
            // for comparison only. The services live in the fixture, which keeps the address
            // valid.
            static_cast<oxa::IObject*>(found)->Release();
        }
        return found;
    }

    // It stands before the host because members are destroyed in reverse order, and the locator
    // still holds a reference to this allocator when the host goes.
    wz::host::CountingAllocator m_named;
    wz::host::CoreServices m_host;
};

TEST_F(HostLocator, ServesByInterfaceAndByClass)
{
    // The cast to the interface matters: an interface can lie at another address than the object
    // that implements it, and Find returns an untyped pointer.
    EXPECT_EQ(Find(oxa::IAllocator::Iid, 0, oxa::result::Ok), static_cast<oxa::IAllocator*>(&m_host.allocator))
        << "0 takes the first published";
    EXPECT_EQ(Find(oxa::IAllocator::Iid, NamedClass, oxa::result::Ok), static_cast<oxa::IAllocator*>(&m_named));
    EXPECT_EQ(Find(oxa::ITracer::Iid, 0, oxa::result::Ok), static_cast<oxa::ITracer*>(&m_host.tracer));
    // A service published without this class is not used as a substitute when the class is asked
    // for.
    EXPECT_EQ(Find(oxa::ITracer::Iid, NamedClass, oxa::result::NotFound), nullptr);
    EXPECT_EQ(Find(oxa::IObjectFactory::Iid, 0, oxa::result::NotFound), nullptr);
    // A null output is refused before the request is noted: the list below has five entries, one
    // for each call of Find.
    EXPECT_EQ(m_host.locator.GetService(oxa::ITracer::Iid, 0, nullptr), oxa::result::InvalidArgument);

    EXPECT_EQ(m_host.allocator.References(), 1) << "the locator's own reference alone";
    EXPECT_EQ(m_named.References(), 1);
    EXPECT_THAT(m_host.locator.Requests(), ElementsAre(oxa::IAllocator::Iid, oxa::IAllocator::Iid, oxa::ITracer::Iid,
                                                       oxa::ITracer::Iid, oxa::IObjectFactory::Iid));
}

TEST_F(HostLocator, AnswersTheLatestFailureOfAService)
{
    m_host.locator.Fail(oxa::ITracer::Iid, oxa::result::AccessDenied);
    EXPECT_EQ(Find(oxa::ITracer::Iid, 0, oxa::result::AccessDenied), nullptr);
    EXPECT_EQ(Find(oxa::IAllocator::Iid, 0, oxa::result::Ok), static_cast<oxa::IAllocator*>(&m_host.allocator));

    // The second failure replaces the first for the same interface, while the allocator above was
    // served as usual.
    m_host.locator.Fail(oxa::ITracer::Iid, oxa::result::OutOfMemory);
    EXPECT_EQ(Find(oxa::ITracer::Iid, 0, oxa::result::OutOfMemory), nullptr);
}

TEST_F(HostLocator, KeepsNoRequestsOnceToldNotTo)
{
    m_host.locator.KeepRequests(false);
    EXPECT_EQ(Find(oxa::ITracer::Iid, 0, oxa::result::Ok), static_cast<oxa::ITracer*>(&m_host.tracer));
    EXPECT_THAT(m_host.locator.Requests(), IsEmpty());

    // Recording starts again from here, and the tracer request made in between is not added
    // afterwards.
    m_host.locator.KeepRequests(true);
    EXPECT_EQ(Find(oxa::IAllocator::Iid, 0, oxa::result::Ok), static_cast<oxa::IAllocator*>(&m_host.allocator));
    EXPECT_THAT(m_host.locator.Requests(), ElementsAre(oxa::IAllocator::Iid));
}

TEST(HostObject, OffersItsInterfaceAsItselfAndNothingElse)
{
    wz::host::Tracer tracer;
    void* found = nullptr;
    // Interface 0 stands for the base object and is answered with the same pointer as the tracer's
    // own interface.
    ASSERT_EQ(tracer.QueryInterface(0, &found), oxa::result::Ok);
    EXPECT_EQ(found, static_cast<oxa::ITracer*>(&tracer));
    ASSERT_EQ(tracer.QueryInterface(oxa::ITracer::Iid, &found), oxa::result::Ok);
    // The count starts at 0 and each of the two successful queries adds one. The failed query
    // below adds none and sets the pointer to null, so two releases bring the count back to 0.
    EXPECT_EQ(tracer.References(), 2);
    EXPECT_EQ(tracer.QueryInterface(oxa::IAllocator::Iid, &found), oxa::result::NoInterface);
    EXPECT_EQ(found, nullptr);
    tracer.Release();
    tracer.Release();
    EXPECT_EQ(tracer.References(), 0);
}

} // namespace
