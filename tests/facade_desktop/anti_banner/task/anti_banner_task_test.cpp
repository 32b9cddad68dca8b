// The anti-banner task as the host's task manager drives it: what it is as an object, what Start
// registers and Stop removes, how settings reach the filter that judges the traffic, and what
// happens when a step fails.
#include "app_core/task_manager/task.h"
#include "host/anti_banner_sinks.h"
#include "host/http_exchange.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "task_test_host.h"
#include "wz/anti_banner/block_events.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/anti_banner/task.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wz::tests::anti_banner {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_banner::TrafficEventReason;

// Drives the task through creation, settings, Start, Stop and release, and judges it by what the
// fakes saw: registrations and removals, references to the change sink, trace texts, and whether a
// browsed URL is blocked. The Task fixture puts one rule in place, for AdUrl, so a blocked AdUrl
// shows that the filter is in the traffic, while OtherUrl passes until settings blacklist it.
// FailingStart and MissingAtStart break Start on a task that exists already; MissingAtCreation
// breaks the making of the task itself.
const RegistrationRecord TaskRegistration{TaskFilterId, 1, 0, 0, true, 0x0BF9010A, 11, true, true};

class Task : public TaskHost
{
protected:
    // Makes the task but does not start it, so that a test can give settings or arrange a failure
    // first.
    Task()
    {
        rulesFactory.rules->Block(AdUrl);
        task = MakeTask();
    }

    // Picks the records about the task's life in the order they were traced, and returns them
    // whole. The match is on a part of the text, so the entry for the TLS binding finds both the
    // "registered" and the "unregistered" record.
    std::vector<std::string> TaskTraces() const
    {
        std::vector<std::string> texts;
        for (const host::TraceRecord& record : core.tracer.Records()) {
            for (const char* text : {"Starting...", "Started", "Stopping...", "Stopped", "http filter with ssl binding",
                                     "BannerBlocker created"}) {
                if (record.text.find(text) != std::string::npos) {
                    texts.push_back(record.text);
                    // Stops at the first match, so a record that holds two of the texts is listed
                    // once.
                    break;
                }
            }
        }
        return texts;
    }
};

TEST_F(Task, AnswersItsThreeInterfacesAndNoOther)
{
    const auto construct = oxa::query_interface_cast<wz::anti_banner::ITaskConstruct>(task.Get());
    const auto settings = oxa::query_interface_cast<wz::anti_banner::ITaskSettings>(task.Get());
    // Interface ID 0 has to give the same pointer as ITaskConstruct. The interfaces of one object
    // may lie at different addresses, so each ID has its own expected pointer.
    const std::vector<std::pair<oxa::iid_t, void*>> interfaces{{0, construct.Get()},
                                                               {wz::anti_banner::ITaskConstruct::Iid, construct.Get()},
                                                               {wz::anti_banner::ITaskSettings::Iid, settings.Get()},
                                                               {app_core::task_manager::task::ITask::Iid, task.Get()}};
    for (const auto& [iid, expected] : interfaces) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(task->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok) << iid;
        EXPECT_EQ(static_cast<void*>(found.Get()), expected) << iid;
    }
    // The task does not offer the event sink and listener interfaces as its own.
    for (const oxa::iid_t iid :
         {wz::anti_banner_facade::IEventSink::Iid, wz::anti_banner::IAntiBannerEventListener::Iid}) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(task->QueryInterface(iid, found.ReceiveObject()), oxa::result::NoInterface) << iid;
        EXPECT_EQ(found.Get(), nullptr);
    }
    EXPECT_EQ(task->Reserved5(), oxa::result::NotImplemented);
    EXPECT_EQ(task->Reserved6(), oxa::result::NotImplemented);
    EXPECT_EQ(settings->Reserved4(), oxa::result::NotImplemented);
    EXPECT_THAT(TextsWith(core.tracer, "AntiBannerTask::AntiBannerTask"),
                ElementsAre("wz::anti_banner::AntiBannerTask::AntiBannerTask"));
}

TEST_F(Task, StartRegistersTheFilterWithItsTlsBindingAndTheFilterBlocks)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);

    EXPECT_THAT(pipelineService.registrar.registrations.All(), ElementsAre(TaskRegistration));
    EXPECT_THAT(TaskTraces(), ElementsAre("Starting...", "wz::anti_banner::BannerBlocker::BannerBlocker created",
                                          "http filter with ssl binding is registered", "Started"));
    // The running blocker holds one reference to the change sink; Stop has to bring this back to
    // 0.
    EXPECT_EQ(sinks.whiteList.SinkReferences(), 1);

    EXPECT_TRUE(Blocked(Browse(AdUrl)));
    EXPECT_FALSE(Blocked(Browse(OtherUrl)));
    // Allowed requests are reported too, with false and the reason Other, in the order of the two
    // Browse calls.
    EXPECT_THAT(sinks.traffic.Events(),
                ElementsAre(host::TrafficEventRecord{u"http://ads.example.net/b.png", u"http://www.example.org/", true,
                                                     BrowserPid, TrafficEventReason::DataBaseBlackRequestUrl},
                            host::TrafficEventRecord{u"http://other.example.net/x.png", u"http://www.example.org/",
                                                     false, BrowserPid, TrafficEventReason::Other}));
    // Of the two requests, just the blocked one reaches the listener, with its referer as the page
    // URL.
    EXPECT_THAT(listener.events.All(), ElementsAre(PluginEventRecord{u"http://www.example.org/", BrowserPid, 1}));

    // The TLS filter of the binding has the browser's connections decoded, so the filter sees
    // them too.
    rulesFactory.rules->Block("https://ads.example.net/b.png");
    Request overTls;
    overTls.url = "https://ads.example.net/b.png";
    overTls.tls = host::TlsRequest{"ads.example.net", "ads.example.net"};
    const host::ExchangeReport report = Run(overTls);
    EXPECT_EQ(report.tls, host::TlsDecision::Decode);
    EXPECT_TRUE(Blocked(report));
}

TEST_F(Task, StopUnregistersAndLetsGoOfTheChangeSink)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);

    EXPECT_EQ(task->Stop(), oxa::result::Ok);

    EXPECT_EQ(pipelineService.registrar.removals.Count(), 1U);
    EXPECT_EQ(pipeline.RegistrationCount(), 0U);
    EXPECT_EQ(sinks.whiteList.SinkReferences(), 0);
    // The rule for AdUrl still stands, so an unblocked AdUrl means that the filter itself is out
    // of the traffic.
    EXPECT_FALSE(Blocked(Browse(AdUrl)));
    EXPECT_THAT(TaskTraces(), ElementsAre("Starting...", "wz::anti_banner::BannerBlocker::BannerBlocker created",
                                          "http filter with ssl binding is registered", "Started", "Stopping...",
                                          "http filter with ssl binding is unregistered", "Stopped"));

    // Started again, it blocks again.
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    EXPECT_TRUE(Blocked(Browse(AdUrl)));
    // The recorder keeps earlier registrations, so the second Start brings the count to 2 although
    // one was removed.
    EXPECT_EQ(pipelineService.registrar.registrations.Count(), 2U);
}

TEST_F(Task, ATaskLetGoWhileRunningUnregistersAndLetsGoOfTheChangeSink)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);

    // Drops the fixture's reference without a Stop, so the end of the task has to do the clean-up
    // that Stop does.
    task.Reset();

    EXPECT_EQ(pipelineService.registrar.removals.Count(), 1U);
    EXPECT_EQ(pipeline.RegistrationCount(), 0U);
    EXPECT_EQ(sinks.whiteList.SinkReferences(), 0);
    EXPECT_FALSE(Blocked(Browse(AdUrl)));
}

TEST_F(Task, StopWithoutStartOnlyTraces)
{
    EXPECT_EQ(task->Stop(), oxa::result::Ok);

    // Nothing was registered, so there must be no attempt to remove anything, and Stop still
    // answers Ok.
    EXPECT_THAT(pipelineService.registrar.removals.All(), IsEmpty());
    EXPECT_THAT(TaskTraces(), ElementsAre("Stopping...", "Stopped"));
}

TEST_F(Task, ASecondStartChangesNothingAndLaterSettingsStillReachTheTraffic)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);

    EXPECT_EQ(task->Start(), oxa::result::Ok);
    // Given after the second Start, to show that the task still holds on to the blocker that the
    // first Start put into the traffic.
    ASSERT_EQ(SetSettings(ForBrowserUser(BlackListed(OtherUrl))), oxa::result::Ok);

    EXPECT_EQ(pipelineService.registrar.registrations.Count(), 1U);
    EXPECT_THAT(TextsWith(core.tracer, "BannerBlocker created"), ::testing::SizeIs(1));
    EXPECT_TRUE(Blocked(Browse(OtherUrl)));
    // No rule names OtherUrl, and the user-list reason confirms that the block comes from the
    // settings.
    EXPECT_EQ(sinks.traffic.Events().back().reason, TrafficEventReason::UserListsBlackRequestUrl);
}

TEST_F(Task, SettingsGivenBeforeStartReachTheBlockerAtStart)
{
    ASSERT_EQ(Construct(ForBrowserUser(BlackListed("http://first.example.net/x.png"))), oxa::result::Ok);
    // Replaces the settings from Construct as a whole and does not add to them, which is why
    // first.example.net passes below.
    ASSERT_EQ(SetSettings(ForBrowserUser(BlackListed(OtherUrl))), oxa::result::Ok);

    ASSERT_EQ(task->Start(), oxa::result::Ok);

    EXPECT_TRUE(Blocked(Browse(OtherUrl)));
    EXPECT_FALSE(Blocked(Browse("http://first.example.net/x.png")));
}

TEST_F(Task, SettingsChangesReachTheRunningBlocker)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    EXPECT_FALSE(Blocked(Browse(OtherUrl)));

    ASSERT_EQ(SetSettings(ForBrowserUser(BlackListed(OtherUrl))), oxa::result::Ok);
    EXPECT_TRUE(Blocked(Browse(OtherUrl)));

    // Fresh settings without the blacklist lift the block, so a change must also take entries away
    // from the running blocker.
    ASSERT_EQ(SetSettings(ForBrowserUser(TaskUserSettings())), oxa::result::Ok);
    EXPECT_FALSE(Blocked(Browse(OtherUrl)));
}

TEST_F(Task, TracesTheSettingsAsJson)
{
    TaskSettings settings;
    settings.defaultUserSettings.usePartnersWhiteList = false;

    ASSERT_EQ(Construct(settings), oxa::result::Ok);
    ASSERT_EQ(SetSettings(settings), oxa::result::Ok);

    const std::vector<std::string> traces = TextsWith(core.tracer, "wz::anti_banner::AntiBannerTask::");
    // The records are, in order, those of the constructor, Construct and SetSettings, which the
    // indexes below rely on.
    ASSERT_EQ(traces.size(), 3U);
    // rfind with position 0 can match at the start alone, so this is a "starts with" check.
    EXPECT_EQ(traces[1].rfind("wz::anti_banner::AntiBannerTask::Construct {\n  \"usersSettings\": [],", 0), 0U)
        << traces[1];
    EXPECT_NE(traces[1].find("\"usePartnersWhiteList\": false"), std::string::npos) << traces[1];
    EXPECT_EQ(traces[2].rfind("wz::anti_banner::AntiBannerTask::SetSettings {\n", 0), 0U) << traces[2];
    // The search also finds the record with the JSON, whose text holds "SetSettings {", so this
    // asks for one match among several.
    EXPECT_THAT(TextsWith(core.tracer, "SetSettings "), ::testing::Contains("SetSettings begin"));
    EXPECT_THAT(TextsWith(core.tracer, "SetSettings done"), ElementsAre("SetSettings done"));
}

TEST_F(Task, SettingsThatCannotBePrintedAreStillTaken)
{
    locator.Fail(oxa::IJsonSerializer::Iid, oxa::result::NotFound);

    ASSERT_EQ(Construct(ForBrowserUser(BlackListed(OtherUrl))), oxa::result::Ok);
    ASSERT_EQ(task->Start(), oxa::result::Ok);

    EXPECT_TRUE(Blocked(Browse(OtherUrl)));
    // The method name and the space after it are still traced, with nothing where the JSON would
    // be.
    EXPECT_THAT(TextsWith(core.tracer, "AntiBannerTask::Construct"),
                ElementsAre("wz::anti_banner::AntiBannerTask::Construct "));
}

TEST_F(Task, WithoutTheTraceLevelNoSettingsArePrinted)
{
    core.tracer.TraceUpTo(oxa::trace_level::Warning);
    locator.Fail(oxa::IJsonSerializer::Iid, oxa::result::NotFound);
    // Creating the task has traced already, so the check is that the number does not grow.
    const std::size_t before = core.tracer.Records().size();

    ASSERT_EQ(SetSettings(TaskSettings()), oxa::result::Ok);

    EXPECT_EQ(core.tracer.Records().size(), before);
}

struct StartFailure
{
    const char* name;
    // Makes the failure happen; the second Start runs without it.
    void (*fail)(TaskHost& host);
    void (*heal)(TaskHost& host);
    oxa::result_t code;
};

// Takes the task and its AdUrl rule from Task, so `fail` and `heal` act on the host around a task
// that exists but is not running.
class FailingStart : public Task, public ::testing::WithParamInterface<StartFailure>
{};

TEST_P(FailingStart, RegistersNothingAndTheNextStartWorks)
{
    GetParam().fail(*this);

    EXPECT_EQ(task->Start(), GetParam().code);

    // Has to hold for the Registration case too: a registration that the pipeline refuses must not
    // be among those kept.
    EXPECT_THAT(pipelineService.registrar.registrations.All(), IsEmpty());
    EXPECT_EQ(pipeline.RegistrationCount(), 0U);
    EXPECT_FALSE(Blocked(Browse(AdUrl)));
    EXPECT_THAT(TextsWith(core.tracer, "Started"), IsEmpty());

    GetParam().heal(*this);
    // The same task object is started again, so the failed Start must not have left it half
    // started.
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    EXPECT_TRUE(Blocked(Browse(AdUrl)));
    EXPECT_EQ(pipeline.RegistrationCount(), 1U);
    // A count of 2 would mean that the failed Start had kept its reference.
    EXPECT_EQ(sinks.whiteList.SinkReferences(), 1) << "the running task's alone";
}

// Each `heal` sets the same switch back to Ok, so nothing but the one failing step differs between
// the two Starts.
INSTANTIATE_TEST_SUITE_P(
    EachStep, FailingStart,
    ::testing::Values(
        StartFailure{"ChangeSink", [](TaskHost& host) { host.sinks.whiteList.FailGetSink(HostFailure); },
                     [](TaskHost& host) { host.sinks.whiteList.FailGetSink(oxa::result::Ok); }, HostFailure},
        StartFailure{"Registration", [](TaskHost& host) { host.pipeline.Fail(host::HostCall::Register, HostFailure); },
                     [](TaskHost& host) { host.pipeline.Fail(host::HostCall::Register, oxa::result::Ok); },
                     HostFailure}),
    CaseName());

class MissingAtStart : public Task, public ::testing::WithParamInterface<oxa::iid_t>
{};

TEST_P(MissingAtStart, FailsWithTheLookupsCodeAndRegistersNothing)
{
    // Set after the fixture has made the task, so the lookup that fails is one that Start makes.
    locator.Fail(GetParam(), oxa::result::NotFound);

    EXPECT_EQ(task->Start(), oxa::result::NotFound);

    EXPECT_THAT(pipelineService.registrar.registrations.All(), IsEmpty());
    EXPECT_FALSE(Blocked(Browse(AdUrl)));
}

// A service belongs in this list if Start looks it up; those needed earlier, when the task is
// made, are in the list for MissingAtCreation.
INSTANTIATE_TEST_SUITE_P(EachService, MissingAtStart,
                         ::testing::Values(wz::anti_banner::IWhiteListChangeSinkProvider::Iid,
                                           wz::anti_banner::IRulesProviderFactory::Iid,
                                           browser_integration::anti_banner::ICssBlockingSessionFactory::Iid,
                                           services::url_processing::IUrlMatcherFactory::Iid,
                                           services::url_processing::IUrlFactory::Iid,
                                           wz::anti_banner_facade::IFilterFactoryProvider::Iid,
                                           wz::anti_banner_facade::ISslFilterFactory::Iid));

// Derives from TaskHost and not from Task, whose constructor would make a task before the test
// could take the service away.
class MissingAtCreation : public TaskHost, public ::testing::WithParamInterface<oxa::iid_t>
{};

TEST_P(MissingAtCreation, MakesNoTask)
{
    locator.Fail(GetParam(), oxa::result::NotFound);
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();

    oxa::objptr_t<app_core::task_manager::task::ITask> created;
    EXPECT_EQ(CreateTask(created), oxa::result::NotFound);

    EXPECT_EQ(created.Get(), nullptr);
    // A failed creation must also destroy whatever it had built by then, or the module's object
    // count would stay higher.
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore);
}

INSTANTIATE_TEST_SUITE_P(EachService, MissingAtCreation,
                         ::testing::Values(webnetstat::IWebNetStat2::Iid, app_core::IUrlTextNormalizer::Iid,
                                           app_core::IUrlNormalizationService::Iid,
                                           wz::anti_banner::ITrafficBlockEventSink::Iid,
                                           wz::anti_banner::IBrowserBlockEventSink::Iid,
                                           wz::anti_banner::IAntiBannerEventListener::Iid,
                                           pipeline::IHttpPipelineService::Iid));

} // namespace
} // namespace wz::tests::anti_banner
