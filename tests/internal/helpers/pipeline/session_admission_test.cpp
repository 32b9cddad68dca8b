#include "internal/helpers/pipeline/session_admission.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"
#include "pipeline_fakes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace {

using wz::helpers::TrustedUrlRule;

struct AdmissionCase
{
    std::string_view method;
    TrustedUrlRule rule;
    bool trusted;
    bool ignored;
};

void PrintTo(const AdmissionCase& value, std::ostream* out)
{
    *out << "rule " << static_cast<int>(value.rule) << ", " << value.method << (value.trusted ? ", trusted" : "");
}

const AdmissionCase AdmissionCases[] = {
    {"GET", TrustedUrlRule::Ignored, false, false},   {"get", TrustedUrlRule::Ignored, true, false},
    {"PATCH", TrustedUrlRule::Ignored, true, false},  {"CONNECT", TrustedUrlRule::Ignored, false, true},
    {" GET", TrustedUrlRule::Ignored, false, true},   {"POST", TrustedUrlRule::SkipFirst, false, false},
    {"POST", TrustedUrlRule::SkipFirst, true, true},  {"HEAD", TrustedUrlRule::SkipFirst, false, true},
    {"GET", TrustedUrlRule::ReadFirst, false, false}, {"GET", TrustedUrlRule::ReadFirst, true, true},
    {"HEAD", TrustedUrlRule::ReadFirst, false, true},
};

template <class Session>
void ExpectDecision(const AdmissionCase& admission)
{
    wz::test::FakeRequestHeader header;
    header.requestLine.method = oxa::string8_t(admission.method);
    Session session;
    session.requestHeader = &header;
    session.flags = admission.trusted ? 1 : 0;
    EXPECT_EQ(wz::helpers::IsSessionIgnored(&session, admission.rule), admission.ignored);
    EXPECT_EQ(header.References(), 0U);
}

class SessionAdmission : public ::testing::TestWithParam<AdmissionCase>
{};

TEST_P(SessionAdmission, DecidesAsTheTableSays)
{
    ExpectDecision<wz::test::FakeRequestSession>(GetParam());
    ExpectDecision<wz::test::FakeResponseSession>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionAdmission, ::testing::ValuesIn(AdmissionCases));

// The order shows where a host failure stops the test: a factory that skips trusted sessions
// first never reads their request line, and one that ignores the flag never reads it.
TEST(SessionAdmissionOrder, ReadsOnlyWhatItNeeds)
{
    wz::test::FakeRequestHeader header;
    header.requestLine.method = oxa::string8_t("GET");
    wz::test::FakeRequestSession session;
    session.requestHeader = &header;
    session.flags = 1;
    session.headerFailure = oxa::result::AccessDenied;
    EXPECT_TRUE(wz::helpers::IsSessionIgnored(&session, TrustedUrlRule::SkipFirst));
    EXPECT_THROW(wz::helpers::IsSessionIgnored(&session, TrustedUrlRule::Ignored), oxa::CheckResultFailedException);

    session.headerFailure = oxa::result::Ok;
    header.requestLine.method = oxa::string8_t("TRACE");
    session.flagReads = 0;
    EXPECT_TRUE(wz::helpers::IsSessionIgnored(&session, TrustedUrlRule::Ignored));
    EXPECT_EQ(session.flagReads, 0);

    // One that reads both reads the flags first and always: its trusted session's request line is
    // still read, and a method it leaves alone does not spare the flags.
    session.headerFailure = oxa::result::AccessDenied;
    EXPECT_THROW(wz::helpers::IsSessionIgnored(&session, TrustedUrlRule::ReadFirst), oxa::CheckResultFailedException);
    EXPECT_EQ(session.flagReads, 1);
    session.headerFailure = oxa::result::Ok;
    EXPECT_TRUE(wz::helpers::IsSessionIgnored(&session, TrustedUrlRule::ReadFirst));
    EXPECT_EQ(session.flagReads, 2);
}

} // namespace
