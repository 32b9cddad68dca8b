#include "facade_desktop/harmful_monitor/response_session.h"

#include "facade_desktop/harmful_monitor/detection.h"
#include "facade_desktop/harmful_monitor/harmful_rule.h"
#include "internal/helpers/process_info/application_info_provider.h"
#include "internal/helpers/web_site_control/category_response_session.h"
#include "internal/helpers/web_site_control/missed_detect_blocker.h"
#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "services/webnetstat/records/send_anti_malware_stat.h"
#include "webnetstat/statistics_records.h"
#include "webnetstat/web_net_stat.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace wz::harmful {
namespace {

namespace wcc = url_reputation::wcc;
namespace wsc = helpers::web_site_control;
using web_site_control::RecommendedAction;
using web_site_control::ResponseInfo;
using web_site_control::Verdict;

constexpr const char* StatisticFailure = "wz::harmful::ResponseSession::SendStatistics failed: ";

// The verdict text of the cloud statistic of a blocked category; empty: none is sent.
std::string_view StatisticVerdict(std::uint32_t category) noexcept
{
    switch (category) {
    case AdwareCategory:
        return "UFO:(blocked.adware)";
    case OtherHarmfulCategory:
        return "UFO:(blocked.other)";
    default:
        return {};
    }
}

class ResponseSession : public wsc::CategoryResponseSession
{
public:
    explicit ResponseSession(oxa::IServiceLocator* locator) : CategoryResponseSession(locator), m_applications(locator)
    {}

    // Starts the category request of the response's URL.
    void Initialize(wcc::ICloudAnalyzerAsync& analyzer, const Settings& settings, oxa::objptr_t<IMonitorEvents> events,
                    oxa::objptr_t<IBlockApprover> approver, const ResponseInfo& response)
    {
        auto missed = wsc::CreateMissedDetectBlocker(Locator(), response);
        m_events = std::move(events);
        m_analyzer = oxa::objptr_t<wcc::ICloudAnalyzerAsync>(&analyzer);
        m_normalizer = oxa::GetInterface<app_core::IUrlTextNormalizer>(Locator());
        m_processes = oxa::GetInterface<app_ctrl::IProcessMonitor>(Locator());
        m_statistics = oxa::GetInterface<webnetstat::IWebNetStat2>(Locator());
        m_response = response;
        HarmfulRuleServices services{oxa::objptr_t<oxa::ITracer>(Tracer()), std::move(approver), m_events, m_normalizer,
                                     m_processes};
        StartLookup(*m_analyzer, m_response.url,
                    CreateHarmfulRule(settings, std::move(services), m_response, std::move(missed)));
    }

    oxa::result_t GetVerdict(Verdict& verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            wsc::InternalVerdict decided;
            if (!TakeVerdict(decided)) {
                verdict = Verdict{};
                return;
            }
            const auto action = decided.verdict.serviceVerdict.recommendedAction;
            if (!decided.verdict.serviceVerdict.isFinal ||
                (action != RecommendedAction::Allow && action != RecommendedAction::Deny)) {
                verdict = Verdict{};
                return;
            }
            if (action == RecommendedAction::Deny) {
                OnBlocked(decided.verdict);
            } else {
                OnAllowed(decided);
            }
            verdict = std::move(decided.verdict);
        });
    }

private:
    void OnBlocked(const Verdict& verdict)
    {
        const DetectionInfo detection = MakeDetectionInfo(*m_normalizer, *m_processes, m_response);
        static_cast<void>(m_events->OnBlocked(detection));
        for (const auto& category : verdict.serviceVerdict.categories) {
            SendStatistic(category.id);
        }
    }

    void OnAllowed(const wsc::InternalVerdict& decided)
    {
        const DetectionInfo detection = MakeDetectionInfo(*m_normalizer, *m_processes, m_response);
        AllowInfo allowed{detection.url, detection.uniqueProcessId, 0};
        allowed.declinedByUser = decided.approval.has_value() && *decided.approval == 0 ? 1 : 0;
        static_cast<void>(m_events->OnAllowed(allowed));
    }

    // The page is blocked whatever becomes of its statistic.
    void SendStatistic(std::uint32_t category) noexcept
    {
        const std::string_view text = StatisticVerdict(category);
        if (text.empty()) {
            return;
        }
        try {
            webnetstat::CloudAntiMalwareStat record;
            record.url = m_response.url;
            record.referer = m_response.referer;
            record.hostIp = m_response.hostAddress;
            record.client = anti_malware::internal::HttpFilterClient;
            m_applications.GetApplicationInfoByProcessId(static_cast<std::uint32_t>(m_response.processId),
                                                         record.application);
            record.silent = false;
            record.verdict = oxa::string8_t(text);
            oxa::CheckResult(anti_malware::internal::SendCloudAntiMalwareStat(record, nullptr, m_statistics.Get(),
                                                                              AllocatorService()));
        } catch (...) {
            static_cast<void>(oxa::ManageException(Tracer(), StatisticFailure));
        }
    }

    helpers::ApplicationInfoProvider m_applications;
    oxa::objptr_t<IMonitorEvents> m_events;
    oxa::objptr_t<wcc::ICloudAnalyzerAsync> m_analyzer;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_processes;
    oxa::objptr_t<webnetstat::IWebNetStat2> m_statistics;
    ResponseInfo m_response;
};

} // namespace

oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory>
CreateResponseSessionFactory(oxa::IServiceLocator* locator, const Settings& settings,
                             oxa::objptr_t<wsc::UrlWhiteList> whiteList, oxa::objptr_t<IMonitorEvents> events,
                             oxa::objptr_t<IBlockApprover> approver)
{
    oxa::Check(whiteList && events && approver);
    return wsc::CreateCategoryResponseSessionFactory(
        locator, std::move(whiteList),
        [settings, events = std::move(events), approver = std::move(approver)](
            oxa::IServiceLocator* sessionLocator, wcc::ICloudAnalyzerAsync& analyzer, const ResponseInfo& response) {
            return oxa::MakeLocatorObject<web_site_control::IWebSiteControlFacadeSession, ResponseSession>(
                sessionLocator, analyzer, settings, events, approver, response);
        });
}

} // namespace wz::harmful
