#include "facade_desktop/anti_phishing/deterministic/anti_phishing.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <cstring>

namespace wz::anti_phishing::deterministic {

namespace {

using anti_phishing_facade::DatabaseRecordInfo;
using anti_phishing_facade::MatchingVerdict;

} // namespace

AntiPhishing::AntiPhishing(oxa::IServiceLocator* locator) : ObjectRootEx(locator), m_link(Locator(), Tracer())
{}

oxa::result_t AntiPhishing::Construct(const AntiPhishingSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        m_link.Start(settings->initializationDelay, this);
    });
}

oxa::result_t AntiPhishing::GetVerdict(const oxa::string8_t& url, MatchingVerdict* verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(verdict != nullptr);
        return m_link.Match<MatchingVerdict, DatabaseRecordInfo>(url, *verdict, nullptr);
    });
}

oxa::result_t AntiPhishing::GetVerdictWithRecord(const oxa::string8_t& url, MatchingVerdict* verdict,
                                                 DatabaseRecordInfo* record) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(verdict != nullptr);
        return m_link.Match(url, *verdict, record);
    });
}

oxa::result_t AntiPhishing::GetDatabaseStamp(std::uint64_t* stamp) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(stamp != nullptr);
        DatabaseInfo info;
        const oxa::result_t code = m_link.Info(info);
        if (oxa::Succeeded(code)) {
            // The release's stamp leads the database's information.
            std::memcpy(stamp, info.bytes, sizeof(*stamp));
        }
        return code;
    });
}

oxa::result_t AntiPhishing::GetDatabaseInfo(DatabaseInfo* info) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(info != nullptr);
        return m_link.Info(*info);
    });
}

oxa::result_t AntiPhishing::DoLazyInitialize() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { m_link.Link(); });
}

} // namespace wz::anti_phishing::deterministic
