// Host fakes for the tests of the category blockers: a cloud whose asynchronous lookups wait until
// the test answers them, the browser's content blocker with its page and image factories, a
// filter factory provider that keeps what a blocker gave it, and a pipeline registrar that records
// one-side registrations. Host objects: they outlive every reference the module takes.
#pragma once

#include "browser_integration/content_blocker.h"
#include "host/host_object.h"
#include "internal/oxa/boundary.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/url_reputation/async_request.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_control/filter_factory_provider.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wz::test::category_blockers {

namespace wcc = url_reputation::wcc;
namespace content_blocker = browser_integration::content_blocker;
namespace pipeline = traffic_processing::protocollers::http::pipeline;

inline wcc::Response Categorized(const std::vector<std::uint32_t>& categories)
{
    wcc::Response answer;
    answer.status = wcc::Status::Categorized;
    for (const std::uint32_t category : categories) {
        answer.categories.push_back(category);
    }
    answer.isValid = true;
    return answer;
}

// A lookup's handle; the lookup goes on whatever becomes of it.
class FakeRequest final : public host::HostObject<url_reputation::IAsyncRequest>
{
public:
    oxa::result_t Cancel() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Detach() noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

struct Lookup
{
    url_reputation::AnalyzerMode mode;
    std::u16string url;
};

// The web-category cloud: each analyzer keeps its mode; every lookup keeps its notifier until the
// test ends it, or, with `atOnce` set, is answered inside AnalyzeAsync as the cache does. Any
// thread may end a lookup.
class ScriptedCloud final : public host::HostObject<wcc::ICloudAnalyzerFactory>
{
public:
    class Analyzer final : public host::HostObject<wcc::ICloudAnalyzerAsync>
    {
    public:
        Analyzer(ScriptedCloud& cloud, url_reputation::AnalyzerMode mode) : m_cloud(cloud), m_mode(mode)
        {}

        oxa::result_t AnalyzeAsync(const oxa::string16_t& url, wcc::IResponseNotifier* notifier,
                                   url_reputation::IAsyncRequest** out) noexcept override
        {
            return oxa::AtBoundarySilently([&] { return m_cloud.Start(m_mode, url, notifier, out); });
        }
        url_reputation::AnalyzerMode Mode() const noexcept
        {
            return m_mode;
        }
        oxa::result_t AnalyzeBatchAsync(const url_reputation::BatchRequest& /*request*/,
                                        wcc::IResponseNotifier* /*notifier*/,
                                        url_reputation::IAsyncRequest** /*asyncRequest*/) noexcept override
        {
            return oxa::result::NotImplemented;
        }

    private:
        ScriptedCloud& m_cloud;
        const url_reputation::AnalyzerMode m_mode;
    };

    ~ScriptedCloud()
    {
        DropAll();
    }

    // Lets go of every lookup unanswered, as a cloud that goes away.
    void DropAll()
    {
        std::vector<oxa::objptr_t<wcc::IResponseNotifier>> dropped;
        {
            const std::lock_guard lock(m_mutex);
            for (auto& notifier : m_pending) {
                dropped.push_back(std::exchange(notifier, nullptr));
            }
        }
    }

    oxa::result_t CreateAnalyzer(const url_reputation::AnalyzerMode& /*mode*/,
                                 wcc::ICloudAnalyzer** /*analyzer*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t CreateAsyncAnalyzer(const url_reputation::AnalyzerMode& mode,
                                      wcc::ICloudAnalyzerAsync** analyzer) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        if (oxa::Failed(analyzerFailure)) {
            return analyzerFailure;
        }
        m_analyzers.push_back(std::make_unique<Analyzer>(*this, mode));
        *analyzer = oxa::objptr_t<wcc::ICloudAnalyzerAsync>(m_analyzers.back().get()).Detach();
        return oxa::result::Ok;
    }

    std::vector<url_reputation::AnalyzerMode> AnalyzerModes() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<url_reputation::AnalyzerMode> modes;
        modes.reserve(m_analyzers.size());
        for (const auto& analyzer : m_analyzers) {
            modes.push_back(analyzer->Mode());
        }
        return modes;
    }
    std::vector<Lookup> Lookups() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lookups;
    }

    // Tells lookup `index` its answer and ends it: the cloud lets its notifier go.
    oxa::result_t Answer(std::size_t index, const wcc::Response& answer)
    {
        return End(index, [&](wcc::IResponseNotifier& notifier) { return notifier.OnResponseReceived(answer); });
    }
    // Tells it the answer but keeps it open, as no real cloud does: for a second answer.
    oxa::result_t AnswerAndKeep(std::size_t index, const wcc::Response& answer)
    {
        const auto notifier = Pending(index);
        return notifier->OnResponseReceived(answer);
    }
    oxa::result_t Fail(std::size_t index, oxa::result_t code)
    {
        return End(index, [&](wcc::IResponseNotifier& notifier) { return notifier.OnRequestFailed(code); });
    }
    oxa::result_t Cancel(std::size_t index)
    {
        return End(index, [](wcc::IResponseNotifier& notifier) { return notifier.OnRequestCancelled(); });
    }
    oxa::result_t Batch(std::size_t index)
    {
        return Pending(index)->OnBatchResponseReceived({});
    }

    FakeRequest request;
    oxa::result_t analyzerFailure = oxa::result::Ok;
    oxa::result_t lookupFailure = oxa::result::Ok;
    std::optional<wcc::Response> atOnce;

private:
    friend class Analyzer;

    oxa::result_t Start(url_reputation::AnalyzerMode mode, const oxa::string16_t& url, wcc::IResponseNotifier* notifier,
                        url_reputation::IAsyncRequest** out)
    {
        std::optional<wcc::Response> answer;
        {
            const std::lock_guard lock(m_mutex);
            m_lookups.push_back({mode, std::u16string(url.data(), url.size())});
            if (oxa::Failed(lookupFailure)) {
                m_pending.emplace_back();
                return lookupFailure;
            }
            answer = atOnce;
            m_pending.emplace_back(answer ? nullptr : notifier);
        }
        *out = oxa::objptr_t<url_reputation::IAsyncRequest>(&request).Detach();
        if (answer) {
            static_cast<void>(notifier->OnResponseReceived(*answer));
        }
        return oxa::result::Ok;
    }

    oxa::objptr_t<wcc::IResponseNotifier> Pending(std::size_t index) const
    {
        const std::lock_guard lock(m_mutex);
        return m_pending.at(index);
    }

    template <class Tell>
    oxa::result_t End(std::size_t index, Tell tell)
    {
        oxa::objptr_t<wcc::IResponseNotifier> notifier;
        {
            const std::lock_guard lock(m_mutex);
            notifier = std::exchange(m_pending.at(index), nullptr);
        }
        if (!notifier) {
            return oxa::result::NotFound;
        }
        // The notifier's last reference may go here, on the cloud's side.
        return tell(*notifier);
    }

    mutable std::mutex m_mutex;
    std::deque<std::unique_ptr<Analyzer>> m_analyzers;
    std::vector<Lookup> m_lookups;
    std::vector<oxa::objptr_t<wcc::IResponseNotifier>> m_pending;
};

struct BlockCall
{
    std::string url;
    std::uint32_t processId = 0;
    bool image = false;

    friend bool operator==(const BlockCall&, const BlockCall&) = default;
};

// The browser's content blocker: every Block is kept and answered at once through its callback
// with `status`, unless `failure` is set.
class FakeBrowserContentBlocker final : public host::HostObject<content_blocker::IBrowserContentBlocker>
{
public:
    class Blocker final : public host::HostObject<content_blocker::IContentBlocker>
    {
    public:
        Blocker(FakeBrowserContentBlocker& browser, BlockCall call) : m_browser(browser), m_call(std::move(call))
        {}

        oxa::result_t Block(content_blocker::IBlockStatusCallback* callback) noexcept override
        {
            return m_browser.Blocked(m_call, callback);
        }

    private:
        FakeBrowserContentBlocker& m_browser;
        const BlockCall m_call;
    };

    class Factory final : public host::HostObject<content_blocker::IContentBlockerFactory>
    {
    public:
        Factory(FakeBrowserContentBlocker& browser, bool image) : m_browser(browser), m_image(image)
        {}

        oxa::result_t CreateContentBlocker(const oxa::string8_t& url, const std::uint32_t& processId,
                                           content_blocker::IContentBlocker** blocker) noexcept override
        {
            return m_browser.Make({std::string(url.data(), url.size()), processId, m_image}, blocker);
        }

    private:
        FakeBrowserContentBlocker& m_browser;
        const bool m_image;
    };

    ~FakeBrowserContentBlocker()
    {
        pages.WaitUntilUnreferenced();
        images.WaitUntilUnreferenced();
    }

    oxa::result_t GetPageBlockerFactory(content_blocker::IContentBlockerFactory** factory) noexcept override
    {
        if (oxa::Failed(pageFactoryFailure)) {
            return pageFactoryFailure;
        }
        *factory = oxa::objptr_t<content_blocker::IContentBlockerFactory>(&pages).Detach();
        return oxa::result::Ok;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetImageBlockerFactory(content_blocker::IContentBlockerFactory** factory) noexcept override
    {
        if (oxa::Failed(imageFactoryFailure)) {
            return imageFactoryFailure;
        }
        *factory = oxa::objptr_t<content_blocker::IContentBlockerFactory>(&images).Detach();
        return oxa::result::Ok;
    }

    // A blocker for a response, as the response filter would get it from the module's factory.
    oxa::objptr_t<content_blocker::IContentBlocker> BlockerFor(const std::string& url, std::uint32_t processId)
    {
        content_blocker::IContentBlocker* blocker = nullptr;
        static_cast<void>(Make({url, processId, false}, &blocker));
        return oxa::objptr_t<content_blocker::IContentBlocker>::Adopt(blocker);
    }

    std::vector<BlockCall> Made() const
    {
        const std::lock_guard lock(m_mutex);
        return m_made;
    }
    std::vector<BlockCall> Blocks() const
    {
        const std::lock_guard lock(m_mutex);
        return m_blocks;
    }

    Factory pages{*this, false};
    Factory images{*this, true};
    oxa::result_t pageFactoryFailure = oxa::result::Ok;
    oxa::result_t imageFactoryFailure = oxa::result::Ok;
    oxa::result_t failure = oxa::result::Ok;
    std::uint32_t status = 0;

private:
    oxa::result_t Make(BlockCall call, content_blocker::IContentBlocker** blocker)
    {
        const std::lock_guard lock(m_mutex);
        m_made.push_back(call);
        m_blockers.push_back(std::make_unique<Blocker>(*this, std::move(call)));
        *blocker = oxa::objptr_t<content_blocker::IContentBlocker>(m_blockers.back().get()).Detach();
        return oxa::result::Ok;
    }

    oxa::result_t Blocked(const BlockCall& call, content_blocker::IBlockStatusCallback* callback)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_blocks.push_back(call);
        }
        if (oxa::Failed(failure)) {
            return failure;
        }
        return callback->OnBlockStatus(status);
    }

    mutable std::mutex m_mutex;
    std::vector<BlockCall> m_made;
    std::vector<BlockCall> m_blocks;
    std::deque<std::unique_ptr<Blocker>> m_blockers;
};

// Factories that the filters would make; they admit no session.
class IdleRequestFactory final : public host::HostObject<pipeline::IRequestFilterFactory>
{
public:
    oxa::result_t CreateFilter(pipeline::IRequestFilterSession* /*session*/,
                               pipeline::IFilter** /*filter*/) noexcept override
    {
        ++asked;
        return pipeline::SessionIgnored;
    }
    int asked = 0;
};

class IdleResponseFactory final : public host::HostObject<pipeline::IResponseFilterFactory>
{
public:
    oxa::result_t CreateFilter(pipeline::IResponseFilterSession* /*session*/,
                               pipeline::IFilter** /*filter*/) noexcept override
    {
        ++asked;
        return pipeline::SessionIgnored;
    }
    int asked = 0;
};

// Keeps what a blocker hands it and answers with the idle factories.
class FakeFilterFactoryProvider final : public host::HostObject<web_site_control::IFilterFactoryProvider>
{
public:
    struct Given
    {
        web_site_control::FilterOptions options;
        web_site_control::FilterServices services;
    };

    ~FakeFilterFactoryProvider()
    {
        requests.reset();
        responses.reset();
    }

    oxa::result_t CreateRequestFilterFactory(const web_site_control::FilterOptions* options,
                                             const web_site_control::FilterServices* services,
                                             web_site_control::IWebSiteControlUrlAnalyzer* analyzerGiven,
                                             pipeline::IRequestFilterFactory** factory) noexcept override
    {
        requests = Given{*options, *services};
        analyzer = oxa::objptr_t<web_site_control::IWebSiteControlUrlAnalyzer>(analyzerGiven);
        if (oxa::Failed(requestFailure)) {
            return requestFailure;
        }
        *factory = oxa::objptr_t<pipeline::IRequestFilterFactory>(&requestFactory).Detach();
        return oxa::result::Ok;
    }
    oxa::result_t CreateResponseFilterFactory(const web_site_control::FilterOptions* options,
                                              const web_site_control::FilterServices* services,
                                              web_site_control::IWebSiteControlFacadeSessionFactory* sessionsGiven,
                                              pipeline::IResponseFilterFactory** factory) noexcept override
    {
        responses = Given{*options, *services};
        sessions = oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory>(sessionsGiven);
        if (oxa::Failed(responseFailure)) {
            return responseFailure;
        }
        *factory = oxa::objptr_t<pipeline::IResponseFilterFactory>(&responseFactory).Detach();
        return oxa::result::Ok;
    }

    // Lets go of everything the blocker gave.
    void Forget()
    {
        requests.reset();
        responses.reset();
        analyzer.Reset();
        sessions.Reset();
    }

    IdleRequestFactory requestFactory;
    IdleResponseFactory responseFactory;
    std::optional<Given> requests;
    std::optional<Given> responses;
    oxa::objptr_t<web_site_control::IWebSiteControlUrlAnalyzer> analyzer;
    oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory> sessions;
    oxa::result_t requestFailure = oxa::result::Ok;
    oxa::result_t responseFailure = oxa::result::Ok;
};

// What one side's registration named.
struct SideRegistration
{
    // "request" or "response"; "-request" and "-response" for their removal.
    std::string call;
    pipeline::FilterDescriptor descriptor;
    std::uint32_t tlsFilterId = 0;
    std::uint32_t tlsValue = 0;
    bool tlsPresent = false;
    bool tlsFactory = false;
};

// Records slots 3 to 6; slot 7 fails, since the blockers register one side at a time.
class SideRecordingRegistrar final : public host::HostObject<pipeline::IHttpFilterRegistrar>
{
public:
    oxa::result_t RegisterRequestFilter(const pipeline::FilterDescriptor* descriptor,
                                        pipeline::IRequestFilterFactory* /*factory*/,
                                        const pipeline::SslFilterBinding* binding,
                                        pipeline::RegistrationCookie* cookie) noexcept override
    {
        return Register("request", *descriptor, *binding, *cookie, requestFailure);
    }
    oxa::result_t UnregisterRequestFilter(pipeline::RegistrationCookie cookie) noexcept override
    {
        calls.push_back({"-request " + std::to_string(cookie.low), {}});
        return oxa::result::Ok;
    }
    oxa::result_t RegisterResponseFilter(const pipeline::FilterDescriptor* descriptor,
                                         pipeline::IResponseFilterFactory* /*factory*/,
                                         const pipeline::SslFilterBinding* binding,
                                         pipeline::RegistrationCookie* cookie) noexcept override
    {
        return Register("response", *descriptor, *binding, *cookie, responseFailure);
    }
    oxa::result_t UnregisterResponseFilter(pipeline::RegistrationCookie cookie) noexcept override
    {
        calls.push_back({"-response " + std::to_string(cookie.low), {}});
        return oxa::result::Ok;
    }
    oxa::result_t RegisterFilters(const pipeline::FilterDescriptor* /*requestDescriptor*/,
                                  pipeline::IRequestFilterFactory* /*requestFactory*/,
                                  const pipeline::FilterDescriptor* /*responseDescriptor*/,
                                  pipeline::IResponseFilterFactory* /*responseFactory*/,
                                  const pipeline::SslFilterBinding* /*binding*/,
                                  pipeline::RegistrationCookie* /*cookie*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t UnregisterFilters(pipeline::RegistrationCookie /*cookie*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    // Every call in order; a registration's cookie is its position in it, from 1.
    std::vector<SideRegistration> calls;
    oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory> tlsFactory;
    oxa::result_t requestFailure = oxa::result::Ok;
    oxa::result_t responseFailure = oxa::result::Ok;

private:
    oxa::result_t Register(const char* side, const pipeline::FilterDescriptor& descriptor,
                           const pipeline::SslFilterBinding& binding, pipeline::RegistrationCookie& cookie,
                           oxa::result_t failure)
    {
        if (oxa::Failed(failure)) {
            return failure;
        }
        calls.push_back(
            {side, descriptor, binding.filterId, binding.value, binding.present, static_cast<bool>(binding.factory)});
        tlsFactory = binding.factory;
        cookie = {static_cast<std::uint32_t>(calls.size()), 0};
        return oxa::result::Ok;
    }
};

class SideRecordingPipeline final : public host::HostObject<pipeline::IHttpPipelineService>
{
public:
    ~SideRecordingPipeline()
    {
        registrar.tlsFactory.Reset();
    }

    oxa::result_t GetRegistrar(pipeline::IHttpFilterRegistrar** out) noexcept override
    {
        *out = oxa::objptr_t<pipeline::IHttpFilterRegistrar>(&registrar).Detach();
        return oxa::result::Ok;
    }

    SideRecordingRegistrar registrar;
};

} // namespace wz::test::category_blockers
