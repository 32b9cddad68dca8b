// The wrapper in front of the database component: it asks the component the normalized URL,
// traces the answer and turns failures into exceptions.
#include "../fake_deterministic_analyzer.h"
#include "facade_desktop/anti_phishing_facade/database/deterministic_analyzer_wrapper.h"
#include "host/core_services.h"
#include "host/tracer.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/exception.h"
#include "oxa/objptr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using wz::anti_phishing_facade::DatabaseRecordInfo;
using wz::anti_phishing_facade::DeterministicAnalyzerWrapper;
using wz::anti_phishing_facade::MatchingVerdict;
using wz::host::TraceRecord;

// Differs from Normalized only in the case of scheme and host; the path keeps its capital L. The
// fake database looks URLs up by exact text, so a lookup with this form would miss the entry
// stored under Normalized.
constexpr const char* Asked = "HTTP://Phishing.Example.COM/Login";
constexpr const char* Normalized = "http://phishing.example.com/Login";

// What the wrapper traces of its lookup of Normalized.
std::string LookupTrace(std::string_view verdict)
{
    // The leading space belongs to the expected text. The record is compared as a whole, so for
    // "NotFound(1)" the trace has to end in ", matchingVerdict = NotFound(1)" with nothing after
    // it.
    std::string text = " deterministicAnalyzer: url = ";
    text += Normalized;
    text += ", matchingVerdict = ";
    text += verdict;
    return text;
}
constexpr auto DatabaseFailure = static_cast<oxa::result_t>(0x8000006AU);
// Values other than zero, so that a record that was cleared shows up as well as one that was
// filled.
constexpr DatabaseRecordInfo Untouched{0x1111, 0x2222};

class WrapperTest : public ::testing::Test
{
protected:
    // The wrapper gets pointers to the fixture's own members, so it has to be gone before the
    // fixture is; the tests keep it in a local or a temporary.
    DeterministicAnalyzerWrapper Wrapper()
    {
        return {oxa::objptr_t<oxa::ITracer>(&m_core.tracer),
                oxa::objptr_t<wz::anti_phishing::deterministic::IPlainUrlAnalyzer>(&m_database),
                oxa::objptr_t<app_core::IUrlTextNormalizer>(&m_normalizer)};
    }

    wz::test::FakeDeterministicAnalyzer m_database;
    wz::host::UrlTextNormalizer m_normalizer;
    wz::host::CoreServices m_core;
};

TEST_F(WrapperTest, NeedsItsThreeCollaborators)
{
    const oxa::objptr_t<oxa::ITracer> tracer(&m_core.tracer);
    const oxa::objptr_t<wz::anti_phishing::deterministic::IPlainUrlAnalyzer> database(&m_database);
    const oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer(&m_normalizer);
    // One collaborator is null at a time and the other two are valid, so each line proves a check
    // of its own.
    EXPECT_THROW(DeterministicAnalyzerWrapper(nullptr, database, normalizer), oxa::CheckFailedException);
    EXPECT_THROW(DeterministicAnalyzerWrapper(tracer, nullptr, normalizer), oxa::CheckFailedException);
    EXPECT_THROW(DeterministicAnalyzerWrapper(tracer, database, nullptr), oxa::CheckFailedException);
}

TEST_F(WrapperTest, AsksTheNormalizedUrlAndTracesTheAnswer)
{
    m_database.Add(Normalized, MatchingVerdict::FoundBlack, DatabaseRecordInfo{7, 8});
    const auto wrapper = Wrapper();
    DatabaseRecordInfo record = Untouched;

    EXPECT_EQ(wrapper.Check(Asked, record), MatchingVerdict::FoundBlack);

    EXPECT_EQ(record, (DatabaseRecordInfo{7, 8}));
    // Exactly one question, already normalized: a second lookup, or one with the text as asked,
    // would fail here.
    EXPECT_THAT(m_database.Asked(), ElementsAre(Normalized));
    EXPECT_THAT(m_core.tracer.Records(), Contains(TraceRecord{700, LookupTrace("FoundBlack(3)")}));
}

TEST_F(WrapperTest, AnUnlistedUrlIsNotFoundAndLeavesTheRecordAlone)
{
    // The database is left empty. The fake then answers Ok without writing a verdict, so NotFound
    // has to come from the value the wrapper starts with.
    const auto wrapper = Wrapper();
    DatabaseRecordInfo record = Untouched;

    EXPECT_EQ(wrapper.Check(Asked, record), MatchingVerdict::NotFound);

    EXPECT_EQ(record, Untouched);
    EXPECT_THAT(m_core.tracer.Records(), Contains(TraceRecord{700, LookupTrace("NotFound(1)")}));
}

TEST_F(WrapperTest, ThrowsTheFailuresOfTheNormalizerAndTheDatabase)
{
    const auto wrapper = Wrapper();
    DatabaseRecordInfo record;
    // The normalizer's parser refuses it.
    EXPECT_THROW(wrapper.Check("http://[", record), oxa::CheckResultFailedException);
    // Checked before the next lookup, because the fake notes a question even when it goes on to
    // fail it.
    EXPECT_TRUE(m_database.Asked().empty());

    m_database.Fail(DatabaseFailure);
    // Caught by hand because EXPECT_THROW compares the type alone, and the code has to be the
    // database's own.
    try {
        wrapper.Check(Asked, record);
        ADD_FAILURE() << "a failing database throws";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), DatabaseFailure);
    }
    try {
        static_cast<void>(wrapper.DatabaseStamp());
        ADD_FAILURE() << "a failing database throws";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), DatabaseFailure);
    }
}

TEST_F(WrapperTest, HandsOnTheDatabaseStamp)
{
    // Both 32-bit halves are in use: a stamp cut to its lower half would come back as 0x12345678.
    m_database.SetStamp(0x01DA'0000'1234'5678);
    EXPECT_EQ(Wrapper().DatabaseStamp(), 0x01DA'0000'1234'5678U);
}

} // namespace
