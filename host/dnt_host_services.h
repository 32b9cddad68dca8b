// The host's services around the tracking-protection engine that Do Not Track takes from the
// locator:
// - the site classifier (0x4C344F6F), which gives the kind of a URL's host from one table (6 a
//   partner, 7 a site that breaks under tracking protection; 0 for a host the table lacks);
// - the text converter (0x480E498B), whose slot 4 writes UTF-8;
// - the receivers of tracking-block events (0xD75693B4) and of not-tracking events (0xB8ADED41);
// - the browser plug-in (0xA66C818A), whose control keeps what the task tells it;
// - the parent-page provider (0x71E4D184), which knows the pages a test tells it and answers
//   0x8000004C for any other referer.
// Each keeps what it was given, in order, and answers 0 or the failure it is told to. They are the
// host's and never delete themselves; the owner publishes them and outlives every reference the
// module holds. Any thread.
#pragma once

#include "app_core/text_converter.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "plugins/dnt/dnt.h"
#include "wz/dnt/events.h"
#include "wz/dnt/parent_page.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace wz::host {

struct DntSiteKindEntry
{
    // A host name.
    std::string host;
    std::uint32_t kind = 0;

    friend bool operator==(const DntSiteKindEntry&, const DntSiteKindEntry&) = default;
};

using DntSiteKindTable = std::vector<DntSiteKindEntry>;

// The kind of a site the table lacks.
inline constexpr std::uint32_t OrdinarySiteKind = 0;

// Finds a host without regard to ASCII case.
class DntSiteClassifier final : public HostObject<wz::dnt_facade::IDntSiteClassifier>
{
public:
    explicit DntSiteClassifier(DntSiteKindTable table) : m_table(std::move(table))
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetSiteKind(const oxa::string8_t& url, std::uint32_t* kind) noexcept override;

    // GetSiteKind answers `code` from now on and writes nothing; 0 makes it work again.
    void Fail(oxa::result_t code) noexcept
    {
        m_failure.store(code);
    }
    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
    }
    // The URLs asked about, failed calls included.
    std::vector<std::string> Asked() const
    {
        return m_asked.All();
    }

private:
    const DntSiteKindTable m_table;
    std::atomic<oxa::result_t> m_failure{oxa::result::Ok};
    KeptRecords<std::string> m_asked;
};

// Writes UTF-8 alone: another encoding is 0x80000042, text that is not UTF-16 0x80000046.
class TextConverter final : public HostObject<app_core::ITextConverter>
{
public:
    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t ToMultiByte(std::uint32_t context, app_core::MultiByteEncoding encoding, std::uint32_t flags,
                              const char16_t* begin, const char16_t* end, oxa::string8_t* text) noexcept override;

    // ToMultiByte answers `code` from now on and writes nothing; 0 makes it work again.
    void Fail(oxa::result_t code) noexcept
    {
        m_failure.store(code);
    }
    std::uint32_t Calls() const noexcept
    {
        return m_calls.load();
    }

private:
    std::atomic<oxa::result_t> m_failure{oxa::result::Ok};
    std::atomic<std::uint32_t> m_calls{0};
};

struct TrackingBlockEventRecord
{
    std::u16string pageUrl;
    std::u16string trackingServiceName;
    std::uint32_t trackingServiceCategory = 0;
    std::u16string requestUrl;
    std::uint32_t result = 0;

    friend bool operator==(const TrackingBlockEventRecord&, const TrackingBlockEventRecord&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const TrackingBlockEventRecord& event)
    {
        return stream << '{' << std::string(event.pageUrl.begin(), event.pageUrl.end()) << ", "
                      << std::string(event.trackingServiceName.begin(), event.trackingServiceName.end()) << ", "
                      << event.trackingServiceCategory << ", "
                      << std::string(event.requestUrl.begin(), event.requestUrl.end()) << ", " << event.result << '}';
    }
};

struct NotTrackingEventRecord
{
    std::u16string pageUrl;
    std::u16string requestUrl;

    friend bool operator==(const NotTrackingEventRecord&, const NotTrackingEventRecord&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const NotTrackingEventRecord& event)
    {
        return stream << '{' << std::string(event.pageUrl.begin(), event.pageUrl.end()) << ", "
                      << std::string(event.requestUrl.begin(), event.requestUrl.end()) << '}';
    }
};

class TrackingBlockEvents final : public RecordingSink<wz::dnt::ITrackingBlockEventSink, TrackingBlockEventRecord>
{
public:
    oxa::result_t OnTrackingBlockEvent(const wz::dnt::TrackingBlockEvent& event) noexcept override;
};

class NotTrackingEvents final : public RecordingSink<wz::dnt::INotTrackingEventSink, NotTrackingEventRecord>
{
public:
    oxa::result_t OnNotTrackingEvent(const wz::dnt::NotTrackingEvent& event) noexcept override;
};

struct DntPluginSettingsRecord
{
    bool blockMode = false;
    // Each social-network service with whether it is blocked.
    std::vector<std::pair<std::u16string, bool>> socialNetworkServices;
    bool blockWebAnalytics = false;
    bool blockAdAgency = false;
    bool blockWebBug = false;

    friend bool operator==(const DntPluginSettingsRecord&, const DntPluginSettingsRecord&) = default;
};

struct DntPluginSiteCall
{
    std::u16string site;
    bool block = false;

    friend bool operator==(const DntPluginSiteCall&, const DntPluginSiteCall&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const DntPluginSiteCall& call)
    {
        return stream << '{' << std::string(call.site.begin(), call.site.end()) << ", " << call.block << '}';
    }
};

// The plug-in's control, which answers 0 and keeps what it is told.
class DntPluginControl final : public HostObject<plugins::dnt::IDntPluginControl>
{
public:
    oxa::result_t SetSettings(const plugins::dnt::DntPluginSettings& settings) noexcept override;
    oxa::result_t SetSiteBlocking(const oxa::string16_t& site, bool block) noexcept override;

    void KeepRecords(bool keep) noexcept
    {
        m_settings.Keep(keep);
        m_sites.Keep(keep);
    }
    std::vector<DntPluginSettingsRecord> Settings() const
    {
        return m_settings.All();
    }
    std::vector<DntPluginSiteCall> Sites() const
    {
        return m_sites.All();
    }

private:
    KeptRecords<DntPluginSettingsRecord> m_settings;
    KeptRecords<DntPluginSiteCall> m_sites;
};

class DntPlugin final : public HostObject<plugins::dnt::IDntPlugin>
{
public:
    oxa::result_t GetControl(plugins::dnt::IDntPluginControl** control) noexcept override;

    // GetControl answers `code` from now on and hands out nothing; 0 makes it work again.
    void Fail(oxa::result_t code) noexcept
    {
        m_failure.store(code);
    }
    DntPluginControl& Control() noexcept
    {
        return m_control;
    }
    void KeepRecords(bool keep) noexcept
    {
        m_control.KeepRecords(keep);
    }

private:
    DntPluginControl m_control;
    std::atomic<oxa::result_t> m_failure{oxa::result::Ok};
};

struct ParentPageQuestion
{
    std::string referer;
    std::uint32_t processId = 0;

    friend bool operator==(const ParentPageQuestion&, const ParentPageQuestion&) = default;
};

class ParentPages final : public HostObject<wz::dnt::IDntParentPageUrlProvider>
{
public:
    oxa::result_t GetParentPageUrl(const oxa::string8_t& referer, std::uint32_t processId,
                                   oxa::string8_t* url) noexcept override;

    // The requests with `referer` belong to the page `url` from now on.
    void SetPage(std::string referer, std::string url);
    // GetParentPageUrl answers `code` from now on and writes nothing; 0 makes it work again.
    void Fail(oxa::result_t code) noexcept
    {
        m_failure.store(code);
    }
    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
    }
    std::vector<ParentPageQuestion> Asked() const
    {
        return m_asked.All();
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_pages;
    std::atomic<oxa::result_t> m_failure{oxa::result::Ok};
    KeptRecords<ParentPageQuestion> m_asked;
};

} // namespace wz::host
