// Host and facade objects for the tests of the anti-phishing monitor and HTTP filters. Each records
// what it was asked, as text, and answers as the test says; each belongs to the test and checks
// nothing on its own. Any thread may call them: each keeps its records under a lock.
#pragma once

#include "app_ctrl/process_culture.h"
#include "host/host_object.h"
#include "internal/oxa/boundary.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/support/scripted_approval.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/ssl.h"
#include "white_list_fake.h"
#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/anti_phishing/response_provider.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests::anti_phishing_filters {

using wz::anti_phishing::AnalysisResult;
using wz::anti_phishing::HttpFilterSettings;
using wz::anti_phishing_facade::DetectSource;
using wz::anti_phishing_facade::Verdict;

inline constexpr std::uint32_t BrowserPid = 4100;
// Wider than 32 bits, so an id cut short on its way would show. In the recorded texts it reads
// 1234605616436508552.
inline constexpr std::uint64_t BrowserUniqueId = 0x1122334455667788;
// A process that the process monitor does not know.
inline constexpr std::uint32_t StrangerPid = 9999;
inline constexpr oxa::result_t HostFailure = static_cast<oxa::result_t>(0x80000221U);

// ASCII as it is, any other unit as "<U+XXXX>".
inline std::string Narrow(const oxa::string16_t& text)
{
    // Indexed by one four-bit value at a time, so each digit is a single lookup.
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string narrow;
    narrow.reserve(text.size());
    for (const char16_t unit : text) {
        // For 0x00E9 the shifts 12, 8, 4 and 0 pick 0, 0, E and 9, which gives "<U+00E9>". A
        // character outside the basic plane is two units and leaves two such marks.
        if (unit < 0x80) {
            narrow.push_back(static_cast<char>(unit));
            continue;
        }
        narrow += "<U+";
        for (int shift = 12; shift >= 0; shift -= 4) {
            narrow.push_back(Digits[(unit >> shift) & 0xF]);
        }
        narrow += ">";
    }
    return narrow;
}

// Each byte becomes one unit with no UTF-8 decoding, so the text has to be ASCII.
inline oxa::string16_t Wide(const std::string& text)
{
    return oxa::string16_t(std::u16string(text.begin(), text.end()));
}

// Sources appear in the recorded texts as numbers, so expected strings must use the enum's values.
inline int Number(DetectSource source)
{
    return static_cast<int>(source);
}

// A copy of a text as a pipeline body chunk.
struct Chunk
{
    // The text is copied, so the string passed in may go away while the chunk is in use.
    explicit Chunk(const std::string& text) : bytes(text.begin(), text.end())
    {}

    // The result points into this object: it holds while the chunk lives and its bytes are
    // unchanged. A copied chunk must call Range itself, since the copied member still points at
    // the old bytes. An empty text gives begin equal to end.
    const traffic_processing::protocollers::http::ByteRange* Range()
    {
        range = {bytes.data(), bytes.data() + bytes.size()};
        return &range;
    }

    std::vector<std::uint8_t> bytes;
    traffic_processing::protocollers::http::ByteRange range;
};

// A list that any thread may add to.
template <class Record>
class Kept
{
public:
    // Taken by value and moved in, so the lock is held for the append and not for the caller's
    // building of the record.
    void Add(Record record)
    {
        const std::lock_guard lock(m_mutex);
        m_records.push_back(std::move(record));
    }
    // Returns a copy made under the lock, so a test can walk it while other threads go on adding.
    std::vector<Record> All() const
    {
        const std::lock_guard lock(m_mutex);
        return m_records;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
};

// Its entries read "url source target".
class FakeWhiteList final : public WhiteListFake
{
public:
    // "url source target" for each URL listed.
    std::vector<std::string> Listed() const
    {
        // Built from the entries that the base class returns, so the order of the lines is theirs.
        std::vector<std::string> listed;
        for (const auto& [url, entry] : Entries()) {
            listed.push_back(url + " " + std::to_string(Number(entry.detectSource)) + " " +
                             Narrow(entry.attackTargetUrl));
        }
        return listed;
    }
};

// The verdicts that the fake analyzers and sessions know, by URL; any other URL is {0, None}. A
// URL on the white list is {0, the entry's source}, as the facade's analyzers answer it.
class FakeVerdicts
{
public:
    // Keeps a reference, so the white list must outlive this object.
    explicit FakeVerdicts(const FakeWhiteList& whiteList) : m_whiteList(whiteList)
    {}

    // Setting a URL again replaces its verdict and target. Sessions and analyzers look verdicts up
    // when they need them, so a change can reach ones already made.
    void Set(const std::string& url, Verdict verdict, const std::string& attackTarget = {})
    {
        const std::lock_guard lock(m_mutex);
        m_verdicts[url] = {verdict, attackTarget};
    }
    std::pair<Verdict, std::string> Of(const std::string& url) const
    {
        // The white list is asked first and overrides a verdict set for the same URL. It is asked
        // before the lock is taken, so the two locks are never nested here.
        if (const auto listed = m_whiteList.Find(url)) {
            return {{0, listed->detectSource}, {}};
        }
        const std::lock_guard lock(m_mutex);
        const auto found = m_verdicts.find(url);
        // The result is copied while the lock is still held, so a Set on another thread can't
        // change it halfway.
        return found == m_verdicts.end() ? std::pair<Verdict, std::string>{} : found->second;
    }

private:
    const FakeWhiteList& m_whiteList;
    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<Verdict, std::string>> m_verdicts;
};

// Asks `approver` about a detection as the facade's analyzers and sessions do. A refused
// detection keeps its source and loses its flag; an approver's failure is answered.
inline oxa::result_t Approve(anti_phishing_facade::IVerdictApprover& approver, const std::string& url,
                             std::uint32_t processId, const std::string& attackTarget, Verdict& verdict)
{
    // A verdict without a detection never reaches the approver, so an approver that keeps its
    // questions sees detections only.
    if (verdict.detected == 0) {
        return oxa::result::Ok;
    }
    // The fields set below are the ones this fake knows; the referer keeps its default.
    anti_phishing_facade::VerdictApprovalRequest request;
    request.url = Wide(url);
    request.processId = processId;
    request.source = verdict.source;
    request.attackTargetUrl = Wide(attackTarget);
    // Starts as approved, so an approver that succeeds without writing an answer lets the
    // detection stand.
    std::uint8_t approved = 1;
    const oxa::result_t answer = approver.ApproveVerdict(&request, &approved);
    // The verdict is left untouched on a failure, and the caller decides what that means: the
    // plain analyzer returns the code, while the session drops it and keeps the detection.
    if (oxa::Failed(answer)) {
        return answer;
    }
    if (approved == 0) {
        // {1, Heuristic} becomes {0, Heuristic}, which still tells where the refused detection
        // came from.
        verdict.detected = 0;
    }
    return oxa::result::Ok;
}

// A plain URL analyzer of the facade: the verdict of the URL, with a detection approved.
class FakePlainAnalyzer final : public host::HostObject<anti_phishing_facade::IPlainUrlAnalyzer>
{
public:
    // The failure is fixed at creation, so a later Fail on the factory doesn't reach this
    // analyzer.
    FakePlainAnalyzer(const FakeVerdicts& verdicts, oxa::objptr_t<anti_phishing_facade::IVerdictApprover> approver,
                      std::uint32_t processId, oxa::result_t failure)
        : m_verdicts(verdicts), m_approver(std::move(approver)), m_processId(processId), m_failure(failure)
    {}

    oxa::result_t GetVerdict(const char* url, Verdict* verdict) noexcept override
    {
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        // These are copies, so a refusal by the approver changes this answer and not the stored
        // verdict. The next call starts from the stored one and asks the approver again.
        auto [answer, target] = m_verdicts.Of(url);
        const oxa::result_t approved = Approve(*m_approver, url, m_processId, target, answer);
        if (oxa::Succeeded(approved)) {
            *verdict = answer;
        }
        return approved;
    }
    // Answers NotImplemented, so code that took this route would get a failure rather than an
    // invented verdict.
    oxa::result_t GetVerdictWithMissedDetect(const char* /*url*/, wz::http::IHttpMissedDetect* /*missedDetect*/,
                                             Verdict* /*verdict*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetVerdictWithDetails(const char* /*url*/, Verdict* /*verdict*/,
                                        anti_phishing_facade::VerdictDetails* /*details*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

private:
    // Held by reference: the verdicts must outlive the analyzer.
    const FakeVerdicts& m_verdicts;
    const oxa::objptr_t<anti_phishing_facade::IVerdictApprover> m_approver;
    const std::uint32_t m_processId;
    const oxa::result_t m_failure;
};

// Owns the analyzers it hands out, while their users hold counted references to them. A test can
// therefore compare the counts with zero before the objects are destroyed.
class FakePlainAnalyzerFactory final : public host::HostObject<anti_phishing_facade::IHttpPlainUrlAnalyzerFactory>
{
public:
    explicit FakePlainAnalyzerFactory(const FakeVerdicts& verdicts) : m_verdicts(verdicts)
    {}
    ~FakePlainAnalyzerFactory()
    {
        Forget();
    }

    oxa::result_t Create(const anti_phishing_facade::HttpPlainUrlInfo* /*info*/,
                         const anti_phishing_facade::PlainUrlAnalyzerSettings* /*settings*/,
                         anti_phishing_facade::IPlainUrlAnalyzer** /*analyzer*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t CreateWithApprover(const anti_phishing_facade::HttpPlainUrlInfo* info,
                                     const anti_phishing_facade::PlainUrlAnalyzerSettings* settings,
                                     anti_phishing_facade::IVerdictApprover* approver,
                                     anti_phishing_facade::IPlainUrlAnalyzer** analyzer) noexcept override
    {
        // Held for the whole creation, so the request, the failure codes and the new analyzer
        // belong together even when several threads create at once.
        const std::lock_guard lock(m_mutex);
        // Recorded before the failure check, so a refused creation is listed as well.
        m_requests.push_back("referer " + std::string(info->referer.view()) + " host " +
                             std::string(info->hostIp.view()) + " kind " + std::to_string(info->addressKind) + " pid " +
                             std::to_string(info->processId) + " mode " + std::to_string(settings->mode) +
                             " statistics " + std::to_string(settings->sendStatistics) + " cloud " +
                             std::to_string(settings->requestCloud));
        // The creation failure ends here with no analyzer made. The analysis failure is passed on
        // below and shows up when the verdict is asked for.
        if (oxa::Failed(m_createFailure)) {
            return m_createFailure;
        }
        // Each analyzer has its own allocation, so the pointers handed out stay good when the
        // vector grows. The reference left by Detach belongs to the caller.
        auto& made = m_analyzers.emplace_back(std::make_unique<FakePlainAnalyzer>(
            m_verdicts, oxa::objptr_t<anti_phishing_facade::IVerdictApprover>(approver), info->processId,
            m_analysisFailure));
        *analyzer = oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer>(made.get()).Detach();
        return oxa::result::Ok;
    }

    std::vector<std::string> Requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Sets both codes at once, so passing Ok for one clears it. Analyzers already made keep the
    // code they were given.
    void Fail(oxa::result_t create, oxa::result_t analysis)
    {
        const std::lock_guard lock(m_mutex);
        m_createFailure = create;
        m_analysisFailure = analysis;
    }
    // The references that the module still holds to analyzers.
    std::int32_t AnalyzerReferences() const
    {
        const std::lock_guard lock(m_mutex);
        // Zero means that every analyzer still kept here was given back. After Forget the sum is
        // zero whatever happened before, so read it first.
        std::int32_t references = 0;
        for (const auto& analyzer : m_analyzers) {
            references += analyzer->References();
        }
        return references;
    }
    // Destroys the analyzers whatever their counts say, so their users must have released them by
    // then. This also drops their references to the approvers.
    void Forget()
    {
        const std::lock_guard lock(m_mutex);
        m_analyzers.clear();
    }

private:
    const FakeVerdicts& m_verdicts;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<std::unique_ptr<FakePlainAnalyzer>> m_analyzers;
    oxa::result_t m_createFailure = oxa::result::Ok;
    oxa::result_t m_analysisFailure = oxa::result::Ok;
};

// What an HTTP session of the fake session factory does.
struct SessionScript
{
    // Each chunk is answered with need-more-data until the session has a final verdict.
    bool wantsBody = true;
    // A body that holds this text is a heuristic detection at its end.
    std::string heuristicText = "PHISHING-FORM";
    // The engine marks its detection silent.
    bool silent = false;
    // The cloud's answer arrives with this chunk (1 is the first); 0: never.
    std::uint32_t cloudAnswerAtChunk = 0;
    // A failing call is still listed among the session's calls, but its text joins neither the
    // body nor the chunk count.
    oxa::result_t appendFailure = oxa::result::Ok;
};

// A session of the session facade, which never asks the database: the URL's verdict as the fake
// verdicts know it unless it is the database's, final and approved when the session is made when it
// has a source; the cloud's answer (the URL's verdict too) at a chunk of the script; the heuristic
// engine's at the end of the body.
class FakeHttpSession final : public host::HostObject<anti_phishing_facade::IHttpSession>
{
public:
    // The approver may be asked from inside this constructor, which the factory runs with its own
    // lock held. An approver must therefore not call back into the factory.
    FakeHttpSession(const FakeVerdicts& verdicts, std::string url, SessionScript script,
                    oxa::objptr_t<anti_phishing_facade::IVerdictApprover> approver, std::uint32_t processId)
        : m_verdicts(verdicts),
          m_url(std::move(url)),
          m_script(std::move(script)),
          m_approver(std::move(approver)),
          m_processId(processId)
    {
        const auto [verdict, target] = m_verdicts.Of(m_url);
        // With a cloud chunk scripted, the verdict waits for that chunk. Otherwise a known source
        // settles it now. For a white-listed URL with such a source this is {0, source}, final
        // without a question to the approver.
        if (verdict.source != DetectSource::None && verdict.source != DetectSource::Database &&
            m_script.cloudAnswerAtChunk == 0) {
            SetFinal(verdict, target);
        }
    }

    // Runs the same path as the call with an answer and drops the need-more-data flag, so both
    // kinds of call are recorded and counted alike.
    oxa::result_t AppendData(const services::anti_phishing::heuristic::ByteRange* chunk) noexcept override
    {
        std::uint8_t needMoreData = 0;
        return AppendDataWithAnswer(chunk, &needMoreData);
    }
    oxa::result_t EndOfData() noexcept override
    {
        const std::lock_guard lock(m_mutex);
        // Recorded even when the verdict is already final, so a test can see that the end was
        // reported.
        m_calls.emplace_back("end");
        // A final verdict stands: the body isn't searched and the approver isn't asked again. A
        // second end of data stops here too.
        if (m_final) {
            return oxa::result::Ok;
        }
        // The whole body is searched, so the text is found even when it was split over two chunks,
        // as "PHISHING-" and "FORM". An empty script text would match any body.
        if (m_body.find(m_script.heuristicText) != std::string::npos) {
            // Set whatever the approver says next, so the details name the heuristic target even
            // for a refused detection.
            m_heuristic = true;
            SetFinalLocked({1, DetectSource::Heuristic}, "bank.example.net");
            return oxa::result::Ok;
        }
        // Nothing was found, so the session ends with a final empty verdict, for which no approval
        // is needed.
        SetFinalLocked({}, {});
        return oxa::result::Ok;
    }
    // Before a final verdict this gives the same empty verdict as a harmless page, so the answer
    // alone doesn't tell whether the session has finished.
    oxa::result_t GetVerdict(Verdict* verdict) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        *verdict = m_final.value_or(Verdict{});
        return oxa::result::Ok;
    }
    oxa::result_t GetVerdictDetails(anti_phishing_facade::VerdictDetails* details) noexcept override
    {
        // Filling in the details can allocate and throw, which the noexcept method must not let
        // out.
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_mutex);
            anti_phishing_facade::HeuristicVerdictInfo heuristic;
            if (m_heuristic) {
                heuristic.silent = m_script.silent ? 1 : 0;
                heuristic.target = oxa::string8_t("bank.example.net");
            }
            // Always filled in. Without a heuristic detection it holds the default values, so a
            // reader has to look at the contents and not just at its presence.
            details->heuristic.emplace(heuristic);
        });
    }
    oxa::result_t AppendDataWithAnswer(const services::anti_phishing::heuristic::ByteRange* chunk,
                                       std::uint8_t* needMoreData) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        const std::string text(chunk->begin, chunk->end);
        // Noted before the scripted failure, so the call list shows what was offered and not just
        // what was accepted.
        m_calls.push_back("data " + text);
        if (oxa::Failed(m_script.appendFailure)) {
            return m_script.appendFailure;
        }
        m_body += text;
        ++m_chunks;
        // The count has just been raised, so the first chunk compares as 1 and a script value of 0
        // never matches. With 2, the first chunk asks for more data; the second makes the URL's
        // verdict final and asks for none.
        if (!m_final && m_chunks == m_script.cloudAnswerAtChunk) {
            const auto [verdict, target] = m_verdicts.Of(m_url);
            SetFinalLocked(verdict, target);
        }
        *needMoreData = (!m_final && m_script.wantsBody) ? 1 : 0;
        return oxa::result::Ok;
    }

    // "data <chunk>" and "end", in order.
    std::vector<std::string> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    // For callers without the lock. The mutex isn't recursive, so code that already holds it must
    // use SetFinalLocked.
    void SetFinal(Verdict verdict, const std::string& target)
    {
        const std::lock_guard lock(m_mutex);
        SetFinalLocked(verdict, target);
    }
    // An approver's failure counts as approved.
    void SetFinalLocked(Verdict verdict, const std::string& target)
    {
        // Approve changes its copy of the verdict only on a refusal, so dropping the code leaves
        // the detection in place. The approver runs with this session's lock held and must not
        // call the session.
        static_cast<void>(Approve(*m_approver, m_url, m_processId, target, verdict));
        m_final = verdict;
    }

    const FakeVerdicts& m_verdicts;
    const std::string m_url;
    const SessionScript m_script;
    const oxa::objptr_t<anti_phishing_facade::IVerdictApprover> m_approver;
    const std::uint32_t m_processId;
    mutable std::mutex m_mutex;
    // Empty means undecided. A harmless page ends with a value here too, and that value is what
    // stops the requests for more data.
    std::optional<Verdict> m_final;
    bool m_heuristic = false;
    std::string m_body;
    std::uint32_t m_chunks = 0;
    std::vector<std::string> m_calls;
};

// Owns its sessions and keeps the missed-detect object that came with each, so a test can play a
// cloud answer that arrives after the response was handled.
class FakeHttpSessionFactory final : public host::HostObject<anti_phishing_facade::IHttpSessionFactory>
{
public:
    explicit FakeHttpSessionFactory(const FakeVerdicts& verdicts) : m_verdicts(verdicts)
    {}
    ~FakeHttpSessionFactory()
    {
        Forget();
    }

    oxa::result_t CreateHttpSession(const char* /*url*/, std::uint32_t /*protectionLevel*/,
                                    const anti_phishing_facade::HttpResponseDescription* /*description*/,
                                    const anti_phishing_facade::PlainUrlAnalyzerSettings* /*settings*/,
                                    wz::http::IHttpMissedDetect* /*missedDetect*/,
                                    anti_phishing_facade::IHttpSession** /*session*/) noexcept override
    {
        // A session made this way would have no approver, so the call is refused.
        return oxa::result::NotImplemented;
    }
    oxa::result_t CreateHttpSessionWithApprover(const char* url, std::uint32_t protectionLevel,
                                                const anti_phishing_facade::HttpResponseDescription* description,
                                                const anti_phishing_facade::PlainUrlAnalyzerSettings* settings,
                                                wz::http::IHttpMissedDetect* missedDetect,
                                                anti_phishing_facade::IVerdictApprover* approver,
                                                anti_phishing_facade::IHttpSession** session) noexcept override
    {
        // Taken before the session is made and held while its constructor runs. The locks are
        // taken in the order factory, then session.
        const std::lock_guard lock(m_mutex);
        // The headers are recorded by their number, not their contents.
        m_requests.push_back(
            std::string(url) + " level " + std::to_string(protectionLevel) + " referer " +
            std::string(description->referer.view()) + " charset " + std::string(description->charset.view()) +
            " host " + std::string(description->hostIp.view()) + " kind " + std::to_string(description->addressKind) +
            " pid " + std::to_string(description->processId) + " headers " +
            std::to_string(description->headers.size()) + " mode " + std::to_string(settings->mode) + " statistics " +
            std::to_string(settings->sendStatistics) + " cloud " + std::to_string(settings->requestCloud));
        // Leaves before the missed-detect object is kept, so a failed creation holds no reference
        // to it.
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        // One is added for each session, so the last entry here belongs to the last session.
        m_missedDetects.emplace_back(missedDetect);
        // The session gets its own copy of the script, so a later Script call affects sessions
        // made after it.
        auto& made = m_sessions.emplace_back(std::make_unique<FakeHttpSession>(
            m_verdicts, url, m_script, oxa::objptr_t<anti_phishing_facade::IVerdictApprover>(approver),
            description->processId));
        *session = oxa::objptr_t<anti_phishing_facade::IHttpSession>(made.get()).Detach();
        return oxa::result::Ok;
    }

    void Script(SessionScript script)
    {
        const std::lock_guard lock(m_mutex);
        m_script = std::move(script);
    }
    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = code;
    }
    std::vector<std::string> Requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // The calls of the newest session; none when there is none.
    std::vector<std::string> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        // Asks the session for its calls with the factory's lock held, in the same lock order as
        // at creation.
        return m_sessions.empty() ? std::vector<std::string>{} : m_sessions.back()->Calls();
    }
    // A phishing answer of the cloud after the newest session's verdict: its missed-detect
    // object's answer.
    oxa::result_t AnswerLate()
    {
        // The object is copied out under the lock and called after it is released, because the
        // call may run code that comes back to this factory. At least one session must have been
        // made since the last Forget, as the list must not be empty.
        oxa::objptr_t<wz::http::IHttpMissedDetect> missedDetect;
        {
            const std::lock_guard lock(m_mutex);
            missedDetect = m_missedDetects.back();
        }
        return missedDetect->SendBlockEvent();
    }
    std::int32_t SessionReferences() const
    {
        // Counts the sessions still kept here, so it says nothing about ones that Forget has
        // destroyed.
        const std::lock_guard lock(m_mutex);
        std::int32_t references = 0;
        for (const auto& session : m_sessions) {
            references += session->References();
        }
        return references;
    }
    // Lets go of the sessions' missed-detect objects, as the cloud does once it answered.
    void Forget()
    {
        // The list is swapped out so that the last references are dropped without the lock.
        // Releasing one can run its destructor, which might reach this factory and would then
        // block on the mutex.
        std::vector<oxa::objptr_t<wz::http::IHttpMissedDetect>> missedDetects;
        {
            const std::lock_guard lock(m_mutex);
            missedDetects.swap(m_missedDetects);
        }
        missedDetects.clear();
        const std::lock_guard lock(m_mutex);
        // The sessions are destroyed whatever their counts say, so their users must have released
        // them. The missed-detect objects are gone by this point.
        m_sessions.clear();
    }

private:
    const FakeVerdicts& m_verdicts;
    mutable std::mutex m_mutex;
    SessionScript m_script;
    oxa::result_t m_failure = oxa::result::Ok;
    std::vector<std::string> m_requests;
    std::vector<std::unique_ptr<FakeHttpSession>> m_sessions;
    std::vector<oxa::objptr_t<wz::http::IHttpMissedDetect>> m_missedDetects;
};

// The host's filter-events sink.
class RecordingEventsSink final : public host::HostObject<wz::anti_phishing::IHttpFilterEventsSink>
{
public:
    oxa::result_t OnFinalVerdict(const wz::anti_phishing::FilterVerdictEvent* event) noexcept override
    {
        // Has a detected field, unlike the two detection events, since a final verdict can also be
        // a harmless one.
        m_events.Add("final " + Narrow(event->url) + " " + std::to_string(event->uniqueProcessId) + " detected " +
                     std::to_string(event->detected) + " source " + std::to_string(Number(event->source)) + " target " +
                     Narrow(event->attackTargetUrl));
        return oxa::result::Ok;
    }
    oxa::result_t OnApprovedDetection(const wz::anti_phishing::FilterDetectionEvent* event) noexcept override
    {
        // Shares its text with the not-blocked event, so the two differ in their leading words
        // alone.
        m_events.Add("approved " + Text(*event));
        return oxa::result::Ok;
    }
    oxa::result_t OnNotBlockedDetection(const wz::anti_phishing::FilterDetectionEvent* event) noexcept override
    {
        m_events.Add("not blocked " + Text(*event));
        return oxa::result::Ok;
    }

    std::vector<std::string> Events() const
    {
        return m_events.All();
    }

private:
    static std::string Text(const wz::anti_phishing::FilterDetectionEvent& event)
    {
        return Narrow(event.url) + " " + std::to_string(event.uniqueProcessId) + " source " +
               std::to_string(Number(event.source)) + " target " + Narrow(event.attackTargetUrl);
    }

    // One list for the three kinds of event, so their order relative to each other can be checked
    // as well.
    Kept<std::string> m_events;
};

// The host's approver of a monitor session: approves unless told otherwise (Answer).
class FakeHostApprover final : public host::HostObject<wz::anti_phishing::IHostVerdictApprover>,
                               public wz::test::ScriptedApproval
{
public:
    oxa::result_t ApproveVerdict(const wz::anti_phishing::HostApprovalRequest* request,
                                 std::uint8_t* approved) noexcept override
    {
        bool approves = false;
        // The question reads "url id source n". The scripted base decides both the code and the
        // approval.
        const oxa::result_t answer = Ask(Narrow(request->url) + " " + std::to_string(request->uniqueProcessId) +
                                             " source " + std::to_string(Number(request->source)),
                                         approves);
        // On a failure the caller's flag stays as it was, so the code under test has to go by the
        // result.
        if (oxa::Succeeded(answer)) {
            *approved = approves ? 1 : 0;
        }
        return answer;
    }
};

// A block-page provider whose page names what it was asked: "blocked <url> source <n> link <link>".
class FakeBlockPages final : public host::HostObject<wz::anti_phishing::IResponseProvider>
{
public:
    oxa::result_t GetResponse(const wz::anti_phishing::ResponseRequest* request, oxa::string8_t* page) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        // Noted before the failure check, so a request that gets no page is counted too.
        m_asked.emplace_back(std::to_string(request->blocked) + " " +
                             std::to_string(static_cast<int>(request->detectSource)) + " " +
                             std::string(request->url.view()) + " pid " + std::to_string(request->processId));
        // Kept apart from the rest, at the same index as its request, so a test can compare the
        // requests without knowing the link.
        m_links.emplace_back(request->falsePositiveUrl.view());
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        *page = oxa::string8_t("blocked " + std::string(request->url.view()) + " source " +
                               std::to_string(static_cast<int>(request->detectSource)));
        return oxa::result::Ok;
    }

    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = code;
    }
    // "blocked source url pid N" for each page asked for.
    std::vector<std::string> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }
    std::vector<std::string> Links() const
    {
        const std::lock_guard lock(m_mutex);
        return m_links;
    }

private:
    mutable std::mutex m_mutex;
    oxa::result_t m_failure = oxa::result::Ok;
    std::vector<std::string> m_asked;
    std::vector<std::string> m_links;
};

// The block-page service: the fake pages for every culture.
class FakeBlockPageService final : public host::HostObject<wz::anti_phishing::IResponseServiceProvider>
{
public:
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              wz::anti_phishing::IResponseProvider** provider) noexcept override
    {
        // Only the culture number is noted; it doesn't change which provider is handed out.
        m_cultures.Add(std::to_string(culture->culture));
        *provider = oxa::objptr_t<wz::anti_phishing::IResponseProvider>(&pages).Detach();
        return oxa::result::Ok;
    }

    // The culture word of each culture asked for.
    std::vector<std::string> Cultures() const
    {
        return m_cultures.All();
    }

    // Open to the tests, which make it fail and read what it was asked. The references handed out
    // point into this service, so it must outlive their users.
    FakeBlockPages pages;

private:
    Kept<std::string> m_cultures;
};

// A dispatcher that records its block events and whose browser blocks nothing when told so.
class FakeDispatcher final : public host::HostObject<wz::http::IHttpMissedDetect>
{
public:
    // Whether the browser blocks is fixed here. Changing the factory's setting later doesn't reach
    // this dispatcher.
    FakeDispatcher(std::string url, std::uint32_t processId, oxa::objptr_t<wz::http::IHttpNotBlockedDetect> sink,
                   bool browserBlocks)
        : m_url(std::move(url)), m_processId(processId), m_sink(std::move(sink)), m_browserBlocks(browserBlocks)
    {}

    oxa::result_t SendBlockEvent() noexcept override
    {
        // Counted before the browser's part is decided, so an event that blocks nothing counts as
        // well.
        ++m_events;
        if (m_browserBlocks) {
            return oxa::result::Ok;
        }
        // The sink is called within this call, on the same thread, and its answer becomes the
        // event's. A test therefore sees the not-blocked report as soon as SendBlockEvent returns.
        return m_sink->OnNotBlockedDetect(Wide(m_url), m_processId);
    }

    std::uint32_t Events() const noexcept
    {
        return m_events.load();
    }

private:
    const std::string m_url;
    const std::uint32_t m_processId;
    const oxa::objptr_t<wz::http::IHttpNotBlockedDetect> m_sink;
    const bool m_browserBlocks;
    std::atomic<std::uint32_t> m_events{0};
};

// Makes a dispatcher for each URL and process asked for and keeps it, so its events can be summed
// after its user has released it.
class FakeDispatcherFactory final : public host::HostObject<wz::http::IHttpMissedDetectDispatcherFactory>
{
public:
    ~FakeDispatcherFactory()
    {
        Forget();
    }

    oxa::result_t CreateDispatcher(const oxa::string16_t& url, std::uint32_t processId,
                                   wz::http::IHttpNotBlockedDetect* sink,
                                   wz::http::IHttpMissedDetect** dispatcher) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        // Recorded before the failure check, so a refused dispatcher shows up here while adding
        // nothing to the block events.
        m_madeFor.push_back(Narrow(url) + " " + std::to_string(processId));
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        // The dispatcher holds a reference to its sink until Forget destroys it, so sinks stay
        // alive at least that long.
        auto& made = m_dispatchers.emplace_back(std::make_unique<FakeDispatcher>(
            Narrow(url), processId, oxa::objptr_t<wz::http::IHttpNotBlockedDetect>(sink), m_browserBlocks));
        *dispatcher = oxa::objptr_t<wz::http::IHttpMissedDetect>(made.get()).Detach();
        return oxa::result::Ok;
    }

    // Applies to dispatchers made from now on.
    void BrowserBlocks(bool blocks)
    {
        const std::lock_guard lock(m_mutex);
        m_browserBlocks = blocks;
    }
    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = code;
    }
    std::vector<std::string> MadeFor() const
    {
        const std::lock_guard lock(m_mutex);
        return m_madeFor;
    }
    std::uint32_t BlockEvents() const
    {
        const std::lock_guard lock(m_mutex);
        // Summed over the dispatchers still kept, so Forget also brings this back to zero.
        std::uint32_t events = 0;
        for (const auto& dispatcher : m_dispatchers) {
            events += dispatcher->Events();
        }
        return events;
    }
    std::int32_t DispatcherReferences() const
    {
        const std::lock_guard lock(m_mutex);
        // Zero once the users have given back every dispatcher kept here. Check it before Forget,
        // which empties the list.
        std::int32_t references = 0;
        for (const auto& dispatcher : m_dispatchers) {
            references += dispatcher->References();
        }
        return references;
    }
    void Forget()
    {
        // The dispatchers and their sink references go while the lock is held, so releasing a sink
        // must not call this factory.
        const std::lock_guard lock(m_mutex);
        m_dispatchers.clear();
    }

private:
    mutable std::mutex m_mutex;
    bool m_browserBlocks = true;
    oxa::result_t m_failure = oxa::result::Ok;
    std::vector<std::string> m_madeFor;
    std::vector<std::unique_ptr<FakeDispatcher>> m_dispatchers;
};

// The suspicious-domain TLS filter as the host publishes it: answers one action to every hello.
class FakeTlsFilter final : public host::HostObject<traffic_processing::protocollers::ssl::IConnectionFilter>
{
public:
    oxa::result_t OnClientHello(traffic_processing::protocollers::ssl::ISslConnection* /*connection*/,
                                const char* serverName, std::uint32_t* action) noexcept override
    {
        // Stored as a string, so the server name must not be null.
        m_hellos.Add(serverName);
        *action = static_cast<std::uint32_t>(answer);
        return oxa::result::Ok;
    }
    // Lets every certificate pass whatever the answer field says, so that field decides about
    // hellos alone.
    oxa::result_t OnServerCertificate(traffic_processing::protocollers::ssl::ISslConnection* /*connection*/,
                                      traffic_processing::protocollers::ssl::ISslConnectionInfo* /*info*/,
                                      std::uint32_t* action) noexcept override
    {
        *action = static_cast<std::uint32_t>(traffic_processing::protocollers::ssl::FilterAction::Pass);
        return oxa::result::Ok;
    }

    std::vector<std::string> Hellos() const
    {
        return m_hellos.All();
    }

    // A plain field read without a lock, so set it before other threads can send hellos.
    traffic_processing::protocollers::ssl::FilterAction answer =
        traffic_processing::protocollers::ssl::FilterAction::Decode;

private:
    Kept<std::string> m_hellos;
};

} // namespace wz::tests::anti_phishing_filters
