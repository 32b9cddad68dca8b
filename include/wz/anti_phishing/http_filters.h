// The anti-phishing HTTP filters as the host sees them: the request and the response filter
// factories, which the host creates through their class IDs (or a monitor session does) and
// configures with six bytes, and the outcome of one filtered session, which travels from the
// request side to the response side and to the block-page link. Pipeline threads, many at once.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing {

// What was decided of one HTTP session. It is blocked when both `phishingDetected` and
// `isApproved` are 1.
struct AnalysisResult
{
    std::uint8_t phishingDetected = 0;
    anti_phishing_facade::DetectSource detectSource = anti_phishing_facade::DetectSource::None;
    // 0: the user or the host refused the detection.
    std::uint8_t isApproved = 1;
    // The site that the page imitates, when known.
    oxa::string16_t attackTargetUrl;
    // The heuristic engine marked its detection silent.
    std::uint8_t isSilentVerdict = 0;

    friend bool operator==(const AnalysisResult&, const AnalysisResult&) = default;
};

// Written whole and read whole.
struct HttpFilterSettings
{
    // Every writer puts 1 here; the filters do not read it.
    std::uint8_t enabled = 1;
    // Non-zero: page bodies may go to the heuristic engine.
    std::uint8_t useHeuristicAnalyzer = 0;
    // 1 to 3, for the heuristic engine.
    std::uint8_t protectionLevel = 2;
    // Non-zero: the analyzers may ask the cloud.
    std::uint8_t useCloudAnalyzer = 1;
    // Non-zero: detections send statistics records.
    std::uint8_t sendStatistics = 1;
    // Non-zero: only "text/html", "text/webviewhtml" and "text/plain" bodies go to the engine.
    std::uint8_t checkContentType = 1;

    friend bool operator==(const HttpFilterSettings&, const HttpFilterSettings&) = default;
};

static_assert(sizeof(HttpFilterSettings) == 6);

} // namespace wz::anti_phishing

namespace wz::anti_phishing::http {

inline constexpr oxa::clsid_t RequestFilterFactoryClassId = 0x32172D37;
inline constexpr oxa::clsid_t ResponseFilterFactoryClassId = 0x7152402E;

// Both factories answer both interfaces; each slot 3 replaces the settings whole.
struct IConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x82D31769;

    virtual oxa::result_t Construct(const HttpFilterSettings* settings) noexcept = 0;
};

struct ISettings : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xCE23FE6D;

    virtual oxa::result_t SetSettings(const HttpFilterSettings* settings) noexcept = 0;
};

} // namespace wz::anti_phishing::http
