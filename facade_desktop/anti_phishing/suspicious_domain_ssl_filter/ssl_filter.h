// The component behind class 0x55CD1BA1 (wz/anti_phishing/suspicious_domain.h): the TLS filter that
// has a connection decoded when the host's suspicious-domain database suspects its server's
// domain, and lets every other pass undecoded; it never blocks. Without a server name at the hello
// it asks to decide at the certificate, whose domain, less a leading "*.", is then looked up. The
// database is taken from the locator when the filter is made and kept; one filter serves every
// connection, on the host's TLS threads, many at once, and keeps no state of its own.
#pragma once

#include "antiphishing/suspicious_domain_database.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/ssl.h"

#include <cstdint>
#include <source_location>

namespace wz::anti_phishing::suspicious_domain {

class SslFilter : public traffic_processing::protocollers::ssl::IConnectionFilter,
                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::ssl::IConnectionFilter>;

    // A locator without the database throws GetInterfaceException.
    explicit SslFilter(oxa::IServiceLocator* locator);

    // A null `serverName` is traced as a failed check and answers 0x80000046. On any failure
    // `action` is left as it was.
    oxa::result_t OnClientHello(traffic_processing::protocollers::ssl::ISslConnection* connection,
                                const char* serverName, std::uint32_t* action) noexcept override;
    // A null `info` is traced as a failed check and answers 0x80000046.
    oxa::result_t OnServerCertificate(traffic_processing::protocollers::ssl::ISslConnection* connection,
                                      traffic_processing::protocollers::ssl::ISslConnectionInfo* info,
                                      std::uint32_t* action) noexcept override;

private:
    traffic_processing::protocollers::ssl::FilterAction ChooseFilterAction(const oxa::string8_t& domain) const;
    // Traces the failed check of a required argument `expression` at the caller's place.
    oxa::result_t MissingArgument(const char* expression,
                                  std::source_location where = std::source_location::current()) const noexcept;

    const oxa::objptr_t<antiphishing::ISuspiciousDomainDatabase> m_database;
};

} // namespace wz::anti_phishing::suspicious_domain
