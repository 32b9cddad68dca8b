// The asynchronous categorizer of the cloud: one request per URL, whose end reaches the caller's
// callback exactly once. Three parties meet on a request: the cloud client's thread, which
// delivers the lookup's end through the listener (or the creating thread, when the cache answers
// inside AnalyzeAsync); the owner's thread, which cancels or releases the request; and the
// callback. The state word, changed only from open to reported by one compare-and-exchange, picks
// the one end that is told. The listener holds no reference to the request, so the owner may let
// go of it at any time; its lock orders a notification under way against the request's last
// release, which unlinks the listener before anything of the request goes, and so waits for that
// notification to end.
#include "facade_desktop/categorization/cloud/cloud_categorizers.h"
#include "facade_desktop/categorization/cloud/url_normalizer.h"
#include "facade_desktop/categorization/cloud/wcc_analyzers.h"
#include "facade_desktop/categorization/verdict/verdict_model.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/platform/recursive_lock.h"
#include "wz/url_reputation/async_request.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace wz::categorization::web_content_categorizer_facade {
namespace {

namespace wcc = url_reputation::wcc;

// The failure that a callback hears when an answer could not be turned into a verdict.
constexpr oxa::result_t AnswerNotConverted = oxa::result::UnspecifiedError;

// Stands between the cloud and one request, so that nothing reaches a request that is going away.
// The lock is recursive: a callback may release its request from inside a notification.
class UrlReputationResponseListener : public wcc::IResponseNotifier,
                                      public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wcc::IResponseNotifier>;

    explicit UrlReputationResponseListener(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(wcc::IResponseNotifier* target)
    {
        const std::lock_guard lock(m_lock);
        m_target = target;
    }

    // From now on nothing is forwarded; a notification under way has ended when this returns.
    void Unlink() noexcept
    {
        const std::lock_guard lock(m_lock);
        m_target = nullptr;
    }

    oxa::result_t OnResponseReceived(const wcc::Response& answer) noexcept override
    {
        const std::lock_guard lock(m_lock);
        return m_target == nullptr ? oxa::result::Ok : m_target->OnResponseReceived(answer);
    }

    oxa::result_t OnBatchResponseReceived(const oxa::types::vector_t<wcc::Response>& /*answers*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t OnRequestCancelled() noexcept override
    {
        const std::lock_guard lock(m_lock);
        return m_target == nullptr ? oxa::result::Ok : m_target->OnRequestCancelled();
    }

    oxa::result_t OnRequestFailed(oxa::result_t code) noexcept override
    {
        const std::lock_guard lock(m_lock);
        return m_target == nullptr ? oxa::result::Ok : m_target->OnRequestFailed(code);
    }

private:
    oxa::platform::RecursiveLock m_lock;
    // Guarded by m_lock; the request, not counted.
    wcc::IResponseNotifier* m_target = nullptr;
};

using ListenerObject = oxa::Object<UrlReputationResponseListener, oxa::LocatorObjectFactory>;

// One lookup of the cloud (cache first). Its notifier interface is reached only through the
// listener. After a callback has been called the request may be gone: nothing of it is touched.
class UrlCategorizerAsyncRequestCloud : public IUrlCategorizerAsyncRequest,
                                        public wcc::IResponseNotifier,
                                        public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizerAsyncRequest>;

    explicit UrlCategorizerAsyncRequestCloud(oxa::IServiceLocator* locator)
        : ObjectRootEx(locator), m_normalizer(helpers::url_normalizer::CreateUrlNormalizer(locator))
    {}

    // The last release, before any destructor runs: a notification under way ends first, none
    // comes after it, and an open request ends as cancelled.
    void FinalRelease() noexcept
    {
        if (m_listener) {
            m_listener->Unlink();
        }
        // A request whose start failed has no lookup to stop, and nobody to tell.
        if (m_started) {
            static_cast<void>(Cancel());
        }
    }

    void Initialize(std::shared_ptr<const Settings> settings)
    {
        m_settings = std::move(settings);
    }

    // Once, before the request is handed out; the callback may hear the end before it returns.
    void Start(const oxa::string16_t& url, IUrlCategorizerAsyncCallback* callback)
    {
        m_analyzer = internal::MakeWccAsyncAnalyzer(Locator(), url_reputation::AnalyzerMode::CacheAndCloud);
        m_callback = oxa::objptr_t<IUrlCategorizerAsyncCallback>(callback);
        m_listener = oxa::MakeLocatorObject<ListenerObject, UrlReputationResponseListener>(
            Locator(), static_cast<wcc::IResponseNotifier*>(this));
        const oxa::string16_t normalized = m_normalizer->Normalize(url);
        const oxa::result_t started = m_analyzer->AnalyzeAsync(normalized, m_listener.Get(), m_cloudRequest.Receive());
        if (oxa::Failed(started)) {
            // A failed start hands out no reference, whatever it left in the pointer.
            m_cloudRequest.Detach();
            oxa::CheckResult(started);
        }
        m_started = true;
    }

    oxa::result_t Cancel() noexcept override
    {
        if (m_state.load() == Reported) {
            return oxa::result::Ok;
        }
        // The cloud may tell its end inside its Cancel: that report then wins.
        const oxa::result_t cancelled = m_cloudRequest ? m_cloudRequest->Cancel() : oxa::result::Ok;
        if (!Report()) {
            return oxa::result::Ok;
        }
        const auto callback = m_callback;
        if (oxa::Failed(cancelled)) {
            callback->OnFailed(cancelled);
        } else {
            callback->OnCancelled();
        }
        return oxa::result::Ok;
    }

    oxa::result_t OnResponseReceived(const wcc::Response& answer) noexcept override
    {
        if (m_state.load() == Reported) {
            return oxa::result::Ok;
        }
        OptionalVerdict verdict;
        const oxa::result_t converted = oxa::AtBoundary(Tracer(), [&] {
            verdict = FromCloudAnswer(answer);
            NormalizeAndFilter(*m_settings, verdict.verdict);
        });
        if (!Report()) {
            return converted;
        }
        const auto callback = m_callback;
        if (oxa::Failed(converted)) {
            callback->OnFailed(AnswerNotConverted);
        } else {
            callback->OnVerdict(verdict);
        }
        return converted;
    }

    oxa::result_t OnBatchResponseReceived(const oxa::types::vector_t<wcc::Response>& /*answers*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t OnRequestCancelled() noexcept override
    {
        if (Report()) {
            const auto callback = m_callback;
            callback->OnCancelled();
        }
        return oxa::result::Ok;
    }

    oxa::result_t OnRequestFailed(oxa::result_t code) noexcept override
    {
        if (Report()) {
            const auto callback = m_callback;
            callback->OnFailed(code);
        }
        return oxa::result::Ok;
    }

private:
    static constexpr std::uint32_t Open = 0;
    static constexpr std::uint32_t Reported = 1;

    // True for the one caller that ends the request.
    bool Report() noexcept
    {
        std::uint32_t expected = Open;
        return m_state.compare_exchange_strong(expected, Reported);
    }

    // Released in the reverse order: the settings first, the analyzer last.
    oxa::objptr_t<wcc::ICloudAnalyzerAsync> m_analyzer;
    oxa::objptr_t<url_reputation::IAsyncRequest> m_cloudRequest;
    oxa::objptr_t<IUrlCategorizerAsyncCallback> m_callback;
    oxa::objptr_t<ListenerObject> m_listener;
    std::atomic<std::uint32_t> m_state{Open};
    std::unique_ptr<helpers::url_normalizer::IUrlNormalizer> m_normalizer;
    std::shared_ptr<const Settings> m_settings;
    // Set once AnalyzeAsync has started the lookup.
    bool m_started = false;
};

using RequestObject = oxa::Object<UrlCategorizerAsyncRequestCloud, oxa::LocatorObjectFactory>;

class UrlCategorizerAsyncFacade : public IUrlCategorizerAsync2,
                                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizerAsync2>;

    explicit UrlCategorizerAsyncFacade(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(std::shared_ptr<const Settings> settings)
    {
        oxa::Check(settings != nullptr);
        m_settings = std::move(settings);
    }

    oxa::result_t CreateRequest(const oxa::string16_t& url, IUrlCategorizerAsyncCallback* callback,
                                IUrlCategorizerAsyncRequest** request) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(!url.empty());
            oxa::Check(callback != nullptr);
            oxa::Check(request != nullptr && *request == nullptr);
            const auto made =
                oxa::MakeLocatorObject<RequestObject, UrlCategorizerAsyncRequestCloud>(Locator(), m_settings);
            made->Start(url, callback);
            *request = oxa::objptr_t<IUrlCategorizerAsyncRequest>(made.Get()).Detach();
        });
    }

private:
    std::shared_ptr<const Settings> m_settings;
};

} // namespace

oxa::objptr_t<IUrlCategorizerAsync2> CreateUrlCategorizerAsyncFacade(oxa::IServiceLocator* locator,
                                                                     std::shared_ptr<const Settings> settings)
{
    return oxa::MakeLocatorObject<IUrlCategorizerAsync2, UrlCategorizerAsyncFacade>(locator, std::move(settings));
}

} // namespace wz::categorization::web_content_categorizer_facade
