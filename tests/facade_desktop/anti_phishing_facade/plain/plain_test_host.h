// The host of the plain facade's tests: the stand-in host's allocator, tracer, URL text normalizer
// and process table; the URL database with a black and a white entry behind the module's database
// component, in a locator of its own; the reputation analyzer factory as the class table hands it
// out, over a URL cache and a cloud that answer from tables (the cloud at once, or when the test
// lets it); the module's temporary white list; and fakes for the facade's other collaborators: the
// facade settings, the detection events, the statistics client, an approver that counts what it is
// asked and a missed-detection sink that counts what it hears.
#pragma once

#include "../../url_reputation/url_reputation_test_host.h"
#include "app_core/url_text_normalizer.h"
#include "app_ctrl/process_monitor.h"
#include "facade_desktop/anti_phishing/deterministic/anti_phishing.h"
#include "facade_desktop/anti_phishing/temporary_white_urls/temporary_white_urls.h"
#include "facade_desktop/anti_phishing_facade/plain/anti_phishing_plain_facade.h"
#include "host/counting_allocator.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "host/process_monitor.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "host/url_database.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "tests/support/facade_test_parts.h"
#include "tests/support/kept_statistics.h"
#include "tests/support/missed_detect_probe.h"
#include "tests/support/recording_approver.h"
#include "webnetstat/statistics_records.h"
#include "webnetstat/web_net_stat.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/facade_settings.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace wz::anti_phishing_facade {

inline void PrintTo(const Verdict& verdict, std::ostream* out)
{
    *out << '{' << static_cast<int>(verdict.detected) << ", " << static_cast<int>(verdict.source) << '}';
}

} // namespace wz::anti_phishing_facade

namespace wz::tests {

using anti_phishing_facade::DetectSource;
using anti_phishing_facade::Verdict;

inline constexpr Verdict NoVerdict{};
inline constexpr Verdict DatabaseWhite{0, DetectSource::Database};
inline constexpr Verdict DatabasePhishing{1, DetectSource::Database};
inline constexpr Verdict CloudPhishing{1, DetectSource::Cloud};
inline constexpr Verdict CloudClean{0, DetectSource::Cloud};
// What a caller's verdict holds before a call that must leave it alone.
inline constexpr Verdict Untouched{7, DetectSource::Heuristic};

// Black in the database, and phishing in the cloud's cache too.
inline constexpr const char* DatabaseBlackUrl = "http://phishing.example.com/login";
inline constexpr std::uint64_t BlackRecordId = 77;
inline constexpr std::uint64_t BlackRecordStamp = 0x01D9C0FFEE000000;
// White in the database, and phishing in the cloud's cache.
inline constexpr const char* DatabaseWhiteUrl = "http://white.example.org/";
inline constexpr std::uint64_t WhiteRecordId = 78;
inline constexpr std::uint64_t WhiteRecordStamp = 0x01D9C0FFEE000001;
// Phishing in the cloud's cache.
inline constexpr const char* CachedPhishingUrl = "http://cached-phishing.example.com/";
// Good in the cloud's cache.
inline constexpr const char* CachedGoodUrl = "http://www.example.org/";
// Known to the cache as nothing it can tell, and as bad but not phishing.
inline constexpr const char* CachedUnknownUrl = "http://unknown.example.net/";
inline constexpr const char* CachedMalwareUrl = "http://malware.example.com/";
// Phishing in the cloud, which the cache does not know yet.
inline constexpr const char* CloudPhishingUrl = "http://cloud-phishing.example.com/";
// Known to nobody.
inline constexpr const char* UnknownUrl = "http://nobody.example.net/";

// The client process, and its application as the statistics describe it.
inline constexpr std::uint32_t ClientProcess = 4242;
inline constexpr std::uint32_t UnknownProcess = 99;
inline constexpr std::uint64_t ClientFileSize = 1234;

inline std::string Text(const oxa::string8_t& text)
{
    return std::string(text.view());
}

inline std::shared_ptr<const host::ProcessTable> Processes()
{
    return ClientProcessTable(ClientProcess, u"mail.exe", ClientFileSize);
}

inline host::UrlDatabaseTable DatabaseTable()
{
    return {
        {DatabaseBlackUrl, host::UrlList::Black, true, BlackRecordId, BlackRecordStamp},
        {DatabaseWhiteUrl, host::UrlList::White, true, WhiteRecordId, WhiteRecordStamp},
    };
}

// The settings of the facades: the cloud wait time-out that the test sets, or a failure.
class FakeFacadeSettings final : public host::HostObject<anti_phishing::IAntiPhishingFacadeSettings>
{
public:
    oxa::result_t GetCloudWaitTimeout(std::uint32_t* timeout) noexcept override
    {
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        *timeout = m_timeout;
        return oxa::result::Ok;
    }
    oxa::result_t GetAcceptSilentHeuristicVerdicts(std::uint8_t* accept) noexcept override
    {
        *accept = 0;
        return oxa::result::Ok;
    }

    void SetCloudWaitTimeout(std::uint32_t milliseconds)
    {
        m_timeout = milliseconds;
    }
    void Fail(oxa::result_t code)
    {
        m_failure = code;
    }

private:
    std::atomic<std::uint32_t> m_timeout{0};
    std::atomic<oxa::result_t> m_failure{oxa::result::Ok};
};

struct AnnouncedVerdict
{
    std::string url;
    Verdict verdict;

    friend bool operator==(const AnnouncedVerdict&, const AnnouncedVerdict&) = default;
    friend std::ostream& operator<<(std::ostream& out, const AnnouncedVerdict& announced)
    {
        return out << '{' << announced.url << ", " << static_cast<int>(announced.verdict.detected) << ", "
                   << static_cast<int>(announced.verdict.source) << '}';
    }
};

// The detection events: keeps every plain URL verdict announced, and answers what it is told.
class FakeDetectionEvents final : public host::HostObject<anti_phishing::IAntiPhishingDetectionEvents>
{
public:
    oxa::result_t OnPlainUrlVerdictProvided(const oxa::string8_t& url, const Verdict* verdict) noexcept override
    {
        m_announced.Add({Text(url), *verdict});
        return m_answer.load();
    }
    oxa::result_t
    OnHttpSessionVerdictProvided(const oxa::string8_t& /*url*/,
                                 const anti_phishing::HttpSessionFinalVerdict* /*verdict*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t OnMailSessionVerdictProvided(const Verdict* /*verdict*/,
                                               const anti_phishing::Statistics* /*statistics*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    void Answer(oxa::result_t code)
    {
        m_answer = code;
    }
    std::vector<AnnouncedVerdict> Announced() const
    {
        return m_announced.All();
    }

private:
    host::KeptRecords<AnnouncedVerdict> m_announced;
    std::atomic<oxa::result_t> m_answer{oxa::result::Ok};
};

// The statistics client: keeps a copy of every anti-phishing detection record posted, or refuses
// the posts.
class FakeWebNetStat final
    : public KeptStatistics<webnetstat::DeterministicAntiPhishingStat, webnetstat::CloudAntiPhishingStat>
{
public:
    std::vector<webnetstat::DeterministicAntiPhishingStat> Deterministic() const
    {
        return Kept<webnetstat::DeterministicAntiPhishingStat>();
    }
    std::vector<webnetstat::CloudAntiPhishingStat> Cloud() const
    {
        return Kept<webnetstat::CloudAntiPhishingStat>();
    }
};

using wz::test::MissedDetectProbe;

// Everything the facade finds in its locator. The locators hold the module's components, so the
// owner lets them go (ReleaseLocator) before it counts what the module left behind.
struct PlainHost
{
    FakeUrlCache cache;
    FakeCloud cloud;
    host::UrlDatabase urlDatabase{DatabaseTable()};
    FakeFacadeSettings settings;
    FakeDetectionEvents detectionEvents;
    FakeWebNetStat statistics;
    RecordingApprover approver;
    MissedDetectProbe missedDetect;
    host::UrlTextNormalizer normalizer;
    const std::shared_ptr<const host::ProcessTable> processes = Processes();
    const oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor = host::CreateProcessMonitor(processes);
    const oxa::objptr_t<app_ctrl::IFileHashProvider> fileHashProvider = host::CreateFileHashProvider(processes);
    host::CountingAllocator allocator;
    host::Tracer tracer;
    // The host's services; the module's components stand in a locator over it, and the URL database
    // in one of the database component's own.
    std::unique_ptr<host::ServiceLocator> hostLocator = std::make_unique<host::ServiceLocator>();
    std::unique_ptr<host::ServiceLocator> databaseLocator = std::make_unique<host::ServiceLocator>(hostLocator.get());
    std::unique_ptr<host::ServiceLocator> locator = std::make_unique<host::ServiceLocator>(hostLocator.get());
    oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls> whiteList;
    // The host's own objects of the module's runtime are counted too: counted before the module's
    // components are made.
    std::int32_t objectsBefore = 0;

    PlainHost()
    {
        objectsBefore = oxa::detail::ModuleObjectCount();
        cache.Add(DatabaseBlackUrl, UrlEntry(webnetstat::rating_color::Bad, false, true));
        cache.Add(DatabaseWhiteUrl, UrlEntry(webnetstat::rating_color::Bad, false, true));
        cache.Add(CachedPhishingUrl, UrlEntry(webnetstat::rating_color::Bad, false, true));
        cache.Add(CachedGoodUrl, UrlEntry(webnetstat::rating_color::Good));
        cache.Add(CachedUnknownUrl, UrlEntry(webnetstat::rating_color::NoData));
        cache.Add(CachedMalwareUrl, UrlEntry(webnetstat::rating_color::Bad, true));
        cloud.Add(CloudPhishingUrl, UrlEntry(webnetstat::rating_color::Bad, false, true));

        auto& services = *hostLocator;
        services.Publish<oxa::IAllocator>(&allocator);
        services.Publish<oxa::ITracer>(&tracer);
        services.Publish<webnetstat::IUrlReputation>(&cache);
        services.Publish<webnetstat::IWebNetStat2>(&cloud);
        services.Publish<webnetstat::IWebNetStat>(&statistics);
        services.Publish<anti_phishing::IAntiPhishingFacadeSettings>(&settings);
        services.Publish<anti_phishing::IAntiPhishingDetectionEvents>(&detectionEvents);
        services.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        services.Publish<app_ctrl::IProcessMonitor>(processMonitor.Get());
        services.Publish<app_ctrl::IFileHashProvider>(fileHashProvider.Get());
        databaseLocator->Publish<antimalware::IUrlMatchingDatabase>(&urlDatabase);

        whiteList =
            oxa::CreateInstance<anti_phishing::ITemporaryWhiteUrls, anti_phishing::TemporaryWhiteUrls>(Locator());
        locator->Publish<anti_phishing::ITemporaryWhiteUrls>(whiteList.Get());
        const auto database = oxa::CreateInstance<anti_phishing::deterministic::IPlainUrlAnalyzer,
                                                  anti_phishing::deterministic::AntiPhishing>(databaseLocator.get());
        locator->Publish<anti_phishing::deterministic::IPlainUrlAnalyzer>(database.Get());
    }
    PlainHost(const PlainHost&) = delete;
    PlainHost& operator=(const PlainHost&) = delete;
    ~PlainHost() = default;

    oxa::IServiceLocator* Locator()
    {
        return locator.get();
    }

    // Publishes the reputation analyzer factory, made as the class table makes it.
    void PublishReputation()
    {
        PublishReputationFactory(*locator);
    }

    // Lists `url` on the temporary white list, as the user overrode a verdict of `source`.
    void WhiteList(const char* url, DetectSource source)
    {
        ASSERT_EQ(whiteList->Add(oxa::string8_t(url), {source, {}}), oxa::result::Ok);
    }

    // The module's locator holds the database component, which holds its own locator, which holds
    // the host's: they go in that order.
    void ReleaseLocator()
    {
        whiteList.Reset();
        locator.reset();
        databaseLocator.reset();
        hostLocator.reset();
    }

    // The texts of the records at `level`, in order.
    std::vector<std::string> Traces(std::uint32_t level) const
    {
        return TracesAt(tracer, level);
    }
};

// Settings of a client that may ask the cloud and whose detections are posted.
inline anti_phishing_facade::PlainUrlAnalyzerSettings SettingsFor(std::uint32_t mode, std::uint8_t requestCloud = 1,
                                                                  std::uint32_t sendStatistics = 1)
{
    return {mode, sendStatistics, requestCloud};
}

inline constexpr std::uint32_t FullMode = 3;
// Long enough for a cloud that answers when the test lets it: no wait of a passing test runs out.
inline constexpr std::uint32_t LongWait = 600000;

// The facade as the class table makes it, and the analyzers of its four factories. Every test
// ends with nothing of the module left alive or allocated, and nothing of the host's referenced.
class PlainFacadeTest : public ::testing::Test
{
protected:
    PlainFacadeTest()
    {
        m_host.PublishReputation();
        m_host.settings.SetCloudWaitTimeout(LongWait);
    }
    ~PlainFacadeTest() override
    {
        m_facade.Reset();
        m_host.ReleaseLocator();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_host.objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host.settings.References(), 0);
        EXPECT_EQ(m_host.detectionEvents.References(), 0);
        EXPECT_EQ(m_host.statistics.References(), 0);
        EXPECT_EQ(m_host.approver.References(), 0);
        EXPECT_EQ(m_host.missedDetect.References(), 0);
        EXPECT_EQ(m_host.urlDatabase.References(), 0);
        EXPECT_EQ(m_host.cloud.Pending(), 0U);
    }

    oxa::result_t CreateFacade()
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::GetClassObjectFactory<anti_phishing_facade::AntiPhishingPlainFacade>(m_host.Locator(),
                                                                                            factory.Receive()),
                  oxa::result::Ok);
        return factory->CreateInstance(m_host.Locator(), anti_phishing_facade::IPlainUrlAnalyzerFactory3::Iid,
                                       m_facade.ReceiveObject());
    }
    void MakeFacade()
    {
        ASSERT_EQ(CreateFacade(), oxa::result::Ok);
    }

    template <class I>
    oxa::objptr_t<I> Facade()
    {
        return oxa::query_interface_cast<I>(m_facade.Get());
    }

    oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer>
    Analyzer(const anti_phishing_facade::PlainUrlAnalyzerSettings& settings)
    {
        oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer> analyzer;
        EXPECT_EQ(m_facade->Create(&settings, analyzer.Receive()), oxa::result::Ok);
        return analyzer;
    }
    // The caller's approver, or none for slot 3.
    oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer>
    HttpAnalyzer(const anti_phishing_facade::HttpPlainUrlInfo* info,
                 const anti_phishing_facade::PlainUrlAnalyzerSettings& settings,
                 anti_phishing_facade::IVerdictApprover* approver = nullptr)
    {
        const auto factory = Facade<anti_phishing_facade::IHttpPlainUrlAnalyzerFactory>();
        oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer> analyzer;
        const oxa::result_t created = approver == nullptr
                                          ? factory->Create(info, &settings, analyzer.Receive())
                                          : factory->CreateWithApprover(info, &settings, approver, analyzer.Receive());
        EXPECT_EQ(created, oxa::result::Ok);
        return analyzer;
    }
    oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer>
    MailAnalyzer(const anti_phishing_facade::MailPlainUrlInfo* info,
                 const anti_phishing_facade::PlainUrlAnalyzerSettings& settings)
    {
        oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer> analyzer;
        EXPECT_EQ(
            Facade<anti_phishing_facade::IMailPlainUrlAnalyzerFactory>()->Create(info, &settings, analyzer.Receive()),
            oxa::result::Ok);
        return analyzer;
    }
    oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer>
    ImAnalyzer(const anti_phishing_facade::ImPlainUrlInfo* info,
               const anti_phishing_facade::PlainUrlAnalyzerSettings& settings)
    {
        oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer> analyzer;
        EXPECT_EQ(
            Facade<anti_phishing_facade::IImPlainUrlAnalyzerFactory>()->Create(info, &settings, analyzer.Receive()),
            oxa::result::Ok);
        return analyzer;
    }
    // An analyzer of an HTTP client that brings the counting approver.
    oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer>
    ApprovedAnalyzer(const anti_phishing_facade::PlainUrlAnalyzerSettings& settings = SettingsFor(FullMode))
    {
        return HttpAnalyzer(&m_http, settings, &m_host.approver);
    }

    // Slot 3, which must succeed.
    static Verdict VerdictOf(anti_phishing_facade::IPlainUrlAnalyzer& analyzer, const char* url)
    {
        Verdict verdict = Untouched;
        EXPECT_EQ(analyzer.GetVerdict(url, &verdict), oxa::result::Ok) << url;
        return verdict;
    }

    PlainHost m_host;
    const anti_phishing_facade::HttpPlainUrlInfo m_http{oxa::string8_t("http://referer.example.net/page"),
                                                        oxa::string8_t("192.0.2.7"), 1, ClientProcess};
    oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzerFactory3> m_facade;
};

} // namespace wz::tests
