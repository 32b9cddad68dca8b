// The anti-phishing database component passes the tests of every URL database component, and
// hands on the stamp of the database's release as well.
#include "facade_desktop/anti_phishing/deterministic/anti_phishing.h"
#include "oxa/result.h"
#include "tests/support/url_database_component_tests.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

namespace deterministic = wz::anti_phishing::deterministic;

// The typed suite takes this struct as its parameter, and DatabaseComponent is the suite's fixture
// for it, so the test below runs in the same surroundings as the shared ones.
struct AntiPhishingDatabase
{
    using Component = deterministic::AntiPhishing;
    using Settings = deterministic::AntiPhishingSettings;
    using IConstruct = deterministic::IConstruct;
    using IPlainUrlAnalyzer = deterministic::IPlainUrlAnalyzer;
    using MatchingVerdict = wz::anti_phishing_facade::MatchingVerdict;
    using Record = wz::anti_phishing_facade::DatabaseRecordInfo;

    static constexpr const char* Url = "http://phishing.example.com/";

    static oxa::result_t GetVerdictWithRecord(IPlainUrlAnalyzer& analyzer, const char* url, MatchingVerdict* verdict,
                                              Record* record)
    {
        return analyzer.GetVerdictWithRecord(url, verdict, record);
    }
};

using DatabaseComponent = wz::test::UrlDatabaseComponent<AntiPhishingDatabase>;

// Neither zero nor the stamp that the database gives, so that a write to the output shows.
constexpr std::uint64_t UntouchedStamp = 0x3333;

TEST_F(DatabaseComponent, HandsOnTheStampOnlyWhenTheDatabaseSucceeds)
{
    PublishDatabase();
    std::uint64_t stamp = UntouchedStamp;
    // The release's stamp leads the database's information.
    EXPECT_EQ(m_analyzer->GetDatabaseStamp(&stamp), oxa::result::Ok);
    EXPECT_EQ(stamp, 0x0807060504030201U);

    m_database.infoCode = DatabaseFailure;
    // The first call overwrote the output; without this reset the check after the failed call
    // could not tell a kept value from a written one.
    stamp = UntouchedStamp;
    EXPECT_EQ(m_analyzer->GetDatabaseStamp(&stamp), DatabaseFailure);
    EXPECT_EQ(stamp, UntouchedStamp);
    // The database is still set to fail here, and the null output gets its answer as a code.
    EXPECT_EQ(m_analyzer->GetDatabaseStamp(nullptr), oxa::result::UnknownException);
}

} // namespace

namespace wz::test {
// GoogleTest looks the typed suite up by names in the suite's own namespace, hence wz::test here.
INSTANTIATE_TYPED_TEST_SUITE_P(AntiPhishing, UrlDatabaseComponent, AntiPhishingDatabase);
} // namespace wz::test
