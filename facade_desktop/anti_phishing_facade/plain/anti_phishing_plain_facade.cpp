/*
 * Makes plain URL analyzers for callers of different kinds. The public methods differ only in the
 * client they describe and the approver they bring: each hands a lambda to CreateAnalyzer, which
 * checks the arguments, reads the cloud time-out, runs the lambda and fills in the parameters. The
 * protection mode picks the database and the cloud analyzer separately, so a real one may stand
 * beside a dummy. What the constructor gathers is shared by the analyzers made later, while the
 * statistics events, the default approver and the analyzer itself are made for each call.
 */
#include "facade_desktop/anti_phishing_facade/plain/anti_phishing_plain_facade.h"

#include "facade_desktop/anti_phishing_facade/dummies/facade_dummies.h"
#include "facade_desktop/anti_phishing_facade/plain/plain_url_analyser.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "webnetstat/statistics_records.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace wz::anti_phishing_facade {
namespace {

// Whether `mode` asks the database: all but the modes of the cloud alone and those above the
// known ones.
bool AsksDatabase(std::uint32_t mode) noexcept
{
    switch (static_cast<ProtectionMode>(mode)) {
    case ProtectionMode::Database:
    case ProtectionMode::DatabaseHeuristic:
    case ProtectionMode::DatabaseCloud:
    case ProtectionMode::DatabaseCloudHeuristic:
    case ProtectionMode::DatabaseCloudCache:
        return true;
    case ProtectionMode::CloudCacheOnly:
    case ProtectionMode::CloudOnly:
        break;
    }
    return false;
}

// Fills the three fields that both kinds of statistics record have in common; the others keep
// their defaults. It is a template because the two records are separate types.
template <class Record>
Record TemplateFor(internal::StatisticsClient client, const oxa::string8_t& referer, const oxa::string8_t& hostIp)
{
    Record record;
    record.client = static_cast<std::uint8_t>(client);
    record.referer = referer;
    record.hostIp = hostIp;
    return record;
}

} // namespace

// Members are initialized in the order of their declaration, not of this list, so m_database must
// stay declared before m_databaseDummy, which takes a copy of it. An interface that the locator
// lacks throws from here, so no half-built facade exists.
AntiPhishingPlainFacade::AntiPhishingPlainFacade(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_whiteUrls(oxa::GetInterface<anti_phishing::ITemporaryWhiteUrls>(locator)),
      m_detectionEvents(oxa::GetInterface<anti_phishing::IAntiPhishingDetectionEvents>(locator)),
      m_settings(oxa::GetInterface<anti_phishing::IAntiPhishingFacadeSettings>(locator)),
      m_database(oxa::GetInterface<anti_phishing::deterministic::IPlainUrlAnalyzer>(locator)),
      m_databaseDummy(internal::CreatePlainUrlAnalyzerDummy(locator, m_database)),
      m_statisticsAggregators(locator),
      m_cloudAnalyzers(locator),
      m_eventsDummy(std::make_shared<internal::PlainUrlAnalyzerEventsDummy>()),
      m_missedDetectDummy(CreateHttpMissedDetectDummy()),
      m_applicationInfo(std::make_shared<const helpers::ApplicationInfoProvider>(locator))
{}

oxa::result_t AntiPhishingPlainFacade::Create(const PlainUrlAnalyzerSettings* settings,
                                              IPlainUrlAnalyzer** analyzer) noexcept
{
    // Without an info there is no process or referer to name, so the lambda needs nothing from the
    // checked settings.
    return CreateAnalyzer(settings, std::nullopt, analyzer,
                          [&](const PlainUrlAnalyzerSettings& /*checked*/) { return ClientWithoutInformation(); });
}

oxa::result_t AntiPhishingPlainFacade::Create(const HttpPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                                              IPlainUrlAnalyzer** analyzer) noexcept
{
    return CreateAnalyzer(settings, std::nullopt, analyzer,
                          [&](const PlainUrlAnalyzerSettings& checked) { return HttpClient(info, checked); });
}

oxa::result_t AntiPhishingPlainFacade::CreateWithApprover(const HttpPlainUrlInfo* info,
                                                          const PlainUrlAnalyzerSettings* settings,
                                                          IVerdictApprover* approver,
                                                          IPlainUrlAnalyzer** analyzer) noexcept
{
    // The approver is passed on even when it is null. An optional that holds a null pointer is not
    // an empty one, so CreateAnalyzer refuses the call instead of falling back on the dummy that
    // approves everything.
    return CreateAnalyzer(settings, approver, analyzer,
                          [&](const PlainUrlAnalyzerSettings& checked) { return HttpClient(info, checked); });
}

oxa::result_t AntiPhishingPlainFacade::Create(const MailPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                                              IPlainUrlAnalyzer** analyzer) noexcept
{
    // The lambda may capture by reference because CreateAnalyzer runs it before it returns. It
    // runs inside the boundary there, so that a failed allocation does not escape this noexcept
    // method.
    return CreateAnalyzer(settings, std::nullopt, analyzer, [&](const PlainUrlAnalyzerSettings& checked) {
        if (info == nullptr) {
            return ClientWithoutInformation();
        }
        // Mail has a host address but no referer, so the client's referer and that of the
        // statistics records stay empty.
        return Client{info->processId,
                      {},
                      StatisticsEvents(checked, internal::StatisticsClient::Mail, info->processId, {}, info->hostIp)};
    });
}

oxa::result_t AntiPhishingPlainFacade::Create(const ImPlainUrlInfo* info, const PlainUrlAnalyzerSettings* settings,
                                              IPlainUrlAnalyzer** analyzer) noexcept
{
    return CreateAnalyzer(settings, std::nullopt, analyzer, [&](const PlainUrlAnalyzerSettings& checked) {
        if (info == nullptr) {
            return ClientWithoutInformation();
        }
        // An instant message brings only its process: both the referer and the host address stay
        // empty in the records.
        return Client{info->processId,
                      {},
                      StatisticsEvents(checked, internal::StatisticsClient::InstantMessaging, info->processId, {}, {})};
    });
}

template <class MakeClient>
oxa::result_t AntiPhishingPlainFacade::CreateAnalyzer(const PlainUrlAnalyzerSettings* settings,
                                                      std::optional<IVerdictApprover*> callersApprover,
                                                      IPlainUrlAnalyzer** analyzer, MakeClient&& makeClient) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Checked before anything is made. `*analyzer` is written only by the last statement, so
        // it is still null after any failure.
        oxa::Check(analyzer != nullptr && *analyzer == nullptr);
        // A caller that brings no approver has every detection stand.
        const auto approver = callersApprover ? oxa::objptr_t<IVerdictApprover>(*callersApprover)
                                              : internal::CreateVerdictApproverDummy(Locator());
        // Fails only for a caller that passed a null approver, since a failed creation of the
        // dummy has already thrown.
        oxa::Check(static_cast<bool>(approver));
        oxa::Check(settings != nullptr);

        std::uint32_t cloudWaitTimeout = 0;
        // Asked on every call and not kept from the constructor, so an analyzer gets the time-out
        // in force when it is made.
        oxa::CheckResult(m_settings->GetCloudWaitTimeout(&cloudWaitTimeout));
        // Has to come after the check of `settings`, which is dereferenced here.
        Client client = makeClient(*settings);

        PlainUrlAnalyzerParameters parameters;
        parameters.locator = Locator();
        // The mode decides this apart from the cloud analyzer below. CloudOnly gives the database
        // dummy with the full cloud analyzer; DatabaseHeuristic gives the real database with the
        // analyzer that knows nothing.
        parameters.deterministicAnalyzer = AsksDatabase(settings->mode) ? m_database : m_databaseDummy;
        parameters.whiteUrlList = m_whiteUrls;
        parameters.antiPhishingDetectionEvents = m_detectionEvents;
        parameters.pnxUrlAnalyzer = m_cloudAnalyzers.ForMode(settings->mode);
        // The referer can be moved out because the statistics records took their own copies when
        // the events were made. `client` is used up after the events are moved as well.
        parameters.clientInfo = {client.processId, settings->requestCloud, std::move(client.referer)};
        parameters.cloudWaitTimeout = cloudWaitTimeout;
        parameters.plainUrlAnalyzerEvents = std::move(client.events);
        parameters.verdictApprover = approver;
        // One sink serves all analyzers of this facade, as it keeps nothing between calls.
        parameters.httpMissedDetect = m_missedDetectDummy;
        *analyzer = CreatePlainUrlAnalyser(parameters).Detach();
    });
}

// A null `info` is no error: the analyzer is still made, but for a client without information.
AntiPhishingPlainFacade::Client AntiPhishingPlainFacade::HttpClient(const HttpPlainUrlInfo* info,
                                                                    const PlainUrlAnalyzerSettings& settings) const
{
    if (info == nullptr) {
        return ClientWithoutInformation();
    }
    // The process and the referer go in twice, once for the analyzer's own client information and
    // once for the statistics.
    return Client{
        info->processId, info->referer,
        StatisticsEvents(settings, internal::StatisticsClient::Http, info->processId, info->referer, info->hostIp)};
}

// Process 0, an empty referer and the shared dummy events. `sendStatistics` plays no part for such
// a client.
AntiPhishingPlainFacade::Client AntiPhishingPlainFacade::ClientWithoutInformation() const
{
    return Client{0, {}, m_eventsDummy};
}

std::shared_ptr<internal::IPlainUrlAnalyzerEvents>
AntiPhishingPlainFacade::StatisticsEvents(const PlainUrlAnalyzerSettings& settings, internal::StatisticsClient client,
                                          std::uint32_t processId, const oxa::string8_t& referer,
                                          const oxa::string8_t& hostIp) const
{
    // The events object is made whatever `sendStatistics` says; the setting only chooses the
    // aggregator it is given. Both record templates start with the same client, referer and host
    // address, and the application information is shared, not copied, between the events objects.
    return std::make_shared<internal::PlainUrlAnalyzerEvents>(
        Locator(), m_statisticsAggregators.Select(settings.sendStatistics), processId,
        TemplateFor<webnetstat::CloudAntiPhishingStat>(client, referer, hostIp),
        TemplateFor<webnetstat::DeterministicAntiPhishingStat>(client, referer, hostIp), m_applicationInfo);
}

} // namespace wz::anti_phishing_facade
