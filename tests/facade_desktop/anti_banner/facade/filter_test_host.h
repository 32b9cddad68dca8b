// The host of the anti-banner filter tests: the stand-in pipeline, process monitor and culture
// services, a supported-process registry, and fakes of the task's URL analyzer and event sink and
// of the stub-response service (whose stubs are the module's own), all published. The filter
// factory provider is made as the class table makes it; a factory under test is registered behind
// a probe that keeps each CreateFilter answer and the last filter.
#pragma once

#include "../verdict_comparison.h"
#include "app_ctrl/process_culture.h"
#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "facade_desktop/anti_banner/facade/filter_factory_provider_impl.h"
#include "facade_desktop/common/response_provider/anti_banner/anti_banner_stub.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/http_pipeline.h"
#include "host/kept_records.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"
#include "wz/anti_banner_facade/response_provider.h"
#include "wz/anti_banner_facade/url_analyzer.h"
#include "wz/anti_banner_facade/verdict.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace wz::tests::anti_banner {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
using wz::anti_banner_facade::Verdict;
using wz::anti_banner_facade::VerdictReason;
using wz::anti_banner_facade::VerdictSource;

inline constexpr std::uint32_t BrowserPid = 4100;
// FakeRegistry decides support by this unique ID and not by the process ID, so the two browser
// constants reach the registry only through the process record.
inline constexpr std::uint64_t BrowserUniqueId = 0x1122334455667788;
// Known to the process monitor, not supported by the registry.
inline constexpr std::uint32_t ToolPid = 4200;
inline constexpr std::uint64_t ToolUniqueId = 0x2233445566778899;
// Unknown to the process monitor.
inline constexpr std::uint32_t StrangerPid = 9999;
inline constexpr std::uint32_t ProbeFilterId = 41;
// Key of the culture table in the fixture. Processes() spells the same path as a UTF-16 literal,
// so the two have to change together.
inline constexpr const char* BrowserImage = "C:\\Browser\\browser.exe";
// Becomes the userSid of the browser's record. The tool's record has a different one of 12 bytes,
// so the two users can be told apart even by the length that a printed question shows.
inline constexpr std::array<std::uint8_t, 16> BrowserSid{1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 7, 1, 0, 0};
// Must not be 0, because FakeResponseServices records a null culture as 0.
inline constexpr std::uint32_t BrowserCulture = 25;

// Cuts each 16-bit unit down to one char, which is right for ASCII text alone: the unit 0x0416
// would come out as 0x16.
inline std::string Narrow(const oxa::string16_t& text)
{
    return {text.begin(), text.end()};
}

// The one table behind both the process monitor and the process info provider, so the two agree on
// IDs, paths and users.
inline host::ProcessTable Processes()
{
    host::ProcessRecord browser;
    browser.processId = BrowserPid;
    browser.uniqueId = BrowserUniqueId;
    browser.imageFileName = u"C:\\Browser\\browser.exe";
    browser.userSid.assign(BrowserSid.begin(), BrowserSid.end());
    host::ProcessRecord tool;
    tool.processId = ToolPid;
    tool.uniqueId = ToolUniqueId;
    tool.imageFileName = u"C:\\Tool\\tool.exe";
    tool.userSid = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
    return {browser, tool};
}

// What the analyzer was asked.
struct AnalyzerQuestion
{
    std::string url;
    std::string referer;
    std::string contentType;
    bool isXmlHttpRequest = false;
    std::vector<std::uint8_t> userId;

    // Compares member by member, so a new field joins the comparison by itself but has to be added
    // to the printing by hand.
    friend bool operator==(const AnalyzerQuestion&, const AnalyzerQuestion&) = default;
    friend std::ostream& operator<<(std::ostream& out, const AnalyzerQuestion& question)
    {
        // The user ID is printed as its length while the comparison looks at its bytes: two
        // questions that differ in those bytes alone print the same.
        return out << '{' << question.url << ", " << question.referer << ", " << question.contentType << ", "
                   << question.isXmlHttpRequest << ", " << question.userId.size() << " bytes}";
    }
};

// Answers `code` with `verdict` (a code of 1 gives none), and keeps each question.
class FakeAnalyzer final : public host::HostObject<wz::anti_banner_facade::IAntiBannerUrlAnalyzer>
{
public:
    // Leaves *out as the caller had it when there is no verdict, so a test can also see what the
    // caller does with an untouched value.
    oxa::result_t AnalyzeUrl(const wz::anti_banner_facade::RequestInfo& request, const oxa::bytes_t& userId,
                             Verdict* out) noexcept override
    {
        // The record gets its own copies of the texts and the user ID, so it can be read after the
        // request is gone.
        questions.Add({Narrow(request.url), std::string(request.referer.view()),
                       std::string(request.contentType.view()), request.isXmlHttpRequest,
                       std::vector<std::uint8_t>(userId.begin(), userId.end())});
        const std::lock_guard lock(m_mutex);
        // Both conditions are needed: codes below Ok are failures, and False is a success code
        // without a verdict. With Ok the verdict is written, with False or a failure it is not.
        if (m_code >= oxa::result::Ok && m_code != oxa::result::False) {
            *out = m_verdict;
        }
        return m_code;
    }

    // Sets the code and the verdict under the lock that AnalyzeUrl reads them with, so a call on
    // another thread cannot pair the new code with the old verdict. The answer stays until the
    // next call.
    void Answer(oxa::result_t answerCode, Verdict answer = {})
    {
        const std::lock_guard lock(m_mutex);
        m_code = answerCode;
        m_verdict = answer;
    }

    host::KeptRecords<AnalyzerQuestion> questions;

private:
    std::mutex m_mutex;
    // A test that does not call Answer gets an analyzer without a verdict.
    oxa::result_t m_code = oxa::result::False;
    Verdict m_verdict;
};

struct SinkEvent
{
    std::string url;
    std::u16string referer;
    Verdict verdict;
    std::uint32_t processId = 0;

    friend bool operator==(const SinkEvent&, const SinkEvent&) = default;
    // Source and reason are printed as numbers, so a verdict of source 2 and reason 5 shows as
    // 2/5, and values without a name can be read too. The referer is cut to chars as in Narrow.
    friend std::ostream& operator<<(std::ostream& out, const SinkEvent& event)
    {
        return out << '{' << event.url << ", " << std::string(event.referer.begin(), event.referer.end()) << ", "
                   << static_cast<std::uint32_t>(event.verdict.source) << '/'
                   << static_cast<std::uint32_t>(event.verdict.reason) << ", " << event.processId << '}';
    }
};

// Keeps the event before it answers, so `events` holds it even when `failure` is set to a failing
// code.
class FakeEventSink final : public host::HostObject<wz::anti_banner_facade::IEventSink>
{
public:
    oxa::result_t OnUrlAnalyzed(const wz::anti_banner_facade::AnalysisEvent& event) noexcept override
    {
        events.Add({Narrow(event.url), std::u16string(event.referer.begin(), event.referer.end()), event.verdict,
                    event.processId});
        return failure;
    }

    host::KeptRecords<SinkEvent> events;
    oxa::result_t failure = oxa::result::Ok;
};

struct StubQuestion
{
    std::string url;
    // Empty when the caller passed a null verdict, which is not the same as a verdict with default
    // fields.
    std::optional<Verdict> verdict;

    friend bool operator==(const StubQuestion&, const StubQuestion&) = default;
};

// The module's own stubs, behind a provider that keeps what it is asked.
class RecordingStubs final : public host::HostObject<wz::anti_banner_facade::IResponseProvider>
{
public:
    explicit RecordingStubs(oxa::objptr_t<wz::anti_banner_facade::IResponseProvider> stubs) : m_stubs(std::move(stubs))
    {}

    oxa::result_t GetResponse(const oxa::string16_t& url, const Verdict* verdict, oxa::bytes_t* body,
                              oxa::string8_t* contentType) noexcept override
    {
        // Kept ahead of the failure check, so a call that is told to fail is recorded as well.
        questions.Add({Narrow(url), verdict == nullptr ? std::nullopt : std::optional<Verdict>(*verdict)});
        if (oxa::Failed(failure)) {
            return failure;
        }
        return m_stubs->GetResponse(url, verdict, body, contentType);
    }

    // Drops the real stubs so that the host can count live blocks without them. GetResponse
    // forwards through this pointer, so it must not be asked for a body afterwards.
    void Reset()
    {
        m_stubs.Reset();
    }

    host::KeptRecords<StubQuestion> questions;
    oxa::result_t failure = oxa::result::Ok;

private:
    oxa::objptr_t<wz::anti_banner_facade::IResponseProvider> m_stubs;
};

// Hands out one and the same RecordingStubs for whatever culture is asked, so a test reads the
// culture from `cultures` and the stub requests from `stubs->questions`.
class FakeResponseServices final : public host::HostObject<wz::anti_banner_facade::IResponseServiceProvider>
{
public:
    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              wz::anti_banner_facade::IResponseProvider** provider) noexcept override
    {
        cultures.Add(culture == nullptr ? 0 : culture->culture);
        if (oxa::Failed(failure)) {
            // A failure carries no reference, whatever it leaves behind.
            *provider = stubs.get();
            return failure;
        }
        // This reference belongs to the caller, who releases it. Without it the count that the
        // host expects to end at 0 would not balance.
        stubs->AddRef();
        *provider = stubs.get();
        return oxa::result::Ok;
    }

    host::KeptRecords<std::uint32_t> cultures;
    oxa::result_t failure = oxa::result::Ok;
    // Owned here whatever its reference count says. It is null until the host's constructor fills
    // it, which has to happen before a successful GetResponse.
    std::unique_ptr<RecordingStubs> stubs;
};

// Supports the processes whose unique IDs it holds; or answers `failure`.
class FakeRegistry final : public host::HostObject<app_ctrl::ISupportedProcessRegistry>
{
public:
    // The checks run in a fixed order: a null process or one without a unique ID is
    // InvalidArgument and is not recorded; then `failure` is answered if set; then an ID outside
    // `supported` is NotFound. The last two leave the ID in `asked`.
    oxa::result_t GetBrowserInfo(app_ctrl::IProcess* process, app_ctrl::BrowserInfo* browser) noexcept override
    {
        std::uint64_t uniqueId = 0;
        if (process == nullptr || oxa::Failed(process->GetUniqueId(&uniqueId))) {
            return oxa::result::InvalidArgument;
        }
        asked.Add(uniqueId);
        if (oxa::Failed(failure)) {
            return failure;
        }
        if (supported.count(uniqueId) == 0) {
            return oxa::result::NotFound;
        }
        *browser = app_ctrl::BrowserInfo{1, 120, 0, 0, 1};
        return oxa::result::Ok;
    }

    // Starts with the browser alone, so ToolUniqueId gets NotFound until a test inserts it.
    std::set<std::uint64_t> supported{BrowserUniqueId};
    oxa::result_t failure = oxa::result::Ok;
    host::KeptRecords<std::uint64_t> asked;
};

// Passes each CreateFilter on to the factory under test and keeps its answers and last filter.
class RequestProbe final : public host::HostObject<pipeline::IRequestFilterFactory>
{
public:
    oxa::result_t CreateFilter(pipeline::IRequestFilterSession* session, pipeline::IFilter** filter) noexcept override
    {
        const oxa::result_t answer = factory->CreateFilter(session, filter);
        answers.Add(answer);
        // The filter is looked at for this one answer; with other codes the out parameter may hold
        // nothing to keep.
        if (answer == pipeline::FilterCreated && keepFilter) {
            // Keeps two CreateFilter calls on different threads from writing lastFilter at the
            // same time.
            const std::lock_guard lock(m_mutex);
            lastFilter = oxa::objptr_t<pipeline::IFilter>(*filter);
        }
        return answer;
    }

    // CreateFilter calls it without a null check, so it has to be set before the pipeline can ask
    // the probe. Register sees to that.
    oxa::objptr_t<pipeline::IRequestFilterFactory> factory;
    host::KeptRecords<oxa::result_t> answers;
    // Off by default, because a kept filter lives on after its exchange, until the next one
    // replaces it or the host resets it.
    bool keepFilter = false;
    oxa::objptr_t<pipeline::IFilter> lastFilter;

private:
    std::mutex m_mutex;
};

// The defaults describe a plain GET by the supported browser with a referer, so a test names just
// the fields it cares about.
struct Request
{
    std::string url = "http://ads.example.net/b.png";
    std::string method = "GET";
    host::HeaderFields fields{{"Referer", "http://www.example.org/"}};
    std::uint32_t processId = BrowserPid;
    std::uint32_t flags = 0;
    std::optional<host::TlsRequest> tls = std::nullopt;
};

class AntiBannerHost : public ::testing::Test
{
protected:
    AntiBannerHost()
    {
        // Made in the body and not in an initializer, since the stubs need core.locator and `core`
        // is declared after responseServices.
        responseServices.stubs = std::make_unique<RecordingStubs>(
            oxa::CreateInstance<wz::anti_banner_facade::IResponseProvider, wz::anti_banner_facade::ResponseProvider>(
                &core.locator));
        core.locator.Publish<app_ctrl::IProcessMonitor>(processMonitor.Get());
        core.locator.Publish<app_ctrl::IProcessInfoProvider>(processInfo.Get());
        core.locator.Publish<app_ctrl::ICultureProvider>(cultures.Get());
        core.locator.Publish<app_ctrl::ISupportedProcessRegistry>(&registry);
        core.locator.Publish<wz::anti_banner_facade::IResponseServiceProvider>(&responseServices);
        pipeline.PublishIn(core.locator);
        // Taken last, so that what the host itself has made by now, the real stubs among it, is
        // part of the number to return to.
        m_objectsBefore = oxa::detail::ModuleObjectCount();
    }

    ~AntiBannerHost() override
    {
        // The probe would otherwise keep the factory under test, and through it the analyzer and
        // the sink, alive past the checks below.
        probe.factory.Reset();
        probe.lastFilter.Reset();
        // Has to come before the checks, since registrations refer to the probe and to the factory
        // of a TLS binding. A derived fixture that holds more objects must let them go in its own
        // destructor.
        pipeline.Clear();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(analyzer.References(), 0);
        EXPECT_EQ(eventSink.References(), 0);
        EXPECT_EQ(responseServices.stubs->References(), 0);
        EXPECT_EQ(probe.References(), 0);
        // Sits between the two kinds of check on purpose: the object count above still includes
        // the stubs, while the block count below expects nothing at all.
        responseServices.stubs->Reset();
        EXPECT_EQ(core.allocator.LiveBlocks(), 0U);
    }

    // A new provider, made as the class table's factory makes it; null and the code on failure.
    oxa::result_t CreateProvider(oxa::objptr_t<wz::anti_banner_facade::IFilterFactoryProvider>& provider)
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(oxa::GetClassObjectFactory<wz::anti_banner_facade::FilterFactoryProviderImpl>(&core.locator,
                                                                                                classFactory.Receive()),
                  oxa::result::Ok);
        // The code is returned unchecked, so that tests can also expect a failure here. Provider()
        // is the variant that demands success.
        return classFactory->CreateInstance(&core.locator, wz::anti_banner_facade::IFilterFactoryProvider::Iid,
                                            provider.ReceiveObject());
    }

    // Makes a new provider on each call, so two calls do not share one object.
    oxa::objptr_t<wz::anti_banner_facade::IFilterFactoryProvider> Provider()
    {
        oxa::objptr_t<wz::anti_banner_facade::IFilterFactoryProvider> provider;
        EXPECT_EQ(CreateProvider(provider), oxa::result::Ok);
        return provider;
    }

    oxa::objptr_t<pipeline::IRequestFilterFactory> Factory()
    {
        const wz::anti_banner_facade::FilterFactoryParameters parameters{&analyzer, &eventSink};
        oxa::objptr_t<pipeline::IRequestFilterFactory> factory;
        // The provider is a temporary that is released at the end of this statement, so the
        // factory has to live without the caller holding its provider.
        EXPECT_EQ(Provider()->CreateFilterFactory(parameters, factory.Receive()), oxa::result::Ok);
        return factory;
    }

    // The provider's request factory behind the probe, with `tls` as its TLS binding.
    void Register(const pipeline::SslFilterBinding& tls = {})
    {
        // Set before the registration, because from then on the pipeline may call the probe.
        probe.factory = Factory();
        oxa::objptr_t<pipeline::IHttpFilterRegistrar> registrar;
        ASSERT_EQ(pipeline.Service()->GetRegistrar(registrar.Receive()), oxa::result::Ok);
        const pipeline::FilterDescriptor descriptor{ProbeFilterId, 0, 1, {}};
        pipeline::RegistrationCookie cookie;
        // The cookie is dropped; the registration is taken back by pipeline.Clear(). ASSERT leaves
        // Register alone and not the calling test, which runs on after a failure here.
        ASSERT_EQ(registrar->RegisterRequestFilter(&descriptor, &probe, &tls, &cookie), oxa::result::Ok);
    }

    host::ExchangeReport Run(const Request& request = {}) const
    {
        host::ClientRequest client;
        client.url = request.url;
        client.method = request.method;
        client.fields = request.fields;
        client.processId = request.processId;
        client.flags = request.flags;
        client.tls = request.tls;
        // The server's response and its body are the same in every run, so differences between
        // reports come from the request and the filter.
        return pipeline.Run(client, {}, host::ServerResponse{}, {"content"});
    }

    // The records whose text holds `text`, with the filter's prefix cut off.
    std::vector<host::TraceRecord> FilterRecordsWith(const std::string& text) const
    {
        std::vector<host::TraceRecord> records;
        for (host::TraceRecord record : core.tracer.Records()) {
            if (record.text.find(text) == std::string::npos) {
                continue;
            }
            if (record.text.rfind("filter:", 0) == 0) {
                // Cuts up to and including the first tab: "filter:12\tblocked" becomes "blocked".
                // Without a tab, npos + 1 wraps to 0 and nothing is cut.
                record.text.erase(0, record.text.find('\t') + 1);
            }
            records.push_back(record);
        }
        return records;
    }

public:
    // Published in the locator, so declared before it.
    FakeAnalyzer analyzer;
    FakeEventSink eventSink;
    FakeResponseServices responseServices;
    FakeRegistry registry;
    // Declared ahead of the monitor and the info provider, whose initializers share it.
    std::shared_ptr<const host::ProcessTable> processes = std::make_shared<const host::ProcessTable>(Processes());
    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor = host::CreateProcessMonitor(processes);
    oxa::objptr_t<app_ctrl::IProcessInfoProvider> processInfo = host::CreateProcessInfoProvider(processes);
    oxa::objptr_t<app_ctrl::ICultureProvider> cultures =
        host::CreateCultureProvider({{BrowserImage, host::CultureRecord{BrowserCulture, "ru-RU", "ru-RU"}}});
    // Declared after the objects it publishes and before the pipeline, which takes its locator.
    // Members are destroyed in reverse, so the locator goes while the fakes still exist.
    host::CoreServices core;
    host::HttpPipeline pipeline{&core.locator, {}};
    // Destroyed before the pipeline, being declared after it, which is one more reason for the
    // destructor to clear the registrations first.
    RequestProbe probe;

private:
    // The host's own objects, which stay until the end.
    std::int32_t m_objectsBefore = 0;
};

} // namespace wz::tests::anti_banner
