/*
 * Answers two database questions for the analyzer built on the base class: the verdict together
 * with the record that matched, which the base works out unaided, and the release stamp, copied
 * from the front of the information block.
 */
#include "facade_desktop/anti_phishing/deterministic/anti_phishing.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <cstring>

namespace wz::anti_phishing::deterministic {

AntiPhishing::AntiPhishing(oxa::IServiceLocator* locator) : UrlDatabaseAnalyzer(locator)
{}

oxa::result_t AntiPhishing::GetVerdictWithRecord(const oxa::string8_t& url,
                                                 anti_phishing_facade::MatchingVerdict* verdict,
                                                 anti_phishing_facade::DatabaseRecordInfo* record) noexcept
{
    return GetVerdictAndRecord(url, verdict, record);
}

oxa::result_t AntiPhishing::GetDatabaseStamp(std::uint64_t* stamp) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(stamp != nullptr);
        DatabaseInfo info;
        // The code is returned rather than thrown, so a failed query reaches the caller with the
        // database's own code.
        const oxa::result_t code = DatabaseLink().Info(info);
        if (oxa::Succeeded(code)) {
            // The release's stamp leads the database's information.
            std::memcpy(stamp, info.bytes, sizeof(*stamp));
        }
        return code;
    });
}

} // namespace wz::anti_phishing::deterministic
