/*
 * Checks that the scoped registrators register a feature's filter factories when constructed and
 * unregister them, with the cookie they were given, when destroyed. A registrator gets a fake
 * service, asks it for the fake registrar and calls one of the registrar's numbered slots. The
 * fakes write to one log owned by the fixture, so a test can compare the order of registrations,
 * removals and releases across objects. Refusals reach the tests as exceptions, which the fixture
 * turns back into result codes. A second set of fakes and tests does the same for the registrar
 * without a TLS binding.
 */
#include "internal/helpers/pipeline/scoped_filter_registrator.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"
#include "pipeline_fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
using pipeline::FilterDescriptor;
using pipeline::RegistrationCookie;
using pipeline::scoped_filter_registrator;
using pipeline::ScopedFilterRegistrator2;
using pipeline::SslFilterBinding;
using ::testing::ElementsAre;

using Log = std::vector<std::string>;

// Both halves are printed, so a cookie handed back with one half lost or swapped does not match:
// {1, 100} becomes "1/100".
std::string Text(RegistrationCookie cookie)
{
    return std::to_string(cookie.low) + "/" + std::to_string(cookie.high);
}

// Logs its last release, so that a test sees the order in which references go.
template <class I>
class LoggedObject : public wz::test::FakeObject<I>
{
public:
    // Only a reference to the log is stored, so the log has to be created before the fakes and
    // outlive them.
    LoggedObject(Log& log, std::string name) : m_log(log), m_name(std::move(name))
    {}

    std::uint32_t Release() noexcept override
    {
        const auto count = wz::test::FakeObject<I>::Release();
        if (count == 1) {
            m_log.push_back("release " + m_name);
        }
        return count;
    }

protected:
    // Shared by the service and the registrar of a test, which is what makes the order between the
    // two visible.
    Log& m_log;

private:
    std::string m_name;
};

// Each registration writes a new cookie; `failure`, when set, is answered instead.
class FakeRegistrar : public LoggedObject<pipeline::IHttpFilterRegistrar>
{
public:
    using LoggedObject::LoggedObject;

    oxa::result_t failure = oxa::result::Ok;
    // What the last registration was given. The pointers are only compared with the addresses of
    // the fixture's objects, which shows that the registrator passes on its arguments and not
    // copies of them.
    const FilterDescriptor* descriptor = nullptr;
    const FilterDescriptor* responseDescriptor = nullptr;
    void* factory = nullptr;
    void* responseFactory = nullptr;
    const SslFilterBinding* binding = nullptr;

    oxa::result_t RegisterRequestFilter(const FilterDescriptor* given, pipeline::IRequestFilterFactory* factoryGiven,
                                        const SslFilterBinding* bindingGiven,
                                        RegistrationCookie* cookie) noexcept override
    {
        // The nulls clear the response fields, so nothing from an earlier registration of both
        // sides lingers.
        Keep(given, factoryGiven, nullptr, nullptr, bindingGiven);
        // The number names the slot in the log. Each removal has the number after its
        // registration: 3 and 4 for requests, 5 and 6 for responses, 7 and 8 for both.
        return Register(3, cookie);
    }
    oxa::result_t UnregisterRequestFilter(RegistrationCookie cookie) noexcept override
    {
        return Unregister(4, cookie);
    }
    oxa::result_t RegisterResponseFilter(const FilterDescriptor* given, pipeline::IResponseFilterFactory* factoryGiven,
                                         const SslFilterBinding* bindingGiven,
                                         RegistrationCookie* cookie) noexcept override
    {
        // A response filter registered alone is kept in the same fields as a request filter; the
        // response fields are filled only when both sides are registered together.
        Keep(given, factoryGiven, nullptr, nullptr, bindingGiven);
        return Register(5, cookie);
    }
    oxa::result_t UnregisterResponseFilter(RegistrationCookie cookie) noexcept override
    {
        return Unregister(6, cookie);
    }
    oxa::result_t RegisterFilters(const FilterDescriptor* requestGiven, pipeline::IRequestFilterFactory* requestFactory,
                                  const FilterDescriptor* responseGiven,
                                  pipeline::IResponseFilterFactory* responseFactoryGiven,
                                  const SslFilterBinding* bindingGiven, RegistrationCookie* cookie) noexcept override
    {
        Keep(requestGiven, requestFactory, responseGiven, responseFactoryGiven, bindingGiven);
        return Register(7, cookie);
    }
    oxa::result_t UnregisterFilters(RegistrationCookie cookie) noexcept override
    {
        return Unregister(8, cookie);
    }

private:
    // Runs before Register decides, so the arguments of a refused registration are kept as well.
    void Keep(const FilterDescriptor* given, void* factoryGiven, const FilterDescriptor* responseGiven,
              void* responseFactoryGiven, const SslFilterBinding* bindingGiven)
    {
        descriptor = given;
        factory = factoryGiven;
        responseDescriptor = responseGiven;
        responseFactory = responseFactoryGiven;
        binding = bindingGiven;
    }
    // Cookies count up from {1, 100} to {2, 200} and so on, so each registration can be told apart
    // in the log. A refusal neither writes the cookie nor uses up a number.
    oxa::result_t Register(int slot, RegistrationCookie* cookie)
    {
        if (oxa::Failed(failure)) {
            m_log.push_back("refuse " + std::to_string(slot));
            return failure;
        }
        ++m_next;
        *cookie = {m_next, m_next * 100};
        m_log.push_back("register " + std::to_string(slot) + " " + Text(*cookie));
        return oxa::result::Ok;
    }
    oxa::result_t Unregister(int slot, RegistrationCookie cookie)
    {
        // Logs whatever cookie arrives, without checking that it was handed out. A wrong one shows
        // when the test compares the log.
        m_log.push_back("unregister " + std::to_string(slot) + " " + Text(cookie));
        // The answer is not looked at.
        return oxa::result::NotFound;
    }

    std::uint32_t m_next = 0;
};

class FakeService : public LoggedObject<pipeline::IHttpPipelineService>
{
public:
    FakeService(Log& log, FakeRegistrar& registrar) : LoggedObject(log, "service"), m_registrar(registrar)
    {}

    // Makes GetRegistrar fail before a registrar is handed out, with neither a reference taken nor
    // the out pointer written.
    oxa::result_t failure = oxa::result::Ok;

    oxa::result_t GetRegistrar(pipeline::IHttpFilterRegistrar** out) noexcept override
    {
        if (oxa::Failed(failure)) {
            return failure;
        }
        // The caller receives a reference that it must release; the check of the registrar's count
        // at the end of a test depends on this balance.
        m_registrar.AddRef();
        *out = &m_registrar;
        return oxa::result::Ok;
    }

private:
    FakeRegistrar& m_registrar;
};

// The fake registrars only keep the factory's address and never ask it for a filter. This class
// and the response one exist to be told apart by address and by type.
class FakeRequestFactory : public wz::test::FakeObject<pipeline::IRequestFilterFactory>
{
public:
    oxa::result_t CreateFilter(pipeline::IRequestFilterSession* /*session*/,
                               pipeline::IFilter** filter) noexcept override
    {
        *filter = nullptr;
        return pipeline::SessionIgnored;
    }
};

class FakeResponseFactory : public wz::test::FakeObject<pipeline::IResponseFilterFactory>
{
public:
    oxa::result_t CreateFilter(pipeline::IResponseFilterSession* /*session*/,
                               pipeline::IFilter** filter) noexcept override
    {
        *filter = nullptr;
        return pipeline::SessionIgnored;
    }
};

class Registration : public ::testing::Test
{
protected:
    // Wraps the fixture's member in a counted pointer, as a feature would hold the service. The
    // references taken this way must all be returned by the end of a test.
    oxa::objptr_t<pipeline::IHttpPipelineService> Service()
    {
        return oxa::objptr_t<pipeline::IHttpPipelineService>(&m_service);
    }

    // Runs the construction and gives the code carried by the exception, or Ok when nothing is
    // thrown. An exception of another type is not caught here and fails the test.
    oxa::result_t CodeOfConstruction(const std::function<void()>& construct)
    {
        try {
            construct();
        } catch (const oxa::CheckResultFailedException& error) {
            return error.Code();
        }
        return oxa::result::Ok;
    }

    // Both counts must return to zero, after a refused construction as well as after a normal
    // life.
    void ExpectAllReleased()
    {
        EXPECT_EQ(m_service.References(), 0U);
        EXPECT_EQ(m_registrar.References(), 0U);
    }

    // Declared first because the fakes below refer to it; the registrar likewise comes before the
    // service that hands it out.
    Log m_log;
    FakeRegistrar m_registrar{m_log, "registrar"};
    FakeService m_service{m_log, m_registrar};
    FakeRequestFactory m_requestFactory;
    FakeResponseFactory m_responseFactory;
    FilterDescriptor m_request{0x51F74BB3, 0, 10, {}};
    FilterDescriptor m_response{0x323B25B3, 2, 10, {}};
    SslFilterBinding m_binding;
};

TEST_F(Registration, OfARequestFactoryUsesTheRequestSlots)
{
    {
        // The inner block ends the registrator's life before the log is compared, so the removal
        // and the releases are in it.
        const scoped_filter_registrator registrator(Service(), m_request, &m_requestFactory, m_binding);
        EXPECT_EQ(m_registrar.descriptor, &m_request);
        EXPECT_EQ(m_registrar.factory, &m_requestFactory);
        EXPECT_EQ(m_registrar.binding, &m_binding);
    }
    // The removal has to precede the release of the registrar, since it is a call on that very
    // object. It carries the cookie that the registration wrote.
    EXPECT_THAT(m_log, ElementsAre("register 3 1/100", "unregister 4 1/100", "release service", "release registrar"));
    ExpectAllReleased();
}

TEST_F(Registration, OfAResponseFactoryUsesTheResponseSlots)
{
    {
        // Only the factory's type differs from the request case, and it alone selects slots 5 and
        // 6: the descriptor has the same type for both sides.
        const scoped_filter_registrator registrator(Service(), m_response, &m_responseFactory, m_binding);
        EXPECT_EQ(m_registrar.descriptor, &m_response);
        EXPECT_EQ(m_registrar.factory, &m_responseFactory);
    }
    EXPECT_THAT(m_log, ElementsAre("register 5 1/100", "unregister 6 1/100", "release service", "release registrar"));
    ExpectAllReleased();
}

TEST_F(Registration, OfBothSidesUsesOneCookie)
{
    {
        // Both sides go through a single call, so there is one cookie and one removal, and no
        // moment at which only one side is registered.
        const ScopedFilterRegistrator2 registrator(Service(), m_request, &m_requestFactory, m_response,
                                                   &m_responseFactory, m_binding);
        EXPECT_EQ(m_registrar.descriptor, &m_request);
        EXPECT_EQ(m_registrar.factory, &m_requestFactory);
        EXPECT_EQ(m_registrar.responseDescriptor, &m_response);
        EXPECT_EQ(m_registrar.responseFactory, &m_responseFactory);
        EXPECT_EQ(m_registrar.binding, &m_binding);
    }
    EXPECT_THAT(m_log, ElementsAre("register 7 1/100", "unregister 8 1/100", "release service", "release registrar"));
    ExpectAllReleased();
}

TEST_F(Registration, ThatFailsLeavesNothingRegistered)
{
    // Remains set for the whole test, so each of the three forms of registration is refused in
    // turn.
    m_registrar.failure = oxa::result::AccessDenied;
    EXPECT_EQ(
        CodeOfConstruction([&] { scoped_filter_registrator(Service(), m_request, &m_requestFactory, m_binding); }),
        oxa::result::AccessDenied);
    EXPECT_EQ(
        CodeOfConstruction([&] { scoped_filter_registrator(Service(), m_response, &m_responseFactory, m_binding); }),
        oxa::result::AccessDenied);
    // The registrators are unnamed temporaries. Had one been constructed after all, it would be
    // destroyed at once and leave an "unregister" entry in the log.
    EXPECT_EQ(CodeOfConstruction([&] {
                  ScopedFilterRegistrator2(Service(), m_request, &m_requestFactory, m_response, &m_responseFactory,
                                           m_binding);
              }),
              oxa::result::AccessDenied);
    // The registrar would still refuse with AccessDenied. Getting NotImplemented instead shows
    // that the service's own failure ends the construction before the registrar is used.
    m_service.failure = oxa::result::NotImplemented;
    EXPECT_EQ(
        CodeOfConstruction([&] { scoped_filter_registrator(Service(), m_request, &m_requestFactory, m_binding); }),
        oxa::result::NotImplemented);
    // Refusals and releases are in the log too, so it is searched for removals rather than
    // compared as a whole.
    for (const auto& entry : m_log) {
        EXPECT_THAT(entry, ::testing::Not(::testing::StartsWith("unregister")));
    }
    ExpectAllReleased();
}

// A feature that restarts replaces its registrator: for a moment both are registered.
TEST_F(Registration, ReplacedRegistersTheNewOneFirst)
{
    auto registrator = std::make_unique<ScopedFilterRegistrator2>(Service(), m_request, &m_requestFactory, m_response,
                                                                  &m_responseFactory, m_binding);
    // The new object is fully constructed before the assignment destroys the old one. Hence
    // "register 7 2/200" comes ahead of "unregister 8 1/100", and the filters are never without a
    // registration.
    registrator = std::make_unique<ScopedFilterRegistrator2>(Service(), m_request, &m_requestFactory, m_response,
                                                             &m_responseFactory, m_binding);
    registrator.reset();
    // Each removal uses its own registrator's cookie. The releases appear once, at the end,
    // because the second registrator still held references when the first one went.
    EXPECT_THAT(m_log, ElementsAre("register 7 1/100", "register 7 2/200", "unregister 8 1/100", "unregister 8 2/200",
                                   "release service", "release registrar"));
    ExpectAllReleased();
}

// The older registrar: one side per call, no TLS binding.
class FakeRegistrarV1 : public LoggedObject<pipeline::IHttpFilterRegistrarV1>
{
public:
    using LoggedObject::LoggedObject;

    oxa::result_t failure = oxa::result::Ok;
    // Requests and responses share these two fields, so a test has to look at them before it
    // registers the other side.
    const FilterDescriptor* descriptor = nullptr;
    void* factory = nullptr;

    oxa::result_t RegisterRequestFilter(const FilterDescriptor* given, pipeline::IRequestFilterFactory* factoryGiven,
                                        RegistrationCookie* cookie) noexcept override
    {
        return Register(3, given, factoryGiven, cookie);
    }
    oxa::result_t UnregisterRequestFilter(RegistrationCookie cookie) noexcept override
    {
        // The failure answered here has to be ignored: the registrator removes its filter while
        // being destroyed and has no caller to tell.
        m_log.push_back("unregister 4 " + Text(cookie));
        return oxa::result::NotFound;
    }
    oxa::result_t RegisterResponseFilter(const FilterDescriptor* given, pipeline::IResponseFilterFactory* factoryGiven,
                                         RegistrationCookie* cookie) noexcept override
    {
        return Register(5, given, factoryGiven, cookie);
    }
    oxa::result_t UnregisterResponseFilter(RegistrationCookie cookie) noexcept override
    {
        m_log.push_back("unregister 6 " + Text(cookie));
        return oxa::result::NotFound;
    }

private:
    oxa::result_t Register(int slot, const FilterDescriptor* given, void* factoryGiven, RegistrationCookie* cookie)
    {
        // Kept ahead of the refusal, so a refused call's arguments are recorded too.
        descriptor = given;
        factory = factoryGiven;
        if (oxa::Failed(failure)) {
            m_log.push_back("refuse " + std::to_string(slot));
            return failure;
        }
        ++m_next;
        *cookie = {m_next, m_next * 100};
        m_log.push_back("register " + std::to_string(slot) + " " + Text(*cookie));
        return oxa::result::Ok;
    }

    // One counter for both sides: a request registered first gets 1/100 and a response after it
    // 2/200.
    std::uint32_t m_next = 0;
};

class FakeServiceV1 : public LoggedObject<pipeline::IHttpPipelineServiceV1>
{
public:
    FakeServiceV1(Log& log, FakeRegistrarV1& registrar) : LoggedObject(log, "service"), m_registrar(registrar)
    {}

    // Always succeeds, so in these tests a failure can come only from the registrar.
    oxa::result_t GetRegistrar(pipeline::IHttpFilterRegistrarV1** out) noexcept override
    {
        m_registrar.AddRef();
        *out = &m_registrar;
        return oxa::result::Ok;
    }

private:
    FakeRegistrarV1& m_registrar;
};

// Borrows the log, the descriptors, the factories and CodeOfConstruction from the base fixture.
// ExpectAllReleased looks only at the base's own service and registrar, so these tests check their
// counts themselves.
class RegistrationV1 : public Registration
{
protected:
    oxa::objptr_t<pipeline::IHttpPipelineServiceV1> ServiceV1()
    {
        return oxa::objptr_t<pipeline::IHttpPipelineServiceV1>(&m_serviceV1);
    }

    // The same names as the base's fakes, so the expected log lines read alike. The base's fakes
    // are not used by these tests and add no lines.
    FakeRegistrarV1 m_registrarV1{m_log, "registrar"};
    FakeServiceV1 m_serviceV1{m_log, m_registrarV1};
};

TEST_F(RegistrationV1, UsesTheSlotsOfEachSide)
{
    {
        const pipeline::ScopedFilterRegistratorV1 request(ServiceV1(), m_request, &m_requestFactory);
        EXPECT_EQ(m_registrarV1.descriptor, &m_request);
        EXPECT_EQ(m_registrarV1.factory, &m_requestFactory);
        // Lives in the same block as the request's registrator and is therefore destroyed before
        // it, which is why slot 6 with 2/200 is logged before slot 4 with 1/100.
        const pipeline::ScopedFilterRegistratorV1 response(ServiceV1(), m_response, &m_responseFactory);
        EXPECT_EQ(m_registrarV1.descriptor, &m_response);
        EXPECT_EQ(m_registrarV1.factory, &m_responseFactory);
    }
    // The releases come last and once, when the request's registrator, the older of the two, lets
    // go.
    EXPECT_THAT(m_log, ElementsAre("register 3 1/100", "register 5 2/200", "unregister 6 2/200", "unregister 4 1/100",
                                   "release service", "release registrar"));
    EXPECT_EQ(m_serviceV1.References(), 0U);
    EXPECT_EQ(m_registrarV1.References(), 0U);
}

TEST_F(RegistrationV1, ThatFailsLeavesNothingRegistered)
{
    // Refuses both sides. The exception must carry this code, and each failed construction must
    // return the references it had taken.
    m_registrarV1.failure = oxa::result::AccessDenied;
    EXPECT_EQ(
        CodeOfConstruction([&] { pipeline::ScopedFilterRegistratorV1(ServiceV1(), m_request, &m_requestFactory); }),
        oxa::result::AccessDenied);
    EXPECT_EQ(
        CodeOfConstruction([&] { pipeline::ScopedFilterRegistratorV1(ServiceV1(), m_response, &m_responseFactory); }),
        oxa::result::AccessDenied);
    // Nothing was registered, so a removal here would carry a cookie that the registrar never
    // wrote.
    for (const auto& entry : m_log) {
        EXPECT_THAT(entry, ::testing::Not(::testing::StartsWith("unregister")));
    }
    EXPECT_EQ(m_serviceV1.References(), 0U);
    EXPECT_EQ(m_registrarV1.References(), 0U);
}

} // namespace
