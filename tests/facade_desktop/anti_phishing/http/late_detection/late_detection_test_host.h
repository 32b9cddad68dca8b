// The host of the late-detection tests: the filter parts' host with the host's filter-events sink,
// its content blocker and the module's missed-detect dispatcher factory, and the objects of one
// response session of the browser: its filter-events dispatcher and its process.
#pragma once

#include "../filter_parts_test_host.h"
#include "facade_desktop/anti_phishing/http/late_detection/filter_events_dispatcher.h"
#include "facade_desktop/missed_http_detect/missed_http_detect_dispatcher_factory.h"
#include "host/anti_phishing_sinks.h"
#include "host/content_blocker.h"
#include "host/service_locator.h"
#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "plugins/content_blocker/consumed_content_blocker.h"
#include "tests/support/unanswering_process.h"
#include "wz/http/missed_http_detect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace wz::host {

inline void PrintTo(const FilterEvent& event, std::ostream* stream)
{
    const char* kind = "final verdict";
    if (event.kind == FilterEventKind::ApprovedDetection) {
        kind = "approved detection";
    } else if (event.kind == FilterEventKind::NotBlockedDetection) {
        kind = "not blocked detection";
    }
    *stream << kind << " {" << tests::anti_phishing::Narrow(event.url) << ", " << event.uniqueProcessId << ", "
            << event.detected << ", " << static_cast<int>(event.source) << ", '"
            << tests::anti_phishing::Narrow(event.attackTargetUrl) << "'}";
}

} // namespace wz::host

namespace wz::tests::anti_phishing {

using host::FilterEvent;
using host::FilterEventKind;

// A process whose unique ID the host cannot give.
class NamelessProcess final : public wz::test::UnansweringProcess<host::HostObject<app_ctrl::IProcess>>
{
public:
    oxa::result_t GetUniqueId(std::uint64_t* /*uniqueId*/) noexcept override
    {
        return HostFailure;
    }
};

// A report of the browser's session of PageUrl; `detected` is read only from final verdicts.
inline FilterEvent Event(FilterEventKind kind, std::uint32_t detected, DetectSource source, std::u16string target = {})
{
    return {kind,   PageUrl16,        BrowserUniqueId, kind == FilterEventKind::FinalVerdict ? detected : 1,
            source, std::move(target)};
}

class LateDetectionHost : public FilterPartsHost
{
protected:
    LateDetectionHost()
    {
        m_locator.Publish<plugins::content_blocker::IConsumedContentBlocker>(&m_blocker);
    }
    ~LateDetectionHost() override
    {
        EXPECT_EQ(m_events.References(), 0);
    }

    // A dispatcher of the browser's session of PageUrl that reports to `sink`.
    oxa::objptr_t<wz::anti_phishing::IFilterEventsDispatcher> Dispatcher(wz::anti_phishing::IHttpFilterEventsSink* sink)
    {
        return wz::anti_phishing::CreateFilterEventsDispatcher(
            &m_core.locator, PageUrl16, wz::helpers::GetProcessByPid(m_processMonitor.Get(), BrowserPid), sink);
    }

    // The missed-detect dispatcher that the response filter makes for the session, with the host's
    // content blocker.
    oxa::objptr_t<wz::http::IHttpMissedDetect> BrowserBlock(wz::http::IHttpNotBlockedDetect* notBlocked)
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(
            oxa::GetClassObjectFactory<wz::http::MissedHttpDetectDispatcherFactory>(&m_locator, classFactory.Receive()),
            oxa::result::Ok);
        oxa::objptr_t<wz::http::IHttpMissedDetectDispatcherFactory> factory;
        EXPECT_EQ(classFactory->CreateInstance(&m_locator, wz::http::IHttpMissedDetectDispatcherFactory::Iid,
                                               factory.ReceiveObject()),
                  oxa::result::Ok);
        const auto construct =
            oxa::query_interface_cast<wz::http::IMissedHttpDetectDispatcherFactoryConstruct>(factory.Get());
        const bool useRealBlocker = true;
        EXPECT_EQ(construct->Construct(&useRealBlocker), oxa::result::Ok);
        oxa::objptr_t<wz::http::IHttpMissedDetect> dispatcher;
        EXPECT_EQ(factory->CreateDispatcher(PageUrl16, BrowserPid, notBlocked, dispatcher.Receive()), oxa::result::Ok);
        return dispatcher;
    }

    // The late-detection messages the host got.
    std::vector<host::SentDrovanMessage> LateDetectionMessages() const
    {
        std::vector<host::SentDrovanMessage> messages;
        for (const auto& message : m_drovan.Sent()) {
            if (message.messageClass == 0x57701BA6) {
                messages.push_back(message);
            }
        }
        return messages;
    }

    // Handed over or published in the session's locator, so declared before it.
    host::FilterEventsRecorder m_events;
    host::ContentBlocker m_blocker;
    host::ServiceLocator m_locator{&m_core.locator};
};

} // namespace wz::tests::anti_phishing
