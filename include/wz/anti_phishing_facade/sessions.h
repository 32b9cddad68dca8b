// Anti-phishing sessions: one judges a web page from its URL and its body, one a mail message from
// its URLs, its sender and its parts. The host creates the session facade through its class ID;
// the anti-phishing response filter asks it for a session per response, the host's mail component
// for a session per message. A session belongs to one page or message; a mail session may be fed
// and asked from two threads, and its verdict may wait for the cloud up to the facade settings'
// time-out. Sessions may outlive the facade.
#pragma once

#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

#include <cstdint>

namespace wz::anti_phishing_facade {

inline constexpr oxa::clsid_t AntiPhishingSessionFacadeClassId = 0x25FF5CF8;

// What the response filter knows of a response.
struct HttpResponseDescription
{
    oxa::string8_t referer;
    // The declared charset of the body; a session converts a body in any other than UTF-8.
    oxa::string8_t charset;
    oxa::string8_t hostIp;
    // 1 for an IPv4 host address, else 2.
    std::uint32_t addressKind = 0;
    std::uint32_t processId = 0;
    services::anti_phishing::heuristic::HeaderList headers;
};

struct IHttpSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x5EBB29CF;

    // Slot 3: as slot 7, without the answer.
    virtual oxa::result_t AppendData(const services::anti_phishing::heuristic::ByteRange* chunk) noexcept = 0;
    // Slot 4: the body is complete; the session decides.
    virtual oxa::result_t EndOfData() noexcept = 0;
    // Slot 5: the final verdict once there is one, else what the analyzers say so far.
    virtual oxa::result_t GetVerdict(Verdict* verdict) noexcept = 0;
    virtual oxa::result_t GetVerdictDetails(VerdictDetails* details) noexcept = 0;
    // Slot 7: the next piece of the body; `needMoreData` 0 once the session needs no more.
    virtual oxa::result_t AppendDataWithAnswer(const services::anti_phishing::heuristic::ByteRange* chunk,
                                               std::uint8_t* needMoreData) noexcept = 0;
};

struct DetectedUrl
{
    // A URL of the message, or its sender's domain.
    oxa::string8_t url;
    DetectSource source = DetectSource::None;
};

struct MailSessionStatistics
{
    std::uint32_t analyzedUrls = 0;
    oxa::types::vector_t<DetectedUrl> detectedUrls;
};

// The parts of a message pass on to the heuristic engine's mail session as they come (see
// wz/anti_phishing/heuristic_engine.h); once the message is known to be phishing they are dropped.
struct IMailSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x2ABAB6C6;

    // Slot 3: a body part in `charset` ("" or UTF-8: as it is).
    virtual oxa::result_t AppendBody(const char* charset, oxa::IIO* body) noexcept = 0;
    virtual oxa::result_t AppendSubject(const char* subject) noexcept = 0;
    virtual oxa::result_t AppendHeader(const char* name, const char* value, std::uint32_t part) noexcept = 0;
    // Slot 6: a URL of the message, judged by the white list and the database at once and sent to
    // the cloud.
    virtual oxa::result_t AddUrl(const char* url) noexcept = 0;
    // Slot 7: the sender's address; its domain is judged as a URL is.
    virtual oxa::result_t SetObjectOrigin(const char* sender) noexcept = 0;
    virtual oxa::result_t AppendAttachmentName(const char* name) noexcept = 0;
    // Slot 9: the message's verdict; waits for the cloud when nothing else decided.
    virtual oxa::result_t GetVerdict(Verdict* verdict) noexcept = 0;
    virtual oxa::result_t GetSessionStatistics(MailSessionStatistics* statistics) noexcept = 0;
    virtual oxa::result_t GetVerdictDetails(VerdictDetails* details) noexcept = 0;
    // Slot 12: 0x80000043.
    virtual oxa::result_t Reserved12() noexcept = 0;
};

// Every create call hands out a new session with one reference; `session` must be empty.
// `protectionLevel`, 1 to 3, is checked only where the mode asks the heuristic engine.
struct IMailSessionFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x998D7C49;

    // Slot 3: `info` may be null.
    virtual oxa::result_t CreateMailSession(std::uint32_t protectionLevel, const MailPlainUrlInfo* info,
                                            const PlainUrlAnalyzerSettings* settings,
                                            IMailSession** session) noexcept = 0;
};

struct IHttpSessionFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x29B41B35;

    // Slot 3: every detection stands. `description` and `missedDetect` may be null; a phishing
    // answer of the cloud that comes after the verdict goes to `missedDetect`.
    virtual oxa::result_t CreateHttpSession(const char* url, std::uint32_t protectionLevel,
                                            const HttpResponseDescription* description,
                                            const PlainUrlAnalyzerSettings* settings,
                                            http::IHttpMissedDetect* missedDetect, IHttpSession** session) noexcept = 0;
    // Slot 4: `approver` decides whether a detection stands.
    virtual oxa::result_t CreateHttpSessionWithApprover(const char* url, std::uint32_t protectionLevel,
                                                        const HttpResponseDescription* description,
                                                        const PlainUrlAnalyzerSettings* settings,
                                                        http::IHttpMissedDetect* missedDetect,
                                                        IVerdictApprover* approver,
                                                        IHttpSession** session) noexcept = 0;
};

} // namespace wz::anti_phishing_facade
