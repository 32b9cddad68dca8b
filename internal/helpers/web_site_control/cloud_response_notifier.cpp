#include "internal/helpers/web_site_control/cloud_response_notifier.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <mutex>
#include <utility>

namespace wz::helpers::web_site_control {

namespace wcc = url_reputation::wcc;

oxa::objptr_t<CloudResponseNotifier> CloudResponseNotifier::Create(oxa::IServiceLocator* locator, oxa::string8_t url,
                                                                   std::unique_ptr<ICategoryRule> rule)
{
    oxa::Check(rule != nullptr);
    oxa::Object<CloudResponseNotifier, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(
        oxa::CreateSimpleObject<CloudResponseNotifier>(locator, &created, locator, std::move(url), std::move(rule)));
    return oxa::objptr_t<CloudResponseNotifier>::Adopt(created);
}

CloudResponseNotifier::CloudResponseNotifier(oxa::IServiceLocator* locator, oxa::string8_t url,
                                             std::unique_ptr<ICategoryRule> rule)
    : ObjectRootEx(locator), m_url(std::move(url)), m_rule(std::move(rule))
{
    oxa::Check(m_rule != nullptr);
}

oxa::result_t CloudResponseNotifier::OnResponseReceived(const wcc::Response& answer) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Got async wcc response, url: ", m_url);
        wcc::Response copy = answer;
        const std::lock_guard lock(m_lock);
        m_answer = std::move(copy);
        ++m_answerNumber;
    });
}

oxa::result_t
CloudResponseNotifier::OnBatchResponseReceived(const oxa::types::vector_t<wcc::Response>& /*answers*/) noexcept
{
    return oxa::result::Unexpected;
}

oxa::result_t CloudResponseNotifier::OnRequestCancelled() noexcept
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, "Async request canceled, url: ", m_url);
    return oxa::result::Ok;
}

oxa::result_t CloudResponseNotifier::OnRequestFailed(oxa::result_t code) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { m_rule->TraceRequestFailure(code); });
}

bool CloudResponseNotifier::TakeVerdict(InternalVerdict& verdict)
{
    wcc::Response answer;
    std::uint64_t answerNumber = 0;
    {
        const std::lock_guard lock(m_lock);
        if (!m_answer.isValid) {
            return false;
        }
        answer = m_answer;
        answerNumber = m_answerNumber;
    }
    InternalVerdict decided = m_rule->Decide(answer);
    {
        // An answer that came while the rule decided is not this one: it stays for the next call,
        // or for the late check.
        const std::lock_guard lock(m_lock);
        if (m_answerNumber == answerNumber) {
            m_answer = wcc::Response{};
        }
    }
    verdict = std::move(decided);
    return true;
}

CloudResponseNotifier::~CloudResponseNotifier()
{
    try {
        wcc::Response answer;
        {
            const std::lock_guard lock(m_lock);
            answer = m_answer;
        }
        if (answer.isValid && m_rule->Blocks(answer)) {
            m_rule->OnLateAnswer(answer);
        }
    } catch (...) {
        static_cast<void>(ManageException());
    }
}

} // namespace wz::helpers::web_site_control
