// The white list of the anti-phishing filter tests: one entry per URL, its bytes as they are given.
// Contains can be told to answer a code for every URL instead of looking, and Add to fail; the
// fakes of the filters' test hosts read the entries their own way. Any thread.
#pragma once

#include "host/host_object.h"
#include "internal/oxa/boundary.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/anti_phishing/temporary_white_urls.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace wz::tests {

class WhiteListFake : public host::HostObject<wz::anti_phishing::ITemporaryWhiteUrls>
{
public:
    using Entry = wz::anti_phishing::TemporaryWhiteUrlEntry;

    oxa::result_t Contains(const oxa::string8_t& url, Entry* entry) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_mutex);
            if (m_containsAnswer != oxa::result::Ok) {
                return m_containsAnswer;
            }
            const auto found = m_urls.find(std::string(url.view()));
            if (found == m_urls.end()) {
                return oxa::result::NotFound;
            }
            *entry = found->second;
            return oxa::result::Ok;
        });
    }
    oxa::result_t Add(const oxa::string8_t& url, const Entry& entry) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_mutex);
            if (oxa::Failed(m_addFailure)) {
                return m_addFailure;
            }
            m_urls[std::string(url.view())] = entry;
            return oxa::result::Ok;
        });
    }

    // What Contains answers for every URL instead of looking, and what Add fails with; 0 works.
    void Answer(oxa::result_t contains, oxa::result_t addFailure)
    {
        const std::lock_guard lock(m_mutex);
        m_containsAnswer = contains;
        m_addFailure = addFailure;
    }
    void Set(const std::string& url, Entry entry)
    {
        const std::lock_guard lock(m_mutex);
        m_urls[url] = std::move(entry);
    }
    std::optional<Entry> Find(const std::string& url) const
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_urls.find(url);
        return found == m_urls.end() ? std::nullopt : std::optional(found->second);
    }
    std::map<std::string, Entry> Entries() const
    {
        const std::lock_guard lock(m_mutex);
        return m_urls;
    }

protected:
    ~WhiteListFake() = default;

private:
    mutable std::mutex m_mutex;
    oxa::result_t m_containsAnswer = oxa::result::Ok;
    oxa::result_t m_addFailure = oxa::result::Ok;
    std::map<std::string, Entry> m_urls;
};

} // namespace wz::tests
