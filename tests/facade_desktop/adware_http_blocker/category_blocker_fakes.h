// What the tests of the category blockers put around a blocker: a category service whose lookups
// the test answers, one at a time and on its own thread; a filter factory provider that keeps
// what each blocker handed it and answers with probes that ignore every session; and a browser
// content blocker that keeps each Block. The test drives the blocker's analyzer, session factory
// and TLS filters through what the provider and the pipeline were given.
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

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace wz::test::blockers {

namespace wcc = url_reputation::wcc;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace content_blocker = browser_integration::content_blocker;
using url_reputation::AnalyzerMode;

// Converts unit by unit without decoding, so it suits ASCII text only; a unit above 0xFF would
// lose its upper byte.
inline std::string Narrow(const oxa::string16_t& text)
{
    return {text.begin(), text.end()};
}
// The counterpart of Narrow, for ASCII as well. The text passes through a C string and so ends at
// its first NUL.
inline oxa::string16_t Widen(const std::string& text)
{
    return oxa::string16_t(std::u16string(text.begin(), text.end()).c_str());
}

// An answer that names `categories`; with none, an answer without categories.
inline wcc::Response Answer(const std::vector<std::uint32_t>& categories)
{
    wcc::Response answer;
    answer.status = categories.empty() ? wcc::Status::Uncategorized : wcc::Status::Categorized;
    for (const std::uint32_t category : categories) {
        answer.categories.push_back(category);
    }
    // Set in both cases: Answer({}) is a valid answer that happens to name nothing, while
    // Answer({5, 7}) is Categorized with 5 and 7 in that order.
    answer.isValid = true;
    return answer;
}

// The category service: the cache answers synchronously from what the test put in it; each
// asynchronous lookup waits, holding its notifier, until the test ends it.
class ScriptedCloud final : public host::HostObject<wcc::ICloudAnalyzerFactory>
{
public:
    // What a blocker asked, without the notifier, so that a test can keep copies without
    // prolonging a request.
    struct Lookup
    {
        AnalyzerMode mode;
        std::string url;
    };

    ~ScriptedCloud()
    {
        // Lets the notifiers go while the mutex and the lists still exist, in case their release
        // leads back into this object.
        EndAll();
    }

    // The mode is recorded but changes nothing: every caller gets the one cache analyzer. It is a
    // member, not a heap object, so the reference added here is the caller's, and the cloud must
    // outlive its use.
    oxa::result_t CreateAnalyzer(const AnalyzerMode& mode, wcc::ICloudAnalyzer** analyzer) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_modes.push_back(mode);
        m_cache.AddRef();
        *analyzer = &m_cache;
        return oxa::result::Ok;
    }
    oxa::result_t CreateAsyncAnalyzer(const AnalyzerMode& mode, wcc::ICloudAnalyzerAsync** analyzer) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_modes.push_back(mode);
        // The mode's value is the index, so m_async must keep the order of the enumeration. A
        // value past the third makes at() throw, which ends the program in a noexcept method.
        auto& async = m_async.at(static_cast<std::size_t>(mode));
        async.AddRef();
        *analyzer = &async;
        return oxa::result::Ok;
    }

    // From now on the cache answers `answer` for `url`.
    void Cache(const std::string& url, wcc::Response answer)
    {
        const std::lock_guard lock(m_mutex);
        m_cached[url] = std::move(answer);
    }

    // Synchronous and asynchronous analyzers share this list, in the order of their creation. The
    // copy is made under the lock, so a test may ask while blockers are still working.
    std::vector<AnalyzerMode> Modes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_modes;
    }
    // Ended lookups are included, since ending one only empties its notifier. The position in this
    // list is therefore the `index` that Answer, Tell, Fail and End take.
    std::vector<Lookup> Lookups() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<Lookup> lookups;
        lookups.reserve(m_lookups.size());
        for (const auto& started : m_lookups) {
            lookups.push_back(started.lookup);
        }
        return lookups;
    }
    // Every URL the cache was asked for, in order, with repeats and misses.
    std::vector<std::string> CacheQuestions() const
    {
        const std::lock_guard lock(m_mutex);
        return m_cacheQuestions;
    }

    // The lookup `index` hears `answer` and ends: it lets go of its notifier, as a request does.
    void Answer(std::size_t index, const wcc::Response& answer)
    {
        // Taken under the lock but called after it is released: a notifier that starts another
        // lookup from its callback comes back through AnalyzeAsync, which locks the same
        // non-recursive mutex. The local pointer drops the reference on return, and that ends the
        // request.
        auto notifier = Take(index);
        // Ending a lookup twice fails the test and returns here, before the null notifier is used.
        ASSERT_TRUE(notifier) << "lookup " << index << " has ended already";
        static_cast<void>(notifier->OnResponseReceived(answer));
    }
    // The lookup `index` hears `answer` but keeps its notifier: the request has not ended yet.
    void Tell(std::size_t index, const wcc::Response& answer)
    {
        oxa::objptr_t<wcc::IResponseNotifier> notifier;
        {
            const std::lock_guard lock(m_mutex);
            // Copied, not moved, so the same lookup can be told more and still be ended by Answer,
            // Fail or End. It must not have ended yet, as the pointer is used untested.
            notifier = m_lookups.at(index).notifier;
        }
        static_cast<void>(notifier->OnResponseReceived(answer));
    }
    // Ends the lookup as Answer does, with an error code in place of an answer.
    void Fail(std::size_t index, oxa::result_t code)
    {
        auto notifier = Take(index);
        ASSERT_TRUE(notifier);
        static_cast<void>(notifier->OnRequestFailed(code));
    }
    // The lookup `index` ends without a word.
    void End(std::size_t index)
    {
        // Take has left the lock by the time the reference is dropped, so whatever the release
        // sets off may call the cloud again.
        Take(index).Reset();
    }
    void EndAll()
    {
        // Declared outside the locked block, so the references are dropped when the function
        // returns and the mutex is free. The entries stay in m_lookups with null notifiers, which
        // keeps earlier indices valid.
        std::vector<oxa::objptr_t<wcc::IResponseNotifier>> notifiers;
        {
            const std::lock_guard lock(m_mutex);
            for (auto& started : m_lookups) {
                notifiers.push_back(std::move(started.notifier));
            }
        }
    }

private:
    // A null notifier marks a lookup that has ended.
    struct Started
    {
        Lookup lookup;
        oxa::objptr_t<wcc::IResponseNotifier> notifier;
    };

    // Has no data of its own: it reads and records in the cloud that owns it, under the cloud's
    // mutex.
    class CacheAnalyzer final : public host::HostObject<wcc::ICloudAnalyzer>
    {
    public:
        explicit CacheAnalyzer(ScriptedCloud& cloud) : m_cloud(cloud)
        {}

        oxa::result_t Analyze(const oxa::string16_t& url, wcc::Response& response) noexcept override
        {
            return oxa::AtBoundarySilently([&] {
                const std::lock_guard lock(m_cloud.m_mutex);
                // Recorded before the search, so that a miss counts as a question too.
                m_cloud.m_cacheQuestions.push_back(Narrow(url));
                const auto found = m_cloud.m_cached.find(Narrow(url));
                // A URL the test has not cached gets a default Response and no error code of its
                // own; a blocker can tell the miss only from the response.
                response = found == m_cloud.m_cached.end() ? wcc::Response{} : found->second;
            });
        }
        // Only the plain Analyze is scripted. A blocker that turned to a batch or a time-out would
        // get NotImplemented and leave no trace in CacheQuestions.
        oxa::result_t AnalyzeBatch(const url_reputation::BatchRequest& /*request*/,
                                   oxa::types::vector_t<wcc::Response>& /*responses*/) noexcept override
        {
            return oxa::result::NotImplemented;
        }
        oxa::result_t AnalyzeWithTimeout(const oxa::string16_t& /*url*/, wcc::Response& /*response*/,
                                         std::uint32_t /*timeoutMs*/) noexcept override
        {
            return oxa::result::NotImplemented;
        }
        oxa::result_t AnalyzeBatchWithTimeout(const url_reputation::BatchRequest& /*request*/,
                                              oxa::types::vector_t<wcc::Response>& /*responses*/,
                                              std::uint32_t /*timeoutMs*/) noexcept override
        {
            return oxa::result::NotImplemented;
        }

    private:
        ScriptedCloud& m_cloud;
    };

    // One object per mode, because AnalyzeAsync is not told the mode and the recorded lookup has
    // to name it.
    class AsyncAnalyzer final : public host::HostObject<wcc::ICloudAnalyzerAsync>
    {
    public:
        AsyncAnalyzer(ScriptedCloud& cloud, AnalyzerMode mode) : m_cloud(cloud), m_mode(mode)
        {}

        // Hands out no request: the blockers never cancel one.
        oxa::result_t AnalyzeAsync(const oxa::string16_t& url, wcc::IResponseNotifier* notifier,
                                   url_reputation::IAsyncRequest** /*request*/) noexcept override
        {
            return oxa::AtBoundarySilently([&] {
                const std::lock_guard lock(m_cloud.m_mutex);
                // Stores the notifier and returns without calling it, so no answer arrives inside
                // AnalyzeAsync; the test decides when, and on which thread, the blocker hears one.
                m_cloud.m_lookups.push_back({{m_mode, Narrow(url)}, oxa::objptr_t<wcc::IResponseNotifier>(notifier)});
            });
        }
        oxa::result_t AnalyzeBatchAsync(const url_reputation::BatchRequest& /*request*/,
                                        wcc::IResponseNotifier* /*notifier*/,
                                        url_reputation::IAsyncRequest** /*asyncRequest*/) noexcept override
        {
            return oxa::result::NotImplemented;
        }

    private:
        ScriptedCloud& m_cloud;
        const AnalyzerMode m_mode;
    };

    // Moving the notifier out leaves a null in its entry, while the entry itself stays so that the
    // indices of other lookups do not shift. An unknown index throws.
    oxa::objptr_t<wcc::IResponseNotifier> Take(std::size_t index)
    {
        const std::lock_guard lock(m_mutex);
        return std::move(m_lookups.at(index).notifier);
    }

    // Guards the four containers below, for the analyzers as well as for the cloud, and is not
    // held while a notifier is called.
    mutable std::mutex m_mutex;
    std::map<std::string, wcc::Response> m_cached;
    std::vector<AnalyzerMode> m_modes;
    std::vector<std::string> m_cacheQuestions;
    std::vector<Started> m_lookups;
    CacheAnalyzer m_cache{*this};
    // One per mode, in the order of the modes' values.
    std::array<AsyncAnalyzer, 3> m_async{
        {{*this, AnalyzerMode::CacheOnly}, {*this, AnalyzerMode::CloudOnly}, {*this, AnalyzerMode::CacheAndCloud}}};
};

// A factory of the pipeline that ignores every session and counts them.
template <class Factory, class Session>
class IgnoringFactory final : public host::HostObject<Factory>
{
public:
    oxa::result_t CreateFilter(Session* /*session*/, pipeline::IFilter** /*filter*/) noexcept override
    {
        ++sessions;
        // The filter pointer is left untouched: this result tells the pipeline that there is none
        // for the session.
        return pipeline::SessionIgnored;
    }

    // Atomic, so that a test can read the count while sessions arrive on other threads.
    std::atomic<std::uint32_t> sessions{0};
};

using RequestProbe = IgnoringFactory<pipeline::IRequestFilterFactory, pipeline::IRequestFilterSession>;
using ResponseProbe = IgnoringFactory<pipeline::IResponseFilterFactory, pipeline::IResponseFilterSession>;

// Keeps what a blocker hands it and answers with the probes.
class FakeFilterFactoryProvider final : public host::HostObject<web_site_control::IFilterFactoryProvider>
{
public:
    // One side of what a blocker handed over. Options and services are copied, so they stay
    // readable after the call; only the request side fills `analyzer` and only the response side
    // fills `sessions`.
    struct Given
    {
        web_site_control::FilterOptions options;
        web_site_control::FilterServices services;
        oxa::objptr_t<web_site_control::IWebSiteControlUrlAnalyzer> analyzer;
        oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory> sessions;
    };

    oxa::result_t CreateRequestFilterFactory(const web_site_control::FilterOptions* options,
                                             const web_site_control::FilterServices* services,
                                             web_site_control::IWebSiteControlUrlAnalyzer* analyzer,
                                             pipeline::IRequestFilterFactory** factory) noexcept override
    {
        // Keeps the latest call only: a second blocker on the same provider overwrites what the
        // first one gave.
        requestSide = {*options, *services, oxa::objptr_t<web_site_control::IWebSiteControlUrlAnalyzer>(analyzer), {}};
        // The probe is a member shared by all callers; the added reference is the one the caller
        // will release.
        requestProbe.AddRef();
        *factory = &requestProbe;
        return oxa::result::Ok;
    }
    oxa::result_t CreateResponseFilterFactory(const web_site_control::FilterOptions* options,
                                              const web_site_control::FilterServices* services,
                                              web_site_control::IWebSiteControlFacadeSessionFactory* sessions,
                                              pipeline::IResponseFilterFactory** factory) noexcept override
    {
        responseSide = {
            *options, *services, {}, oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory>(sessions)};
        responseProbe.AddRef();
        *factory = &responseProbe;
        return oxa::result::Ok;
    }

    // Lets go of what the blockers handed over.
    void Clear()
    {
        // Until then these references keep the blocker's analyzer and session factory alive, even
        // when the blocker has let go of them. The probes and their counts are not reset.
        requestSide = {};
        responseSide = {};
    }

    Given requestSide;
    Given responseSide;
    RequestProbe requestProbe;
    ResponseProbe responseProbe;
};

// The browser's content blocker: every Block is kept, with the page or image it was made for, and
// answered at once through the callback.
class FakeBrowserContentBlocker final : public host::HostObject<content_blocker::IBrowserContentBlocker>
{
public:
    struct Blocked
    {
        std::string url;
        std::uint32_t processId;
        bool image;

        // Lets a test compare the whole list of blocks with an expected one.
        friend bool operator==(const Blocked&, const Blocked&) = default;
    };

    // Counts its own references because, unlike the two factories, it is made on the heap for each
    // request and must delete itself. The private destructor leaves Release as the only way to do
    // so.
    class Blocker final : public content_blocker::IContentBlocker
    {
    public:
        Blocker(FakeBrowserContentBlocker& browser, Blocked what) : m_browser(browser), m_what(std::move(what))
        {}

        std::uint32_t AddRef() noexcept override
        {
            return ++m_references;
        }
        std::uint32_t Release() noexcept override
        {
            // Kept in a local because the member is gone once the object has deleted itself.
            const std::uint32_t left = --m_references;
            if (left == 0) {
                delete this;
            }
            return left;
        }
        oxa::result_t QueryInterface(oxa::iid_t /*iid*/, void** out) noexcept override
        {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        oxa::result_t Block(content_blocker::IBlockStatusCallback* callback) noexcept override
        {
            {
                // The lock ends before the callback, which may then read BlockedPages or block
                // again without a deadlock.
                const std::lock_guard lock(m_browser.m_mutex);
                m_browser.m_blocked.push_back(m_what);
            }
            // The caller hears the status before Block returns. The status and the returned code
            // are set separately, so a test can combine a successful call with a failed block, or
            // the reverse.
            static_cast<void>(callback->OnBlockStatus(m_browser.status));
            return m_browser.blockAnswer;
        }

    private:
        ~Blocker() = default;

        FakeBrowserContentBlocker& m_browser;
        const Blocked m_what;
        std::atomic<std::uint32_t> m_references{0};
    };

    class Factory final : public host::HostObject<content_blocker::IContentBlockerFactory>
    {
    public:
        Factory(FakeBrowserContentBlocker& browser, bool image) : m_browser(browser), m_image(image)
        {}

        // Creating a blocker records nothing; an entry appears only when Block is called on it.
        oxa::result_t CreateContentBlocker(const oxa::string8_t& url, const std::uint32_t& processId,
                                           content_blocker::IContentBlocker** blocker) noexcept override
        {
            return oxa::AtBoundarySilently([&] {
                Blocked what{std::string(url.view()), processId, m_image};
                // A failed allocation gives null here and becomes a result code; an exception from
                // copying the URL is left to the boundary wrapper.
                auto* made = new (std::nothrow) Blocker(m_browser, std::move(what));
                if (made == nullptr) {
                    return oxa::result::OutOfMemory;
                }
                // A new Blocker starts with a count of 0, so this makes it 1, the caller's
                // reference.
                made->AddRef();
                *blocker = made;
                return oxa::result::Ok;
            });
        }

    private:
        FakeBrowserContentBlocker& m_browser;
        const bool m_image;
    };

    oxa::result_t GetPageBlockerFactory(content_blocker::IContentBlockerFactory** factory) noexcept override
    {
        m_pages.AddRef();
        *factory = &m_pages;
        return oxa::result::Ok;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetImageBlockerFactory(content_blocker::IContentBlockerFactory** factory) noexcept override
    {
        m_images.AddRef();
        *factory = &m_images;
        return oxa::result::Ok;
    }

    // Holds images as well as pages, in the order of the Block calls; the `image` field tells them
    // apart.
    std::vector<Blocked> BlockedPages() const
    {
        const std::lock_guard lock(m_mutex);
        return m_blocked;
    }

    // Read without the lock when a Block is answered, so a test should set this and blockAnswer
    // before a blocker can act.
    std::uint32_t status = 0;
    oxa::result_t blockAnswer = oxa::result::Ok;

private:
    mutable std::mutex m_mutex;
    std::vector<Blocked> m_blocked;
    // The two factories differ only in the flag that they pass on to each record.
    Factory m_pages{*this, false};
    Factory m_images{*this, true};
};

} // namespace wz::test::blockers
