// A mail session of the anti-phishing facade on any bytes: the input is the sender's address up to
// its first NUL, then the body's charset name up to the next NUL, then the body (a part that is
// missing is empty). The session is the facade's, in the mode with the database, the cloud (the
// null cloud of the modes without one, so nothing leaves the process) and the heuristic engine;
// the engine is the host's sample engine over its sample database, the database a table that lists
// "phishing.example.com" as black. Silent engine verdicts count.
//
// Properties: the sender's domain is the longest run of letters, digits, '-' and '.' after the
// address's last '@'; the database is asked the normalized domain and nothing else, and nothing
// when the domain is empty; the sender is refused exactly when it is empty or its domain cannot be
// normalized. The body reaches the engine as UTF-8: as it is when the charset names UTF-8 or none,
// or when it is empty, converted otherwise; the body is refused exactly when that conversion fails.
// The verdict is the database's when it lists the domain, else the engine's when the sender or the
// body as UTF-8 holds a phrase of the engine's database (whose target the details then name), else
// nothing.
#include "app_core/url_text_normalizer.h"
#include "facade_desktop/anti_phishing_facade/charset/io_charset_converter.h"
#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer.h"
#include "facade_desktop/anti_phishing_facade/sessions/mail_session_proxy.h"
#include "facade_desktop/anti_phishing_facade/sessions/mail_url_statistics.h"
#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator.h"
#include "fuzz/check.h"
#include "host/core_services.h"
#include "host/heuristic_engine/engine_sessions.h"
#include "host/heuristic_engine/heuristic_database.h"
#include "host/host_object.h"
#include "host/process_monitor.h"
#include "host/url_text_normalizer.h"
#include "internal/helpers/process_info/application_info_provider.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace facade = wz::anti_phishing_facade;
namespace engine = wz::host::heuristic_engine;
using facade::DetectSource;
using facade::MatchingVerdict;
using facade::Verdict;
using wz::fuzz::Require;

constexpr const char* BlackDomain = "phishing.example.com";
constexpr std::uint32_t DatabaseCloudAndHeuristics = 3;
constexpr std::uint32_t ClientProcess = 4100;
constexpr std::uint32_t CanonicalForm = 2;

// Lists BlackDomain as black and nothing else; keeps what it was asked since the last Forget.
class Database final : public wz::host::HostObject<wz::anti_phishing::deterministic::IPlainUrlAnalyzer>
{
public:
    oxa::result_t GetVerdict(const oxa::string8_t& url, MatchingVerdict* verdict) noexcept override
    {
        return GetVerdictWithRecord(url, verdict, nullptr);
    }
    oxa::result_t GetVerdictWithRecord(const oxa::string8_t& url, MatchingVerdict* verdict,
                                       facade::DatabaseRecordInfo* /*record*/) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_asked.emplace_back(url.view());
        *verdict = url.view() == BlackDomain ? MatchingVerdict::FoundBlack : MatchingVerdict::NotFound;
        return oxa::result::Ok;
    }
    oxa::result_t GetDatabaseStamp(std::uint64_t* stamp) noexcept override
    {
        *stamp = 0;
        return oxa::result::Ok;
    }
    oxa::result_t GetDatabaseInfo(wz::anti_phishing::deterministic::DatabaseInfo* /*info*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    std::vector<std::string> Forget()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_asked, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_asked;
};

class EmptyWhiteList final : public wz::host::HostObject<wz::anti_phishing::ITemporaryWhiteUrls>
{
public:
    oxa::result_t Contains(const oxa::string8_t& /*url*/,
                           wz::anti_phishing::TemporaryWhiteUrlEntry* /*entry*/) noexcept override
    {
        return oxa::result::NotFound;
    }
    oxa::result_t Add(const oxa::string8_t& /*url*/,
                      const wz::anti_phishing::TemporaryWhiteUrlEntry& /*entry*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

class DetectionEvents final : public wz::host::HostObject<wz::anti_phishing::IAntiPhishingDetectionEvents>
{
public:
    oxa::result_t OnPlainUrlVerdictProvided(const oxa::string8_t& /*url*/, const Verdict* /*verdict*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t
    OnHttpSessionVerdictProvided(const oxa::string8_t& /*url*/,
                                 const wz::anti_phishing::HttpSessionFinalVerdict* /*verdict*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t OnMailSessionVerdictProvided(const Verdict* /*verdict*/,
                                               const wz::anti_phishing::Statistics* /*statistics*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

std::string ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::shared_ptr<const wz::host::ProcessTable> Processes()
{
    wz::host::ProcessRecord client;
    client.processId = ClientProcess;
    client.imageFileName = u"mail.exe";
    return std::make_shared<const wz::host::ProcessTable>(wz::host::ProcessTable{client});
}

// What every session shares; made once.
struct Host
{
    Database database;
    EmptyWhiteList whiteList;
    DetectionEvents events;
    wz::host::UrlTextNormalizer normalizer;
    const std::shared_ptr<const wz::host::ProcessTable> processes = Processes();
    const oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor = wz::host::CreateProcessMonitor(processes);
    const oxa::objptr_t<app_ctrl::IFileHashProvider> fileHashProvider = wz::host::CreateFileHashProvider(processes);
    wz::host::CoreServices core;
    std::shared_ptr<const engine::HeuristicDatabase> phrases =
        engine::HeuristicDatabase::Parse(ReadFile(WZ_HEURISTIC_DATABASE));
    std::shared_ptr<const wz::helpers::ApplicationInfoProvider> applicationInfo;
    oxa::objptr_t<facade::internal::IPnxUrlAnalyzer> cloud;
    oxa::objptr_t<facade::internal::IPnxStatisticsAggregator> statistics;
    facade::MailPlainUrlInfo client{
        .hostIp = oxa::string8_t("192.0.2.1"), .addressKind = 0, .processId = ClientProcess};

    Host()
    {
        // Records kept in memory would grow with every input.
        core.tracer.TraceUpTo(0);
        core.locator.KeepRequests(false);
        core.locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        core.locator.Publish<app_ctrl::IProcessMonitor>(processMonitor.Get());
        core.locator.Publish<app_ctrl::IFileHashProvider>(fileHashProvider.Get());
        applicationInfo = std::make_shared<const wz::helpers::ApplicationInfoProvider>(&core.locator);
        cloud = facade::internal::CreatePnxUrlAnalyzerDummy(&core.locator);
        oxa::Object<facade::internal::PnxStatisticsAggregatorDummy, oxa::LocatorObjectFactory>* dropping = nullptr;
        Require(oxa::Succeeded(oxa::CreateLocatorObject(&core.locator, &dropping)), "the null statistics are made");
        statistics = oxa::objptr_t<facade::internal::IPnxStatisticsAggregator>::Adopt(dropping);
        Require(!phrases->Phrases().empty(), "the sample engine has phrases");
    }

    oxa::objptr_t<facade::IMailSession> NewSession()
    {
        auto heuristic =
            oxa::MakeLocatorObject<wz::services::anti_phishing::heuristic::IMailSession, engine::MailSession>(
                &core.locator, phrases);
        return facade::CreateMailSessionProxy({
            .locator = &core.locator,
            .deterministicAnalyzer = oxa::objptr_t<wz::anti_phishing::deterministic::IPlainUrlAnalyzer>(&database),
            .whiteUrlList = oxa::objptr_t<wz::anti_phishing::ITemporaryWhiteUrls>(&whiteList),
            .antiPhishingDetectionEvents = oxa::objptr_t<wz::anti_phishing::IAntiPhishingDetectionEvents>(&events),
            .heuristicMailSession = std::move(heuristic),
            .pnxUrlAnalyzer = cloud,
            .pnxStatisticsAggregator = statistics,
            .mailInfo = &client,
            .cloudWaitTimeout = 0,
            .acceptSilentHeuristicVerdicts = 1,
            .mode = DatabaseCloudAndHeuristics,
            .applicationInfo = applicationInfo,
        });
    }
};

Host& TheHost()
{
    static Host host;
    return host;
}

// The part of `input` up to the first NUL from `at`, and `at` moved past that NUL.
std::string_view NextPart(std::string_view input, std::size_t& at)
{
    if (at >= input.size()) {
        at = input.size();
        return {};
    }
    const std::size_t end = std::min(input.find('\0', at), input.size());
    const std::string_view part = input.substr(at, end - at);
    at = end + 1;
    return part;
}

bool IsDomainCharacter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') || character == '-' || character == '.';
}

std::string DomainOf(std::string_view sender)
{
    const std::size_t at = sender.rfind('@');
    if (at == std::string_view::npos) {
        return {};
    }
    std::string domain;
    for (std::size_t index = at + 1; index < sender.size() && IsDomainCharacter(sender[index]); ++index) {
        domain.push_back(sender[index]);
    }
    return domain;
}

bool EqualIgnoringAsciiCase(std::string_view left, std::string_view right)
{
    const auto lower = [](char character) {
        return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
    };
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [&](char one, char other) { return lower(one) == lower(other); });
}

// The body as the engine must see it; nothing when its conversion fails.
std::optional<std::string> Utf8Body(std::string_view charset, std::string_view body)
{
    if (charset.empty() || EqualIgnoringAsciiCase(charset, "utf-8") || EqualIgnoringAsciiCase(charset, "utf8") ||
        body.empty()) {
        return std::string(body);
    }
    const std::string name(charset);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the body's bytes
    const auto* begin = reinterpret_cast<const std::uint8_t*>(body.data());
    oxa::bytes_t converted;
    try {
        facade::ConvertToUtf8(name.c_str(), {begin, begin + body.size()}, converted);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::string(converted.begin(), converted.end());
}

// The engine's phrases that `text` holds.
std::vector<const engine::Phrase*> PhrasesIn(std::string_view text)
{
    std::vector<const engine::Phrase*> found;
    for (const auto& phrase : TheHost().phrases->Phrases()) {
        if (text.find(phrase.text) != std::string_view::npos) {
            found.push_back(&phrase);
        }
    }
    return found;
}

oxa::objptr_t<oxa::IIO> StreamOf(std::string_view body)
{
    oxa::memory_io::ReadOnlyVectorIO* made = nullptr;
    Require(oxa::Succeeded(oxa::memory_io::CreateReadOnlyVectorIO(&made)), "a memory stream is made");
    auto stream = oxa::objptr_t<oxa::IIO>::Adopt(made);
    oxa::bytes_t bytes;
    bytes.append(body.begin(), body.end());
    Require(oxa::Succeeded(made->Init(bytes)), "a memory stream takes the body");
    return stream;
}

// The sender's domain in the database's form, or nothing when the normalizer refuses it.
std::optional<std::string> NormalizedDomain(const std::string& domain)
{
    oxa::string8_t normalized;
    const std::uint32_t mode = CanonicalForm;
    if (oxa::Failed(TheHost().normalizer.Normalize(oxa::string8_t(domain), &mode, &normalized))) {
        return std::nullopt;
    }
    return std::string(normalized.view());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    const std::string sender(NextPart(input, at));
    const std::string charset(NextPart(input, at));
    const std::string_view body = input.substr(std::min(at, input.size()));

    Host& host = TheHost();
    const oxa::objptr_t<facade::IMailSession> session = host.NewSession();
    host.database.Forget();

    const std::string domain = DomainOf(sender);
    Require(std::string_view(facade::internal::SenderDomain(sender.c_str()).view()) == domain,
            "the sender's domain is the run after the last '@'");
    const std::optional<std::string> normalized = domain.empty() ? std::nullopt : NormalizedDomain(domain);

    const oxa::result_t origin = session->SetObjectOrigin(sender.c_str());
    const std::vector<std::string> asked = host.database.Forget();
    Require(oxa::Failed(origin) == (sender.empty() || (!domain.empty() && !normalized)),
            "a sender is refused exactly when it is empty or its domain cannot be normalized");
    if (normalized) {
        Require(asked == std::vector<std::string>{*normalized}, "the database is asked the normalized domain");
    } else {
        Require(asked.empty(), "without a domain the database is asked nothing");
    }
    const bool listed = normalized == BlackDomain;
    // A refused sender never reached the engine.
    const bool senderSeen = oxa::Succeeded(origin) && !listed;

    const oxa::objptr_t<oxa::IIO> stream = StreamOf(body);
    const oxa::result_t appended = session->AppendBody(charset.empty() ? nullptr : charset.c_str(), stream.Get());
    const std::optional<std::string> utf8 = Utf8Body(charset, body);
    if (!listed) {
        Require(oxa::Succeeded(appended) == utf8.has_value(), "a body is refused exactly when it cannot be converted");
    } else {
        Require(oxa::Succeeded(appended), "after a detection the body is not looked at");
    }

    std::vector<const engine::Phrase*> phrases = senderSeen ? PhrasesIn(sender) : std::vector<const engine::Phrase*>{};
    if (!listed && utf8) {
        const auto inBody = PhrasesIn(*utf8);
        phrases.insert(phrases.end(), inBody.begin(), inBody.end());
    }

    Verdict verdict{};
    Require(oxa::Succeeded(session->GetVerdict(&verdict)), "a verdict is given");
    facade::VerdictDetails details;
    Require(oxa::Succeeded(session->GetVerdictDetails(&details)), "the details are given");
    if (listed) {
        Require(verdict == Verdict{1, DetectSource::Database}, "a listed domain is the database's detection");
    } else if (!phrases.empty()) {
        Require(verdict == Verdict{1, DetectSource::Heuristic}, "a phrase is the engine's detection");
        Require(details.heuristic.has_value() && std::any_of(phrases.begin(), phrases.end(),
                                                             [&](const engine::Phrase* phrase) {
                                                                 return details.heuristic.value.target.view() ==
                                                                        phrase->target;
                                                             }),
                "the details name the target of a phrase that was there");
    } else {
        Require(verdict == Verdict{0, DetectSource::None}, "without a phrase nothing is detected");
    }
    return 0;
}
