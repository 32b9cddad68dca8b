// DntTaskDrovanSettingsConverter as the host uses it whenever the Do Not Track settings travel in
// their drovan form: field by field both ways, lists in order, and what a refusing drovan heap or
// a null argument leaves behind.
#include "drovan/list.h"
#include "drovan/settings.h"
#include "facade_desktop/dnt/task_drovan_settings_converter/task_drovan_settings_converter.h"
#include "host/core_services.h"
#include "host/drovan.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/drovan_converter_host.h"
#include "wz/dnt/task_drovan_settings_converter.h"
#include "wz/dnt/task_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::dnt::DntSiteExclusion;
using wz::dnt::DntTaskSettings;
using wz::dnt::DntTrackingServiceSetting;
using wz::dnt::IDntTaskDrovanSettingsConverter;

// A word that is neither 0 nor 1, to tell "equal to one" from "not zero" when a flag is read.
constexpr std::uint32_t NotOne = 2;

DntSiteExclusion Exclusion(std::u16string_view mask, bool flag)
{
    return {.mask = oxa::string16_t(mask), .flag = flag};
}

// Every field differs from its default, and one mask leaves 8 bits.
DntTaskSettings FilledSettings()
{
    // The values also differ from one another where they can, so that two numbers written to each
    // other's place are noticed.
    DntTaskSettings settings;
    settings.skipTrustedUrl = true;
    settings.requestFilterId = 0x11111111;
    settings.responseFilterId = 0x22222222;
    settings.filterOrder = 7;
    settings.processingMode = wz::dnt::BlockMode;
    settings.siteExclusions.push_back(Exclusion(u"www.bücher.example", true));
    // These characters do not fit in a byte, so a converter that narrowed the text would lose
    // them, while the ü of the mask above would survive in Latin-1.
    settings.siteExclusions.push_back(Exclusion(u"例え.jp", false));
    settings.siteExclusions.push_back(Exclusion(u"www.example.org", true));
    settings.excludePartnerSites = false;
    settings.excludeIncompatibleSites = false;
    settings.blockSocialNetworkTrackers = false;
    // The larger id comes first, so a list that came out sorted by id would not match.
    settings.trackingServicesSettings.push_back({.trackingServiceUid = 3001, .processingMode = 1});
    settings.trackingServicesSettings.push_back({.trackingServiceUid = 17, .processingMode = 0});
    settings.blockWebAnalyticsTrackers = false;
    settings.blockAdAgencyTrackers = false;
    settings.blockWebBugTrackers = false;
    settings.addTrackingNoise = false;
    settings.addDntHttpHeader = false;
    settings.enableVerboseTrace = true;
    return settings;
}

// Copies the rules into plain pairs, which gMock can compare and print. The texts are copied as
// well, so the result stays valid after the list is changed or freed.
std::vector<std::pair<std::u16string, std::uint32_t>> Rules(const ::drovan::cDrList<::drovan::cDrUrlMatchingRule>& list)
{
    std::vector<std::pair<std::u16string, std::uint32_t>> rules;
    for (const auto& rule : list) {
        rules.emplace_back(rule.mask.View(), rule.flag);
    }
    return rules;
}

// Does for the tracking services what Rules does for the masks, again as an independent copy.
std::vector<std::pair<std::uint32_t, std::uint32_t>>
Services(const ::drovan::cDrList<::drovan::cDrTrackingServiceSettings>& list)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> services;
    for (const auto& service : list) {
        services.emplace_back(service.trackingServiceUid, service.processingMode);
    }
    return services;
}

// The base supplies the converter under test, the drovan heap whose requests can be counted and
// refused, and the core services with their tracer.
class DntTaskDrovanSettingsConverter
    : public wz::test::DrovanConverterHost<IDntTaskDrovanSettingsConverter, wz::dnt::DntTaskDrovanSettingsConverter>
{};

TEST_F(DntTaskDrovanSettingsConverter, WritesEveryFieldInItsDrovanForm)
{
    const DntTaskSettings settings = FilledSettings();
    ::drovan::cDrDntTaskSettings drovan;

    // Stops the test on failure, as the checks below index into a list that would then be empty.
    ASSERT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::Ok);

    EXPECT_EQ(drovan.skipTrustedUrl, 1U);
    EXPECT_EQ(drovan.requestFilterId, 0x11111111U);
    EXPECT_EQ(drovan.responseFilterId, 0x22222222U);
    EXPECT_EQ(drovan.filterOrder, 7U);
    EXPECT_EQ(drovan.processingMode, 1U);
    EXPECT_THAT(Rules(drovan.siteExclusions), ElementsAre(std::pair{std::u16string(u"www.bücher.example"), 1U},
                                                          std::pair{std::u16string(u"例え.jp"), 0U},
                                                          std::pair{std::u16string(u"www.example.org"), 1U}));
    // The settings have no counterpart for this word, so the entry must carry the same value as a
    // freshly made cTaskSettings.
    EXPECT_EQ(drovan.siteExclusions[0].taskWord, ::drovan::cTaskSettings().taskWord);
    EXPECT_EQ(drovan.excludePartnerSites, 0U);
    EXPECT_EQ(drovan.excludeIncompatibleSites, 0U);
    EXPECT_EQ(drovan.blockSocialNetworkTrackers, 0U);
    EXPECT_THAT(Services(drovan.trackingServicesSettings), ElementsAre(std::pair{3001U, 1U}, std::pair{17U, 0U}));
    EXPECT_EQ(drovan.blockWebAnalyticsTrackers, 0U);
    EXPECT_EQ(drovan.blockAdAgencyTrackers, 0U);
    EXPECT_EQ(drovan.blockWebBugTrackers, 0U);
    EXPECT_EQ(drovan.addTrackingNoise, 0U);
    EXPECT_EQ(drovan.addDntHttpHeader, 0U);
    EXPECT_EQ(drovan.enableVerboseTrace, 1U);
}

TEST_F(DntTaskDrovanSettingsConverter, KeepsEveryFieldOnTheWayToDrovanAndBack)
{
    // The defaults are tried as well as the filled record, so each flag travels once as true and
    // once as false.
    for (const DntTaskSettings& settings : {FilledSettings(), DntTaskSettings{}}) {
        ::drovan::cDrDntTaskSettings drovan;
        DntTaskSettings back;
        // The target starts with an entry in each list. A converter that appended would return
        // four exclusions for the three of the filled settings, and the comparison would fail.
        back.siteExclusions.push_back(Exclusion(u"example.com", true));
        back.trackingServicesSettings.push_back({});

        ASSERT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::Ok);
        ASSERT_EQ(m_converter->ConvertFromDrovan(&drovan, &back), oxa::result::Ok);

        EXPECT_EQ(back, settings);
    }
}

TEST_F(DntTaskDrovanSettingsConverter, ReadsTheListsInTheirOrder)
{
    ::drovan::cDrDntTaskSettings drovan;
    // Neither ascending nor descending, so both a sorted and a reversed result would differ from
    // the expected order.
    for (const char16_t* mask : {u"c.example", u"a.example", u"b.example"}) {
        auto* rule = drovan.siteExclusions.Append();
        ASSERT_NE(rule, nullptr);
        ASSERT_EQ(rule->mask.AssignText(mask), ::drovan::error::Ok);
        // Only "a.example" gets the flag, which shows that each flag stays with its own mask.
        rule->flag = mask[0] == u'a' ? 1 : 0;
    }
    for (const std::uint32_t id : {9U, 4U, 6U}) {
        auto* service = drovan.trackingServicesSettings.Append();
        ASSERT_NE(service, nullptr);
        // The mode is left as the drovan entry was made; it is expected back as 2 below.
        service->trackingServiceUid = id;
    }
    DntTaskSettings settings;

    ASSERT_EQ(m_converter->ConvertFromDrovan(&drovan, &settings), oxa::result::Ok);

    EXPECT_THAT(settings.siteExclusions, ElementsAre(Exclusion(u"c.example", false), Exclusion(u"a.example", true),
                                                     Exclusion(u"b.example", false)));
    EXPECT_THAT(
        settings.trackingServicesSettings,
        ElementsAre(DntTrackingServiceSetting{9, 2}, DntTrackingServiceSetting{4, 2}, DntTrackingServiceSetting{6, 2}));
}

TEST_F(DntTaskDrovanSettingsConverter, ReadsOnlyAWordOfOneAsTrueAndWritesZeroBack)
{
    ::drovan::cDrDntTaskSettings drovan;
    // Each word that stands for a flag gets 2. A reader that tested for "not zero" would turn all
    // of them into true.
    for (std::uint32_t* word : {&drovan.skipTrustedUrl, &drovan.excludePartnerSites, &drovan.excludeIncompatibleSites,
                                &drovan.blockSocialNetworkTrackers, &drovan.blockWebAnalyticsTrackers,
                                &drovan.blockAdAgencyTrackers, &drovan.blockWebBugTrackers, &drovan.addTrackingNoise,
                                &drovan.addDntHttpHeader, &drovan.enableVerboseTrace}) {
        *word = NotOne;
    }
    // Plain numbers must pass unchanged, whatever their value: the same 2 that reads as false in a
    // flag stays 2 here, and neither 0xFFFFFFFF as the order nor 5 as the mode is refused or
    // adjusted.
    drovan.requestFilterId = NotOne;
    drovan.responseFilterId = 0;
    drovan.filterOrder = 0xFFFFFFFF;
    drovan.processingMode = 5;
    auto* rule = drovan.siteExclusions.Append();
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->mask.AssignText(u"www.example.org"), ::drovan::error::Ok);
    rule->flag = NotOne;
    DntTaskSettings settings;

    ASSERT_EQ(m_converter->ConvertFromDrovan(&drovan, &settings), oxa::result::Ok);

    // Every field is written out, so the expectation does not lean on the defaults, several of
    // which are true.
    DntTaskSettings expected{.skipTrustedUrl = false,
                             .requestFilterId = NotOne,
                             .responseFilterId = 0,
                             .filterOrder = 0xFFFFFFFF,
                             .processingMode = 5,
                             .siteExclusions = {Exclusion(u"www.example.org", false)},
                             .excludePartnerSites = false,
                             .excludeIncompatibleSites = false,
                             .blockSocialNetworkTrackers = false,
                             .trackingServicesSettings = {},
                             .blockWebAnalyticsTrackers = false,
                             .blockAdAgencyTrackers = false,
                             .blockWebBugTrackers = false,
                             .addTrackingNoise = false,
                             .addDntHttpHeader = false,
                             .enableVerboseTrace = false};
    EXPECT_EQ(settings, expected);

    // Writes into the same structure, whose flag words still hold 2. They must become 0, so a word
    // other than 0 or 1 does not survive a round trip.
    ASSERT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::Ok);
    EXPECT_EQ(drovan.skipTrustedUrl, 0U);
    EXPECT_EQ(drovan.addDntHttpHeader, 0U);
    EXPECT_EQ(drovan.enableVerboseTrace, 0U);
    EXPECT_EQ(drovan.siteExclusions[0].flag, 0U);
}

TEST_F(DntTaskDrovanSettingsConverter, EmptyListsReplaceWhatTheTargetHeld)
{
    ::drovan::cDrDntTaskSettings drovan;
    const DntTaskSettings filled = FilledSettings();
    // Gives both lists entries and heap blocks first, so that the second conversion has something
    // to replace.
    ASSERT_EQ(m_converter->ConvertToDrovan(&filled, &drovan), oxa::result::Ok);
    const DntTaskSettings empty;

    ASSERT_EQ(m_converter->ConvertToDrovan(&empty, &drovan), oxa::result::Ok);

    // The lists of the packed structure are compared in place: a reference to their array
    // pointers would be misaligned.
    EXPECT_EQ(drovan.siteExclusions.size(), 0U);
    EXPECT_TRUE(drovan.siteExclusions.data == nullptr);
    EXPECT_EQ(drovan.trackingServicesSettings.size(), 0U);
    EXPECT_TRUE(drovan.trackingServicesSettings.data == nullptr);
    // With both lists empty nothing may remain allocated: neither the arrays nor the texts of the
    // three masks.
    EXPECT_EQ(m_drovan.LiveBlocks(), 0U);

    // The other direction: a target that already has three exclusions and two services must lose
    // them all.
    DntTaskSettings settings = FilledSettings();
    ASSERT_EQ(m_converter->ConvertFromDrovan(&drovan, &settings), oxa::result::Ok);
    EXPECT_THAT(settings.siteExclusions, IsEmpty());
    EXPECT_THAT(settings.trackingServicesSettings, IsEmpty());
}

// Whatever heap request fails, masks included, the call fails with 0x80000041, and each list
// holds all of its new entries or is left as it was; no block is left behind.
TEST_F(DntTaskDrovanSettingsConverter, FailsWholeWhenTheDrovanHeapRefusesAnyRequest)
{
    // One entry in each list, against three exclusions and two services in the new settings, so
    // the size of a list is enough to tell whether it is the old or the new one.
    DntTaskSettings old;
    old.siteExclusions.push_back(Exclusion(u"old.example", false));
    old.trackingServicesSettings.push_back({.trackingServiceUid = 1, .processingMode = 1});
    const DntTaskSettings settings = FilledSettings();
    std::uint32_t requests = 0;
    {
        ::drovan::cDrDntTaskSettings drovan;
        ASSERT_EQ(m_converter->ConvertToDrovan(&old, &drovan), oxa::result::Ok);
        // Measures how many heap requests one successful conversion makes. It starts from the same
        // old contents as the loop below, so that the loop meets the same sequence of requests and
        // can fail each of them in turn.
        const std::uint32_t before = m_drovan.HeapRequests();
        ASSERT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::Ok);
        requests = m_drovan.HeapRequests() - before;
    }
    // Guards the loop: with too few requests counted it would pass without having tried the masks.
    ASSERT_GT(requests, 2U);
    for (std::uint32_t failing = 1; failing <= requests; ++failing) {
        SCOPED_TRACE(failing);
        ::drovan::cDrDntTaskSettings drovan;
        ASSERT_EQ(m_converter->ConvertToDrovan(&old, &drovan), oxa::result::Ok);
        const auto oldRules = Rules(drovan.siteExclusions);
        const auto oldServices = Services(drovan.trackingServicesSettings);
        // Set only after the old contents are in place, so the count starts with the conversion
        // under test.
        m_drovan.FailHeapRequest(failing);

        EXPECT_EQ(m_converter->ConvertToDrovan(&settings, &drovan), oxa::result::OutOfMemory);

        // Lifts the refusal, so that the next round can fill its structure again.
        m_drovan.FailHeapRequest(0);
        // A list that does not have its new size must equal the copy taken before the call, entry
        // by entry. The first list may already be new when the second one fails, so each is judged
        // alone.
        if (drovan.siteExclusions.size() != settings.siteExclusions.size()) {
            EXPECT_EQ(Rules(drovan.siteExclusions), oldRules);
        }
        if (drovan.trackingServicesSettings.size() != settings.trackingServicesSettings.size()) {
            EXPECT_EQ(Services(drovan.trackingServicesSettings), oldServices);
        }
        // At least one list must have kept its old size: a call that reported failure after
        // filling both would be caught here.
        EXPECT_TRUE(drovan.siteExclusions.size() != settings.siteExclusions.size() ||
                    drovan.trackingServicesSettings.size() != settings.trackingServicesSettings.size());
    }
}

TEST_F(DntTaskDrovanSettingsConverter, RefusesANullSourceOrTarget)
{
    const DntTaskSettings settings;
    DntTaskSettings target;
    ::drovan::cDrDntTaskSettings drovan;

    // A null on either side gives UnknownException and not an argument error, in both directions.
    EXPECT_EQ(m_converter->ConvertFromDrovan(nullptr, &target), oxa::result::UnknownException);
    EXPECT_EQ(m_converter->ConvertFromDrovan(&drovan, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_converter->ConvertToDrovan(nullptr, &drovan), oxa::result::UnknownException);
    EXPECT_EQ(m_converter->ConvertToDrovan(&settings, nullptr), oxa::result::UnknownException);
    // Asks for at least one record of level 300 from the four calls, not for one from each.
    EXPECT_THAT(m_core.tracer.Records(), ::testing::Contains(::testing::Field(&wz::host::TraceRecord::level, 300U)));
}

TEST_F(DntTaskDrovanSettingsConverter, AnswersOnlyItsOwnInterface)
{
    // Id 0 asks for the object as such and is answered like the converter's own id.
    for (const oxa::iid_t iid : {oxa::iid_t{0}, IDntTaskDrovanSettingsConverter::Iid}) {
        oxa::objptr_t<oxa::IObject> answered;
        EXPECT_EQ(m_converter->QueryInterface(iid, answered.ReceiveObject()), oxa::result::Ok) << iid;
        EXPECT_TRUE(answered);
    }
    // Starts as a valid address, so the null check below proves that the refusal cleared the
    // pointer.
    void* other = &m_core;
    EXPECT_EQ(m_converter->QueryInterface(0x3FF67BEC, &other), oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);
}

// A plain TEST with core services only, because the fixture's host would supply the drovan root
// whose absence is the point here.
TEST(DntTaskDrovanSettingsConverterCreation, FailsWithoutTheDrovanRoot)
{
    wz::host::CoreServices core;
    oxa::objptr_t<IDntTaskDrovanSettingsConverter> converter;

    // Any code but Ok will do; what counts is that creation fails and, as checked below, hands out
    // no object.
    EXPECT_NE(oxa::detail::CreateLocatorInstance<wz::dnt::DntTaskDrovanSettingsConverter>(
                  &core.locator, IDntTaskDrovanSettingsConverter::Iid, converter.ReceiveObject()),
              oxa::result::Ok);
    EXPECT_FALSE(converter);
}

} // namespace
