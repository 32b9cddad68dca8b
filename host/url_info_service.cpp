/*
 * Answers questions about URLs from a fixed table of host names, either at once on the caller's
 * thread or later through a callback on one worker thread. A call enters through the service
 * object, which checks its arguments and turns exceptions into result codes, and goes on to the
 * shared cloud, which records what was asked, applies the failure set for that call and builds the
 * answers. Asynchronous lookups wait in a queue that the worker empties from the front. One mutex
 * guards the queue, the knobs and the cache, and one condition variable wakes the worker and the
 * waiting threads alike. The cloud is held by shared pointers, so it lasts as long as the owner,
 * the service object or the worker still uses it.
 */
#include "host/url_info_service.h"

#include "host/ascii.h"
#include "host/host_call_faults.h"
#include "host/host_config.h"
#include "host/kept_records.h"
#include "host/url_host.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

namespace wz::host {

namespace {

using pnx::qmr4urls::IUrlInfoAsyncCallback;
using pnx::qmr4urls::UrlInfo;
using pnx::qmr4urls::UrlInfos;
using pnx::qmr4urls::UrlRequest;
using pnx::qmr4urls::UrlRequests;
using Clock = std::chrono::steady_clock;

// The number of UrlInfoCall values and the size of the failure array. A new call must raise it:
// `at` throws for an index past the end, and inside the noexcept functions that use it this ends
// the process.
constexpr std::size_t Calls = 5;

// What a cache item carries in `pnxError` when the cache holds nothing for its URL.
constexpr std::uint8_t NoAnswer = 1;

// The verdict of WrongAnswer::UnknownVerdict: the first one past those the clients know.
constexpr std::uint8_t UnknownVerdict = pnx::qmr4urls::verdict::Bad + 1;

// The enumerators count up from 0 without gaps, so GetUrlsInfo is slot 0 and Cancel, the last, is
// slot 4.
std::size_t IndexOf(UrlInfoCall call) noexcept
{
    return static_cast<std::size_t>(call);
}

// Spoils a finished answer list in place. Callers run it after LookUp has filled the cache, so the
// cache keeps the true answers.
void MakeWrong(WrongAnswer wrong, UrlInfos& answers)
{
    switch (wrong) {
    case WrongAnswer::None:
        return;
    case WrongAnswer::MissingItem:
        // An empty list has no last item to take, and `end() - 1` would be out of range. Three
        // URLs asked give two answers; none asked still gives none.
        if (!answers.empty()) {
            answers.erase(answers.end() - 1);
        }
        return;
    case WrongAnswer::UnknownVerdict:
        for (UrlInfo& answer : answers) {
            answer.verdict = UnknownVerdict;
        }
        return;
    }
}

// The tag of the lookups that this thread starts (LookupTag).
thread_local std::uint64_t g_lookupTag = 0;

// One asynchronous lookup, from its start until it is answered, dropped or cancelled.
struct Lookup
{
    // Also the lookup's identity: Cancel finds a lookup by comparing this pointer.
    oxa::objptr_t<IUrlInfoAsyncCallback> callback;
    std::vector<std::string> urls;
    // The delay counts from here, not from the moment the lookup reaches the front of the queue.
    Clock::time_point started;
    std::uint64_t tag = 0;
};

// What an answer is made with; read when the answer is made.
struct Manner
{
    // The knobs are copied together under the lock, so a change in the middle of an answer does
    // not affect that answer.
    WrongAnswer wrong = WrongAnswer::None;
    bool cached = true;
    bool dropped = false;
};

// The cloud behind the service object: the table, the cache, the lookups waiting for the worker
// and the knobs. Shared by the service object, which may outlive its owner, and the worker.
class Cloud
{
public:
    explicit Cloud(UrlInfoTable table) : m_table(std::move(table))
    {}

    // GetUrlsInfo and GetUrlsInfoFromCache.
    oxa::result_t Answer(UrlInfoCall call, const UrlRequest& parent, const UrlRequests& urls, UrlInfos& answers)
    {
        // Recorded before the failure check, so that a call made to fail still shows up among the
        // asked URLs and parents.
        const std::vector<std::string> asked = Ask(parent, urls);
        if (const oxa::result_t failure = Failure(call); failure != oxa::result::Ok) {
            return failure;
        }
        const Manner manner = CurrentManner();
        // Everything is built in a local list and swapped in at the end: a failure or an exception
        // on the way leaves the caller's list as it was.
        UrlInfos answered = call == UrlInfoCall::GetUrlsInfo ? LookUp(asked, manner) : FromCache(asked);
        MakeWrong(manner.wrong, answered);
        answers.swap(answered);
        return oxa::result::Ok;
    }

    // Queues a lookup and returns without answering it. The count goes up before the failure
    // check, so a start that is made to fail is counted too.
    oxa::result_t Start(const UrlRequest& parent, const UrlRequests& urls, IUrlInfoAsyncCallback* callback)
    {
        m_lookups.fetch_add(1, std::memory_order_relaxed);
        std::vector<std::string> asked = Ask(parent, urls);
        if (const oxa::result_t failure = Failure(UrlInfoCall::GetUrlsInfoAsync); failure != oxa::result::Ok) {
            return failure;
        }
        {
            // The check for stopping and the push share one lock with Stop, which sets the flag
            // and empties the queue together. Otherwise a lookup could slip in after the queue was
            // handed over and never be released by the owner.
            const std::lock_guard lock(m_mutex);
            // Nobody is left to answer.
            if (m_stopping) {
                return oxa::result::InvalidState;
            }
            // The time is taken under the lock, so start times never decrease along the queue and
            // the front lookup is the first to fall due. The tag is read here because it belongs
            // to the calling thread; the worker has its own.
            m_waiting.push_back(
                {oxa::objptr_t<IUrlInfoAsyncCallback>(callback), std::move(asked), Clock::now(), g_lookupTag});
        }
        // Wakes all, since threads waiting for answers sleep on the same condition variable:
        // waking just one could pick such a thread and leave the worker asleep.
        m_changed.notify_all();
        return oxa::result::Ok;
    }

    // Takes the first waiting lookup with this callback; if the same callback was started twice,
    // the second one stays. A callback that is not in the queue, for instance because its answer
    // is in progress, gives Ok too and is not counted.
    oxa::result_t Cancel(IUrlInfoAsyncCallback* callback)
    {
        if (const oxa::result_t failure = Failure(UrlInfoCall::Cancel); failure != oxa::result::Ok) {
            return failure;
        }
        // Released after the lock: the callback may go with it.
        oxa::objptr_t<IUrlInfoAsyncCallback> taken;
        {
            const std::lock_guard lock(m_mutex);
            const auto found = std::find_if(m_waiting.begin(), m_waiting.end(), [callback](const Lookup& lookup) {
                return lookup.callback.Get() == callback;
            });
            if (found == m_waiting.end()) {
                return oxa::result::Ok;
            }
            taken = std::move(found->callback);
            m_waiting.erase(found);
            ++m_cancelled;
        }
        // The queue may now be empty, which frees waiting threads, or have a new front with
        // another due time.
        m_changed.notify_all();
        return oxa::result::Ok;
    }

    // The worker's loop: answers the lookups in order as they fall due, until Stop.
    void AnswerUntilStopped()
    {
        // Held throughout the loop except while waiting and while an answer is delivered.
        std::unique_lock lock(m_mutex);
        while (true) {
            m_changed.wait(lock, [&] { return m_stopping || (!m_held && !m_waiting.empty()); });
            if (m_stopping) {
                return;
            }
            // The delay counts as it stands now, so that a shorter one frees a lookup at once.
            const Clock::time_point due = m_waiting.front().started + m_delay;
            if (Clock::now() < due) {
                // Any change ends this wait early, and the loop then starts over, as the front
                // lookup may be cancelled, held or due sooner. With a delay of 500 ms, a lookup
                // 200 ms old still waits; when the delay drops to 100 ms, it is due at once.
                m_changed.wait_until(lock, due);
                continue;
            }
            // Leaving the queue and being marked as in progress happen under one lock, so a
            // waiting thread never sees the lookup in neither place. From here on Cancel cannot
            // find it.
            Lookup lookup = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_answering = true;
            m_answeringTag = lookup.tag;
            const Manner manner = m_manner;

            lock.unlock();
            Deliver(lookup, manner);
            // Released while unlocked, since the callback's destruction may run code that calls
            // the service, and before the lookup counts as finished, so that whoever waited finds
            // this reference gone.
            lookup.callback.Reset();
            lock.lock();

            m_answering = false;
            m_changed.notify_all();
        }
    }

    // Ends the worker's loop once the answer in progress is given; hands over the lookups still
    // waiting, to be released unanswered.
    std::deque<Lookup> Stop()
    {
        std::deque<Lookup> left;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            // Swapped out rather than cleared, so that no callback is released under the lock.
            left.swap(m_waiting);
        }
        m_changed.notify_all();
        return left;
    }

    // Needs neither the lock nor a wake-up: the code is read when a call or an answer gets to it.
    // A code for AsyncAnswer therefore also reaches lookups that are already waiting.
    void Fail(UrlInfoCall call, oxa::result_t code) noexcept
    {
        m_failures.at(IndexOf(call)) = code;
    }
    void Hold(bool held)
    {
        Change([&] { m_held = held; });
    }
    void Delay(std::uint32_t milliseconds)
    {
        // The wake-up makes the worker work out the due time again.
        Change([&] { m_delay = std::chrono::milliseconds(milliseconds); });
    }
    void AnswerWrongly(WrongAnswer wrong)
    {
        Change([&] { m_manner.wrong = wrong; });
    }
    void Cache(bool enabled)
    {
        Change([&] { m_manner.cached = enabled; });
    }
    void Drop(bool dropped)
    {
        Change([&] { m_manner.dropped = dropped; });
    }

    // Must not be called from inside a callback: the answer in progress ends when that callback
    // returns, so the wait would never end.
    void WaitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waiting.empty() && !m_answering; });
    }
    void WaitUntilAnswered(std::uint64_t tag)
    {
        const auto ofTag = [tag](const Lookup& lookup) { return lookup.tag == tag; };
        std::unique_lock lock(m_mutex);
        // The tag of the last answer stays behind once it is done, so it counts only while an
        // answer is in progress.
        m_changed.wait(lock, [&] {
            return m_held ||
                   ((!m_answering || m_answeringTag != tag) && std::none_of(m_waiting.begin(), m_waiting.end(), ofTag));
        });
    }
    std::size_t Pending() const
    {
        const std::lock_guard lock(m_mutex);
        // A lookup being answered has left the queue and is added here: two waiting and one in
        // progress make 3.
        return m_waiting.size() + (m_answering ? 1 : 0);
    }
    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
        m_askedParents.Keep(keep);
        m_askedTimeouts.Keep(keep);
    }
    std::vector<std::string> AskedUrls() const
    {
        return m_asked.All();
    }
    std::vector<std::string> AskedParents() const
    {
        return m_askedParents.All();
    }
    // Called for GetUrlsInfo alone, so cache lookups do not raise the count. It comes before
    // Answer and its failure check.
    void AskTimeout(std::uint32_t timeoutMs)
    {
        m_lookups.fetch_add(1, std::memory_order_relaxed);
        m_askedTimeouts.Add(timeoutMs);
    }
    std::vector<std::uint32_t> AskedTimeouts() const
    {
        return m_askedTimeouts.All();
    }
    std::size_t Lookups() const noexcept
    {
        return m_lookups.load(std::memory_order_relaxed);
    }
    std::size_t Cancelled() const
    {
        const std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

private:
    oxa::result_t Failure(UrlInfoCall call) const noexcept
    {
        return m_failures.at(IndexOf(call)).load();
    }

    Manner CurrentManner() const
    {
        const std::lock_guard lock(m_mutex);
        return m_manner;
    }

    // Runs `edit` under the lock and wakes everyone after it. `edit` must not call a method that
    // takes the lock, which is not recursive.
    template <class Edit>
    void Change(Edit edit)
    {
        {
            const std::lock_guard lock(m_mutex);
            edit();
        }
        m_changed.notify_all();
    }

    // The URL texts of `urls`, recorded as asked with the text of `parent`.
    std::vector<std::string> Ask(const UrlRequest& parent, const UrlRequests& urls)
    {
        // Copies, because an asynchronous lookup outlives the arguments of the call that started
        // it.
        std::vector<std::string> asked;
        asked.reserve(urls.size());
        for (const UrlRequest& request : urls) {
            asked.emplace_back(request.url.view());
        }
        for (const std::string& url : asked) {
            m_asked.Add(url);
        }
        m_askedParents.Add(std::string(parent.url.view()));
        return asked;
    }

    UrlInfo TableAnswer(std::string_view url) const
    {
        UrlInfo answer;
        const std::string_view host = HostOfUrl(url);
        const auto found = std::find_if(m_table.begin(), m_table.end(), [host](const UrlInfoEntry& entry) {
            return EqualIgnoringAsciiCase(entry.host, host);
        });
        if (found == m_table.end()) {
            return answer;
        }
        answer.verdict = found->verdict;
        answer.categories.append(found->categories.begin(), found->categories.end());
        answer.fishing = found->phishing ? 1 : 0;
        answer.malware = found->malware ? 1 : 0;
        return answer;
    }

    // The cloud's answers for `urls`, kept in the cache first when `manner` says so.
    UrlInfos LookUp(const std::vector<std::string>& urls, const Manner& manner)
    {
        UrlInfos answers;
        answers.reserve(static_cast<UrlInfos::size_type>(urls.size()));
        for (const std::string& url : urls) {
            answers.push_back(TableAnswer(url));
        }
        // The table never changes and is read without the lock; just the cache needs it. Entries
        // go by the full URL, so two pages of one host are kept separately.
        if (manner.cached) {
            const std::lock_guard lock(m_mutex);
            for (std::size_t index = 0; index < urls.size(); ++index) {
                m_cache.insert_or_assign(urls[index], answers[static_cast<UrlInfos::size_type>(index)]);
            }
        }
        return answers;
    }

    // Gives one item per URL in the order asked, marking the misses, so that answers match URLs by
    // position. The URL must match byte for byte, letter case included.
    UrlInfos FromCache(const std::vector<std::string>& urls) const
    {
        UrlInfos answers;
        answers.reserve(static_cast<UrlInfos::size_type>(urls.size()));
        const std::lock_guard lock(m_mutex);
        for (const std::string& url : urls) {
            if (const auto kept = m_cache.find(url); kept != m_cache.end()) {
                answers.push_back(kept->second);
            } else {
                UrlInfo missing;
                missing.pnxError = NoAnswer;
                answers.push_back(std::move(missing));
            }
        }
        return answers;
    }

    // Answers `lookup` on the worker, with no lock held: the callback may call the service again.
    void Deliver(const Lookup& lookup, const Manner& manner)
    {
        // Comes before everything else: a dropped lookup neither fills the cache nor reports a
        // failure. The worker releases its callback afterwards.
        if (manner.dropped) {
            return;
        }
        UrlInfos answers;
        oxa::result_t result = Failure(UrlInfoCall::AsyncAnswer);
        if (result == oxa::result::Ok) {
            // Memory that runs out reaches the callback as a failed lookup.
            result = oxa::AtBoundarySilently([&] {
                answers = LookUp(lookup.urls, manner);
                MakeWrong(manner.wrong, answers);
            });
        }
        // The lookup is over whatever the callback returns.
        static_cast<void>(lookup.callback->HandleResult(result, answers));
    }

    const UrlInfoTable m_table;
    // Atomic, so that reading a failure code takes no lock.
    std::array<std::atomic<oxa::result_t>, Calls> m_failures{};

    // Guards the members below except the three records and the lookup count, which are used
    // without it. Mutable, as const readers lock it too.
    mutable std::mutex m_mutex;
    // Signals a new lookup, a changed knob, the end of an answer, a cancel and Stop.
    std::condition_variable m_changed;
    std::deque<Lookup> m_waiting;
    bool m_answering = false;
    std::uint64_t m_answeringTag = 0;
    bool m_stopping = false;
    bool m_held = false;
    std::chrono::milliseconds m_delay{0};
    Manner m_manner;
    // Entries are replaced but not removed, so turning the cache off leaves earlier answers to be
    // found.
    std::map<std::string, UrlInfo> m_cache;
    KeptRecords<std::string> m_asked;
    KeptRecords<std::string> m_askedParents;
    KeptRecords<std::uint32_t> m_askedTimeouts;
    std::atomic<std::size_t> m_lookups{0};
    std::size_t m_cancelled = 0;
};

using SharedCloud = std::shared_ptr<Cloud>;

// Each method checks its pointer first, then any injected fault, if it has one, and only then
// reaches the cloud. With its own share of the cloud, the object still gives synchronous answers
// after the owner is gone, while a new asynchronous lookup gets InvalidState.
class UrlInfoServiceObject : public pnx::qmr4urls::IUrlInfoService,
                             public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pnx::qmr4urls::IUrlInfoService>;

    explicit UrlInfoServiceObject(SharedCloud cloud) : m_cloud(std::move(cloud))
    {}

    oxa::result_t GetUrlsInfo(const UrlRequest& parent, const UrlRequests& urls, std::uint32_t timeoutMs,
                              UrlInfos* answers) noexcept override
    {
        if (answers == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] {
            // The time-out is recorded and has no other effect: the answer comes straight from the
            // table, whatever Hold and Delay say.
            m_cloud->AskTimeout(timeoutMs);
            return m_cloud->Answer(UrlInfoCall::GetUrlsInfo, parent, urls, *answers);
        });
    }
    oxa::result_t GetUrlsInfoFromCache(const UrlRequest& parent, const UrlRequests& urls,
                                       UrlInfos* answers) noexcept override
    {
        if (answers == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently(
            [&] { return m_cloud->Answer(UrlInfoCall::GetUrlsInfoFromCache, parent, urls, *answers); });
    }
    oxa::result_t GetUrlsInfoAsync(const UrlRequest& parent, const UrlRequests& urls,
                                   IUrlInfoAsyncCallback* callback) noexcept override
    {
        if (callback == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] { return m_cloud->Start(parent, urls, callback); });
    }
    // Asks for no injected fault, unlike the other calls; Fail can still make it fail.
    oxa::result_t Cancel(IUrlInfoAsyncCallback* callback) noexcept override
    {
        if (callback == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] { return m_cloud->Cancel(callback); });
    }

private:
    const SharedCloud m_cloud;
};

} // namespace

// The service's owner: the service object, which the module may hold beyond it, and the worker.
class UrlInfoState
{
public:
    // The worker comes last, once the cloud exists, and takes its own share of it, which the
    // detached case in the destructor relies on.
    explicit UrlInfoState(UrlInfoTable table)
        : m_cloud(std::make_shared<Cloud>(std::move(table))),
          m_service(oxa::CreateObject<pnx::qmr4urls::IUrlInfoService, UrlInfoServiceObject>(nullptr, m_cloud)),
          m_worker([cloud = m_cloud] { cloud->AnswerUntilStopped(); })
    {}
    UrlInfoState(const UrlInfoState&) = delete;
    UrlInfoState& operator=(const UrlInfoState&) = delete;

    ~UrlInfoState()
    {
        // Released once the worker is done, with no lock held.
        const std::deque<Lookup> left = m_cloud->Stop();
        // Gone from inside a callback: the worker ends by itself once that callback returns.
        if (m_worker.get_id() == std::this_thread::get_id()) {
            // A thread cannot join itself. The loop runs on with its own share of the cloud, sees
            // the stop flag and ends.
            m_worker.detach();
            return;
        }
        // Waits for the answer in progress, its callback included.
        m_worker.join();
    }

    Cloud& Core() const noexcept
    {
        return *m_cloud;
    }
    // Lent, not handed over: the pointer is sure to be valid while this state lives.
    pnx::qmr4urls::IUrlInfoService* Service() const noexcept
    {
        return m_service.Get();
    }

private:
    const SharedCloud m_cloud;
    const oxa::objptr_t<pnx::qmr4urls::IUrlInfoService> m_service;
    // Declared last, because members are initialized in the order of their declaration and the
    // thread starts at once.
    std::thread m_worker;
};

// Saves the thread's tag before replacing it. With 7 outside and 9 inside, lookups carry 9, then 7
// again, then 0. Tags must end on their own thread, in reverse order.
LookupTag::LookupTag(std::uint64_t tag) noexcept : m_outer(g_lookupTag)
{
    g_lookupTag = tag;
}

LookupTag::~LookupTag()
{
    g_lookupTag = m_outer;
}

UrlInfoService::UrlInfoService(UrlInfoTable table) : m_state(std::make_shared<UrlInfoState>(std::move(table)))
{}

// Releases the state, whose destructor stops the worker.
UrlInfoService::~UrlInfoService() = default;

std::unique_ptr<UrlInfoService> UrlInfoService::Offer(const std::filesystem::path& dataFolder, ServiceLocator& locator)
{
    // Loaded first, so that a configuration that throws leaves the locator untouched. The caller
    // must keep the returned service, since the worker stops with it.
    auto service = std::make_unique<UrlInfoService>(LoadHostConfig(dataFolder / HostConfigFileName).cloud);
    service->PublishIn(locator);
    return service;
}

pnx::qmr4urls::IUrlInfoService* UrlInfoService::Service() const noexcept
{
    return m_state->Service();
}

void UrlInfoService::PublishIn(ServiceLocator& locator) const
{
    locator.Publish<pnx::qmr4urls::IUrlInfoService>(m_state->Service());
}

void UrlInfoService::Fail(UrlInfoCall call, oxa::result_t code)
{
    m_state->Core().Fail(call, code);
}

void UrlInfoService::Hold(bool held)
{
    m_state->Core().Hold(held);
}

void UrlInfoService::Delay(std::uint32_t milliseconds)
{
    m_state->Core().Delay(milliseconds);
}

void UrlInfoService::AnswerWrongly(WrongAnswer wrong)
{
    m_state->Core().AnswerWrongly(wrong);
}

void UrlInfoService::Cache(bool enabled)
{
    m_state->Core().Cache(enabled);
}

// Read when a lookup's turn comes, so it covers lookups already waiting; dropped ones still sit
// out Hold and Delay.
void UrlInfoService::Drop(bool dropped)
{
    m_state->Core().Drop(dropped);
}

void UrlInfoService::WaitUntilIdle() const
{
    m_state->Core().WaitUntilIdle();
}

void UrlInfoService::WaitUntilAnswered(std::uint64_t tag) const
{
    m_state->Core().WaitUntilAnswered(tag);
}

std::size_t UrlInfoService::Pending() const
{
    return m_state->Core().Pending();
}

void UrlInfoService::KeepRecords(bool keep) noexcept
{
    m_state->Core().KeepRecords(keep);
}

std::size_t UrlInfoService::Lookups() const noexcept
{
    return m_state->Core().Lookups();
}

std::vector<std::string> UrlInfoService::AskedUrls() const
{
    return m_state->Core().AskedUrls();
}

std::vector<std::string> UrlInfoService::AskedParents() const
{
    return m_state->Core().AskedParents();
}

std::vector<std::uint32_t> UrlInfoService::AskedTimeouts() const
{
    return m_state->Core().AskedTimeouts();
}

// Lookups released because the service stopped are not counted here.
std::size_t UrlInfoService::Cancelled() const
{
    return m_state->Core().Cancelled();
}

} // namespace wz::host
