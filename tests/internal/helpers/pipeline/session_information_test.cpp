#include "internal/helpers/pipeline/session_information.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"
#include "pipeline_fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using wz::test::FakeContext;
using wz::test::FakeRequestHeader;
using wz::test::FakeRequestSession;
using wz::test::FakeResponseSession;

oxa::result_t CodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const oxa::CheckResultFailedException& error) {
        return error.Code();
    }
    return oxa::result::Ok;
}

template <class Session>
class SessionInformationOf : public ::testing::Test
{
protected:
    SessionInformationOf()
    {
        m_header.requestLine = {oxa::string8_t("/index.html"), oxa::string8_t("POST"), oxa::string8_t("HTTP/1.1")};
        m_session.requestHeader = &m_header;
    }

    FakeRequestHeader m_header;
    Session m_session;
};

using Sessions = ::testing::Types<FakeRequestSession, FakeResponseSession>;
TYPED_TEST_SUITE(SessionInformationOf, Sessions);

TYPED_TEST(SessionInformationOf, IsTheRequestLine)
{
    const auto information = wz::helpers::GetSessionInformation(&this->m_session);
    EXPECT_EQ(information.target, "/index.html");
    EXPECT_EQ(information.method, "POST");
    EXPECT_EQ(information.version, "HTTP/1.1");
    EXPECT_EQ(this->m_header.References(), 0U);
}

TYPED_TEST(SessionInformationOf, RaisesTheHostsCode)
{
    this->m_header.requestLineFailure = oxa::result::InvalidState;
    EXPECT_EQ(CodeOf([&] { wz::helpers::GetSessionInformation(&this->m_session); }), oxa::result::InvalidState);
    EXPECT_EQ(this->m_header.References(), 0U);
    this->m_session.headerFailure = oxa::result::AccessDenied;
    EXPECT_EQ(CodeOf([&] { wz::helpers::GetSessionInformation(&this->m_session); }), oxa::result::AccessDenied);
}

// A session that answers success without a header has none to read.
TYPED_TEST(SessionInformationOf, TakesASuccessWithoutAHeaderForNotFound)
{
    this->m_session.requestHeader = nullptr;
    EXPECT_EQ(CodeOf([&] { wz::helpers::GetSessionInformation(&this->m_session); }), oxa::result::NotFound);
}

TYPED_TEST(SessionInformationOf, TrustIsFlagBitZero)
{
    this->m_session.flags = 0xFFFFFFFE;
    EXPECT_FALSE(wz::helpers::IsSessionUrlTrusted(&this->m_session));
    this->m_session.flags = 1;
    EXPECT_TRUE(wz::helpers::IsSessionUrlTrusted(&this->m_session));
    this->m_session.flagsFailure = oxa::result::NotImplemented;
    EXPECT_EQ(CodeOf([&] { wz::helpers::IsSessionUrlTrusted(&this->m_session); }), oxa::result::NotImplemented);
}

TEST(SessionContext, IsWhatTheRequestSideKept)
{
    FakeContext context;
    FakeResponseSession session;
    session.context = &context;
    session.contextResult = oxa::result::Ok;
    {
        const auto kept = wz::helpers::GetSessionContext(&session);
        EXPECT_EQ(kept.Get(), &context);
        EXPECT_EQ(context.References(), 1U);
    }
    EXPECT_EQ(context.References(), 0U);
}

TEST(SessionContext, IsNullWhenNothingWasKept)
{
    FakeContext context;
    FakeResponseSession session;
    for (const oxa::result_t answer : {oxa::result::False, oxa::result::NotFound}) {
        session.context = &context;
        session.contextResult = answer;
        EXPECT_EQ(wz::helpers::GetSessionContext(&session).Get(), nullptr) << answer;
        EXPECT_EQ(context.References(), 0U) << answer;
        session.context = nullptr;
        EXPECT_EQ(wz::helpers::GetSessionContext(&session).Get(), nullptr) << answer;
    }
    session.contextResult = oxa::result::AccessDenied;
    EXPECT_EQ(CodeOf([&] { wz::helpers::GetSessionContext(&session); }), oxa::result::AccessDenied);
}

// An absent field is an empty one, so that an ordinary request without a Referer is filtered.
TEST(HeaderFields, ReadTheirFieldAndTakeAnAbsentOneAsEmpty)
{
    FakeRequestHeader header;
    header.fields = {{"Content-Type", "text/html"}, {"referer", "http://example.com/"}};
    EXPECT_EQ(wz::helpers::GetContentType(&header), "text/html");
    EXPECT_EQ(wz::helpers::GetReferer(&header), "http://example.com/");
    EXPECT_EQ(header.asked, "Content-Type;referer;");

    header.fields.clear();
    EXPECT_EQ(wz::helpers::GetContentType(&header), "");
    EXPECT_EQ(wz::helpers::GetReferer(&header), "");

    FakeRequestSession session;
    session.requestHeader = &header;
    EXPECT_EQ(wz::helpers::GetRequestReferer(&session), "");
    header.fields["referer"] = "http://example.org/";
    EXPECT_EQ(wz::helpers::GetRequestReferer(&session), "http://example.org/");
    EXPECT_EQ(header.References(), 0U);
}

TEST(HeaderFields, RaiseEveryOtherFailure)
{
    FakeRequestHeader header;
    header.fieldFailure = oxa::result::OutOfMemory;
    FakeRequestSession session;
    session.requestHeader = &header;
    EXPECT_EQ(CodeOf([&] { wz::helpers::GetContentType(&header); }), oxa::result::OutOfMemory);
    EXPECT_EQ(CodeOf([&] { wz::helpers::GetReferer(&header); }), oxa::result::OutOfMemory);
    EXPECT_EQ(CodeOf([&] { wz::helpers::GetRequestReferer(&session); }), oxa::result::OutOfMemory);
    EXPECT_EQ(header.References(), 0U);
    session.headerFailure = oxa::result::InvalidState;
    EXPECT_EQ(CodeOf([&] { wz::helpers::GetRequestReferer(&session); }), oxa::result::InvalidState);
}

} // namespace
