#include "facade_desktop/harmful_monitor/harmful_rule.h"

#include "facade_desktop/harmful_monitor/detection.h"
#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::harmful {
namespace {

namespace wcc = url_reputation::wcc;
namespace wsc = helpers::web_site_control;
using web_site_control::CategoryReason;
using web_site_control::VerdictReason;

class HarmfulRule final : public wsc::ICategoryRule
{
public:
    HarmfulRule(const Settings& settings, HarmfulRuleServices services, web_site_control::ResponseInfo response,
                std::unique_ptr<wsc::IMissedDetectHandler> missed)
        : m_settings(settings),
          m_services(std::move(services)),
          m_response(std::move(response)),
          m_missed(std::move(missed))
    {
        oxa::Check(m_services.tracer && m_services.approver && m_services.events && m_services.normalizer &&
                   m_services.processes && m_missed != nullptr);
    }

    wsc::InternalVerdict Decide(const wcc::Response& answer) override
    {
        const auto blocked = BlockedCategories(m_settings, answer);
        wsc::InternalVerdict decided;
        if (blocked.empty()) {
            decided.verdict = wsc::MakeAllowVerdict(VerdictReason::Categories);
            return decided;
        }
        decided.verdict = wsc::MakeDenyVerdict();
        for (const std::uint32_t id : blocked) {
            decided.verdict.serviceVerdict.categories.push_back({CategoryReason::Cloud, id});
        }
        Approve(decided);
        return decided;
    }

    bool Blocks(const wcc::Response& answer) const override
    {
        return !BlockedCategories(m_settings, answer).empty();
    }

    // No approver is asked: the page has gone already.
    void OnLateAnswer(const wcc::Response& answer) override
    {
        const auto blocked = BlockedCategories(m_settings, answer);
        const oxa::result_t handled = m_missed->Handle();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::harmful::CloudResponseNotifier::HandleMissedDetect",
                           ", handle result = ", oxa::tracer::Code{handled});
        const DetectionInfo detection = Detection();
        // Once per blocked category; the category itself is not reported.
        for ([[maybe_unused]] const std::uint32_t id : blocked) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                               "wz::harmful::CloudResponseNotifier::ReportDetectionMissed", "; url = ", m_response.url,
                               "; pid = ", m_response.processId);
            static_cast<void>(m_services.events->OnMissedDetection(detection));
        }
    }

    void TraceRequestFailure(oxa::result_t code) const override
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning,
                           "Async request failed, result = ", oxa::tracer::Code{code}, ", url = ", m_response.url);
    }

private:
    oxa::ITracer* Tracer() const noexcept
    {
        return m_services.tracer.Get();
    }

    DetectionInfo Detection() const
    {
        return MakeDetectionInfo(*m_services.normalizer, *m_services.processes, m_response);
    }

    // A refusal lets the page go with a final allow that remembers the refusal.
    void Approve(wsc::InternalVerdict& decided) const
    {
        const DetectionInfo detection = Detection();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Trying to approve url = ", m_response.url,
                           " from pid = ", m_response.processId);
        std::uint8_t approved = 0;
        oxa::CheckResult(m_services.approver->ApproveBlock(detection, approved));
        const std::uint8_t approval = approved != 0 ? 1 : 0;
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Approvement status = ", approval);
        decided.approval = approval;
        if (approval == 0) {
            decided.verdict = wsc::MakeAllowVerdict(VerdictReason::Categories);
        }
    }

    const Settings m_settings;
    const HarmfulRuleServices m_services;
    const web_site_control::ResponseInfo m_response;
    const std::unique_ptr<wsc::IMissedDetectHandler> m_missed;
};

} // namespace

oxa::types::vector_t<std::uint32_t> BlockedCategories(const Settings& settings, const wcc::Response& answer)
{
    oxa::Check(answer.isValid);
    oxa::types::vector_t<std::uint32_t> blocked;
    if (!wsc::HasCategories(answer)) {
        return blocked;
    }
    for (const std::uint32_t id : answer.categories) {
        if ((id == AdwareCategory && settings.blockAdware != 0) ||
            (id == OtherHarmfulCategory && settings.blockOther != 0)) {
            blocked.push_back(id);
        }
    }
    return blocked;
}

std::unique_ptr<wsc::ICategoryRule> CreateHarmfulRule(const Settings& settings, HarmfulRuleServices services,
                                                      web_site_control::ResponseInfo response,
                                                      std::unique_ptr<wsc::IMissedDetectHandler> missed)
{
    return std::make_unique<HarmfulRule>(settings, std::move(services), std::move(response), std::move(missed));
}

} // namespace wz::harmful
