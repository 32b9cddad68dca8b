// The task through its three interfaces: what it registers and hands the facade and the plug-in,
// what it reports of a settings change, and what a failure leaves in force.
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "task_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wz::tests::dnt {
namespace {

using pnx::stat::dnt::DntSettingsChange;
using pnx::stat::dnt::DntSiteExclusionListChange;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

constexpr std::uint32_t Info = oxa::trace_level::Info;
constexpr std::uint32_t Warning = oxa::trace_level::Warning;

using Change = std::array<int, 3>;
using ListChange = std::pair<int, std::string>;

// Turns a case's name into the test's suffix. GoogleTest accepts letters, digits and underscores
// here and needs the names within one suite to be unique.
struct CaseName
{
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& tested) const
    {
        return tested.param.name;
    }
};

// What the facade gets from the task's defaults in block mode with these exclusions: its own
// defaults but for the noise flag, which is the task's (on).
dnt_facade::DntFacadeSettings BlockingFacade(const std::vector<std::string>& masks)
{
    // Starts from the facade's defaults, so a changed default there shows up in the tests that
    // compare whole settings.
    dnt_facade::DntFacadeSettings facade;
    facade.processingMode = 1;
    for (const std::string& mask : masks) {
        facade.siteExclusions.push_back({Wide(mask), false});
    }
    facade.addTrackingNoise = true;
    return facade;
}

class DntTaskTest : public TaskHost
{
protected:
    // Gives the records as id, old value and new value; id 2 is the processing mode and id 3 the
    // exclusion of partner sites. Reading takes the records away: a second call returns just what
    // was sent since the first, which tests with two changes in a row rely on.
    std::vector<Change> SettingsChanges()
    {
        std::vector<Change> changes;
        for (const DntSettingsChange& record : Sent<DntSettingsChange>()) {
            changes.push_back({record.settingsId, record.oldValue, record.newValue});
        }
        return changes;
    }
    // Change type 1 is an added mask and 2 a removed one.
    std::vector<ListChange> ListChanges()
    {
        std::vector<ListChange> changes;
        for (const DntSiteExclusionListChange& record : Sent<DntSiteExclusionListChange>()) {
            // The text is copied out, since the view would dangle once the records are gone.
            changes.emplace_back(record.changeType, std::string(record.url.view()));
        }
        return changes;
    }
};

TEST_F(DntTaskTest, DefaultSettingsRegisterTheThreeDescriptorsAndReachTheFacade)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);

    // The argument is the registration's number, counted from 1 as the registrar hands them out. A
    // second argument, where given, is the filter mode.
    EXPECT_THAT(Records(pipelineService.registrar), ElementsAre(DefaultRegistration(1)));
    dnt_facade::DntFacadeSettings expected;
    expected.addTrackingNoise = true;
    EXPECT_THAT(facade.pushed, ElementsAre(expected));
    // ElementsAre fixes both the order and the exact text, including the leading space of the
    // middle line.
    EXPECT_THAT(Traced(Info), ElementsAre("Starting...", " DNT HTTP filters are registered", "Started"));
    // A superset match, so further warnings do not break the test. Both missing services are
    // optional and Start succeeds without them.
    EXPECT_THAT(Traced(Warning), IsSupersetOf({"plugins::dnt::IDntPlugin not provided. It is not critical for now.",
                                               "Failed to get INotTrackingEventSink, dummy version is used"}));
}

TEST_F(DntTaskTest, TheHostsNotTrackingSinkIsUsedWhenItHasOne)
{
    locator.Publish<wz::dnt::INotTrackingEventSink>(&notTrackingSink);
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    EXPECT_THAT(Traced(Warning), Not(Contains("Failed to get INotTrackingEventSink, dummy version is used")));
    // The missing warning alone would not show that the host's object was taken; the additional
    // reference does.
    EXPECT_GT(notTrackingSink.References(), 1);
}

TEST_F(DntTaskTest, ConstructTracesTheSettingsAndStartsNothing)
{
    DntTaskSettings settings = InMode(1);
    settings.filterOrder = 4;
    ASSERT_EQ(Construct(settings), oxa::result::Ok);
    const auto traced = Traced(Info);
    ASSERT_THAT(traced, SizeIs(1));
    EXPECT_THAT(traced[0], StartsWith("wz::dnt::DntTask::Construct {"));
    EXPECT_THAT(traced[0], HasSubstr("filterOrder"));
    // Construct stores the settings and traces them; the pipeline hears nothing until Start.
    EXPECT_THAT(pipelineService.registrar.sequence, IsEmpty());

    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // The order 4 set above has to come back in each of the three descriptors, once after each id.
    // The mode value 2 is the one used for blocking.
    EXPECT_THAT(
        Records(pipelineService.registrar),
        ElementsAre(RegistrationRecord{1, 0x0E4E2C60, 2, 4, 0x4738E89B, 2, 4, 0, true, 0x7961C26A, 4, true, true}));
}

// A null pointer is answered with an error code by both entry points and must not disturb the
// defaults, with which the task then starts.
TEST_F(DntTaskTest, NullSettingsAreRefused)
{
    EXPECT_EQ(oxa::query_interface_cast<wz::dnt::ITaskConstruct>(task.Get())->Construct(nullptr), CheckFailed);
    EXPECT_EQ(oxa::query_interface_cast<wz::dnt::ITaskSettings>(task.Get())->SetSettings(nullptr), CheckFailed);
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    EXPECT_THAT(facade.pushed, SizeIs(1));
}

TEST_F(DntTaskTest, AnswersItsThreeInterfacesAndNoOther)
{
    void* first = nullptr;
    void* construct = nullptr;
    ASSERT_EQ(task->QueryInterface(0, &first), oxa::result::Ok);
    ASSERT_EQ(task->QueryInterface(wz::dnt::ITaskConstruct::Iid, &construct), oxa::result::Ok);
    // The identity query with id 0 and the query for ITaskConstruct must yield the same address,
    // as callers compare objects by it.
    EXPECT_EQ(first, construct);
    const auto settings = oxa::query_interface_cast<wz::dnt::ITaskSettings>(task.Get());
    EXPECT_EQ(settings->Reserved4(), oxa::result::NotImplemented);
    EXPECT_EQ(task->Reserved5(), oxa::result::NotImplemented);
    EXPECT_EQ(task->Reserved6(), oxa::result::NotImplemented);
    void* other = nullptr;
    EXPECT_EQ(task->QueryInterface(0x12345678, &other), oxa::result::NoInterface);
    // QueryInterface returned these raw pointers with a reference each, which no smart pointer
    // releases. Left out, they would keep the task alive beyond the test.
    static_cast<oxa::IObject*>(first)->Release();
    static_cast<oxa::IObject*>(construct)->Release();
}

// Stop does not look at whether there is something to undo: it succeeds and traces the same three
// lines as after a real run.
TEST_F(DntTaskTest, StopWithoutStartIsHarmless)
{
    EXPECT_EQ(task->Stop(), oxa::result::Ok);
    EXPECT_THAT(Traced(Info), ElementsAre("Stopping...", " DNT HTTP filters are unregistered", "Stopped"));
}

TEST_F(DntTaskTest, StopUnregistersAndLetsGoOfTheHostsObjects)
{
    PublishPlugin();
    // The baseline is taken after publishing, because the locator's own references must not count
    // as the task's.
    const int published = facade.References();
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    EXPECT_GT(plugin.control.References(), 0);
    EXPECT_GT(facade.References(), published);

    ASSERT_EQ(task->Stop(), oxa::result::Ok);
    // The sequence notes a registration as its number and its removal as the negated number, so 1,
    // -1 is one matched pair.
    EXPECT_THAT(pipelineService.registrar.sequence, ElementsAre(1, -1));
    EXPECT_EQ(plugin.control.References(), 0);
    EXPECT_EQ(facade.References(), published);
    // Counts the session factories still alive. Zero shows that the task and the pipeline side
    // have both let go of the one made on Start.
    EXPECT_EQ(*facade.liveFactories, 0);
}

// Dropping the last reference without Stop has to do the same clean-up, or the pipeline would keep
// filters of a task that no longer exists.
TEST_F(DntTaskTest, ATaskLetGoWhileRunningUnregisters)
{
    const int published = facade.References();
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    task.Reset();
    EXPECT_THAT(pipelineService.registrar.sequence, ElementsAre(1, -1));
    EXPECT_EQ(facade.References(), published);
    EXPECT_EQ(*facade.liveFactories, 0);
}

TEST_F(DntTaskTest, ASecondStartRegistersAnewBeforeTheOldRegistrationGoes)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // Start registers number 2 before it removes number 1, so traffic is never without filters. A
    // settings change works the other way round and gives 1, -1, 2.
    EXPECT_THAT(pipelineService.registrar.sequence, ElementsAre(1, 2, -1));
    EXPECT_THAT(Records(pipelineService.registrar), ElementsAre(DefaultRegistration(2)));
    EXPECT_THAT(facade.pushed, SizeIs(2));
}

TEST_F(DntTaskTest, AFailedSecondStartKeepsTheTaskRunning)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // Makes just the next request for a session factory fail; later ones succeed again.
    facade.sessionFactoryFailures = 1;
    EXPECT_EQ(task->Start(), HostFailure);
    EXPECT_THAT(Records(pipelineService.registrar), ElementsAre(DefaultRegistration(1)));

    // A stopped task would merely store these settings. The new registration, number 2 in block
    // mode, proves that the task still counts as running.
    ASSERT_EQ(SetSettings(InMode(1)), oxa::result::Ok);
    EXPECT_THAT(Records(pipelineService.registrar), ElementsAre(DefaultRegistration(2, 2)));
}

TEST_F(DntTaskTest, SettingsOfAStoppedTaskAreOnlyStored)
{
    PublishPlugin();
    // Storing succeeds and is traced, but with no registration, no push to the facade and no
    // statistics.
    ASSERT_EQ(SetSettings(WithExclusions({"http://www.example.org/"}, InMode(1))), oxa::result::Ok);
    const auto traced = Traced(Info);
    ASSERT_THAT(traced, SizeIs(1));
    EXPECT_THAT(traced[0], StartsWith("wz::dnt::DntTask::SetSettings {"));
    EXPECT_THAT(pipelineService.registrar.sequence, IsEmpty());
    EXPECT_THAT(facade.pushed, IsEmpty());
    EXPECT_THAT(statistics.TakeSent(), IsEmpty());

    ASSERT_EQ(task->Start(), oxa::result::Ok);
    EXPECT_THAT(Records(pipelineService.registrar), ElementsAre(DefaultRegistration(1, 2)));
    ASSERT_THAT(facade.pushed, SizeIs(1));
    EXPECT_EQ(facade.pushed[0], BlockingFacade({"http://www.example.org/"}));
    // The stored mask is part of the starting state, not a change, so neither the plug-in nor the
    // statistics are told of it as an addition.
    EXPECT_THAT(plugin.control.sites, IsEmpty());
    EXPECT_THAT(statistics.TakeSent(), IsEmpty());
}

TEST_F(DntTaskTest, EveryFieldOfTheFacadesOwnReachesIt)
{
    // Every field but the filter ids away from its default.
    const DntTaskSettings settings{.skipTrustedUrl = true,
                                   .filterOrder = 4,
                                   .processingMode = 1,
                                   .siteExclusions = {{Wide("http://www.example.org/"), false}},
                                   .excludePartnerSites = false,
                                   .excludeIncompatibleSites = false,
                                   .blockSocialNetworkTrackers = false,
                                   .trackingServicesSettings = {{7, 1}},
                                   .blockWebAnalyticsTrackers = false,
                                   .blockAdAgencyTrackers = false,
                                   .blockWebBugTrackers = false,
                                   .addTrackingNoise = false,
                                   .addDntHttpHeader = false,
                                   .enableVerboseTrace = true};
    ASSERT_EQ(Construct(settings), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);

    // The facade's settings have no place for skipTrustedUrl and filterOrder, which stay with the
    // task; the other values must arrive unaltered. A field that is forgotten when copying would
    // show its default here and fail the comparison.
    const dnt_facade::DntFacadeSettings expected{.processingMode = 1,
                                                 .siteExclusions = {{Wide("http://www.example.org/"), false}},
                                                 .excludePartnerSites = false,
                                                 .excludeIncompatibleSites = false,
                                                 .blockSocialNetworkTrackers = false,
                                                 .trackingServicesSettings = {{7, 1}},
                                                 .blockWebAnalyticsTrackers = false,
                                                 .blockAdAgencyTrackers = false,
                                                 .blockWebBugTrackers = false,
                                                 .addTrackingNoise = false,
                                                 .addDntHttpHeader = false,
                                                 .enableVerboseTrace = true};
    EXPECT_THAT(facade.pushed, ElementsAre(expected));
}

TEST_F(DntTaskTest, EqualSettingsOnARunningTaskStillReregisterAndReportNothing)
{
    PublishPlugin();
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // Drops what Start traced, so the lines checked below come from SetSettings alone.
    ForgetTraces();

    ASSERT_EQ(SetSettings(DntTaskSettings{}), oxa::result::Ok);
    const auto traced = Traced(Info);
    // The text says "changed" on every call, even when the mode is the same as before.
    EXPECT_THAT(traced, Contains("DNT mode changed to monitor, reregistering http filters"));
    // Equal settings are not short-cut: the old registration goes first, then number 2 is made.
    EXPECT_THAT(pipelineService.registrar.sequence, ElementsAre(1, -1, 2));
    EXPECT_THAT(facade.pushed, SizeIs(2));
    // One push on Start and one on the change, whereas the site list and the statistics work on
    // differences and stay silent.
    EXPECT_THAT(plugin.control.settings, SizeIs(2));
    EXPECT_THAT(plugin.control.sites, IsEmpty());
    EXPECT_THAT(statistics.TakeSent(), IsEmpty());
}

// The expected records, the filter mode in the descriptors and the word in the trace are kept
// apart, since a mode can be reported as one value and filtered as another.
struct ModeCase
{
    std::string name;
    std::uint32_t from;
    std::uint32_t to;
    std::vector<Change> records;
    std::uint32_t filterMode;
    const char* modeName;
};

class ModeChange : public DntTaskTest, public ::testing::WithParamInterface<ModeCase>
{};

TEST_P(ModeChange, ReportsTheModeAndRegistersItsDescriptors)
{
    ASSERT_EQ(Construct(InMode(GetParam().from)), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    ForgetTraces();

    ASSERT_EQ(SetSettings(InMode(GetParam().to)), oxa::result::Ok);
    EXPECT_EQ(SettingsChanges(), GetParam().records);
    EXPECT_THAT(Records(pipelineService.registrar), ElementsAre(DefaultRegistration(2, GetParam().filterMode)));
    // The facade gets the mode as it is, whatever the task makes of it.
    EXPECT_EQ(facade.pushed.back().processingMode, GetParam().to);
    EXPECT_THAT(Traced(Info),
                Contains(std::string("DNT mode changed to ") + GetParam().modeName + ", reregistering http filters"));
}

// Just mode 1 blocks; other values are filtered as monitoring, mode 0 in the descriptors. Records
// have room for the low byte: 0x102 is reported as 2, although the facade still receives 0x102
// whole.
INSTANTIATE_TEST_SUITE_P(DntTask, ModeChange,
                         ::testing::Values(ModeCase{"MonitorToBlock", 2, 1, {{2, 2, 1}}, 2, "block"},
                                           ModeCase{"BlockToMonitor", 1, 2, {{2, 1, 2}}, 0, "monitor"},
                                           ModeCase{"Unchanged", 1, 1, {}, 2, "block"},
                                           // Neither block nor monitor: the task only monitors.
                                           ModeCase{"OtherModeMonitors", 2, 5, {{2, 2, 5}}, 0, "monitor"},
                                           ModeCase{"OnlyTheLowByteIsReported", 1, 0x102, {{2, 1, 2}}, 0, "monitor"}),
                         CaseName());

TEST_F(DntTaskTest, PartnerSitesSwitchedOffAndOnAreReported)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    DntTaskSettings settings;
    settings.excludePartnerSites = false;
    ASSERT_EQ(SetSettings(settings), oxa::result::Ok);
    EXPECT_THAT(SettingsChanges(), ElementsAre(Change{3, 1, 0}));
    // InMode(1) starts from the defaults, so partner sites are switched back on along with the
    // mode change. That gives two records in one call, the mode's first.
    ASSERT_EQ(SetSettings(InMode(1)), oxa::result::Ok);
    EXPECT_THAT(SettingsChanges(), ElementsAre(Change{2, 2, 1}, Change{3, 0, 1}));
}

// One call changes both the mode and a mask. The receiver gets the two kinds of record in this
// order, told apart by the type id of each packet.
TEST_F(DntTaskTest, TheSettingsRecordsComeBeforeTheSiteRecords)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    ASSERT_EQ(SetSettings(WithExclusions({"http://a.example/x"}, InMode(1))), oxa::result::Ok);
    const auto sent = statistics.TakeSent();
    ASSERT_THAT(sent, SizeIs(2));
    EXPECT_EQ(sent[0].packet.Descriptor()->typeId, DntSettingsChange::TypeId);
    EXPECT_EQ(sent[1].packet.Descriptor()->typeId, DntSiteExclusionListChange::TypeId);
}

// Here records is what the statistics get and plugin what the plug-in gets; the two differ because
// the plug-in sees the mask itself and the statistics a reduced address.
struct ExclusionCase
{
    std::string name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::vector<ListChange> records;
    std::vector<SiteBlocking> plugin;
};

class ExclusionChange : public DntTaskTest, public ::testing::WithParamInterface<ExclusionCase>
{};

TEST_P(ExclusionChange, IsReportedToTheCloudAndThePlugin)
{
    PublishPlugin();
    // The starting list goes in through Construct, so it is not reported as a change and the
    // expected records come from SetSettings alone.
    ASSERT_EQ(Construct(WithExclusions(GetParam().before)), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);

    ASSERT_EQ(SetSettings(WithExclusions(GetParam().after)), oxa::result::Ok);
    EXPECT_EQ(ListChanges(), GetParam().records);
    EXPECT_EQ(plugin.control.sites, GetParam().plugin);
}

// Has every part that a reported address drops: user, port and fragment, besides the scheme, host,
// path and query that an added mask keeps.
constexpr const char* FullMask = "http://user@www.example.org:8080/news/a?id=1#top";

// 23 characters of address and 1100 letters make 1123, more than the 1000 that are kept.
std::string LongMask()
{
    return "http://www.example.org/" + std::string(1100, 'a');
}
// What remains of the long mask: the 23 characters and 977 letters. The same cut applies to the
// statistics and to the plug-in.
std::string CutMask()
{
    return LongMask().substr(0, 1000);
}

// The lists are compared as sorted sets: order and repetition do not matter, and changes come out
// sorted, removals before additions. Going from b, a to d, c gives a and b removed, then c and d
// added. A removed mask is reported as scheme and host alone. In the plug-in's pairs, true means
// the site is blocked again and false that it is exempt. The last case also shows that a path of
// just "/" is dropped from the report, while the plug-in keeps it.
INSTANTIATE_TEST_SUITE_P(
    DntTask, ExclusionChange,
    ::testing::Values(
        ExclusionCase{"AnAddedMaskKeepsSchemeHostPathAndQuery",
                      {},
                      {FullMask},
                      {{1, "http://www.example.org/news/a?id=1"}},
                      {{FullMask, false}}},
        ExclusionCase{
            "ARemovedMaskIsItsSchemeAndHost", {FullMask}, {}, {{2, "http://www.example.org"}}, {{FullMask, true}}},
        ExclusionCase{"ABareHost", {}, {"www.example.org"}, {{1, "www.example.org"}}, {{"www.example.org", false}}},
        ExclusionCase{"ReorderingChangesNothing",
                      {"http://a.example/x", "http://b.example/y"},
                      {"http://b.example/y", "http://a.example/x"},
                      {},
                      {}},
        ExclusionCase{"AMaskListedOnceMoreIsAddedOnce",
                      {"http://a.example/x"},
                      {"http://a.example/x", "http://a.example/x"},
                      {{1, "http://a.example/x"}},
                      {{"http://a.example/x", false}}},
        ExclusionCase{
            "RemovedFirstEachInOrder",
            {"http://b.example/y", "http://a.example/x"},
            {"http://d.example/w", "http://c.example/z"},
            {{2, "http://a.example"}, {2, "http://b.example"}, {1, "http://c.example/z"}, {1, "http://d.example/w"}},
            {{"http://a.example/x", true},
             {"http://b.example/y", true},
             {"http://c.example/z", false},
             {"http://d.example/w", false}}},
        ExclusionCase{"AnEmptyMaskAsItIs", {}, {""}, {{1, ""}}, {{"", false}}},
        ExclusionCase{"ALongMaskIsCut", {}, {LongMask()}, {{1, CutMask()}}, {{CutMask(), false}}},
        ExclusionCase{"NonAsciiMasks",
                      {},
                      {"http://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.example/"},
                      {{1, "http://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.example"}},
                      {{"http://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.example/", false}}}),
    CaseName());

TEST_F(DntTaskTest, TheFlagOfAnExclusionPlaysNoPart)
{
    PublishPlugin();
    ASSERT_EQ(Construct(WithExclusions({"http://a.example/x"})), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    DntTaskSettings flagged = WithExclusions({"http://a.example/x"});
    // The mask is the same and just its flag differs, so the comparison of the lists finds no
    // change; the facade nevertheless receives the flag.
    flagged.siteExclusions[0].flag = true;
    ASSERT_EQ(SetSettings(flagged), oxa::result::Ok);
    EXPECT_THAT(ListChanges(), IsEmpty());
    EXPECT_THAT(plugin.control.sites, IsEmpty());
    EXPECT_TRUE(facade.pushed.back().siteExclusions[0].flag);
}

TEST_F(DntTaskTest, AFailureAfterTheRegistrationLeavesTheNewSettingsInForce)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // The converter is needed for the site records, which come after the new registration and the
    // record of the mode.
    converter.failure = HostFailure;
    EXPECT_EQ(SetSettings(WithExclusions({"http://a.example/x"}, InMode(1))), HostFailure);
    // The record sent before the failure is not taken back, and registration 2 in block mode
    // stands. The caller gets an error although the settings apply, unlike the refusals in
    // RefusedChange, which restore the old state.
    EXPECT_THAT(SettingsChanges(), ElementsAre(Change{2, 2, 1}));
    EXPECT_THAT(Records(pipelineService.registrar), ElementsAre(DefaultRegistration(2, 2)));
}

struct PluginCase
{
    std::string name;
    DntTaskSettings settings;
    plugins::dnt::DntPluginSettings expected;
};

// Ad agency blocking is switched off so that one flag differs from its neighbours; a mix-up of the
// flags in the plug-in's settings would then show.
DntTaskSettings SocialSettings(bool blockSocialNetworks)
{
    DntTaskSettings settings = InMode(1);
    settings.blockSocialNetworkTrackers = blockSocialNetworks;
    settings.blockAdAgencyTrackers = false;
    // Only mode 2 exempts a service.
    settings.trackingServicesSettings = {{9, 2}, {7, 1}};
    return settings;
}

// The parameters first and second stand for services 7 and 9. With service 9 on mode 2 and service
// 7 on mode 1, the first is shown as blocked and the second as not.
plugins::dnt::DntPluginSettings Shown(bool blockMode, bool first, bool second)
{
    plugins::dnt::DntPluginSettings settings;
    settings.blockMode = blockMode;
    settings.socialNetworkServices = {{u"Social A", first}, {u"Social B", second}};
    settings.blockWebAnalytics = true;
    settings.blockAdAgency = false;
    settings.blockWebBug = true;
    return settings;
}

class PluginSettings : public DntTaskTest, public ::testing::WithParamInterface<PluginCase>
{};

TEST_P(PluginSettings, ShowWhatIsBlockedOnStartAndOnEveryChange)
{
    PublishPlugin();
    // Listed as 7, 9, while the settings name 9 before 7, so services have to be matched by id and
    // not by position.
    information.services = {{7, u"Social A"}, {9, u"Social B"}};
    ASSERT_EQ(Construct(GetParam().settings), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    ASSERT_EQ(SetSettings(GetParam().settings), oxa::result::Ok);
    // Start and SetSettings each push the full state, even though the second call changes nothing.
    EXPECT_THAT(plugin.control.settings, ElementsAre(GetParam().expected, GetParam().expected));
}

// Switching off social network blocking overrides the modes of the single services, so both show
// false. Monitor mode changes blockMode alone: the service flags remain as in block mode.
INSTANTIATE_TEST_SUITE_P(
    DntTask, PluginSettings,
    ::testing::Values(PluginCase{"ExemptServiceIsNotBlocked", SocialSettings(true), Shown(true, true, false)},
                      PluginCase{"NoSocialNetworkBlocking", SocialSettings(false), Shown(true, false, false)},
                      PluginCase{"MonitorMode", InMode(2, SocialSettings(true)), Shown(false, true, false)}),
    CaseName());

TEST_F(DntTaskTest, WithoutAPluginEachStartSaysSoOnce)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    ASSERT_EQ(task->Stop(), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    ASSERT_EQ(SetSettings(WithExclusions({"http://a.example/x"})), oxa::result::Ok);
    int said = 0;
    for (const std::string& text : Traced(Warning)) {
        said += text == "plugins::dnt::IDntPlugin not provided. It is not critical for now." ? 1 : 0;
    }
    // Two starts give two warnings; the settings change in between repeats none of them.
    EXPECT_EQ(said, 2);
    // Reporting to the statistics does not depend on a plug-in being there.
    EXPECT_THAT(ListChanges(), ElementsAre(ListChange{1, "http://a.example/x"}));
}

// A settings change that the facade or the pipeline refuses leaves the settings before it in
// force, in the task and in the facade, with a registration of their own.
struct RefusalCase
{
    std::string name;
    // Runs after Start has succeeded, so the trouble it sets up hits the settings change and not
    // the start.
    std::function<void(TaskHost&)> refuse;
    DntTaskSettings refused;
    oxa::result_t code;
};

class RefusedChange : public DntTaskTest, public ::testing::WithParamInterface<RefusalCase>
{};

TEST_P(RefusedChange, PutsThePreviousSettingsBack)
{
    PublishPlugin();
    const DntTaskSettings inForce = WithExclusions({"http://www.example.org/"}, InMode(1));
    ASSERT_EQ(Construct(inForce), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // A copy from before the refused change; equality afterwards means that the plug-in was sent
    // nothing, neither the new settings nor the old ones again.
    const auto pluginSettings = plugin.control.settings;

    GetParam().refuse(*this);
    EXPECT_EQ(SetSettings(GetParam().refused), GetParam().code);
    EXPECT_EQ(facade.pushed.back(), BlockingFacade({"http://www.example.org/"}));
    // Number 2 and not 1: the first registration was already gone when the change failed, so
    // restoring the old settings takes a new one. The refused attempt itself uses up no number.
    EXPECT_THAT(Records(pipelineService.registrar), ElementsAre(DefaultRegistration(2, 2)));
    EXPECT_THAT(statistics.TakeSent(), IsEmpty());
    EXPECT_EQ(plugin.control.settings, pluginSettings);
    EXPECT_THAT(plugin.control.sites, IsEmpty());

    // What stands is what a restart uses.
    ASSERT_EQ(task->Stop(), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    EXPECT_EQ(facade.pushed.back(), BlockingFacade({"http://www.example.org/"}));
    EXPECT_THAT(Records(pipelineService.registrar), ElementsAre(DefaultRegistration(3, 2)));
}

// The failures are set to 1, so the attempt with the new settings fails and the one that restores
// the old succeeds. In the first case nothing is broken: the settings themselves are refused, and
// one malformed mask is enough although a good one follows it.
INSTANTIATE_TEST_SUITE_P(
    DntTask, RefusedChange,
    ::testing::Values(RefusalCase{"AMaskThatIsNoUrl", [](TaskHost&) {},
                                  WithExclusions({"http://[", "http://a.example/x"}, InMode(2)), CheckFailed},
                      RefusalCase{"NoSessionFactory", [](TaskHost& host) { host.facade.sessionFactoryFailures = 1; },
                                  InMode(2), HostFailure},
                      RefusalCase{"ThePipelineRefuses",
                                  [](TaskHost& host) { host.pipelineService.registrar.failures = 1; }, InMode(2),
                                  HostFailure}),
    CaseName());

// A Start that fails leaves a stopped task stopped, holding nothing: a later settings change only
// stores.
struct StartFailureCase
{
    std::string name;
    std::function<void(TaskHost&)> fail;
};

// Each case breaks one thing before the first Start, so no earlier state exists to fall back on.
class FailedStart : public DntTaskTest, public ::testing::WithParamInterface<StartFailureCase>
{};

TEST_P(FailedStart, LeavesTheTaskStopped)
{
    PublishPlugin();
    const int published = facade.References();
    GetParam().fail(*this);
    EXPECT_EQ(task->Start(), HostFailure);
    EXPECT_THAT(Records(pipelineService.registrar), IsEmpty());
    EXPECT_EQ(plugin.control.References(), 0);
    // What was acquired before the point of failure has to be released again, wherever in the
    // sequence that point lies.
    EXPECT_EQ(facade.References(), published);
    EXPECT_EQ(*facade.liveFactories, 0);
    // Compared with the count after the failed Start, not with zero, since the facade may already
    // have received settings by then.
    const std::size_t pushed = facade.pushed.size();

    // Succeeds because a stopped task just stores the settings, whatever made the Start fail.
    ASSERT_EQ(SetSettings(WithExclusions({"http://a.example/x"}, InMode(1))), oxa::result::Ok);
    EXPECT_EQ(facade.pushed.size(), pushed);
    EXPECT_THAT(Records(pipelineService.registrar), IsEmpty());
    EXPECT_THAT(statistics.TakeSent(), IsEmpty());
    EXPECT_THAT(plugin.control.sites, IsEmpty());
}

template <class I>
StartFailureCase Missing(std::string name)
{
    // The lambda needs no capture: the interface id comes from the template argument, and the
    // locator then answers requests for it with the failure.
    return {std::move(name), [](TaskHost& host) { host.locator.Fail(I::Iid, HostFailure); }};
}

// These services are mandatory, in contrast to the plug-in and the not-tracking sink, whose
// absence is merely traced as a warning. The last three cases have all services in place and fail
// in a later call to one of them.
INSTANTIATE_TEST_SUITE_P(
    DntTask, FailedStart,
    ::testing::Values(
        Missing<pnx::IStatisticsSender>("NoStatisticsSender"), Missing<wz::dnt::IDntInformation>("NoInformation"),
        Missing<dnt_facade::IDntFacade>("NoFacade"), Missing<wz::dnt::ITrackingBlockEventSink>("NoTrackingBlockSink"),
        Missing<wz::dnt::IDntEventDispatcher>("NoDispatcher"), Missing<app_ctrl::IProcessMonitor>("NoProcessMonitor"),
        Missing<app_ctrl::ISupportedProcessRegistry>("NoSupportedProcessRegistry"),
        Missing<pipeline::IHttpPipelineService>("NoPipeline"),
        StartFailureCase{"NoSocialNetworkServices", [](TaskHost& host) { host.information.failure = HostFailure; }},
        StartFailureCase{"NoSessionFactory", [](TaskHost& host) { host.facade.sessionFactoryFailures = 1; }},
        StartFailureCase{"ThePipelineRefuses", [](TaskHost& host) { host.pipelineService.registrar.failures = 1; }}),
    CaseName());

} // namespace
} // namespace wz::tests::dnt
