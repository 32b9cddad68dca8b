// Cloud lookups through the built module, as a host sets them up: the statistics client made by
// class ID with the sample data's zones and published, a reputation analyzer factory made by class
// ID, and the stand-in URL-information service over the sample cloud table. At the end the host
// lets everything go and the module can unload.
#include "app_core/environment.h"
#include "app_core/service_manager/storage_update.h"
#include "host/core_services.h"
#include "host/data_tree_reader.h"
#include "host/environment.h"
#include "host/folder_data_storage.h"
#include "host/host_object.h"
#include "host/module.h"
#include "host/statistics_sender.h"
#include "host/unpacker.h"
#include "host/url_info_service.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "oxa/objptr.h"
#include "storage/data_storage.h"
#include "storage/data_tree.h"
#include "webnetstat/web_net_stat.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using wz::url_reputation::AnalyzerMode;
using wz::url_reputation::BatchRequest;
namespace reputation = wz::url_reputation::reputation;

// The path is built on the first call and kept for the whole run, so the returned reference stays
// valid for each fixture that uses it.
const std::filesystem::path& DataFolder()
{
    static const std::filesystem::path Folder = WZ_HOST_DATA_PATH;
    return Folder;
}

// Tests compare this with a whole response through operator==, so it has to match the sample cloud
// table's entry for malware.example.com.
reputation::Response BadMalware()
{
    reputation::Response response;
    response.verdict = reputation::Verdict::Bad;
    response.threats.push_back(reputation::ThreatType::Malware);
    response.isValid = true;
    return response;
}

// A valid answer without an opinion. It differs from a cache miss, which also returns Ok but
// leaves isValid false.
reputation::Response Unknown()
{
    reputation::Response response;
    response.verdict = reputation::Verdict::Unknown;
    response.isValid = true;
    return response;
}

// Keeps what each request ended with, and the thread it heard it on.
class Notifier final : public wz::host::HostObject<reputation::IResponseNotifier>
{
public:
    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    // The request lets its notifier go on the cloud's thread, after the end was heard.
    ~Notifier()
    {
        // The wait stands in the destructor body because members are destroyed only after it, so a
        // release that comes late still finds a complete object.
        WaitUntilUnreferenced();
    }

    // How a request ended is read from two fields: an answer has responses, a cancellation has the
    // flag set, and a failure has neither. An answer to an empty batch would look the same as a
    // failure.
    struct End
    {
        std::vector<reputation::Response> responses;
        bool cancelled = false;
        std::thread::id thread;
    };

    oxa::result_t OnResponseReceived(const reputation::Response& response) noexcept override
    {
        return Hear({{response}, false, std::this_thread::get_id()});
    }
    oxa::result_t OnBatchResponseReceived(const oxa::types::vector_t<reputation::Response>& responses) noexcept override
    {
        return Hear({{responses.begin(), responses.end()}, false, std::this_thread::get_id()});
    }
    oxa::result_t OnRequestCancelled() noexcept override
    {
        return Hear({{}, true, std::this_thread::get_id()});
    }
    // The code is dropped, but the end still counts. A test that expected an answer therefore
    // wakes up and fails on its comparison of responses instead of waiting on.
    oxa::result_t OnRequestFailed(oxa::result_t /*code*/) noexcept override
    {
        return Hear({{}, false, std::this_thread::get_id()});
    }

    // Waits until `count` ends were heard.
    std::vector<End> WaitFor(std::size_t count)
    {
        // The predicate is tested before sleeping, so ends heard before this call count too. The
        // result is a copy taken under the lock and may hold more than `count` ends, which is why
        // callers check its size.
        std::unique_lock lock(m_mutex);
        m_heard.wait(lock, [&] { return m_ends.size() >= count; });
        return m_ends;
    }

private:
    // The callbacks build their End before calling here, so the thread ID is that of the caller.
    // Notifying with the lock still held means a waiter cannot return from WaitFor until the
    // notification has been made.
    oxa::result_t Hear(End end) noexcept
    {
        const std::lock_guard lock(m_mutex);
        m_ends.push_back(std::move(end));
        m_heard.notify_all();
        return oxa::result::Ok;
    }

    std::mutex m_mutex;
    std::condition_variable m_heard;
    std::vector<End> m_ends;
};

// Goes through the module's class factory in two steps: the factory for the class ID, then an
// instance asked for as I. EXPECT does not stop the test, so on failure the result is an empty
// pointer that the caller has to check before use.
template <class I>
oxa::objptr_t<I> Create(const wz::host::Module& module, oxa::IServiceLocator* locator, oxa::clsid_t classId)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(module.GetObjectFactory(locator, classId, factory.Receive()), oxa::result::Ok);
    oxa::objptr_t<I> object;
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(locator, I::Iid, object.ReceiveObject()), oxa::result::Ok);
    }
    return object;
}

// Asks an existing object for another of its interfaces. `object` is dereferenced unchecked, so it
// must not be null.
template <class I>
oxa::objptr_t<I> Query(oxa::IObject* object)
{
    oxa::objptr_t<I> found;
    EXPECT_EQ(object->QueryInterface(I::Iid, found.ReceiveObject()), oxa::result::Ok);
    return found;
}

class CloudLookup : public ::testing::Test
{
protected:
    // The host's services are published before the first module object is created with the
    // locator, and the statistics client is configured and published before the analyzer factory
    // is made. If an ASSERT fails here, GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        m_core = std::make_unique<wz::host::CoreServices>();
        auto& locator = m_core->locator;
        locator.Publish<app_core::IUrlTextNormalizer>(&m_textNormalizer);
        locator.Publish<app_core::IUrlNormalizationService>(&m_normalizationService);
        m_statistics.PublishIn(locator);
        locator.Publish<app_core::IEnvironment>(m_environment.Get());
        locator.Publish<storage::IUnpacker>(m_unpacker.Get());
        locator.Publish<storage::IDataTreeReader>(m_treeReader.Get());
        m_cloud = wz::host::UrlInfoService::Offer(DataFolder(), locator);

        const auto statisticsClient =
            Create<webnetstat::IWebNetStat2>(m_module, &locator, webnetstat::WebNetStatClassId);
        ASSERT_TRUE(statisticsClient);
        // The client gets its storage before Construct, since the settings name the zones file
        // without any folder.
        const auto storage = wz::host::CreateFolderDataStorage(DataFolder() / "storage");
        ASSERT_EQ(
            Query<app_core::service_manager::IStorageObjectState>(statisticsClient.Get())->SetStorage(storage.Get()),
            oxa::result::Ok);
        webnetstat::WebNetStatSettings settings;
        settings.qmrTimeoutMs = 1000;
        settings.configFile = u"webnetstat_zones.json";
        ASSERT_EQ(Query<webnetstat::IWebNetStatConstruct>(statisticsClient.Get())->Construct(&settings),
                  oxa::result::Ok);
        // One client object is published under two interfaces, so both lead to the same configured
        // state.
        locator.Publish<webnetstat::IWebNetStat2>(statisticsClient.Get());
        locator.Publish<webnetstat::IUrlReputation>(Query<webnetstat::IUrlReputation>(statisticsClient.Get()).Get());

        m_factory =
            Create<reputation::ICloudAnalyzerFactory>(m_module, &locator, reputation::CloudAnalyzerFactoryClassId);
        ASSERT_TRUE(m_factory);
    }

    // Lets go in dependency order: the factory first, then the cloud's outstanding work, the
    // locator, and the cloud itself. A module object still referenced at the end would make
    // CanUnload fail.
    void TearDown() override
    {
        m_factory.Reset();
        // The pointer is null when SetUp stopped before the service was offered. The hold is
        // lifted before waiting because a test may end with it on, as the zero time-out test does.
        if (m_cloud) {
            m_cloud->Hold(false);
            m_cloud->WaitUntilIdle();
        }
        m_core.reset();
        m_cloud.reset();
        // A packet the sender kept is destroyed through the module's descriptor.
        m_statistics.TakeSent();
        EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
        EXPECT_TRUE(m_module.Unload());
    }

    oxa::objptr_t<reputation::ICloudAnalyzer> Analyzer(AnalyzerMode mode)
    {
        oxa::objptr_t<reputation::ICloudAnalyzer> analyzer;
        EXPECT_EQ(m_factory->CreateAnalyzer(mode, analyzer.Receive()), oxa::result::Ok);
        return analyzer;
    }
    oxa::objptr_t<reputation::ICloudAnalyzerAsync> AsyncAnalyzer(AnalyzerMode mode)
    {
        oxa::objptr_t<reputation::ICloudAnalyzerAsync> analyzer;
        EXPECT_EQ(m_factory->CreateAsyncAnalyzer(mode, analyzer.Receive()), oxa::result::Ok);
        return analyzer;
    }
    // Each call makes an analyzer and releases it when the statement ends, so whatever a later
    // call finds in the cache was not kept alive by the analyzer of an earlier one.
    reputation::Response Analyze(AnalyzerMode mode, const char16_t* url)
    {
        reputation::Response response;
        EXPECT_EQ(Analyzer(mode)->Analyze(url, response), oxa::result::Ok);
        return response;
    }

    // The module is loaded first and unloaded last; the host's services outlive the locator.
    wz::host::Module m_module;
    wz::host::UrlTextNormalizer m_textNormalizer;
    wz::host::UrlNormalizationService m_normalizationService;
    wz::host::StatisticsSender m_statistics;
    const oxa::objptr_t<app_core::IEnvironment> m_environment = wz::host::CreateEnvironment({});
    const oxa::objptr_t<storage::IUnpacker> m_unpacker = wz::host::CreateUnpacker();
    const oxa::objptr_t<storage::IDataTreeReader> m_treeReader = wz::host::CreateDataTreeReader();
    // Members are destroyed in reverse order, so the factory goes before the locator and the
    // locator before the cloud, the same order that TearDown follows. Moving these lines would
    // change that.
    std::unique_ptr<wz::host::UrlInfoService> m_cloud;
    std::unique_ptr<wz::host::CoreServices> m_core;
    oxa::objptr_t<reputation::ICloudAnalyzerFactory> m_factory;
};

TEST_F(CloudLookup, TheCacheKnowsAUrlOnceTheCloudAnsweredIt)
{
    constexpr const char16_t* Url = u"http://malware.example.com/";
    EXPECT_FALSE(Analyze(AnalyzerMode::CacheOnly, Url).isValid);

    // Declared ahead of the analyzer and the request, so it is destroyed after them. Its
    // destructor waits for the last reference and must not run while they could still hold one.
    Notifier notifier;
    // Kept in a variable until the answer is in, because releasing an analyzer cancels its pending
    // requests.
    const auto analyzer = AsyncAnalyzer(AnalyzerMode::CacheAndCloud);
    oxa::objptr_t<wz::url_reputation::IAsyncRequest> request;
    ASSERT_EQ(analyzer->AnalyzeAsync(Url, &notifier, request.Receive()), oxa::result::Ok);
    const auto ends = notifier.WaitFor(1);
    ASSERT_EQ(ends.size(), 1U);
    EXPECT_THAT(ends[0].responses, ElementsAre(BadMalware()));
    EXPECT_NE(ends[0].thread, std::this_thread::get_id()) << "the answer comes on the cloud's thread";
    request.Reset();

    EXPECT_EQ(Analyze(AnalyzerMode::CacheOnly, Url), BadMalware());
}

// Two URLs go in and two responses come out in the same order, yet the cloud is asked only once:
// localhost gets a valid Unknown without it. The asked URL is matched by substring, so its exact
// normalized form is left open.
TEST_F(CloudLookup, ACloudBatchAnswersALocalUrlItselfAndKeepsTheRequestOrder)
{
    BatchRequest batch;
    batch.urls.push_back(u"http://localhost/");
    batch.urls.push_back(u"http://malware.example.com/");
    oxa::types::vector_t<reputation::Response> responses;

    ASSERT_EQ(Analyzer(AnalyzerMode::CloudOnly)->AnalyzeBatch(batch, responses), oxa::result::Ok);

    EXPECT_THAT(responses, ElementsAre(Unknown(), BadMalware()));
    EXPECT_THAT(m_cloud->AskedUrls(), ElementsAre(HasSubstr("malware.example.com")));
}

TEST_F(CloudLookup, AZeroTimeOutWithTheCloudHeldTimesOutAndCancelsAtTheHost)
{
    // With the cloud held, no answer can arrive before the zero time-out expires, so the outcome
    // does not depend on thread timing.
    m_cloud->Hold(true);
    reputation::Response response;
    // Good is neither the default response's expected verdict nor the table's answer, so an
    // accidental write to the output on time-out would show in the comparison.
    response.verdict = reputation::Verdict::Good;
    const reputation::Response untouched = response;

    EXPECT_EQ(Analyzer(AnalyzerMode::CloudOnly)->AnalyzeWithTimeout(u"http://malware.example.com/", response, 0),
              wz::url_reputation::TimedOut);

    EXPECT_EQ(response, untouched);
    // Checked without waiting: the cancellation has reached the host by the time the timed-out
    // call returns.
    EXPECT_EQ(m_cloud->Cancelled(), 1U);
    EXPECT_EQ(m_cloud->Pending(), 0U);
}

TEST_F(CloudLookup, ReleasingAnAnalyzerCancelsEachOfItsPendingRequests)
{
    m_cloud->Hold(true);
    Notifier notifier;
    auto analyzer = AsyncAnalyzer(AnalyzerMode::CloudOnly);
    oxa::objptr_t<wz::url_reputation::IAsyncRequest> first;
    oxa::objptr_t<wz::url_reputation::IAsyncRequest> second;
    ASSERT_EQ(analyzer->AnalyzeAsync(u"http://malware.example.com/", &notifier, first.Receive()), oxa::result::Ok);
    ASSERT_EQ(analyzer->AnalyzeAsync(u"http://www.example.org/", &notifier, second.Receive()), oxa::result::Ok);
    // Both requests must be waiting at the host before the release, or there would be nothing to
    // cancel.
    ASSERT_EQ(m_cloud->Pending(), 2U);

    // The test still holds `first` and `second`, so it is the analyzer's lifetime, not that of the
    // request pointers, that keeps the requests running.
    analyzer.Reset();

    const auto ends = notifier.WaitFor(2);
    ASSERT_EQ(ends.size(), 2U);
    EXPECT_TRUE(ends[0].cancelled);
    EXPECT_TRUE(ends[1].cancelled);
    EXPECT_EQ(m_cloud->Cancelled(), 2U);
    // Lifting the hold gives a late answer its chance to arrive. The two ends already heard let
    // WaitFor return at once, and a third would make the size differ from 2.
    m_cloud->Hold(false);
    m_cloud->WaitUntilIdle();
    EXPECT_EQ(notifier.WaitFor(2).size(), 2U) << "no end follows the cancellation";
}

struct HostCase
{
    // Becomes the last part of the test's name, so GoogleTest requires it to be unique and free of
    // spaces and punctuation.
    const char* name;
    const char16_t* url;
    bool reachesTheCloud;
};

class LocalHosts : public CloudLookup, public ::testing::WithParamInterface<HostCase>
{};

// Loopback and link-local addresses, names without a dot and names under a zone that the sample
// configuration does not list stay on the machine; private ranges and known zones do not.
TEST_P(LocalHosts, NeverReachTheCloud)
{
    const auto& [name, url, reachesTheCloud] = GetParam();
    reputation::Response response;

    ASSERT_EQ(Analyzer(AnalyzerMode::CloudOnly)->Analyze(url, response), oxa::result::Ok);

    // Each row runs with a fresh fixture and its own cloud service, so the count starts at zero
    // and one lookup gives exactly 1.
    EXPECT_EQ(m_cloud->AskedUrls().size(), reachesTheCloud ? 1U : 0U);
    EXPECT_TRUE(response.isValid);
}

INSTANTIATE_TEST_SUITE_P(Table, LocalHosts,
                         ::testing::Values(HostCase{"ShortLoopback", u"http://127.1/", false},
                                           HostCase{"LinkLocal", u"http://169.254.10.1/", false},
                                           HostCase{"LinkLocalV6", u"http://[fe80::1]/", false},
                                           HostCase{"SingleLabel", u"http://intranet/", false},
                                           HostCase{"UnknownZone", u"http://a.example.test/", false},
                                           HostCase{"PrivateRange", u"http://10.0.0.1/", true},
                                           HostCase{"OutsideLinkLocalV6", u"http://[fe80:0:0:1::1]/", true},
                                           HostCase{"NumberAddress", u"http://3221225985/", true},
                                           HostCase{"UpperCaseName", u"http://WWW.EXAMPLE.ORG/", true}),
                         [](const auto& host) { return host.param.name; });

} // namespace
