/*
 * Turns a category answer into the adware decision for one site. Decide and Blocks both rest on
 * IsDenialReponse, so the verdict and the plain yes-or-no cannot disagree about the same answer.
 * OnLateAnswer gives no verdict and only reports the site. The services and the site are const
 * from construction on, so the rule carries nothing over from one call to the next.
 */
#include "facade_desktop/adware_http_blocker/adware_rule.h"

#include "internal/oxa/record_stream.h"

#include <ios>
#include <utility>

namespace wz::adware {
namespace {

namespace wcc = url_reputation::wcc;
namespace wsc = wz::helpers::web_site_control;

class AdwareRule final : public wsc::ICategoryRule
{
public:
    AdwareRule(BlockerServices services, BlockedSite site) : m_services(std::move(services)), m_site(std::move(site))
    {}

    wsc::InternalVerdict Decide(const wcc::Response& answer) override
    {
        const bool adware = IsDenialReponse(answer);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Blocked: ", adware);
        return {adware ? wsc::MakeDenyVerdict() : wsc::MakeAllowVerdict(web_site_control::VerdictReason::Categories),
                {}};
    }

    bool Blocks(const wcc::Response& answer) const override
    {
        return IsDenialReponse(answer);
    }

    // No approver is asked for an answer that came too late: the page has gone already.
    void OnLateAnswer(const wcc::Response& /*answer*/) override
    {
        // The answer itself is not tested here, so the report is right only for one that Blocks
        // has found to be adware.
        helpers::SendEventsAndStatsOnNotBlocked(m_services, m_site);
    }

    void TraceRequestFailure(oxa::result_t code) const override
    {
        oxa::tracer::RecordStream record(Tracer(), oxa::trace_level::Warning);
        if (record) {
            // std::hex stays in force on a stream until it is changed, so std::dec follows the
            // code at once. A code of 255 is written as ff.
            record << "Async request failed, err: " << std::hex << code << std::dec << ", url: " << m_site.url;
            record.Commit();
        }
    }

private:
    bool IsDenialReponse(const wcc::Response& answer) const
    {
        const bool found = wsc::HasCategories(answer);
        // The result rests on this test alone; `found` serves the trace. An answer that names
        // categories 5 and 112 gives true and so a Deny, one that names only 5 gives false and so
        // an allow.
        const bool adware = wsc::NamesCategory(answer, AdwareCategory);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "ResponseNotifier::IsDenialReponse; url: ", m_site.url,
                           ", pid: ", m_site.processId, ", found in cache: ", found, ", adware: ", adware);
        return adware;
    }

    oxa::ITracer* Tracer() const noexcept
    {
        return m_services.tracer.Get();
    }

    const BlockerServices m_services;
    const BlockedSite m_site;
};

} // namespace

std::unique_ptr<wz::helpers::web_site_control::ICategoryRule> CreateAdwareRule(BlockerServices services,
                                                                               BlockedSite site)
{
    return std::make_unique<AdwareRule>(std::move(services), std::move(site));
}

} // namespace wz::adware
