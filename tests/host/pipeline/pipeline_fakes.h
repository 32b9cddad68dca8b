// Scripted filters for the stand-in HTTP pipeline: factories and filters of both sides that log
// every call and do what a test's hooks say, a subscriber of processing notifications, and a
// transformer factory that writes in capitals. All are reference-counted objects of the host's
// object model, so that a test can check that the pipeline let every one of them go.
#pragma once

#include "host/core_services.h"
#include "host/http_common.h"
#include "host/http_pipeline.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/vector.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_pipeline.h"
#include "traffic_processing/http_transformer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace pipeline_test {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
using wz::host::MakeHostObject;

// Every call the scripted objects got, in order: "request 7 create", "response 7 data abc".
class Log
{
public:
    void Add(std::string entry)
    {
        const std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const
    {
        const std::lock_guard lock(m_mutex);
        return m_entries;
    }
    // The entries that start with `prefix`.
    std::vector<std::string> Of(std::string_view prefix) const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::string> found;
        std::copy_if(m_entries.begin(), m_entries.end(), std::back_inserter(found),
                     [prefix](const std::string& entry) { return entry.starts_with(prefix); });
        return found;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

inline std::string TextOf(const http::ByteRange* chunk)
{
    return {chunk->begin, chunk->end};
}

inline http::ByteRange RangeOf(std::string_view text) noexcept
{
    const auto* begin =
        reinterpret_cast<const std::uint8_t*>(text.data()); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    return {begin, begin + text.size()};
}

struct RequestTraits
{
    using Factory = pipeline::IRequestFilterFactory;
    using Session = pipeline::IRequestFilterSession;
    using Controller = pipeline::IRequestSessionController;
    static constexpr const char* Name = "request";
};

struct ResponseTraits
{
    using Factory = pipeline::IResponseFilterFactory;
    using Session = pipeline::IResponseFilterSession;
    using Controller = pipeline::IResponseSessionController;
    static constexpr const char* Name = "response";
};

// What a scripted filter does; a missing hook answers 0 and does nothing else.
template <class Traits>
struct Hooks
{
    using Session = typename Traits::Session;

    // The answer of CreateFilter: 0 makes a filter.
    std::function<oxa::result_t(Session&)> create = nullptr;
    std::function<oxa::result_t(Session&, const std::string&)> data = nullptr;
    std::function<oxa::result_t(Session&)> end = nullptr;
};

using RequestHooks = Hooks<RequestTraits>;
using ResponseHooks = Hooks<ResponseTraits>;

template <class Traits>
class ScriptedFilter : public pipeline::IFilter, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IFilter>;

    ScriptedFilter(std::string name, Log& log, Hooks<Traits> hooks, typename Traits::Session* session)
        : m_name(std::move(name)), m_log(log), m_hooks(std::move(hooks)), m_session(session)
    {}
    ~ScriptedFilter()
    {
        m_log.Add(m_name + " released");
    }

    oxa::result_t OnData(const http::ByteRange* chunk) noexcept override
    {
        const std::string text = TextOf(chunk);
        m_log.Add(m_name + " data " + (text.size() > 16 ? std::to_string(text.size()) + " bytes" : text));
        return m_hooks.data ? m_hooks.data(*m_session, text) : oxa::result::Ok;
    }
    oxa::result_t OnEndOfData() noexcept override
    {
        m_log.Add(m_name + " end");
        return m_hooks.end ? m_hooks.end(*m_session) : oxa::result::Ok;
    }

private:
    const std::string m_name;
    Log& m_log;
    const Hooks<Traits> m_hooks;
    // A filter holds its session, as the module's filters do.
    const oxa::objptr_t<typename Traits::Session> m_session;
};

template <class Traits>
class ScriptedFactory : public Traits::Factory, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<typename Traits::Factory>;

    ScriptedFactory(std::uint32_t filterId, Log& log, Hooks<Traits> hooks)
        : m_name(std::string(Traits::Name) + ' ' + std::to_string(filterId)), m_log(log), m_hooks(std::move(hooks))
    {}

    oxa::result_t CreateFilter(typename Traits::Session* session, pipeline::IFilter** filter) noexcept override
    {
        m_log.Add(m_name + " create");
        const oxa::result_t created = m_hooks.create ? m_hooks.create(*session) : oxa::result::Ok;
        if (created == pipeline::FilterCreated) {
            *filter = MakeHostObject<ScriptedFilter<Traits>>(m_name, m_log, m_hooks, session).Detach();
        }
        return created;
    }

private:
    const std::string m_name;
    Log& m_log;
    const Hooks<Traits> m_hooks;
};

template <class Session>
auto ControllerOf(Session& session)
{
    using Controller = std::conditional_t<std::is_same_v<Session, pipeline::IRequestFilterSession>,
                                          pipeline::IRequestSessionController, pipeline::IResponseSessionController>;
    oxa::objptr_t<Controller> controller;
    EXPECT_EQ(session.GetController(controller.Receive()), oxa::result::Ok);
    return controller;
}

// The status that Block writes.
template <class Session>
std::uint32_t BlockOf(Session& session)
{
    std::uint32_t status = 99;
    EXPECT_EQ(ControllerOf(session)->Block(&status), oxa::result::Ok);
    return status;
}

template <class Session>
std::uint32_t ReplaceOf(Session& session, http::IHttpMessage* message, pipeline::IFilter* collector = nullptr)
{
    std::uint32_t status = 99;
    EXPECT_EQ(ControllerOf(session)->Replace(message, &status, collector), oxa::result::Ok);
    return status;
}

template <class Session>
oxa::objptr_t<http::IRequestMessageHeader> RequestHeaderOf(Session& session)
{
    oxa::objptr_t<http::IRequestMessageHeader> header;
    EXPECT_EQ(session.GetRequestHeader(header.Receive()), oxa::result::Ok);
    return header;
}

// A 403 page with `body` from the pipeline's message factory, for the request of `session`.
template <class Session>
oxa::objptr_t<http::IHttpMessage> PageFor(wz::host::HttpPipeline& pipeline, Session& session, std::string_view body)
{
    oxa::objptr_t<http::IHttpMessage> message;
    const http::ByteRange range = RangeOf(body);
    EXPECT_EQ(pipeline.MessageFactory()->CreateResponse(RequestHeaderOf(session).Get(), "text/html", &range,
                                                        message.Receive()),
              oxa::result::Ok);
    return message;
}

// Answers OnDataSending from a script: one answer a call, the last one for every call after.
class Subscriber : public pipeline::IProcessingNotifications,
                   public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                   oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IProcessingNotifications>;

    Subscriber(std::string name, Log& log, std::vector<oxa::result_t> answers, std::function<void()> action = {})
        : m_name(std::move(name)), m_log(log), m_answers(std::move(answers)), m_action(std::move(action))
    {}
    ~Subscriber()
    {
        m_log.Add(m_name + " released");
    }

    oxa::result_t OnDataSending() noexcept override
    {
        m_log.Add(m_name + " sending");
        if (m_action) {
            m_action();
        }
        const std::size_t index = std::min(m_calls++, m_answers.size() - 1);
        return m_answers[index];
    }

private:
    const std::string m_name;
    Log& m_log;
    const std::vector<oxa::result_t> m_answers;
    const std::function<void()> m_action;
    std::size_t m_calls = 0;
};

// A body collector that logs what it gets.
class Collector : public pipeline::IFilter, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IFilter>;

    explicit Collector(Log& log) : m_log(log)
    {}

    oxa::result_t OnData(const http::ByteRange* chunk) noexcept override
    {
        m_log.Add("collector data " + TextOf(chunk));
        return oxa::result::Ok;
    }
    oxa::result_t OnEndOfData() noexcept override
    {
        m_log.Add("collector end");
        return oxa::result::Ok;
    }

private:
    Log& m_log;
};

// Writes the body in capitals and logs each piece's size. The factory decides by the message's
// "Content-Type": "text/plain" transforms, "fail/create" fails; any other is not supported. A
// piece that holds "!" makes Transform fail.
class CapitalTransformer : public pipeline::ITransformer,
                           public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::ITransformer>;

    explicit CapitalTransformer(Log& log) : m_log(log)
    {}

    oxa::result_t Transform(oxa::IObject* /*message*/, const oxa::bytes_t* input,
                            oxa::bytes_t* output) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            m_log.Add("transform " + std::to_string(input->size()));
            if (std::find(input->begin(), input->end(), '!') != input->end()) {
                return oxa::result::UnknownException;
            }
            oxa::bytes_t capitals;
            capitals.append(input->begin(), input->end());
            std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                           [](unsigned char byte) { return static_cast<unsigned char>(std::toupper(byte)); });
            *output = std::move(capitals);
            return oxa::result::Ok;
        });
    }

private:
    Log& m_log;
};

class CapitalTransformerFactory : public pipeline::IRequestTransformerFactory,
                                  public pipeline::IResponseTransformerFactory,
                                  public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IRequestTransformerFactory, pipeline::IResponseTransformerFactory>;

    explicit CapitalTransformerFactory(Log& log) : m_log(log)
    {}

    oxa::result_t CreateTransformer(const char* /*url*/, http::IMessageHeader* header,
                                    pipeline::ITransformer** transformer) noexcept override
    {
        return Create(header, transformer);
    }
    oxa::result_t CreateTransformer(const char* /*url*/, oxa::IObject* message, http::IMessageHeader* header,
                                    pipeline::ITransformer** transformer) noexcept override
    {
        EXPECT_NE(message, nullptr);
        return Create(header, transformer);
    }

private:
    oxa::result_t Create(http::IMessageHeader* header, pipeline::ITransformer** transformer)
    {
        oxa::string8_t type;
        header->GetField("content-type", &type);
        if (type.view() == "fail/create") {
            return oxa::result::UnknownException;
        }
        if (type.view() != "text/plain") {
            return pipeline::UnsupportedContentType;
        }
        *transformer = MakeHostObject<CapitalTransformer>(m_log).Detach();
        return oxa::result::Ok;
    }

    Log& m_log;
};

// Makes a CapitalTransformerFactory, as a module's class factory makes its objects.
class CapitalClassFactory : public oxa::IObjectFactory,
                            public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::IObjectFactory>;

    explicit CapitalClassFactory(Log& log) : m_log(log)
    {}

    oxa::result_t CreateInstance(oxa::IServiceLocator* locator, oxa::iid_t iid, void** out) noexcept override
    {
        EXPECT_NE(locator, nullptr);
        return oxa::AtBoundarySilently(
            [&] { return MakeHostObject<CapitalTransformerFactory>(m_log)->QueryInterface(iid, out); });
    }

private:
    Log& m_log;
};

inline constexpr oxa::clsid_t CapitalClassId = 0x0CA917A1;
inline constexpr std::uint32_t BrowserPid = 4100;

// A pipeline over the core services with the capital transformer as its one class; it checks at
// the end that every object of the pipeline and of the test is gone.
class PipelineFixture : public ::testing::Test
{
public:
    wz::host::HttpPipeline* Pipeline() const noexcept
    {
        return m_pipeline.get();
    }
    Log& EventLog() noexcept
    {
        return m_log;
    }

protected:
    void TearDown() override
    {
        m_pipeline.reset();
        m_classFactory.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
    }

    oxa::objptr_t<pipeline::IHttpFilterRegistrar> Registrar() const
    {
        oxa::objptr_t<pipeline::IHttpFilterRegistrar> registrar;
        EXPECT_EQ(m_pipeline->Service()->GetRegistrar(registrar.Receive()), oxa::result::Ok);
        return registrar;
    }

    static wz::host::ClientRequest PageRequest()
    {
        wz::host::ClientRequest request;
        request.url = "http://www.example.org/page";
        request.processId = BrowserPid;
        return request;
    }
    static wz::host::ServerResponse PlainResponse()
    {
        wz::host::ServerResponse response;
        response.fields = {{"Content-Type", "text/plain"}};
        return response;
    }

    static pipeline::FilterDescriptor Descriptor(std::uint32_t filterId, std::uint32_t mode, std::uint32_t order,
                                                 std::vector<std::uint32_t> transformers = {})
    {
        pipeline::FilterDescriptor descriptor;
        descriptor.filterId = filterId;
        descriptor.mode = mode;
        descriptor.order = order;
        descriptor.transformerClassIds.append(transformers.begin(), transformers.end());
        return descriptor;
    }

    // Registers both sides of filter `filterId` together (registrar slot 7).
    pipeline::RegistrationCookie RegisterBoth(std::uint32_t filterId, RequestHooks request = {},
                                              ResponseHooks response = {}, std::uint32_t order = 0,
                                              const std::vector<std::uint32_t>& transformers = {})
    {
        const auto requestFactory = MakeHostObject<ScriptedFactory<RequestTraits>>(filterId, m_log, std::move(request));
        const auto responseFactory =
            MakeHostObject<ScriptedFactory<ResponseTraits>>(filterId, m_log, std::move(response));
        const pipeline::FilterDescriptor requestDescriptor = Descriptor(filterId, 0, order, transformers);
        const pipeline::FilterDescriptor responseDescriptor = Descriptor(filterId, 2, order, transformers);
        const pipeline::SslFilterBinding binding;
        pipeline::RegistrationCookie cookie;
        EXPECT_EQ(Registrar()->RegisterFilters(&requestDescriptor, requestFactory.Get(), &responseDescriptor,
                                               responseFactory.Get(), &binding, &cookie),
                  oxa::result::Ok);
        return cookie;
    }

    wz::host::ExchangeReport RunOnce(const std::vector<std::string>& requestBody = {"q1", "q2"},
                                     const std::vector<std::string>& responseBody = {"r1", "r2"})
    {
        return m_pipeline->Run(m_request, requestBody, m_response, responseBody);
    }

    template <class Session>
    oxa::objptr_t<http::IHttpMessage> Page(Session& session, std::string_view body = "blocked")
    {
        return PageFor(*m_pipeline, session, body);
    }

    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    Log m_log;
    wz::host::CoreServices m_core;
    oxa::objptr_t<oxa::IObjectFactory> m_classFactory{MakeHostObject<CapitalClassFactory>(m_log).Get()};
    std::unique_ptr<wz::host::HttpPipeline> m_pipeline =
        std::make_unique<wz::host::HttpPipeline>(&m_core.locator, [this](oxa::clsid_t classId) {
            return classId == CapitalClassId ? m_classFactory : oxa::objptr_t<oxa::IObjectFactory>();
        });
    wz::host::ClientRequest m_request = PageRequest();
    wz::host::ServerResponse m_response = PlainResponse();
};

} // namespace pipeline_test
