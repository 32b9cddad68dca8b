#include "facade_desktop/anti_phishing/suspicious_domain_ssl_filter/ssl_filter.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <string_view>

namespace wz::anti_phishing::suspicious_domain {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;

// A certificate for every subdomain names its domain after this.
constexpr std::string_view WildcardPrefix = "*.";
// The value a failed argument check traces: the argument as a flag.
constexpr std::uint8_t ArgumentMissing = 0;

oxa::string8_t DomainOfCertificate(const oxa::string8_t& named)
{
    const std::string_view domain = named.view();
    if (domain.starts_with(WildcardPrefix)) {
        return oxa::string8_t(domain.substr(WildcardPrefix.size()));
    }
    return named;
}

} // namespace

SslFilter::SslFilter(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_database(oxa::GetInterface<antiphishing::ISuspiciousDomainDatabase>(locator))
{}

oxa::result_t SslFilter::OnClientHello(ssl::ISslConnection* /*connection*/, const char* serverName,
                                       std::uint32_t* action) noexcept
{
    if (serverName == nullptr) {
        return MissingArgument("!!serverName");
    }
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(action != nullptr);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "OnClientHello");
        if (*serverName == '\0') {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                               "ServerName is empty, will try to decide later in OnServerCertificate");
            *action = static_cast<std::uint32_t>(ssl::FilterAction::AskAtCertificate);
            return;
        }
        *action = static_cast<std::uint32_t>(ChooseFilterAction(oxa::string8_t(serverName)));
    });
}

oxa::result_t SslFilter::OnServerCertificate(ssl::ISslConnection* /*connection*/, ssl::ISslConnectionInfo* info,
                                             std::uint32_t* action) noexcept
{
    if (info == nullptr) {
        return MissingArgument("!!sslConnectionInfo");
    }
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(action != nullptr);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "OnServerCertificate");
        oxa::string8_t named;
        oxa::CheckResult(info->GetCertificateDomain(&named));
        const oxa::string8_t domain = DomainOfCertificate(named);
        if (domain.empty()) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Certificate domain is empty, decoding skipped");
            *action = static_cast<std::uint32_t>(ssl::FilterAction::Pass);
            return;
        }
        *action = static_cast<std::uint32_t>(ChooseFilterAction(domain));
    });
}

ssl::FilterAction SslFilter::ChooseFilterAction(const oxa::string8_t& domain) const
{
    std::uint8_t isSuspected = 0;
    antiphishing::SuspiciousDomainInfo info;
    oxa::CheckResult(m_database->IsSuspected(domain, &isSuspected, &info));
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "ChooseFilterAction: serverName = '", domain,
                       "', isSuspected = ", isSuspected, ", dbTimestamp = ", info.dbTimestamp,
                       ", dbRecordsCount = ", info.dbRecordsCount);
    return isSuspected != 0 ? ssl::FilterAction::Decode : ssl::FilterAction::Pass;
}

oxa::result_t SslFilter::MissingArgument(const char* expression, std::source_location where) const noexcept
{
    oxa::tracer::RecordStream record(Tracer(), oxa::trace_level::Error);
    if (record) {
        const oxa::SourceLocation place = oxa::SourceLocation::From(where);
        oxa::tracer::WriteCheckFailure(record, place.file, static_cast<std::int32_t>(place.line), expression, "bool",
                                       ArgumentMissing);
        record.Commit();
    }
    return oxa::result::InvalidArgument;
}

} // namespace wz::anti_phishing::suspicious_domain
