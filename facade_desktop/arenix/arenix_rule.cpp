#include "facade_desktop/arenix/arenix_rule.h"

#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::arenix {
namespace {

namespace wcc = url_reputation::wcc;
namespace wsc = helpers::web_site_control;
using web_site_control::Category;
using web_site_control::CategoryReason;

class ArenixRule final : public wsc::ICategoryRule
{
public:
    ArenixRule(oxa::objptr_t<oxa::ITracer> tracer, oxa::string8_t url, std::int32_t processId,
               std::unique_ptr<wsc::IMissedDetectHandler> missed)
        : m_tracer(std::move(tracer)), m_url(std::move(url)), m_processId(processId), m_missed(std::move(missed))
    {}

    wsc::InternalVerdict Decide(const wcc::Response& answer) override
    {
        if (!Blocks(answer)) {
            return {wsc::MakeAllowVerdict(web_site_control::VerdictReason::Categories), {}};
        }
        wsc::InternalVerdict decided{wsc::MakeDenyVerdict(), {}};
        decided.verdict.serviceVerdict.categories.push_back(Category{CategoryReason::Cloud, GamePhishingCategory});
        return decided;
    }

    // Only an answer that came can block.
    bool Blocks(const wcc::Response& answer) const override
    {
        oxa::Check(answer.isValid);
        return wsc::NamesCategory(answer, GamePhishingCategory);
    }

    void OnLateAnswer(const wcc::Response& /*answer*/) override
    {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, "CloudResponseNotifier::OnDetectionMissed, ",
                           "url = ", m_url, "; pid = ", m_processId);
        const oxa::result_t handled = m_missed->Handle();
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info,
                           "wz::arenix::CloudResponseNotifier::OnDetectionMissed",
                           ", handle result = ", oxa::tracer::Code{handled});
    }

    void TraceRequestFailure(oxa::result_t code) const override
    {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Warning,
                           "Async request failed, result = ", oxa::tracer::Code{code}, ", url = ", m_url);
    }

private:
    const oxa::objptr_t<oxa::ITracer> m_tracer;
    const oxa::string8_t m_url;
    const std::int32_t m_processId;
    const std::unique_ptr<wsc::IMissedDetectHandler> m_missed;
};

} // namespace

std::unique_ptr<helpers::web_site_control::ICategoryRule>
CreateArenixRule(oxa::objptr_t<oxa::ITracer> tracer, oxa::string8_t url, std::int32_t processId,
                 std::unique_ptr<helpers::web_site_control::IMissedDetectHandler> missed)
{
    return std::make_unique<ArenixRule>(std::move(tracer), std::move(url), processId, std::move(missed));
}

} // namespace wz::arenix
