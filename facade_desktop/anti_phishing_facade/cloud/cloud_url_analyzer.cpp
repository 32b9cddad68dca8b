#include "facade_desktop/anti_phishing_facade/cloud/cloud_url_analyzer.h"

#include "facade_desktop/anti_phishing_facade/verdict/cloud_verdict.h"
#include "facade_desktop/anti_phishing_facade/verdict/verdict_text.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <stdexcept>
#include <utility>

namespace wz::anti_phishing_facade::internal {

namespace reputation = url_reputation::reputation;

// The notifier of one URL's request. It reports its end to its analyzer at most once, under its
// own lock, so that the analyzer can unlink it, and wait for a report under way, before it goes.
class CloudUrlAnalyzer::CloudUrlListener : public reputation::IResponseNotifier,
                                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<reputation::IResponseNotifier>;

    explicit CloudUrlListener(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(CloudUrlAnalyzer* owner, oxa::string8_t url)
    {
        m_owner = owner;
        m_url = std::move(url);
    }

    oxa::result_t OnResponseReceived(const reputation::Response& answer) noexcept override
    {
        const std::lock_guard lock(m_lock);
        if (m_owner == nullptr) {
            return oxa::result::Ok;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Request for URL ", m_url,
                           " has been processed, response - ", ReputationText{answer});
        CloudVerdict verdict = CloudVerdict::Undefined;
        // An answer that cannot be read ends the request as no answer.
        const oxa::result_t read = oxa::AtBoundary(Tracer(), [&] { verdict = ReputationToCloudVerdict(answer); });
        End(verdict);
        return read;
    }

    oxa::result_t
    OnBatchResponseReceived(const oxa::types::vector_t<reputation::Response>& /*answers*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t OnRequestCancelled() noexcept override
    {
        const std::lock_guard lock(m_lock);
        if (m_owner != nullptr) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, "Request processing for URL ", m_url,
                               " has been cancelled");
            End(CloudVerdict::Undefined);
        }
        return oxa::result::Ok;
    }

    oxa::result_t OnRequestFailed(oxa::result_t code) noexcept override
    {
        const std::lock_guard lock(m_lock);
        if (m_owner != nullptr) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "Request processing for URL ", m_url,
                               " has failed, error code - ", code);
            End(CloudVerdict::Undefined);
        }
        return oxa::result::Ok;
    }

    // From now on no end reaches the analyzer; an end that is being reported is over first.
    void Unlink() noexcept
    {
        const std::lock_guard lock(m_lock);
        m_owner = nullptr;
    }

private:
    // The analyzer may be gone once Notify returns; only the link is touched after it.
    void End(CloudVerdict verdict) noexcept
    {
        CloudUrlAnalyzer* const owner = m_owner;
        m_owner = nullptr;
        owner->Notify(m_url, verdict, this);
    }

    oxa::platform::RecursiveLock m_lock;
    CloudUrlAnalyzer* m_owner = nullptr;
    oxa::string8_t m_url;
};

namespace {

using ListenerObject = oxa::Object<CloudUrlAnalyzer::CloudUrlListener, oxa::LocatorObjectFactory>;

} // namespace

void CloudUrlAnalyzer::AnalyzingContext::Increase()
{
    const std::lock_guard lock(m_lock);
    if (++m_pending != 1) {
        return;
    }
    m_reference = oxa::objptr_t<ICloudUrlAnalyzerListener>(m_listener);
    // Under the lock: a last answer on another thread cannot tell "none pending" after this.
    m_listener->PendingStateChanged(0);
}

oxa::objptr_t<ICloudUrlAnalyzerListener> CloudUrlAnalyzer::AnalyzingContext::Decrease()
{
    oxa::objptr_t<ICloudUrlAnalyzerListener> last;
    {
        const std::lock_guard lock(m_lock);
        if (!m_reference) {
            throw std::runtime_error("AnalyzingContext: Listener not exists");
        }
        if (m_pending == 0) {
            throw std::runtime_error("pendingCount is already 0");
        }
        if (--m_pending != 0) {
            return {};
        }
        m_listener->PendingStateChanged(1);
        last = std::move(m_reference);
    }
    // The reference keeps the owner while it does what calls out of it.
    last->NoRequestPending();
    return last;
}

CloudUrlAnalyzer::CloudUrlAnalyzer(oxa::IServiceLocator* locator, oxa::objptr_t<IPnxUrlAnalyzer> analyzer,
                                   ICloudUrlAnalyzerListener* listener)
    : m_locator(locator), m_tracer(oxa::GetTracer(locator)), m_analyzer(std::move(analyzer)), m_context(listener)
{
    if (listener == nullptr) {
        throw std::invalid_argument("cloudListenerRawPtr is null");
    }
    oxa::Check(static_cast<bool>(m_analyzer));
}

CloudUrlAnalyzer::~CloudUrlAnalyzer()
{
    // No lock is held while the requests are cancelled: a request delivers its end under its own
    // lock, and its listener then takes this analyzer's.
    std::map<CloudUrlListener*, Pending> pending;
    {
        const std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
    }
    for (const auto& entry : pending) {
        entry.first->Unlink();
    }
    for (const auto& entry : pending) {
        if (entry.second.request) {
            static_cast<void>(entry.second.request->Cancel());
        }
    }
    // An end that left the map before the swap may still be reporting.
    std::unique_lock lock(m_mutex);
    m_notified.wait(lock, [this] { return m_notifying == 0; });
}

oxa::result_t CloudUrlAnalyzer::AnalyzeUrl(const char* url) noexcept
{
    try {
        if (url == nullptr || *url == '\0') {
            throw std::invalid_argument("url is null or empty");
        }
        const oxa::string8_t text(url);
        m_context.Increase();
        oxa::objptr_t<ListenerObject> listener;
        try {
            listener = oxa::MakeLocatorObject<ListenerObject, CloudUrlListener>(m_locator.Get(), this, text);
            const std::lock_guard lock(m_mutex);
            m_pending.emplace(listener.Get(), Pending{oxa::objptr_t<oxa::IObject>(listener.Get()), {}});
        } catch (...) {
            // The count goes back with the request that never started, or the session would wait
            // for it to its time-out, and be kept alive by it for good.
            const auto last = m_context.Decrease();
            throw;
        }

        oxa::objptr_t<url_reputation::IAsyncRequest> request;
        const oxa::result_t started = m_analyzer->StartAnalysis(url, listener.Get(), request.Receive());
        if (oxa::Failed(started)) {
            // A failed start hands out no reference, whatever it left in the pointer.
            request.Detach();
            Forget(*listener);
            oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Error, "m_pnxUrlAnalyzer->StartAnalysis failed: ",
                               " result code: ", oxa::tracer::Code{started});
            return started;
        }
        // An answer that came inside the start has removed the entry already.
        const std::lock_guard lock(m_mutex);
        const auto found = m_pending.find(listener.Get());
        if (found != m_pending.end()) {
            found->second.request = std::move(request);
        }
        return oxa::result::Ok;
    } catch (...) {
        static_cast<void>(oxa::ManageException(m_tracer.Get(), "CloudUrlAnalyzer::AnalyzeUrl"));
        return oxa::result::UnspecifiedError;
    }
}

void CloudUrlAnalyzer::Forget(CloudUrlListener& listener)
{
    // Unlinked first: an end that came all the same has been reported, and took the count itself.
    listener.Unlink();
    Pending forgotten;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_pending.find(&listener);
        if (found == m_pending.end()) {
            return;
        }
        forgotten = std::move(found->second);
        m_pending.erase(found);
    }
    const auto last = m_context.Decrease();
}

void CloudUrlAnalyzer::Notify(const oxa::string8_t& url, CloudVerdict verdict, CloudUrlListener* listener) noexcept
{
    Pending answered;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_pending.find(listener);
        if (found != m_pending.end()) {
            answered = std::move(found->second);
            m_pending.erase(found);
        }
        ++m_notifying;
    }
    // Not under the lock: the request, or the listener, may go with it.
    answered = {};

    m_context.Listener().AnalyzingUrlDone(
        AnalyzedUrl{url, static_cast<std::uint8_t>(verdict == CloudVerdict::Phishing ? 1 : 0)});

    // Declared before the last lock, so that it goes after it: with the owner's last reference goes
    // the owner, and this analyzer with it.
    oxa::objptr_t<ICloudUrlAnalyzerListener> last;
    try {
        last = m_context.Decrease();
    } catch (...) {
        static_cast<void>(oxa::ManageException(m_tracer.Get(), "CloudUrlAnalyzer::Notify"));
    }
    const std::lock_guard lock(m_mutex);
    --m_notifying;
    // Under the lock: once the destructor sees no report under way, it may go at once.
    m_notified.notify_all();
}

} // namespace wz::anti_phishing_facade::internal
