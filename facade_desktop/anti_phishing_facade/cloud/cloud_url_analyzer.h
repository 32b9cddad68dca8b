// The mail session's cloud analysis: one cloud request per URL of a message, each answer reported
// to the session (ICloudUrlAnalyzerListener), which is also told when the first request starts and
// when the last one ends, so that it can wait for the cloud with one time-out for the whole message.
//
// The session owns the analyzer; the analyzer holds a reference to the session while requests are
// pending, so the session's last reference may go inside an answer, on the cloud client's thread.
// AnalyzeUrl comes on the session's thread; answers on the cloud client's, or inside AnalyzeUrl.
// A count change and its pending-state call are one step under the count's lock, so the session
// never sees a stale state; when none is pending any more, the session hears it again once that
// lock is released. Destruction cancels what is still pending, with no lock held, and
// waits for answers that are being delivered.
#pragma once

#include "facade_desktop/anti_phishing_facade/cloud/cloud_url_analyzer_listener.h"
#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/url_reputation/async_request.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

namespace wz::anti_phishing_facade::internal {

class CloudUrlAnalyzer
{
public:
    // `listener` is the owner, not counted until a request is pending; null throws
    // std::invalid_argument. A locator without a tracer throws.
    CloudUrlAnalyzer(oxa::IServiceLocator* locator, oxa::objptr_t<IPnxUrlAnalyzer> analyzer,
                     ICloudUrlAnalyzerListener* listener);
    CloudUrlAnalyzer(const CloudUrlAnalyzer&) = delete;
    CloudUrlAnalyzer& operator=(const CloudUrlAnalyzer&) = delete;
    ~CloudUrlAnalyzer();

    // Starts the request of `url`: 0, the code of a start that failed, or 0x8000004B for any other
    // failure (a null or empty URL among them), which is traced. A request that failed to start
    // leaves the count of pending requests as it was.
    oxa::result_t AnalyzeUrl(const char* url) noexcept;

    class CloudUrlListener;

private:
    friend class CloudUrlListener;

    // The count of pending requests and the owner's reference while it is not 0.
    class AnalyzingContext
    {
    public:
        explicit AnalyzingContext(ICloudUrlAnalyzerListener* listener) noexcept : m_listener(listener)
        {}

        ICloudUrlAnalyzerListener& Listener() const noexcept
        {
            return *m_listener;
        }
        // The first pending request takes a reference to the owner and tells it 0.
        void Increase();
        // The last one tells the owner 1, and again with no lock held (slot 5), and hands over the
        // reference, for the caller to let go of when it touches nothing else of the analyzer. Too
        // many decreases throw std::runtime_error.
        oxa::objptr_t<ICloudUrlAnalyzerListener> Decrease();

    private:
        ICloudUrlAnalyzerListener* const m_listener;
        oxa::objptr_t<ICloudUrlAnalyzerListener> m_reference;
        std::uint32_t m_pending = 0;
        oxa::platform::RecursiveLock m_lock;
    };

    struct Pending
    {
        oxa::objptr_t<oxa::IObject> listener;
        // Null until StartAnalysis has returned.
        oxa::objptr_t<url_reputation::IAsyncRequest> request;
    };

    // Called by a request listener, under its own lock, once.
    void Notify(const oxa::string8_t& url, CloudVerdict verdict, CloudUrlListener* listener) noexcept;
    // Takes back the count of a request whose start failed, unless its answer came all the same.
    void Forget(CloudUrlListener& listener);

    const oxa::objptr_t<oxa::IServiceLocator> m_locator;
    const oxa::objptr_t<oxa::ITracer> m_tracer;
    const oxa::objptr_t<IPnxUrlAnalyzer> m_analyzer;
    std::mutex m_mutex;
    // Guarded by m_mutex: the requests not answered yet, and the answers being delivered.
    std::map<CloudUrlListener*, Pending> m_pending;
    std::size_t m_notifying = 0;
    std::condition_variable m_notified;
    AnalyzingContext m_context;
};

} // namespace wz::anti_phishing_facade::internal
