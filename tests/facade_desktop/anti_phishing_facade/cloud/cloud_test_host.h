// The host of the cloud analysis tests: the real cloud road (tests/support/cloud_road.h) with the
// reputation factory published, as the facades find it, and probes for what the analyzers call:
// listeners that record the end they hear, a missed-detection sink that counts, and a cloud
// analyzer that ends each start itself or fails it.
#pragma once

#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer.h"
#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer_provider.h"
#include "host/host_object.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "tests/support/cloud_road.h"
#include "tests/support/missed_detect_probe.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/http/missed_http_detect.h"
#include "wz/url_reputation/async_request.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wz::test {

namespace reputation = url_reputation::reputation;
using anti_phishing_facade::CloudVerdict;
using anti_phishing_facade::internal::IPnxUrlAnalyzer;

// Phishing in the cloud only.
inline constexpr const char* PhishingUrl = "http://cloud-phishing.example.com/";
// Bad in the cloud, for malware only.
inline constexpr const char* MalwareUrl = "http://malware.example.com/";
inline constexpr const char* GoodUrl = "http://www.example.org/";
// In no table: the cloud knows nothing about it.
inline constexpr const char* UnknownUrl = "http://shop.example.com/";

// What a call that fails, or times out, must leave alone.
// NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): no lookup gives it
inline constexpr auto UntouchedVerdict = static_cast<CloudVerdict>(0x5A);
// NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a peer may send it
inline constexpr auto UnexpectedReputation = static_cast<reputation::Verdict>(4);

inline constexpr std::uint32_t NoWait = 0;
inline constexpr std::uint32_t WaitForever = 0xFFFFFFFF;

// The cloud road as the anti-phishing facades find it. Every test ends with no lookup left and
// nothing of the module alive or allocated beyond what the road itself holds.
class CloudTest : public ::testing::Test
{
protected:
    CloudTest()
    {
        m_road.core.locator.Publish<reputation::ICloudAnalyzerFactory>(m_road.factory.Get());
    }
    ~CloudTest() override
    {
        m_road.Settle();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_road.core.allocator.LiveBlocks(), m_blocksBefore);
    }

    oxa::IServiceLocator* Locator()
    {
        return &m_road.core.locator;
    }

    CloudRoad m_road;
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    const std::size_t m_blocksBefore = m_road.core.allocator.LiveBlocks();
};

// Records the ends it hears, and answers each with `answer`.
class ListenerProbe final : public host::HostObject<reputation::IResponseNotifier>
{
public:
    enum class End : std::uint8_t
    {
        Response,
        Batch,
        Cancelled,
        Failed,
    };
    struct Heard
    {
        End end;
        reputation::Response response;
        oxa::result_t code = oxa::result::Ok;
    };

    explicit ListenerProbe(oxa::result_t answer = oxa::result::Ok) : m_answer(answer)
    {}
    ~ListenerProbe()
    {
        WaitUntilUnreferenced();
    }

    oxa::result_t OnResponseReceived(const reputation::Response& response) noexcept override
    {
        return Hear({End::Response, response});
    }
    oxa::result_t OnBatchResponseReceived(const oxa::types::vector_t<reputation::Response>& responses) noexcept override
    {
        return Hear({End::Batch, {}, static_cast<oxa::result_t>(responses.size())});
    }
    oxa::result_t OnRequestCancelled() noexcept override
    {
        return Hear({End::Cancelled, {}});
    }
    oxa::result_t OnRequestFailed(oxa::result_t code) noexcept override
    {
        return Hear({End::Failed, {}, code});
    }

    std::vector<Heard> Ends() const
    {
        const std::lock_guard lock(m_mutex);
        return m_heard;
    }

private:
    oxa::result_t Hear(Heard heard)
    {
        const std::lock_guard lock(m_mutex);
        m_heard.push_back(std::move(heard));
        return m_answer;
    }

    const oxa::result_t m_answer;
    mutable std::mutex m_mutex;
    std::vector<Heard> m_heard;
};

// A cloud analyzer that ends each start itself, through `end`, and hands out no request; or fails
// each start with the code it is told.
class ScriptedCloudAnalyzer final : public host::HostObject<IPnxUrlAnalyzer>
{
public:
    using End = std::function<void(reputation::IResponseNotifier&)>;

    explicit ScriptedCloudAnalyzer(End end) : m_end(std::move(end))
    {}
    ~ScriptedCloudAnalyzer()
    {
        WaitUntilUnreferenced();
    }

    oxa::result_t StartAnalysis(const char* url, reputation::IResponseNotifier* listener,
                                url_reputation::IAsyncRequest** /*request*/) noexcept override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_started.emplace_back(url);
        }
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        m_end(*listener);
        return oxa::result::Ok;
    }
    oxa::result_t DetachRequest(url_reputation::IAsyncRequest* /*request*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t GetFromCache(const char* /*url*/, CloudVerdict* verdict) noexcept override
    {
        *verdict = CloudVerdict::Undefined;
        return oxa::result::Ok;
    }

    // Set before the analyzer is used.
    void FailStarts(oxa::result_t code)
    {
        m_failure = code;
    }
    std::vector<std::string> Started() const
    {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    const End m_end;
    oxa::result_t m_failure = oxa::result::Ok;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_started;
};

inline reputation::Response Answer(reputation::Verdict verdict, const std::vector<reputation::ThreatType>& threats = {})
{
    reputation::Response answer;
    answer.verdict = verdict;
    for (const auto threat : threats) {
        answer.threats.push_back(threat);
    }
    answer.isValid = true;
    return answer;
}

} // namespace wz::test
