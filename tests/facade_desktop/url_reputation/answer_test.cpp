// The typed answers that each service makes of what the statistics client knows about a URL:
// the rating colour as a verdict, the threats, the categories, and no information at all.
#include "url_reputation_test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace wz::tests;
using wz::url_reputation::AnalyzerMode;
using Verdict = wz::url_reputation::reputation::Verdict;
using Threat = wz::url_reputation::reputation::ThreatType;
using Status = wz::url_reputation::wcc::Status;
using ReputationResponse = wz::url_reputation::reputation::Response;
using WccResponse = wz::url_reputation::wcc::Response;
using AggregatedResponse = wz::url_reputation::aggregated_info::Response;

// The caller passes the wide form, while the cache fake is filled under the narrow one. Both must
// spell the same address, or each case with an entry would miss the cache.
constexpr const char16_t* Url = u"http://site.example.com/";
constexpr const char* CachedUrl = "http://site.example.com/";

class Answers : public UrlReputationTest
{
protected:
    // The answer of `Service` for Url, with the cache holding `entry` (or nothing).
    template <class Service>
    typename Service::Response CachedAnswer(const std::optional<UrlEntry>& entry)
    {
        // One m_host serves all cases of a test, so an entry added by an earlier case would still
        // be there. Forgetting it makes the empty case independent of its place in the table.
        if (entry) {
            m_host.cache.Add(CachedUrl, *entry);
        } else {
            m_host.cache.Forget(CachedUrl);
        }
        // A URL that the cache lacks is no failure: the call still returns Ok, and the answer must
        // then equal a default response. The check is an EXPECT because a function that returns a
        // value cannot use ASSERT.
        typename Service::Response response;
        EXPECT_EQ(m_host.Analyzer<Service>(AnalyzerMode::CacheOnly)->Analyze(Url, response), oxa::result::Ok);
        return response;
    }
};

struct ReputationCase
{
    const char* name;
    std::optional<UrlEntry> entry;
    ReputationResponse expected;
};

// The aggregated answer's reputation part is the reputation answer, and its wcc part is valid
// exactly when that one is.
TEST_F(Answers, ReputationFollowsTheColourAndTheThreats)
{
    constexpr std::uint32_t NotSet = webnetstat::rating_color::NotSet;
    constexpr std::uint32_t NoData = webnetstat::rating_color::NoData;
    constexpr std::uint32_t Good = webnetstat::rating_color::Good;
    constexpr std::uint32_t Bad = webnetstat::rating_color::Bad;
    // The two flags after the colour are malware, then phishing: {Bad, false, true} gives only
    // Phishing. The verdict comes from the colour alone, so Good with the malware flag stays Good
    // and still lists Malware.
    const std::vector<ReputationCase> cases{
        {"NotInTheCache", std::nullopt, {}},
        {"NoRatingSet", UrlEntry{NotSet}, {Verdict::Undefined, {}, true}},
        {"NoCloudData", UrlEntry{NoData}, {Verdict::Unknown, {}, true}},
        {"Good", UrlEntry{Good}, {Verdict::Good, {}, true}},
        {"BadWithoutThreats", UrlEntry{Bad}, {Verdict::Bad, {}, true}},
        {"BadWithBothThreats", UrlEntry{Bad, true, true}, {Verdict::Bad, {Threat::Malware, Threat::Phishing}, true}},
        {"BadPhishing", UrlEntry{Bad, false, true}, {Verdict::Bad, {Threat::Phishing}, true}},
        {"GoodKeepsItsThreats", UrlEntry{Good, true, false}, {Verdict::Good, {Threat::Malware}, true}},
    };
    for (const ReputationCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(CachedAnswer<ReputationService>(testCase.entry), testCase.expected);
        const AggregatedResponse aggregated = CachedAnswer<AggregatedInfoService>(testCase.entry);
        EXPECT_EQ(aggregated.reputation, testCase.expected);
        // These entries carry no categories, so only the validity of the wcc part is compared
        // here; its contents are checked in the next test.
        EXPECT_EQ(aggregated.wcc.isValid, testCase.expected.isValid);
    }
}

struct WccCase
{
    const char* name;
    std::optional<UrlEntry> entry;
    WccResponse expected;
};

// The status depends on whether the entry has any category: none gives Uncategorized, {112} gives
// Categorized. The ids pass through as they are, so {5, 112, 5} is neither sorted nor reduced to
// {5, 112}.
TEST_F(Answers, CategoriesComeInTheOrderOfTheAnswer)
{
    constexpr std::uint32_t Good = webnetstat::rating_color::Good;
    const std::vector<WccCase> cases{
        {"NotInTheCache", std::nullopt, {}},
        {"KnownWithoutCategories", UrlEntry{Good}, {Status::Uncategorized, {}, true}},
        {"OneCategory", UrlEntry{Good, false, false, {112}}, {Status::Categorized, {112}, true}},
        {"DuplicatesKept", UrlEntry{Good, false, false, {5, 112, 5}}, {Status::Categorized, {5, 112, 5}, true}},
    };
    for (const WccCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(CachedAnswer<WccService>(testCase.entry), testCase.expected);
        const AggregatedResponse aggregated = CachedAnswer<AggregatedInfoService>(testCase.entry);
        EXPECT_EQ(aggregated.wcc, testCase.expected);
        EXPECT_EQ(aggregated.reputation.isValid, testCase.expected.isValid);
    }
}

// The suite is a template so that the same check runs for each service in the list below; a
// service added there is covered without a new test.
template <class Service>
class ForeignColour : public UrlReputationTest
{};

using Services = ::testing::Types<ReputationService, WccService, AggregatedInfoService>;
TYPED_TEST_SUITE(ForeignColour, Services);

// A colour outside the table fails the lookup and leaves the caller's answer as it was.
TYPED_TEST(ForeignColour, FailsTheLookup)
{
    // Zero is among the failing values: it does not stand for an unset rating, which has its own
    // colour, NotSet, and gives a valid answer.
    for (const std::uint32_t color : {0U, 4U, 254U}) {
        SCOPED_TRACE(color);
        this->m_host.cache.Add(CachedUrl, UrlEntry{color});
        // The copy is taken before the call, so an answer that was cleared or half filled before
        // the failure shows as a difference.
        typename TypeParam::Response response = Sentinel<typename TypeParam::Response>();
        const typename TypeParam::Response before = response;

        EXPECT_EQ(this->m_host.template Analyzer<TypeParam>(AnalyzerMode::CacheOnly)->Analyze(Url, response),
                  oxa::result::UnknownException);
        EXPECT_EQ(response, before);
    }
}

} // namespace
