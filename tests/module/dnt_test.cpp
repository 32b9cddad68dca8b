// Do Not Track end to end, through the built module as the stand-in host offers it: the sample
// tracking services of the data folder judged by the host's engine in exchanges of the browser
// through the host's pipeline and its TLS step, what the host's sinks, a subscriber, the plug-in
// and the cloud statistics hear of them, the control that switches blocking and excludes sites,
// the task manager's control of the task, and the module's converter to the drovan form and IP
// resolver. At the end the host lets everything go and the module can unload.
#include "drovan/settings.h"
#include "host/dnt_engine.h"
#include "host/dnt_host_services.h"
#include "host/host_object.h"
#include "host/http_common.h"
#include "host/http_exchange.h"
#include "host/http_registrations.h"
#include "host/module.h"
#include "host/module_services.h"
#include "host/stand_in_host.h"
#include "host/tls_filters.h"
#include "internal/helpers/settings_descriptors/dnt_settings_descriptors.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "plugins/dnt/dnt.h"
#include "pnx/stat/dnt_records.h"
#include "tests/support/latch.h"
#include "wz/dnt/dnt_site_exclusion.h"
#include "wz/dnt/events.h"
#include "wz/dnt/task.h"
#include "wz/dnt/task_drovan_settings_converter.h"
#include "wz/dnt/task_settings.h"
#include "wz/dnt_engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// How the cloud's records compare and read in a failure's message.
namespace pnx::stat::dnt {
// The unnamed namespace keeps these two helpers to this file, and inline is what lets
// argument-dependent lookup find them. That lookup ignores the implicit using-directive of a plain
// unnamed namespace but does search inline namespaces of an argument's namespace, so the matchers
// of gmock reach both functions through the record's type.
inline namespace {

// ElementsAre compares records with this operator. All three fields count, so a change reported
// with its old and new value swapped does not pass for the right one.
bool operator==(const DntSettingsChange& left, const DntSettingsChange& right)
{
    return left.settingsId == right.settingsId && left.oldValue == right.oldValue && left.newValue == right.newValue;
}

// The int braces make the fields print as numbers, since a stream writes an 8-bit integer as a
// character. The braces also refuse a narrowing conversion, so a field that grew wider than int
// would stop the build.
void PrintTo(const DntSettingsChange& change, std::ostream* stream)
{
    *stream << '{' << int{change.settingsId} << ", " << int{change.oldValue} << ", " << int{change.newValue} << '}';
}

} // namespace
} // namespace pnx::stat::dnt

namespace {

namespace dnt = wz::dnt;
namespace stat = pnx::stat::dnt;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using wz::host::Decision;
using wz::host::DecisionKind;
using wz::host::ExchangeReport;
using wz::host::Side;
using wz::host::TlsDecision;
using wz::host::TrackingBlockEventRecord;
using SiteStatus = plugins::dnt::SiteBlockingStatus;

constexpr const char* Page = "http://www.example.org/news?id=1";
// The same URL as UTF-16 for comparison with the events, to be changed together with Page.
constexpr const char16_t* PageText = u"http://www.example.org/news?id=1";
// Blocked on the request side, before a server is asked. The threaded tests append a query such as
// ?2-5 to it and still expect the tracker to be recognised.
constexpr const char* Tracker = "http://tracker.example.net/t.gif";
constexpr const char16_t* TrackerText = u"http://tracker.example.net/t.gif";
// Blocked on its response.
constexpr const char* Pixel = "http://pixel.example.net/p.gif";
// On the same host as Page, which makes it the page's own request and no tracker.
constexpr const char* OwnRequest = "http://www.example.org/a";
constexpr const char* SubdomainPage = "http://a.www.example.org/";
// Decisions in a report name this filter, and RegisteredModes uses it to find the task's
// registrations. The pipeline's trace prints it in lower case without the leading zero, as
// 0xe4e2c60, and the test of the failing engine searches for that text.
constexpr std::uint32_t RequestFilterId = 0x0E4E2C60;
constexpr std::uint32_t ResponseFilterId = 0x4738E89B;
constexpr std::uint32_t WebAnalytics = 2;
constexpr std::uint32_t WebBug = 4;
// The three results of a tracking-block event as plain numbers, so that records can be compared
// without the event's own enumeration: 2 for a tracker that was stopped, 1 for one that was only
// noticed, 3 for a replacement that came too late.
constexpr std::uint32_t Blocked = 2;
constexpr std::uint32_t Detected = 1;
constexpr std::uint32_t BlockFailed = 3;
// The browser of the sample process table, and another process that the registry does not know.
constexpr std::uint32_t BrowserProcess = 4100;
// DoNotTrackBrowserVersions gives the registry an entry for it; in the other tests its connections
// are left alone.
constexpr std::uint32_t OtherProcess = 4200;
constexpr std::uint8_t ProcessingModeSetting = 2;
constexpr std::uint8_t SiteExcluded = 1;

// Keeps the tracking-block events that the published dispatcher hands it.
class Subscriber final : public wz::host::HostObject<dnt::ITrackingBlockEvents>
{
public:
    // Exchanges on several threads can deliver events at once, so the record is added under the
    // lock. The text is copied into strings of the record's own, which stay valid after the call
    // whatever becomes of the event. The function is noexcept, so a failed allocation here would
    // end the process instead of reaching the dispatcher.
    oxa::result_t OnTrackingBlockEvent(const dnt::TrackingBlockEvent& event) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_events.push_back({std::u16string(event.pageUrl.view()), std::u16string(event.trackingServiceName.view()),
                            static_cast<std::uint32_t>(event.trackingServiceCategory),
                            std::u16string(event.requestUrl.view()), static_cast<std::uint32_t>(event.result)});
        return oxa::result::Ok;
    }
    // Returns a copy made under the lock, so a test can go through it while further events arrive.
    std::vector<TrackingBlockEventRecord> Events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    // Mutable because the const reader Events has to lock it too.
    mutable std::mutex m_mutex;
    std::vector<TrackingBlockEventRecord> m_events;
};

// The Do Not Track records the cloud got.
struct SentRecords
{
    // Filled by TakeRecords, one list for each record type that the tests look at, each in the
    // order of sending.
    std::vector<stat::DntTrackingDetect> detections;
    std::vector<stat::DntSettingsChange> settingsChanges;
    std::vector<stat::DntSiteExclusionListChange> exclusionChanges;
};

// A copy of the sample data folder whose host.json the test rewrites; removed when it goes.
class DataCopy
{
public:
    // The random number in the folder's name keeps test processes that run at the same time out of
    // each other's copies. This form of copy throws when it fails, so a fixture with a half-made
    // copy is never used.
    DataCopy()
        : m_folder(std::filesystem::path(::testing::TempDir()) /
                   ("wz_dnt_data_" + std::to_string(std::random_device{}())))
    {
        std::filesystem::copy(WZ_HOST_DATA_PATH, m_folder, std::filesystem::copy_options::recursive);
    }
    // The form with an error code is used because a destructor must not throw: a file that cannot
    // be removed leaves the folder behind and does not end the test run.
    ~DataCopy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // Two objects with the same folder would both remove it, the first one while the second still
    // needs it.
    DataCopy(const DataCopy&) = delete;
    DataCopy& operator=(const DataCopy&) = delete;

    // Replaces the first occurrence of `from` in host.json with `to`.
    void Replace(const std::string& from, const std::string& to) const
    {
        const std::filesystem::path file = m_folder / "host.json";
        std::string text;
        {
            // The inner scope closes the reading stream before the same file is opened for writing
            // below. Binary mode on both sides keeps the line ends as they are, so only the
            // replaced text differs.
            std::ifstream in(file, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::size_t at = text.find(from);
        // A text that is not found is a fatal failure, for otherwise a changed sample file would
        // leave the test running on unchanged data. The assertion leaves only this function; when
        // it is called from SetUp, Google Test then skips the test's body.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when the function returns and a host can be started on it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    const std::filesystem::path& Folder() const noexcept
    {
        return m_folder;
    }

private:
    std::filesystem::path m_folder;
};

// Start loads the module and starts a host on it, the helpers send exchanges and read back what
// the host heard, and TearDown checks that nothing is left. A derived fixture changes the data
// folder or the offered services by overriding SetUp and calling Start itself, without calling the
// base SetUp.
class DoNotTrack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Start(WZ_HOST_DATA_PATH);
    }

    // The order is fixed: the host is started on a loaded module. A failed assertion returns from
    // here and the test's body is skipped, but TearDown still runs and has to cope with a missing
    // host. With `optionals` false the host lacks the services that the task can do without.
    void Start(const std::filesystem::path& data, bool optionals = true)
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        wz::host::StandInHostOptions options;
        options.dataFolder = data;
        // With the other features off, a decision, an event or a block left behind in these tests
        // comes from Do Not Track and not from a neighbour that judges the same URLs.
        options.antiMalware = false;
        options.antiPhishing = false;
        options.antiBanner = false;
        options.SwitchOffSiteControl();
        if (!optionals) {
            options.LeaveOutDntOptionals();
        }
        ASSERT_EQ(wz::host::StandInHost::Start(m_module, options, m_host, reason), oxa::result::Ok) << reason;
        // The helpers below use Dnt() without a check of their own, and the tests count on a
        // running task; these three assertions are what entitles them to.
        ASSERT_NE(m_host->Dnt(), nullptr);
        ASSERT_TRUE(m_host->Dnt()->Offered());
        ASSERT_TRUE(m_host->taskManager.Running(std::string(dnt::DntTaskName)));
    }

    // The order matters. Release makes the host drop its objects of the module, then the
    // allocators are read while the host that owns them still exists, then the host itself goes,
    // and only then is the module unloaded. A null host means that the start failed or that the
    // test already did all this itself.
    void TearDown() override
    {
        if (!m_host) {
            return;
        }
        m_host->Release();
        EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
        EXPECT_EQ(m_host->Core().allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host->Drovan().LiveBlocks(), 0U);
        m_host.reset();
        EXPECT_TRUE(m_module.Unload());
    }

    // An exchange made from a page. An empty referer sends no Referer field at all, and without a
    // process the request keeps the process that RequestFor gave it.
    ExchangeReport Browse(const std::string& url, const std::string& referer = Page,
                          std::optional<std::uint32_t> process = std::nullopt) const
    {
        wz::host::HeaderFields fields;
        if (!referer.empty()) {
            fields.push_back({"Referer", referer});
        }
        wz::host::ClientRequest request = m_host->RequestFor(url, std::move(fields));
        if (process) {
            request.processId = *process;
        }
        return m_host->Check(request);
    }
    // A connection to the server's root over TLS, without a Referer. The process is explicit
    // because the decision to decode depends on which browser connects.
    ExchangeReport OverTls(const std::string& server, std::uint32_t process) const
    {
        wz::host::ClientRequest request = m_host->RequestFor("https://" + server + "/");
        request.processId = process;
        request.tls = wz::host::TlsRequest{server, server};
        return m_host->Check(request);
    }

    // Looks at the message on its way to the server, since the header is meant for the site. It is
    // false when the field is absent, which is also the case for a request answered before it went
    // out, and when its value is not "1".
    static bool DntHeaderSent(const ExchangeReport& report)
    {
        const std::string* field = wz::host::FindField(report.server.message.fields, "DNT");
        return field != nullptr && *field == "1";
    }

    // What the host's own sink heard, as opposed to a Subscriber that a test registers with the
    // dispatcher.
    std::vector<TrackingBlockEventRecord> Events() const
    {
        return m_host->trackingBlockEvents.Events();
    }
    // Only the result of each event, in order of arrival, for tests where the URLs are not the
    // point: a detection followed by a block reads as 1, 2.
    std::vector<std::uint32_t> Results() const
    {
        std::vector<std::uint32_t> results;
        for (const TrackingBlockEventRecord& event : Events()) {
            results.push_back(event.result);
        }
        return results;
    }

    // Taking empties the host's list, so a second call returns only what was sent since. Tests
    // call it once before the step they examine and drop the answer, so that records of the start
    // do not mix with those of the step. The type ID decides the cast, records of other types are
    // dropped, and the rest are copied because the packets go when the loop ends.
    SentRecords TakeRecords()
    {
        SentRecords records;
        for (const wz::host::SentPacket& sent : m_host->statistics.TakeSent()) {
            const oxa::type_id_t type = sent.packet.Descriptor()->typeId;
            const void* record = sent.packet.Object();
            if (type == stat::DntTrackingDetect::TypeId) {
                records.detections.push_back(*static_cast<const stat::DntTrackingDetect*>(record));
            } else if (type == stat::DntSettingsChange::TypeId) {
                records.settingsChanges.push_back(*static_cast<const stat::DntSettingsChange*>(record));
            } else if (type == stat::DntSiteExclusionListChange::TypeId) {
                records.exclusionChanges.push_back(*static_cast<const stat::DntSiteExclusionListChange*>(record));
            }
        }
        return records;
    }

    // Returns a copy, taken while the holder still keeps the object alive. The cast is unchecked
    // and relies on the task of this name having settings of this type.
    dnt::DntTaskSettings Settings() const
    {
        const oxa::SerObjHolder held = m_host->taskManager.Settings(std::string(dnt::DntTaskName));
        return *static_cast<const dnt::DntTaskSettings*>(held.Object());
    }
    // Through the task manager's control of the task, as the host's user interface writes them.
    oxa::result_t WriteSettings(const dnt::DntTaskSettings& settings) const
    {
        oxa::SerObjHolder held;
        held.Assign(oxa::ser::ViewOf(settings, nullptr));
        return m_host->Dnt()->Task()->SetSettings(&held);
    }

    // The second words of the request and response descriptors of the task's registrations.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> RegisteredModes() const
    {
        // Removed registrations are skipped, so the list shows what is in force now. One pair is
        // expected at any time: (2, 2) while blocking and (0, 0) while monitoring. A change of
        // settings that left the old registration in place would show as two pairs.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> modes;
        for (const auto& registration : m_host->Pipeline().Registrations()) {
            if (!registration->removed && registration->request.filterId == RequestFilterId) {
                modes.emplace_back(registration->request.mode, registration->response.mode);
            }
        }
        return modes;
    }

    plugins::dnt::IDntControl& Control() const
    {
        return *m_host->Dnt()->Control();
    }
    SiteStatus StatusOf(const char16_t* url) const
    {
        // Starts as Partner, a value that no test expects, so a call that succeeds without writing
        // its output does not pass by accident.
        auto status = SiteStatus::Partner;
        EXPECT_EQ(m_host->Dnt()->SiteBlockingStatus()->GetSiteBlockingStatus(oxa::string16_t(url), &status),
                  oxa::result::Ok);
        return status;
    }

    // An object made straight from the module with the host's locator. A failure is recorded but
    // does not stop the test, so the result can be null and the caller checks it before use.
    template <class I>
    oxa::objptr_t<I> Create(oxa::clsid_t classId)
    {
        oxa::objptr_t<I> object;
        EXPECT_EQ(wz::host::CreateModuleObject(m_module, m_host->Locator(), classId, object), oxa::result::Ok);
        return object;
    }

    // Declared before the host, so that even after a failed start the host is destroyed first and
    // its objects never outlive the module's code.
    wz::host::Module m_module;
    std::unique_ptr<wz::host::StandInHost> m_host;
};

TEST_F(DoNotTrack, BlocksATrackerOfThePageAndTellsTheSinkASubscriberAndTheCloud)
{
    Subscriber subscriber;
    ASSERT_EQ(m_host->Dnt()->Events()->Subscribe(&subscriber), oxa::result::Ok);

    const ExchangeReport report = Browse(Tracker);

    // The answer comes on the request side, so the request does not go on to the server; this is
    // why no DNT header is expected here, although blocking is on.
    EXPECT_EQ(report.decision, (Decision{Side::Request, DecisionKind::Answer, RequestFilterId}));
    EXPECT_FALSE(DntHeaderSent(report));
    const TrackingBlockEventRecord expected{PageText, u"Example Analytics", WebAnalytics, TrackerText, Blocked};
    EXPECT_THAT(Events(), ElementsAre(expected));
    EXPECT_THAT(subscriber.Events(), ElementsAre(expected));
    EXPECT_THAT(m_host->notTrackingEvents.Events(), IsEmpty());
    const SentRecords sent = TakeRecords();
    ASSERT_THAT(sent.detections, SizeIs(1));
    const stat::DntTrackingDetect& detection = sent.detections[0];
    EXPECT_EQ(detection.referrer.view(), "http://www.example.org");
    EXPECT_EQ(detection.trackingServiceName.view(), "Example Analytics");
    EXPECT_EQ(detection.trackingServiceCategory, WebAnalytics);
    // Type 8 and major version 120 come from the browser's entry in the sample host.json, the same
    // entry that DoNotTrackBrowserVersions rewrites.
    EXPECT_EQ(detection.browser, 8U);
    EXPECT_EQ(detection.browserVersion.major, 120U);

    // The subscriber is a local object, so it is taken off the dispatcher before the body ends.
    EXPECT_EQ(m_host->Dnt()->Events()->Unsubscribe(&subscriber), oxa::result::Ok);
}

TEST_F(DoNotTrack, LetsThePagesOwnRequestPassWithTheDntHeader)
{
    const ExchangeReport report = Browse(OwnRequest);

    EXPECT_FALSE(report.decision.has_value());
    EXPECT_TRUE(report.client.complete);
    EXPECT_TRUE(DntHeaderSent(report)) << report.server.message;
    EXPECT_THAT(m_host->notTrackingEvents.Events(),
                ElementsAre(wz::host::NotTrackingEventRecord{PageText, u"http://www.example.org/a"}));
    EXPECT_THAT(Events(), IsEmpty());
    EXPECT_THAT(TakeRecords().detections, IsEmpty());
}

TEST_F(DoNotTrack, BlocksAnEntryOnItsResponseWithOneVerdict)
{
    const ExchangeReport report = Browse(Pixel);

    EXPECT_EQ(report.decision, (Decision{Side::Response, DecisionKind::Replace, ResponseFilterId}));
    // Both the request filter and the response filter saw this exchange, yet there is one event
    // and one detection record: passing the request is not reported as a verdict of its own.
    EXPECT_THAT(Events(), ElementsAre(TrackingBlockEventRecord{PageText, u"Example Pixel", WebBug,
                                                               u"http://pixel.example.net/p.gif", Blocked}));
    EXPECT_THAT(m_host->notTrackingEvents.Events(), IsEmpty());
    EXPECT_THAT(TakeRecords().detections, SizeIs(1));
}

// A response replaced too late reaches the engine as a failure, and the event says the block
// failed; the client gets the server's answer.
TEST_F(DoNotTrack, AReplaceTooLateIsABlockThatFailed)
{
    m_host->Pipeline().ReplaceTooLate(true);

    const ExchangeReport report = Browse(Pixel);

    EXPECT_FALSE(report.decision.has_value());
    EXPECT_EQ(report.client.message.body, wz::host::ServerPage);
    // The engine is told that its replacement did not succeed; from this the event gets result 3
    // where a timely one gets 2.
    EXPECT_THAT(m_host->dntEngine.ReplaceAnswers(), ElementsAre(oxa::result::Unexpected));
    EXPECT_THAT(Results(), ElementsAre(BlockFailed));
}

TEST_F(DoNotTrack, SwitchingBlockingOffMonitorsWithoutTheHeader)
{
    ASSERT_THAT(RegisteredModes(), ElementsAre(std::pair(2U, 2U)));
    // Drops what the start of the task sent, so that the next call returns the record of the
    // switch alone.
    static_cast<void>(TakeRecords());

    ASSERT_EQ(Control().EnableDntBlocking(false), oxa::result::Ok);

    EXPECT_EQ(Settings().processingMode, dnt::MonitorMode);
    EXPECT_THAT(TakeRecords().settingsChanges,
                ElementsAre(stat::DntSettingsChange{ProcessingModeSetting, dnt::BlockMode, dnt::MonitorMode}));
    // The switch replaces the registration, and the new one has both modes at 0. An exchange then
    // still yields a detection, but no decision and no header.
    EXPECT_THAT(RegisteredModes(), ElementsAre(std::pair(0U, 0U)));
    const ExchangeReport report = Browse(Tracker);
    EXPECT_FALSE(report.decision.has_value());
    EXPECT_FALSE(DntHeaderSent(report)) << report.server.message;
    EXPECT_THAT(Results(), ElementsAre(Detected));

    // Already monitoring: the control reads the settings and writes nothing.
    const auto callsBefore = m_host->taskManager.Calls(std::string(dnt::DntTaskName)).size();
    ASSERT_EQ(Control().EnableDntBlocking(false), oxa::result::Ok);
    const auto calls = m_host->taskManager.Calls(std::string(dnt::DntTaskName));
    // Exactly one more call, and it is the reading of the settings: had the control written them
    // again, there would be two and the last would be another step.
    ASSERT_THAT(calls, SizeIs(callsBefore + 1));
    EXPECT_EQ(calls.back().step, wz::host::TaskControlStep::GetSettings);
    const SentRecords again = TakeRecords();
    EXPECT_THAT(again.settingsChanges, IsEmpty());
    EXPECT_THAT(RegisteredModes(), ElementsAre(std::pair(0U, 0U)));
}

TEST_F(DoNotTrack, AnExcludedSiteKeepsItsTrackersAndItsSubdomainDoesNot)
{
    // With blocking known to be on, a tracker that passes below can only owe it to the exclusion.
    ASSERT_EQ(Settings().processingMode, dnt::BlockMode);
    static_cast<void>(TakeRecords());

    ASSERT_EQ(Control().EnableDntBlockingOnSite(u"www.example.org", false), oxa::result::Ok);

    const SentRecords sent = TakeRecords();
    ASSERT_THAT(sent.exclusionChanges, SizeIs(1));
    EXPECT_EQ(sent.exclusionChanges[0].changeType, SiteExcluded);
    EXPECT_EQ(sent.exclusionChanges[0].url.view(), "www.example.org");
    EXPECT_THAT(m_host->dntPlugin.Control().Sites(),
                ElementsAre(wz::host::DntPluginSiteCall{u"www.example.org", false}));
    EXPECT_EQ(StatusOf(PageText), SiteStatus::Excluded);
    EXPECT_EQ(StatusOf(u"http://a.www.example.org/"), SiteStatus::Applies);

    EXPECT_FALSE(Browse(Tracker).decision.has_value());
    EXPECT_EQ(Browse(Tracker, SubdomainPage).decision,
              (Decision{Side::Request, DecisionKind::Answer, RequestFilterId}));
    // The excluded page still gives an event, only with result 1; the same tracker on the
    // subdomain's page gives 2.
    EXPECT_THAT(Results(), ElementsAre(Detected, Blocked));
}

TEST_F(DoNotTrack, SettingsThatTheFacadeRefusesLeaveTheTaskBlockingAsBefore)
{
    const dnt::DntTaskSettings before = Settings();
    dnt::DntTaskSettings bad = before;
    // The opening bracket starts an IPv6 address that never ends, so the mask cannot be read as a
    // URL.
    bad.siteExclusions.push_back({.mask = oxa::string16_t(u"http://["), .flag = false});
    static_cast<void>(TakeRecords());

    EXPECT_EQ(WriteSettings(bad), oxa::result::UnknownException);

    EXPECT_EQ(Settings(), before);
    EXPECT_THAT(RegisteredModes(), ElementsAre(std::pair(2U, 2U)));
    EXPECT_THAT(TakeRecords().exclusionChanges, IsEmpty());
    EXPECT_THAT(m_host->dntPlugin.Control().Sites(), IsEmpty());
    EXPECT_TRUE(Browse(Tracker).decision.has_value());
    auto& task = *m_host->Dnt()->Task();
    // A stop and a new start make the task set itself up from the settings it keeps. Blocking
    // again afterwards shows that the refused ones were not kept for later. The exchange in
    // between meets no filter and gives no event, hence two results for three exchanges.
    ASSERT_EQ(task.Stop(), oxa::result::Ok);
    EXPECT_FALSE(Browse(Tracker).decision.has_value());
    ASSERT_EQ(task.Start(), oxa::result::Ok);
    EXPECT_TRUE(Browse(Tracker).decision.has_value());
    EXPECT_THAT(Results(), ElementsAre(Blocked, Blocked));
}

// The session's failure is the filter factory's answer; the request goes on, let go once.
TEST_F(DoNotTrack, AFailingEngineLetsTheRequestGoOnce)
{
    // The engine's code has to reach the pipeline unchanged; the trace shows it as 0x80000045.
    constexpr auto EngineFailure = oxa::result::AccessDenied;
    m_host->dntEngine.Fail(wz::host::DntEngineCall::ProcessRequest, EngineFailure);

    const ExchangeReport report = Browse(Tracker);

    EXPECT_FALSE(report.decision.has_value());
    EXPECT_TRUE(report.server.complete);
    EXPECT_EQ(report.requestLetGos, 1U);
    const auto records = m_host->Core().tracer.Records();
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const auto& record) {
                                return record.text.find("HTTP pipeline: request filter 0xe4e2c60: CreateFilter "
                                                        "answered 0x80000045") != std::string::npos;
                            }),
              1);
    EXPECT_THAT(Events(), IsEmpty());
}

TEST_F(DoNotTrack, DecodesTheTrackersConnectionsOfSupportedBrowsersOnly)
{
    EXPECT_EQ(OverTls("tracker.example.net", BrowserProcess).tls, TlsDecision::Decode);
    EXPECT_EQ(OverTls("tracker.example.net", OtherProcess).tls, TlsDecision::Pass);
    // Two connections but one question: the process is checked first, and for one that is no
    // supported browser the engine is not asked.
    EXPECT_THAT(m_host->dntEngine.DecodingQuestions(), ElementsAre("tracker.example.net"));
}

TEST_F(DoNotTrack, SettingsWithANonAsciiMaskComeBackFromTheirDrovanForm)
{
    dnt::DntTaskSettings settings = Settings();
    settings.siteExclusions.push_back({.mask = oxa::string16_t(u"www.bücher.example"), .flag = true});
    settings.trackingServicesSettings.push_back({.trackingServiceUid = 2001, .processingMode = 2});
    const auto converter = Create<dnt::IDntTaskDrovanSettingsConverter>(dnt::DntTaskDrovanSettingsConverterClassId);
    ASSERT_NE(converter, nullptr);
    {
        ::drovan::cDrDntTaskSettings drovan;
        // There and back through both directions of the converter, into settings that start out
        // empty, so a field that either direction forgets makes the comparison fail.
        ASSERT_EQ(converter->ConvertToDrovan(&settings, &drovan), oxa::result::Ok);
        dnt::DntTaskSettings back;
        ASSERT_EQ(converter->ConvertFromDrovan(&drovan, &back), oxa::result::Ok);
        EXPECT_EQ(back, settings);
    }
}

TEST_F(DoNotTrack, TheIpResolverAppendsTheNamesOfAnAddress)
{
    oxa::types::vector_t<oxa::string16_t> names;
    // A name that is already in the list must stay at its front: the resolver adds to the caller's
    // vector and does not clear it.
    names.push_back(oxa::string16_t(u"known.example"));

    ASSERT_EQ(m_host->Dnt()->IpResolver()->Resolve(oxa::string8_t("192.0.2.10"), &names), oxa::result::Ok);

    std::vector<std::u16string> all;
    for (const oxa::string16_t& name : names) {
        all.emplace_back(name.view());
    }
    EXPECT_THAT(all, ElementsAre(u"known.example", u"www.example.org", u"static.example.org"));
}

TEST_F(DoNotTrack, TheModuleUnloadsAfterTheTaskStopsAndTheLastReferenceGoes)
{
    // Unlike EnableDntBlocking(false), which leaves the task monitoring, this stops the task, and
    // the tracker then passes without a filter.
    ASSERT_EQ(Control().EnableDntTask(false), oxa::result::Ok);
    EXPECT_FALSE(m_host->taskManager.Running(std::string(dnt::DntTaskName)));
    EXPECT_FALSE(Browse(Tracker).decision.has_value());
    m_host->Release();
    EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
    // The test does the whole release itself, and the null host makes TearDown return at once.
    m_host.reset();
    EXPECT_TRUE(m_module.Unload());
}

// Browsers of type 2 qualify from version 31 on.
class DoNotTrackBrowserVersions : public DoNotTrack
{
protected:
    void SetUp() override
    {
        // Major version 30 is one below the limit, so the browser of process 4100 no longer
        // qualifies. The second replacement puts an entry with version 31, exactly at the limit,
        // in front of the existing ones; its trailing comma joins it to them, and the doubled
        // backslashes are JSON escapes. Both edits come before Start, which takes the folder.
        m_data.Replace(R"("type": 8, "major": 120)", R"("type": 2, "major": 30)");
        m_data.Replace(R"("supportedProcesses": {)",
                       R"("supportedProcesses": {
        "C:\\Program Files\\Example Browser (Arabic)\\browser.exe": {"type": 2, "major": 31, "minor": 0, "revision": 0, "build": 0},)");
        Start(m_data.Folder());
    }

    DataCopy m_data;
};

TEST_F(DoNotTrackBrowserVersions, IgnoresVersion30AndFiltersVersion31)
{
    EXPECT_FALSE(Browse(Tracker, Page, BrowserProcess).decision.has_value());
    // The unsupported version is turned away before the engine opens a session, not after a
    // verdict.
    EXPECT_THAT(m_host->dntEngine.Sessions(), IsEmpty());
    EXPECT_EQ(Browse(Tracker, Page, OtherProcess).decision,
              (Decision{Side::Request, DecisionKind::Answer, RequestFilterId}));
    EXPECT_THAT(Results(), ElementsAre(Blocked));
}

// A host without the not-tracking sink, the plug-in and the parent-page provider.
class DoNotTrackWithoutOptionals : public DoNotTrack
{
protected:
    void SetUp() override
    {
        Start(WZ_HOST_DATA_PATH, false);
    }
};

TEST_F(DoNotTrackWithoutOptionals, BlocksTrackersAndExcludesSitesAllTheSame)
{
    EXPECT_TRUE(Browse(Tracker).decision.has_value());
    EXPECT_TRUE(DntHeaderSent(Browse(OwnRequest)));
    ASSERT_EQ(Control().EnableDntBlockingOnSite(u"www.example.org", false), oxa::result::Ok);
    EXPECT_FALSE(Browse(Tracker).decision.has_value());

    // On the excluded page the engine still detects.
    EXPECT_THAT(Results(), ElementsAre(Blocked, Detected));
    // The host object still has these three, but they were not offered to the module, so they hear
    // nothing even though the exchanges above would have given them something to hear.
    EXPECT_THAT(m_host->notTrackingEvents.Events(), IsEmpty());
    EXPECT_THAT(m_host->dntPlugin.Control().Sites(), IsEmpty());
    EXPECT_THAT(m_host->parentPages.Asked(), IsEmpty());
}

// --- Threads -----------------------------------------------------------------------------------

// Exchanges and status queries on several threads while blocking is switched off and on: every
// tracker gets one event, blocked or detected, and every status query answers.
TEST_F(DoNotTrack, ExchangesAndStatusQueriesRaceSettingsChanges)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 8;
    // One place more than there are threads, for the test's own thread, so that the changes begin
    // together with the exchanges.
    wz::test::Latch started(Threads + 1);
    std::atomic<int> failedQueries{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int thread = 0; thread < Threads; ++thread) {
        threads.emplace_back([&, thread] {
            started.arrive_and_wait();
            for (int round = 0; round < Rounds; ++round) {
                const std::string url =
                    std::string(Tracker) + "?" + std::to_string(thread) + "-" + std::to_string(round);
                wz::host::ClientRequest request = m_host->RequestFor(url, {{"Referer", Page}});
                static_cast<void>(m_host->Pipeline().Run(request, {}, {}, {"<html></html>"}));
                auto status = SiteStatus::Partner;
                if (m_host->Dnt()->SiteBlockingStatus()->GetSiteBlockingStatus(oxa::string16_t(PageText), &status) !=
                        oxa::result::Ok ||
                    status != SiteStatus::Applies) {
                    // Counted here and judged after the join. The status has to be Applies whether
                    // blocking is on or off at that moment, because it speaks of the site's
                    // exclusion and not of the mode.
                    ++failedQueries;
                }
            }
            ++finished;
        });
    }
    started.arrive_and_wait();
    // Off and on until every thread is done, ending on.
    for (int change = 0; change < Rounds || finished.load() < Threads || change % 2 != 0; ++change) {
        // Even steps switch off and odd steps switch on. The loop may stop only at an even number,
        // so the last step done was odd: with threads that finish early it runs 0 to 7 and ends
        // with on; if they finish during step 8, step 9 still follows.
        EXPECT_EQ(Control().EnableDntBlocking(change % 2 != 0), oxa::result::Ok);
    }
    for (auto& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(failedQueries.load(), 0);
    // An exchange that falls into the short window of a re-registration meets no filter.
    const std::vector<std::uint32_t> results = Results();
    // At most 4 * 8 = 32 events, one for each exchange.
    EXPECT_LE(results.size(), static_cast<std::size_t>(Threads * Rounds));
    for (const std::uint32_t result : results) {
        EXPECT_TRUE(result == Blocked || result == Detected) << result;
    }
    EXPECT_EQ(Settings().processingMode, dnt::BlockMode);
}

// An edit reads the settings, adds a site and writes them back. If two edits interleaved, the
// later write would drop the other's site, and fewer than 4 * 2 = 8 exclusions would remain.
TEST_F(DoNotTrack, TwoSiteEditsAtOnceBothLand)
{
    constexpr int Rounds = 4;
    constexpr int Editors = 2;
    for (int round = 0; round < Rounds; ++round) {
        wz::test::Latch started(Editors);
        std::vector<std::thread> editors;
        editors.reserve(Editors);
        for (int editor = 0; editor < Editors; ++editor) {
            editors.emplace_back([&, editor] {
                const std::string site = "site" + std::to_string(round) + "-" + std::to_string(editor) + ".example";
                // Widening char by char is right only because these names are plain ASCII.
                const std::u16string wide(site.begin(), site.end());
                started.arrive_and_wait();
                EXPECT_EQ(Control().EnableDntBlockingOnSite(oxa::string16_t(wide), false), oxa::result::Ok);
            });
        }
        for (auto& editor : editors) {
            editor.join();
        }
    }

    EXPECT_THAT(Settings().siteExclusions, SizeIs(Editors * Rounds));
    EXPECT_THAT(TakeRecords().exclusionChanges, SizeIs(Editors * Rounds));
}

// A subscriber that subscribes another from inside its handler, while other threads' exchanges
// deliver events and the test subscribes and unsubscribes one more.
class Spawning final : public wz::host::HostObject<dnt::ITrackingBlockEvents>
{
public:
    explicit Spawning(dnt::ITrackingBlockEventsSubscription& subscription) : m_subscription(subscription)
    {}

    oxa::result_t OnTrackingBlockEvent(const dnt::TrackingBlockEvent& /*event*/) noexcept override
    {
        // The exchange returns false to a single caller, so the child is subscribed once even when
        // several threads deliver their first event together. The call comes from inside a
        // delivery: a dispatcher that held a plain mutex while calling its subscribers would lock
        // up here.
        if (!m_spawned.exchange(true)) {
            static_cast<void>(m_subscription.Subscribe(&m_child));
        }
        ++m_events;
        return oxa::result::Ok;
    }
    int Events() const noexcept
    {
        return m_events.load();
    }
    Subscriber& Child() noexcept
    {
        return m_child;
    }

private:
    // Kept by reference, so the dispatcher has to outlive this object. The child is a member, so
    // both have to be unsubscribed before the object goes.
    dnt::ITrackingBlockEventsSubscription& m_subscription;
    std::atomic<bool> m_spawned{false};
    std::atomic<int> m_events{0};
    Subscriber m_child;
};

TEST_F(DoNotTrack, SubscribersComeAndGoDuringEvents)
{
    // 4 * 8 = 32 events in all. When the child is subscribed, each thread can have one event
    // already under way that misses it, which gives the lower bound of 32 - 4 = 28 for the child.
    constexpr int Threads = 4;
    constexpr int Rounds = 8;
    auto& subscription = *m_host->Dnt()->Events();
    Spawning spawning(subscription);
    Subscriber passing;
    ASSERT_EQ(subscription.Subscribe(&spawning), oxa::result::Ok);
    wz::test::Latch started(Threads + 1);
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int thread = 0; thread < Threads; ++thread) {
        threads.emplace_back([&, thread] {
            started.arrive_and_wait();
            for (int round = 0; round < Rounds; ++round) {
                const std::string url =
                    std::string(Tracker) + "?" + std::to_string(thread) + "-" + std::to_string(round);
                static_cast<void>(m_host->Pipeline().Run(m_host->RequestFor(url, {{"Referer", Page}}), {}, {}, {}));
            }
        });
    }
    started.arrive_and_wait();
    for (int round = 0; round < Rounds; ++round) {
        // Nothing is asserted about what this subscriber hears, as that depends on timing; its
        // coming and going must only not cost the others an event.
        EXPECT_EQ(subscription.Subscribe(&passing), oxa::result::Ok);
        EXPECT_EQ(subscription.Unsubscribe(&passing), oxa::result::Ok);
    }
    for (auto& thread : threads) {
        thread.join();
    }

    // An exact count, unlike in the test with settings changes: here the registration stays in
    // place, so no exchange can slip past the filters.
    EXPECT_EQ(spawning.Events(), Threads * Rounds);
    EXPECT_THAT(Events(), SizeIs(Threads * Rounds));
    // The child hears every event after the one that subscribed it, and maybe that one.
    EXPECT_GE(static_cast<int>(spawning.Child().Events().size()), Threads * Rounds - Threads);
    EXPECT_EQ(subscription.Unsubscribe(&spawning.Child()), oxa::result::Ok);
    EXPECT_EQ(subscription.Unsubscribe(&spawning), oxa::result::Ok);
}

} // namespace
