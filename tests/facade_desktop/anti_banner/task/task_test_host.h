// The host of the anti-banner task's tests: on top of the anti-banner filter's host (pipeline,
// process monitor, cultures, supported processes, stub responses), the stand-in URL normalizers,
// JSON services, anti-banner sinks and CSS blocking sessions, the module's URL factories and
// filter factory provider, a recording event listener, a statistics client that keeps the
// URL-filter records posted to it, and a rules provider factory whose analyzers block the URLs a
// test names and whose selector providers hear of "commits". A registrar in front of the
// pipeline's keeps what the task registers. The task is made as the class table makes it.
//
// The task's services live in a locator of their own over the filter host's, declared after
// them, so that it lets go of them before they go.
#pragma once

#include "../facade/filter_test_host.h"
#include "../fake_event_listener.h"
#include "app_core/url_normalization_service.h"
#include "app_core/url_text_normalizer.h"
#include "app_ctrl/process_monitor.h"
#include "browser_integration/anti_banner/css_blocking.h"
#include "facade_desktop/anti_banner/facade/filter_factory_provider_impl.h"
#include "facade_desktop/anti_banner/task/anti_banner_task.h"
#include "host/anti_banner_sinks.h"
#include "host/css_blocking_sessions.h"
#include "host/descriptor_registry.h"
#include "host/host_object.h"
#include "host/json_serializer.h"
#include "host/json_writer.h"
#include "host/kept_records.h"
#include "host/process_monitor.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "internal/helpers/settings_descriptors/anti_banner_settings_descriptors.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/json.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "services/url_processing/url_factory.h"
#include "services/url_processing/url_matcher_factory.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "traffic_processing/http_pipeline.h"
#include "webnetstat/statistics_records.h"
#include "webnetstat/web_net_stat.h"
#include "wz/anti_banner/block_events.h"
#include "wz/anti_banner/css_rules_provider.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/anti_banner/task.h"
#include "wz/anti_banner/task_settings.h"
#include "wz/anti_banner/url_analyzer.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"
#include "wz/url_processing/url.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests::anti_banner {

using wz::anti_banner::TaskPerUserSettings;
using wz::anti_banner::TaskSettings;
using wz::anti_banner::TaskUserSettings;

// The failure that a test lets a fake answer, as through FakeStatistics::answer. A code of its own
// is easy to find again, for instance as 0x80000221 in the text of a trace.
inline constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
// Blocked() compares the filter of the pipeline's decision with this id to tell the task's answer
// from that of another filter.
inline constexpr std::uint32_t TaskFilterId = 0xBFC69ABE;
// Blocked by the fake filter lists.
inline constexpr const char* AdUrl = "http://ads.example.net/b.png";
// Blocked by no filter list: only a user's black list blocks it.
inline constexpr const char* OtherUrl = "http://other.example.net/x.png";

// Names a case of a table by its `name`.
struct CaseName
{
    // Works for every parameter type with a `name` that converts to a string. GoogleTest takes the
    // result as the test's suffix, so names must be unique within a table and hold letters, digits
    // and underscores.
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& tested) const
    {
        return tested.param.name;
    }
};

// The SID of the browser's user, S-1-5-21-263: the blocker keys its sessions by it and names
// them by its text.
inline std::vector<std::uint8_t> UserSid()
{
    return {1, 2, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 7, 1, 0, 0};
}

// The filter host's processes, the browser's user with a SID that converts to text.
inline host::ProcessTable TaskProcesses()
{
    // Starts from the filter host's table and replaces one field of the browser's process; the
    // other processes stay as they are.
    host::ProcessTable processes = Processes();
    for (host::ProcessRecord& process : processes) {
        if (process.processId == BrowserPid) {
            process.userSid = UserSid();
        }
    }
    return processes;
}

// Widens char by char, with no decoding, so it is right for ASCII text alone. A letter that takes
// two bytes in UTF-8 would become two separate UTF-16 units.
inline oxa::string16_t Wide(const std::string& text)
{
    return {text.begin(), text.end()};
}

inline oxa::bytes_t Bytes(const std::vector<std::uint8_t>& bytes)
{
    oxa::bytes_t result;
    result.append(bytes.begin(), bytes.end());
    return result;
}

// Each pair is a text and whether the entry is enabled. Order and duplicates are kept, which the
// tests of list changes rely on.
inline oxa::types::vector_t<EnabledString16> Entries(std::initializer_list<std::pair<std::string, bool>> entries)
{
    oxa::types::vector_t<EnabledString16> list;
    for (const auto& [value, enabled] : entries) {
        list.push_back(EnabledString16{Wide(value), enabled});
    }
    return list;
}

inline TaskPerUserSettings UserEntry(const std::vector<std::uint8_t>& user, TaskUserSettings settings)
{
    return {Bytes(user), std::move(settings)};
}

// One enabled mask in the black list and defaults elsewhere. Given a plain URL such as OtherUrl,
// it blocks that address for the user it is set for.
inline TaskUserSettings BlackListed(const std::string& mask)
{
    TaskUserSettings settings;
    settings.requestUrlMaskBlackList = Entries({{mask, true}});
    return settings;
}

// Settings that give the browser's user `settings`.
inline TaskSettings ForBrowserUser(TaskUserSettings settings)
{
    // Other users get default-constructed settings, since defaultUserSettings is left untouched.
    TaskSettings task;
    task.usersSettings.push_back(UserEntry(UserSid(), std::move(settings)));
    return task;
}

// The URL-filter records posted to it, as the statistics client would send them; other records
// are answered and dropped. Every post answers `answer`.
class FakeStatistics final : public host::HostObject<webnetstat::IWebNetStat2>
{
public:
    // The task is expected to use Post() alone; the other calls answer NotImplemented.
    oxa::result_t GetUrlsInfo(const oxa::SerObjHolder* /*request*/, oxa::SerObjHolder* /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Post(const oxa::SerObjHolder* record, webnetstat::IWebNetStatResponseNotify* notify) noexcept override
    {
        // The task posts without asking for a response, so a notify object here is a failure of
        // the test.
        EXPECT_EQ(notify, nullptr);
        // The holder gives its object without a static type. The cast below is valid for this one
        // record type, so the type id is compared first.
        if (record->Descriptor()->typeId == webnetstat::WebNetStatUrlFltStat::TypeId) {
            // Kept before the answer is given, so a record that the test has refused is counted
            // all the same.
            records.Add(*static_cast<const webnetstat::WebNetStatUrlFltStat*>(record->Object()));
        }
        return answer;
    }
    oxa::result_t GetUrlsInfoFromCache(const oxa::SerObjHolder* /*request*/,
                                       oxa::SerObjHolder* /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Cancel(webnetstat::IWebNetStatResponseNotify* /*notify*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    host::KeptRecords<webnetstat::WebNetStatUrlFltStat> records;
    // A plain field that Post() reads without a lock, so a test sets it before it makes the change
    // that posts.
    oxa::result_t answer = oxa::result::Ok;
};

// What a registration of the task was made of.
struct RegistrationRecord
{
    // A flat copy of the descriptor and the TLS binding. Factories are reduced to whether one was
    // given, so a test can compare a whole registration with == and without holding on to the
    // task's objects.
    std::uint32_t filterId = 0;
    std::uint32_t mode = 0;
    std::uint32_t order = 0;
    std::size_t transformers = 0;
    bool withFactory = false;
    std::uint32_t tlsFilterId = 0;
    std::uint32_t tlsValue = 0;
    bool tlsPresent = false;
    bool withTlsFactory = false;

    friend bool operator==(const RegistrationRecord&, const RegistrationRecord&) = default;
    friend std::ostream& operator<<(std::ostream& out, const RegistrationRecord& record)
    {
        // std::hex stays set on the stream, so std::dec follows each filter id; otherwise the mode
        // and the order would be printed in hex too.
        return out << '{' << std::hex << record.filterId << std::dec << ", " << record.mode << ", " << record.order
                   << ", " << record.transformers << ", " << record.withFactory << ", " << std::hex
                   << record.tlsFilterId << std::dec << ", " << record.tlsValue << ", " << record.tlsPresent << ", "
                   << record.withTlsFactory << '}';
    }
};

// Keeps each request registration that the pipeline's registrar made, and each removal asked.
class RecordingRegistrar final : public host::HostObject<pipeline::IHttpFilterRegistrar>
{
public:
    explicit RecordingRegistrar(oxa::objptr_t<pipeline::IHttpFilterRegistrar> registrar)
        : m_registrar(std::move(registrar))
    {}

    oxa::result_t RegisterRequestFilter(const pipeline::FilterDescriptor* descriptor,
                                        pipeline::IRequestFilterFactory* factory,
                                        const pipeline::SslFilterBinding* binding,
                                        pipeline::RegistrationCookie* cookie) noexcept override
    {
        // Forwarded first and recorded after success, so a registration that the pipeline refuses
        // leaves no record.
        const oxa::result_t registered = m_registrar->RegisterRequestFilter(descriptor, factory, binding, cookie);
        if (oxa::Succeeded(registered)) {
            // Reads through `descriptor` and `binding`, so both must be given. The factory may be
            // null and is then recorded as absent.
            registrations.Add({descriptor->filterId, descriptor->mode, descriptor->order,
                               descriptor->transformerClassIds.size(), factory != nullptr, binding->filterId,
                               binding->value, binding->present, static_cast<bool>(binding->factory)});
        }
        return registered;
    }
    oxa::result_t UnregisterRequestFilter(pipeline::RegistrationCookie cookie) noexcept override
    {
        // Recorded before the call, whatever its result: this list holds the removals asked for,
        // not those that succeeded. Of the cookie, just the low part is kept.
        removals.Add(cookie.low);
        return m_registrar->UnregisterRequestFilter(cookie);
    }
    oxa::result_t RegisterResponseFilter(const pipeline::FilterDescriptor* descriptor,
                                         pipeline::IResponseFilterFactory* factory,
                                         const pipeline::SslFilterBinding* binding,
                                         pipeline::RegistrationCookie* cookie) noexcept override
    {
        // Counted, not described: the task works with request filters, so a test needs to know no
        // more than whether one of these slots was called.
        others.Add(1);
        return m_registrar->RegisterResponseFilter(descriptor, factory, binding, cookie);
    }
    oxa::result_t UnregisterResponseFilter(pipeline::RegistrationCookie cookie) noexcept override
    {
        others.Add(1);
        return m_registrar->UnregisterResponseFilter(cookie);
    }
    oxa::result_t RegisterFilters(const pipeline::FilterDescriptor* requestDescriptor,
                                  pipeline::IRequestFilterFactory* requestFactory,
                                  const pipeline::FilterDescriptor* responseDescriptor,
                                  pipeline::IResponseFilterFactory* responseFactory,
                                  const pipeline::SslFilterBinding* binding,
                                  pipeline::RegistrationCookie* cookie) noexcept override
    {
        others.Add(1);
        return m_registrar->RegisterFilters(requestDescriptor, requestFactory, responseDescriptor, responseFactory,
                                            binding, cookie);
    }
    oxa::result_t UnregisterFilters(pipeline::RegistrationCookie cookie) noexcept override
    {
        others.Add(1);
        return m_registrar->UnregisterFilters(cookie);
    }

    host::KeptRecords<RegistrationRecord> registrations;
    host::KeptRecords<std::uint32_t> removals;
    // Calls of the other slots.
    host::KeptRecords<int> others;

private:
    oxa::objptr_t<pipeline::IHttpFilterRegistrar> m_registrar;
};

// Stands in the locator in place of the pipeline's own service, so that a registration of the task
// passes through the recorder and still reaches the real pipeline.
class RecordingPipelineService final : public host::HostObject<pipeline::IHttpPipelineService>
{
public:
    explicit RecordingPipelineService(oxa::objptr_t<pipeline::IHttpFilterRegistrar> inner) : registrar(std::move(inner))
    {}

    oxa::result_t GetRegistrar(pipeline::IHttpFilterRegistrar** out) noexcept override
    {
        // The caller receives a counted reference and will release it, so one is added before the
        // pointer is handed out.
        registrar.AddRef();
        *out = &registrar;
        return oxa::result::Ok;
    }

    // A member, so its life is that of the service, whatever references to it are still out.
    RecordingRegistrar registrar;
};

inline oxa::objptr_t<pipeline::IHttpFilterRegistrar> RegistrarOf(pipeline::IHttpPipelineService& service)
{
    oxa::objptr_t<pipeline::IHttpFilterRegistrar> registrar;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. On
    // failure a null registrar would be returned.
    EXPECT_EQ(service.GetRegistrar(registrar.Receive()), oxa::result::Ok);
    return registrar;
}

// The filter lists of the fake rules provider factory: the URLs they block, and common selectors
// that a commit replaces and tells every live selector provider's client, on the committing
// thread, under one lock.
class FakeRules
{
public:
    // Known to the rules by its address: FakeCssRulesProvider subscribes its own member, so that
    // member must stay in place until it is unsubscribed.
    struct Client
    {
        oxa::objptr_t<wz::anti_banner::ICssRulesEvents> events;
    };

    void Block(const std::string& url)
    {
        const std::lock_guard lock(m_mutex);
        m_blocked.insert(url);
    }
    bool Blocks(const std::string& url) const
    {
        const std::lock_guard lock(m_mutex);
        return m_blocked.count(url) != 0;
    }
    // Returns a copy made under the lock, so the caller can walk it while another thread commits.
    std::vector<std::string> CommonSelectors() const
    {
        const std::lock_guard lock(m_mutex);
        return m_common;
    }

    void Commit(std::vector<std::string> common)
    {
        // Held through the calls to the clients. A provider that is being destroyed waits in
        // Unsubscribe() until the commit is done, so its client is not called after it is gone.
        // For the same reason a client must not call back into these rules on this thread: the
        // mutex is not recursive.
        const std::lock_guard lock(m_mutex);
        m_common = std::move(common);
        // Converted once, and the same list is given to each client.
        wz::anti_banner::Selectors selectors;
        for (const std::string& selector : m_common) {
            selectors.push_back(oxa::string8_t(selector));
        }
        for (const Client* client : m_clients) {
            // The result is dropped, so a client that fails does not keep the others from being
            // told.
            static_cast<void>(client->events->OnCommonSelectorsUpdated(selectors));
        }
    }

    // Stores the pointer without owning it, so each Subscribe() needs an Unsubscribe() before the
    // client is destroyed.
    void Subscribe(const Client* client)
    {
        const std::lock_guard lock(m_mutex);
        m_clients.push_back(client);
    }
    void Unsubscribe(const Client* client)
    {
        const std::lock_guard lock(m_mutex);
        // The client must be in the list, since erase() may not be given the end iterator.
        // FakeCssRulesProvider ensures it by testing the same `events` when it subscribes and when
        // it unsubscribes.
        m_clients.erase(std::find(m_clients.begin(), m_clients.end(), client));
    }

private:
    // Mutable so that the const readers can lock it too. It guards the three containers below.
    mutable std::mutex m_mutex;
    std::set<std::string> m_blocked;
    // What a provider returns until the first commit replaces it.
    std::vector<std::string> m_common{".ad"};
    std::vector<const Client*> m_clients;
};

// Judges a URL by the shared rules alone; the current page, the content type and the request type
// have no influence on the verdict.
class FakeUrlAnalyzer : public wz::anti_banner::IUrlAnalyzer,
                        public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::anti_banner::IUrlAnalyzer>;

    explicit FakeUrlAnalyzer(std::shared_ptr<const FakeRules> rules) : m_rules(std::move(rules))
    {}

    oxa::result_t AnalyzeUrl(const char* url, const char* /*currentPageUrl*/, wz::anti_banner::ContentType /*type*/,
                             wz::anti_banner::RequestType /*requestType*/,
                             wz::anti_banner::UrlVerdict* verdict) noexcept override
    {
        *verdict = m_rules->Blocks(url) ? wz::anti_banner::UrlVerdict::FoundInBlackList
                                        : wz::anti_banner::UrlVerdict::NotFound;
        return oxa::result::Ok;
    }

private:
    // Shared ownership: an analyzer that outlives the factory still has its rules.
    std::shared_ptr<const FakeRules> m_rules;
};

// Serves the shared common selectors and, when it was made with an events client, keeps that
// client subscribed to commits for as long as it lives.
class FakeCssRulesProvider : public wz::anti_banner::ICssRulesProvider,
                             public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::anti_banner::ICssRulesProvider>;

    FakeCssRulesProvider(std::shared_ptr<FakeRules> rules, oxa::objptr_t<wz::anti_banner::ICssRulesEvents> events)
        : m_rules(std::move(rules)), m_client{std::move(events)}
    {
        // Without an events client there is nobody to tell, so the provider does not subscribe and
        // still answers questions about selectors.
        if (m_client.events) {
            m_rules->Subscribe(&m_client);
        }
    }
    ~FakeCssRulesProvider()
    {
        // Must mirror the constructor's condition, because Unsubscribe() needs a client that is in
        // the list. It runs in the destructor's body, while m_rules and m_client still exist.
        if (m_client.events) {
            m_rules->Unsubscribe(&m_client);
        }
    }

    oxa::result_t GetCommonSelectors(wz::anti_banner::Selectors* selectors) noexcept override
    {
        // Copying the selectors may throw while the method is noexcept, so the work runs inside
        // the boundary helper and its result is returned.
        return oxa::AtBoundarySilently([&] {
            selectors->clear();
            // Walks a copy, so the rules' lock is not held while the caller's list is filled.
            for (const std::string& selector : m_rules->CommonSelectors()) {
                selectors->push_back(oxa::string8_t(selector));
            }
        });
    }
    oxa::result_t GetSelectors(const char* /*url*/, wz::anti_banner::Selectors* selectors,
                               bool* useCommonSelectors) noexcept override
    {
        // There are no selectors of a single site: the list comes back empty, with the flag that
        // the common ones apply.
        selectors->clear();
        *useCommonSelectors = true;
        return oxa::result::Ok;
    }

private:
    std::shared_ptr<FakeRules> m_rules;
    FakeRules::Client m_client;
};

class FakeRulesProviderFactory final : public host::HostObject<wz::anti_banner::IRulesProviderFactory>
{
public:
    // `events` is the address of a client pointer and is dereferenced, so it must not be null
    // itself. The pointer it leads to may be null, and the provider then subscribes nobody.
    oxa::result_t CreateProviders(const bool* /*usePartnerList*/, wz::anti_banner::ICssRulesEvents* const* events,
                                  wz::anti_banner::IUrlAnalyzer** urlAnalyzer,
                                  wz::anti_banner::ICssRulesProvider** cssRulesProvider) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // Both objects are made before either output is written, so if the second cannot be
            // created the first is released and the caller's pointers stay as they were. Detach()
            // passes each reference on to the caller.
            auto analyzer = oxa::CreateObject<wz::anti_banner::IUrlAnalyzer, FakeUrlAnalyzer>(nullptr, rules);
            auto css = oxa::CreateObject<wz::anti_banner::ICssRulesProvider, FakeCssRulesProvider>(
                nullptr, rules, oxa::objptr_t<wz::anti_banner::ICssRulesEvents>(*events));
            *urlAnalyzer = analyzer.Detach();
            *cssRulesProvider = css.Detach();
        });
    }

    // One rules object for all providers this factory makes. A test's Block() or Commit()
    // therefore also reaches the providers that a restarted task asks for later.
    std::shared_ptr<FakeRules> rules = std::make_shared<FakeRules>();
};

// Finds `text` anywhere in a trace and returns the whole texts in the order of the tracer's
// records.
inline std::vector<std::string> TextsWith(const host::Tracer& tracer, const std::string& text)
{
    std::vector<std::string> found;
    for (const host::TraceRecord& record : tracer.Records()) {
        if (record.text.find(text) != std::string::npos) {
            found.push_back(record.text);
        }
    }
    return found;
}

// Makes no task itself: a derived fixture or a test assigns `task`, so that it can set up the
// fakes first. Construct() and SetSettings() need that task to exist.
class TaskHost : public AntiBannerHost
{
protected:
    TaskHost()
    {
        // Services come first and the objects built over the locator after them. The URL factory,
        // the matcher factory and the filter provider are each published before the next one is
        // made, so a later one can find the earlier ones.
        locator.Publish<app_ctrl::IProcessMonitor>(m_processMonitor.Get());
        sinks.PublishIn(locator);
        locator.Publish<wz::anti_banner::IAntiBannerEventListener>(&listener);
        locator.Publish<webnetstat::IWebNetStat2>(&statistics);
        locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        locator.Publish<app_core::IUrlNormalizationService>(&normalization);
        locator.Publish<pipeline::IHttpPipelineService>(&pipelineService);
        locator.Publish<oxa::ISerObjDescriptorRegistry>(m_descriptors.Get());
        locator.Publish<oxa::IJsonWriterFactory>(m_writers.Get());
        locator.Publish<oxa::IJsonSerializer>(m_printer.Get());
        locator.Publish<wz::anti_banner::IRulesProviderFactory>(&rulesFactory);
        locator.Publish<browser_integration::anti_banner::ICssBlockingSessionFactory>(&browser);
        m_urls =
            oxa::CreateInstance<services::url_processing::IUrlFactory, services::url_processing::UrlFactory>(&locator);
        locator.Publish<services::url_processing::IUrlFactory>(m_urls.Get());
        m_matchers = oxa::CreateInstance<services::url_processing::IUrlMatcherFactory,
                                         services::url_processing::UrlMatcherFactory>(&locator);
        locator.Publish<services::url_processing::IUrlMatcherFactory>(m_matchers.Get());
        m_filters = TaskProvider();
        locator.Publish<wz::anti_banner_facade::IFilterFactoryProvider>(m_filters.Get());
        // The same object under its second interface, so both entries of the locator lead to one
        // provider.
        m_sslFilters = oxa::query_interface_cast<wz::anti_banner_facade::ISslFilterFactory>(m_filters.Get());
        locator.Publish<wz::anti_banner_facade::ISslFilterFactory>(m_sslFilters.Get());
    }

    ~TaskHost() override
    {
        // The task goes first, while everything it uses is still published and alive; the
        // browser's sessions are closed once the fixture no longer holds it. The members follow
        // after this body.
        task.Reset();
        browser.CloseSessions();
    }

    // The filter factory provider, over the task's services.
    oxa::objptr_t<wz::anti_banner_facade::IFilterFactoryProvider> TaskProvider()
    {
        // A new provider on each call, independent of the one that the constructor published.
        return oxa::CreateInstance<wz::anti_banner_facade::IFilterFactoryProvider,
                                   wz::anti_banner_facade::FilterFactoryProviderImpl>(&locator);
    }

    // A new task, made as the class table's factory makes it; null and the code on failure.
    oxa::result_t CreateTask(oxa::objptr_t<app_core::task_manager::task::ITask>& created)
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(oxa::GetClassObjectFactory<wz::anti_banner::AntiBannerTask>(&locator, classFactory.Receive()),
                  oxa::result::Ok);
        // The code is returned and not checked here, so that a test can also look at a creation
        // that fails. The interface is asked for by its Iid and arrives through the untyped
        // output.
        return classFactory->CreateInstance(&locator, app_core::task_manager::task::ITask::Iid,
                                            created.ReceiveObject());
    }

    oxa::objptr_t<app_core::task_manager::task::ITask> MakeTask()
    {
        oxa::objptr_t<app_core::task_manager::task::ITask> created;
        // For tests that need a working task: a failed creation is reported as a failure of the
        // test, and the result is then null.
        EXPECT_EQ(CreateTask(created), oxa::result::Ok);
        return created;
    }

    oxa::result_t Construct(const TaskSettings& settings)
    {
        // Construct() belongs to an interface of its own, which is queried from the task for this
        // call and released after it.
        return oxa::query_interface_cast<wz::anti_banner::ITaskConstruct>(task.Get())->Construct(&settings);
    }
    oxa::result_t SetSettings(const TaskSettings& settings)
    {
        // Also used on a task that was given no settings by Construct(), and on one that is
        // stopped; several tests do both.
        return oxa::query_interface_cast<wz::anti_banner::ITaskSettings>(task.Get())->SetSettings(&settings);
    }

    // One request of the browser from its page, through the pipeline.
    host::ExchangeReport Browse(const std::string& url, const std::string& referer = "http://www.example.org/") const
    {
        // The request is local to the call, which lets the worker threads of TaskLifetime browse
        // at the same time.
        Request request;
        request.url = url;
        request.fields = {{"Referer", referer}};
        return Run(request);
    }
    // Whether the task's filter answered the request in place of the server.
    static bool Blocked(const host::ExchangeReport& report)
    {
        // The decision is optional, so its presence is tested before its filter. A decision that
        // another filter made does not count as blocked.
        return report.decision.has_value() && report.decision->filterId == TaskFilterId;
    }

public:
    // Published in the locator, so declared before it.
    host::AntiBannerSinks sinks;
    // Records what the task reports of the browser's pages; a test that runs many rounds can
    // switch the recording off.
    FakeEventListener listener;
    FakeStatistics statistics;
    host::UrlTextNormalizer normalizer;
    host::UrlNormalizationService normalization;
    // Wraps the registrar of the filter host's pipeline. `pipeline` is not declared here but comes
    // from the base class, so it exists before this initializer runs.
    RecordingPipelineService pipelineService{RegistrarOf(*pipeline.Service())};
    FakeRulesProviderFactory rulesFactory;
    host::CssBlockingSessionFactory browser;

private:
    // Uses the table with the browser user's sid, so that the user found for a browser process
    // matches the settings of ForBrowserUser().
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_processMonitor =
        host::CreateProcessMonitor(std::make_shared<const host::ProcessTable>(TaskProcesses()));
    // The descriptors of the settings type and of the types nested in it. Declared before
    // m_descriptors, whose initializer reads it: members are initialized in the order of
    // declaration.
    const oxa::SerObjDescriptor* m_known[4] = {
        oxa::ser::DescriptorOf<TaskSettings>(), oxa::ser::DescriptorOf<TaskPerUserSettings>(),
        oxa::ser::DescriptorOf<TaskUserSettings>(), oxa::ser::DescriptorOf<EnabledString16>()};
    oxa::objptr_t<oxa::ISerObjDescriptorRegistry> m_descriptors = host::CreateDescriptorRegistry(m_known);
    oxa::objptr_t<oxa::IJsonWriterFactory> m_writers = host::CreateJsonWriterFactory();
    oxa::objptr_t<oxa::IJsonSerializer> m_printer = host::CreateJsonSerializer();

public:
    // Declared after the fakes and services published in it, so it is destroyed before them and
    // holds no reference to an object that is gone.
    host::ServiceLocator locator{&core.locator};

private:
    // The module's services, made with the locator and published in it: they go with it.
    oxa::objptr_t<services::url_processing::IUrlFactory> m_urls;
    oxa::objptr_t<services::url_processing::IUrlMatcherFactory> m_matchers;
    oxa::objptr_t<wz::anti_banner_facade::IFilterFactoryProvider> m_filters;
    oxa::objptr_t<wz::anti_banner_facade::ISslFilterFactory> m_sslFilters;

public:
    // Declared last and therefore the first member to be destroyed, though the destructor's body
    // has let go of it by then. A test may reset it earlier, as the lifetime test does.
    oxa::objptr_t<app_core::task_manager::task::ITask> task;
};

} // namespace wz::tests::anti_banner
