// The host of the Do Not Track task's tests: the core services, a pipeline that records what is
// registered and removed (in one sequence, so that a test sees which came first), the statistics
// sender, JSON services that know the task's settings, a process monitor and supported-process
// registry with no processes, and fakes of the facade, the information service, the plug-in, the
// text converter and the event services. The task is made as the class table makes it.
#pragma once

#include "app_core/task_manager/task.h"
#include "app_core/text_converter.h"
#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "facade_desktop/dnt/task/dnt_task.h"
#include "host/core_services.h"
#include "host/descriptor_registry.h"
#include "host/host_object.h"
#include "host/json_serializer.h"
#include "host/json_writer.h"
#include "host/process_monitor.h"
#include "host/service_locator.h"
#include "host/statistics_sender.h"
#include "host/supported_process_registry.h"
#include "host/tracer.h"
#include "internal/helpers/settings_descriptors/dnt_settings_descriptors.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/json.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "plugins/dnt/dnt.h"
#include "pnx/stat/dnt_records.h"
#include "tests/support/recording_pipeline.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/dnt/events.h"
#include "wz/dnt/information.h"
#include "wz/dnt/task.h"
#include "wz/dnt/task_settings.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests::dnt {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
using wz::dnt::DntTaskSettings;

// Two distinct failure codes let an assertion tell who failed: this one comes from the fakes that
// are told to fail and from the plug-in control, the next only from the facade when it refuses a
// mask.
inline constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
inline constexpr auto CheckFailed = static_cast<oxa::result_t>(0x80000072U);

// A text that is not valid UTF-8 is reported as a non-fatal failure, so the test goes on with
// whatever the conversion left in `wide`.
inline oxa::string16_t Wide(const std::string& text)
{
    oxa::string16_t wide;
    EXPECT_EQ(wz::helpers::ConvertUtf8ToUtf16(text.data(), text.data() + text.size(), wide), oxa::result::Ok);
    return wide;
}

// Builds on the settings passed in and replaces only the exclusions, in the order given. It
// combines with InMode: WithExclusions({"a.example"}, InMode(1)) has mode 1 and the one mask.
inline DntTaskSettings WithExclusions(const std::vector<std::string>& masks, DntTaskSettings settings = {})
{
    settings.siteExclusions.clear();
    for (const std::string& mask : masks) {
        // Each exclusion is added with its flag off; a test that needs the flag sets it on the
        // result.
        settings.siteExclusions.push_back({Wide(mask), false});
    }
    return settings;
}

// Changes the mode and nothing else. The value is not checked, so a test can also pass a mode the
// task does not know.
inline DntTaskSettings InMode(std::uint32_t mode, DntTaskSettings settings = {})
{
    settings.processingMode = mode;
    return settings;
}

// One registration as the pipeline got it.
struct RegistrationRecord
{
    // The order of the fields is part of the contract: DefaultRegistration and Records fill this
    // aggregate by position. A field moved or inserted here must be moved in both, or equal types
    // such as mode and order would swap without a compile error.
    std::uint32_t cookie = 0;
    std::uint32_t requestId = 0;
    std::uint32_t requestMode = 0;
    std::uint32_t requestOrder = 0;
    std::uint32_t responseId = 0;
    std::uint32_t responseMode = 0;
    std::uint32_t responseOrder = 0;
    // The request's and the response's transformer classes added together, so the number alone
    // does not tell which side has them.
    std::size_t transformers = 0;
    // True only when both the request and the response factory were given; one without the other
    // reads as false.
    bool withFactories = false;
    std::uint32_t tlsId = 0;
    std::uint32_t tlsValue = 0;
    bool tlsPresent = false;
    bool withTlsFactory = false;

    friend bool operator==(const RegistrationRecord&, const RegistrationRecord&) = default;
    // Lets GoogleTest print a readable record when a comparison fails. Filter ids are written in
    // hexadecimal and std::dec is set again after each, so the other numbers stay decimal.
    // DefaultRegistration(1) prints as {1, 0xe4e2c60, 0, 11, 0x4738e89b, 0, 11, 0, 1, 0x7961c26a,
    // 11, 1, 1}.
    friend std::ostream& operator<<(std::ostream& out, const RegistrationRecord& record)
    {
        return out << '{' << record.cookie << std::hex << ", 0x" << record.requestId << std::dec << ", "
                   << record.requestMode << ", " << record.requestOrder << std::hex << ", 0x" << record.responseId
                   << std::dec << ", " << record.responseMode << ", " << record.responseOrder << ", "
                   << record.transformers << ", " << record.withFactories << std::hex << ", 0x" << record.tlsId
                   << std::dec << ", " << record.tlsValue << ", " << record.tlsPresent << ", " << record.withTlsFactory
                   << '}';
    }
};

// The registration of the default settings with the cookie `cookie`.
inline RegistrationRecord DefaultRegistration(std::uint32_t cookie, std::uint32_t mode = 0)
{
    // `mode` fills both the request and the response side, and 11 appears three times: as the
    // order of each side and as the TLS value. A change to the default filter ids or order in the
    // task settings has to be followed here.
    return {cookie, 0x0E4E2C60, mode, 11, 0x4738E89B, mode, 11, 0, true, 0x7961C26A, 11, true, true};
}

using wz::test::RecordingPipeline;

// What stands registered with `registrar` now, oldest first.
inline std::vector<RegistrationRecord> Records(const wz::test::RecordingRegistrar& registrar)
{
    // The result is a copy, so a test can keep it and compare it with what stands registered after
    // a later call.
    std::vector<RegistrationRecord> records;
    records.reserve(registrar.registered.size());
    for (const wz::test::Registration& entry : registrar.registered) {
        // Factories are reduced to whether they are present, because their addresses differ from
        // run to run and could not be compared with a fixed expectation.
        records.push_back({entry.cookie, entry.request.filterId, entry.request.mode, entry.request.order,
                           entry.response.filterId, entry.response.mode, entry.response.order,
                           entry.request.transformerClassIds.size() + entry.response.transformerClassIds.size(),
                           entry.requestFactory && entry.responseFactory, entry.tls.filterId, entry.tls.value,
                           entry.tls.present, static_cast<bool>(entry.tls.factory)});
    }
    return records;
}

// A session factory of the fake facade, made with the processing mode then in force. The task
// only hands it on.
class FakeSessionFactory : public dnt_facade::IDntSessionFactory,
                           public dnt_facade::IProcessingApprover,
                           public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<dnt_facade::IDntSessionFactory, dnt_facade::IProcessingApprover>;

    // Counts itself in a counter shared with the facade, so that a test can see whether the task
    // has let go of the factories it was given.
    explicit FakeSessionFactory(std::shared_ptr<std::atomic<int>> alive) : m_alive(std::move(alive))
    {
        // Goes through the member, because the parameter has been moved from and is null by now.
        ++*m_alive;
    }
    ~FakeSessionFactory()
    {
        --*m_alive;
    }

    // Sessions are not part of the task's tests: the out pointer is cleared and the call refused,
    // so code that did ask for a session would get an error and no stale pointer.
    oxa::result_t CreateSession(const oxa::string16_t& /*url*/, dnt_facade::IDntSession** session) noexcept override
    {
        *session = nullptr;
        return oxa::result::NotImplemented;
    }
    // Succeeds with "not required" whatever the domain.
    oxa::result_t IsDecodingRequired(const oxa::string8_t& /*domain*/, bool* required) noexcept override
    {
        *required = false;
        return oxa::result::Ok;
    }

private:
    // Shared ownership keeps the counter alive for a factory that outlives the facade; its
    // destructor still has to write to it.
    std::shared_ptr<std::atomic<int>> m_alive;
};

// The facade's two faces the task uses. It keeps each record pushed, refuses a record holding the
// mask `refusedMask` with 0x80000072, as the facade refuses a mask that is no URL, and can be made
// to fail its session factories.
class FakeFacade final : public dnt_facade::IDntFacade, public dnt_facade::IFactorySettings
{
public:
    // Only counts. The facade is a member of the fixture, so its lifetime is the fixture's and no
    // count ever deletes it.
    std::uint32_t AddRef() noexcept override
    {
        return static_cast<std::uint32_t>(++m_references);
    }
    std::uint32_t Release() noexcept override
    {
        // Reaching zero has no effect beyond the number, which a test reads through References().
        return static_cast<std::uint32_t>(--m_references);
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        // Interface id 0 is answered with the IFactorySettings face. The class has two interface
        // bases at different addresses, so each branch casts to the exact base before the pointer
        // becomes a void*; storing plain `this` would give the caller the wrong table of methods.
        if (iid == 0 || iid == dnt_facade::IFactorySettings::Iid) {
            *out = static_cast<dnt_facade::IFactorySettings*>(this);
        } else if (iid == dnt_facade::IDntFacade::Iid) {
            *out = static_cast<dnt_facade::IDntFacade*>(this);
        } else {
            *out = nullptr;
            // Returns before AddRef: a refused caller gets null and has no reference to release.
            return oxa::result::NoInterface;
        }
        // The reference belongs to the caller, who has to release it.
        AddRef();
        return oxa::result::Ok;
    }

    oxa::result_t SetSettings(const dnt_facade::DntFacadeSettings& settings) noexcept override
    {
        for (const auto& exclusion : settings.siteExclusions) {
            if (exclusion.mask == refusedMask) {
                return CheckFailed;
            }
        }
        // Copying the record may throw and the method is noexcept, so the copy runs inside the
        // boundary helper, and the helper's result is the answer.
        return oxa::AtBoundarySilently([&] { pushed.push_back(settings); });
    }
    oxa::result_t CreateSessionFactory(dnt_facade::IDntSessionFactory** factory) noexcept override
    {
        // Counts down with each refusal: set to 2, the next two calls fail and the third makes a
        // factory. A refused call does not touch `factory`.
        if (sessionFactoryFailures > 0) {
            --sessionFactoryFailures;
            return HostFailure;
        }
        // Detach passes the new object's reference to the caller. The factory gets a copy of the
        // `liveFactories` pointer, so all factories of this facade count in one place.
        return oxa::AtBoundarySilently([&] {
            *factory =
                oxa::CreateObject<dnt_facade::IDntSessionFactory, FakeSessionFactory>(nullptr, liveFactories).Detach();
        });
    }

    // The references others hold.
    int References() const noexcept
    {
        return m_references.load();
    }

    // Accepted records only, oldest first.
    std::vector<dnt_facade::DntFacadeSettings> pushed;
    // Can be changed by a test to have another mask refused.
    oxa::string16_t refusedMask = Wide("http://[");
    // The next this many session factories fail with HostFailure.
    int sessionFactoryFailures = 0;
    // The number of session factories not yet destroyed; zero once the task and everyone else have
    // released theirs.
    std::shared_ptr<std::atomic<int>> liveFactories = std::make_shared<std::atomic<int>>(0);

private:
    // Starts at zero and not one, since the fixture owns the facade without holding a counted
    // reference.
    std::atomic<int> m_references{0};
};

// Answers only the list of social networks. The other lists are refused with NotImplemented and
// their out arguments are left alone.
class FakeInformation final : public host::HostObject<wz::dnt::IDntInformation>
{
public:
    oxa::result_t GetSocialNetworkServices(oxa::types::vector_t<wz::dnt::SocialNetworkService>* list) noexcept override
    {
        // A failure set by the test wins over the list, and `list` is then left untouched.
        if (oxa::Failed(failure)) {
            return failure;
        }
        return oxa::AtBoundarySilently([&] { *list = services; });
    }
    oxa::result_t GetWebAnalyticsServices(oxa::types::vector_t<oxa::string16_t>* /*names*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetAdAgencyServices(oxa::types::vector_t<oxa::string16_t>* /*names*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetWebBugServices(oxa::types::vector_t<oxa::string16_t>* /*names*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved7() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved8() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    // Empty unless a test fills it, which gives a successful call with no services.
    oxa::types::vector_t<wz::dnt::SocialNetworkService> services;
    oxa::result_t failure = oxa::result::Ok;
};

// One call of the plug-in control: the settings, or a site with its blocking.
struct SiteBlocking
{
    std::string site;
    bool block = false;

    friend bool operator==(const SiteBlocking&, const SiteBlocking&) = default;
    // Used by GoogleTest to show the calls when a comparison of `sites` fails.
    friend std::ostream& operator<<(std::ostream& out, const SiteBlocking& call)
    {
        return out << '{' << call.site << ", " << call.block << '}';
    }
};

// Keeps each call and then answers HostFailure, so a task call that still succeeds in a test shows
// that the plug-in's answer does not decide the task's own.
class FakePluginControl final : public host::HostObject<plugins::dnt::IDntPluginControl>
{
public:
    oxa::result_t SetSettings(const plugins::dnt::DntPluginSettings& received) noexcept override
    {
        // The outcome of the recording is dropped because the answer is fixed; a copy that failed
        // shows up as a missing entry.
        static_cast<void>(oxa::AtBoundarySilently([&] { settings.push_back(received); }));
        return HostFailure;
    }
    oxa::result_t SetSiteBlocking(const oxa::string16_t& site, bool block) noexcept override
    {
        static_cast<void>(oxa::AtBoundarySilently([&] {
            oxa::string8_t text;
            // The check comes before the push, so a site that cannot be converted adds no entry.
            oxa::CheckResult(wz::helpers::ConvertUtf16ToUtf8(site.data(), site.data() + site.size(), text));
            sites.push_back({std::string(text.view()), block});
        }));
        return HostFailure;
    }

    std::vector<plugins::dnt::DntPluginSettings> settings;
    std::vector<SiteBlocking> sites;
};

class FakePlugin final : public host::HostObject<plugins::dnt::IDntPlugin>
{
public:
    // The control is a member and lives as long as the plug-in. Detach gives the pointer out
    // without the temporary releasing it, so the caller's Release is the one that balances it.
    oxa::result_t GetControl(plugins::dnt::IDntPluginControl** out) noexcept override
    {
        *out = oxa::objptr_t<plugins::dnt::IDntPluginControl>(&control).Detach();
        return oxa::result::Ok;
    }

    FakePluginControl control;
};

// UTF-8, as the host's converter gives it with the task's words; any other words fail.
class FakeTextConverter final : public host::HostObject<app_core::ITextConverter>
{
public:
    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t ToMultiByte(std::uint32_t context, app_core::MultiByteEncoding encoding, std::uint32_t flags,
                              const char16_t* begin, const char16_t* end, oxa::string8_t* text) noexcept override
    {
        // A failure set by the test is reported first, even when the arguments are right. Without
        // one, any context other than 0, encoding other than UTF-8 or flags other than 1 gives
        // InvalidArgument, so a task that changes its arguments is noticed.
        if (context != 0 || encoding != app_core::MultiByteEncoding::Utf8 || flags != 1 || oxa::Failed(failure)) {
            return oxa::Failed(failure) ? failure : oxa::result::InvalidArgument;
        }
        return wz::helpers::ConvertUtf16ToUtf8(begin, end, *text);
    }

    oxa::result_t failure = oxa::result::Ok;
};

// Accepts events and keeps nothing; it is there for the task to find in the locator.
class FakeTrackingBlockSink final : public host::HostObject<wz::dnt::ITrackingBlockEventSink>
{
public:
    oxa::result_t OnTrackingBlockEvent(const wz::dnt::TrackingBlockEvent& /*event*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

class FakeNotTrackingSink final : public host::HostObject<wz::dnt::INotTrackingEventSink>
{
public:
    oxa::result_t OnNotTrackingEvent(const wz::dnt::NotTrackingEvent& /*event*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

// Accepts verdicts without recording them, so a test cannot learn from it what was sent.
class FakeDispatcher final : public host::HostObject<wz::dnt::IDntEventDispatcher>
{
public:
    oxa::result_t SendEvent(const wz::dnt_engine::DntVerdict& /*verdict*/, const oxa::string16_t& /*pageUrl*/,
                            const oxa::string16_t& /*requestUrl*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

// A new task, made as the class table's factory makes it; the code of a creation that fails.
inline oxa::result_t CreateTask(oxa::IServiceLocator* locator,
                                oxa::objptr_t<app_core::task_manager::task::ITask>& created)
{
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    // When the class factory cannot be had, its code is returned at once and `created` is not
    // touched; otherwise the code is that of CreateInstance. The same locator serves both steps.
    if (const oxa::result_t found = oxa::GetClassObjectFactory<wz::dnt::DntTask>(locator, classFactory.Receive());
        oxa::Failed(found)) {
        return found;
    }
    return classFactory->CreateInstance(locator, app_core::task_manager::task::ITask::Iid, created.ReceiveObject());
}

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. After a failed
// creation the caller therefore still gets the pointer and goes on; tests of failing creation call
// CreateTask instead.
inline oxa::objptr_t<app_core::task_manager::task::ITask> MakeTask(oxa::IServiceLocator* locator)
{
    oxa::objptr_t<app_core::task_manager::task::ITask> created;
    EXPECT_EQ(CreateTask(locator, created), oxa::result::Ok);
    return created;
}

// The task's host. The plug-in and the not-tracking sink are published only when a test asks.
class TaskHost : public ::testing::Test
{
protected:
    TaskHost()
    {
        // The statistics sender goes into the core locator; the services below go into `locator`,
        // which is built on top of it.
        statistics.PublishIn(core.locator);
        // The registrar's failure code is the one the other fakes use, so tests compare with a
        // single constant.
        pipelineService.registrar.failure = HostFailure;
        locator.Publish<pipeline::IHttpPipelineService>(&pipelineService);
        locator.Publish<dnt_facade::IDntFacade>(&facade);
        locator.Publish<wz::dnt::IDntInformation>(&information);
        locator.Publish<app_core::ITextConverter>(&converter);
        locator.Publish<wz::dnt::ITrackingBlockEventSink>(&trackingSink);
        locator.Publish<wz::dnt::IDntEventDispatcher>(&dispatcher);
        locator.Publish<app_ctrl::IProcessMonitor>(m_processMonitor.Get());
        locator.Publish<app_ctrl::ISupportedProcessRegistry>(m_registry.Get());
        locator.Publish<oxa::ISerObjDescriptorRegistry>(m_descriptors.Get());
        locator.Publish<oxa::IJsonWriterFactory>(m_writers.Get());
        locator.Publish<oxa::IJsonSerializer>(m_printer.Get());
        // Comes last, so that every service published above can already be found while the task is
        // being created.
        task = MakeTask(&locator);
    }

    ~TaskHost() override
    {
        // The body of the destructor runs before any member is destroyed, so the task can still
        // call the locators and the fakes while it shuts down.
        task.Reset();
    }

    // The task exists by the time a test can call this, so only lookups made afterwards find the
    // plug-in.
    void PublishPlugin()
    {
        locator.Publish<plugins::dnt::IDntPlugin>(&plugin);
    }

    oxa::result_t Construct(const DntTaskSettings& settings)
    {
        // The interface pointer is a temporary that lives until the end of the statement, which
        // covers the call. The settings are passed by address and belong to the caller.
        return oxa::query_interface_cast<wz::dnt::ITaskConstruct>(task.Get())->Construct(&settings);
    }
    oxa::result_t SetSettings(const DntTaskSettings& settings)
    {
        return oxa::query_interface_cast<wz::dnt::ITaskSettings>(task.Get())->SetSettings(&settings);
    }

    // The records of type Record sent since the last call, in order.
    template <class Record>
    std::vector<Record> Sent()
    {
        // Taking the packets empties the sender, so records of other types are dropped too. A test
        // that wants types A and B from the same action cannot call Sent<A>() and then Sent<B>():
        // the second would come back empty.
        std::vector<Record> records;
        for (const host::SentPacket& sent : statistics.TakeSent()) {
            // The packet gives its object untyped, so the type id has to match before the cast
            // below is valid.
            if (sent.packet.Descriptor()->typeId == Record::TypeId) {
                records.push_back(*static_cast<const Record*>(sent.packet.Object()));
            }
        }
        return records;
    }

    // The texts of the records traced at `level` since the fixture was made or last forgot.
    std::vector<std::string> Traced(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        const auto records = core.tracer.Records();
        // Starts at the mark left by ForgetTraces: with 5 records and a mark of 3, only those at 3
        // and 4 are looked at. Reading does not move the mark, so several levels can be asked for
        // one after the other.
        for (std::size_t index = m_tracesSeen; index < records.size(); ++index) {
            if (records[index].level == level) {
                texts.push_back(records[index].text);
            }
        }
        return texts;
    }
    void ForgetTraces()
    {
        // Moves the mark only; the tracer keeps its records.
        m_tracesSeen = core.tracer.Records().size();
    }

public:
    // Published in the locators, so declared before them.
    host::StatisticsSender statistics;
    RecordingPipeline pipelineService;
    FakeFacade facade;
    FakeInformation information;
    FakePlugin plugin;
    FakeTextConverter converter;
    FakeTrackingBlockSink trackingSink;
    // Not published by the constructor; a test that needs it publishes it through `locator`.
    FakeNotTrackingSink notTrackingSink;
    FakeDispatcher dispatcher;

private:
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_processMonitor =
        host::CreateProcessMonitor(std::make_shared<const host::ProcessTable>());
    oxa::objptr_t<app_ctrl::ISupportedProcessRegistry> m_registry =
        host::CreateSupportedProcessRegistry(std::make_shared<const host::SupportedProcessTable>());
    // The settings and the element types of their two lists. It has to stay declared before
    // `m_descriptors`, whose initializer reads it.
    const oxa::SerObjDescriptor* m_known[3] = {oxa::ser::DescriptorOf<DntTaskSettings>(),
                                               oxa::ser::DescriptorOf<wz::dnt::DntSiteExclusion>(),
                                               oxa::ser::DescriptorOf<wz::dnt::DntTrackingServiceSetting>()};
    oxa::objptr_t<oxa::ISerObjDescriptorRegistry> m_descriptors = host::CreateDescriptorRegistry(m_known);
    oxa::objptr_t<oxa::IJsonWriterFactory> m_writers = host::CreateJsonWriterFactory();
    oxa::objptr_t<oxa::IJsonSerializer> m_printer = host::CreateJsonSerializer();
    std::size_t m_tracesSeen = 0;

public:
    // The order of these three matters: `locator` takes the address of the core locator, and
    // `task`, declared last, is the first to be destroyed.
    host::CoreServices core;
    host::ServiceLocator locator{&core.locator};
    oxa::objptr_t<app_core::task_manager::task::ITask> task;
};

} // namespace wz::tests::dnt
