/*
 * Runs the request and response session wrappers against fake sessions and checks the values they
 * read, the references they hold and the exceptions they raise. The fixture links one session to a
 * fake URL, connection, controller and header, and typed tests run the same body once for either
 * side. Reference counts on the fakes show ownership: they must be back at zero once the wrapper
 * and the pointers it gave out are gone. Faults are injected through the `failure` fields of the
 * session and the URL, or by clearing the session's pointers, and must surface as an exception
 * carrying the expected code.
 */
#include "facade_desktop/common/http/filter_session_wrapper.h"
#include "fake_session.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"
#include "tests/support/fake_object.h"
#include "tests/support/fake_request_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using wz::http::pipeline::RequestSessionWrapper;
using wz::http::pipeline::ResponseSessionWrapper;
using wz::test::FakeRequestHeader;
using wz::test::FakeUrl;

// Stands in as an object with an identity: the tests compare its address and count its references,
// so both methods simply answer NotImplemented.
class FakeConnection : public wz::test::FakeObject<traffic_processing::protocollers::http::IHttpConnection>
{
public:
    oxa::result_t GetClientProcess(wz::http::ClientProcessInfo* /*process*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetServerAddress(wz::http::SocketAddress* /*address*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

// Both sides read the same parts through their own slots; the response side has no report form.
template <class Session, class Controller>
class SessionWrapperTest : public ::testing::Test
{
protected:
    SessionWrapperTest()
    {
        // The three forms differ in their text, so a getter that reads the wrong form of the URL
        // fails its comparison.
        m_url.url = "http://example.com/a";
        m_url.urlString = "http://example.com/report";
        m_url.urlW = u"http://example.com/\u00e9";
        // These links are not counted: the tests expect zero references on the parts while the
        // session still points at them.
        m_session.url = &m_url;
        m_session.connection = &m_connection;
        m_session.controller = &m_controller;
        m_session.requestHeader = &m_header;
    }

    FakeUrl m_url;
    FakeConnection m_connection;
    Controller m_controller;
    FakeRequestHeader m_header;
    Session m_session;
};

// Packs three types into one, because `::testing::Types` hands a typed suite a single type per
// instantiation.
template <class Session, class Wrapper, class Controller>
struct Side
{
    using SessionType = Session;
    using WrapperType = Wrapper;
    using ControllerType = Controller;
};

using Sides =
    ::testing::Types<Side<wz::test::FakeRequestSession, RequestSessionWrapper, wz::test::FakeRequestController>,
                     Side<wz::test::FakeResponseSession, ResponseSessionWrapper, wz::test::FakeResponseController>>;

// googletest calls GetName to label an instantiation. The wrapper type decides, so a side other
// than the request one is labelled "Response".
class SideName
{
public:
    template <class S>
    static std::string GetName(int /*index*/)
    {
        return std::is_same_v<typename S::WrapperType, RequestSessionWrapper> ? "Request" : "Response";
    }
};

// Unpacks a Side for the two-parameter fixture, since a typed suite must be a template over one
// type. The members then sit in a dependent base, which is why the test bodies write `this->`.
template <class S>
class SessionWrapper : public SessionWrapperTest<typename S::SessionType, typename S::ControllerType>
{};

TYPED_TEST_SUITE(SessionWrapper, Sides, SideName);

TYPED_TEST(SessionWrapper, ReadsThePartsAndGivesBackEveryReference)
{
    {
        // The wrapper lives in an inner scope so that its destructor has run before the counts are
        // compared with zero below.
        const typename TypeParam::WrapperType wrapper(&this->m_session);
        // One reference belongs to the wrapper itself; the pointer that GetSession returns in the
        // next check is a temporary and is gone when that statement ends.
        EXPECT_EQ(this->m_session.References(), 1U);
        EXPECT_EQ(wrapper.GetSession().Get(), &this->m_session);
        EXPECT_EQ(wrapper.GetRequestUrl(), "http://example.com/a");
        EXPECT_EQ(wrapper.GetRequestUrlW(), u"http://example.com/\u00e9");
        EXPECT_EQ(wrapper.GetConnection().Get(), &this->m_connection);
        EXPECT_EQ(wrapper.GetRequestHeader().Get(), &this->m_header);
        // Kept in a variable so that its reference can be counted while held: the getter must pass
        // on exactly one, and a leaked extra one would make the count 2.
        const auto controller = wrapper.GetController();
        EXPECT_EQ(controller.Get(), &this->m_controller);
        EXPECT_EQ(this->m_controller.References(), 1U);
    }
    EXPECT_EQ(this->m_session.References(), 0U);
    EXPECT_EQ(this->m_url.References(), 0U);
    EXPECT_EQ(this->m_connection.References(), 0U);
    EXPECT_EQ(this->m_controller.References(), 0U);
    EXPECT_EQ(this->m_header.References(), 0U);
}

struct NamedCall
{
    std::string_view name;
    std::function<void()> call;
};

// Runs the calls in turn and expects each to throw CheckResultFailedException with `code`. A call
// that returns normally is recorded as a failure without stopping the loop; an exception of
// another type leaves the function and fails the test.
void ExpectCode(const std::vector<NamedCall>& calls, oxa::result_t code)
{
    for (const auto& [name, call] : calls) {
        try {
            call();
            ADD_FAILURE() << name << ": no exception";
        } catch (const oxa::CheckResultFailedException& error) {
            EXPECT_EQ(error.Code(), code) << name;
        }
    }
}

TYPED_TEST(SessionWrapper, RaisesTheHostsCode)
{
    using Wrapper = typename TypeParam::WrapperType;
    const Wrapper wrapper(&this->m_session);
    // These calls go on to read from the URL object, so they fail when either the session or the
    // URL fails. The lambdas refer to `wrapper`, which must outlive them.
    std::vector<NamedCall> urlCalls = {
        {"GetRequestUrl", [&] { wrapper.GetRequestUrl(); }},
        {"GetRequestUrlW", [&] { wrapper.GetRequestUrlW(); }},
    };
    // The response wrapper has no such method; as the test body is a template, the branch is
    // dropped there instead of failing to compile.
    if constexpr (requires(const Wrapper& side) { side.GetRequestUrlString(); }) {
        urlCalls.push_back({"GetRequestUrlString", [&] { wrapper.GetRequestUrlString(); }});
    }
    // Starts from a copy so that `urlCalls` stays limited to the calls that a failing URL can
    // affect.
    auto sessionCalls = urlCalls;
    sessionCalls.push_back({"GetConnection", [&] { wrapper.GetConnection(); }});
    sessionCalls.push_back({"GetController", [&] { wrapper.GetController(); }});
    sessionCalls.push_back({"GetRequestHeader", [&] { wrapper.GetRequestHeader(); }});

    this->m_url.failure = oxa::result::AccessDenied;
    ExpectCode(urlCalls, oxa::result::AccessDenied);
    // The URL is made to succeed again before the session fails. Both faults use AccessDenied, so
    // without this step the URL getters could pass on the old fault.
    this->m_url.failure = oxa::result::Ok;
    this->m_session.failure = oxa::result::AccessDenied;
    ExpectCode(sessionCalls, oxa::result::AccessDenied);
    // The failed URL reads had already received the URL object from the session, so a zero here
    // shows that the reference is given back on the throwing path too.
    EXPECT_EQ(this->m_url.References(), 0U);
    EXPECT_EQ(this->m_connection.References(), 0U);
    EXPECT_EQ(this->m_controller.References(), 0U);
    EXPECT_EQ(this->m_header.References(), 0U);
}

// A session that answers success without the object has none to give.
TYPED_TEST(SessionWrapper, TakesASuccessWithoutAnObjectForNotFound)
{
    this->m_session.url = nullptr;
    this->m_session.connection = nullptr;
    this->m_session.controller = nullptr;
    this->m_session.requestHeader = nullptr;
    const typename TypeParam::WrapperType wrapper(&this->m_session);

    ExpectCode({{"GetRequestUrl", [&] { wrapper.GetRequestUrl(); }},
                {"GetRequestUrlW", [&] { wrapper.GetRequestUrlW(); }},
                {"GetConnection", [&] { wrapper.GetConnection(); }},
                {"GetController", [&] { wrapper.GetController(); }},
                {"GetRequestHeader", [&] { wrapper.GetRequestHeader(); }}},
               oxa::result::NotFound);
}

TEST(RequestSessionWrapper, ReadsTheReportForm)
{
    FakeUrl url;
    // Only this form is set here, so the expected text can come from no other field.
    url.urlString = "http://example.com/report";
    wz::test::FakeRequestSession session;
    session.url = &url;
    // The wrapper is a temporary that ends with this statement, so the count below is taken after
    // its destruction.
    EXPECT_EQ(RequestSessionWrapper(&session).GetRequestUrlString(), "http://example.com/report");
    EXPECT_EQ(url.References(), 0U);
}

} // namespace
