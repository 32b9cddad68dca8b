// The fixture of the session tests: the session facade as the class table creates it over the
// test host, and the checks that every test ends with: nothing of the module left alive or
// allocated, every reference to the host's objects given back, no cloud lookup left waiting.
#pragma once

#include "facade_desktop/anti_phishing_facade/sessions/anti_phishing_session_facade.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "session_test_host.h"
#include "wz/anti_phishing_facade/sessions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace wz::tests {

inline constexpr auto FailedPrecondition = static_cast<oxa::result_t>(0x80000072U);
inline constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);

inline anti_phishing_facade::PlainUrlAnalyzerSettings SessionSettings(std::uint32_t mode,
                                                                      std::uint32_t sendStatistics = 1)
{
    return {mode, sendStatistics, 0};
}

class SessionTest : public ::testing::Test
{
protected:
    SessionTest()
    {
        m_host.PublishReputation();
    }
    ~SessionTest() override
    {
        m_facade.Reset();
        // A lookup that the test left waiting goes unanswered, as the cloud lets it go at its end.
        while (m_host.cloud.Pending() != 0) {
            m_host.cloud.DropOldest();
        }
        m_host.ReleaseLocator();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_host.whiteList.References(), 0);
        EXPECT_EQ(m_host.database.References(), 0);
        EXPECT_EQ(m_host.statistics.References(), 0);
        EXPECT_EQ(m_host.settings.References(), 0);
        EXPECT_EQ(m_host.events.References(), 0);
        EXPECT_EQ(m_host.engine.References(), 0);
        EXPECT_EQ(m_approver.References(), 0);
        EXPECT_EQ(m_missed.References(), 0);
    }

    // The facade as the class table makes it, through the interface `iid`.
    oxa::result_t CreateFacade(oxa::iid_t iid, oxa::objptr_t<oxa::IObject>& facade)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::GetClassObjectFactory<anti_phishing_facade::AntiPhishingSessionFacade>(m_host.Locator(),
                                                                                              factory.Receive()),
                  oxa::result::Ok);
        return factory->CreateInstance(m_host.Locator(), iid, facade.ReceiveObject());
    }

    // Made on first use.
    oxa::IObject& Facade()
    {
        if (!m_facade) {
            EXPECT_EQ(CreateFacade(0, m_facade), oxa::result::Ok);
        }
        return *m_facade;
    }
    template <class I>
    oxa::objptr_t<I> FacadeAs()
    {
        return oxa::query_interface_cast<I>(&Facade());
    }

    std::vector<std::string> TracesStartingWith(std::uint32_t level, const std::string& start) const
    {
        std::vector<std::string> found;
        for (const auto& text : m_host.Traces(level)) {
            if (text.starts_with(start)) {
                found.push_back(text);
            }
        }
        return found;
    }

    SessionHost m_host;
    // The host's own objects count as the module's: the test links the runtime with them.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    RecordingApprover m_approver;
    MissedDetectProbe m_missed;
    oxa::objptr_t<oxa::IObject> m_facade;
};

// A test of the texts that support staff search the trace for: each case is a script run on the
// session test Base, and the texts at level 700 that it must leave.
template <class Base>
class ScriptedTraceTest;

template <class Base>
struct TraceScript
{
    const char* name;
    std::function<void(ScriptedTraceTest<Base>&)> script;
    std::vector<std::string> texts;

    friend std::ostream& operator<<(std::ostream& out, const TraceScript& tested)
    {
        return out << tested.name;
    }
};

template <class Base>
class ScriptedTraceTest : public Base, public ::testing::WithParamInterface<TraceScript<Base>>
{
public:
    using Case = TraceScript<Base>;
    using Base::Create;

    SessionHost& Host()
    {
        return this->m_host;
    }
    static std::string Name(const ::testing::TestParamInfo<Case>& tested)
    {
        return tested.param.name;
    }

protected:
    void RunScript()
    {
        this->GetParam().script(*this);
        EXPECT_THAT(this->m_host.Traces(oxa::trace_level::Info), ::testing::IsSupersetOf(this->GetParam().texts));
    }
};

} // namespace wz::tests
