// The host of the Do Not Track HTTP tests: the stand-in pipeline, process monitor, registry of
// supported browsers and statistics sender, with the fakes of the facade's session factory, the
// event dispatcher and the parent-page provider. The factories under test are registered behind
// probes that keep each CreateFilter answer and, on the request side, what the factory did with
// its session.
#pragma once

#include "dnt_http_fakes.h"
#include "facade_desktop/dnt/http/filter_factories.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/http_pipeline.h"
#include "host/process_monitor.h"
#include "host/statistics_sender.h"
#include "host/supported_process_registry.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "pnx/stat/dnt_records.h"
#include "tests/support/filter_traces.h"
#include "tests/support/probe_registration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wz::tests::dnt {

// A browser that the engine handles, one the registry knows but the engine does not, and a
// process that is no browser at all.
inline constexpr std::uint32_t BrowserPid = 4100;
// A process id leads to a browser type by way of the image name: 4200 is C:\old\old.exe in
// Processes(), which SupportedProcesses() lists with type 3. For 4300 the chain ends at tool.exe,
// which has no entry there.
inline constexpr std::uint32_t OldBrowserPid = 4200;
inline constexpr std::uint32_t ToolPid = 4300;
inline constexpr std::uint32_t SupportedBrowserType = 8;
inline constexpr std::uint32_t UnsupportedBrowserType = 3;
inline constexpr app_ctrl::BrowserInfo Browser{SupportedBrowserType, 120, 1, 2, 3};
inline constexpr std::uint32_t ProbeFilterId = 91;

// Builds one running process for each of the three ids, with image names that must match the keys
// of SupportedProcesses() for a lookup to succeed.
inline host::ProcessTable Processes()
{
    host::ProcessTable table;
    for (const auto& [pid, image] :
         {std::pair{BrowserPid, u"C:\\browser\\browser.exe"}, std::pair{OldBrowserPid, u"C:\\old\\old.exe"},
          std::pair{ToolPid, u"C:\\tool\\tool.exe"}}) {
        host::ProcessRecord process;
        process.processId = pid;
        // Differs from the process id on purpose, for example 41000 for 4100, so code that mixes
        // up the two finds nothing. The ULL suffix makes the product 64 bits wide.
        process.uniqueId = pid * 10ULL;
        process.imageFileName = image;
        table.push_back(process);
    }
    return table;
}

// Maps image names to browser data. The tool's image is left out, and that absence is what makes
// it no browser.
inline host::SupportedProcessTable SupportedProcesses()
{
    return {{u"C:\\browser\\browser.exe", Browser},
            {u"C:\\old\\old.exe", app_ctrl::BrowserInfo{UnsupportedBrowserType, 99, 0, 0, 0}}};
}

// Outcome of one CreateFilter call on the request side: its code, and how often the factory called
// LetGo and read the header while making up its mind.
struct RequestAnswer
{
    oxa::result_t answer = 0;
    int letGoCalls = 0;
    int headerReads = 0;
};

// Registered with the pipeline in place of the factory under test. It passes each call on with a
// wrapped session and keeps the outcome, which the exchange report alone would not show.
class RequestProbe final : public host::HostObject<pipeline::IRequestFilterFactory>
{
public:
    oxa::result_t CreateFilter(pipeline::IRequestFilterSession* session, pipeline::IFilter** filter) noexcept override
    {
        // Lives on the stack for this one call, so the factory may use the session only until
        // CreateFilter returns.
        RequestSessionProbe probe(session);
        const oxa::result_t answer = factory->CreateFilter(&probe, filter);
        // Checked before the probe goes out of scope: a reference still held now would point to a
        // destroyed object.
        EXPECT_TRUE(probe.Released());
        // Taken only after the factory has answered, so exchanges on different threads can be
        // inside the factory at the same time.
        const std::lock_guard lock(m_mutex);
        m_answers.push_back({answer, probe.LetGoCalls(), probe.headerReads.load()});
        return answer;
    }

    std::vector<RequestAnswer> Answers() const
    {
        const std::lock_guard lock(m_mutex);
        return m_answers;
    }

    // Must be set before the first exchange, as CreateFilter uses it without a check.
    oxa::objptr_t<pipeline::IRequestFilterFactory> factory;

private:
    mutable std::mutex m_mutex;
    std::vector<RequestAnswer> m_answers;
};

// Counterpart for responses. It passes the pipeline's session on unwrapped and keeps the code
// alone.
class ResponseProbe final : public host::HostObject<pipeline::IResponseFilterFactory>
{
public:
    oxa::result_t CreateFilter(pipeline::IResponseFilterSession* session, pipeline::IFilter** filter) noexcept override
    {
        const oxa::result_t answer = factory->CreateFilter(session, filter);
        const std::lock_guard lock(m_mutex);
        m_answers.push_back(answer);
        return answer;
    }

    std::vector<oxa::result_t> Answers() const
    {
        const std::lock_guard lock(m_mutex);
        return m_answers;
    }

    oxa::objptr_t<pipeline::IResponseFilterFactory> factory;

private:
    mutable std::mutex m_mutex;
    std::vector<oxa::result_t> m_answers;
};

// The defaults describe a tracked GET by the supported browser, with a referer, so a test changes
// only the field it is about.
struct Exchange
{
    std::string url = "http://tracker.example.net/t.gif";
    std::string method = "GET";
    // Empty: the request has no Referer field.
    std::string referer = "http://www.example.org/news?id=1";
    std::uint32_t flags = 0;
    std::uint32_t processId = BrowserPid;
};

// Ties the pieces together: Register() puts both factories behind the probes, Run() sends an
// exchange through the pipeline, and the results are read from the probes, the fakes and
// SentDetections(). The destructor then checks that nothing is still held.
class DntHttpHost : public ::testing::Test
{
protected:
    DntHttpHost()
    {
        core.locator.Publish<app_ctrl::IProcessMonitor>(processMonitor.Get());
        core.locator.Publish<app_ctrl::ISupportedProcessRegistry>(registry.Get());
        statistics.PublishIn(core.locator);
        pipeline.PublishIn(core.locator);
        // Taken last, so whatever the members and the publishing above have created belongs to the
        // starting count, and only objects made by the test must disappear.
        m_objectsBefore = oxa::detail::ModuleObjectCount();
    }

    ~DntHttpHost() override
    {
        // The probes' references and the pipeline's registrations must go before the counts are
        // compared. The factories received references to the session factory and the dispatcher,
        // so they have to be gone before those counts can reach zero.
        requestProbe.factory.Reset();
        responseProbe.factory.Reset();
        pipeline.Clear();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(core.allocator.LiveBlocks(), 0U);
        EXPECT_TRUE(sessions.SessionsReleased());
        EXPECT_EQ(sessions.References(), 0);
        EXPECT_EQ(dispatcher.References(), 0);
    }

    // Kept out of the constructor, so that a test which does not call it runs with no parent-page
    // provider in the locator.
    void PublishParentPages()
    {
        core.locator.Publish<wz::dnt::IDntParentPageUrlProvider>(&parentPages);
    }

    // The parent-page provider is not among the inputs; it can be reached only through the
    // locator. The fakes are fixture members lent out as counted references, which the destructor
    // expects back.
    wz::dnt::FilterFactoryInputs Inputs(bool skipTrustedUrl = false)
    {
        wz::dnt::FilterFactoryInputs inputs;
        inputs.locator = &core.locator;
        inputs.sessionFactory = oxa::objptr_t<wz::dnt_facade::IDntSessionFactory>(&sessions);
        inputs.dispatcher = oxa::objptr_t<wz::dnt::IDntEventDispatcher>(&dispatcher);
        inputs.processMonitor = processMonitor;
        inputs.supportedProcessRegistry = registry;
        inputs.statisticsSender = oxa::objptr_t<pnx::IStatisticsSender>(statistics.Sender());
        inputs.skipTrustedUrl = skipTrustedUrl;
        return inputs;
    }

    // Both factories of the inputs under one registration, behind the probes.
    void Register(bool skipTrustedUrl = false)
    {
        // One set of inputs serves both factories, so the request side and the response side work
        // with the same session factory and dispatcher.
        const auto inputs = Inputs(skipTrustedUrl);
        requestProbe.factory = wz::dnt::CreateRequestFilterFactory(inputs);
        responseProbe.factory = wz::dnt::CreateResponseFilterFactory(inputs);
        // Comes after both `factory` members are set, because the probes forward to them as soon
        // as an exchange runs.
        wz::test::RegisterFirst(pipeline, ProbeFilterId, &requestProbe, &responseProbe);
    }

    host::ExchangeReport Run(const Exchange& exchange = {})
    {
        host::ClientRequest request;
        request.url = exchange.url;
        request.method = exchange.method;
        request.flags = exchange.flags;
        request.processId = exchange.processId;
        // An empty referer leaves the field out altogether, which is not the same as sending a
        // Referer with no value.
        if (!exchange.referer.empty()) {
            request.fields.push_back({"Referer", exchange.referer});
        }
        return pipeline.Run(request, {}, host::ServerResponse{}, {"body"});
    }

    std::vector<pnx::stat::dnt::DntTrackingDetect> SentDetections()
    {
        std::vector<pnx::stat::dnt::DntTrackingDetect> detections;
        for (const host::SentPacket& sent : statistics.TakeSent()) {
            // The type id has to be compared first, since the static_cast below checks nothing and
            // packets of other types may have been sent too.
            if (sent.packet.Descriptor()->typeId == pnx::stat::dnt::DntTrackingDetect::TypeId) {
                // Copied, because the object belongs to a packet that does not outlive this loop.
                detections.push_back(*static_cast<const pnx::stat::dnt::DntTrackingDetect*>(sent.packet.Object()));
            }
        }
        return detections;
    }

    std::vector<std::string> Traces(const std::string& part) const
    {
        return wz::test::UnprefixedTraces(core.tracer, part);
    }

public:
    // Published in the locator, or handed to the factories, so declared before it.
    FakeSessionFactory sessions;
    RecordingDispatcher dispatcher;
    FakeParentPages parentPages;
    // Initialised before the process monitor below, whose creation uses it.
    std::shared_ptr<const host::ProcessTable> processes = std::make_shared<const host::ProcessTable>(Processes());
    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor = host::CreateProcessMonitor(processes);
    oxa::objptr_t<app_ctrl::ISupportedProcessRegistry> registry =
        host::CreateSupportedProcessRegistry(std::make_shared<const host::SupportedProcessTable>(SupportedProcesses()));
    host::StatisticsSender statistics;
    // Destroyed before the fakes and services above it, so the locator never outlives what was
    // published in it.
    host::CoreServices core;
    // Takes the address of the locator, so it has to follow `core`.
    host::HttpPipeline pipeline{&core.locator, {}};
    // The probes are destroyed before the pipeline that has them registered, which is why the
    // destructor clears the pipeline while they still exist.
    RequestProbe requestProbe;
    ResponseProbe responseProbe;

private:
    std::int32_t m_objectsBefore = 0;
};

} // namespace wz::tests::dnt
