// The link of a URL database component (anti-malware's, anti-phishing's) to the host's URL matching
// database of its locator. The component's settings say when the database is taken: on the first
// lookup, at once, or at a time of system uptime through a lazy initializer; in any case the first
// lookup that finds it missing takes it. A failed lookup leaves it missing, for the next one to try
// again; once taken, the database stays for the link's life.
//
// Lookups come from any thread at once, and the lazy initialization from the host's timer thread;
// the lock covers only the taking and the copy of the database pointer, never a database call.
// Start comes from the component's Construct.
#pragma once

#include "antimalware/url_matching_database.h"
#include "internal/helpers/lazy_initializer/lazy_initializer.h"
#include "internal/helpers/locked_object/locked_object.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <memory>

namespace wz::helpers {

class UrlDatabaseLink
{
public:
    // The component's own locator and tracer, which outlive the link.
    UrlDatabaseLink(oxa::IServiceLocator* locator, oxa::ITracer* tracer) noexcept;
    UrlDatabaseLink(const UrlDatabaseLink&) = delete;
    UrlDatabaseLink& operator=(const UrlDatabaseLink&) = delete;
    // Cancels a lazy initialization that has not begun, and waits for one that is running.
    ~UrlDatabaseLink() = default;

    // By the start value: 0 traces that the database waits for the first lookup; 1 traces that it
    // is taken now and takes it; any other value replaces the lazy initializer by one that has
    // `target`, the component's, take it at that uptime in milliseconds. Failures throw.
    void Start(std::uint32_t startValue, lazy_initializer::ILazyInitializedObject* target);
    // Takes the database if it is still missing; a failed lookup throws GetInterfaceException.
    void Link();

    // The database's code for `url`. On success `result` holds the answer, whose verdict is checked
    // to be 1, 2 or 3 (another throws CheckFailedException); on failure it holds nothing to read.
    oxa::result_t Match(const oxa::string8_t& url, antimalware::UrlMatchResult& result);
    // The same in a feature's own terms: on success `verdict` gets the database's verdict, and
    // `record`, when not null, the matching {record ID, stamp} if the database gave one; on failure
    // neither is written. `Verdict` is an enumeration of the database's values, `Record` an
    // aggregate of two 64-bit fields.
    template <class Verdict, class Record>
    oxa::result_t Match(const oxa::string8_t& url, Verdict& verdict, Record* record)
    {
        antimalware::UrlMatchResult result;
        const oxa::result_t code = Match(url, result);
        if (oxa::Succeeded(code)) {
            verdict = static_cast<Verdict>(result.verdict);
            if (record != nullptr && result.hasDetail) {
                *record = Record{result.recordId, result.dbStamp};
            }
        }
        return code;
    }
    // The database's code; `info` is written only on success.
    oxa::result_t Info(antimalware::DatabaseInfo& info);

private:
    oxa::objptr_t<antimalware::IUrlMatchingDatabase> Database();

    oxa::IServiceLocator* const m_locator;
    oxa::ITracer* const m_tracer;
    LockedObject<oxa::objptr_t<antimalware::IUrlMatchingDatabase>> m_database;
    // Declared last, so that it goes first: its destruction waits for an initialization that is
    // still taking the database.
    std::unique_ptr<lazy_initializer::IInitializer> m_initializer;
};

} // namespace wz::helpers
