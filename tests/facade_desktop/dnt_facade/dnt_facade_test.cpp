/*
 * Checks a facade from the outside: settings go in, and the tests read what reached the fake
 * engine, what the classifier was asked, which status came back and what was traced. Most tests
 * take the facade from the fixture, while the parameterized ones build theirs in the body. Calling
 * SetSettings makes an engine service at once, and the white list comes into force with it.
 * Session factories made later hold on to the service that was current at that moment. The fakes
 * are shared state of one test, so a result set on them affects the calls that follow until it is
 * set back.
 */
#include "dnt_test_host.h"
#include "facade_desktop/dnt_facade/dnt_facade.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "plugins/dnt/dnt.h"
#include "tests/support/concurrent_reads.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace wz::tests::dnt_facade {
namespace {

using plugins::dnt::IDntSiteBlockingStatus;
using plugins::dnt::SiteBlockingStatus;
using wz::dnt_engine::ServiceProcessingMode;
using wz::dnt_engine::TrackingServiceCategory;
using wz::dnt_facade::DntFacadeSettings;

constexpr std::uint32_t BlockMode = 1;
constexpr std::uint32_t MonitorMode = 2;
// A status that no answer has, to see whether one was written.
// NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): out of range on purpose.
constexpr auto Unset = static_cast<SiteBlockingStatus>(99);

// Leaves every field but the mode at its default, and the expectations rely on those defaults:
// with mode 1 and nothing else set, four tracker categories are blocked and both kinds of sites
// are excluded.
DntFacadeSettings InMode(std::uint32_t mode)
{
    DntFacadeSettings settings;
    settings.processingMode = mode;
    return settings;
}

// Works in block mode, so a page that is on no mask gets a session that is not skipped. That is
// how a test can tell these settings from monitoring ones.
DntFacadeSettings Excluding(const std::vector<std::string>& masks)
{
    DntFacadeSettings settings = InMode(BlockMode);
    for (const std::string& mask : masks) {
        settings.siteExclusions.push_back({Wide(mask), true});
    }
    return settings;
}

// The base is constructed before the member, so the fakes are in place when the facade is made,
// and they are still there when it is destroyed.
class DntFacadeTest : public DntHost
{
protected:
    // Hands back the raw result for tests that expect a failure. The status interface is queried
    // anew on each call, and the temporary pointer lasts until the call has returned.
    oxa::result_t Status(const std::string& url, SiteBlockingStatus& status)
    {
        return oxa::query_interface_cast<IDntSiteBlockingStatus>(facade.Get())
            ->GetSiteBlockingStatus(Wide(url), &status);
    }
    // For calls that must succeed. The status starts as Unset, so a call that answers Ok without
    // writing anything gives 99 and cannot pass for a real status.
    SiteBlockingStatus StatusOf(const std::string& url)
    {
        auto status = Unset;
        EXPECT_EQ(Status(url, status), oxa::result::Ok) << url;
        return status;
    }

public:
    oxa::objptr_t<wz::dnt_facade::IFactorySettings> facade = MakeFacade();
};

struct ConversionCase
{
    std::string name;
    DntFacadeSettings settings;
    // Starts out as a default object in each case, so a case assigns just the fields that differ,
    // and the comparison still covers the rest.
    DntServiceSettings expected;

    friend void PrintTo(const ConversionCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

std::vector<ConversionCase> ConversionCases()
{
    std::vector<ConversionCase> cases;
    {
        ConversionCase all{"BlockModeAllCategories", InMode(BlockMode), {}};
        // Service 11 asks for mode 2, which differs from the facade's mode 1, and arrives as
        // Monitor. Service 12 asks for mode 1, the same as the facade, and is left out of the
        // expected list.
        all.settings.trackingServicesSettings = {{11, 2}, {12, 1}};
        all.settings.addTrackingNoise = true;
        all.expected.blockTrackingServiceCategories = {
            TrackingServiceCategory::SocialNetwork, TrackingServiceCategory::WebAnalytics,
            TrackingServiceCategory::AdAgency, TrackingServiceCategory::WebBug};
        all.expected.trackingServicesSettings = {{11, ServiceProcessingMode::Monitor}};
        all.expected.addTrackingNoise = true;
        all.expected.addDntHttpHeader = true;
        cases.push_back(all);
    }
    {
        ConversionCase noSocial{"SocialNetworksNotBlocked", InMode(BlockMode), {}};
        noSocial.settings.blockSocialNetworkTrackers = false;
        noSocial.settings.blockAdAgencyTrackers = false;
        // This entry is expected to vanish, because no service settings are listed below. The
        // social network flag decides that: the trace test further down turns off the ad agencies
        // alone and keeps its entries.
        noSocial.settings.trackingServicesSettings = {{11, 2}};
        noSocial.settings.excludePartnerSites = false;
        noSocial.settings.enableVerboseTrace = true;
        noSocial.expected.blockTrackingServiceCategories = {TrackingServiceCategory::WebAnalytics,
                                                            TrackingServiceCategory::WebBug};
        noSocial.expected.addDntHttpHeader = true;
        noSocial.expected.excludePartnerSites = false;
        noSocial.expected.enableVerboseTrace = true;
        cases.push_back(noSocial);
    }
    {
        // Noise and the service entry are set but dropped, and no header is added. The flag for
        // incompatible sites does come through, so monitoring cuts blocking features and not the
        // site exclusions.
        ConversionCase monitor{"MonitorModeAddsNothing", InMode(MonitorMode), {}};
        monitor.settings.addTrackingNoise = true;
        monitor.settings.trackingServicesSettings = {{11, 2}};
        monitor.settings.excludeIncompatibleSites = false;
        monitor.expected.excludeIncompatibleSites = false;
        cases.push_back(monitor);
    }
    {
        // Neither mode: no category, yet noise and header pass as set.
        ConversionCase other{"ModeZeroPassesFlags", InMode(0), {}};
        other.settings.addTrackingNoise = true;
        // Given but not expected in the result: the service entries stay behind in this mode,
        // unlike noise and header.
        other.settings.trackingServicesSettings = {{11, 2}};
        other.expected.addTrackingNoise = true;
        other.expected.addDntHttpHeader = true;
        cases.push_back(other);
    }
    return cases;
}

class SettingsConversion : public DntHost, public ::testing::WithParamInterface<ConversionCase>
{};

TEST_P(SettingsConversion, MakesTheServiceWithTheEngineSettings)
{
    const auto facade = MakeFacade();
    ASSERT_EQ(facade->SetSettings(GetParam().settings), oxa::result::Ok);
    // The service exists as soon as the settings are accepted, with no session needed. Stopping
    // here on a wrong count keeps the index below in range.
    ASSERT_EQ(engine.settingsMade.size(), 1U);
    EXPECT_EQ(engine.settingsMade[0], GetParam().expected);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Modes, SettingsConversion, ::testing::ValuesIn(ConversionCases()),
                         [](const auto& tested) { return tested.param.name; });

// Compares whole trace lines, spacing included, so a change of the text form shows up here. The
// second call covers the empty lists, which print as brackets around two spaces.
TEST_F(DntFacadeTest, TracesTheEngineSettingsInTheirTextForm)
{
    DntFacadeSettings settings = InMode(BlockMode);
    // Takes category 3 out of the traced list, which then reads 1, 2, 4. Social networks stay
    // blocked, so both service entries below are kept.
    settings.blockAdAgencyTrackers = false;
    settings.trackingServicesSettings = {{7, 2}, {8, 2}};
    ASSERT_EQ(facade->SetSettings(settings), oxa::result::Ok);
    ASSERT_EQ(facade->SetSettings(InMode(MonitorMode)), oxa::result::Ok);

    EXPECT_EQ(Traced(700, "CreateDntService with settings: "),
              (std::vector<std::string>{
                  "CreateDntService with settings: { excludePartnerSites: 1, excludeIncompatibleSites: 1, "
                  "blockTrackingServiceCategories:  [ 1 , 2 , 4 ] , trackingServicesSettings:  [ { "
                  "trackingServiceUid: 7, processingMode: monitor} , { trackingServiceUid: 8, processingMode: "
                  "monitor} ] , addTrackingNoise: 0, addDntHttpHeader: 1, enableVerboseTrace: 0}",
                  "CreateDntService with settings: { excludePartnerSites: 1, excludeIncompatibleSites: 1, "
                  "blockTrackingServiceCategories:  [  ] , trackingServicesSettings:  [  ] , addTrackingNoise: 0, "
                  "addDntHttpHeader: 0, enableVerboseTrace: 0}"}));
}

TEST_F(DntFacadeTest, ExcludesTheExactHostsOfTheMasks)
{
    ASSERT_EQ(facade->SetSettings(Excluding({"http://example.org/some/page", "*.example.com"})), oxa::result::Ok);
    // Were the classifier asked first, this page would come out as Partner. Excluded shows that
    // the white list has the first word.
    classifier.kinds["http://example.org/x"] = wz::dnt_facade::PartnerSiteKind;

    EXPECT_EQ(StatusOf("http://example.org/x"), SiteBlockingStatus::Excluded);
    EXPECT_EQ(StatusOf("http://www.example.org/x"), SiteBlockingStatus::Applies);
    EXPECT_EQ(StatusOf("http://a.example.com/"), SiteBlockingStatus::Excluded);
    EXPECT_EQ(StatusOf("http://example.com/"), SiteBlockingStatus::Applies);
    // A white-listed partner is excluded without asking the classifier.
    EXPECT_EQ(classifier.asked, (std::vector<std::string>{"http://www.example.org/x", "http://example.com/"}));
    EXPECT_EQ(Traced(700, "In white list url: "),
              (std::vector<std::string>{"In white list url: http://example.org/x",
                                        "In white list url: http://a.example.com/"}));
    // The status is traced as a number, and 0 is Applies.
    EXPECT_EQ(Traced(700, "GetSiteBlockingStatus. url: http://www.example.org/x"),
              (std::vector<std::string>{"GetSiteBlockingStatus. url: http://www.example.org/x, status: 0"}));
}

struct ClassifierCase
{
    std::string name;
    bool excludePartnerSites;
    bool excludeIncompatibleSites;
    std::uint32_t kind;
    SiteBlockingStatus expected;

    friend void PrintTo(const ClassifierCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

// Runs one URL through each combination of the two exclusion flags and a kind answered by the
// classifier.
class SiteClassification : public DntHost, public ::testing::WithParamInterface<ClassifierCase>
{};

TEST_P(SiteClassification, GivesTheStatusOfTheKind)
{
    const auto& tested = GetParam();
    const auto facade = MakeFacade();
    DntFacadeSettings settings = InMode(BlockMode);
    settings.excludePartnerSites = tested.excludePartnerSites;
    settings.excludeIncompatibleSites = tested.excludeIncompatibleSites;
    ASSERT_EQ(facade->SetSettings(settings), oxa::result::Ok);
    classifier.kinds["http://site.example.net/"] = tested.kind;

    auto status = Unset;
    ASSERT_EQ(oxa::query_interface_cast<IDntSiteBlockingStatus>(facade.Get())
                  ->GetSiteBlockingStatus(Wide("http://site.example.net/"), &status),
              oxa::result::Ok);
    EXPECT_EQ(status, tested.expected);
    // One flag is enough to ask the classifier, and it is asked once even when both are on. With
    // both off the answer would not matter, so no question is expected.
    EXPECT_EQ(classifier.asked.size(), tested.excludePartnerSites || tested.excludeIncompatibleSites ? 1U : 0U);
}

// Kind 6 is a partner, 7 an incompatible site and 5 neither. A kind counts only if its own flag is
// on: with partners excluded and incompatible sites not, kind 7 is asked for and still gives
// Applies.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SiteClassification,
    ::testing::Values(ClassifierCase{"Partner", true, true, 6, SiteBlockingStatus::Partner},
                      ClassifierCase{"Incompatible", true, true, 7, SiteBlockingStatus::Incompatible},
                      ClassifierCase{"IncompatibleOnlyPartnersExcluded", true, false, 7, SiteBlockingStatus::Applies},
                      ClassifierCase{"PartnerOnlyIncompatibleExcluded", false, true, 6, SiteBlockingStatus::Applies},
                      ClassifierCase{"OtherKind", true, true, 5, SiteBlockingStatus::Applies},
                      ClassifierCase{"NothingExcluded", false, false, 6, SiteBlockingStatus::Applies}),
    [](const auto& tested) { return tested.param.name; });

// Without any SetSettings the facade still answers, and both exclusion flags act as if on.
// Sessions are different: a factory made in this state refuses to create them.
TEST_F(DntFacadeTest, AnswersFromTheDefaultsBeforeAnySettings)
{
    classifier.kinds["http://partner.example.net/"] = wz::dnt_facade::PartnerSiteKind;
    classifier.kinds[""] = wz::dnt_facade::IncompatibleSiteKind;

    EXPECT_EQ(StatusOf("http://partner.example.net/"), SiteBlockingStatus::Partner);
    // An empty URL is on no white list, but the classifier is asked about it.
    EXPECT_EQ(StatusOf(""), SiteBlockingStatus::Incompatible);
    EXPECT_EQ(classifier.asked, (std::vector<std::string>{"http://partner.example.net/", ""}));
}

TEST_F(DntFacadeTest, AnEmptyUrlAppliesWhenNothingIsExcluded)
{
    DntFacadeSettings settings = InMode(BlockMode);
    // Both flags have to go, since either one alone would send the URL to the classifier.
    settings.excludePartnerSites = false;
    settings.excludeIncompatibleSites = false;
    ASSERT_EQ(facade->SetSettings(settings), oxa::result::Ok);

    EXPECT_EQ(StatusOf(""), SiteBlockingStatus::Applies);
    EXPECT_TRUE(classifier.asked.empty());
}

TEST_F(DntFacadeTest, AFailedClassificationLeavesTheStatusAlone)
{
    classifier.result = HostFailure;
    auto status = Unset;
    EXPECT_EQ(Status("http://www.example.org/", status), HostFailure);
    // The status is written on success only, so the caller's value survives a failure.
    EXPECT_EQ(status, Unset);
    // The lock was let go: the next call gets through.
    classifier.result = oxa::result::Ok;
    EXPECT_EQ(StatusOf("http://www.example.org/"), SiteBlockingStatus::Applies);
}

// Tries two ways to fail, one in the engine and one in the masks, and then checks that white list,
// mode and service are still those of the first call.
TEST_F(DntFacadeTest, AFailedSetSettingsKeepsWhatWasInForce)
{
    ASSERT_EQ(facade->SetSettings(Excluding({"www.example.org"})), oxa::result::Ok);

    engine.result = HostFailure;
    EXPECT_EQ(facade->SetSettings(InMode(MonitorMode)), HostFailure);
    engine.result = oxa::result::Ok;
    // A mask without a host the parser accepts.
    EXPECT_EQ(facade->SetSettings(Excluding({"http://["})), ContractViolation);
    // Three calls but two services, so one of the failed calls got far enough to make one. It must
    // not be put to use, which is why services[1] is checked for sessions at the end.
    ASSERT_EQ(engine.services.size(), 2U);

    EXPECT_EQ(StatusOf("http://www.example.org/"), SiteBlockingStatus::Excluded);
    const auto factory = SessionFactoryOf(facade.Get());
    SessionOf(*factory, "http://other.example.org/");
    ASSERT_EQ(engine.services[0]->sessionParameters.size(), 1U);
    // Not skipped means block mode is still in force, since the refused monitoring settings would
    // have skipped this page too.
    EXPECT_FALSE(engine.services[0]->sessionParameters[0].skipProcessing);
    EXPECT_TRUE(engine.services[1]->sessionParameters.empty());
}

TEST_F(DntFacadeTest, SessionFactoriesKeepWhatWasCurrentWhenTheyWereMade)
{
    ASSERT_EQ(facade->SetSettings(InMode(BlockMode)), oxa::result::Ok);
    const auto before = SessionFactoryOf(facade.Get());
    ASSERT_EQ(facade->SetSettings(InMode(MonitorMode)), oxa::result::Ok);
    const auto after = SessionFactoryOf(facade.Get());

    // The returned sessions are dropped at once, so they cannot add to the reference count checked
    // below. The skip flag then tells the services apart: false for block mode, true for monitor
    // mode.
    SessionOf(*before);
    SessionOf(*after);
    ASSERT_EQ(engine.services.size(), 2U);
    ASSERT_EQ(engine.services[0]->sessionParameters.size(), 1U);
    EXPECT_FALSE(engine.services[0]->sessionParameters[0].skipProcessing);
    ASSERT_EQ(engine.services[1]->sessionParameters.size(), 1U);
    EXPECT_TRUE(engine.services[1]->sessionParameters[0].skipProcessing);
    // The facade let go of the first service; the factory made before still holds it.
    EXPECT_EQ(engine.services[0]->References(), 1);
}

// The factory itself can be made without settings. The failure comes on use, for sessions and for
// the decoding question alike, and the session pointer stays empty.
TEST_F(DntFacadeTest, AFactoryMadeBeforeAnySettingsHasNoEngine)
{
    const auto factory = SessionFactoryOf(facade.Get());
    oxa::objptr_t<wz::dnt_facade::IDntSession> session;
    EXPECT_EQ(factory->CreateSession(Wide("http://www.example.org/"), session.Receive()), ContractViolation);
    EXPECT_FALSE(session);
    bool required = false;
    EXPECT_EQ(oxa::query_interface_cast<wz::dnt_facade::IProcessingApprover>(factory.Get())
                  ->IsDecodingRequired("tracker.example.net", &required),
              ContractViolation);
}

TEST_F(DntFacadeTest, ReadersSeeWholeSettingsWhileTheyChange)
{
    // No classifier: only the white list decides, and it is in force together with its mode.
    DntFacadeSettings excluding = Excluding({"www.example.org"});
    DntFacadeSettings monitoring = InMode(MonitorMode);
    // Goes through pointers because a braced list of the settings themselves would hold constant
    // copies, and the originals would keep their flags.
    for (DntFacadeSettings* settings : {&excluding, &monitoring}) {
        settings->excludePartnerSites = false;
        settings->excludeIncompatibleSites = false;
    }
    // Must come before the reads start. On the defaults the first readers would ask the
    // classifier, since both exclusion flags are on there.
    ASSERT_EQ(facade->SetSettings(monitoring), oxa::result::Ok);
    const auto status = oxa::query_interface_cast<IDntSiteBlockingStatus>(facade.Get());
    const auto sessions = oxa::query_interface_cast<wz::dnt_facade::IDntFacade>(facade.Get());

    const auto reads = test::ReadWhileChanging(
        3,
        [&] {
            auto found = Unset;
            oxa::objptr_t<wz::dnt_facade::IDntSessionFactory> factory;
            // Either status is right, because a read may fall before or after a change. A failure,
            // a status left at Unset or an empty factory counts as wrong.
            return status->GetSiteBlockingStatus(u"http://www.example.org/", &found) == oxa::result::Ok &&
                   (found == SiteBlockingStatus::Applies || found == SiteBlockingStatus::Excluded) &&
                   sessions->CreateSessionFactory(factory.Receive()) == oxa::result::Ok && factory;
        },
        [&] {
            for (int change = 0; change < 50; ++change) {
                // Even rounds exclude the page and odd ones do not, so each of the 50 calls really
                // changes the answer. The assertion leaves this lambda, not the whole test.
                ASSERT_EQ(facade->SetSettings(change % 2 == 0 ? excluding : monitoring), oxa::result::Ok);
            }
        });
    EXPECT_EQ(reads.wrong, 0);
    // Without a single read the count of wrong ones would be 0 as well and prove nothing.
    EXPECT_GT(reads.made, 0);
}

TEST_F(DntFacadeTest, AnswersItsThreeFacesAndNoOther)
{
    void* out = nullptr;
    EXPECT_EQ(facade->QueryInterface(0, &out), oxa::result::Ok);
    EXPECT_EQ(out, static_cast<void*>(facade.Get()));
    // The query added a reference that the raw pointer will not give back. The loop below leaves
    // that to its smart pointer.
    facade->Release();
    for (const oxa::iid_t iid : {wz::dnt_facade::IDntFacade::Iid, IDntSiteBlockingStatus::Iid}) {
        oxa::objptr_t<oxa::IObject> face;
        EXPECT_EQ(facade->QueryInterface(iid, face.ReceiveObject()), oxa::result::Ok) << iid;
    }
    EXPECT_EQ(facade->QueryInterface(wz::dnt_facade::IDntSessionFactory::Iid, &out), oxa::result::NoInterface);
}

// Uses the base fixture directly, since the facade must be built here, from a locator that lacks
// one service per round.
TEST_F(DntHost, ConstructionNeedsEveryMandatoryService)
{
    for (const oxa::iid_t missing :
         {wz::dnt_engine::IDntServiceFactory::Iid, app_core::IUrlTextNormalizer::Iid,
          wz::dnt_facade::IDntSiteClassifier::Iid, services::url_processing::IUrlMatcherFactory::Iid}) {
        host::ServiceLocator partial{&core.locator};
        if (missing != wz::dnt_engine::IDntServiceFactory::Iid) {
            partial.Publish<wz::dnt_engine::IDntServiceFactory>(&engine);
        }
        if (missing != app_core::IUrlTextNormalizer::Iid) {
            partial.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        }
        if (missing != wz::dnt_facade::IDntSiteClassifier::Iid) {
            partial.Publish<wz::dnt_facade::IDntSiteClassifier>(&classifier);
        }
        // Declared outside the condition so that the matcher factory is still held when the facade
        // is created.
        oxa::objptr_t<services::url_processing::IUrlMatcherFactory> matchers;
        if (missing != services::url_processing::IUrlMatcherFactory::Iid) {
            matchers = oxa::GetInterface<services::url_processing::IUrlMatcherFactory>(&locator);
            partial.Publish<services::url_processing::IUrlMatcherFactory>(matchers.Get());
        }
        oxa::objptr_t<wz::dnt_facade::IFactorySettings> made;
        EXPECT_EQ(CreateFacade(&partial, made), oxa::result::NotFound) << std::hex << missing;
        EXPECT_FALSE(made);
    }
    // One trace for each of the four rounds: the error raised in construction is logged and
    // reaches the caller as NotFound.
    EXPECT_EQ(Traced(300, "Exception during object construction: ").size(), 4U);
}

} // namespace
} // namespace wz::tests::dnt_facade
