// The database component of the anti-phishing tests, in place of the real one: it knows what it is
// told, by normalized URL, records what it is asked, and can be told to fail.
#pragma once

#include "host/host_object.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wz::test {

class FakeDeterministicAnalyzer final : public host::HostObject<anti_phishing::deterministic::IPlainUrlAnalyzer>
{
public:
    using MatchingVerdict = anti_phishing_facade::MatchingVerdict;
    using DatabaseRecordInfo = anti_phishing_facade::DatabaseRecordInfo;

    ~FakeDeterministicAnalyzer()
    {
        WaitUntilUnreferenced();
    }

    oxa::result_t GetVerdict(const oxa::string8_t& url, MatchingVerdict* verdict) noexcept override
    {
        return GetVerdictWithRecord(url, verdict, nullptr);
    }
    oxa::result_t GetVerdictWithRecord(const oxa::string8_t& url, MatchingVerdict* verdict,
                                       DatabaseRecordInfo* record) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_asked.emplace_back(url.view());
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        const auto found = m_entries.find(std::string(url.view()));
        if (found == m_entries.end()) {
            return oxa::result::Ok;
        }
        *verdict = found->second.first;
        if (const auto& stored = found->second.second; record != nullptr && stored.has_value()) {
            *record = stored.value();
        }
        return oxa::result::Ok;
    }
    oxa::result_t GetDatabaseStamp(std::uint64_t* stamp) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        *stamp = m_stamp;
        return oxa::result::Ok;
    }
    oxa::result_t GetDatabaseInfo(anti_phishing::deterministic::DatabaseInfo* /*info*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    // `url` is the normalized form that the analyzers ask.
    void Add(const std::string& url, MatchingVerdict verdict, std::optional<DatabaseRecordInfo> record = {})
    {
        const std::lock_guard lock(m_mutex);
        m_entries[url] = {verdict, record};
    }
    void SetStamp(std::uint64_t stamp)
    {
        const std::lock_guard lock(m_mutex);
        m_stamp = stamp;
    }
    // Every call answers `code` from now on; 0 makes them work again.
    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = code;
    }
    std::vector<std::string> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<MatchingVerdict, std::optional<DatabaseRecordInfo>>> m_entries;
    std::uint64_t m_stamp = 0;
    oxa::result_t m_failure = oxa::result::Ok;
    std::vector<std::string> m_asked;
};

} // namespace wz::test
