// Host-side objects of the Do Not Track event tests: the two sinks and a next dispatcher that
// keep what they get and can be told to fail, the host services every module object takes, and
// verdicts as the engine gives them. Any thread may call the fakes; the test reads between calls.
#pragma once

#include "host/core_services.h"
#include "host/host_object.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/dnt/events.h"
#include "wz/dnt_engine/engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace wz::tests {

inline dnt_engine::DntVerdict Verdict(std::uint32_t result, std::uint32_t category, const char16_t* name = u"Counter")
{
    return {.result = static_cast<dnt_engine::ProcessingResult>(result),
            .trackingServiceInfo = {
                .name = name, .id = 7, .category = static_cast<dnt_engine::TrackingServiceCategory>(category)}};
}

// A new object of Class as I, made by its class factory as the host makes it; the code of a
// creation that fails.
template <class Class, class I>
oxa::result_t Create(oxa::IServiceLocator* locator, oxa::objptr_t<I>& created)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    if (const oxa::result_t found = oxa::GetClassObjectFactory<Class>(locator, factory.Receive()); oxa::Failed(found)) {
        return found;
    }
    return factory->CreateInstance(locator, I::Iid, created.ReceiveObject());
}

// Keeps every call's argument; answers the code it was told.
template <class I, class Event>
class Recording : public host::HostObject<I>
{
public:
    std::vector<Event> Received() const
    {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }
    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = code;
    }

protected:
    oxa::result_t Keep(Event event) noexcept
    {
        const std::lock_guard lock(m_mutex);
        m_received.push_back(std::move(event));
        return m_answer;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_received;
    oxa::result_t m_answer = oxa::result::Ok;
};

class RecordingTrackingBlockSink final : public Recording<dnt::ITrackingBlockEventSink, dnt::TrackingBlockEvent>
{
public:
    oxa::result_t OnTrackingBlockEvent(const dnt::TrackingBlockEvent& event) noexcept override
    {
        return Keep(event);
    }
};

class RecordingNotTrackingSink final : public Recording<dnt::INotTrackingEventSink, dnt::NotTrackingEvent>
{
public:
    oxa::result_t OnNotTrackingEvent(const dnt::NotTrackingEvent& event) noexcept override
    {
        return Keep(event);
    }
};

struct SentEvent
{
    dnt_engine::DntVerdict verdict;
    oxa::string16_t pageUrl;
    oxa::string16_t requestUrl;

    friend bool operator==(const SentEvent&, const SentEvent&) = default;
};

class RecordingDispatcher final : public Recording<dnt::IDntEventDispatcher, SentEvent>
{
public:
    oxa::result_t SendEvent(const dnt_engine::DntVerdict& verdict, const oxa::string16_t& pageUrl,
                            const oxa::string16_t& requestUrl) noexcept override
    {
        return Keep({verdict, pageUrl, requestUrl});
    }
};

// A subscriber of the published dispatcher; `during` runs inside each of its events, with no
// lock of its own held.
class RecordingSubscriber final : public Recording<dnt::ITrackingBlockEvents, dnt::TrackingBlockEvent>
{
public:
    oxa::result_t OnTrackingBlockEvent(const dnt::TrackingBlockEvent& event) noexcept override
    {
        const oxa::result_t answer = Keep(event);
        if (m_during) {
            m_during();
        }
        return answer;
    }

    // Set before the subscriber is subscribed.
    void During(std::function<void()> during)
    {
        m_during = std::move(during);
    }

private:
    std::function<void()> m_during;
};

} // namespace wz::tests
