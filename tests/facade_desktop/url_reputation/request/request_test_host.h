// The host of the request tests: the core services, a cache and a cloud strategy that answer as
// the test says (at once, later from any thread, with too few answers, with a failure, by
// throwing, or by dropping their lookup), a notifier that records every end it hears, and a bound
// for calls that a fault would keep waiting.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "host/core_services.h"
#include "host/tracer.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/weak_reference.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "tests/support/fake_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace wz::tests {

using url_reputation::BatchRequest;
using url_reputation::IAsyncRequest;
using url_reputation::internal::ICacheNotificationHandler;
using url_reputation::internal::ICacheRequestControl;
using url_reputation::internal::ICacheStrategy;
using url_reputation::internal::ICloudNotificationHandler;
using url_reputation::internal::ICloudRequestControl;
using url_reputation::internal::ICloudStrategy;
using url_reputation::internal::IResponseNotifier;
using url_reputation::internal::UrlInfo;
using url_reputation::internal::UrlInfos;

inline UrlInfo Known(std::uint32_t rating, const std::vector<std::uint32_t>& categories = {})
{
    UrlInfo info;
    info.known = true;
    info.rating = rating;
    for (const auto category : categories) {
        info.categories.push_back(category);
    }
    return info;
}

inline BatchRequest Batch(const std::vector<std::u16string>& urls, const std::u16string& parentUrl = {})
{
    BatchRequest request;
    request.parentUrl = oxa::string16_t(parentUrl.c_str());
    for (const auto& url : urls) {
        request.urls.push_back(oxa::string16_t(url.c_str()));
    }
    return request;
}

inline std::vector<std::u16string> Urls(const BatchRequest& request)
{
    std::vector<std::u16string> urls;
    for (const auto& url : request.urls) {
        urls.emplace_back(url.view());
    }
    return urls;
}

inline std::vector<UrlInfo> Infos(const UrlInfos& infos)
{
    return {infos.begin(), infos.end()};
}

inline void Respond(ICacheNotificationHandler& handler, const UrlInfos& answers)
{
    handler.HandleCacheResponse(answers);
}
inline void Respond(ICloudNotificationHandler& handler, const UrlInfos& answers)
{
    handler.HandleCloudResponse(answers);
}
inline void Fail(ICacheNotificationHandler& handler, oxa::result_t code)
{
    handler.HandleCacheFailure(code);
}
inline void Fail(ICloudNotificationHandler& handler, oxa::result_t code)
{
    handler.HandleCloudFailure(code);
}
inline void ReportCancellation(ICacheNotificationHandler& handler)
{
    handler.HandleCacheCancellation();
}
inline void ReportCancellation(ICloudNotificationHandler& handler)
{
    handler.HandleCloudCancellation();
}

// How a control that goes with its lookup still pending reports the cancellation.
struct DropReport
{
    // In FinalRelease, as the strategies of the module do, rather than in the destructor.
    bool inFinalRelease = false;
    // Runs first, while the control is going.
    std::function<void()> before;
};

// One lookup of a fake strategy. It holds the request's handler until it ends the lookup; when it
// goes with the handler still held, it reports a cancellation, as a dropped cloud lookup does.
template <class Control, class Handler>
class FakeControl : public Control,
                    public oxa::WeaklyReferenced,
                    public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<Control>;

    FakeControl(Handler* handler, std::shared_ptr<std::atomic<int>> cancels, DropReport drop)
        : m_handler(handler), m_cancels(std::move(cancels)), m_drop(std::move(drop))
    {}
    ~FakeControl()
    {
        ReportDrop();
    }
    void FinalRelease() noexcept
    {
        if (m_drop.inFinalRelease) {
            ReportDrop();
        }
    }

    void Cancel() override
    {
        ++*m_cancels;
    }
    oxa::weakptr_t<Control> GetWeakReference() noexcept override
    {
        return {this, WeakCell()};
    }

    void Answer(const UrlInfos& answers)
    {
        if (const auto handler = TakeHandler()) {
            Respond(*handler, answers);
        }
    }
    void FailWith(oxa::result_t code)
    {
        if (const auto handler = TakeHandler()) {
            Fail(*handler, code);
        }
    }

private:
    oxa::objptr_t<Handler> TakeHandler()
    {
        const std::lock_guard lock(m_mutex);
        return std::move(m_handler);
    }
    void ReportDrop()
    {
        const auto handler = TakeHandler();
        if (!handler) {
            return;
        }
        if (m_drop.before) {
            m_drop.before();
        }
        ReportCancellation(*handler);
    }

    std::mutex m_mutex;
    oxa::objptr_t<Handler> m_handler;
    const std::shared_ptr<std::atomic<int>> m_cancels;
    const DropReport m_drop;
};

// How a fake strategy ends each lookup it is given.
enum class Reply : std::uint8_t
{
    AtOnce,
    // Kept pending until the test ends or drops it.
    Later,
    // At once, one answer short.
    Short,
    // At once, through the failure handler.
    Failure,
    // Request throws CheckResultFailedException.
    Throw,
};

// The lookups of one fake strategy. Answers come from a table of URLs; an unlisted URL gets
// `fallback`. The strategy keeps a pending lookup's control alive, and nothing else of it. Any
// thread.
template <class Control, class Handler>
class FakeLookups
{
public:
    using ControlObject = oxa::Object<FakeControl<Control, Handler>, oxa::SimpleObjectFactory>;

    explicit FakeLookups(UrlInfo fallback) : m_fallback(std::move(fallback))
    {}

    void Know(const std::u16string& url, UrlInfo info)
    {
        const std::lock_guard lock(m_mutex);
        m_table[url] = std::move(info);
    }
    void ReplyWith(Reply reply, oxa::result_t code = oxa::result::Ok)
    {
        const std::lock_guard lock(m_mutex);
        m_reply = reply;
        m_code = code;
    }
    // Runs inside Request, after the reply and before the control is handed back.
    void DuringRequest(std::function<void()> hook)
    {
        const std::lock_guard lock(m_mutex);
        m_duringRequest = std::move(hook);
    }
    // Keeps a reference to every handler it is given, to call it later as a faulty strategy would.
    void KeepHandlers()
    {
        const std::lock_guard lock(m_mutex);
        m_keepHandlers = true;
    }
    // How the controls of later lookups report that they went unanswered.
    void WhenDropped(DropReport drop)
    {
        const std::lock_guard lock(m_mutex);
        m_drop = std::move(drop);
    }

    oxa::objptr_t<Control> Request(const BatchRequest& request, Handler* handler)
    {
        std::unique_lock lock(m_mutex);
        const Reply reply = m_reply;
        const oxa::result_t code = m_code;
        const auto hook = m_duringRequest;
        const DropReport drop = m_drop;
        Lookup lookup{request, AnswersFor(request), std::make_shared<std::atomic<int>>(0), nullptr};
        lock.unlock();

        if (reply == Reply::Throw) {
            throw oxa::CheckResultFailedException(code);
        }
        ControlObject* made = nullptr;
        oxa::CheckResult(
            oxa::CreateSimpleObject<FakeControl<Control, Handler>>(nullptr, &made, handler, lookup.cancels, drop));
        const auto control = oxa::objptr_t<ControlObject>::Adopt(made);
        if (reply == Reply::Later) {
            lookup.control = control;
        }
        lock.lock();
        if (m_keepHandlers) {
            m_handlers.emplace_back(handler);
        }
        m_lookups.push_back(lookup);
        lock.unlock();
        m_changed.notify_all();

        switch (reply) {
        case Reply::AtOnce:
            control->Answer(lookup.answers);
            break;
        case Reply::Short: {
            UrlInfos shorter;
            shorter.append(lookup.answers.begin(), lookup.answers.end() - 1);
            control->Answer(shorter);
            break;
        }
        case Reply::Failure:
            control->FailWith(code);
            break;
        case Reply::Later:
        case Reply::Throw:
            break;
        }
        if (hook) {
            hook();
        }
        return oxa::objptr_t<Control>(control.Get());
    }

    // Blocks until `count` lookups are pending.
    void WaitForPending(std::size_t count) const
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return PendingLocked() >= count; });
    }
    // Ends the oldest pending lookup with its answers from the table.
    void AnswerOldest()
    {
        const auto [control, answers] = TakeOldest();
        control->Answer(answers);
    }
    void FailOldest(oxa::result_t code)
    {
        TakeOldest().first->FailWith(code);
    }
    // Lets go of the oldest pending lookup without ending it.
    void DropOldest()
    {
        TakeOldest();
    }

    std::vector<std::vector<std::u16string>> AskedUrls() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::vector<std::u16string>> asked;
        asked.reserve(m_lookups.size());
        for (const auto& lookup : m_lookups) {
            asked.push_back(Urls(lookup.request));
        }
        return asked;
    }
    BatchRequest RequestOf(std::size_t index) const
    {
        const std::lock_guard lock(m_mutex);
        return m_lookups.at(index).request;
    }
    int CancelsOf(std::size_t index) const
    {
        const std::lock_guard lock(m_mutex);
        return m_lookups.at(index).cancels->load();
    }
    std::size_t Pending() const
    {
        const std::lock_guard lock(m_mutex);
        return PendingLocked();
    }
    // Hands the kept handler of the lookup `index` over: kept, it would hold its request, and the
    // request the strategy.
    oxa::objptr_t<Handler> TakeHandlerOf(std::size_t index)
    {
        const std::lock_guard lock(m_mutex);
        return std::move(m_handlers.at(index));
    }

private:
    struct Lookup
    {
        BatchRequest request;
        UrlInfos answers;
        std::shared_ptr<std::atomic<int>> cancels;
        // While pending.
        oxa::objptr_t<ControlObject> control;
    };

    UrlInfos AnswersFor(const BatchRequest& request) const
    {
        UrlInfos answers;
        for (const auto& url : request.urls) {
            const auto found = m_table.find(std::u16string(url.view()));
            answers.push_back(found != m_table.end() ? found->second : m_fallback);
        }
        return answers;
    }
    std::size_t PendingLocked() const
    {
        std::size_t pending = 0;
        for (const auto& lookup : m_lookups) {
            pending += lookup.control ? 1 : 0;
        }
        return pending;
    }
    std::pair<oxa::objptr_t<ControlObject>, UrlInfos> TakeOldest()
    {
        const std::lock_guard lock(m_mutex);
        for (auto& lookup : m_lookups) {
            if (lookup.control) {
                return {std::move(lookup.control), lookup.answers};
            }
        }
        throw std::logic_error("no lookup is pending");
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    const UrlInfo m_fallback;
    std::map<std::u16string, UrlInfo> m_table;
    Reply m_reply = Reply::AtOnce;
    oxa::result_t m_code = oxa::result::Ok;
    std::function<void()> m_duringRequest;
    DropReport m_drop;
    bool m_keepHandlers = false;
    std::vector<Lookup> m_lookups;
    std::vector<oxa::objptr_t<Handler>> m_handlers;
};

class FakeCache final : public ICacheStrategy
{
public:
    oxa::objptr_t<ICacheRequestControl> Request(const BatchRequest& request,
                                                ICacheNotificationHandler* handler) override
    {
        return lookups.Request(request, handler);
    }
    void Store(const oxa::string16_t& url, const UrlInfo& info) override
    {
        const std::lock_guard lock(m_mutex);
        m_stored.emplace_back(std::u16string(url.view()), info);
    }

    std::vector<std::pair<std::u16string, UrlInfo>> Stored() const
    {
        const std::lock_guard lock(m_mutex);
        return m_stored;
    }

    // The cache knows nothing it was not told.
    FakeLookups<ICacheRequestControl, ICacheNotificationHandler> lookups{UrlInfo{}};

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::u16string, UrlInfo>> m_stored;
};

// What the cloud says of a URL it has no entry for.
inline UrlInfo CloudDefault()
{
    return Known(1);
}

class FakeCloud final : public ICloudStrategy
{
public:
    oxa::objptr_t<ICloudRequestControl> Request(const BatchRequest& request,
                                                ICloudNotificationHandler* handler) override
    {
        return lookups.Request(request, handler);
    }

    FakeLookups<ICloudRequestControl, ICloudNotificationHandler> lookups{CloudDefault()};
};

// One end that a notifier heard.
struct End
{
    enum class Kind : std::uint8_t
    {
        Response,
        BatchResponse,
        Cancelled,
        Failed,
    };

    Kind kind;
    std::vector<UrlInfo> answers;
    oxa::result_t code = oxa::result::Ok;

    friend bool operator==(const End&, const End&) = default;
};

inline End Answered(std::vector<UrlInfo> answers)
{
    return {End::Kind::BatchResponse, std::move(answers)};
}
inline End AnsweredOne(UrlInfo answer)
{
    return {End::Kind::Response, {std::move(answer)}};
}
inline End Cancelled()
{
    return {End::Kind::Cancelled, {}};
}
inline End Failed(oxa::result_t code)
{
    return {End::Kind::Failed, {}, code};
}

inline void PrintTo(const End& end, std::ostream* out)
{
    static const char* const Kinds[] = {"Response", "BatchResponse", "Cancelled", "Failed"};
    *out << Kinds[static_cast<int>(end.kind)] << " (" << end.answers.size() << " answers, code 0x" << std::hex
         << static_cast<std::uint32_t>(end.code) << std::dec << ")";
}

// Records what it hears. It may be told to throw, and to count what it hears after its request
// was detached. Any thread.
class RecordingNotifier final : public test::FakeObject<IResponseNotifier>
{
public:
    void OnResponseReceived(const UrlInfo& info) override
    {
        Hear({End::Kind::Response, {info}});
    }
    void OnBatchResponseReceived(const UrlInfos& infos) override
    {
        Hear({End::Kind::BatchResponse, Infos(infos)});
    }
    void OnRequestCancelled() override
    {
        Hear(Cancelled());
    }
    void OnRequestFailed(oxa::result_t code) override
    {
        Hear(Failed(code));
    }

    void ThrowWhenTold()
    {
        m_throws = true;
    }
    // Runs `hook` on each end it hears, once the end is recorded. Set it before the request starts.
    void WhenTold(std::function<void()> hook)
    {
        m_whenTold = std::move(hook);
    }
    // Called once the request's Detach has returned: nothing may follow.
    void Detached()
    {
        m_detached = true;
    }

    std::vector<End> Ends() const
    {
        const std::lock_guard lock(m_mutex);
        return m_ends;
    }
    int HeardAfterDetach() const
    {
        return m_heardAfterDetach.load();
    }

private:
    void Hear(End end)
    {
        if (m_detached) {
            ++m_heardAfterDetach;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_ends.push_back(std::move(end));
        }
        if (m_whenTold) {
            m_whenTold();
        }
        if (m_throws) {
            throw std::runtime_error("the notifier failed");
        }
    }

    mutable std::mutex m_mutex;
    std::vector<End> m_ends;
    std::function<void()> m_whenTold;
    std::atomic<bool> m_throws{false};
    std::atomic<bool> m_detached{false};
    std::atomic<int> m_heardAfterDetach{0};
};

// Every object of the module that a test made is gone when this goes: declare it first.
struct ObjectsBack
{
    std::int32_t before = oxa::detail::ModuleObjectCount();
    ~ObjectsBack()
    {
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), before) << "objects of the module are left";
    }
};

// The strategies and registry of one analyzer, over the stand-in host's core services.
struct RequestHost
{
    // Declared first: requests that the strategies still hold trace through it when they go.
    host::CoreServices core;
    std::shared_ptr<FakeCache> cache = std::make_shared<FakeCache>();
    std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>();
    std::shared_ptr<url_reputation::internal::IPendingRequestsRegistry> registry =
        url_reputation::internal::CreatePendingRequestsRegistry();

    url_reputation::internal::Strategies Strategies() const
    {
        return {cache, cloud};
    }
    oxa::objptr_t<url_reputation::internal::ICloudAnalyzerAsync> AsyncAnalyzer()
    {
        return url_reputation::internal::CreateCloudAnalyzerAsync(&core.locator, Strategies(), registry);
    }
    oxa::objptr_t<url_reputation::internal::ICloudAnalyzer> Analyzer()
    {
        return url_reputation::internal::CreateCloudAnalyzer(&core.locator, Strategies(), registry);
    }

    std::vector<std::string> TracesAt(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& record : core.tracer.Records()) {
            if (record.level == level) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }
};

// Runs a call that a fault could keep waiting forever on a thread of its own, and gives what it
// returns or throws. A call that is still running after a minute fails the test and ends the
// program, since nothing can stop its thread: the tests fail rather than hang.
template <class Call>
std::invoke_result_t<Call&> WithinAMinute(Call call)
{
    std::packaged_task<std::invoke_result_t<Call&>()> task(std::move(call));
    auto outcome = task.get_future();
    std::thread runner(std::move(task));
    if (outcome.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ADD_FAILURE() << "the call has not returned after a minute";
        std::abort();
    }
    runner.join();
    return outcome.get();
}

// How a trace writes an object's address.
inline std::string AddressText(const void* object)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::bit_cast<std::uintptr_t>(object);
    return text.str();
}

} // namespace wz::tests

namespace wz::url_reputation::internal {

inline void PrintTo(const UrlInfo& info, std::ostream* out)
{
    *out << (info.known ? "known" : "unknown") << " rating " << info.rating << (info.isMalware ? " malware" : "")
         << (info.isPhishing ? " phishing" : "") << " categories";
    for (const auto category : info.categories) {
        *out << ' ' << category;
    }
}

} // namespace wz::url_reputation::internal
