// The component behind class 0x4B0CC3AF (wz/anti_phishing/deterministic.h): the host's URL
// database of this feature's locator in front of the anti-phishing analyzers. It takes the database
// when its start value says (on the first lookup, at construction, or at a time of system uptime
// through a lazy initializer) and in any case on the first lookup that finds it missing; once
// found, the database stays for the component's life (internal/helpers/url_database_link).
//
// Lookups come from any thread at once, the lazy initialization from the host's timer thread; no
// lock is held during a database call. Construct comes from the host.
#pragma once

#include "internal/helpers/lazy_initializer/lazy_initializer.h"
#include "internal/helpers/url_database_link/url_database_link.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing::deterministic {

class AntiPhishing : public IConstruct,
                     public IPlainUrlAnalyzer,
                     public wz::helpers::lazy_initializer::ILazyInitializedObject,
                     public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                     oxa::NonCopyable
{
public:
    // The lazy initializer's interface is its alone: QueryInterface does not answer it.
    using Interfaces = oxa::InterfaceList<IConstruct, IPlainUrlAnalyzer>;

    explicit AntiPhishing(oxa::IServiceLocator* locator);

    // A later call destroys the lazy initializer of an earlier one first.
    oxa::result_t Construct(const AntiPhishingSettings* settings) noexcept override;

    // A database verdict other than NotFound, FoundWhite or FoundBlack fails with 0x80000072; a
    // failing database's code is answered with the out values untouched.
    oxa::result_t GetVerdict(const oxa::string8_t& url,
                             anti_phishing_facade::MatchingVerdict* verdict) noexcept override;
    oxa::result_t GetVerdictWithRecord(const oxa::string8_t& url, anti_phishing_facade::MatchingVerdict* verdict,
                                       anti_phishing_facade::DatabaseRecordInfo* record) noexcept override;
    // The out values are written only when the database succeeds.
    oxa::result_t GetDatabaseStamp(std::uint64_t* stamp) noexcept override;
    oxa::result_t GetDatabaseInfo(DatabaseInfo* info) noexcept override;

    // Takes the database now; on the host timer's thread, or inside Construct.
    oxa::result_t DoLazyInitialize() noexcept override;

private:
    wz::helpers::UrlDatabaseLink m_link;
};

} // namespace wz::anti_phishing::deterministic
