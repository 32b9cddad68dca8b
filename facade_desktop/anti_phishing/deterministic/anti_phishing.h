// The component behind class 0x4B0CC3AF (wz/anti_phishing/deterministic.h): the host's URL
// database of this feature's locator in front of the anti-phishing analyzers, taken as its start
// value says (internal/helpers/url_database_link/url_database_analyzer.h). Its analyzer's slot 4
// hands on the matching record, slot 5 the stamp of the database release.
//
// Lookups come from any thread at once, the lazy initialization from the host's timer thread; no
// lock is held during a database call. Construct comes from the host.
#pragma once

#include "internal/helpers/url_database_link/url_database_analyzer.h"
#include "oxa/object.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing::deterministic {

struct AntiPhishingDatabaseTraits
{
    using IConstruct = deterministic::IConstruct;
    using IPlainUrlAnalyzer = deterministic::IPlainUrlAnalyzer;
    using Settings = AntiPhishingSettings;
    using Verdict = anti_phishing_facade::MatchingVerdict;
    using Record = anti_phishing_facade::DatabaseRecordInfo;
};

class AntiPhishing : public wz::helpers::UrlDatabaseAnalyzer<AntiPhishingDatabaseTraits>
{
public:
    explicit AntiPhishing(oxa::IServiceLocator* locator);

    oxa::result_t GetVerdictWithRecord(const oxa::string8_t& url, anti_phishing_facade::MatchingVerdict* verdict,
                                       anti_phishing_facade::DatabaseRecordInfo* record) noexcept override;
    // Written only when the database succeeds.
    oxa::result_t GetDatabaseStamp(std::uint64_t* stamp) noexcept override;
};

} // namespace wz::anti_phishing::deterministic
