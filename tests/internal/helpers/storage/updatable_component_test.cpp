/*
 * Tests the component that replaces a running service with one built from new storage content, the
 * holder that hands the service out, and the subscriber that links the component to storage
 * events. A service here carries the version line it read, so a test can tell by that text which
 * storage it came from. VerifyStorage builds a candidate through the factory, ChangesCommited
 * passes it to the shared holder, and Current() reads what a caller of the holder gets. Events
 * come from direct calls, from the host's Update, or through a recorded subscription. Trace
 * records and counts of live blocks show the steps and the clean-up.
 */
#include "host/core_services.h"
#include "host/folder_data_storage.h"
#include "internal/helpers/storage/data_storage_reader.h"
#include "internal/helpers/storage/io_string_reader.h"
#include "internal/helpers/storage/scoped_data_storage_subscriber.h"
#include "internal/helpers/storage/service_object_holder.h"
#include "internal/helpers/storage/updatable_component.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "storage/data_storage.h"
#include "storage_test_host.h"
#include "tests/support/latch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace wz::tests {

// The service of these tests: the version that its storage held when it was built.
struct IVersionService : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7E570001;

    // The reference leads into the service object, so a caller must hold the service for as long
    // as it uses the text.
    virtual const std::string& Version() const noexcept = 0;
};

} // namespace wz::tests

namespace {

namespace fs = std::filesystem;
using oxa::trace_level::Detail;
using oxa::trace_level::Error;
using oxa::trace_level::Info;
using oxa::trace_level::Warning;
using wz::host::TraceRecord;
using wz::tests::ComponentName;
using wz::tests::ComponentPath;
using wz::tests::IVersionService;
using Factory = wz::updatable_component::IServiceObjectFactory<IVersionService>;
using Holder = wz::updatable_component::ServiceObjectHolder<IVersionService>;
using Component = wz::updatable_component::UpdatableComponent<IVersionService>;

// The tests compare whole trace texts, so these two prefixes must match the printed class names to
// the letter, including the word `struct` before the template argument.
constexpr std::string_view ComponentClass =
    "wz::updatable_component::UpdatableComponent<struct wz::tests::IVersionService>::";
constexpr std::string_view HolderClass =
    "wz::updatable_component::ServiceObjectHolder<struct wz::tests::IVersionService>::";

// The name that traces give the component's or the holder's `method`.
std::string ComponentMethod(std::string_view method)
{
    return std::string(ComponentClass).append(method);
}
std::string HolderMethod(std::string_view method)
{
    return std::string(HolderClass).append(method);
}

// Its one field is const, so a service never changes after construction; a new version means a new
// object, and threads may read one without a lock.
class VersionService : public IVersionService, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IVersionService>;

    explicit VersionService(std::string version) : m_version(std::move(version))
    {}

    const std::string& Version() const noexcept override
    {
        return m_version;
    }

private:
    const std::string m_version;
};

// Builds a service from the first line of the storage's "version.txt"; a storage without one
// fails the build.
class VersionFactory final : public Factory
{
public:
    explicit VersionFactory(oxa::IServiceLocator* locator) : m_locator(locator)
    {}

    oxa::objptr_t<IVersionService> CreateServiceObject(storage::IDataStorage* storage) override
    {
        // Counted before the storage is opened, so a failed build counts too: one attempt without
        // the file and one with it give 2.
        ++builds;
        const auto io = wz::data_storage_reader::OpenFileFromStorage(m_locator, storage, u"", u"version.txt");
        wz::helpers::IoStringReader reader(io.Get());
        oxa::string8_t version;
        reader.ReadLine(version);
        // Runs after the file was read and before the object exists, so a test can stop a build
        // halfway. An unset function is skipped.
        if (duringBuild) {
            duringBuild();
        }
        // The second way for a build to yield nothing: an empty pointer instead of an exception.
        // It still counts in `builds`.
        if (answerNothing) {
            return {};
        }
        return oxa::CreateObject<IVersionService, VersionService>(nullptr, std::string(version.view()));
    }

    // Atomic because a build runs on whatever thread delivers the storage event, which in the last
    // test is not the test's own.
    std::atomic<int> builds{0};
    std::function<void()> duringBuild;
    bool answerNothing = false;

private:
    // Not owned: the host behind it must outlive the factory, which the fixture ensures by
    // declaring its host first.
    oxa::IServiceLocator* m_locator;
};

// Counts the events it receives.
class CountingEvents final : public wz::host::HostObject<storage::IDataStorageEvents>
{
public:
    // Neither event looks at the storage, so tests may pass null here and still see the event
    // counted.
    oxa::result_t VerifyStorage(storage::IDataStorage* /*storage*/) noexcept override
    {
        ++events;
        return oxa::result::Ok;
    }
    oxa::result_t ChangesCommited(storage::IDataStorage* /*storage*/) noexcept override
    {
        ++events;
        return oxa::result::Ok;
    }

    int events = 0;
};

// A subscription service that keeps what was subscribed, as a host may keep it for a while, and
// can refuse or deliver an event at once.
class RecordingSubscription final : public wz::host::HostObject<storage::IDataStorageSubscription>
{
public:
    // Keeps path and events before it answers, so the pointer stays available even when
    // `subscribeResult` is a refusal; a test uses that to send events to a refused subscriber.
    oxa::result_t Subscribe(const oxa::string16_t& path, storage::IDataStorageEvents* events) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            subscribedPath = path;
            subscribed = events;
            // Runs while Subscribe is still on the stack, so the event arrives before the
            // subscriber has its answer.
            if (duringSubscribe) {
                duringSubscribe(*events);
            }
            return subscribeResult;
        });
    }
    // Leaves `subscribed` as it is, so a test can go on sending events after the subscription has
    // ended.
    oxa::result_t Unsubscribe(const oxa::string16_t& path, storage::IDataStorageEvents* events) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            unsubscribedPath = path;
            unsubscribed = events;
            return unsubscribeResult;
        });
    }

    oxa::objptr_t<storage::IDataStorageEvents> subscribed;
    oxa::string16_t subscribedPath;
    // A plain pointer that keeps nothing alive and serves only for comparison with the subscribed
    // one; `subscribed` is the counted reference.
    storage::IDataStorageEvents* unsubscribed = nullptr;
    oxa::string16_t unsubscribedPath;
    oxa::result_t subscribeResult = oxa::result::Ok;
    oxa::result_t unsubscribeResult = oxa::result::Ok;
    std::function<void(storage::IDataStorageEvents&)> duringSubscribe;
};

class UpdatableComponentTest : public ::testing::Test
{
protected:
    explicit UpdatableComponentTest(storage::IDataStorageSubscription* served = nullptr) : m_host(served)
    {
        // Must be there before the first GetService(), which reads it. The line "1\n" arrives as
        // version "1", because ReadLine leaves the line end out.
        m_host.WriteComponentFile("version.txt", "1\n");
        m_holder->Configure(ComponentName, m_factory);
    }

    // A folder of new storage content whose version is `version`, or without a version file for "".
    fs::path Content(const std::string& version) const
    {
        // Version "2" gives the folder content2 with the line "2" in its version.txt. A repeated
        // call for the same version reuses the folder, since create_directories accepts an
        // existing one.
        const fs::path folder = m_host.folder.Path() / ("content" + version);
        fs::create_directories(folder);
        if (!version.empty()) {
            m_host.folder.Write(folder.filename() / "version.txt", version + "\n");
        }
        return folder;
    }
    // Makes a storage object on every call, so a test that calls it once for the verification and
    // again for the commit passes two objects over the same folder.
    oxa::objptr_t<storage::IDataStorage> Storage(const std::string& version) const
    {
        return wz::host::CreateFolderDataStorage(Content(version));
    }

    // Initializes and subscribes the component but builds no service: `builds` stays 0 until an
    // event arrives or the holder is asked.
    oxa::objptr_t<Component> Create()
    {
        return wz::updatable_component::CreateUpdatableComponent<IVersionService>(m_host.Locator(), m_factory, m_holder,
                                                                                  ComponentName);
    }

    // Returns a copy, because the pointer from GetService() is a temporary that goes at the end of
    // the statement. If the holder has no service yet, this call builds one and so raises
    // `builds`.
    std::string Current()
    {
        return m_holder->GetService()->Version();
    }

    // The records of the traces that start with `prefix`.
    std::vector<TraceRecord> TracesOf(const std::string& prefix) const
    {
        std::vector<TraceRecord> found;
        for (const TraceRecord& record : m_host.fake.tracer.Records()) {
            if (record.text.starts_with(prefix)) {
                found.push_back(record);
            }
        }
        return found;
    }

    // The order of these three matters: factory and holder take the locator, and the holder also
    // the tracer, from the host, so it is built first and destroyed last.
    wz::tests::StorageHost m_host;
    std::shared_ptr<VersionFactory> m_factory = std::make_shared<VersionFactory>(m_host.Locator());
    std::shared_ptr<Holder> m_holder = std::make_shared<Holder>(m_host.Locator(), &m_host.fake.tracer);
};

TEST_F(UpdatableComponentTest, TheHolderBuildsTheFirstServiceFromTheComponentStorageOnce)
{
    const auto first = m_holder->GetService();

    ASSERT_TRUE(first);
    EXPECT_EQ(first->Version(), "1");
    // Compares the pointers, not the versions: the second call must give the same object.
    EXPECT_EQ(m_holder->GetService(), first);
    EXPECT_EQ(m_factory->builds, 1);
    const std::string name = HolderMethod("GetService");
    // The list is complete although GetService() ran twice, so the second call traces nothing.
    EXPECT_EQ(TracesOf(name),
              (std::vector<TraceRecord>{{Detail, name + " component name = heuristic, opening storage.."},
                                        {Detail, name + " component storage path = components/heuristic"}}));
}

TEST_F(UpdatableComponentTest, AFailedFirstBuildPropagatesAndTheNextCallTriesAgain)
{
    fs::remove(m_host.folder.Path() / "root" / "components" / "heuristic" / "version.txt");
    try {
        m_holder->GetService();
        ADD_FAILURE() << "built without a version";
    } catch (const oxa::ResultCodeException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
    }

    m_host.WriteComponentFile("version.txt", "1\n");
    EXPECT_EQ(Current(), "1");
    // The failed attempt and the successful one. The failure left nothing behind that would stop
    // the second.
    EXPECT_EQ(m_factory->builds, 2);
}

TEST_F(UpdatableComponentTest, ReconfiguringTheHolderKeepsItsService)
{
    Holder holder(m_host.Locator(), nullptr);
    EXPECT_FALSE(holder.IsConfigured());
    // The missing configuration is what fails here, not the null tracer: the same holder builds a
    // service once Configure() has run.
    EXPECT_THROW(holder.GetService(), oxa::CheckFailedException) << "no component name yet";

    holder.Configure(ComponentName, m_factory);
    EXPECT_TRUE(holder.IsConfigured());
    const auto first = holder.GetService();
    const auto other = std::make_shared<VersionFactory>(m_host.Locator());
    holder.Configure(u"other", other);
    EXPECT_EQ(holder.GetService(), first);
    // The new factory is not even asked, since a service that is already there wins over a later
    // configuration.
    EXPECT_EQ(other->builds, 0);
    EXPECT_THROW(holder.Configure(ComponentName, nullptr), oxa::CheckFailedException);
    // The null locator is the refused argument; a null tracer alone was accepted at the top of
    // this test.
    EXPECT_THROW(Holder(nullptr, nullptr), oxa::CheckFailedException);
}

TEST_F(UpdatableComponentTest, SetServiceLeavesTheOldObjectToThoseWhoHoldIt)
{
    const auto first = m_holder->GetService();
    const auto second = oxa::CreateObject<IVersionService, VersionService>(nullptr, std::string("2"));

    m_holder->SetService(second);

    EXPECT_EQ(m_holder->GetService(), second);
    // `first` still holds its reference, so the replaced service stays usable until its last
    // holder lets go.
    EXPECT_EQ(first->Version(), "1");
}

TEST_F(UpdatableComponentTest, InitializeKeepsItsPartsThenSubscribes)
{
    const auto component = Create();

    const std::string name = ComponentMethod("Initialize");
    // The comparison covers order and number of records: the storage is opened before the
    // subscription is made, so a missing or additional trace also fails the test.
    EXPECT_EQ(TracesOf(name), (std::vector<TraceRecord>{
                                  {Info, name},
                                  {Detail, name + " component name = heuristic, opening storage.."},
                                  {Detail, name + " component storage path = components/heuristic"},
                                  {Detail, name + " subscribing to storage content change.."},
                                  {Detail, name + " subscription succeeded"},
                                  {Info, name + " succeeded"},
                              }));
}

TEST_F(UpdatableComponentTest, TheCommitHandsTheVerifiedServiceToTheHolder)
{
    const auto component = Create();
    // Makes the holder build version "1" now, so that the checks below see a real replacement and
    // not a first build.
    EXPECT_EQ(Current(), "1");
    const auto storage = Storage("2");

    EXPECT_EQ(component->VerifyStorage(storage.Get()), oxa::result::Ok);
    EXPECT_EQ(Current(), "1") << "not before the commit";
    EXPECT_EQ(component->ChangesCommited(storage.Get()), oxa::result::Ok);
    EXPECT_EQ(Current(), "2");

    const std::string verify = ComponentMethod("VerifyStorage");
    const std::string commit = ComponentMethod("ChangesCommited");
    EXPECT_EQ(TracesOf(verify),
              (std::vector<TraceRecord>{
                  {Info, verify}, {Detail, verify + " creating new service object.."}, {Info, verify + " succeeded"}}));
    EXPECT_EQ(TracesOf(commit), (std::vector<TraceRecord>{{Info, commit}, {Info, commit + " succeeded"}}));
}

TEST_F(UpdatableComponentTest, AFailedVerificationLeavesTheOldServiceInUse)
{
    const auto component = Create();
    EXPECT_EQ(Current(), "1");
    // Leaves a good candidate waiting, so the failure that follows has something to drop.
    EXPECT_EQ(component->VerifyStorage(Storage("2").Get()), oxa::result::Ok);

    EXPECT_EQ(component->VerifyStorage(Storage("").Get()), oxa::result::NotFound)
        << "the build fails; the object of the verification before is dropped first";
    const auto errors = m_host.fake.tracer.Records();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const TraceRecord& record) {
        return record.level == Error && record.text.starts_with("ResultCodeException");
    })) << "the exception itself, with no prefix";

    // The commit succeeds with a warning and changes nothing. Had the candidate "2" survived the
    // failed verification, the holder would now give "2".
    EXPECT_EQ(component->ChangesCommited(Storage("").Get()), oxa::result::Ok);
    EXPECT_EQ(Current(), "1");
    const std::string commit = ComponentMethod("ChangesCommited");
    EXPECT_EQ(TracesOf(commit),
              (std::vector<TraceRecord>{
                  {Info, commit}, {Warning, commit + " m_readyToUseInstance is null"}, {Info, commit + " succeeded"}}));
}

TEST_F(UpdatableComponentTest, AFactoryWithoutAnObjectFailsTheVerification)
{
    const auto component = Create();
    ASSERT_EQ(Current(), "1");
    m_factory->answerNothing = true;

    // The factory threw nothing, so the component itself must treat the empty pointer as a
    // failure; otherwise the commit could put an empty service into the holder.
    EXPECT_EQ(component->VerifyStorage(Storage("2").Get()), oxa::result::UnknownException);
    EXPECT_EQ(component->ChangesCommited(Storage("2").Get()), oxa::result::Ok);
    EXPECT_EQ(Current(), "1");
}

TEST_F(UpdatableComponentTest, TwoVerificationsBeforeOneCommitHandOverTheSecond)
{
    const auto component = Create();

    EXPECT_EQ(component->VerifyStorage(Storage("2").Get()), oxa::result::Ok);
    // Replaces the waiting candidate "2", which never reaches the holder.
    EXPECT_EQ(component->VerifyStorage(Storage("3").Get()), oxa::result::Ok);
    EXPECT_EQ(component->ChangesCommited(Storage("3").Get()), oxa::result::Ok);

    EXPECT_EQ(Current(), "3");
    // The first commit took the candidate, so this one finds none and the holder keeps "3".
    EXPECT_EQ(component->ChangesCommited(Storage("3").Get()), oxa::result::Ok) << "nothing waits any more";
    EXPECT_EQ(Current(), "3");
}

TEST_F(UpdatableComponentTest, NullStoragesAreRefused)
{
    const auto component = Create();

    EXPECT_EQ(component->VerifyStorage(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(component->ChangesCommited(nullptr), oxa::result::UnknownException);
    // The null checks come before the factory is called, and creating the component builds nothing
    // either.
    EXPECT_EQ(m_factory->builds, 0);
}

TEST_F(UpdatableComponentTest, TheHostsUpdateReplacesTheServiceOnlyWhenVerified)
{
    const auto component = Create();
    EXPECT_EQ(Current(), "1");

    EXPECT_EQ(m_host.subscription->Update(ComponentPath, Content("")), oxa::result::NotFound);
    EXPECT_EQ(Current(), "1");
    EXPECT_TRUE(TracesOf(ComponentMethod("ChangesCommited")).empty()) << "a failed update is not committed";
    // One build by the holder for "1" and one failed build during the update.
    EXPECT_EQ(m_factory->builds, 2);

    EXPECT_EQ(m_host.subscription->Update(ComponentPath, Content("2")), oxa::result::Ok);
    EXPECT_EQ(Current(), "2");
    // A new holder has no service to reuse, so it must read the component's storage. This shows
    // that the update replaced the files and not just the object in `m_holder`.
    const auto holderOnly = std::make_shared<Holder>(m_host.Locator(), nullptr);
    holderOnly->Configure(ComponentName, m_factory);
    EXPECT_EQ(holderOnly->GetService()->Version(), "2") << "the storage itself holds the new content";
}

TEST_F(UpdatableComponentTest, CreationChecksItsArgumentsAndLeavesNothingBehind)
{
    const std::function<void()> calls[] = {
        [&] {
            wz::updatable_component::CreateUpdatableComponent<IVersionService>(nullptr, m_factory, m_holder,
                                                                               ComponentName);
        },
        [&] {
            wz::updatable_component::CreateUpdatableComponent<IVersionService>(m_host.Locator(), nullptr, m_holder,
                                                                               ComponentName);
        },
        [&] {
            wz::updatable_component::CreateUpdatableComponent<IVersionService>(m_host.Locator(), m_factory, nullptr,
                                                                               ComponentName);
        },
        [&] {
            wz::updatable_component::CreateUpdatableComponent<IVersionService>(m_host.Locator(), m_factory, m_holder,
                                                                               u"");
        },
    };
    for (std::size_t index = 0; index < std::size(calls); ++index) {
        EXPECT_THROW(calls[index](), oxa::CheckFailedException) << "call " << index;
    }
    // A creation that throws must give back the blocks it had taken from the host's allocator.
    EXPECT_EQ(m_host.fake.allocator.LiveBlocks(), 0U);
    // An update that meets no subscriber succeeds. A subscription left over from a failed creation
    // would show as a build.
    EXPECT_EQ(m_host.subscription->Update(ComponentPath, Content("2")), oxa::result::Ok);
    EXPECT_EQ(m_factory->builds, 0) << "nobody is subscribed";
}

TEST_F(UpdatableComponentTest, TheLastReleaseEndsTheSubscriptionAndFreesTheComponent)
{
    // Taken before the component exists, so the comparison below reveals a tracer reference that
    // the component failed to release.
    const auto tracerReferences = m_host.fake.tracer.References();
    auto component = Create();
    EXPECT_GT(m_host.fake.allocator.LiveBlocks(), 0U);

    component.Reset();

    EXPECT_EQ(m_host.fake.allocator.LiveBlocks(), 0U);
    EXPECT_EQ(m_host.fake.tracer.References(), tracerReferences);
    EXPECT_EQ(m_host.subscription->Update(ComponentPath, Content("2")), oxa::result::Ok);
    EXPECT_EQ(m_factory->builds, 0);
}

// The recording subscription is made before the host that serves it.
struct WithRecordingSubscription
{
    RecordingSubscription recording;
};

class UpdatableComponentWithRecordedSubscription : protected WithRecordingSubscription, public UpdatableComponentTest
{
protected:
    // The address is valid here because bases are constructed in the order of their declaration,
    // so `recording` already exists. It is also destroyed after the host.
    UpdatableComponentWithRecordedSubscription() : UpdatableComponentTest(&recording)
    {}
    ~UpdatableComponentWithRecordedSubscription() override
    {
        // The proxy that the recording kept holds services of the host, which goes first.
        recording.subscribed.Reset();
    }
};

TEST_F(UpdatableComponentWithRecordedSubscription, ALateEventFindsNoTargetAndBuildsNothing)
{
    auto component = Create();
    // A reference of its own, as a host might keep one while it delivers an event.
    const auto proxy = recording.subscribed;
    ASSERT_TRUE(proxy);
    EXPECT_EQ(recording.subscribedPath, ComponentPath);

    component.Reset();

    EXPECT_EQ(recording.unsubscribed, proxy.Get());
    EXPECT_EQ(recording.unsubscribedPath, ComponentPath);
    // The proxy outlives its target and answers Ok without forwarding, so a late event is no error
    // for the host and `builds` stays 0.
    EXPECT_EQ(proxy->VerifyStorage(Storage("2").Get()), oxa::result::Ok);
    EXPECT_EQ(proxy->ChangesCommited(Storage("2").Get()), oxa::result::Ok);
    EXPECT_EQ(m_factory->builds, 0);
}

TEST_F(UpdatableComponentWithRecordedSubscription, AnEventAsSoonAsTheSubscriptionStandsFindsTheComponentReady)
{
    const auto storage = Storage("2");
    // Starts with a value other than Ok, so the test also fails if the event is never delivered.
    oxa::result_t verified = oxa::result::Unexpected;
    // Called from inside Create(), so the component must have its factory and holder in place
    // before it subscribes.
    recording.duringSubscribe = [&](storage::IDataStorageEvents& events) {
        verified = events.VerifyStorage(storage.Get());
    };

    const auto component = Create();

    EXPECT_EQ(verified, oxa::result::Ok);
    // The only build so far is the one by the early event, since the holder has not been asked for
    // a service yet. Its candidate waits for the commit below.
    EXPECT_EQ(m_factory->builds, 1);
    EXPECT_EQ(recording.subscribed->ChangesCommited(storage.Get()), oxa::result::Ok);
    EXPECT_EQ(Current(), "2");
}

TEST_F(UpdatableComponentWithRecordedSubscription, TheSubscriberEndsItsProxyWhateverTheHostAnswers)
{
    CountingEvents sink;
    {
        // Makes the unsubscription fail when the subscriber goes out of scope. A destructor cannot
        // report that to its caller, so the failure appears only as a trace.
        recording.unsubscribeResult = oxa::result::NotFound;
        const wz::ScopedDataStorageSubscriber subscriber(m_host.Locator(), ComponentPath, &sink);
        // `recording.subscribed` is the subscriber's proxy, not the sink itself; the proxy passes
        // the event on.
        EXPECT_EQ(recording.subscribed->VerifyStorage(nullptr), oxa::result::Ok);
        EXPECT_EQ(sink.events, 1) << "forwarded while subscribed";
    }
    // The proxy must be cut from the sink even though the host refused to unsubscribe, or a host
    // that keeps the proxy could reach an object that is gone.
    EXPECT_EQ(recording.subscribed->VerifyStorage(nullptr), oxa::result::Ok);
    EXPECT_EQ(sink.events, 1);
    // The trace prints the result code as a signed decimal number; this one is
    // oxa::result::NotFound.
    EXPECT_EQ(m_host.fake.tracer.Records().back(),
              (TraceRecord{Error, "wz::ScopedDataStorageSubscriber::~ScopedDataStorageSubscriber "
                                  "m_subscription->Unsubscribe failed, res = -2147483572"}));

    // The constructor throws, so the subscriber's destructor never runs and the constructor must
    // cut the proxy itself.
    recording.subscribeResult = oxa::result::AccessDenied;
    try {
        const wz::ScopedDataStorageSubscriber refused(m_host.Locator(), ComponentPath, &sink);
        ADD_FAILURE() << "subscribed although refused";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::AccessDenied);
    }
    EXPECT_EQ(recording.subscribed->ChangesCommited(nullptr), oxa::result::Ok);
    EXPECT_EQ(sink.events, 1) << "a refused proxy reaches nothing";

    EXPECT_THROW(wz::ScopedDataStorageSubscriber(nullptr, ComponentPath, &sink), oxa::CheckFailedException);
    EXPECT_THROW(wz::ScopedDataStorageSubscriber(m_host.Locator(), ComponentPath, nullptr), oxa::CheckFailedException);
    m_host.fake.locator.Fail(storage::IDataStorageSubscription::Iid, oxa::result::NotFound);
    EXPECT_THROW(wz::ScopedDataStorageSubscriber(m_host.Locator(), ComponentPath, &sink), oxa::GetInterfaceException);
    // Neither the proxies still recorded nor the failed constructions keep a reference to the
    // sink.
    EXPECT_EQ(sink.References(), 0);
}

// A storage event on one thread while the last reference to the component goes on another: the
// event either completes against the whole component or finds no target.
TEST_F(UpdatableComponentTest, AStorageEventAgainstTheComponentsDestruction)
{
    constexpr int Rounds = 20;
    for (int round = 0; round < Rounds; ++round) {
        auto component = Create();
        // Every other round starts the release only once the event is inside the build, so that
        // the two meet there; the others let them run freely.
        const bool held = round % 2 == 0;
        wz::test::Latch building(1);
        wz::test::Latch releasing(1);
        // Captures this round's latches by reference, so it is replaced before the thread starts.
        // Create() may run earlier because it builds nothing and so never calls the function of
        // the round before.
        m_factory->duringBuild = [&] {
            if (held) {
                building.count_down();
                releasing.wait();
            }
        };
        const fs::path content = Content(std::to_string(round));

        oxa::result_t updated = oxa::result::Unexpected;
        std::thread host([&] { updated = m_host.subscription->Update(ComponentPath, content); });
        if (held) {
            // Waiting first ensures that the event has found its target. `releasing` is counted
            // down before Reset(), because a release that waits for the running event would
            // otherwise never return.
            building.wait();
            releasing.count_down();
        }
        component.Reset();
        // Joined before the checks: `updated` is written by that thread, and the running event may
        // still hold the last blocks until it ends.
        host.join();

        EXPECT_EQ(updated, oxa::result::Ok) << "round " << round;
        EXPECT_EQ(m_host.fake.allocator.LiveBlocks(), 0U) << "round " << round;
    }
}

} // namespace
