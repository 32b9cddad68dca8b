// The URL database in front of the anti-phishing analyzers. The host creates it through its class
// ID, constructs it once and publishes its analyzer; the database itself is the host's URL matching
// database of this feature's locator, which the component takes on first use, at construction or
// after a delay from system start. URLs reach it normalized by the analyzers. Any thread.
#pragma once

#include "antimalware/url_matching_database.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing::deterministic {

inline constexpr oxa::clsid_t AntiPhishingClassId = 0x4B0CC3AF;

// What the host's database says of itself; its first eight bytes are the release's stamp.
using DatabaseInfo = antimalware::DatabaseInfo;

struct AntiPhishingSettings
{
    // 0: on the first lookup; 1: at construction; any higher value: the system uptime in
    // milliseconds at which the database is taken.
    std::uint32_t initializationDelay = 0;
};

struct IConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0AB3A278;

    // Slot 3: once.
    virtual oxa::result_t Construct(const AntiPhishingSettings* settings) noexcept = 0;
};

struct IPlainUrlAnalyzer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x73554C2E;

    // Slot 3: NotFound, FoundWhite or FoundBlack; the database's code, 0 or more on success.
    virtual oxa::result_t GetVerdict(const oxa::string8_t& url,
                                     anti_phishing_facade::MatchingVerdict* verdict) noexcept = 0;
    // Slot 4: as slot 3; `record`, when not null, gets the matching record when there is one and
    // is left as it was otherwise.
    virtual oxa::result_t GetVerdictWithRecord(const oxa::string8_t& url,
                                               anti_phishing_facade::MatchingVerdict* verdict,
                                               anti_phishing_facade::DatabaseRecordInfo* record) noexcept = 0;
    // Slot 5: the FILETIME ticks of the database release.
    virtual oxa::result_t GetDatabaseStamp(std::uint64_t* stamp) noexcept = 0;
    // Slot 6.
    virtual oxa::result_t GetDatabaseInfo(DatabaseInfo* info) noexcept = 0;
};

} // namespace wz::anti_phishing::deterministic
