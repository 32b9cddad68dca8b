// The component that puts the host's URL database of its locator in front of a feature
// (anti-malware's, anti-phishing's): the construct interface, the feature's plain analyzer and the
// lazy initializer's target over one UrlDatabaseLink. It takes the database when its settings say
// (on the first lookup, at construction, or at a time of system uptime through a lazy initializer)
// and in any case on the first lookup that finds it missing; a failed lookup leaves it missing, for
// the next one to try again. Once found, the database stays for the component's life.
//
// `Traits` names the feature's `IConstruct` (slot 3 Construct(const Settings*)), its
// `IPlainUrlAnalyzer` (GetVerdict(url, Verdict*) and GetDatabaseInfo(DatabaseInfo*) among its
// slots), the `Settings` record, whose `initializationDelay` is the start value, the `Verdict`
// enumeration of the database's values and the `Record` that a match hands on. The feature derives
// its component from this one and writes the slots that only its analyzer has, through the
// protected operations below.
//
// Lookups come from any thread at once, the lazy initialization from the host's timer thread; no
// lock is held during a database call. Construct comes once, from the host.
#pragma once

#include "antimalware/url_matching_database.h"
#include "internal/helpers/lazy_initializer/lazy_initializer.h"
#include "internal/helpers/url_database_link/url_database_link.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/result.h"
#include "oxa/string.h"

namespace wz::helpers {

template <class Traits>
class UrlDatabaseAnalyzer : public Traits::IConstruct,
                            public Traits::IPlainUrlAnalyzer,
                            public lazy_initializer::ILazyInitializedObject,
                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                            oxa::NonCopyable
{
public:
    // The lazy initializer's interface is its alone: QueryInterface does not answer it.
    using Interfaces = oxa::InterfaceList<typename Traits::IConstruct, typename Traits::IPlainUrlAnalyzer>;
    using Settings = typename Traits::Settings;
    using Verdict = typename Traits::Verdict;
    using Record = typename Traits::Record;

    explicit UrlDatabaseAnalyzer(oxa::IServiceLocator* locator) : ObjectRootEx(locator), m_link(Locator(), Tracer())
    {}

    // A later call destroys the lazy initializer of an earlier one first.
    oxa::result_t Construct(const Settings* settings) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(settings != nullptr);
            m_link.Start(settings->initializationDelay, this);
        });
    }

    // A database verdict other than NotFound, FoundWhite or FoundBlack fails with 0x80000072; a
    // failing database's code is answered with the out values untouched.
    oxa::result_t GetVerdict(const oxa::string8_t& url, Verdict* verdict) noexcept override
    {
        return GetVerdictAndRecord(url, verdict, nullptr);
    }

    // `info` is written only when the database succeeds.
    oxa::result_t GetDatabaseInfo(antimalware::DatabaseInfo* info) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(info != nullptr);
            return m_link.Info(*info);
        });
    }

    // Takes the database now; on the host timer's thread, or inside Construct.
    oxa::result_t DoLazyInitialize() noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] { m_link.Link(); });
    }

protected:
    // As GetVerdict; `record`, when not null, gets the matching record when the database gave one
    // and is left as it was otherwise.
    oxa::result_t GetVerdictAndRecord(const oxa::string8_t& url, Verdict* verdict, Record* record) noexcept
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(verdict != nullptr);
            return m_link.Match(url, *verdict, record);
        });
    }

    // For the feature's own slots; they run their bodies at the boundary themselves.
    UrlDatabaseLink& DatabaseLink() noexcept
    {
        return m_link;
    }

private:
    UrlDatabaseLink m_link;
};

} // namespace wz::helpers
