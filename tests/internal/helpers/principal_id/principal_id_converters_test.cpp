#include "internal/helpers/principal_id/principal_id_converters.h"
#include "internal/oxa/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using testing::ElementsAre;
using wz::helpers::SidBytes;

std::vector<std::uint8_t> Bytes(const SidBytes& sid)
{
    return {sid.begin(), sid.end()};
}

SidBytes Sid(std::initializer_list<unsigned char> bytes)
{
    return SidBytes(bytes);
}

TEST(PrincipalIdConverters, TheLocalSystemAccountGoesBothWays)
{
    SidBytes sid;
    ASSERT_EQ(wz::helpers::ConvertStringToSid(u"S-1-5-18", sid), oxa::result::Ok);
    EXPECT_THAT(Bytes(sid), ElementsAre(0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x12, 0x00, 0x00, 0x00));

    oxa::string16_t text;
    ASSERT_EQ(wz::helpers::ConvertSidToString(sid, text), oxa::result::Ok);
    EXPECT_EQ(text, u"S-1-5-18");

    EXPECT_EQ(Bytes(wz::helpers::ConvertStringToSid(u"S-1-5-18")), Bytes(sid));
    EXPECT_EQ(wz::helpers::ConvertSidToString(sid), u"S-1-5-18");
}

TEST(PrincipalIdConverters, AUserSidKeepsEverySubAuthority)
{
    const oxa::string16_t text(u"S-1-5-21-3623811015-3361044348-30300820-1013");
    const auto sid = wz::helpers::ConvertStringToSid(text);
    EXPECT_EQ(sid.size(), 8U + 4U * 5U);
    EXPECT_EQ(sid[1], 5);
    EXPECT_THAT(std::vector<std::uint8_t>(sid.end() - 4, sid.end()), ElementsAre(0xF5, 0x03, 0x00, 0x00));
    EXPECT_EQ(wz::helpers::ConvertSidToString(sid), text);
}

TEST(PrincipalIdConverters, ReplacesWhatTheOutputHeld)
{
    auto sid = Sid({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    ASSERT_EQ(wz::helpers::ConvertStringToSid(u"S-1-5-18", sid), oxa::result::Ok);
    EXPECT_EQ(sid.size(), 12U);

    oxa::string16_t text(u"something longer than a short SID text");
    ASSERT_EQ(wz::helpers::ConvertSidToString(sid, text), oxa::result::Ok);
    EXPECT_EQ(text, u"S-1-5-18");
}

class InvalidSidText : public testing::TestWithParam<const char16_t*>
{};

TEST_P(InvalidSidText, FailsAndLeavesTheVector)
{
    auto sid = Sid({1, 2, 3});
    EXPECT_EQ(wz::helpers::ConvertStringToSid(GetParam(), sid), oxa::result::InvalidSid);
    EXPECT_THAT(Bytes(sid), ElementsAre(1, 2, 3));

    try {
        wz::helpers::ConvertStringToSid(GetParam());
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& error) {
        EXPECT_EQ(error.Code(), oxa::result::InvalidSid);
        EXPECT_THAT(error.File(), testing::EndsWith("principal_id_converters.cpp"));
    }
}

INSTANTIATE_TEST_SUITE_P(PrincipalIdConverters, InvalidSidText,
                         testing::Values(u"", u"1-5-18", u"S5-18", u"X-1-5-18", u"S-", u"S-1-5-18-", u"S-1-5-x"));

struct ShortSid
{
    const char* what;
    std::vector<unsigned char> bytes;
};

class ShortSidBytes : public testing::TestWithParam<ShortSid>
{};

TEST_P(ShortSidBytes, AreNoSid)
{
    const auto& [what, bytes] = GetParam();
    SCOPED_TRACE(what);
    SidBytes sid;
    sid.append(bytes.begin(), bytes.end());
    oxa::string16_t text(u"unchanged");
    EXPECT_EQ(wz::helpers::ConvertSidToString(sid, text), oxa::result::InvalidSid);
    EXPECT_EQ(text, u"unchanged");
    EXPECT_THROW(wz::helpers::ConvertSidToString(sid), oxa::CheckResultFailedException);
}

INSTANTIATE_TEST_SUITE_P(PrincipalIdConverters, ShortSidBytes,
                         testing::Values(ShortSid{"empty", {}}, ShortSid{"seven bytes", {1, 0, 0, 0, 0, 0, 0}},
                                         ShortSid{"one sub-authority missing", {1, 1, 0, 0, 0, 0, 0, 5}},
                                         ShortSid{"a sub-authority cut short", {1, 1, 0, 0, 0, 0, 0, 5, 0x12, 0, 0}},
                                         ShortSid{"two announced, one present",
                                                  {1, 2, 0, 0, 0, 0, 0, 5, 0x12, 0, 0, 0}}));

} // namespace
