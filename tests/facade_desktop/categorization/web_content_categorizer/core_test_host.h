// The categorizer core as the host creates it, over the fake engines of
// categorization_engine_fakes.h, a host timer driven by hand and an uptime of the test's choice
// (30 s unless a test sets another before it constructs the core). Every test ends with nothing of
// the module alive or allocated, no reference held to a host object and no timer pending.
#pragma once

#include "app_core/timer_service.h"
#include "facade_desktop/categorization/web_content_categorizer/web_content_categorizer.h"
#include "host/core_services.h"
#include "host/timer_service.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/platform/clock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/facade_desktop/categorization/web_content_categorizer/categorization_engine_fakes.h"
#include "wz/categorization/categorizer_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace wz::test {

namespace core = categorization::web_content_categorizer;
namespace web = services::categorization::web;

inline constexpr auto EngineFailure = static_cast<oxa::result_t>(0x8000006AU);
inline constexpr auto FailedPrecondition = oxa::result::UnknownException;

class CoreTest : public ::testing::Test
{
protected:
    static constexpr std::uint32_t OnDemand = 0;
    static constexpr std::uint32_t AtConstruction = 1;
    static constexpr std::uint32_t DefaultDelay = 90'000;
    static constexpr std::uint64_t DefaultUptime = 30'000;

    CoreTest()
    {
        m_host.locator.Publish<app_core::ITimerService>(m_timer.Get());
        // As the class table's factory makes it.
        m_core = oxa::CreateInstance<core::IConstruct, core::WebContentCategorizer>(&m_host.locator);
    }
    ~CoreTest() override
    {
        m_core.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_timer->Pending(), 0U);
        // The locator still holds what was published in it.
        EXPECT_EQ(m_engine.AllReferences(), m_enginePublished ? 1 : 0);
        EXPECT_EQ(m_finance.References(), m_financePublished ? 1 : 0);
        EXPECT_EQ(m_subscriber.References(), 0);
    }

    void PublishEngine()
    {
        m_host.locator.Publish<categorization_engine::IWebContentCategorizer>(&m_engine);
        m_enginePublished = true;
    }
    void PublishFinance()
    {
        m_host.locator.Publish<finance_engine::IFinanceUrlCategorizer>(&m_finance);
        m_financePublished = true;
    }
    void PublishEngines()
    {
        PublishEngine();
        PublishFinance();
    }

    oxa::result_t Construct(std::uint32_t delay, std::uint8_t financial = 1)
    {
        const core::Settings settings{delay, financial};
        return m_core->Construct(&settings);
    }
    template <class I>
    oxa::objptr_t<I> Core() const
    {
        return oxa::query_interface_cast<I>(m_core.Get());
    }

    // How often the locator was asked for the service I.
    template <class I>
    std::size_t Fetches() const
    {
        const auto requests = m_host.locator.Requests();
        return static_cast<std::size_t>(std::count(requests.begin(), requests.end(), I::Iid));
    }
    std::size_t EngineFetches() const
    {
        return Fetches<categorization_engine::IWebContentCategorizer>();
    }
    std::size_t FinanceFetches() const
    {
        return Fetches<finance_engine::IFinanceUrlCategorizer>();
    }

    oxa::result_t CreateUrlCategorizer(oxa::objptr_t<web::IUrlCategorizer>& categorizer,
                                       web::ICategorizationEvents* events = nullptr)
    {
        return Core<web::IUrlCategorizerFactory>()->CreateUrlCategorizer(events, categorizer.Receive());
    }
    oxa::objptr_t<web::IUrlCategorizer> UrlCategorizer(web::ICategorizationEvents* events = nullptr)
    {
        oxa::objptr_t<web::IUrlCategorizer> categorizer;
        EXPECT_EQ(CreateUrlCategorizer(categorizer, events), oxa::result::Ok);
        return categorizer;
    }
    oxa::result_t CreateSession(oxa::objptr_t<web::ISession>& session, const web::ResponseSessionRequest& request,
                                web::ContentKind kind = {}, web::ICategorizationEvents* events = nullptr)
    {
        return Core<web::ISessionFactory>()->CreateResponseSession(&request, &kind, events, session.Receive());
    }
    oxa::objptr_t<web::ISession> Session(const std::string& url, web::ICategorizationEvents* events = nullptr)
    {
        oxa::objptr_t<web::ISession> session;
        EXPECT_EQ(CreateSession(session, {oxa::string8_t(url.c_str()), {}, 0}, {}, events), oxa::result::Ok);
        return session;
    }

    // Read on any thread; set before the core is constructed.
    std::uint64_t m_uptimeMs = DefaultUptime;
    const oxa::platform::ClockOverride m_clock{{}, [this] { return m_uptimeMs; }};
    FakeCategorizationEngine m_engine;
    FakeFinanceEngine m_finance;
    RecordingSubscriber m_subscriber;
    const oxa::objptr_t<host::ManualTimerService> m_timer = host::CreateManualTimerService();
    host::CoreServices m_host;
    // The host's timer is an object of the runtime too.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<core::IConstruct> m_core;
    bool m_enginePublished = false;
    bool m_financePublished = false;
};

} // namespace wz::test
