// The three analyzer factories as the host gets them: by class ID from the class table, each
// offering its own interface, and making analyzers of every mode with only the services of the
// statistics client that the mode needs.
#include "url_reputation_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;
using wz::url_reputation::AnalyzerMode;
using namespace wz::tests;

// Given to the locator as the failure of a service and expected back from the factory unchanged,
// so a creation that replaced it with a code of its own would show.
constexpr auto LocatorFailure = static_cast<oxa::result_t>(0x8000006CU);
constexpr auto OtherClassId = static_cast<oxa::clsid_t>(0x12345678U);
// These two IDs are what StatisticsLookups keeps of the locator's requests. The first stands for
// the cache side of a mode, the second for the cloud side.
constexpr oxa::iid_t UrlReputationIid = webnetstat::IUrlReputation::Iid;
constexpr oxa::iid_t WebNetStatIid = webnetstat::IWebNetStat2::Iid;

// The foreign interfaces go round in a ring: reputation is asked for wcc's, wcc for
// aggregated_info's, and aggregated_info for reputation's. So each factory interface is tried once
// where it belongs and once where it must be refused.
struct FactoryCase
{
    oxa::clsid_t classId;
    oxa::iid_t factoryIid;
    // An interface of another service's factory, which this one does not offer.
    oxa::iid_t foreignIid;
};

using FactoryTest = UrlReputationTest;

TEST_F(FactoryTest, EachClassIdServesItsFactory)
{
    namespace url_reputation = wz::url_reputation;
    for (const FactoryCase& testCase : {
             FactoryCase{url_reputation::reputation::CloudAnalyzerFactoryClassId,
                         url_reputation::reputation::ICloudAnalyzerFactory::Iid,
                         url_reputation::wcc::ICloudAnalyzerFactory::Iid},
             FactoryCase{url_reputation::wcc::CloudAnalyzerFactoryClassId,
                         url_reputation::wcc::ICloudAnalyzerFactory::Iid,
                         url_reputation::aggregated_info::ICloudAnalyzerFactory::Iid},
             FactoryCase{url_reputation::aggregated_info::CloudAnalyzerFactoryClassId,
                         url_reputation::aggregated_info::ICloudAnalyzerFactory::Iid,
                         url_reputation::reputation::ICloudAnalyzerFactory::Iid},
         }) {
        // The three rows share the assertions below, so the class ID is what tells a failing row
        // from the others.
        SCOPED_TRACE(testCase.classId);
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        // Creation takes two steps: the class ID selects a class factory, and that one then makes
        // the analyzer factory. Both steps are asserted, since the lines after them dereference
        // the result.
        ASSERT_EQ(url_reputation::GetObjectFactory(&m_host.core.locator, testCase.classId, classFactory.Receive()),
                  oxa::result::Ok);
        ASSERT_TRUE(classFactory);

        oxa::objptr_t<oxa::IObject> factory;
        ASSERT_EQ(classFactory->CreateInstance(&m_host.core.locator, testCase.factoryIid, factory.ReceiveObject()),
                  oxa::result::Ok);
        oxa::objptr_t<oxa::IObject> asAny;
        // Interface ID 0 asks for the plain object and must lead back to the very same pointer.
        EXPECT_EQ(factory->QueryInterface(0, asAny.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(asAny, factory);
        oxa::objptr_t<oxa::IObject> foreign;
        // A refused query must also leave the receiving pointer empty.
        EXPECT_EQ(factory->QueryInterface(testCase.foreignIid, foreign.ReceiveObject()), oxa::result::NoInterface);
        EXPECT_FALSE(foreign);
    }
}

TEST_F(FactoryTest, AnotherClassIdIsNotImplemented)
{
    oxa::objptr_t<oxa::IObjectFactory> served;
    // A real class factory is fetched first, so that the variable passed below holds a live
    // pointer and not null. The reference stays with this holder, and the raw copy only borrows
    // it, so nothing leaks when the copy is overwritten.
    ASSERT_EQ(wz::url_reputation::GetObjectFactory(&m_host.core.locator, ReputationService::ClassId, served.Receive()),
              oxa::result::Ok);
    // Whatever the caller left there.
    oxa::IObjectFactory* factory = served.Get();

    EXPECT_EQ(wz::url_reputation::GetObjectFactory(&m_host.core.locator, OtherClassId, &factory),
              oxa::result::NotImplemented);
    // Failure has to clear the out parameter as well; a caller that ignored the code would
    // otherwise go on with the old pointer.
    EXPECT_EQ(factory, nullptr);
}

// One mode, the services that fail for it, and what both creations must return. The lookups are
// compared in order, so their sequence is part of the expectation.
struct ModeCase
{
    const char* name;
    AnalyzerMode mode;
    bool cacheMissing;
    bool cloudMissing;
    oxa::result_t expected;
    std::vector<oxa::iid_t> lookups;

    // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its
    // raw bytes.
    friend void PrintTo(const ModeCase& modeCase, std::ostream* out)
    {
        *out << modeCase.name;
    }
};

class ModeServices : public UrlReputationTest, public ::testing::WithParamInterface<ModeCase>
{
protected:
    // Filters a copy of everything the locator was asked for and keeps the order. The record is
    // never reset, so a later call also returns the lookups of earlier creations.
    std::vector<oxa::iid_t> StatisticsLookups() const
    {
        std::vector<oxa::iid_t> lookups = m_host.core.locator.Requests();
        std::erase_if(lookups, [](oxa::iid_t iid) { return iid != UrlReputationIid && iid != WebNetStatIid; });
        return lookups;
    }
};

// Both creations of each mode look up the same services, and only those; a missing one fails the
// creation with the locator's code and hands out nothing, whatever the caller's variable held.
TEST_P(ModeServices, LookUpOnlyWhatTheModeUses)
{
    using wz::url_reputation::reputation::ICloudAnalyzer;
    using wz::url_reputation::reputation::ICloudAnalyzerAsync;
    const ModeCase& testCase = GetParam();
    // The failures are set before the factory is made, so they are in force for every creation
    // below.
    if (testCase.cacheMissing) {
        m_host.core.locator.Fail(UrlReputationIid, LocatorFailure);
    }
    if (testCase.cloudMissing) {
        m_host.core.locator.Fail(WebNetStatIid, LocatorFailure);
    }
    auto factory = m_host.Factory<ReputationService>();
    // What the caller's variables held before: analyzers that need neither service.
    oxa::objptr_t<ICloudAnalyzer> heldAnalyzer;
    // This has to succeed in every row, even with both services failing. It also must not ask for
    // either of them, or the first comparison of lookups would find extra entries.
    ASSERT_EQ(factory->CreateAnalyzer(NeitherSide, heldAnalyzer.Receive()), oxa::result::Ok);
    oxa::objptr_t<ICloudAnalyzerAsync> heldAsyncAnalyzer;
    ASSERT_EQ(factory->CreateAsyncAnalyzer(NeitherSide, heldAsyncAnalyzer.Receive()), oxa::result::Ok);

    ICloudAnalyzer* analyzer = heldAnalyzer.Get();
    EXPECT_EQ(factory->CreateAnalyzer(testCase.mode, &analyzer), testCase.expected);
    // Ownership is taken only of a pointer that the call has changed. Adopting the held one would
    // release it twice. If the call left the variable alone, created is null while analyzer is
    // not, and the comparison two lines down fails.
    const auto created = oxa::objptr_t<ICloudAnalyzer>::Adopt(analyzer == heldAnalyzer.Get() ? nullptr : analyzer);
    EXPECT_EQ(static_cast<bool>(created), testCase.expected == oxa::result::Ok);
    EXPECT_EQ(analyzer, created.Get());
    EXPECT_THAT(StatisticsLookups(), ElementsAreArray(testCase.lookups));

    ICloudAnalyzerAsync* asyncAnalyzer = heldAsyncAnalyzer.Get();
    EXPECT_EQ(factory->CreateAsyncAnalyzer(testCase.mode, &asyncAnalyzer), testCase.expected);
    const auto createdAsync =
        oxa::objptr_t<ICloudAnalyzerAsync>::Adopt(asyncAnalyzer == heldAsyncAnalyzer.Get() ? nullptr : asyncAnalyzer);
    EXPECT_EQ(static_cast<bool>(createdAsync), testCase.expected == oxa::result::Ok);
    EXPECT_EQ(asyncAnalyzer, createdAsync.Get());
    // The record now covers both creations. For CacheAndCloud that is cache, cloud, cache, cloud:
    // the second creation asks again and does not reuse what the first one found.
    std::vector<oxa::iid_t> twice = testCase.lookups;
    twice.insert(twice.end(), testCase.lookups.begin(), testCase.lookups.end());
    EXPECT_THAT(StatisticsLookups(), ElementsAreArray(twice));

    if (oxa::Failed(testCase.expected)) {
        EXPECT_THAT(m_host.TracesAt(oxa::trace_level::Error), Not(IsEmpty()));
    }
}

// The two flags are cacheMissing and cloudMissing, in that order. The first two rows break just
// the service their mode does without and still expect Ok. With both needed, a missing cache
// leaves one lookup and a missing cloud leaves two, which fixes the order: cache first, and stop
// at the first failure.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeServices,
    ::testing::Values(
        ModeCase{"CacheOnlyWithoutCloud", AnalyzerMode::CacheOnly, false, true, oxa::result::Ok, {UrlReputationIid}},
        ModeCase{"CloudOnlyWithoutCache", AnalyzerMode::CloudOnly, true, false, oxa::result::Ok, {WebNetStatIid}},
        ModeCase{"CacheAndCloud",
                 AnalyzerMode::CacheAndCloud,
                 false,
                 false,
                 oxa::result::Ok,
                 {UrlReputationIid, WebNetStatIid}},
        ModeCase{"CacheMissingFailsBeforeTheCloudIsAsked",
                 AnalyzerMode::CacheAndCloud,
                 true,
                 false,
                 LocatorFailure,
                 {UrlReputationIid}},
        ModeCase{"CloudMissing",
                 AnalyzerMode::CacheAndCloud,
                 false,
                 true,
                 LocatorFailure,
                 {UrlReputationIid, WebNetStatIid}},
        ModeCase{"CacheOnlyWithoutCache", AnalyzerMode::CacheOnly, true, false, LocatorFailure, {UrlReputationIid}},
        ModeCase{"CloudOnlyWithoutCloud", AnalyzerMode::CloudOnly, false, true, LocatorFailure, {WebNetStatIid}},
        ModeCase{"AnyOtherModeNeedsNeither", NeitherSide, true, true, oxa::result::Ok, {}}),
    [](const ::testing::TestParamInfo<ModeCase>& modeCase) { return modeCase.param.name; });

// The null is caught as a failed check and comes back as a result code, with one error trace for
// each call. The cache service is never looked up, so the check comes before that step.
TEST_F(FactoryTest, ANullOutParameterIsAFailedCheck)
{
    auto factory = m_host.Factory<WccService>();

    EXPECT_EQ(factory->CreateAnalyzer(AnalyzerMode::CacheOnly, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(factory->CreateAsyncAnalyzer(AnalyzerMode::CacheOnly, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_host.TracesAt(oxa::trace_level::Error).size(), 2U);
    EXPECT_THAT(m_host.core.locator.Requests(), Not(::testing::Contains(UrlReputationIid)));
}

} // namespace
