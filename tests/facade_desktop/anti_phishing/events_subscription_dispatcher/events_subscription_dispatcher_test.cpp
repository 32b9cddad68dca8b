// The anti-phishing detection events dispatcher as the analyzers publish through it and the host
// subscribes to it: the statistics counters that it subscribes at its creation and lets go with
// itself, who hears each event, and what a sink that leaves in the middle of an event still gets.
#include "facade_desktop/anti_phishing/events_subscription_dispatcher/events_subscription_dispatcher.h"
#include "facade_desktop/anti_phishing/statistics_aggregator/anti_phishing_statistics_aggregator.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/persistent_storage.h"
#include "host/record_serializer.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "storage/persistent_storage.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_phishing::HttpSessionFinalVerdict;
using wz::anti_phishing::IAntiPhishingDetectionEvents;
using wz::anti_phishing::IAntiPhishingDetectionEventsControl;
using wz::anti_phishing::IAntiPhishingDetectionEventsSubscription;
using wz::anti_phishing::IStatisticsProvider;
using wz::anti_phishing::Statistics;
using wz::anti_phishing_facade::DetectSource;
using wz::anti_phishing_facade::Verdict;
using wz::host::TraceRecord;

// What the counters answer when they refuse a subscription; the creation of the dispatcher has to
// give back this same code.
constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
// The three verdicts differ in source, so their texts differ in the list: {1, 1} for this one, {0,
// 3} for the cloud's and {1, 2} for the heuristic one.
constexpr Verdict DatabasePhishing{1, DetectSource::Database};
constexpr Verdict CloudClean{0, DetectSource::Cloud};
constexpr Verdict HeuristicPhishing{1, DetectSource::Heuristic};
// Five analyzed URLs, two of them phishing: a sink writes it as "5/2", and the module's counters
// add both numbers to their totals.
const Statistics Message{5, 2};

// A sink that writes each event it hears, with its own name, into a list shared with the others,
// and runs what the test gives it inside the event. Its count shows who still holds it.
class Sink final : public wz::host::HostObject<IAntiPhishingDetectionEvents>
{
public:
    // The list is kept by reference and has to outlive the sink.
    Sink(std::string name, std::vector<std::string>& heard) : m_name(std::move(name)), m_heard(heard)
    {}

    oxa::result_t OnPlainUrlVerdictProvided(const oxa::string8_t& url, const Verdict* verdict) noexcept override
    {
        return Heard("plain " + std::string(url.c_str()) + Text(*verdict));
    }
    oxa::result_t OnHttpSessionVerdictProvided(const oxa::string8_t& url,
                                               const HttpSessionFinalVerdict* verdict) noexcept override
    {
        return Heard("http " + std::string(url.c_str()) + Text(verdict->verdict) + " " + verdict->target.c_str());
    }
    oxa::result_t OnMailSessionVerdictProvided(const Verdict* verdict, const Statistics* statistics) noexcept override
    {
        return Heard("mail" + Text(*verdict) + " " + std::to_string(statistics->analyzedUrlsNumber) + "/" +
                     std::to_string(statistics->phishingDetectedUrlsNumber));
    }

    // Runs on the publisher's thread while the dispatcher is still delivering the event; left
    // empty, it is skipped.
    std::function<void()> inside;

private:
    static std::string Text(const Verdict& verdict)
    {
        return " {" + std::to_string(verdict.detected) + ", " + std::to_string(static_cast<int>(verdict.source)) + "}";
    }
    // The three handlers end here. The event is written before the callback runs, so a sink that
    // unsubscribes itself inside still has its event in the list. The result is a failure on
    // purpose: PublishEach expects Ok from the dispatcher all the same, which shows that a sink's
    // answer does not reach the publisher.
    oxa::result_t Heard(const std::string& event) noexcept
    {
        m_heard.push_back(m_name + ": " + event);
        if (inside) {
            inside();
        }
        // Nobody looks at it.
        return oxa::result::InvalidState;
    }

    const std::string m_name;
    // Written without a lock, so these sinks suit tests with one publishing thread; the test with
    // many threads uses CountingSink.
    std::vector<std::string>& m_heard;
};

// A sink for many threads at once: it counts what it hears.
class CountingSink final : public wz::host::HostObject<IAntiPhishingDetectionEvents>
{
public:
    oxa::result_t OnPlainUrlVerdictProvided(const oxa::string8_t& /*url*/, const Verdict* /*verdict*/) noexcept override
    {
        ++heard;
        return oxa::result::Ok;
    }
    oxa::result_t OnHttpSessionVerdictProvided(const oxa::string8_t& /*url*/,
                                               const HttpSessionFinalVerdict* /*verdict*/) noexcept override
    {
        ++heard;
        return oxa::result::Ok;
    }
    oxa::result_t OnMailSessionVerdictProvided(const Verdict* /*verdict*/,
                                               const Statistics* /*statistics*/) noexcept override
    {
        ++heard;
        return oxa::result::Ok;
    }

    // Atomic, because several publishers may be inside the handlers of one sink at the same
    // moment.
    std::atomic<std::uint32_t> heard{0};
};

// Statistics counters as a host could publish them: they offer their events control unless told
// not to, log what the dispatcher asks of it, and answer as told.
class FakeCounters final : public IStatisticsProvider, public IAntiPhishingDetectionEventsControl
{
public:
    explicit FakeCounters(std::vector<std::string>& heard) : sink("counters", heard)
    {}

    std::uint32_t AddRef() noexcept override
    {
        return static_cast<std::uint32_t>(++m_references);
    }
    // Counts down but deletes nothing at zero: the object is a member of the fixture, and the
    // count serves the tests' checks for leaked references.
    std::uint32_t Release() noexcept override
    {
        return static_cast<std::uint32_t>(--m_references);
    }
    // Success stores the pointer and adds one reference for the caller; a refusal stores null and
    // adds none. The casts matter, since the two interfaces are separate bases and their addresses
    // within the object differ.
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        if (iid == IStatisticsProvider::Iid) {
            *out = static_cast<IStatisticsProvider*>(this);
        } else if (iid == IAntiPhishingDetectionEventsControl::Iid && offersControl) {
            *out = static_cast<IAntiPhishingDetectionEventsControl*>(this);
        } else {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        AddRef();
        return oxa::result::Ok;
    }
    oxa::result_t GetStatistics(Statistics* /*statistics*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    // The call is logged before the answer is chosen, so a refused subscription is in the list
    // too. With a failing answer the sink is never handed to the dispatcher; otherwise the result
    // is that of the dispatcher's own Subscribe.
    oxa::result_t Subscribe(IAntiPhishingDetectionEventsSubscription* subscription) noexcept override
    {
        subscribed.push_back(subscription);
        return oxa::Failed(answer) ? answer : subscription->Subscribe(&sink);
    }
    // The dispatcher calls this while it is going away, after its last outside reference was
    // released. The temporary reference below therefore rises and falls on an object already on
    // its way out, and the dispatcher has to bear that without being destroyed a second time.
    oxa::result_t Unsubscribe(IAntiPhishingDetectionEventsSubscription* subscription) noexcept override
    {
        unsubscribed.push_back(subscription);
        // As a host's counters may: the subscription is held while it is used.
        const oxa::objptr_t<IAntiPhishingDetectionEventsSubscription> held(subscription);
        return held->Unsubscribe(&sink);
    }

    std::int32_t References() const noexcept
    {
        return m_references.load();
    }

    // When false, QueryInterface refuses the events control although the statistics interface is
    // still found.
    bool offersControl = true;
    oxa::result_t answer = oxa::result::Ok;
    Sink sink;
    // Plain pointers that hold no reference, so the log does not keep a dispatcher alive; they may
    // outlive it and are for comparison, not for calls.
    std::vector<IAntiPhishingDetectionEventsSubscription*> subscribed;
    std::vector<IAntiPhishingDetectionEventsSubscription*> unsubscribed;

private:
    std::atomic<std::int32_t> m_references{0};
};

class Dispatcher : public ::testing::Test
{
protected:
    // The body runs before the members are destroyed, so the sinks and the host can still be
    // asked. Both pointers refer to one dispatcher and have to be let go first; otherwise its
    // references, its place in the module's object count and its memory would still show in the
    // checks.
    ~Dispatcher() override
    {
        m_subscription.Reset();
        m_events.Reset();
        EXPECT_EQ(m_first.References(), 0);
        EXPECT_EQ(m_second.References(), 0);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
    }

    // Creates the dispatcher as the class table's factory does; its code.
    oxa::result_t Create()
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::GetClassObjectFactory<wz::anti_phishing::DetectionEventsSubscriptionDispatcher>(
                      &m_host.locator, factory.Receive()),
                  oxa::result::Ok);
        // The factory is asked for the events interface, and the subscription interface is then
        // queried from the same object. The dispatcher thus has two owners here, and goes when
        // both are reset. After a failure m_subscription is left as it was.
        const oxa::result_t created =
            factory->CreateInstance(&m_host.locator, IAntiPhishingDetectionEvents::Iid, m_events.ReceiveObject());
        if (oxa::Succeeded(created)) {
            m_subscription = oxa::query_interface_cast<IAntiPhishingDetectionEventsSubscription>(m_events.Get());
        }
        return created;
    }
    // One event of each kind.
    void PublishEach()
    {
        EXPECT_EQ(m_events->OnPlainUrlVerdictProvided("http://phishing.example.com/", &DatabasePhishing),
                  oxa::result::Ok);
        // Lives just for this call, which is enough for sinks that turn it into text at once.
        const HttpSessionFinalVerdict page{HeuristicPhishing, "bank.example.com"};
        EXPECT_EQ(m_events->OnHttpSessionVerdictProvided("http://www.example.org/", &page), oxa::result::Ok);
        EXPECT_EQ(m_events->OnMailSessionVerdictProvided(&CloudClean, &Message), oxa::result::Ok);
    }
    // Picks the records of level 500, the level at which the dispatcher reports missing counters,
    // and keeps their order.
    std::vector<TraceRecord> Warnings() const
    {
        std::vector<TraceRecord> warnings;
        for (const TraceRecord& record : m_host.tracer.Records()) {
            if (record.level == 500) {
                warnings.push_back(record);
            }
        }
        return warnings;
    }

    // Members are initialized in the order of declaration, so the count is taken before the host
    // and the dispatcher exist; the destructor compares with it.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    // Declared before the sinks and the counters, which keep references to it, and so destroyed
    // after them.
    std::vector<std::string> m_heard;
    Sink m_first{"first", m_heard};
    Sink m_second{"second", m_heard};
    FakeCounters m_counters{m_heard};
    // Declared after the counters and therefore destroyed before them: its locator may still hold
    // a reference to the published counters, and has to release it while they exist.
    wz::host::CoreServices m_host;
    oxa::objptr_t<IAntiPhishingDetectionEvents> m_events;
    oxa::objptr_t<IAntiPhishingDetectionEventsSubscription> m_subscription;
};

// Missing counters are no error: the creation succeeds with one warning, and events without a
// listener still answer Ok. The sink that joins later hears the second round alone, three lines
// and not six, so nothing is kept for latecomers.
TEST_F(Dispatcher, WithoutCountersTracesTheirAbsenceAndRelaysToTheHostsSinksAlone)
{
    ASSERT_EQ(Create(), oxa::result::Ok);
    EXPECT_THAT(Warnings(),
                ElementsAre(TraceRecord{500, "wz::anti_phishing::IStatisticsProvider is unavailable 0x8000004c"}));
    PublishEach();
    EXPECT_THAT(m_heard, IsEmpty());

    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);
    PublishEach();

    EXPECT_THAT(m_heard,
                ElementsAre("first: plain http://phishing.example.com/ {1, 1}",
                            "first: http http://www.example.org/ {1, 2} bank.example.com", "first: mail {0, 3} 5/2"));
}

TEST_F(Dispatcher, HasTheCountersSubscribeThemselvesAndUnsubscribeWhenItGoes)
{
    // Has to come before Create, because the dispatcher looks for the counters while it is being
    // created.
    m_host.locator.Publish<IStatisticsProvider>(&m_counters);
    ASSERT_EQ(Create(), oxa::result::Ok);
    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);
    EXPECT_THAT(m_counters.subscribed, ElementsAre(m_subscription.Get()));

    PublishEach();
    // Within each event the sinks are called in the order of their subscription. The counters come
    // first because they joined during the creation, before the test could subscribe its own sink.
    EXPECT_THAT(m_heard, ElementsAre("counters: plain http://phishing.example.com/ {1, 1}",
                                     "first: plain http://phishing.example.com/ {1, 1}",
                                     "counters: http http://www.example.org/ {1, 2} bank.example.com",
                                     "first: http http://www.example.org/ {1, 2} bank.example.com",
                                     "counters: mail {0, 3} 5/2", "first: mail {0, 3} 5/2"));
    EXPECT_THAT(Warnings(), IsEmpty());

    // The address is taken while the dispatcher lives and is afterwards compared with the log,
    // never followed.
    auto* const subscription = m_subscription.Get();
    m_subscription.Reset();
    // The last reference goes here, so this is where the dispatcher has its counters unsubscribe;
    // the checks below would fail any earlier.
    m_events.Reset();
    EXPECT_THAT(m_counters.unsubscribed, ElementsAre(subscription));
    EXPECT_EQ(m_counters.References(), 1) << "the locator's";
    EXPECT_EQ(m_counters.sink.References(), 0);
}

// Counters that are absent are tolerated, but counters that are present and cannot be subscribed
// make the creation fail with the code of the step that failed: NoInterface from the query, or the
// counters' own answer.
TEST_F(Dispatcher, FailsItsCreationWhenTheCountersCannotBeSubscribed)
{
    struct Case
    {
        const char* name;
        bool offersControl;
        oxa::result_t answer;
        oxa::result_t created;
    };
    // Published once for both cases; the loop changes how the same object answers before each
    // creation.
    m_host.locator.Publish<IStatisticsProvider>(&m_counters);
    for (const auto& [name, offersControl, answer, created] :
         {Case{"no events control", false, oxa::result::Ok, oxa::result::NoInterface},
          Case{"a refused subscription", true, HostFailure, HostFailure}}) {
        m_counters.offersControl = offersControl;
        m_counters.answer = answer;

        EXPECT_EQ(Create(), created) << name;

        EXPECT_FALSE(m_events) << name;
        // The one reference left is the locator's, so a creation that fails halfway gives back
        // what it took from the counters.
        EXPECT_EQ(m_counters.References(), 1) << name;
    }
}

// The module's own counters over the stand-in host's storage, published with the host's
// services, and the dispatchers made in their sight.
struct ModuleCounters
{
    // The order matters: storage and serializer are published before the counters are created with
    // this locator, and the counters before a dispatcher is made, so that each finds what was set
    // up ahead of it.
    explicit ModuleCounters(oxa::IServiceLocator* host) : locator(host)
    {
        locator.Publish(storage.Get());
        locator.Publish(serializer.Get());
        counters =
            oxa::CreateInstance<IStatisticsProvider, wz::anti_phishing::AntiPhishingStatisticsAggregator>(&locator);
        locator.Publish(counters.Get());
    }

    // Makes a dispatcher that sees these counters, whereas the fixture's Create uses the host's
    // locator, where they are not published.
    oxa::objptr_t<IAntiPhishingDetectionEvents> Dispatcher()
    {
        return oxa::CreateInstance<IAntiPhishingDetectionEvents,
                                   wz::anti_phishing::DetectionEventsSubscriptionDispatcher>(&locator);
    }

    const oxa::objptr_t<storage::IPersistentStorage> storage = wz::host::CreatePersistentStorage();
    const oxa::objptr_t<storage::ISerializer> serializer = wz::host::CreateRecordSerializer();
    wz::host::ServiceLocator locator;
    oxa::objptr_t<IStatisticsProvider> counters;
};

TEST_F(Dispatcher, CountsEveryVerdictWithTheModulesCounters)
{
    ModuleCounters module(&m_host.locator);
    m_events = module.Dispatcher();

    PublishEach();
    // The pointer belongs to the fixture and would outlive the local module; the reset lets the
    // dispatcher go while its locator and counters still exist.
    m_events.Reset();

    Statistics counted;
    ASSERT_EQ(module.counters->GetStatistics(&counted), oxa::result::Ok);
    // The plain and the HTTP event count as one phishing URL each, and the mail adds its own
    // numbers: 1 + 1 + 5 = 7 analyzed, 1 + 1 + 2 = 4 detected. The mail's clean verdict does not
    // hide its two detections.
    EXPECT_EQ(counted, (Statistics{7, 4}));
}

// Subscriptions are not merged: a sink entered twice hears an event twice, and one Unsubscribe
// removes one entry. Three entries give three lines; after one removal of each sink a single entry
// of the first is left, and removing the second again finds nothing.
TEST_F(Dispatcher, RelaysToEachEntryOfASinkAndUnsubscribesItsFirstEntry)
{
    ASSERT_EQ(Create(), oxa::result::Ok);
    for (Sink* sink : {&m_first, &m_second, &m_first}) {
        ASSERT_EQ(m_subscription->Subscribe(sink), oxa::result::Ok);
    }
    EXPECT_EQ(m_events->OnMailSessionVerdictProvided(&CloudClean, &Message), oxa::result::Ok);
    EXPECT_THAT(m_heard, ElementsAre("first: mail {0, 3} 5/2", "second: mail {0, 3} 5/2", "first: mail {0, 3} 5/2"));

    m_heard.clear();
    EXPECT_EQ(m_subscription->Unsubscribe(&m_first), oxa::result::Ok);
    EXPECT_EQ(m_subscription->Unsubscribe(&m_second), oxa::result::Ok);
    EXPECT_EQ(m_subscription->Unsubscribe(&m_second), oxa::result::NotFound);
    EXPECT_EQ(m_events->OnMailSessionVerdictProvided(&CloudClean, &Message), oxa::result::Ok);
    EXPECT_THAT(m_heard, ElementsAre("first: mail {0, 3} 5/2"));
}

TEST_F(Dispatcher, ASinkThatLeavesInsideAnEventDoesNotDisturbTheSinksAfterIt)
{
    ASSERT_EQ(Create(), oxa::result::Ok);
    ASSERT_EQ(m_subscription->Subscribe(&m_first), oxa::result::Ok);
    ASSERT_EQ(m_subscription->Subscribe(&m_second), oxa::result::Ok);
    // Calls back into the dispatcher from the middle of a delivery. A dispatcher that held a
    // non-recursive lock while calling its sinks would hang here, and one that walked its live
    // list could skip the second sink.
    m_first.inside = [&] { EXPECT_EQ(m_subscription->Unsubscribe(&m_first), oxa::result::Ok); };

    EXPECT_EQ(m_events->OnPlainUrlVerdictProvided("http://phishing.example.com/", &DatabasePhishing), oxa::result::Ok);
    // The first sink is gone by now, so its callback does not run again; if it did, its
    // Unsubscribe would no longer be answered with Ok.
    EXPECT_EQ(m_events->OnPlainUrlVerdictProvided("http://www.example.org/", &CloudClean), oxa::result::Ok);

    EXPECT_THAT(m_heard, ElementsAre("first: plain http://phishing.example.com/ {1, 1}",
                                     "second: plain http://phishing.example.com/ {1, 1}",
                                     "second: plain http://www.example.org/ {0, 3}"));
}

TEST_F(Dispatcher, AnswersItsTwoInterfaces)
{
    ASSERT_EQ(Create(), oxa::result::Ok);
    struct Case
    {
        oxa::iid_t iid;
        // An untyped address, since the two interfaces of one dispatcher are compared by where
        // they lie. Identifier 0 has to give the same address as the subscription interface.
        void* expected;
    };
    for (const auto& [iid, expected] :
         {Case{0, m_subscription.Get()}, Case{IAntiPhishingDetectionEventsSubscription::Iid, m_subscription.Get()},
          Case{IAntiPhishingDetectionEvents::Iid, m_events.Get()}}) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(m_events->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok) << iid;
        EXPECT_EQ(static_cast<void*>(found.Get()), expected) << iid;
    }
    // Starts as a non-null address, so the null check below proves that a refused query clears the
    // output.
    void* other = &m_events;
    EXPECT_EQ(m_events->QueryInterface(IAntiPhishingDetectionEventsControl::Iid, &other), oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);
}

// Three threads publish while this one keeps adding and removing a sink. The module's counters
// stay subscribed throughout and must miss nothing, while the passing sink may hear any share of
// the events.
TEST_F(Dispatcher, PublishersOnManyThreadsMeetSinksThatComeAndGo)
{
    ModuleCounters module(&m_host.locator);
    const auto events = module.Dispatcher();
    const auto subscription = oxa::query_interface_cast<IAntiPhishingDetectionEventsSubscription>(events.Get());
    constexpr std::uint32_t Publishers = 3;
    constexpr std::uint32_t PerPublisher = 500;
    CountingSink passing;
    std::vector<std::thread> threads;
    threads.reserve(Publishers);
    for (std::uint32_t publisher = 0; publisher < Publishers; ++publisher) {
        threads.emplace_back([&] {
            for (std::uint32_t event = 0; event < PerPublisher; ++event) {
                // The result is dropped; the totals after the join show whether an event was lost.
                static_cast<void>(events->OnPlainUrlVerdictProvided("http://phishing.example.com/", &DatabasePhishing));
            }
        });
    }
    for (std::uint32_t change = 0; change < PerPublisher; ++change) {
        static_cast<void>(subscription->Subscribe(&passing));
        static_cast<void>(subscription->Unsubscribe(&passing));
    }
    // Has to precede the checks, which need final totals, and the end of the body: destroying a
    // thread that is still joinable ends the process, and the threads use locals of this test.
    for (std::thread& thread : threads) {
        thread.join();
    }

    Statistics counted;
    ASSERT_EQ(module.counters->GetStatistics(&counted), oxa::result::Ok);
    // Each plain event adds one analyzed and one detected URL, so 3 * 500 gives 1500 for both.
    EXPECT_EQ(counted, (Statistics{Publishers * PerPublisher, Publishers * PerPublisher}));
    // An upper bound alone, because timing decides how many events fall between a Subscribe and
    // its Unsubscribe. The sink has at most one entry at a time, so it can hear an event no more
    // than once.
    EXPECT_LE(passing.heard.load(), Publishers * PerPublisher);
    // The sink lives on the stack, so a reference kept by the dispatcher after the last
    // Unsubscribe would point at a dead object.
    EXPECT_EQ(passing.References(), 0);
}

} // namespace
