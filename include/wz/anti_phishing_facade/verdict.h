// The values that every anti-phishing analyzer, session and filter exchanges: the final verdict
// and who decided it, the cloud's and the database's answers, the details that may travel with a
// verdict, and the settings that choose which analyzers a plain URL analyzer asks. Plain values.
#pragma once

#include "oxa/optional.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::anti_phishing_facade {

enum class DetectSource : std::uint8_t
{
    // No analyzer decided.
    None = 0,
    Database = 1,
    // Only the session proxies, which see the page or the mail, produce it.
    Heuristic = 2,
    Cloud = 3,
};

// A clean verdict may still name its source: {0, Database} is a URL that the database lists as
// white, {0, Cloud} one the cloud knows as good, and a refused approval keeps the source of the
// detection it overrode.
struct Verdict
{
    std::uint8_t detected = 0;
    DetectSource source = DetectSource::None;

    friend bool operator==(const Verdict&, const Verdict&) = default;
};

static_assert(sizeof(Verdict) == 2);

// The anti-phishing reading of a cloud reputation answer.
enum class CloudVerdict : std::uint8_t
{
    // No usable answer: none yet, none at all, cancelled, failed or too late.
    Undefined = 0,
    // The cloud knows nothing, or knows the URL as bad but not as phishing.
    Unknown = 1,
    Phishing = 2,
    Clean = 3,
};

enum class MatchingVerdict : std::uint32_t
{
    Unknown = 0,
    NotFound = 1,
    FoundWhite = 2,
    FoundBlack = 3,
};

// The database record that matched, copied into the statistics records of the same field names.
struct DatabaseRecordInfo
{
    std::uint64_t dbRecordId = 0;
    // FILETIME ticks of the database release.
    std::uint64_t dbStamp = 0;

    friend bool operator==(const DatabaseRecordInfo&, const DatabaseRecordInfo&) = default;
};

static_assert(sizeof(DatabaseRecordInfo) == 16);

// What the heuristic engine adds to a detection.
struct HeuristicVerdictInfo
{
    // A silent detection is counted but blocks only where the settings accept silent verdicts.
    std::uint8_t silent = 0;
    std::uint8_t confidence = 0;
    double weight = 0.0;
    // The site that the page pretends to be.
    oxa::string8_t target;
    // FILETIME ticks of the engine's database release.
    std::uint64_t dbStamp = 0;

    friend bool operator==(const HeuristicVerdictInfo&, const HeuristicVerdictInfo&) = default;
};

struct VerdictDetails
{
    // No analyzer of this module writes it.
    oxa::string8_t text;
    // Present whenever the database answered anything but NotFound.
    oxa::types::optional_t<DatabaseRecordInfo> databaseRecord;
    // Present only from the session proxies.
    oxa::types::optional_t<HeuristicVerdictInfo> heuristic;

    friend bool operator==(const VerdictDetails&, const VerdictDetails&) = default;
};

// Which analyzers a plain URL analyzer or a session asks; the white list is always asked first.
//
//   mode  database  cloud       heuristic (sessions)
//   0     yes       none        no
//   1     yes       none        yes
//   2     yes       full        no
//   3     yes       full        yes
//   4     none      cache only  no
//   5     none      full        no
//   6     yes       cache only  no
//   7+    none      none        no
enum class ProtectionMode : std::uint32_t
{
    Database = 0,
    DatabaseHeuristic = 1,
    DatabaseCloud = 2,
    DatabaseCloudHeuristic = 3,
    CloudCacheOnly = 4,
    CloudOnly = 5,
    DatabaseCloudCache = 6,
};

struct PlainUrlAnalyzerSettings
{
    // A ProtectionMode, or any higher value for none of the analyzers.
    std::uint32_t mode = 0;
    // 1: statistics records reach the statistics client; any other value drops them.
    std::uint32_t sendStatistics = 0;
    // 1: a plain URL analyzer may ask the cloud and wait when the cloud cache has no answer.
    // The session proxies do not read it.
    std::uint8_t requestCloud = 0;
};

static_assert(sizeof(PlainUrlAnalyzerSettings) == 12);

inline constexpr std::uint32_t SendStatisticsOn = 1;

} // namespace wz::anti_phishing_facade
