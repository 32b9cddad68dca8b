// Between one response's session and its cloud-only category request. The cloud reports to the
// listener's notifier on its own thread; the session asks for the answer while the body streams
// and says when it ends. The listener lives as long as either holds it, so an answer after the
// session's end still reaches it: a prohibited one is then handed to the browser as a missed
// detection for the response's client process. An answer that came while the session lived but
// that no GetResponse handed out is treated the same way when the session ends, once.
//
// One lock orders the cloud's calls against the session's; the missed-detect call and every trace
// come after it is released.
#pragma once

#include "facade_desktop/web_site_blocker/prohibited_intersection_provider.h"
#include "internal/oxa/object_base.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/http/missed_http_detect.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <cstdint>

namespace wz::web_site_blocker::detail {

// The session's side of the listener.
struct IReputationResponseProvider : oxa::IObject
{
    // Slot 3: the answer so far (no categories and no answer until one came); 0x8000004B after
    // the request failed.
    virtual oxa::result_t GetResponse(url_reputation::wcc::Response& answer) noexcept = 0;
    // Slot 4: the session is over; 0x8000004B after the request failed.
    virtual oxa::result_t OnSessionEnded() noexcept = 0;
};

// Where the listener stands.
enum class ListenerState : std::uint32_t
{
    // An answer, when it comes, is kept for the session.
    SessionAlive = 0,
    SessionEnded = 1,
    RequestFailed = 2,
    // An answer came too late for the session and was handled.
    LateAnswerHandled = 3,
};

class ResponseListener : public IReputationResponseProvider,
                         public url_reputation::wcc::IResponseNotifier,
                         public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IReputationResponseProvider, url_reputation::wcc::IResponseNotifier>;

    explicit ResponseListener(oxa::IServiceLocator* locator);

    // `url` and `processId` name the page that a missed detection has the browser block.
    void Initialize(oxa::string16_t url, std::uint32_t processId,
                    oxa::objptr_t<http::IHttpMissedDetectDispatcherFactory> dispatchers,
                    oxa::objptr_t<IProhibitedIntersectionProvider> prohibited);

    oxa::result_t GetResponse(url_reputation::wcc::Response& answer) noexcept override;
    oxa::result_t OnSessionEnded() noexcept override;

    oxa::result_t OnResponseReceived(const url_reputation::wcc::Response& answer) noexcept override;
    oxa::result_t
    OnBatchResponseReceived(const oxa::types::vector_t<url_reputation::wcc::Response>& answers) noexcept override;
    oxa::result_t OnRequestCancelled() noexcept override;
    oxa::result_t OnRequestFailed(oxa::result_t code) noexcept override;

private:
    // Call holding m_lock: whether a late `answer` names a prohibited category.
    bool IsMissedDetection(const url_reputation::wcc::Response& answer) const;
    void DispatchMissedDetection() const;

    oxa::string16_t m_url;
    std::uint32_t m_processId = 0;
    oxa::objptr_t<http::IHttpMissedDetectDispatcherFactory> m_dispatchers;
    oxa::objptr_t<IProhibitedIntersectionProvider> m_prohibited;

    oxa::platform::RecursiveLock m_lock;
    url_reputation::wcc::Response m_answer;
    // Whether GetResponse handed out the stored answer: then the session decided on it.
    bool m_answerTaken = false;
    ListenerState m_state = ListenerState::SessionAlive;
};

// The sink of the dispatchers the listener asks for: the browser left the page shown, which is
// only traced.
class HttpNotBlockedDetectDummy : public http::IHttpNotBlockedDetect,
                                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<http::IHttpNotBlockedDetect>;

    explicit HttpNotBlockedDetectDummy(oxa::IServiceLocator* locator);

    oxa::result_t OnNotBlockedDetect(const oxa::string16_t& url, std::uint32_t processId) noexcept override;
};

} // namespace wz::web_site_blocker::detail
