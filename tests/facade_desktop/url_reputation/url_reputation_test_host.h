// The host of the cloud analyzer tests: the stand-in host's core services, the statistics client's
// URL cache and cloud as fakes that answer from a table, notifiers that record the end they hear,
// and the three factories as the class table hands them out.
#pragma once

#include "facade_desktop/url_reputation/cloud_analyzer_factories.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "webnetstat/url_info_records.h"
#include "webnetstat/web_net_stat.h"
#include "wz/url_reputation/async_request.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wz::url_reputation {

// So that failed comparisons show the answers.
namespace reputation {
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Response.
// Verdict and threats come out as their numbers and isValid as 0 or 1, since the stream is not set
// to boolalpha.
inline void PrintTo(const Response& response, std::ostream* out)
{
    *out << "{verdict " << static_cast<std::uint32_t>(response.verdict) << ", threats";
    for (const ThreatType threat : response.threats) {
        *out << ' ' << static_cast<std::uint32_t>(threat);
    }
    *out << ", isValid " << response.isValid << '}';
}
} // namespace reputation

namespace wcc {
// The sentinel below, which has the one category 42 and is not valid, ends in "categories 42,
// isValid 0}".
inline void PrintTo(const Response& response, std::ostream* out)
{
    *out << "{status " << static_cast<std::uint32_t>(response.status) << ", categories";
    for (const std::uint32_t category : response.categories) {
        *out << ' ' << category;
    }
    *out << ", isValid " << response.isValid << '}';
}
} // namespace wcc

namespace aggregated_info {
inline void PrintTo(const Response& response, std::ostream* out)
{
    // Both calls name their namespace, and their texts follow each other with no separator:
    // "{verdict ...}{status ...}".
    reputation::PrintTo(response.reputation, out);
    wcc::PrintTo(response.wcc, out);
}
} // namespace aggregated_info

} // namespace wz::url_reputation

namespace wz::tests {

// An answer that no lookup gives: what a caller's record holds before a call that must leave it
// alone.
template <class Response>
Response Sentinel();

// Nothing in the parameters tells the specialisations apart, so a caller has to name the type, as
// the aggregated one below does.
template <>
inline url_reputation::reputation::Response Sentinel()
{
    // The verdict and a threat are filled in although isValid is false, so a call that clears the
    // record or writes only some of its fields still shows up in a comparison.
    return {url_reputation::reputation::Verdict::Good, {url_reputation::reputation::ThreatType::Phishing}, false};
}

template <>
inline url_reputation::wcc::Response Sentinel()
{
    return {url_reputation::wcc::Status::Categorized, {42}, false};
}

template <>
inline url_reputation::aggregated_info::Response Sentinel()
{
    // Built from the two sentinels above, so a change to either one carries over to the aggregated
    // record.
    return {Sentinel<url_reputation::reputation::Response>(), Sentinel<url_reputation::wcc::Response>()};
}

} // namespace wz::tests

namespace wz::tests {

// What the statistics client knows about a URL.
struct UrlEntry
{
    // Gives the entry for a URL without data: colour NoData, both flags false, no categories. The
    // cloud fake answers with it for URLs missing from its table.
    UrlEntry() = default;
    // Explicit, so a bare number does not turn into an entry by accident. UrlEntry(1, true) is
    // colour 1 with malware set, phishing clear and no categories.
    explicit UrlEntry(std::uint32_t rating, bool malware = false, bool phishing = false,
                      std::vector<std::uint32_t> categoryIds = {})
        : color(rating), isMalware(malware), isPhishing(phishing), categories(std::move(categoryIds))
    {}

    std::uint32_t color = webnetstat::rating_color::NoData;
    bool isMalware = false;
    bool isPhishing = false;
    std::vector<std::uint32_t> categories;
};

// Shared by both fakes, so the cache and the cloud describe the same entry with the same record.
inline webnetstat::WebNetStatURLInfo RecordOf(const std::string& url, const UrlEntry& entry)
{
    webnetstat::WebNetStatURLInfo record;
    record.url = oxa::string8_t(url);
    record.rate.color = entry.color;
    record.treats.isMalware = entry.isMalware;
    record.treats.isPhishing = entry.isPhishing;
    for (const std::uint32_t category : entry.categories) {
        record.category.categories.push_back(category);
    }
    return record;
}

template <class Record>
void Fill(oxa::SerObjHolder& holder, const Record& record)
{
    // Callers pass temporaries that are gone after the statement, so the holder must end up with a
    // copy and not a pointer to `record`. The descriptor is chosen from the static type of the
    // argument.
    holder.CopyFrom(&record, oxa::ser::DescriptorOf<Record>(), nullptr);
}

// The client's URL cache: answers from its table, or fails the URLs it is told to.
class FakeUrlCache final : public host::HostObject<webnetstat::IUrlReputation>
{
public:
    oxa::result_t GetUrlInfo(const oxa::string8_t& url, oxa::SerObjHolder* info) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        const std::string key(url.view());
        // Noted before the outcome is decided, so Asked also lists lookups that fail or find
        // nothing, and repeats a URL asked for twice.
        m_asked.push_back(key);
        // Failures are checked before the table: a URL given to both Add and Fail returns the
        // failure code, and `info` is left as the caller passed it.
        if (const auto failure = m_failures.find(key); failure != m_failures.end()) {
            return failure->second;
        }
        const auto found = m_entries.find(key);
        if (found == m_entries.end()) {
            // An unknown URL is a success with an empty holder. Without the Clear, a record from
            // an earlier call could pass for this URL's answer.
            info->Clear();
        } else if (m_wrongType) {
            Fill(*info, webnetstat::WebNetStatURLsResponse{});
        } else {
            Fill(*info, RecordOf(key, found->second));
        }
        return oxa::result::Ok;
    }

    void Add(const std::string& url, UrlEntry entry)
    {
        const std::lock_guard lock(m_mutex);
        m_entries[url] = std::move(entry);
    }
    // Removes the table entry only; a code set by Fail for the same URL stays in force. Forgetting
    // a URL that is not listed does nothing.
    void Forget(const std::string& url)
    {
        const std::lock_guard lock(m_mutex);
        m_entries.erase(url);
    }
    void Fail(const std::string& url, oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failures[url] = code;
    }
    // Known URLs come back as a record that is no URL answer.
    void AnswerWithWrongType()
    {
        const std::lock_guard lock(m_mutex);
        m_wrongType = true;
    }
    std::vector<std::string> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, UrlEntry> m_entries;
    std::map<std::string, oxa::result_t> m_failures;
    bool m_wrongType = false;
    std::vector<std::string> m_asked;
};

// A posted request copied into plain strings, so it can be compared and kept after the caller's
// record is gone.
struct PostedLookup
{
    std::string parentUrl;
    std::vector<std::string> urls;

    friend bool operator==(const PostedLookup&, const PostedLookup&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PostedLookup& lookup)
    {
        out << '{' << lookup.parentUrl << ':';
        for (const auto& url : lookup.urls) {
            out << ' ' << url;
        }
        return out << '}';
    }
};

// The client's cloud: answers each posted lookup from its table (a URL it does not list has no
// cloud data, colour 2), at once or, when held, when the test says; or fails the post. A held
// lookup can also get an answer of the test's own, or be let go unanswered. Cancel lets go of the
// lookup, as a client whose cancel stops the answer.
class FakeCloud final : public host::HostObject<webnetstat::IWebNetStat2>
{
public:
    oxa::result_t GetUrlsInfo(const oxa::SerObjHolder* /*request*/, oxa::SerObjHolder* /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Post(const oxa::SerObjHolder* record, webnetstat::IWebNetStatResponseNotify* notify) noexcept override
    {
        // The tests run from left to right: the pointers are checked before they are followed, and
        // the type ID before the cast below, which relies on it. A request refused here is not
        // listed in Posted.
        if (record == nullptr || record->Object() == nullptr ||
            record->Descriptor()->typeId != webnetstat::WebNetStatURLsRequest::TypeId || notify == nullptr) {
            return oxa::result::InvalidArgument;
        }
        const auto& request = *static_cast<const webnetstat::WebNetStatURLsRequest*>(record->Object());
        PostedLookup lookup{std::string(request.parentUrl.view()), {}};
        for (const auto& url : request.urls) {
            lookup.urls.emplace_back(url.view());
        }

        std::unique_lock lock(m_mutex);
        // Recorded before the failure check, so Posted also shows the posts that FailPosts turned
        // away.
        m_posted.push_back(lookup);
        // Takes precedence over Hold: a failing post is neither held nor answered, and its
        // notifier hears nothing.
        if (oxa::Failed(m_postFailure)) {
            return m_postFailure;
        }
        if (m_hold) {
            m_pending.push_back({oxa::objptr_t<webnetstat::IWebNetStatResponseNotify>(notify), lookup});
            m_changed.notify_all();
            return oxa::result::Ok;
        }
        oxa::SerObjHolder answer;
        // AnswerTo reads the table, so the answer is made up while the lock is still held.
        Fill(answer, AnswerTo(lookup));
        // The receiver may call back into this object, for instance to Cancel or to post again.
        // The mutex is not recursive, so it has to be free by then.
        lock.unlock();
        // Runs on the posting thread before Post returns, so the caller gets its answer while
        // still inside its own call.
        notify->OnResponse(&answer);
        return oxa::result::Ok;
    }
    oxa::result_t GetUrlsInfoFromCache(const oxa::SerObjHolder* /*request*/,
                                       oxa::SerObjHolder* /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Cancel(webnetstat::IWebNetStatResponseNotify* notify) noexcept override
    {
        // Declared before the lock so that it is destroyed after it. Letting go of the notifier
        // may run its last release, and whatever that calls must not find the mutex held.
        std::optional<HeldLookup> cancelled;
        const std::lock_guard lock(m_mutex);
        // Counts each call, including one for a lookup that was already answered or never held;
        // those return Ok as well.
        ++m_cancels;
        // Matches by the notifier's address and removes the first match only. Were one notifier
        // posted twice, a single Cancel would drop the older lookup and leave the other.
        const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                        [&](const HeldLookup& pending) { return pending.notify.Get() == notify; });
        if (found != m_pending.end()) {
            cancelled = std::move(*found);
            m_pending.erase(found);
        }
        return oxa::result::Ok;
    }

    void Add(const std::string& url, UrlEntry entry)
    {
        const std::lock_guard lock(m_mutex);
        m_entries[url] = std::move(entry);
    }
    // Affects later posts only. Hold(false) does not release what is already held; that still
    // needs an answer, a drop or a Cancel.
    void Hold(bool hold)
    {
        const std::lock_guard lock(m_mutex);
        m_hold = hold;
    }
    // Stays in force for every later post until a code that is no failure, such as Ok, is set.
    void FailPosts(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_postFailure = code;
    }
    // Has no time limit, so the posts must come from another thread or have been made already.
    // More than `count` held lookups also satisfy it.
    void WaitForPending(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_pending.size() >= count; });
    }
    // Answers the oldest held lookup from the table, and lets it go; false when none is held.
    bool AnswerOldest()
    {
        // Taken out of the queue before it is answered, so a Cancel made from within OnResponse no
        // longer finds it.
        auto pending = TakeOldest();
        if (!pending) {
            return false;
        }
        oxa::SerObjHolder answer;
        {
            const std::lock_guard lock(m_mutex);
            // Reads the table as it is now, not as it was at the post: an entry added while the
            // lookup was held is part of the answer.
            Fill(answer, AnswerTo(pending->lookup));
        }
        pending->notify->OnResponse(&answer);
        return true;
    }
    // Answers the oldest held lookup with `answer`, and lets it go.
    void AnswerOldestWith(const oxa::SerObjHolder& answer)
    {
        if (auto pending = TakeOldest()) {
            pending->notify->OnResponse(&answer);
        }
    }
    // Lets go of the oldest held lookup unanswered.
    void DropOldest()
    {
        // The returned lookup dies at the end of this statement, when TakeOldest has already
        // unlocked, so its notifier is released outside the mutex.
        TakeOldest();
    }

    std::vector<PostedLookup> Posted() const
    {
        const std::lock_guard lock(m_mutex);
        return m_posted;
    }
    std::size_t Pending() const
    {
        const std::lock_guard lock(m_mutex);
        return m_pending.size();
    }
    std::uint32_t Cancels() const
    {
        const std::lock_guard lock(m_mutex);
        return m_cancels;
    }

private:
    struct HeldLookup
    {
        // Keeps the notifier alive while the lookup is held.
        oxa::objptr_t<webnetstat::IWebNetStatResponseNotify> notify;
        PostedLookup lookup;
    };

    // The caller must hold m_mutex. Gives one item for each URL, in the order asked and with
    // duplicates kept: asked for a and b with only a listed as colour 1, it returns a with colour
    // 1, then b with NoData.
    webnetstat::WebNetStatURLsResponse AnswerTo(const PostedLookup& lookup) const
    {
        webnetstat::WebNetStatURLsResponse answer;
        for (const auto& url : lookup.urls) {
            const auto found = m_entries.find(url);
            answer.items.push_back(RecordOf(url, found == m_entries.end() ? UrlEntry{} : found->second));
        }
        return answer;
    }
    std::optional<HeldLookup> TakeOldest()
    {
        const std::lock_guard lock(m_mutex);
        if (m_pending.empty()) {
            return std::nullopt;
        }
        HeldLookup oldest = std::move(m_pending.front());
        m_pending.pop_front();
        return oldest;
    }

    mutable std::mutex m_mutex;
    // Signalled only when a lookup is added to m_pending, which is enough because WaitForPending
    // waits for growth alone.
    std::condition_variable m_changed;
    std::map<std::string, UrlEntry> m_entries;
    bool m_hold = false;
    oxa::result_t m_postFailure = oxa::result::Ok;
    std::vector<PostedLookup> m_posted;
    // In the order of the posts, oldest in front. Cancel may take one from the middle.
    std::deque<HeldLookup> m_pending;
    std::uint32_t m_cancels = 0;
};

enum class End : std::uint8_t
{
    Response,
    BatchResponse,
    Cancelled,
    Failed,
};

template <class Response>
struct Heard
{
    End end;
    std::vector<Response> responses;
    // Differs from Ok only for an end that carries a failure code.
    oxa::result_t code = oxa::result::Ok;
    // Evaluated where the record is built, inside the notifier's callback, so it names the thread
    // that delivered the end.
    std::thread::id thread = std::this_thread::get_id();
};

// A caller's notifier: records each end it hears and answers `answer`.
template <class Service>
class RecordingNotifier final : public host::HostObject<typename Service::Interfaces::IResponseNotifier>
{
public:
    using Response = typename Service::Response;

    oxa::result_t OnResponseReceived(const Response& response) noexcept override
    {
        return Record({End::Response, {response}});
    }
    oxa::result_t OnBatchResponseReceived(const oxa::types::vector_t<Response>& responses) noexcept override
    {
        return Record({End::BatchResponse, {responses.begin(), responses.end()}});
    }
    oxa::result_t OnRequestCancelled() noexcept override
    {
        return Record({End::Cancelled, {}});
    }
    oxa::result_t OnRequestFailed(oxa::result_t code) noexcept override
    {
        return Record({End::Failed, {}, code});
    }

    // Sets what the later callbacks return. The end is recorded whatever the answer is, so a
    // notifier that returns a failure still shows what it heard.
    void Answer(oxa::result_t answer)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = answer;
    }
    std::vector<Heard<Response>> Ends() const
    {
        const std::lock_guard lock(m_mutex);
        return m_heard;
    }

private:
    oxa::result_t Record(Heard<Response> heard)
    {
        const std::lock_guard lock(m_mutex);
        m_heard.push_back(std::move(heard));
        return m_answer;
    }

    mutable std::mutex m_mutex;
    std::vector<Heard<Response>> m_heard;
    oxa::result_t m_answer = oxa::result::Ok;
};

// A mode outside the enumeration, which uses neither side.
inline constexpr url_reputation::AnalyzerMode NeitherSide{3};

// The three services, as the tests name them.
struct ReputationService
{
    using Interfaces = url_reputation::reputation::Interfaces;
    using Response = url_reputation::reputation::Response;
    static constexpr oxa::clsid_t ClassId = url_reputation::reputation::CloudAnalyzerFactoryClassId;
};
struct WccService
{
    using Interfaces = url_reputation::wcc::Interfaces;
    using Response = url_reputation::wcc::Response;
    static constexpr oxa::clsid_t ClassId = url_reputation::wcc::CloudAnalyzerFactoryClassId;
};
struct AggregatedInfoService
{
    using Interfaces = url_reputation::aggregated_info::Interfaces;
    using Response = url_reputation::aggregated_info::Response;
    static constexpr oxa::clsid_t ClassId = url_reputation::aggregated_info::CloudAnalyzerFactoryClassId;
};

class UrlReputationHost
{
public:
    UrlReputationHost()
    {
        // All members exist by now, so the fakes can be published; the locator's references are
        // the ones that the fixture's destructor expects.
        core.locator.Publish<webnetstat::IUrlReputation>(&cache);
        core.locator.Publish<webnetstat::IWebNetStat2>(&cloud);
    }

    // A new factory of `Service`, made by class ID as the module's class table makes it.
    template <class Service>
    oxa::objptr_t<typename Service::Interfaces::ICloudAnalyzerFactory> Factory()
    {
        using IFactory = typename Service::Interfaces::ICloudAnalyzerFactory;
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(url_reputation::GetObjectFactory(&core.locator, Service::ClassId, classFactory.Receive()),
                  oxa::result::Ok);
        oxa::objptr_t<IFactory> factory;
        // EXPECT_EQ does not stop the test, so a failed class lookup must not be dereferenced
        // here. The result is then an empty pointer.
        if (classFactory) {
            EXPECT_EQ(classFactory->CreateInstance(&core.locator, IFactory::Iid, factory.ReceiveObject()),
                      oxa::result::Ok);
        }
        return factory;
    }

    template <class Service>
    oxa::objptr_t<typename Service::Interfaces::ICloudAnalyzer> Analyzer(url_reputation::AnalyzerMode mode)
    {
        oxa::objptr_t<typename Service::Interfaces::ICloudAnalyzer> analyzer;
        // The factory is a temporary and is let go within this statement, so each analyzer is used
        // without the test holding its factory.
        EXPECT_EQ(Factory<Service>()->CreateAnalyzer(mode, analyzer.Receive()), oxa::result::Ok);
        return analyzer;
    }

    template <class Service>
    oxa::objptr_t<typename Service::Interfaces::ICloudAnalyzerAsync> AsyncAnalyzer(url_reputation::AnalyzerMode mode)
    {
        oxa::objptr_t<typename Service::Interfaces::ICloudAnalyzerAsync> analyzer;
        EXPECT_EQ(Factory<Service>()->CreateAsyncAnalyzer(mode, analyzer.Receive()), oxa::result::Ok);
        return analyzer;
    }

    std::vector<std::string> TracesAt(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& record : core.tracer.Records()) {
            // Matches the level exactly; records of other levels, higher or lower, are left out.
            if (record.level == level) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    // Published in the locator, so declared before it.
    FakeUrlCache cache;
    FakeCloud cloud;
    host::CoreServices core;
};

// Every test ends with nothing of the module left alive or allocated, and no lookup held.
class UrlReputationTest : public ::testing::Test
{
protected:
    // The locator holds each service published in it.
    static constexpr std::int32_t LocatorReference = 1;

    // Runs after the test body and the members of a derived fixture are gone but before m_host is,
    // so the locator still holds its one reference to each fake. An analyzer, request or notifier
    // kept too long shows up in these counts.
    ~UrlReputationTest() override
    {
        EXPECT_EQ(m_host.cloud.Pending(), 0U);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.core.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host.cache.References(), LocatorReference);
        EXPECT_EQ(m_host.cloud.References(), LocatorReference);
    }

    // Declared before m_host, so the count is taken before the host is built. Swapping the two
    // would add any module objects that the host creates to the baseline.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    UrlReputationHost m_host;
};

} // namespace wz::tests
