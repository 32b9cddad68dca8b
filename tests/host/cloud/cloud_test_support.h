// What the tests of the host's cloud share: a table, answers in a form that compares and prints,
// and an asynchronous callback that records what it hears.
#pragma once

#include "host/host_object.h"
#include "host/url_info_service.h"
#include "pnx/qmr4urls/url_info_service.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace wz::tests {

namespace verdict = pnx::qmr4urls::verdict;

// Both the table's adware row and Adware() use this constant, so the category served and the
// category expected cannot drift apart.
inline constexpr std::uint16_t AdwareCategory = 112;

inline host::UrlInfoTable CloudTable()
{
    // The two flags in each row are fishing, then malware. The first row ends in false, true and
    // must come back as Malware, with fishing 0 and malware 1. A changed row needs the same change
    // in the constant that expects it.
    return {
        {"malware.example.com", verdict::Bad, {}, false, true},
        {"phishing.example.com", verdict::Bad, {}, true, false},
        {"adware.example.com", verdict::Unknown, {AdwareCategory, 7}, false, false},
        {"www.example.org", verdict::Good, {}, false, false},
    };
}

// One answer item, as the module reads it.
struct Answer
{
    // The defaults make a plain Answer equal to Unknown: verdict Unknown, no categories and no
    // error. NotCached differs from that in pnxError alone, so the comparison has to include that
    // field.
    std::uint8_t verdict = verdict::Unknown;
    std::vector<std::uint16_t> categories;
    std::uint8_t fishing = 0;
    std::uint8_t malware = 0;
    std::uint8_t pnxError = 0;

    friend bool operator==(const Answer&, const Answer&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Answer& answer)
    {
        // An std::uint8_t would go to the stream as a character, so each one is widened to int and
        // a verdict prints as a number.
        out << "{verdict " << int{answer.verdict} << ", categories";
        for (const std::uint16_t category : answer.categories) {
            out << ' ' << category;
        }
        return out << ", fishing " << int{answer.fishing} << ", malware " << int{answer.malware} << ", pnxError "
                   << int{answer.pnxError} << '}';
    }
};

inline const Answer Malware{verdict::Bad, {}, 0, 1, 0};
inline const Answer Phishing{verdict::Bad, {}, 1, 0, 0};
// Made on use: its categories take memory.
inline Answer Adware()
{
    return {verdict::Unknown, {AdwareCategory, 7}, 0, 0, 0};
}
inline const Answer Good{verdict::Good, {}, 0, 0, 0};
inline const Answer Unknown{};
// What the cache says of a URL it holds nothing for.
inline const Answer NotCached{verdict::Unknown, {}, 0, 0, 1};

// Copies every field the tests compare into vectors of its own, so the result stays valid after
// the module's list is replaced or destroyed. Order and length are kept.
inline std::vector<Answer> AnswersOf(const pnx::qmr4urls::UrlInfos& infos)
{
    std::vector<Answer> answers;
    for (const pnx::qmr4urls::UrlInfo& info : infos) {
        answers.push_back({info.verdict, std::vector<std::uint16_t>(info.categories.begin(), info.categories.end()),
                           info.fishing, info.malware, info.pnxError});
    }
    return answers;
}

inline pnx::qmr4urls::UrlRequests Requests(std::initializer_list<std::string_view> urls)
{
    pnx::qmr4urls::UrlRequests requests;
    for (const std::string_view url : urls) {
        requests.push_back({oxa::string8_t(url), {}});
    }
    return requests;
}

inline const pnx::qmr4urls::UrlRequest NoParent{};

struct Heard
{
    oxa::result_t result = 0;
    std::vector<Answer> answers;
    std::thread::id thread;
};

// Records every HandleResult; a hook runs inside it, after the record.
class Callback final : public host::HostObject<pnx::qmr4urls::IUrlInfoAsyncCallback>
{
public:
    // The hook is copied under the lock and run after the lock is released. A hook may therefore
    // call HeardSoFar or OnAnswer on this same object, which would deadlock on m_mutex otherwise.
    // The method is noexcept, so an exception leaving the hook ends the process.
    oxa::result_t HandleResult(oxa::result_t result, const pnx::qmr4urls::UrlInfos& answers) noexcept override
    {
        std::function<void()> hook;
        {
            const std::lock_guard lock(m_mutex);
            // With a failed result the passed answers are not read, and an empty list is recorded.
            m_heard.push_back({result, oxa::Succeeded(result) ? AnswersOf(answers) : std::vector<Answer>(),
                               std::this_thread::get_id()});
            hook = m_hook;
        }
        if (hook) {
            hook();
        }
        return oxa::result::Ok;
    }

    // Set the hook before the lookup starts: the answer comes on another thread and uses whatever
    // hook is stored at that moment.
    void OnAnswer(std::function<void()> hook)
    {
        const std::lock_guard lock(m_mutex);
        m_hook = std::move(hook);
    }
    // Returns a copy taken under the lock, so a test can index it while further answers arrive.
    std::vector<Heard> HeardSoFar() const
    {
        const std::lock_guard lock(m_mutex);
        return m_heard;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Heard> m_heard;
    std::function<void()> m_hook;
};

} // namespace wz::tests
