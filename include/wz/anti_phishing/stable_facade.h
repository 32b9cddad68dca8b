// Plain anti-phishing verdicts for host components outside the HTTP pipeline, in records that stay
// the same when the facade's own change. The host creates the factory through its class ID; it
// needs the plain facade's IPlainUrlAnalyzerFactory3 in the locator. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/optional.h"

#include <cstdint>

namespace wz::anti_phishing::stable_facade {

inline constexpr oxa::clsid_t PlainUrlAnalyzerFactoryClassId = 0xBC0871FD;

enum class StableProtectionMode : std::uint32_t
{
    DatabaseOnly = 0,
    CloudCacheOnly = 1,
    Cloud = 2,
    DatabaseAndCloudCache = 3,
    DatabaseAndCloud = 4,
};

// Members after the mode are the host's own.
struct PlainUrlAnalyzerOptions
{
    StableProtectionMode mode = StableProtectionMode::DatabaseOnly;
};

enum class UrlVerdict : std::uint32_t
{
    NoVerdict = 0,
    Phishing = 1,
    // Not phishing, by the word of some analyzer.
    Clean = 2,
};

enum class VerdictSource : std::uint32_t
{
    Database = 0,
    Cloud = 1,
};

struct MatchDetail
{
    std::uint64_t dbRecordId = 0;
    // FILETIME ticks.
    std::uint64_t dbStamp = 0;
    bool reserved = false;

    friend bool operator==(const MatchDetail&, const MatchDetail&) = default;
};

struct UrlAnalysisResult
{
    UrlVerdict verdict = UrlVerdict::NoVerdict;
    // There when the verdict names its source.
    oxa::types::optional_t<VerdictSource> source;
    // There when the database gave a record.
    oxa::types::optional_t<MatchDetail> detail;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(UrlAnalysisResult) == 48);
#endif

struct IPlainUrlAnalyzer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x2FD5E4BE;

    // Slot 3: `result` is written only on success.
    virtual oxa::result_t GetVerdict(const char* url, UrlAnalysisResult* result) noexcept = 0;
};

struct IPlainUrlAnalyzerFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7050054D;

    // Slot 3: `*analyzer` must be null.
    virtual oxa::result_t Create(const PlainUrlAnalyzerOptions* options, IPlainUrlAnalyzer** analyzer) noexcept = 0;
};

} // namespace wz::anti_phishing::stable_facade
