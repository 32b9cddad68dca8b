// The host's URL text normalizer, watched: when told to, it keeps the calls of slot 3 (Normalize),
// and it fails the texts it is told to fail, in one mode or in all of them, with their codes.
// Slot 4 (NormalizeDomain) goes to the host's normalizer unwatched. A host object; any thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "host/host_object.h"
#include "host/url_text_normalizer.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wz::test {

struct NormalizerCall
{
    std::string text;
    std::uint32_t mode;

    bool operator==(const NormalizerCall&) const = default;
};

class NormalizerProbe final : public host::HostObject<app_core::IUrlTextNormalizer>
{
public:
    oxa::result_t Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                            oxa::string8_t* normalized) noexcept override
    {
        {
            const std::lock_guard lock(m_mutex);
            const std::string text(url.view());
            if (m_recording) {
                m_calls.push_back({text, *mode});
            }
            for (const auto& key : {FailureKey{text, *mode}, FailureKey{text, std::nullopt}}) {
                if (const auto failing = m_failures.find(key); failing != m_failures.end()) {
                    return failing->second;
                }
            }
        }
        return m_normalizer.Normalize(url, mode, normalized);
    }
    oxa::result_t NormalizeDomain(const oxa::string8_t& domain, const oxa::string16_t& wildcards,
                                  const std::uint32_t* mode, oxa::string8_t* normalized) noexcept override
    {
        return m_normalizer.NormalizeDomain(domain, wildcards, mode, normalized);
    }

    // Normalize answers `code` for `text` in `mode`.
    void Fail(const std::string& text, std::uint32_t mode, oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failures[{text, mode}] = code;
    }
    // Normalize answers `code` for `text` in every mode.
    void Fail(const std::string& text, oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failures[{text, std::nullopt}] = code;
    }
    // Keeps the calls from now on, and none of the earlier ones; concurrency tests leave it off.
    void Record()
    {
        const std::lock_guard lock(m_mutex);
        m_recording = true;
        m_calls.clear();
    }
    std::vector<NormalizerCall> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    // A text, and the mode it fails in; none for every mode.
    using FailureKey = std::pair<std::string, std::optional<std::uint32_t>>;

    host::UrlTextNormalizer m_normalizer;
    mutable std::mutex m_mutex;
    bool m_recording = false;
    std::vector<NormalizerCall> m_calls;
    std::map<FailureKey, oxa::result_t> m_failures;
};

} // namespace wz::test
