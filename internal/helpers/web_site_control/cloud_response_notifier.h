// The notifier on which a category blocker decides one response: the asynchronous cloud request
// for the response's URL reports to it, and the response's session asks it for the verdict while
// the body streams. An answer becomes one verdict: the first TakeVerdict after it gets the verdict,
// later calls find no answer until another one comes. An answer that no TakeVerdict took came too
// late: when the feature's rule says it blocks, the rule's late action runs once, when the last of
// the session and the request lets the notifier go, on that thread.
//
// The cloud calls on its own thread while TakeVerdict runs on the pipeline thread; a lock guards
// the stored answer only, and the rule is called outside it.
#pragma once

#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/object_base.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <cstdint>
#include <memory>

namespace wz::helpers::web_site_control {

// A feature's part of a notifier.
class ICategoryRule
{
public:
    // The verdict for an answer that came (`hasAnswer` set); may ask an approver. An exception
    // fails TakeVerdict with its code and leaves the answer stored.
    virtual InternalVerdict Decide(const url_reputation::wcc::Response& answer) = 0;
    // Whether an answer would block.
    virtual bool Blocks(const url_reputation::wcc::Response& answer) const = 0;
    // The late action for a blocking answer that no TakeVerdict took. An exception is traced at
    // level 300 and goes no further.
    virtual void OnLateAnswer(const url_reputation::wcc::Response& answer) = 0;
    // Traces a failed cloud request of the URL (each feature has its own text).
    virtual void TraceRequestFailure(oxa::result_t code) const = 0;
    virtual ~ICategoryRule() = default;

protected:
    ICategoryRule() = default;
    ICategoryRule(const ICategoryRule&) = default;
    ICategoryRule& operator=(const ICategoryRule&) = default;
};

class CloudResponseNotifier : public url_reputation::wcc::IResponseNotifier,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<url_reputation::wcc::IResponseNotifier>;

    // A new notifier for the response of the UTF-8 `url`, deciding with `rule` (not null).
    static oxa::objptr_t<CloudResponseNotifier> Create(oxa::IServiceLocator* locator, oxa::string8_t url,
                                                       std::unique_ptr<ICategoryRule> rule);

    CloudResponseNotifier(oxa::IServiceLocator* locator, oxa::string8_t url, std::unique_ptr<ICategoryRule> rule);

    // Slot 3: stores `answer` in place of one that no TakeVerdict took.
    oxa::result_t OnResponseReceived(const url_reputation::wcc::Response& answer) noexcept override;
    // Slot 4: 0x80000040; no batch is ever asked.
    oxa::result_t
    OnBatchResponseReceived(const oxa::types::vector_t<url_reputation::wcc::Response>& answers) noexcept override;
    oxa::result_t OnRequestCancelled() noexcept override;
    oxa::result_t OnRequestFailed(oxa::result_t code) noexcept override;

    // True and the verdict of the answer that came, which is then used up; false while none has
    // come. Throws what the rule throws.
    bool TakeVerdict(InternalVerdict& verdict);

    const oxa::string8_t& Url() const noexcept
    {
        return m_url;
    }

protected:
    // Runs the late action when an answer is left that blocks.
    ~CloudResponseNotifier();

private:
    const oxa::string8_t m_url;
    const std::unique_ptr<ICategoryRule> m_rule;
    mutable oxa::platform::RecursiveLock m_lock;
    url_reputation::wcc::Response m_answer;
    // Counts the answers stored, so that TakeVerdict uses up only the one it decided on.
    std::uint64_t m_answerNumber = 0;
};

} // namespace wz::helpers::web_site_control
