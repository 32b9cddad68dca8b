// The host of the session tests: the stand-in host's allocator, tracer, URL text normalizer and
// process table, the module's reputation analyzer factory over the cloud fakes of the reputation
// tests (a URL cache and a cloud that answer from tables, the cloud at once or when the test lets
// it), and fakes for the facade's other collaborators: the temporary white list, the database, the
// statistics client, the facade settings, the detection events, the approver and the heuristic
// engine, whose sessions keep what they were given for the test to read.
#pragma once

#include "../../url_reputation/url_reputation_test_host.h"
#include "app_core/url_text_normalizer.h"
#include "app_ctrl/process_monitor.h"
#include "host/counting_allocator.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "host/process_monitor.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_client.h"
#include "oxa/io.h"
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
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/facade_settings.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace wz::anti_phishing_facade {

inline void PrintTo(const Verdict& verdict, std::ostream* out)
{
    *out << '{' << static_cast<int>(verdict.detected) << ", " << static_cast<int>(verdict.source) << '}';
}

} // namespace wz::anti_phishing_facade

namespace wz::tests {

namespace heuristic = services::anti_phishing::heuristic;
using anti_phishing_facade::DatabaseRecordInfo;
using anti_phishing_facade::DetectSource;
using anti_phishing_facade::HeuristicVerdictInfo;
using anti_phishing_facade::MatchingVerdict;
using anti_phishing_facade::Verdict;

inline constexpr Verdict NotDetected{0, DetectSource::None};
inline constexpr Verdict DatabasePhishing{1, DetectSource::Database};
inline constexpr Verdict DatabaseWhite{0, DetectSource::Database};
inline constexpr Verdict CloudPhishing{1, DetectSource::Cloud};
inline constexpr Verdict CloudClean{0, DetectSource::Cloud};
inline constexpr Verdict HeuristicPhishing{1, DetectSource::Heuristic};

// Phishing in the cloud's cache.
inline constexpr const char* CachedPhishingUrl = "http://phishing.example.com/";
// Phishing in the cloud, which the cache does not know yet.
inline constexpr const char* CloudPhishingUrl = "http://cloud-phishing.example.com/";
// A sender's domain that the cloud knows as phishing.
inline constexpr const char* CloudPhishingDomain = "cloud-phishing.example.com";
// Good in the cloud's cache.
inline constexpr const char* GoodUrl = "http://www.example.org/";
// Good in the cloud, which the cache does not know yet.
inline constexpr const char* CloudGoodUrl = "http://good.example.org/";
// Unknown to the cache and to the cloud.
inline constexpr const char* UnknownUrl = "http://unknown.example.net/";
// Black and white in the database, unknown elsewhere.
inline constexpr const char* DatabaseBlackUrl = "http://db-phishing.example.com/";
inline constexpr const char* DatabaseWhiteUrl = "http://db-white.example.com/";
// A sender's domain that the database lists as black.
inline constexpr const char* DatabaseBlackDomain = "phishing.example.com";
inline constexpr DatabaseRecordInfo DatabaseRecord{77, 0x01D9C0FFEE000000};
inline constexpr std::uint64_t DatabaseStamp = 0x01DA000000000001;

// The client process, and its application as the statistics describe it.
inline constexpr std::uint32_t ClientProcess = 4242;
inline constexpr std::uint64_t ClientFileSize = 1234;

inline std::string Text(const oxa::string8_t& text)
{
    return std::string(text.view());
}

inline std::u16string Text(const oxa::string16_t& text)
{
    return std::u16string(text.view());
}

inline std::shared_ptr<const host::ProcessTable> Processes()
{
    return ClientProcessTable(ClientProcess, u"mail.exe", ClientFileSize);
}

// The temporary white list: holds what it is given, or fails every lookup when told to.
class FakeWhiteList final : public host::HostObject<anti_phishing::ITemporaryWhiteUrls>
{
public:
    oxa::result_t Contains(const oxa::string8_t& url, anti_phishing::TemporaryWhiteUrlEntry* entry) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_mutex);
            m_asked.push_back(Text(url));
            if (oxa::Failed(m_failure)) {
                return m_failure;
            }
            const auto found = m_entries.find(Text(url));
            if (found == m_entries.end()) {
                return oxa::result::NotFound;
            }
            *entry = found->second;
            return oxa::result::Ok;
        });
    }
    oxa::result_t Add(const oxa::string8_t& url, const anti_phishing::TemporaryWhiteUrlEntry& entry) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_mutex);
            m_entries[Text(url)] = entry;
        });
    }

    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = code;
    }
    std::vector<std::string> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, anti_phishing::TemporaryWhiteUrlEntry> m_entries;
    std::vector<std::string> m_asked;
    oxa::result_t m_failure = oxa::result::Ok;
};

// The database: knows what it is told, by normalized URL, and records what it is asked.
class FakeDatabase final : public host::HostObject<anti_phishing::deterministic::IPlainUrlAnalyzer>
{
public:
    oxa::result_t GetVerdict(const oxa::string8_t& url, MatchingVerdict* verdict) noexcept override
    {
        return GetVerdictWithRecord(url, verdict, nullptr);
    }
    oxa::result_t GetVerdictWithRecord(const oxa::string8_t& url, MatchingVerdict* verdict,
                                       DatabaseRecordInfo* record) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_asked.push_back(Text(url));
        const auto found = m_entries.find(Text(url));
        *verdict = found == m_entries.end() ? MatchingVerdict::NotFound : found->second.first;
        if (found != m_entries.end() && record != nullptr) {
            *record = found->second.second;
        }
        return oxa::result::Ok;
    }
    oxa::result_t GetDatabaseStamp(std::uint64_t* stamp) noexcept override
    {
        *stamp = DatabaseStamp;
        return oxa::result::Ok;
    }
    oxa::result_t GetDatabaseInfo(anti_phishing::deterministic::DatabaseInfo* /*info*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    void Add(const std::string& url, MatchingVerdict verdict, DatabaseRecordInfo record = {})
    {
        const std::lock_guard lock(m_mutex);
        m_entries[url] = {verdict, record};
    }
    std::vector<std::string> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<MatchingVerdict, DatabaseRecordInfo>> m_entries;
    std::vector<std::string> m_asked;
};

// The statistics client: keeps a copy of every anti-phishing record posted, or refuses the posts.
class FakeWebNetStat final
    : public KeptStatistics<webnetstat::DeterministicAntiPhishingStat, webnetstat::CloudAntiPhishingStat,
                            webnetstat::HttpHeuristicAntiPhishingStat, webnetstat::MailHeuristicAntiPhishingStat>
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
    std::vector<webnetstat::HttpHeuristicAntiPhishingStat> HttpHeuristic() const
    {
        return Kept<webnetstat::HttpHeuristicAntiPhishingStat>();
    }
    std::vector<webnetstat::MailHeuristicAntiPhishingStat> MailHeuristic() const
    {
        return Kept<webnetstat::MailHeuristicAntiPhishingStat>();
    }
};

// The facade settings, which a test changes between create calls.
class FakeFacadeSettings final : public host::HostObject<anti_phishing::IAntiPhishingFacadeSettings>
{
public:
    oxa::result_t GetCloudWaitTimeout(std::uint32_t* timeout) noexcept override
    {
        *timeout = m_timeout.load();
        return m_failure.load();
    }
    oxa::result_t GetAcceptSilentHeuristicVerdicts(std::uint8_t* accept) noexcept override
    {
        *accept = m_acceptSilent.load();
        return m_failure.load();
    }

    void SetCloudWaitTimeout(std::uint32_t timeout)
    {
        m_timeout = timeout;
    }
    void AcceptSilentVerdicts(std::uint8_t accept)
    {
        m_acceptSilent = accept;
    }
    void Fail(oxa::result_t code)
    {
        m_failure = code;
    }

private:
    // Long enough for a cloud answer that a test releases from its own thread.
    std::atomic<std::uint32_t> m_timeout{600000};
    std::atomic<std::uint8_t> m_acceptSilent{0};
    std::atomic<oxa::result_t> m_failure{oxa::result::Ok};
};

struct HttpVerdictEvent
{
    std::string url;
    Verdict verdict;
    std::string target;

    friend bool operator==(const HttpVerdictEvent&, const HttpVerdictEvent&) = default;
    friend std::ostream& operator<<(std::ostream& out, const HttpVerdictEvent& event)
    {
        return out << '{' << event.url << ", " << static_cast<int>(event.verdict.detected) << ", "
                   << static_cast<int>(event.verdict.source) << ", " << event.target << '}';
    }
};

struct MailVerdictEvent
{
    Verdict verdict;
    anti_phishing::Statistics statistics;

    friend bool operator==(const MailVerdictEvent&, const MailVerdictEvent&) = default;
    friend std::ostream& operator<<(std::ostream& out, const MailVerdictEvent& event)
    {
        return out << '{' << static_cast<int>(event.verdict.detected) << ", " << static_cast<int>(event.verdict.source)
                   << ", analyzed " << event.statistics.analyzedUrlsNumber << ", detected "
                   << event.statistics.phishingDetectedUrlsNumber << '}';
    }
};

// The detection events: keeps every verdict it is told, or refuses them.
class FakeDetectionEvents final : public host::HostObject<anti_phishing::IAntiPhishingDetectionEvents>
{
public:
    oxa::result_t OnPlainUrlVerdictProvided(const oxa::string8_t& /*url*/, const Verdict* /*verdict*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t OnHttpSessionVerdictProvided(const oxa::string8_t& url,
                                               const anti_phishing::HttpSessionFinalVerdict* verdict) noexcept override
    {
        http.Add({Text(url), verdict->verdict, Text(verdict->target)});
        return m_refusal.load();
    }
    oxa::result_t OnMailSessionVerdictProvided(const Verdict* verdict,
                                               const anti_phishing::Statistics* statistics) noexcept override
    {
        mail.Add({*verdict, *statistics});
        return m_refusal.load();
    }

    void Refuse(oxa::result_t code)
    {
        m_refusal = code;
    }

    host::KeptRecords<HttpVerdictEvent> http;
    host::KeptRecords<MailVerdictEvent> mail;

private:
    std::atomic<oxa::result_t> m_refusal{oxa::result::Ok};
};

using wz::test::MissedDetectProbe;

// What the fake engine's next sessions answer, and what they were given.
struct EngineVerdict
{
    std::uint16_t word = 0;
    HeuristicVerdictInfo details;
    // What the session's calls answer besides: the verdict, the details from the call that comes
    // after `detailsBeforeFailure` answered ones, and the data calls (HTTP AppendData, mail AddUrl).
    oxa::result_t verdictAnswer = oxa::result::Ok;
    oxa::result_t detailsAnswer = oxa::result::Ok;
    std::uint32_t detailsBeforeFailure = 0;
    oxa::result_t dataAnswer = oxa::result::Ok;
};

// How the engine hands out a factory or a session: `code`, with the object or without one. A
// failure "with the object" leaves in the out pointer an object that it gave no reference for.
struct EngineHandOut
{
    oxa::result_t code = oxa::result::Ok;
    bool object = true;
};

inline EngineVerdict EngineDetection(std::uint8_t silent, const std::string& target = "bank.example.com")
{
    EngineVerdict verdict;
    verdict.word = 0x0101;
    verdict.details.silent = silent;
    verdict.details.confidence = 90;
    verdict.details.weight = 0.75;
    verdict.details.target = oxa::string8_t(target);
    verdict.details.dbStamp = 0x01DB000000000002;
    return verdict;
}

// What one engine session was given; it outlives the session for the test to read.
struct EngineSessionLog
{
    mutable std::mutex mutex;
    heuristic::ProtectionLevel level = 0;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // HTTP: each chunk as it came. Mail: each body part read through its stream, with its charset.
    std::vector<std::string> chunks;
    std::vector<std::string> charsets;
    std::vector<std::string> urls;
    std::vector<std::string> origins;
    std::vector<std::string> subjects;
    // Mail: each header as "name: value" with its part, and each attachment's name.
    std::vector<std::pair<std::string, std::uint32_t>> mailHeaders;
    std::vector<std::string> attachments;
    std::uint32_t verdictQueries = 0;
    std::uint32_t detailQueries = 0;

    template <class Field>
    Field Read(Field EngineSessionLog::* field) const
    {
        const std::lock_guard lock(mutex);
        return this->*field;
    }
};

// A reference-counted engine session that deletes itself; what it is given goes to its log.
template <class I>
class EngineSessionBase : public I
{
public:
    EngineSessionBase(std::shared_ptr<EngineSessionLog> log, EngineVerdict verdict)
        : m_log(std::move(log)), m_verdict(std::move(verdict))
    {}
    EngineSessionBase(const EngineSessionBase&) = delete;
    EngineSessionBase& operator=(const EngineSessionBase&) = delete;
    virtual ~EngineSessionBase() = default;

    std::uint32_t AddRef() noexcept override
    {
        return ++m_references;
    }
    std::uint32_t Release() noexcept override
    {
        const std::uint32_t left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        if (iid != 0 && iid != I::Iid) {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        AddRef();
        *out = static_cast<I*>(this);
        return oxa::result::Ok;
    }

    oxa::result_t GetVerdict(std::uint16_t* verdict) noexcept override
    {
        const std::lock_guard lock(m_log->mutex);
        ++m_log->verdictQueries;
        *verdict = m_verdict.word;
        return m_verdict.verdictAnswer;
    }
    oxa::result_t GetVerdictDetails(HeuristicVerdictInfo* details) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_log->mutex);
            if (m_log->detailQueries++ >= m_verdict.detailsBeforeFailure && oxa::Failed(m_verdict.detailsAnswer)) {
                return m_verdict.detailsAnswer;
            }
            *details = m_verdict.details;
            return oxa::result::Ok;
        });
    }
    std::uint32_t References() const noexcept
    {
        return m_references.load();
    }

protected:
    oxa::result_t DataAnswer() const noexcept
    {
        return m_verdict.dataAnswer;
    }

    const std::shared_ptr<EngineSessionLog> m_log;

private:
    std::atomic<std::uint32_t> m_references{1};
    const EngineVerdict m_verdict;
};

class EngineHttpSession final : public EngineSessionBase<heuristic::IHttpSession>
{
public:
    using EngineSessionBase::EngineSessionBase;

    oxa::result_t AppendData(const heuristic::ByteRange* chunk) noexcept override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->chunks.emplace_back(reinterpret_cast<const char*>(chunk->begin), // NOLINT: bytes as text
                                   static_cast<std::size_t>(chunk->end - chunk->begin));
        return DataAnswer();
    }
};

class EngineMailSession final : public EngineSessionBase<heuristic::IMailSession>
{
public:
    EngineMailSession(std::shared_ptr<EngineSessionLog> log, EngineVerdict verdict, std::vector<std::string> ignored)
        : EngineSessionBase(std::move(log), std::move(verdict)), m_ignored(std::move(ignored))
    {}

    oxa::result_t AppendBody(const char* charset, oxa::IIO* body) noexcept override
    {
        std::uint64_t size = 0;
        body->GetSize(&size);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        std::uint64_t position = 0;
        body->Seek(0, 0, &position);
        std::uint32_t read = 0;
        body->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &read);
        bytes.resize(read);
        const std::lock_guard lock(m_log->mutex);
        m_log->charsets.emplace_back(charset == nullptr ? "" : charset);
        m_log->chunks.push_back(std::move(bytes));
        return oxa::result::Ok;
    }
    oxa::result_t AppendSubject(const char* subject) noexcept override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->subjects.emplace_back(subject);
        return oxa::result::Ok;
    }
    oxa::result_t AppendHeader(const char* name, const char* value, std::uint32_t part) noexcept override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->mailHeaders.emplace_back(std::string(name) + ": " + value, part);
        return oxa::result::Ok;
    }
    oxa::result_t AddUrl(const char* url, std::uint8_t* ignored) noexcept override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->urls.emplace_back(url);
        for (const auto& trusted : m_ignored) {
            if (trusted == url) {
                *ignored = 1;
            }
        }
        return DataAnswer();
    }
    oxa::result_t SetObjectOrigin(const char* sender) noexcept override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->origins.emplace_back(sender);
        return oxa::result::Ok;
    }
    oxa::result_t AppendAttachmentName(const char* name) noexcept override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->attachments.emplace_back(name);
        return oxa::result::Ok;
    }

private:
    const std::vector<std::string> m_ignored;
};

// The heuristic engine's service and its two session factories. Each session it makes answers the
// verdict set last and logs into a new log, the last of which the test reads.
class FakeEngine final : public heuristic::IAntiPhishingService,
                         public heuristic::IHttpSessionFactory,
                         public heuristic::IMailSessionFactory
{
public:
    FakeEngine()
    {
        // Held twice, so that a release by mistake shows in StrayReleases rather than as a crash.
        m_strayHttpSession->AddRef();
        m_strayMailSession->AddRef();
    }
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;
    ~FakeEngine() = default;

    std::uint32_t AddRef() noexcept override
    {
        return static_cast<std::uint32_t>(++m_references);
    }
    std::uint32_t Release() noexcept override
    {
        return static_cast<std::uint32_t>(--m_references);
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        if (iid != 0 && iid != heuristic::IAntiPhishingService::Iid) {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        AddRef();
        *out = static_cast<heuristic::IAntiPhishingService*>(this);
        return oxa::result::Ok;
    }

    oxa::result_t GetHttpSessionFactory(heuristic::IHttpSessionFactory** factory) noexcept override
    {
        return HandOutFactory(factory);
    }
    oxa::result_t GetMailSessionFactory(heuristic::IMailSessionFactory** factory) noexcept override
    {
        return HandOutFactory(factory);
    }

    oxa::result_t CreateSession(const heuristic::ProtectionLevel* level, const char* url,
                                const heuristic::HeaderList* headers,
                                heuristic::IHttpSession** session) noexcept override
    {
        if (url == nullptr || *url == '\0') {
            return oxa::result::InvalidArgument;
        }
        if (const EngineHandOut answer = SessionHandOut(); !answer.object || oxa::Failed(answer.code)) {
            *session = answer.object ? m_strayHttpSession.get() : nullptr;
            return answer.code;
        }
        return oxa::AtBoundarySilently([&] {
            auto log = NewLog(*level);
            log->url = url;
            for (const auto& field : *headers) {
                log->headers.emplace_back(Text(field.name), Text(field.value));
            }
            // NOLINTNEXTLINE(bugprone-unhandled-exception-at-new): the boundary answers it
            *session = new EngineHttpSession(std::move(log), Verdict());
        });
    }
    oxa::result_t CreateSessionWithOptions(const heuristic::ProtectionLevel* /*level*/, const char* /*url*/,
                                           const heuristic::HeaderList* /*headers*/, std::uint32_t /*options*/,
                                           heuristic::IHttpSession** /*session*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t CreateSession(const heuristic::ProtectionLevel* level,
                                heuristic::IMailSession** session) noexcept override
    {
        if (const EngineHandOut answer = SessionHandOut(); !answer.object || oxa::Failed(answer.code)) {
            *session = answer.object ? m_strayMailSession.get() : nullptr;
            return answer.code;
        }
        return oxa::AtBoundarySilently([&] {
            std::vector<std::string> ignored;
            {
                const std::lock_guard lock(m_mutex);
                ignored = m_ignoredUrls;
            }
            // NOLINTNEXTLINE(bugprone-unhandled-exception-at-new): the boundary answers it
            *session = new EngineMailSession(NewLog(*level), Verdict(), std::move(ignored));
        });
    }

    // How the factories are handed out, to a facade made from now on.
    void HandOutFactories(EngineHandOut answer)
    {
        const std::lock_guard lock(m_mutex);
        m_factories = answer;
    }
    // How the next sessions are handed out.
    void HandOutSessions(EngineHandOut answer)
    {
        const std::lock_guard lock(m_mutex);
        m_sessionHandOut = answer;
    }
    // How often the objects that failed calls left in the out pointer were released by those who
    // got no reference to them: 0 unless somebody did.
    std::uint32_t StrayReleases() const
    {
        return 2 * StrayHeld - m_strayHttpSession->References() - m_strayMailSession->References();
    }

    void Answer(EngineVerdict verdict)
    {
        const std::lock_guard lock(m_mutex);
        m_verdict = std::move(verdict);
    }
    // URLs that the next mail sessions take no account of.
    void Ignore(std::string url)
    {
        const std::lock_guard lock(m_mutex);
        m_ignoredUrls.push_back(std::move(url));
    }
    std::shared_ptr<EngineSessionLog> LastSession() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sessions.empty() ? nullptr : m_sessions.back();
    }
    std::size_t Sessions() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sessions.size();
    }
    std::int32_t References() const
    {
        return m_references.load();
    }

private:
    static constexpr std::uint32_t StrayHeld = 2;

    template <class Factory>
    oxa::result_t HandOutFactory(Factory** factory)
    {
        EngineHandOut answer;
        {
            const std::lock_guard lock(m_mutex);
            answer = m_factories;
        }
        if (!answer.object) {
            *factory = nullptr;
            return answer.code;
        }
        // A failure leaves the factory in the pointer without a reference.
        if (oxa::Succeeded(answer.code)) {
            AddRef();
        }
        *factory = this;
        return answer.code;
    }
    EngineHandOut SessionHandOut() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sessionHandOut;
    }

    std::shared_ptr<EngineSessionLog> NewLog(heuristic::ProtectionLevel level)
    {
        auto log = std::make_shared<EngineSessionLog>();
        log->level = level;
        const std::lock_guard lock(m_mutex);
        m_sessions.push_back(log);
        return log;
    }
    EngineVerdict Verdict() const
    {
        const std::lock_guard lock(m_mutex);
        return m_verdict;
    }

    std::atomic<std::int32_t> m_references{0};
    mutable std::mutex m_mutex;
    EngineVerdict m_verdict;
    EngineHandOut m_factories;
    EngineHandOut m_sessionHandOut;
    std::vector<std::string> m_ignoredUrls;
    std::vector<std::shared_ptr<EngineSessionLog>> m_sessions;
    const std::unique_ptr<EngineHttpSession> m_strayHttpSession =
        std::make_unique<EngineHttpSession>(std::make_shared<EngineSessionLog>(), EngineVerdict{});
    const std::unique_ptr<EngineMailSession> m_strayMailSession = std::make_unique<EngineMailSession>(
        std::make_shared<EngineSessionLog>(), EngineVerdict{}, std::vector<std::string>{});
};

// Everything the facade finds in its locator. The locator holds the module's reputation factory,
// so the owner lets it go (ReleaseLocator) before it counts what the module left behind.
struct SessionHost
{
    FakeUrlCache cache;
    FakeCloud cloud;
    FakeWhiteList whiteList;
    FakeDatabase database;
    FakeWebNetStat statistics;
    FakeFacadeSettings settings;
    FakeDetectionEvents events;
    FakeEngine engine;
    host::UrlTextNormalizer normalizer;
    const std::shared_ptr<const host::ProcessTable> processes = Processes();
    const oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor = host::CreateProcessMonitor(processes);
    const oxa::objptr_t<app_ctrl::IFileHashProvider> fileHashProvider = host::CreateFileHashProvider(processes);
    host::CountingAllocator allocator;
    host::Tracer tracer;
    std::unique_ptr<host::ServiceLocator> locator = std::make_unique<host::ServiceLocator>();

    SessionHost()
    {
        cache.Add(CachedPhishingUrl, UrlEntry(webnetstat::rating_color::Bad, false, true));
        cache.Add(GoodUrl, UrlEntry(webnetstat::rating_color::Good));
        cloud.Add(CloudPhishingUrl, UrlEntry(webnetstat::rating_color::Bad, false, true));
        cloud.Add(CloudPhishingDomain, UrlEntry(webnetstat::rating_color::Bad, false, true));
        cloud.Add(CloudGoodUrl, UrlEntry(webnetstat::rating_color::Good));
        database.Add(DatabaseBlackUrl, MatchingVerdict::FoundBlack, DatabaseRecord);
        database.Add(DatabaseWhiteUrl, MatchingVerdict::FoundWhite, DatabaseRecord);
        database.Add(DatabaseBlackDomain, MatchingVerdict::FoundBlack, DatabaseRecord);

        auto& services = *locator;
        services.Publish<oxa::IAllocator>(&allocator);
        services.Publish<oxa::ITracer>(&tracer);
        services.Publish<webnetstat::IUrlReputation>(&cache);
        services.Publish<webnetstat::IWebNetStat2>(&cloud);
        services.Publish<webnetstat::IWebNetStat>(&statistics);
        services.Publish<anti_phishing::ITemporaryWhiteUrls>(&whiteList);
        services.Publish<anti_phishing::deterministic::IPlainUrlAnalyzer>(&database);
        services.Publish<anti_phishing::IAntiPhishingFacadeSettings>(&settings);
        services.Publish<anti_phishing::IAntiPhishingDetectionEvents>(&events);
        services.Publish<heuristic::IAntiPhishingService>(&engine);
        services.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        services.Publish<app_ctrl::IProcessMonitor>(processMonitor.Get());
        services.Publish<app_ctrl::IFileHashProvider>(fileHashProvider.Get());
    }
    SessionHost(const SessionHost&) = delete;
    SessionHost& operator=(const SessionHost&) = delete;
    ~SessionHost() = default;

    oxa::IServiceLocator* Locator()
    {
        return locator.get();
    }

    void ReleaseLocator()
    {
        locator.reset();
    }

    // Publishes the reputation analyzer factory, made as the class table makes it.
    void PublishReputation()
    {
        PublishReputationFactory(*locator);
    }

    // The texts of the records at `level`, in order.
    std::vector<std::string> Traces(std::uint32_t level) const
    {
        return TracesAt(tracer, level);
    }
};

} // namespace wz::tests
