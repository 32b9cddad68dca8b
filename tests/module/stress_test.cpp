// Every feature at once under eight threads of traffic, each exchange with a URL of its own, while
// one control thread changes what decides the verdicts: it commits anti-banner lists that add and
// drop a rule and partner lists that add and drop the page, rolls back a list that fails
// verification, updates the heuristic engine's database and refuses an update without one,
// white-lists the page and takes it off again, switches anti-banner and Do Not Track blocking off
// and on through their controls, stops and starts the Do Not Track task, and starts and stops
// sessions of five monitors of its own beside the host's. The control thread is the one caller of
// the tasks, as the host's task manager makes their calls one at a time.
//
// Each exchange reads, before it begins, how many of the plan's steps have finished and, after it
// ends, how many have begun; its verdict must be one that the states of those steps give. Every
// step here that stops a feature or makes it re-register has the feature passing on one side of
// it, so a pass while it is stopped or re-registering is among them and nothing else is. The control thread
// makes the next step only once every sample has been judged wholly in the state of the last, so
// that every sample meets every state whatever the timing. Under ThreadSanitizer the run also
// shows the module and the host free of races and lock-order inversions. At the end the host lets
// everything go and the module can unload.
#include "app_core/service_manager/storage_update.h"
#include "host/feature_names.h"
#include "host/http_exchange.h"
#include "host/module.h"
#include "host/module_services.h"
#include "host/stand_in_host.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "plugins/dnt/dnt.h"
#include "storage/data_storage.h"
#include "tests/support/latch.h"
#include "tests/support/list_folders.h"
#include "tests/support/sample_traffic.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_folder.h"
#include "wz/adware/http_blocker.h"
#include "wz/anti_banner/control.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/anti_malware/monitor.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/arenix/monitor.h"
#include "wz/harmful/monitor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ::testing::IsEmpty;
using wz::host::ExchangeReport;

constexpr std::size_t TrafficThreads = 8;
// Rounds of the control plan; each round takes every feature through its changes once.
constexpr int Rounds = 2;
// Failures kept for the message; the count says how many there were.
constexpr std::size_t KeptFailures = 20;

constexpr const char* Page = "http://www.example.org/";
constexpr const char* PageHost = "www.example.org";
constexpr const char* NoFeature = "-";
// The rule that the updated list adds, for a name that nothing else blocks.
constexpr const char* AddedRule = "||banners.example.com^";
// A list of which no line is accepted: its update fails verification.
constexpr const char* BrokenList = "not a rule\n";
// Anti-banner's partner list, whose pages' resources are never blocked.
constexpr const char* PartnerListName = "jx0001.txt";
// The storage of the heuristic engine's database, and the database's file in it.
constexpr const char16_t* EngineStorage = u"heuristic";
constexpr const char* EngineDatabaseFile = "heuristics.txt";
// What the harmful-site monitor's sessions block: both of its categories.
constexpr wz::harmful::Settings HarmfulSettings{1, 1};

// What decides a sample's verdict besides the features that are always on.
enum class DecidedBy
{
    Nothing,
    AntiBannerList,
    AntiBannerAddedRule,
    DntBlocking,
};

struct SampleSite
{
    const char* url;
    // Asked for from the sample page, as a page's resource.
    bool fromPage;
    // The feature that blocks it with every feature on and the shipped lists, or "-".
    const char* feature;
    DecidedBy decidedBy;
};

const std::vector<SampleSite>& Samples()
{
    static const std::vector<SampleSite> Table{
        {Page, false, NoFeature, DecidedBy::Nothing},
        {"http://malware.example.com/", false, "anti-malware", DecidedBy::Nothing},
        {"http://cloud-malware.example.com/", false, "anti-malware", DecidedBy::Nothing},
        {"http://phishing.example.com/", false, "anti-phishing", DecidedBy::Nothing},
        {"http://prohibited.example.com/", false, "site-blocker", DecidedBy::Nothing},
        {"http://harmful.example.com/", false, "harmful", DecidedBy::Nothing},
        {"http://adware.example.com/", false, "adware", DecidedBy::Nothing},
        {"http://arenix.example.com/", false, "arenix", DecidedBy::Nothing},
        {"http://ads.example.net/b.png", true, "anti-banner", DecidedBy::AntiBannerList},
        {"http://banners.example.com/b.png", true, "anti-banner", DecidedBy::AntiBannerAddedRule},
        {"http://tracker.example.net/", true, "dnt", DecidedBy::DntBlocking},
    };
    return Table;
}

// What the control thread has made of the features that it changes.
struct FeatureState
{
    bool antiBanner = true;
    bool pageWhiteListed = false;
    bool pagePartner = false;
    bool ruleAdded = false;
    bool dntTask = true;
    bool dntBlocking = true;
};

std::string VerdictOf(const FeatureState& state, const SampleSite& site)
{
    const bool antiBannerBlocks = state.antiBanner && !state.pageWhiteListed && !state.pagePartner;
    switch (site.decidedBy) {
    case DecidedBy::Nothing:
        return site.feature;
    case DecidedBy::AntiBannerList:
        return antiBannerBlocks ? site.feature : NoFeature;
    case DecidedBy::AntiBannerAddedRule:
        return antiBannerBlocks && state.ruleAdded ? site.feature : NoFeature;
    case DecidedBy::DntBlocking:
        return state.dntTask && state.dntBlocking ? site.feature : NoFeature;
    }
    return NoFeature;
}

// The sample's URL for a thread's exchange, one of its own, which the cloud has not answered yet.
std::string UrlOf(const SampleSite& site, std::size_t thread, std::size_t exchange)
{
    std::string url(site.url);
    url.append("t").append(std::to_string(thread)).append("n").append(std::to_string(exchange));
    return url;
}

// The feature that blocked the exchange, or "-".
std::string FeatureThatBlocked(const ExchangeReport& report)
{
    const std::string line = wz::host::VerdictLine(report, "");
    const std::size_t start = line.find('\t') + 1;
    return line.substr(start, line.find('\t', start) - start);
}

// One change of the control thread, and the state that it leaves.
struct Step
{
    std::string name;
    std::function<void()> change;
    FeatureState after;
};

// The content of the sample storage's file `name`.
std::string Shipped(const std::filesystem::path& name)
{
    std::ifstream file(std::filesystem::path(WZ_HOST_DATA_PATH) / "storage" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The step that made state `state`, for a failure's message.
std::string StepName(const std::vector<Step>& plan, std::size_t state)
{
    return state == 0 ? "the start" : "\"" + plan[state - 1].name + "\" (" + std::to_string(state) + ")";
}

// A failure's message for a verdict that no state of its exchange gives.
std::string Unexpected(const std::string& url, const std::string& verdict, const std::vector<Step>& plan,
                       std::size_t first, std::size_t last, const std::set<std::string>& allowed)
{
    std::string text(url);
    text.append(": ").append(verdict).append(" from ").append(StepName(plan, first));
    text.append(" to ").append(StepName(plan, last)).append(", where only");
    for (const std::string& verdictAllowed : allowed) {
        text.append(" ").append(verdictAllowed);
    }
    return text;
}

// Which samples have been judged wholly in the state of this moment. The control thread waits on
// it, so that every sample meets every state that it makes before it makes the next.
class StateCoverage
{
public:
    // An exchange of the sample `sample` that began and ended in the state `state`.
    void Judged(std::size_t state, std::size_t sample)
    {
        const std::lock_guard lock(m_mutex);
        if (state != m_state || m_judged.at(sample)) {
            return;
        }
        m_judged.at(sample) = true;
        ++m_samplesJudged;
        m_changed.notify_all();
    }
    // From now on `state` is the state of this moment; returns once every sample was judged in it.
    void WaitForEverySample(std::size_t state)
    {
        std::unique_lock lock(m_mutex);
        m_state = state;
        m_judged.assign(Samples().size(), false);
        m_samplesJudged = 0;
        m_changed.wait(lock, [&] { return m_samplesJudged == m_judged.size(); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_state = 0;
    std::vector<bool> m_judged = std::vector<bool>(Samples().size(), false);
    std::size_t m_samplesJudged = 0;
};

class Stress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        wz::host::StandInHostOptions options;
        options.dataFolder = WZ_HOST_DATA_PATH;
        options.keepRecords = false;
        ASSERT_EQ(wz::host::StandInHost::Start(m_module, options, m_host, reason), oxa::result::Ok) << reason;
        ASSERT_NE(m_host->AntiBanner(), nullptr);
        ASSERT_NE(m_host->Dnt(), nullptr);
        ASSERT_TRUE(m_host->Dnt()->Offered());

        m_antiBannerControl = Create<wz::anti_banner::IAntiBannerControl>(wz::anti_banner::AntiBannerControlClassId);
        oxa::objptr_t<wz::anti_banner::IRulesProviderFactory> rules;
        ASSERT_EQ(m_host->Locator().GetService(wz::anti_banner::IRulesProviderFactory::Iid, 0, rules.ReceiveObject()),
                  oxa::result::Ok);
        ASSERT_EQ(
            rules->QueryInterface(app_core::service_manager::IStorageUpdateDelegate::Iid, m_listUpdate.ReceiveObject()),
            oxa::result::Ok);
        oxa::objptr_t<wz::anti_banner::IPartnerInformation> partners;
        ASSERT_EQ(m_host->Locator().GetService(wz::anti_banner::IPartnerInformation::Iid, 0, partners.ReceiveObject()),
                  oxa::result::Ok);
        ASSERT_EQ(partners->QueryInterface(app_core::service_manager::IStorageUpdateDelegate::Iid,
                                           m_partnerUpdate.ReceiveObject()),
                  oxa::result::Ok);
        m_antiMalwareMonitor = Create<wz::anti_malware::IMonitor>(wz::anti_malware::MonitorClassId);
        m_antiPhishingMonitor = Create<wz::anti_phishing::IMonitor>(wz::anti_phishing::MonitorClassId);
        oxa::objptr_t<wz::anti_phishing::IAntiPhishingMonitorConstruct> construct;
        ASSERT_EQ(m_antiPhishingMonitor->QueryInterface(wz::anti_phishing::IAntiPhishingMonitorConstruct::Iid,
                                                        construct.ReceiveObject()),
                  oxa::result::Ok);
        const wz::anti_phishing::MonitorSettings monitorSettings;
        ASSERT_EQ(construct->Construct(&monitorSettings), oxa::result::Ok);
        m_harmfulMonitor = Create<wz::harmful::IMonitor>(wz::harmful::MonitorClassId);
        m_adwareBlocker = Create<wz::adware::IHttpBlocker>(wz::adware::HttpBlockerClassId);
        m_arenixMonitor = Create<wz::arenix::IMonitor>(wz::arenix::MonitorClassId);
        m_user = wz::testing::ClientUserSid(*m_host);
    }

    void TearDown() override
    {
        if (!m_host) {
            return;
        }
        StopSessions();
        m_antiMalwareMonitor.Reset();
        m_antiPhishingMonitor.Reset();
        m_harmfulMonitor.Reset();
        m_adwareBlocker.Reset();
        m_arenixMonitor.Reset();
        m_listUpdate.Reset();
        m_partnerUpdate.Reset();
        m_antiBannerControl.Reset();
        m_host->Release();
        EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
        EXPECT_EQ(m_host->Core().allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host->Drovan().LiveBlocks(), 0U);
        m_host.reset();
        EXPECT_TRUE(m_module.Unload());
    }

    template <class I>
    oxa::objptr_t<I> Create(oxa::clsid_t classId)
    {
        oxa::objptr_t<I> object;
        EXPECT_EQ(wz::host::CreateModuleObject(m_module, m_host->Locator(), classId, object), oxa::result::Ok);
        return object;
    }

    ExchangeReport Judge(const SampleSite& site, const std::string& url)
    {
        wz::host::HeaderFields fields;
        if (site.fromPage) {
            fields.push_back({"Referer", Page});
        }
        return m_host->Check(m_host->RequestFor(url, std::move(fields)));
    }

    // Sessions of the module's monitors beside the host's own, which register their filters once
    // more while traffic runs.
    void StartSessions()
    {
        const wz::anti_malware::MonitorSessionParameters antiMalware{&m_host->approver, &m_host->verdictEvents};
        EXPECT_EQ(m_antiMalwareMonitor->CreateSession(&antiMalware, m_antiMalwareSession.Receive()), oxa::result::Ok);
        const wz::anti_phishing::MonitorSessionParameters antiPhishing{&m_host->phishingApprover, &m_host->filterEvents,
                                                                       nullptr};
        const wz::anti_phishing::MonitorSessionSettings sessionSettings;
        EXPECT_EQ(
            m_antiPhishingMonitor->CreateSession(&antiPhishing, &sessionSettings, m_antiPhishingSession.Receive()),
            oxa::result::Ok);
        const wz::harmful::MonitorCallbacks harmful{&m_host->harmfulApprover, &m_host->harmfulEvents};
        EXPECT_EQ(m_harmfulMonitor->CreateSession(harmful, HarmfulSettings, m_harmfulSession.Receive()),
                  oxa::result::Ok);
        EXPECT_EQ(
            m_adwareBlocker->CreateSession(&m_host->adwareEvents, &m_host->adwareApprover, m_adwareSession.Receive()),
            oxa::result::Ok);
        EXPECT_EQ(m_arenixMonitor->CreateSession(m_arenixSession.Receive()), oxa::result::Ok);
    }
    void StopSessions()
    {
        m_antiMalwareSession.Reset();
        m_antiPhishingSession.Reset();
        m_harmfulSession.Reset();
        m_adwareSession.Reset();
        m_arenixSession.Reset();
    }

    void CommitList(const oxa::objptr_t<storage::IDataStorage>& list)
    {
        EXPECT_EQ(m_listUpdate->VerifyUpdate(list.Get()), oxa::result::Ok);
        EXPECT_EQ(m_listUpdate->CommitUpdate(), oxa::result::Ok);
    }
    void CommitPartners(const oxa::objptr_t<storage::IDataStorage>& list)
    {
        EXPECT_EQ(m_partnerUpdate->VerifyUpdate(list.Get()), oxa::result::Ok);
        EXPECT_EQ(m_partnerUpdate->CommitUpdate(), oxa::result::Ok);
    }

    // The steps of every round, each with the state that it leaves.
    std::vector<Step> Plan(wz::test::ListFolders& folders, const wz::test::TestFolder& engineFolder)
    {
        const std::string list = Shipped("el0001.txt");
        const auto extended = folders.List(list + "\n" + AddedRule + "\n");
        const auto original = folders.List(list);
        const auto broken = folders.List(BrokenList);
        const auto pagePartner =
            folders.Storage({{PartnerListName, Shipped(PartnerListName) + "\n" + PageHost + "\n"}});
        const auto shippedPartners = folders.Storage({{PartnerListName, Shipped(PartnerListName)}});
        engineFolder.Write(std::filesystem::path("engine") / EngineDatabaseFile,
                           Shipped(std::filesystem::path("heuristic") / EngineDatabaseFile));
        const std::filesystem::path engineContent = engineFolder.Path() / "engine";
        const std::filesystem::path noEngineDatabase = engineFolder.Path() / "no-database";
        std::filesystem::create_directories(noEngineDatabase);
        wz::anti_banner::IAntiBannerControl* antiBanner = m_antiBannerControl.Get();
        wz::host::DntServices* dnt = m_host->Dnt();

        std::vector<Step> plan;
        // The state that the next step leaves.
        FeatureState next;
        const auto add = [&](std::string name, std::function<void()> change) {
            plan.push_back({std::move(name), std::move(change), next});
        };
        for (int round = 0; round < Rounds; ++round) {
            next.ruleAdded = true;
            add("commit the list with a rule more", [this, extended] { CommitList(extended); });
            add("roll back a list that fails verification", [this, broken] {
                EXPECT_EQ(m_listUpdate->VerifyUpdate(broken.Get()), oxa::result::BasesCorrupted);
                EXPECT_EQ(m_listUpdate->RollbackUpdate(), oxa::result::Ok);
            });
            add("update the heuristic engine's database", [this, engineContent] {
                EXPECT_EQ(m_host->StorageSubscription().Update(EngineStorage, engineContent), oxa::result::Ok);
            });
            next.pageWhiteListed = true;
            add("white-list the page", [this, antiBanner] {
                EXPECT_EQ(antiBanner->AddToUserWhiteList(m_user, u"www.example.org"), oxa::result::Ok);
            });
            add("start monitor sessions beside the host's", [this] { StartSessions(); });
            next.pagePartner = true;
            add("commit a partner list with the page", [this, pagePartner] { CommitPartners(pagePartner); });
            next.pageWhiteListed = false;
            add("take the page off the white list", [this, antiBanner] {
                EXPECT_EQ(antiBanner->RemoveFromUserWhiteList(m_user, u"www.example.org"), oxa::result::Ok);
            });
            next.antiBanner = false;
            add("switch anti-banner off",
                [antiBanner] { EXPECT_EQ(antiBanner->EnableAntiBannerTask(false), oxa::result::Ok); });
            next.dntBlocking = false;
            add("switch DNT blocking off",
                [dnt] { EXPECT_EQ(dnt->Control()->EnableDntBlocking(false), oxa::result::Ok); });
            next.pagePartner = false;
            add("commit the shipped partner list", [this, shippedPartners] { CommitPartners(shippedPartners); });
            next.antiBanner = true;
            add("switch anti-banner on",
                [antiBanner] { EXPECT_EQ(antiBanner->EnableAntiBannerTask(true), oxa::result::Ok); });
            next.dntBlocking = true;
            add("switch DNT blocking on",
                [dnt] { EXPECT_EQ(dnt->Control()->EnableDntBlocking(true), oxa::result::Ok); });
            add("stop the monitor sessions", [this] { StopSessions(); });
            add("refuse an engine update without its database", [this, noEngineDatabase] {
                EXPECT_EQ(m_host->StorageSubscription().Update(EngineStorage, noEngineDatabase), oxa::result::NotFound);
            });
            next.dntTask = false;
            add("stop the DNT task", [dnt] { EXPECT_EQ(dnt->Task()->Stop(), oxa::result::Ok); });
            next.ruleAdded = false;
            add("commit the shipped list", [this, original] { CommitList(original); });
            next.dntTask = true;
            add("start the DNT task", [dnt] { EXPECT_EQ(dnt->Task()->Start(), oxa::result::Ok); });
        }
        return plan;
    }

    wz::host::Module m_module;
    std::unique_ptr<wz::host::StandInHost> m_host;
    oxa::bytes_t m_user;
    oxa::objptr_t<wz::anti_banner::IAntiBannerControl> m_antiBannerControl;
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> m_listUpdate;
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> m_partnerUpdate;
    oxa::objptr_t<wz::anti_malware::IMonitor> m_antiMalwareMonitor;
    oxa::objptr_t<wz::anti_malware::IMonitorSession> m_antiMalwareSession;
    oxa::objptr_t<wz::anti_phishing::IMonitor> m_antiPhishingMonitor;
    oxa::objptr_t<wz::anti_phishing::IMonitorSession> m_antiPhishingSession;
    oxa::objptr_t<wz::harmful::IMonitor> m_harmfulMonitor;
    oxa::objptr_t<wz::harmful::IMonitorSession> m_harmfulSession;
    oxa::objptr_t<wz::adware::IHttpBlocker> m_adwareBlocker;
    oxa::objptr_t<wz::adware::IHttpBlockerSession> m_adwareSession;
    oxa::objptr_t<wz::arenix::IMonitor> m_arenixMonitor;
    oxa::objptr_t<wz::arenix::IMonitorSession> m_arenixSession;
};

TEST_F(Stress, EveryVerdictIsThatOfAStateOfItsExchangeWhileEverythingChanges)
{
    wz::test::NameTheLocalZoneForThreads();
    wz::test::ListFolders folders("stress", "el0001.txt");
    const wz::test::TestFolder engineFolder("stress_engine");
    const std::vector<Step> plan = Plan(folders, engineFolder);
    // states[n] is the state after the n-th step; states[0] the one at the start.
    std::vector<FeatureState> states{FeatureState{}};
    for (const Step& step : plan) {
        states.push_back(step.after);
    }

    std::atomic<std::size_t> stepsBegun{0};
    std::atomic<std::size_t> stepsFinished{0};
    std::atomic<bool> planDone{false};
    StateCoverage coverage;
    wz::test::Latch started(TrafficThreads + 1);
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    std::size_t failureCount = 0;

    std::vector<std::thread> traffic;
    traffic.reserve(TrafficThreads);
    for (std::size_t thread = 0; thread < TrafficThreads; ++thread) {
        traffic.emplace_back([&, thread] {
            started.arrive_and_wait();
            for (std::size_t next = thread; !planDone.load(); ++next) {
                const std::size_t sample = next % Samples().size();
                const SampleSite& site = Samples()[sample];
                const std::size_t first = stepsFinished.load();
                const std::string url = UrlOf(site, thread, next);
                const std::string verdict = FeatureThatBlocked(Judge(site, url));
                const std::size_t last = stepsBegun.load();
                if (first == last) {
                    coverage.Judged(first, sample);
                }
                std::set<std::string> allowed;
                for (std::size_t state = first; state <= last; ++state) {
                    allowed.insert(VerdictOf(states[state], site));
                }
                if (allowed.contains(verdict)) {
                    continue;
                }
                const std::lock_guard lock(failuresMutex);
                if (++failureCount <= KeptFailures) {
                    failures.push_back(Unexpected(url, verdict, plan, first, last, allowed));
                }
            }
        });
    }

    started.arrive_and_wait();
    coverage.WaitForEverySample(0);
    for (std::size_t step = 1; step <= plan.size(); ++step) {
        stepsBegun.store(step);
        SCOPED_TRACE(plan[step - 1].name);
        plan[step - 1].change();
        stepsFinished.store(step);
        coverage.WaitForEverySample(step);
    }
    planDone.store(true);
    for (std::thread& thread : traffic) {
        thread.join();
    }

    EXPECT_EQ(failureCount, 0U);
    EXPECT_THAT(failures, IsEmpty());
    // Alone again, every sample has the verdict of the last state.
    for (const SampleSite& site : Samples()) {
        EXPECT_EQ(FeatureThatBlocked(Judge(site, site.url)), VerdictOf(states.back(), site)) << site.url;
    }
}

} // namespace
