// The host of the Do Not Track facade's tests: the stand-in host's URL text normalizer and
// normalization service, the module's URL matcher factory over them, a site classifier that
// answers from a table, and a tracking-protection engine that keeps what it is handed: the
// settings of each service it makes, the parameters of each session and the domains it is asked
// about. An engine session runs the test's script against the proxies it gets, inside the call.
// For the proxies, a request and a response header, two controllers and a message factory that
// keep what they are asked. One thread.
#pragma once

#include "app_core/url_normalization_service.h"
#include "app_core/url_text_normalizer.h"
#include "facade_desktop/dnt_facade/dnt_facade.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "services/url_processing/url_matcher_factory.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_message_factory.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/dnt_engine/engine.h"
#include "wz/dnt_engine/message.h"
#include "wz/dnt_facade/dnt_facade.h"
#include "wz/url_processing/url.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests::dnt_facade {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
using wz::dnt_engine::DntServiceSettings;
using wz::dnt_engine::DntSessionParameters;
using wz::dnt_engine::DntVerdict;

// A failure code for tests to inject through the result fields below and then recognise when it
// comes back through the facade.
inline constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
// Another name for UnknownException, so a test that expects one accepts the other.
inline constexpr oxa::result_t ContractViolation = oxa::result::UnknownException;

// Widens one char to one 16-bit unit and decodes no UTF-8. "abc" becomes three units, but a letter
// that takes two bytes in UTF-8 would become two wrong units, so pass ASCII only.
inline oxa::string16_t Wide(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Copies by length, not up to a null, so an embedded null survives and the result stays valid
// after the argument is gone.
inline std::string Narrow(const oxa::string8_t& text)
{
    return {text.data(), text.size()};
}

// What an engine session does inside each call, with the proxies it was handed.
struct SessionScript
{
    // The last argument is the session's own needsResponse pointer, passed straight through. With
    // no function set, the session answers Ok and leaves that flag as the caller had it.
    std::function<oxa::result_t(wz::dnt_engine::IRequestMessageHeader&, wz::dnt_engine::IHttpSessionController&, bool*)>
        onRequest;
    std::function<oxa::result_t(wz::dnt_engine::IResponseMessageHeader&, wz::dnt_engine::IHttpSessionController&)>
        onResponse;
    // Left empty, GetVerdict answers Ok and does not touch the verdict, so a test that reads the
    // verdict has to set this.
    std::function<oxa::result_t(DntVerdict*)> onVerdict;
};

// Holds the script by shared pointer, so a function the test sets or changes after the session was
// made takes effect at the next call. The methods are noexcept, so a script function must not
// throw: an exception would end the process.
class FakeEngineSession final : public host::HostObject<wz::dnt_engine::IDntEngineSession>
{
public:
    explicit FakeEngineSession(std::shared_ptr<SessionScript> script) : m_script(std::move(script))
    {}

    oxa::result_t ProcessRequest(const oxa::objptr_t<wz::dnt_engine::IRequestMessageHeader>& header,
                                 wz::dnt_engine::IHttpSessionController* controller,
                                 bool* needsResponse) noexcept override
    {
        // The proxies are passed as references that are good for this call only. A script that
        // wants to look at them later must take its own reference.
        return m_script->onRequest ? m_script->onRequest(*header, *controller, needsResponse) : oxa::result::Ok;
    }
    oxa::result_t ProcessResponse(const oxa::objptr_t<wz::dnt_engine::IResponseMessageHeader>& header,
                                  wz::dnt_engine::IHttpSessionController* controller) noexcept override
    {
        return m_script->onResponse ? m_script->onResponse(*header, *controller) : oxa::result::Ok;
    }
    oxa::result_t GetVerdict(DntVerdict* verdict) noexcept override
    {
        return m_script->onVerdict ? m_script->onVerdict(verdict) : oxa::result::Ok;
    }

private:
    std::shared_ptr<SessionScript> m_script;
};

// Makes sessions that all share the script given to the constructor, and stays their owner. The
// caller gets a counted pointer, while the storage lives as long as this service.
class FakeEngineService final : public host::HostObject<wz::dnt_engine::IDntService>
{
public:
    explicit FakeEngineService(std::shared_ptr<SessionScript> script) : m_script(std::move(script))
    {}

    oxa::result_t CreateSession(const DntSessionParameters& parameters,
                                wz::dnt_engine::IDntEngineSession** session) noexcept override
    {
        // Growing the vectors and making the session can throw, and this method is noexcept, so
        // the work runs inside the boundary helper.
        return oxa::AtBoundarySilently([&] {
            // Recorded before the result is looked at, so a refused call counts too: after one
            // success and one refusal there are two entries here and one in sessions.
            sessionParameters.push_back(parameters);
            if (oxa::Failed(sessionResult)) {
                return sessionResult;
            }
            // Each session has its own allocation because its address is handed out. Sessions
            // stored by value would move when the vector grows, and earlier pointers would dangle.
            sessions.push_back(std::make_unique<FakeEngineSession>(m_script));
            // This reference belongs to the caller, who releases it. It must be taken before the
            // pointer is handed over.
            sessions.back()->AddRef();
            *session = sessions.back().get();
            return oxa::result::Ok;
        });
    }
    // The flag is written whatever decodingResult says, so a test can pair a failing code with
    // either flag and see which of the two the facade goes by.
    oxa::result_t IsDecodingRequired(const oxa::string8_t& domain, bool* required) noexcept override
    {
        domains.push_back(Narrow(domain));
        *required = decodingRequired;
        return decodingResult;
    }

    std::vector<DntSessionParameters> sessionParameters;
    // One entry per question in call order, repeats included, so a test can tell whether an answer
    // was asked for again.
    std::vector<std::string> domains;
    std::vector<std::unique_ptr<FakeEngineSession>> sessions;
    // A failing code here makes CreateSession return it and leave the session pointer unwritten.
    oxa::result_t sessionResult = oxa::result::Ok;
    oxa::result_t decodingResult = oxa::result::Ok;
    bool decodingRequired = true;

private:
    std::shared_ptr<SessionScript> m_script;
};

// The root of the fake engine: a test reaches what the facade did by going from here to services
// and on to their sessions. Each service is given the script pointer held at the time it is made.
class FakeEngineFactory final : public host::HostObject<wz::dnt_engine::IDntServiceFactory>
{
public:
    oxa::result_t CreateDntService(const DntServiceSettings& settings,
                                   wz::dnt_engine::IDntService** service) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // Kept even when the call is then refused, so settingsMade can be longer than
            // services, and equal indexes match only while no call has failed.
            settingsMade.push_back(settings);
            if (oxa::Failed(result)) {
                return result;
            }
            services.push_back(std::make_unique<FakeEngineService>(script));
            // The caller's reference; the object itself stays owned by the services list.
            services.back()->AddRef();
            *service = services.back().get();
            return oxa::result::Ok;
        });
    }

    std::vector<DntServiceSettings> settingsMade;
    // Kept, as a host keeps what it made, until the test ends.
    std::vector<std::unique_ptr<FakeEngineService>> services;
    oxa::result_t result = oxa::result::Ok;
    // Must not be null, since sessions look through it unchecked. Changing the functions inside
    // reaches services and sessions already made, while assigning a new pointer reaches only
    // services made afterwards.
    std::shared_ptr<SessionScript> script = std::make_shared<SessionScript>();
};

// Only GetSiteKind has an answer. The reserved methods are overridden because the class could not
// be instantiated otherwise, and they return NotImplemented so that an unexpected call does not
// pass for a success.
class FakeSiteClassifier final : public host::HostObject<wz::dnt_facade::IDntSiteClassifier>
{
public:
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
    oxa::result_t GetSiteKind(const oxa::string8_t& url, std::uint32_t* kind) noexcept override
    {
        // Kept before the lookup, so URLs that are missing from the table show up as well.
        asked.push_back(Narrow(url));
        const auto found = kinds.find(Narrow(url));
        *kind = found == kinds.end() ? 0 : found->second;
        // Returned after the kind is written, so a failing result still comes with the table's
        // value.
        return result;
    }

    std::map<std::string, std::uint32_t> kinds;
    std::vector<std::string> asked;
    oxa::result_t result = oxa::result::Ok;
};

// Has no behaviour of its own. Tests follow it by address, from the message factory to the
// controller that receives it.
class FakeMessage final : public host::HostObject<http::IHttpMessage>
{};

// What the message factory was asked for.
struct MessageRequest
{
    // Tells the two creating methods apart, as both write to the same list: RefusalSlot for
    // CreateResponse, SuccessSlot for CreateResponseEx.
    std::uint32_t slot = 0;
    // Kept for comparing addresses. No reference is taken, so do not call through it once the
    // request header may be gone.
    http::IRequestMessageHeader* request = nullptr;
    std::string contentType;
    // Stays 0 for CreateResponse, which has no such argument.
    std::uint32_t maxAge = 0;
    // A copy of the bytes, because the range handed in belongs to the caller and need not outlive
    // the call.
    std::string body;
};

// Hands out the same message for every request, so a test tells requests apart by their entries in
// the list and not by the message returned.
class FakeMessageFactory final : public host::HostObject<http::IHttpMessageFactory>
{
public:
    // The method's place in the interface, counted as for the header's fields, where the first own
    // method is slot 3. CreateMessageForUrl takes 4, which puts CreateResponseEx at 5.
    static constexpr std::uint32_t RefusalSlot = 3;
    static constexpr std::uint32_t SuccessSlot = 5;

    oxa::result_t CreateResponse(http::IRequestMessageHeader* request, const char* contentType,
                                 const http::ByteRange* body, http::IHttpMessage** response) noexcept override
    {
        // Both the content type and the body range are read unchecked, so neither may be null.
        return Make({RefusalSlot, request, contentType, 0, Text(*body)}, response);
    }
    oxa::result_t CreateMessageForUrl(http::IRequestMessageHeader* /*request*/, const oxa::string8_t& /*url*/,
                                      http::IHttpMessage** /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t CreateResponseEx(http::IRequestMessageHeader* request, const char* contentType, std::uint32_t maxAge,
                                   const http::ByteRange* body, http::IHttpMessage** response) noexcept override
    {
        return Make({SuccessSlot, request, contentType, maxAge, Text(*body)}, response);
    }

    std::vector<MessageRequest> requests;
    FakeMessage message;
    oxa::result_t result = oxa::result::Ok;

private:
    // The end pointer is one past the last byte: a range whose two pointers are equal gives an
    // empty string, and nulls inside the body are kept.
    static std::string Text(const http::ByteRange& body)
    {
        return {reinterpret_cast<const char*>(body.begin), // NOLINT(*-reinterpret-cast): the body's bytes
                reinterpret_cast<const char*>(body.end)};  // NOLINT(*-reinterpret-cast): the body's bytes
    }
    oxa::result_t Make(MessageRequest request, http::IHttpMessage** response)
    {
        // Comes before the failure check, so a test can see what was asked for even when the
        // answer was a refusal.
        requests.push_back(std::move(request));
        if (oxa::Failed(result)) {
            return result;
        }
        // One reference for each hand-out. The message is a member, so whoever received it has to
        // let go before the factory is destroyed.
        message.AddRef();
        *response = &message;
        return oxa::result::Ok;
    }
};

// A header's fields slots 3 to 10, each answering `answer` and keeping the slot it was called at.
template <class I>
class FakeHeaderFields : public host::HostObject<I>
{
public:
    // Each method keeps its slot and arguments and then returns the configured code, so a test can
    // check that a proxy forwards to the right slot and passes the code back. SetField with "DNT"
    // and "1" leaves the entry {3, "DNT", "1"}.
    oxa::result_t SetField(const oxa::string8_t& name, const oxa::string8_t& value) noexcept override
    {
        calls.push_back({3, Narrow(name), Narrow(value)});
        return answer;
    }
    oxa::result_t RemoveField(const oxa::string8_t& name) noexcept override
    {
        calls.push_back({4, Narrow(name), {}});
        return answer;
    }
    // Recorded like the named methods, so a proxy that forwards a reserved slot to a neighbouring
    // one is noticed.
    oxa::result_t Reserved5() noexcept override
    {
        calls.push_back({5, {}, {}});
        return answer;
    }
    // Gives fieldValue for any name, and writes it even when the answer is a failure.
    oxa::result_t GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // The name is kept before the value is written, so the call is on record even if
            // copying the value throws.
            calls.push_back({6, Narrow(name), {}});
            *value = fieldValue.c_str();
            return answer;
        });
    }
    oxa::result_t Reserved7() noexcept override
    {
        calls.push_back({7, {}, {}});
        return answer;
    }
    oxa::result_t Reserved8() noexcept override
    {
        calls.push_back({8, {}, {}});
        return answer;
    }
    oxa::result_t Reserved9() noexcept override
    {
        calls.push_back({9, {}, {}});
        return answer;
    }
    oxa::result_t Reserved10() noexcept override
    {
        calls.push_back({10, {}, {}});
        return answer;
    }

    struct Call
    {
        std::uint32_t slot;
        std::string name;
        std::string value;

        // Lets a test compare the whole call list with an expected one, slot, name and value at
        // once.
        friend bool operator==(const Call&, const Call&) = default;
    };
    std::vector<Call> calls;
    oxa::result_t answer = oxa::result::Ok;
    std::string fieldValue;
};

// Adds the request line to the shared fields. Reading gives requestLine, while writing goes to a
// separate list, so a line that was set is not what a later read returns.
class FakeRequestHeader final : public FakeHeaderFields<http::IRequestMessageHeader>
{
public:
    oxa::result_t GetRequestLine(wz::helpers::SessionInformation* line) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // On failure the caller's line is left as it was, which lets a test see that no
            // half-filled line is used.
            if (oxa::Failed(lineResult)) {
                return lineResult;
            }
            *line = requestLine;
            return oxa::result::Ok;
        });
    }
    oxa::result_t SetRequestLine(const wz::helpers::SessionInformation& line) noexcept override
    {
        // The order is target, method, version, the same as in requestLine below. Writing that
        // line back unchanged would add {"/a?b=1", "GET", "HTTP/1.1"}. It is kept even when
        // writeResult is a failure.
        writtenLines.push_back({Narrow(line.target), Narrow(line.method), Narrow(line.version)});
        return writeResult;
    }

    wz::helpers::SessionInformation requestLine{"/a?b=1", "GET", "HTTP/1.1"};
    std::vector<std::vector<std::string>> writtenLines;
    // Separate from writeResult, so a test can let the read succeed and fail only the write.
    oxa::result_t lineResult = oxa::result::Ok;
    oxa::result_t writeResult = oxa::result::Ok;
};

// The response side of the same scheme, with a status line that can only be read.
class FakeResponseHeader final : public FakeHeaderFields<http::IResponseMessageHeader>
{
public:
    oxa::result_t GetStatusLine(http::StatusLine* line) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            if (oxa::Failed(lineResult)) {
                return lineResult;
            }
            *line = statusLine;
            return oxa::result::Ok;
        });
    }

    http::StatusLine statusLine{"HTTP/1.1", 200, "OK"};
    oxa::result_t lineResult = oxa::result::Ok;
};

// Of the five methods only SetResponse is expected on the request side. The others answer
// NotImplemented, so a facade that picked the wrong one would get a failure.
class FakeRequestController final : public host::HostObject<pipeline::IRequestSessionController>
{
public:
    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Block(std::uint32_t* /*status*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t LetGo() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Replace(http::IHttpMessage* /*message*/, std::uint32_t* /*status*/,
                          pipeline::IFilter* /*collector*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t SetResponse(http::IHttpMessage* message) noexcept override
    {
        // Kept as a bare pointer for comparison with the factory's message; no reference is taken,
        // and the entry is added even when the result is a failure.
        given.push_back(message);
        return result;
    }

    std::vector<http::IHttpMessage*> given;
    oxa::result_t result = oxa::result::Ok;
};

// The counterpart for responses, where a message is delivered through Replace and SetResponse is
// the method that answers NotImplemented.
class FakeResponseController final : public host::HostObject<pipeline::IResponseSessionController>
{
public:
    oxa::result_t Hold() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Block(std::uint32_t* /*status*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t LetGo() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    // Adds one entry to each of the three lists, so equal indexes describe the same call.
    oxa::result_t Replace(http::IHttpMessage* message, std::uint32_t* status,
                          pipeline::IFilter* collector) noexcept override
    {
        given.push_back(message);
        collectors.push_back(collector);
        // The status goes both ways, so the incoming value has to be read before it is
        // overwritten. If the caller passes 5 and replaceStatus is 2, this list gets 5 and the
        // caller reads back 2.
        statusSeen.push_back(*status);
        *status = replaceStatus;
        return result;
    }
    oxa::result_t SetResponse(http::IHttpMessage* /*message*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    std::vector<http::IHttpMessage*> given;
    std::vector<pipeline::IFilter*> collectors;
    std::vector<std::uint32_t> statusSeen;
    std::uint32_t replaceStatus = 0;
    oxa::result_t result = oxa::result::Ok;
};

// GoogleTest builds a new fixture for each test, so the recorded calls and configured results
// start afresh every time.
class DntHost : public ::testing::Test
{
protected:
    DntHost()
    {
        locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        locator.Publish<app_core::IUrlNormalizationService>(&normalization);
        locator.Publish<wz::dnt_engine::IDntServiceFactory>(&engine);
        locator.Publish<wz::dnt_facade::IDntSiteClassifier>(&classifier);
        locator.Publish<http::IHttpMessageFactory>(&messages);
        // Made after the normalizers are published, because it is created over this locator and
        // finds them there.
        m_matchers = oxa::CreateInstance<services::url_processing::IUrlMatcherFactory,
                                         services::url_processing::UrlMatcherFactory>(&locator);
        // The locator is given the bare pointer; m_matchers is the member that keeps the factory
        // alive for the whole test.
        locator.Publish<services::url_processing::IUrlMatcherFactory>(m_matchers.Get());
    }

    // A facade as the class table makes it; null and the code on failure.
    oxa::result_t CreateFacade(oxa::IServiceLocator* from, oxa::objptr_t<wz::dnt_facade::IFactorySettings>& made)
    {
        // The same locator serves the class factory and the instance, so a test can pass one that
        // lacks a service and look at the code that comes back.
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(oxa::GetClassObjectFactory<wz::dnt_facade::DntFacade>(from, classFactory.Receive()), oxa::result::Ok);
        return classFactory->CreateInstance(from, wz::dnt_facade::IFactorySettings::Iid, made.ReceiveObject());
    }
    oxa::objptr_t<wz::dnt_facade::IFactorySettings> MakeFacade()
    {
        oxa::objptr_t<wz::dnt_facade::IFactorySettings> made;
        // For tests that need a working facade: it uses the complete locator and reports a failure
        // at once. Use CreateFacade to look at failures.
        EXPECT_EQ(CreateFacade(&locator, made), oxa::result::Ok);
        return made;
    }

    // Takes any interface of the facade and asks it for IDntFacade, so the pointer from MakeFacade
    // can be passed as it is.
    oxa::objptr_t<wz::dnt_facade::IDntSessionFactory> SessionFactoryOf(oxa::IObject* facade)
    {
        oxa::objptr_t<wz::dnt_facade::IDntSessionFactory> factory;
        EXPECT_EQ(
            oxa::query_interface_cast<wz::dnt_facade::IDntFacade>(facade)->CreateSessionFactory(factory.Receive()),
            oxa::result::Ok);
        return factory;
    }

    oxa::objptr_t<wz::dnt_facade::IDntSession> SessionOf(wz::dnt_facade::IDntSessionFactory& factory,
                                                         const std::string& url = "http://www.example.org/news")
    {
        oxa::objptr_t<wz::dnt_facade::IDntSession> session;
        // The URL goes through Wide, so it has to be ASCII.
        EXPECT_EQ(factory.CreateSession(Wide(url), session.Receive()), oxa::result::Ok);
        return session;
    }

    // Texts of the records traced so far that start with `prefix`.
    std::vector<std::string> Traced(std::uint32_t level, const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const host::TraceRecord& record : core.tracer.Records()) {
            // The level must be equal, not merely at least as severe. Matches come back in the
            // order they were traced, and an empty list means that none was.
            if (record.level == level && record.text.starts_with(prefix)) {
                found.push_back(record.text);
            }
        }
        return found;
    }

public:
    // Published in the locator, so declared before it.
    host::CoreServices core;
    host::UrlTextNormalizer normalizer;
    host::UrlNormalizationService normalization;
    FakeEngineFactory engine;
    FakeSiteClassifier classifier;
    FakeMessageFactory messages;
    // Falls back on the core services' locator, so core has to be declared earlier. Being declared
    // after the fakes, it is destroyed before the objects it points to.
    host::ServiceLocator locator{&core.locator};

private:
    // Declared last and so released first, while the locator and the normalizers it was made over
    // still exist.
    oxa::objptr_t<services::url_processing::IUrlMatcherFactory> m_matchers;
};

} // namespace wz::tests::dnt_facade
