// The tests that every counters component (anti-malware's, anti-phishing's) passes, as the host
// creates it and its events arrive: loaded from the host's persistent storage when it is created,
// written back when it goes and only when the counters changed, what each step of that traces, and
// its subscription and interfaces. The storage and serializer are the stand-in host's, behind
// wrappers that log each call and fail the ones a test names.
//
// A feature's test program instantiates the suite with its traits:
//   struct Traits
//   {
//       using Component;            // the class the class table makes
//       using Statistics;           // {analyzed, detected}
//       using IStatisticsProvider;
//       using IEvents;              // the detection events the component counts
//       using IEventsControl;
//       using ISubscription;        // what IEventsControl subscribes IEvents to
//       static constexpr const char* Key;        // the blob's name
//       static constexpr const char* ClassName;  // as its traces name it
//       static constexpr const char* LoadFailed; // the level-500 trace of a missing blob
//       // One verdict through the events' first slot.
//       static oxa::result_t CountOne(IEvents& events, bool detected);
//   };
//   namespace wz::test {
//   INSTANTIATE_TYPED_TEST_SUITE_P(Feature, StatisticsComponent, Traits);
//   }
#pragma once

#include "host/core_services.h"
#include "host/host_object.h"
#include "host/tracer.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "storage/persistent_storage.h"
#include "tests/internal/helpers/persisted_statistics/logged_storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace wz::test {

// Remembers the events interface that subscribed and answers as told.
template <class ISubscription, class IEvents>
class FakeEventsSubscription final : public host::HostObject<ISubscription>
{
public:
    oxa::result_t Subscribe(IEvents* events) noexcept override
    {
        // The pointer is kept before the answer is chosen, so a refused call is listed too. No
        // reference is taken here, so the entry can be called through only while the component is
        // alive.
        subscribed.push_back(events);
        return answer;
    }
    oxa::result_t Unsubscribe(IEvents* events) noexcept override
    {
        unsubscribed.push_back(events);
        return answer;
    }

    // One answer serves both calls. Setting it to a failure makes later Subscribe and Unsubscribe
    // calls fail alike, while still recording them.
    oxa::result_t answer = oxa::result::Ok;
    std::vector<IEvents*> subscribed;
    std::vector<IEvents*> unsubscribed;
};

// Keeps the records of exactly this level, not of this level and above, in the order they were
// traced. They are copies, so traces made later do not change a list already taken.
inline std::vector<host::TraceRecord> TracedAt(const host::Tracer& tracer, std::uint32_t level)
{
    std::vector<host::TraceRecord> records;
    for (const host::TraceRecord& record : tracer.Records()) {
        if (record.level == level) {
            records.push_back(record);
        }
    }
    return records;
}

template <class Traits>
class StatisticsComponent : public ::testing::Test
{
protected:
    // The failure that the tests inject into the storage steps and the subscription. The
    // subscription test expects this very value back from the component.
    static constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
    // What a read that fails leaves in the caller's record.
    static constexpr typename Traits::Statistics Unread{0xDEAD, 0xBEEF};

    StatisticsComponent()
    {
        // Both must be published before a test creates a component: creation fails with NotFound
        // when either is absent.
        m_host.locator.Publish<::storage::IPersistentStorage>(&m_storage);
        m_host.locator.Publish<::storage::ISerializer>(&m_serializer);
    }
    // The stand-in storage's blobs are objects of the runtime too: only the host's memory shows
    // that every component went.
    ~StatisticsComponent() override
    {
        // The test body's locals, and with them its component pointers, are gone by now, while
        // m_host is still alive because members are destroyed after this body. A block still live
        // here is therefore one that somebody failed to give back.
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
    }

    // A new component as the host creates it: the creation's code and the component, if any.
    static oxa::result_t Create(host::CoreServices& host,
                                oxa::objptr_t<typename Traits::IStatisticsProvider>& component)
    {
        // The factory pointer is local, so a created component has to live on without it.
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::GetClassObjectFactory<typename Traits::Component>(&host.locator, factory.Receive()),
                  oxa::result::Ok);
        // The code is returned rather than expected to be Ok, because the test of a missing
        // service needs to see the refusal.
        return factory->CreateInstance(&host.locator, Traits::IStatisticsProvider::Iid, component.ReceiveObject());
    }
    // Uses the fixture's own host, where both the storage and the serializer are published.
    oxa::result_t Create(oxa::objptr_t<typename Traits::IStatisticsProvider>& component)
    {
        return Create(m_host, component);
    }
    oxa::objptr_t<typename Traits::IStatisticsProvider> Create()
    {
        // For tests in which creation has to succeed. The pointer returned is the component's only
        // reference, so resetting it destroys the component and runs its save.
        oxa::objptr_t<typename Traits::IStatisticsProvider> component;
        EXPECT_EQ(Create(component), oxa::result::Ok);
        return component;
    }

    static typename Traits::Statistics Read(typename Traits::IStatisticsProvider& component)
    {
        // Starting from Unread exposes a getter that answers Ok without writing: the test would
        // see 0xDEAD and 0xBEEF instead of, say, the zeros it expects from a new component.
        typename Traits::Statistics statistics = Unread;
        EXPECT_EQ(component.GetStatistics(&statistics), oxa::result::Ok);
        return statistics;
    }
    // The pointer returned holds a reference of its own. While a test keeps it, resetting the
    // component pointer does not destroy the component.
    static oxa::objptr_t<typename Traits::IEvents> Events(typename Traits::IStatisticsProvider& component)
    {
        return oxa::query_interface_cast<typename Traits::IEvents>(&component);
    }
    // One verdict a detection, as `detected` says.
    static void Count(typename Traits::IStatisticsProvider& component, const std::vector<bool>& detected)
    {
        // This reference ends with the function. That matters to the callers, which reset their
        // component right afterwards and expect the save to have happened by the next line.
        const auto events = Events(component);
        for (const bool detection : detected) {
            // A failed ASSERT leaves only this function, not the calling test, which goes on with
            // fewer verdicts counted.
            ASSERT_EQ(Traits::CountOne(*events, detection), oxa::result::Ok);
        }
    }

    std::vector<host::TraceRecord> TracedAt(std::uint32_t level) const
    {
        // The qualifier is needed: inside the class the member of the same name hides the free
        // function.
        return test::TracedAt(m_host.tracer, level);
    }
    // The argument carries the rest of the line after the first number's label: "3, detected = 1"
    // gives "...loaded data: checked = 3, detected = 1".
    static std::string Loaded(const std::string& counts)
    {
        return std::string(Traits::ClassName) + "::LoadPersistentData loaded data: checked = " + counts;
    }
    static std::string Saving(const std::string& counts)
    {
        return std::string(Traits::ClassName) + "::SavePersistentData saving data: checked = " + counts + "...";
    }
    static std::string NotChanged()
    {
        return std::string(Traits::ClassName) + "::SavePersistentData saving data: statistics not changed";
    }

    // The order of these members matters. The wrappers write to the log and the blob uses both
    // wrappers, so each comes after what it refers to. The host is last and so is destroyed first,
    // while the objects published in its locator still exist.
    StorageCallLog m_log;
    LoggingStorage m_storage{m_log};
    LoggingSerializer m_serializer{m_log};
    LoggedBlob<typename Traits::Statistics> m_blob{Traits::Key, m_storage, m_serializer};
    host::CoreServices m_host;
};

// The tests below are only patterns over a Traits type; nothing runs until a feature's program
// instantiates them. Members of the fixture need "this->" in them, because the base class depends
// on that type.
TYPED_TEST_SUITE_P(StatisticsComponent);

TYPED_TEST_P(StatisticsComponent, StartsFromZeroWithoutABlobAndSavesWhatItCountedForTheNextStart)
{
    using Statistics = typename TypeParam::Statistics;
    using Call = StorageCall;
    using host::TraceRecord;
    using ::testing::ElementsAre;
    // Creation succeeds although there is no blob; the only sign is the trace at level 500.
    auto component = this->Create();
    EXPECT_EQ(this->Read(*component), (Statistics{0, 0}));
    EXPECT_THAT(this->TracedAt(500), ElementsAre(TraceRecord{500, TypeParam::LoadFailed}));

    // Three verdicts with one detection among them make {3, 1}: the first number counts every
    // verdict, the second only the detections.
    this->Count(*component, {true, false, false});
    EXPECT_EQ(this->Read(*component), (Statistics{3, 1}));
    // Drops the last reference, so the save runs inside this line. The checks of the log, the
    // traces and the blob have to come after it.
    component.Reset();

    // Open is the load, which ends there as nothing is found. The other four are the save: Remove
    // is called even though no blob was stored, and the save still goes on to Commit.
    EXPECT_THAT(this->m_log.Calls(), ElementsAre(Call::Open, Call::Remove, Call::Create, Call::Write, Call::Commit));
    EXPECT_THAT(this->TracedAt(700), ElementsAre(TraceRecord{700, this->Saving("3, detected = 1")}));
    EXPECT_EQ(this->m_blob.Stored(TestFixture::Unread), (Statistics{3, 1}));

    auto next = this->Create();
    EXPECT_EQ(this->Read(*next), (Statistics{3, 1}));
    // Contains rather than ElementsAre, because the tracer still holds the first component's
    // saving trace at the same level.
    EXPECT_THAT(this->TracedAt(700), ::testing::Contains(TraceRecord{700, this->Loaded("3, detected = 1")}));
}

TYPED_TEST_P(StatisticsComponent, WritesNothingWhenNothingWasCounted)
{
    using Statistics = typename TypeParam::Statistics;
    using Call = StorageCall;
    using host::TraceRecord;
    // Has to come before Create, since the stored values are read only while the component is
    // being created.
    this->m_blob.Store({10, 2});

    auto component = this->Create();
    EXPECT_EQ(this->Read(*component), (Statistics{10, 2}));
    component.Reset();

    // Just the load. The test's own Store is not among the calls, and the component's end adds
    // neither a Remove nor a Write.
    EXPECT_THAT(this->m_log.Calls(), ::testing::ElementsAre(Call::Open, Call::Read));
    EXPECT_THAT(this->TracedAt(700), ::testing::ElementsAre(TraceRecord{700, this->Loaded("10, detected = 2")},
                                                            TraceRecord{700, this->NotChanged()}));
}

TYPED_TEST_P(StatisticsComponent, CountsOnFromTheStoredValues)
{
    using Statistics = typename TypeParam::Statistics;
    this->m_blob.Store({10, 2});

    auto component = this->Create();
    // Two more verdicts, one of them a detection, turn {10, 2} into {12, 3}. What is saved is the
    // new total, not the amount added since the load.
    this->Count(*component, {false, true});
    component.Reset();

    EXPECT_EQ(this->m_blob.Stored(TestFixture::Unread), (Statistics{12, 3}));
}

TYPED_TEST_P(StatisticsComponent, AFailedSaveIsTracedAndStopsAtTheFailingStep)
{
    using Call = StorageCall;
    struct Case
    {
        Call failing;
        std::vector<Call> calls;
    };
    // Each case lists the calls up to and including the failing one. With Write failing, for
    // example, Commit must not follow, so a half-written blob is never committed.
    for (const auto& [failing, calls] : {
             Case{Call::Create, {Call::Remove, Call::Create}},
             Case{Call::Write, {Call::Remove, Call::Create, Call::Write}},
             Case{Call::Commit, {Call::Remove, Call::Create, Call::Write, Call::Commit}},
         }) {
        auto component = this->Create();
        // Without a verdict the counters would be unchanged, and the save would be skipped before
        // reaching any of these steps.
        this->Count(*component, {true});
        // Clearing after creation keeps the load's calls out of the comparison, and arming the
        // failure only now keeps it away from the load.
        this->m_log.Clear();
        this->m_log.Fail(failing, TestFixture::HostFailure);
        // The tracer is shared by all the rounds, so errors of earlier rounds remain in it. Only
        // the growth, exactly one, belongs to this round.
        const std::size_t errorsBefore = this->TracedAt(300).size();

        // Resetting a pointer returns no code, so the trace is the only way a failed save can be
        // noticed.
        component.Reset();

        EXPECT_EQ(this->m_log.Calls(), calls) << failing;
        EXPECT_EQ(this->TracedAt(300).size(), errorsBefore + 1) << failing;
        // Answering Ok again disarms the step. Otherwise the round for Write would already stop at
        // Create, which the first round made fail.
        this->m_log.Fail(failing, oxa::result::Ok);
    }
}

TYPED_TEST_P(StatisticsComponent, CannotBeCreatedWithoutTheStorageOrTheSerializerAndTouchesNeither)
{
    for (const bool withStorage : {false, true}) {
        // A fresh host for each round, with its own tracer and allocator, so one error trace and
        // no live blocks can be expected outright. The first round publishes only the serializer,
        // the second only the storage.
        host::CoreServices host;
        if (withStorage) {
            host.locator.Publish<::storage::IPersistentStorage>(&this->m_storage);
        } else {
            host.locator.Publish<::storage::ISerializer>(&this->m_serializer);
        }
        oxa::objptr_t<typename TypeParam::IStatisticsProvider> component;

        EXPECT_EQ(this->Create(host, component), oxa::result::NotFound) << withStorage;

        EXPECT_FALSE(component);
        EXPECT_EQ(test::TracedAt(host.tracer, 300).size(), 1U) << withStorage;
        // The wrappers write to the fixture's log, so any use of the one service that was found
        // would show here.
        EXPECT_THAT(this->m_log.Calls(), ::testing::IsEmpty());
        // The refused component must be freed as well, although the caller never received a
        // pointer to it.
        EXPECT_EQ(host.allocator.LiveBlocks(), 0U);
    }
}

TYPED_TEST_P(StatisticsComponent, SubscribesItsOwnEventsToTheSubscriptionItIsGiven)
{
    using Statistics = typename TypeParam::Statistics;
    auto component = this->Create();
    const auto control = oxa::query_interface_cast<typename TypeParam::IEventsControl>(component.Get());
    // Declared after the component and so destroyed before it: a reference kept by the component
    // would outlive this object.
    FakeEventsSubscription<typename TypeParam::ISubscription, typename TypeParam::IEvents> subscription;

    ASSERT_EQ(control->Subscribe(&subscription), oxa::result::Ok);
    ASSERT_EQ(subscription.subscribed.size(), 1U);
    // The address must be the one that QueryInterface gives for the events, and a verdict sent
    // through it must reach this component's counters.
    EXPECT_EQ(subscription.subscribed[0], this->Events(*component).Get());
    EXPECT_EQ(TypeParam::CountOne(*subscription.subscribed[0], true), oxa::result::Ok);
    EXPECT_EQ(this->Read(*component), (Statistics{1, 1}));
    EXPECT_EQ(control->Unsubscribe(&subscription), oxa::result::Ok);
    EXPECT_EQ(subscription.unsubscribed, subscription.subscribed);

    subscription.answer = TestFixture::HostFailure;
    EXPECT_EQ(control->Subscribe(&subscription), TestFixture::HostFailure);
    EXPECT_EQ(control->Unsubscribe(&subscription), TestFixture::HostFailure);
    // Two subscriptions and two removals have been recorded by now, refused ones included. The
    // total must still be 4 after the calls with null, which are answered without reaching any
    // subscription.
    const std::size_t calls = subscription.subscribed.size() + subscription.unsubscribed.size();
    EXPECT_EQ(control->Subscribe(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(control->Unsubscribe(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(subscription.subscribed.size() + subscription.unsubscribed.size(), calls);
    // Checked while the component is alive: it does not hold on to the subscription between calls.
    EXPECT_EQ(subscription.References(), 0);
}

TYPED_TEST_P(StatisticsComponent, RefusesANullOutPointer)
{
    // The null pointer is answered with a result code; nothing may escape the call as an
    // exception.
    auto component = this->Create();
    EXPECT_EQ(component->GetStatistics(nullptr), oxa::result::UnknownException);
}

TYPED_TEST_P(StatisticsComponent, AnswersItsThreeInterfaces)
{
    auto component = this->Create();
    const auto events = this->Events(*component);
    const auto control = oxa::query_interface_cast<typename TypeParam::IEventsControl>(component.Get());
    struct Case
    {
        oxa::iid_t iid;
        void* expected;
    };
    // Interface id 0 must give the same pointer as the events interface. The addresses are
    // compared as they are, because one object's interfaces may lie at different addresses.
    for (const auto& [iid, expected] : {Case{0, events.Get()}, Case{TypeParam::IEvents::Iid, events.Get()},
                                        Case{TypeParam::IEventsControl::Iid, control.Get()},
                                        Case{TypeParam::IStatisticsProvider::Iid, component.Get()}}) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(component->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(static_cast<void*>(found.Get()), expected) << iid;
    }
    // Starts as a non-null value, so that the null seen below proves that a refused query clears
    // the caller's pointer.
    void* other = &component;
    EXPECT_EQ(component->QueryInterface(TypeParam::ISubscription::Iid, &other), oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);
}

TYPED_TEST_P(StatisticsComponent, CountsEveryVerdictOfThreadsThatReportAtOnce)
{
    using Statistics = typename TypeParam::Statistics;
    auto component = this->Create();
    const auto events = this->Events(*component);
    constexpr std::uint32_t Threads = 4;
    constexpr std::uint32_t PerThread = 1000;
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (std::uint32_t thread = 0; thread < Threads; ++thread) {
        threads.emplace_back([&] {
            for (std::uint32_t verdict = 0; verdict < PerThread; ++verdict) {
                // The code is dropped because the final sum tells enough: a verdict that failed or
                // was lost in a race makes it too small.
                static_cast<void>(TypeParam::CountOne(*events, verdict % 2 == 0));
            }
        });
    }
    // Every thread must be finished before the counters are read, and before the locals that the
    // lambdas refer to go away.
    for (std::thread& thread : threads) {
        thread.join();
    }

    // 4 threads of 1000 verdicts make 4000 checked. Even numbers are detections, 500 for each
    // thread, which makes 2000.
    EXPECT_EQ(this->Read(*component), (Statistics{Threads * PerThread, Threads * PerThread / 2}));
}

// Each test defined above has to be named here as well; gtest reports an error for one that is
// left out.
REGISTER_TYPED_TEST_SUITE_P(StatisticsComponent, StartsFromZeroWithoutABlobAndSavesWhatItCountedForTheNextStart,
                            WritesNothingWhenNothingWasCounted, CountsOnFromTheStoredValues,
                            AFailedSaveIsTracedAndStopsAtTheFailingStep,
                            CannotBeCreatedWithoutTheStorageOrTheSerializerAndTouchesNeither,
                            SubscribesItsOwnEventsToTheSubscriptionItIsGiven, RefusesANullOutPointer,
                            AnswersItsThreeInterfaces, CountsEveryVerdictOfThreadsThatReportAtOnce);

} // namespace wz::test
