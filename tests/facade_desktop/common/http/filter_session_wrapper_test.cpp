#include "facade_desktop/common/http/filter_session_wrapper.h"
#include "fake_header.h"
#include "fake_object.h"
#include "fake_session.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using wz::http::pipeline::RequestSessionWrapper;
using wz::http::pipeline::ResponseSessionWrapper;
using wz::test::FakeRequestHeader;
using wz::test::FakeUrl;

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
template <class Session, class Wrapper>
class SessionWrapperTest : public ::testing::Test
{
protected:
    SessionWrapperTest()
    {
        m_url.url = "http://example.com/a";
        m_url.urlString = "http://example.com/report";
        m_url.urlW = u"http://example.com/\u00e9";
        m_session.url = &m_url;
        m_session.connection = &m_connection;
        m_session.requestHeader = &m_header;
    }

    FakeUrl m_url;
    FakeConnection m_connection;
    FakeRequestHeader m_header;
    Session m_session;
};

using Sides = ::testing::Types<std::pair<wz::test::FakeRequestSession, RequestSessionWrapper>,
                               std::pair<wz::test::FakeResponseSession, ResponseSessionWrapper>>;

template <class Side>
class SessionWrapper : public SessionWrapperTest<typename Side::first_type, typename Side::second_type>
{};

TYPED_TEST_SUITE(SessionWrapper, Sides);

TYPED_TEST(SessionWrapper, ReadsThePartsAndGivesBackEveryReference)
{
    {
        const typename TypeParam::second_type wrapper(&this->m_session);
        EXPECT_EQ(this->m_session.References(), 1U);
        EXPECT_EQ(wrapper.GetSession().Get(), &this->m_session);
        EXPECT_EQ(wrapper.GetRequestUrl(), "http://example.com/a");
        EXPECT_EQ(wrapper.GetRequestUrlW(), u"http://example.com/\u00e9");
        EXPECT_EQ(wrapper.GetConnection().Get(), &this->m_connection);
        EXPECT_EQ(wrapper.GetRequestHeader().Get(), &this->m_header);
        EXPECT_EQ(wrapper.GetController().Get(), nullptr);
    }
    EXPECT_EQ(this->m_session.References(), 0U);
    EXPECT_EQ(this->m_url.References(), 0U);
    EXPECT_EQ(this->m_connection.References(), 0U);
    EXPECT_EQ(this->m_header.References(), 0U);
}

TYPED_TEST(SessionWrapper, RaisesTheHostsCode)
{
    const typename TypeParam::second_type wrapper(&this->m_session);
    this->m_url.failure = oxa::result::AccessDenied;
    try {
        wrapper.GetRequestUrl();
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& error) {
        EXPECT_EQ(error.Code(), oxa::result::AccessDenied);
    }
    EXPECT_EQ(this->m_url.References(), 0U);
    this->m_session.failure = oxa::result::NotFound;
    EXPECT_THROW(wrapper.GetRequestUrlW(), oxa::CheckResultFailedException);
    EXPECT_THROW(wrapper.GetConnection(), oxa::CheckResultFailedException);
    EXPECT_THROW(wrapper.GetRequestHeader(), oxa::CheckResultFailedException);
}

TEST(RequestSessionWrapper, ReadsTheReportForm)
{
    FakeUrl url;
    url.urlString = "http://example.com/report";
    wz::test::FakeRequestSession session;
    session.url = &url;
    EXPECT_EQ(RequestSessionWrapper(&session).GetRequestUrlString(), "http://example.com/report");
    EXPECT_EQ(url.References(), 0U);
}

} // namespace
