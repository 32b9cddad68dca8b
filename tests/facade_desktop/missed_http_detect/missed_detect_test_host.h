// The host of the missed-detect tests: the stand-in host's core services, a content blocker that
// records each request and answers as told, a feature's sink that records what stays shown, and
// the dispatcher factory as the class table's factory makes it.
#pragma once

#include "facade_desktop/missed_http_detect/missed_http_detect_dispatcher_factory.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/tracer.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "plugins/content_blocker/consumed_content_blocker.h"
#include "wz/http/missed_http_detect.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests {

struct BlockRequest
{
    std::string url;
    std::uint32_t processId;
};

struct NotBlocked
{
    std::u16string url;
    std::uint32_t processId;

    friend bool operator==(const NotBlocked&, const NotBlocked&) = default;
};

// Answers each request at once with `answer`, or keeps its callback for the test to answer later
// when `answer` is empty. `failure` fails the request instead.
class FakeContentBlocker final : public host::HostObject<plugins::content_blocker::IConsumedContentBlocker>
{
public:
    oxa::result_t Block(const oxa::string8_t& url, std::uint32_t processId,
                        plugins::content_blocker::IConsumedContentBlockerCallback* callback) noexcept override
    {
        std::unique_lock lock(m_mutex);
        m_requests.push_back({std::string(url.view()), processId});
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        if (!m_answer) {
            m_pending.emplace_back(callback);
            return oxa::result::Ok;
        }
        const std::int32_t answer = *m_answer;
        lock.unlock();
        callback->OnBlockResults(answer);
        return oxa::result::Ok;
    }

    void AnswerAtOnce(std::optional<std::int32_t> answer)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = answer;
    }
    void Fail(oxa::result_t failure)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = failure;
    }
    // The oldest kept callback, still kept.
    oxa::objptr_t<plugins::content_blocker::IConsumedContentBlockerCallback> OldestPending() const
    {
        const std::lock_guard lock(m_mutex);
        return m_pending.front();
    }
    // Answers the oldest kept callback and lets it go.
    oxa::result_t AnswerPending(std::int32_t answer)
    {
        std::unique_lock lock(m_mutex);
        auto callback = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        lock.unlock();
        return callback->OnBlockResults(answer);
    }
    std::vector<BlockRequest> Requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::size_t Pending() const
    {
        const std::lock_guard lock(m_mutex);
        return m_pending.size();
    }

private:
    mutable std::mutex m_mutex;
    std::optional<std::int32_t> m_answer = plugins::content_blocker::NotBlocked;
    oxa::result_t m_failure = oxa::result::Ok;
    std::vector<BlockRequest> m_requests;
    std::vector<oxa::objptr_t<plugins::content_blocker::IConsumedContentBlockerCallback>> m_pending;
};

class RecordingSink final : public host::HostObject<http::IHttpNotBlockedDetect>
{
public:
    oxa::result_t OnNotBlockedDetect(const oxa::string16_t& url, std::uint32_t processId) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back({std::u16string(url.view()), processId});
        return m_answer;
    }

    void Answer(oxa::result_t answer)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = answer;
    }
    std::vector<NotBlocked> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    oxa::result_t m_answer = oxa::result::Ok;
    std::vector<NotBlocked> m_calls;
};

class MissedDetectHost
{
public:
    MissedDetectHost()
    {
        core.locator.Publish<plugins::content_blocker::IConsumedContentBlocker>(&blocker);
    }

    // A new factory, made as the class table's factory makes it.
    oxa::objptr_t<http::IHttpMissedDetectDispatcherFactory> Factory()
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(
            oxa::GetClassObjectFactory<http::MissedHttpDetectDispatcherFactory>(&core.locator, classFactory.Receive()),
            oxa::result::Ok);
        oxa::objptr_t<http::IHttpMissedDetectDispatcherFactory> factory;
        EXPECT_EQ(classFactory->CreateInstance(&core.locator, http::IHttpMissedDetectDispatcherFactory::Iid,
                                               factory.ReceiveObject()),
                  oxa::result::Ok);
        return factory;
    }

    // A factory after Construct(useRealBlocker).
    oxa::objptr_t<http::IHttpMissedDetectDispatcherFactory> ConstructedFactory(bool useRealBlocker)
    {
        auto factory = Factory();
        EXPECT_EQ(Construct(*factory, useRealBlocker), oxa::result::Ok);
        return factory;
    }

    static oxa::result_t Construct(http::IHttpMissedDetectDispatcherFactory& factory, bool useRealBlocker)
    {
        const auto construct = oxa::query_interface_cast<http::IMissedHttpDetectDispatcherFactoryConstruct>(&factory);
        return construct->Construct(&useRealBlocker);
    }

    std::vector<host::TraceRecord> RecordsAt(std::uint32_t level) const
    {
        std::vector<host::TraceRecord> records;
        for (const auto& record : core.tracer.Records()) {
            if (record.level == level) {
                records.push_back(record);
            }
        }
        return records;
    }

    // Published in the locator, so declared before it.
    FakeContentBlocker blocker;
    RecordingSink sink;
    host::CoreServices core;
};

} // namespace wz::tests
