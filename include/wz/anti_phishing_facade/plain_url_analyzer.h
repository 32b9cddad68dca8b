// Plain URL analyzers: for a caller that holds nothing but a URL, whether it leads to phishing and
// who decided. The host creates the plain facade through its class ID and asks it for analyzers of
// generic, HTTP, mail and instant-message clients with a protection mode each. An analyzer asks
// the temporary white list, the database and the cloud in that order, has a detection approved,
// and announces its verdict. Any thread, concurrently; an analyzer may wait for the cloud up to
// the facade settings' time-out.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

#include <cstdint>

namespace wz::anti_phishing_facade {

inline constexpr oxa::clsid_t AntiPhishingPlainFacadeClassId = 0xE688DEA8;

// Returned for a URL that has no host once normalized.
inline constexpr oxa::result_t UnusableUrl = static_cast<oxa::result_t>(0xA0000001);

struct IPlainUrlAnalyzerLegacy : oxa::IObject
{
    // Slot 3: 0xA0000001, verdict untouched, for a URL without a host; else the verdict, announced.
    virtual oxa::result_t GetVerdict(const char* url, Verdict* verdict) noexcept = 0;
};

struct IPlainUrlAnalyzer : IPlainUrlAnalyzerLegacy
{
    static constexpr oxa::iid_t Iid = 0xB4E6270B;

    // Slot 4: as slot 3; a phishing answer of the cloud that comes after the wait goes to
    // `missedDetect`.
    virtual oxa::result_t GetVerdictWithMissedDetect(const char* url, http::IHttpMissedDetect* missedDetect,
                                                     Verdict* verdict) noexcept = 0;
    // Slot 5: the verdict with its details, for any URL; announced to nobody.
    virtual oxa::result_t GetVerdictWithDetails(const char* url, Verdict* verdict,
                                                VerdictDetails* details) noexcept = 0;
};

// What the facade reads of its clients; members after them are the clients' own.
struct HttpPlainUrlInfo
{
    oxa::string8_t referer;
    oxa::string8_t hostIp;
    // 1 for an IPv4 host address, else 2.
    std::uint32_t addressKind = 0;
    std::uint32_t processId = 0;
};

struct MailPlainUrlInfo
{
    oxa::string8_t hostIp;
    std::uint32_t addressKind = 0;
    std::uint32_t processId = 0;
};

struct ImPlainUrlInfo
{
    std::uint32_t processId = 0;
};

// Each create call hands out a new analyzer with one reference; `analyzer` must be empty. A
// client without information gets an analyzer whose detections send no statistics records.
struct IPlainUrlAnalyzerFactory3 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xF5DCB418;

    virtual oxa::result_t Create(const PlainUrlAnalyzerSettings* settings, IPlainUrlAnalyzer** analyzer) noexcept = 0;
};

struct IHttpPlainUrlAnalyzerFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x72845846;

    // Slot 3: every detection stands.
    virtual oxa::result_t Create(const HttpPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                                 IPlainUrlAnalyzer** analyzer) noexcept = 0;
    // Slot 4: `approver` decides whether a detection stands.
    virtual oxa::result_t CreateWithApprover(const HttpPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                                             IVerdictApprover* approver, IPlainUrlAnalyzer** analyzer) noexcept = 0;
};

struct IMailPlainUrlAnalyzerFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xF4D8F083;

    virtual oxa::result_t Create(const MailPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                                 IPlainUrlAnalyzer** analyzer) noexcept = 0;
};

struct IImPlainUrlAnalyzerFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xDE143062;

    virtual oxa::result_t Create(const ImPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                                 IPlainUrlAnalyzer** analyzer) noexcept = 0;
};

} // namespace wz::anti_phishing_facade
