// The host side of the web site blocker's tests: a cloud whose cache answers from a table and
// whose asynchronous lookups wait until the test ends them, on any thread; a missed-detect
// dispatcher factory and an events sink that record what they are told; the URL matcher factory
// of the module. Every object belongs to the test and must outlive the module objects it serves.
#pragma once

#include "facade_desktop/web_site_blocker/web_site_blocker.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/url_normalization_service.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "services/url_processing/url_matcher_factory.h"
#include "wz/http/missed_http_detect.h"
#include "wz/url_processing/url.h"
#include "wz/url_reputation/async_request.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_blocker/web_site_blocker.h"
#include "wz/web_site_control/facade_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wz::test {

namespace wcc = url_reputation::wcc;

// The category list alone decides the status: {21} gives Categorized with that one category, while
// an empty list gives Uncategorized with no categories. Both are marked valid, so an empty list is
// a real answer from the cloud, not the same thing as NoCloudAnswer.
inline wcc::Response CloudAnswer(const std::vector<std::uint32_t>& categories)
{
    wcc::Response answer;
    answer.status = categories.empty() ? wcc::Status::Uncategorized : wcc::Status::Categorized;
    answer.categories.reserve(static_cast<std::uint32_t>(categories.size()));
    for (const std::uint32_t category : categories) {
        answer.categories.push_back(category);
    }
    answer.isValid = true;
    return answer;
}

// What the cache says of a URL it does not know.
inline wcc::Response NoCloudAnswer()
{
    // A value-initialised Response: no status, category or validity is set here, so its meaning
    // rests on the defaults of the type.
    return {};
}

// One mutex guards the cache table, the lookups, the query count and the modes. The factory, both
// analyzers and the request are members handed out by address: AddRef on them balances the
// caller's Release, but they go when the cloud goes, whatever references are left.
class ScriptedCloud
{
public:
    // The nested objects only store the reference to the cloud here; none of them reads its state
    // before a caller uses them.
    ScriptedCloud() : m_cache(*this), m_async(*this), m_factory(*this)
    {}
    // The nested objects refer back to the cloud they were built in, so a copied one would work on
    // the state of the source.
    ScriptedCloud(const ScriptedCloud&) = delete;
    ScriptedCloud& operator=(const ScriptedCloud&) = delete;
    ~ScriptedCloud()
    {
        DropAll();
    }

    // Ends the lookups still waiting unanswered, as a cloud that goes does.
    void DropAll()
    {
        // The list is swapped out under the lock and released after it. A Release may be the last
        // one and run the notifier's own clean-up; if that came back to the cloud with m_mutex
        // held, it would lock up. Afterwards the list is empty, so LookupUrls forgets the earlier
        // lookups and new ones count from index 0 again.
        std::vector<Lookup> lookups;
        {
            const std::lock_guard lock(m_mutex);
            lookups.swap(m_lookups);
        }
        for (auto& lookup : lookups) {
            // A lookup that Answer or Fail has ended keeps its entry with a null notifier, its
            // reference being gone already.
            if (lookup.notifier != nullptr) {
                lookup.notifier->Release();
            }
        }
    }

    // The pointer is borrowed: no reference is added for the caller.
    wcc::ICloudAnalyzerFactory* Factory() noexcept
    {
        return &m_factory;
    }

    // The cache answers `answer` for `url` from now on.
    void Cache(const std::u16string& url, const wcc::Response& answer)
    {
        const std::lock_guard lock(m_mutex);
        // A second call for the same URL replaces the first answer. The text must match exactly
        // what Analyze is asked for, as the table does no normalisation of its own.
        m_cached[url] = answer;
    }

    // Lookups started so far, in order.
    std::vector<std::u16string> LookupUrls() const
    {
        // Ended lookups are listed too, because Take empties the notifier and leaves the entry.
        // The position in this list is the index that Answer, Fail and Tell expect.
        const std::lock_guard lock(m_mutex);
        std::vector<std::u16string> urls;
        urls.reserve(m_lookups.size());
        for (const auto& lookup : m_lookups) {
            urls.push_back(lookup.url);
        }
        return urls;
    }
    // Counts every call of Analyze, hit or miss; asynchronous lookups do not add to it.
    std::size_t CacheQueries() const
    {
        const std::lock_guard lock(m_mutex);
        return m_cacheQueries;
    }
    // The modes that analyzers were made with, in order.
    std::vector<url_reputation::AnalyzerMode> Modes() const
    {
        // Cache and asynchronous analyzers share this one list, so CreateBlocker adds CacheOnly
        // and then CloudOnly.
        const std::lock_guard lock(m_mutex);
        return m_modes;
    }

    // The lookup `index` ends with `answer`, and the cloud lets go of its notifier.
    void Answer(std::size_t index, const wcc::Response& answer)
    {
        // Take hands over the lookup's reference and drops the lock before the notifier is called,
        // so the notifier may start another lookup from inside its callback. The index must not
        // have been ended before: its notifier would be null by then.
        auto* notifier = Take(index);
        static_cast<void>(notifier->OnResponseReceived(answer));
        notifier->Release();
    }
    void Fail(std::size_t index, oxa::result_t code)
    {
        // Same handover as in Answer, so an index can be given either an answer or a failure,
        // once.
        auto* notifier = Take(index);
        static_cast<void>(notifier->OnRequestFailed(code));
        notifier->Release();
    }
    // The answer without the end: the cloud still holds the notifier.
    oxa::result_t Tell(std::size_t index, const wcc::Response& answer)
    {
        // The lock is held through the call, which keeps another thread from taking and releasing
        // the notifier meanwhile. In return, the notifier must not call back into the cloud on
        // this thread. The entry stays as it is, so Answer or Fail can still end the lookup later.
        const std::lock_guard lock(m_mutex);
        return m_lookups.at(index).notifier->OnResponseReceived(answer);
    }

private:
    // The raw pointer owns one reference, added in AnalyzeAsync. Null means that the reference has
    // been handed over by Take.
    struct Lookup
    {
        std::u16string url;
        wcc::IResponseNotifier* notifier = nullptr;
    };

    // One object stands for all lookups and knows nothing of any of them. Cancel and Detach change
    // nothing, so a lookup ends only through Answer, Fail or DropAll.
    class Request final : public host::HostObject<url_reputation::IAsyncRequest>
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

    class CacheAnalyzer final : public host::HostObject<wcc::ICloudAnalyzer>
    {
    public:
        explicit CacheAnalyzer(ScriptedCloud& cloud) : m_cloud(cloud)
        {}
        oxa::result_t Analyze(const oxa::string16_t& url, wcc::Response& response) noexcept override
        {
            const std::lock_guard lock(m_cloud.m_mutex);
            ++m_cloud.m_cacheQueries;
            const auto found = m_cloud.m_cached.find(std::u16string(url.view()));
            // A miss overwrites the caller's response as well, so nothing from an earlier call
            // remains in it. The result is Ok either way: the caller can tell a miss only by the
            // response.
            response = found == m_cloud.m_cached.end() ? NoCloudAnswer() : found->second;
            return oxa::result::Ok;
        }
        // Only the single lookup without a timeout is scripted. The other forms refuse and leave
        // the responses untouched, and they do not count as cache queries.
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

    class AsyncAnalyzer final : public host::HostObject<wcc::ICloudAnalyzerAsync>
    {
    public:
        explicit AsyncAnalyzer(ScriptedCloud& cloud) : m_cloud(cloud)
        {}
        oxa::result_t AnalyzeAsync(const oxa::string16_t& url, wcc::IResponseNotifier* notifier,
                                   url_reputation::IAsyncRequest** request) noexcept override
        {
            const std::lock_guard lock(m_cloud.m_mutex);
            // This reference belongs to the entry stored next and is given back when the lookup
            // ends. The notifier is not called from here, so the caller never gets its answer
            // inside AnalyzeAsync itself.
            notifier->AddRef();
            m_cloud.m_lookups.push_back({std::u16string(url.view()), notifier});
            // The caller receives its own reference to the shared request and has to release it.
            m_cloud.m_request.AddRef();
            *request = &m_cloud.m_request;
            return oxa::result::Ok;
        }
        oxa::result_t AnalyzeBatchAsync(const url_reputation::BatchRequest& /*request*/,
                                        wcc::IResponseNotifier* /*notifier*/,
                                        url_reputation::IAsyncRequest** /*asyncRequest*/) noexcept override
        {
            return oxa::result::NotImplemented;
        }

    private:
        ScriptedCloud& m_cloud;
    };

    class AnalyzerFactory final : public host::HostObject<wcc::ICloudAnalyzerFactory>
    {
    public:
        explicit AnalyzerFactory(ScriptedCloud& cloud) : m_cloud(cloud)
        {}
        // The mode is only recorded and does not change what the analyzer does: each call returns
        // the same cache analyzer with one more reference.
        oxa::result_t CreateAnalyzer(const url_reputation::AnalyzerMode& mode,
                                     wcc::ICloudAnalyzer** analyzer) noexcept override
        {
            Record(mode);
            m_cloud.m_cache.AddRef();
            *analyzer = &m_cloud.m_cache;
            return oxa::result::Ok;
        }
        oxa::result_t CreateAsyncAnalyzer(const url_reputation::AnalyzerMode& mode,
                                          wcc::ICloudAnalyzerAsync** analyzer) noexcept override
        {
            Record(mode);
            m_cloud.m_async.AddRef();
            *analyzer = &m_cloud.m_async;
            return oxa::result::Ok;
        }

    private:
        // Takes the cloud's lock for itself, so it must not be called with that lock held.
        void Record(url_reputation::AnalyzerMode mode)
        {
            const std::lock_guard lock(m_cloud.m_mutex);
            m_cloud.m_modes.push_back(mode);
        }

        ScriptedCloud& m_cloud;
    };

    // Moves the reference out to the caller, who must release it. The entry is not erased, so
    // indices stay put: after Take(0) the second lookup is still index 1. An index past the end
    // throws std::out_of_range.
    wcc::IResponseNotifier* Take(std::size_t index)
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_lookups.at(index).notifier, nullptr);
    }

    // Mutable so that the const readers can lock it. It is not recursive.
    mutable std::mutex m_mutex;
    std::map<std::u16string, wcc::Response> m_cached;
    std::vector<Lookup> m_lookups;
    std::size_t m_cacheQueries = 0;
    std::vector<url_reputation::AnalyzerMode> m_modes;
    Request m_request;
    CacheAnalyzer m_cache;
    AsyncAnalyzer m_async;
    AnalyzerFactory m_factory;
};

// Compared member by member, so a test can match the URL and the process together.
struct Dispatch
{
    std::u16string url;
    std::uint32_t processId = 0;

    friend bool operator==(const Dispatch&, const Dispatch&) = default;
};

// Each dispatcher it makes finds that the browser did not block the page, and tells its sink so.
class RecordingDispatchers final : public host::HostObject<http::IHttpMissedDetectDispatcherFactory>
{
public:
    oxa::result_t CreateDispatcher(const oxa::string16_t& url, std::uint32_t processId,
                                   http::IHttpNotBlockedDetect* sink,
                                   http::IHttpMissedDetect** dispatcher) noexcept override
    {
        // The slot for the result must exist and be empty: a pointer already in it would be
        // overwritten and its reference lost.
        if (dispatcher == nullptr || *dispatcher != nullptr || sink == nullptr) {
            return oxa::result::InvalidArgument;
        }
        try {
            // The request is recorded before the dispatcher is made, so Created lists it even if
            // the allocation then fails. Exceptions must not leave a noexcept method, so whatever
            // is thrown here is returned as OutOfMemory.
            const std::lock_guard lock(m_mutex);
            m_created.push_back({std::u16string(url.view()), processId});
            *dispatcher = new Dispatcher(url, processId, sink, m_sends);
            return oxa::result::Ok;
        } catch (...) {
            return oxa::result::OutOfMemory;
        }
    }

    // The dispatchers made, in order.
    std::vector<Dispatch> Created() const
    {
        const std::lock_guard lock(m_mutex);
        return m_created;
    }
    // How often a dispatcher was asked to have the browser block its page.
    std::size_t Sends() const noexcept
    {
        // The counter is atomic because dispatchers raise it without having the factory's mutex.
        return m_sends.load();
    }

private:
    // Holds its sink as the host's dispatchers do; deletes itself at its last release.
    class Dispatcher final : public http::IHttpMissedDetect
    {
    public:
        // The counter is held by reference and lives in the factory, so the factory must outlive
        // its dispatchers.
        Dispatcher(const oxa::string16_t& url, std::uint32_t processId, http::IHttpNotBlockedDetect* sink,
                   std::atomic<std::size_t>& sends)
            : m_url(url), m_processId(processId), m_sink(sink), m_sends(sends)
        {}
        std::uint32_t AddRef() noexcept override
        {
            return ++m_references;
        }
        std::uint32_t Release() noexcept override
        {
            // The count is kept in a local because the object, with its member, is gone after the
            // delete. With one reference left, the count drops to 0, the object deletes itself and
            // 0 is returned.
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
        oxa::result_t SendBlockEvent() noexcept override
        {
            // Counted first, so the attempt shows in Sends whatever the sink answers. The sink is
            // then told on the caller's thread, before this call returns, and its result becomes
            // the result of the call.
            ++m_sends;
            return m_sink->OnNotBlockedDetect(m_url, m_processId);
        }

    private:
        // Private, so that outside code cannot delete a dispatcher or put one on the stack;
        // Release is the way to end it.
        ~Dispatcher() = default;

        const oxa::string16_t m_url;
        const std::uint32_t m_processId;
        const oxa::objptr_t<http::IHttpNotBlockedDetect> m_sink;
        std::atomic<std::size_t>& m_sends;
        // Starts at one: that reference belongs to whoever called CreateDispatcher, which adds
        // none itself.
        std::atomic<std::uint32_t> m_references{1};
    };

    mutable std::mutex m_mutex;
    std::vector<Dispatch> m_created;
    std::atomic<std::size_t> m_sends{0};
};

// Equality covers the order of the categories too: {21, 5} and {5, 21} are different events.
struct SiteBlockedEvent
{
    std::u16string url;
    std::vector<std::uint32_t> categoryIds;
    std::uint8_t firstFlag = 0;
    std::uint8_t secondFlag = 0;

    friend bool operator==(const SiteBlockedEvent&, const SiteBlockedEvent&) = default;
};

class RecordingEventsSink final : public host::HostObject<web_site_blocker::IWebSiteBlockerEventsSink>
{
public:
    oxa::result_t OnSiteBlocked(const web_site_blocker::BlockedSiteEvent& event) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        // The URL and categories are copied into owned storage, so the record does not depend on
        // the caller's event after the call.
        m_events.push_back({std::u16string(event.url.view()),
                            std::vector<std::uint32_t>(event.categoryIds.begin(), event.categoryIds.end()),
                            event.firstFlag, event.secondFlag});
        // The event is recorded before the answer is given, so it appears in Events even when the
        // sink is set to answer with a failure.
        return m_answer;
    }

    std::vector<SiteBlockedEvent> Events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    // What the sink answers from now on.
    void Answer(oxa::result_t answer)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = answer;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<SiteBlockedEvent> m_events;
    oxa::result_t m_answer = oxa::result::Ok;
};

// The services that the blocker takes from its locator, published there.
struct SiteBlockerServices
{
    // Member order matters, as destruction runs backwards: matchers is released while core still
    // exists, and core goes before the events sink, the dispatchers, the cloud and the normalizer.
    host::UrlNormalizationService normalizer;
    ScriptedCloud cloud;
    RecordingDispatchers dispatchers;
    RecordingEventsSink events;
    host::CoreServices core;
    oxa::objptr_t<services::url_processing::IUrlMatcherFactory> matchers;

    SiteBlockerServices()
    {
        core.locator.Publish<app_core::IUrlNormalizationService>(&normalizer);
        core.locator.Publish<http::IHttpMissedDetectDispatcherFactory>(&dispatchers);
        core.locator.Publish<wcc::ICloudAnalyzerFactory>(cloud.Factory());
        // Created through the locator and then published there, so this has to follow the
        // construction of core. The member keeps the factory referenced; Get only lends the
        // pointer.
        matchers = oxa::CreateInstance<services::url_processing::IUrlMatcherFactory,
                                       services::url_processing::UrlMatcherFactory>(&core.locator);
        core.locator.Publish<services::url_processing::IUrlMatcherFactory>(matchers.Get());
    }
    // The module's listeners that lookups still hold go while the allocator is there.
    ~SiteBlockerServices()
    {
        // This runs before any member is destroyed. Left to the cloud's own destructor, the
        // releases would come after core had gone, since core is declared later. That destructor
        // calls DropAll again and finds the list empty.
        cloud.DropAll();
    }
    // The locator was given the addresses of these very members, so a copy would not have its own
    // services published.
    SiteBlockerServices(const SiteBlockerServices&) = delete;
    SiteBlockerServices& operator=(const SiteBlockerServices&) = delete;

    // The texts traced at `level`, in order.
    std::vector<std::string> Traces(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& record : core.tracer.Records()) {
            // The level must match exactly; more or less severe records are left out.
            if (record.level == level) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }
};

// A blocker over the services of `host` that prohibits category 21.
inline oxa::objptr_t<web_site_control::IWebSiteControlUrlAnalyzer> CreateBlocker(SiteBlockerServices& host)
{
    oxa::objptr_t<wcc::ICloudAnalyzer> cache;
    // EXPECT is used because the fatal ASSERT macros need a function that returns void. A failure
    // is therefore reported and the function carries on.
    EXPECT_EQ(host.cloud.Factory()->CreateAnalyzer(url_reputation::AnalyzerMode::CacheOnly, cache.Receive()),
              oxa::result::Ok);
    oxa::objptr_t<wcc::ICloudAnalyzerAsync> cloud;
    EXPECT_EQ(host.cloud.Factory()->CreateAsyncAnalyzer(url_reputation::AnalyzerMode::CloudOnly, cloud.Receive()),
              oxa::result::Ok);
    // The cache analyzer and the asynchronous one are passed separately, so a test can script them
    // apart: Cache sets what the first answers, while Answer, Fail and Tell drive lookups started
    // through the second.
    return oxa::MakeLocatorObject<web_site_control::IWebSiteControlUrlAnalyzer, web_site_blocker::WebSiteBlocker>(
        &host.core.locator,
        web_site_blocker::WebSiteBlockerParameters{
            {21}, cache, cloud, oxa::objptr_t<web_site_blocker::IWebSiteBlockerEventsSink>(&host.events)});
}

} // namespace wz::test
