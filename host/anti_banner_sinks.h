// The host's receivers of what anti-banner reports: the product's traffic events (0x193496EA) and
// browser events (0x0E3E49EA), and the sink of domain white-list changes that its provider
// (0x167FA35E) hands out. Each keeps what it is given, in order, for the tests to read, and
// answers 0 or the failure it is told to. The owner publishes them and outlives every reference
// the module holds. Any thread.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "host/service_locator.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/anti_banner/block_events.h"

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace wz::host {

struct TrafficEventRecord
{
    std::u16string url;
    std::u16string referer;
    bool blocked = false;
    std::uint32_t processId = 0;
    wz::anti_banner::TrafficEventReason reason = wz::anti_banner::TrafficEventReason::Other;

    friend bool operator==(const TrafficEventRecord&, const TrafficEventRecord&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const TrafficEventRecord& event)
    {
        return stream << '{' << std::string(event.url.begin(), event.url.end()) << ", "
                      << std::string(event.referer.begin(), event.referer.end()) << ", " << event.blocked << ", "
                      << event.processId << ", " << static_cast<std::uint32_t>(event.reason) << '}';
    }
};

struct BrowserEventRecord
{
    std::u16string pageUrl;
    std::uint32_t processId = 0;

    friend bool operator==(const BrowserEventRecord&, const BrowserEventRecord&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const BrowserEventRecord& event)
    {
        return stream << '{' << std::string(event.pageUrl.begin(), event.pageUrl.end()) << ", " << event.processId
                      << '}';
    }
};

struct WhiteListChangeRecord
{
    std::vector<std::uint8_t> userSid;
    std::string domain;
    // 1: the domain left the list; 0: it joined it.
    std::uint32_t removed = 0;

    friend bool operator==(const WhiteListChangeRecord&, const WhiteListChangeRecord&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const WhiteListChangeRecord& change)
    {
        return stream << '{' << change.userSid.size() << "-byte SID, " << change.domain << ", " << change.removed
                      << '}';
    }
};

class TrafficBlockEvents final : public RecordingSink<wz::anti_banner::ITrafficBlockEventSink, TrafficEventRecord>
{
public:
    oxa::result_t PublishTrafficEvent(const wz::anti_banner::TrafficBlockEvent& event) noexcept override;
};

class BrowserBlockEvents final : public RecordingSink<wz::anti_banner::IBrowserBlockEventSink, BrowserEventRecord>
{
public:
    oxa::result_t PublishBrowserEvent(const wz::anti_banner::BrowserBlockEvent& event) noexcept override;
};

// The provider hands out its one sink, with a reference for the caller, or the failure it is
// told to.
class WhiteListChanges final : public HostObject<wz::anti_banner::IWhiteListChangeSinkProvider>
{
public:
    oxa::result_t GetSink(wz::anti_banner::IWhiteListChangeSink** sink) noexcept override;

    // What GetSink answers from now on; a failure leaves the sink's address in the pointer but
    // hands out no reference. 0 makes it work again.
    void FailGetSink(oxa::result_t code) noexcept
    {
        m_getSinkFailure.store(code);
    }
    // What the sink answers from now on; 0 at first. The change is kept either way.
    void Answer(oxa::result_t code) noexcept
    {
        m_sink.answer.store(code);
    }
    void KeepRecords(bool keep) noexcept
    {
        m_sink.changes.Keep(keep);
    }
    std::vector<WhiteListChangeRecord> Changes() const
    {
        return m_sink.changes.All();
    }
    // The references that others hold to the sink.
    std::int32_t SinkReferences() const noexcept
    {
        return m_sink.References();
    }

private:
    class Sink final : public HostObject<wz::anti_banner::IWhiteListChangeSink>
    {
    public:
        oxa::result_t OnDomainWhiteListChanged(const oxa::bytes_t& userSid, const oxa::string8_t& domain,
                                               std::uint32_t removed) noexcept override;

        std::atomic<oxa::result_t> answer{oxa::result::Ok};
        KeptRecords<WhiteListChangeRecord> changes;
    };

    std::atomic<oxa::result_t> m_getSinkFailure{oxa::result::Ok};
    Sink m_sink;
};

// The three, published together.
struct AntiBannerSinks
{
    TrafficBlockEvents traffic;
    BrowserBlockEvents browser;
    WhiteListChanges whiteList;

    void PublishIn(ServiceLocator& locator)
    {
        locator.Publish<wz::anti_banner::ITrafficBlockEventSink>(&traffic);
        locator.Publish<wz::anti_banner::IBrowserBlockEventSink>(&browser);
        locator.Publish<wz::anti_banner::IWhiteListChangeSinkProvider>(&whiteList);
    }
    void KeepRecords(bool keep) noexcept
    {
        traffic.KeepRecords(keep);
        browser.KeepRecords(keep);
        whiteList.KeepRecords(keep);
    }
};

} // namespace wz::host
