#include "internal/oxa/exception.h"
#include "oxa/tracer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr const char* ThisFile = "tests/internal/oxa/exception_test.cpp";

std::u16string Text(const oxa::string16_t& text)
{
    return std::u16string(text.view());
}

std::u16string Description(const oxa::Exception& exception)
{
    oxa::string16_t description;
    exception.GetDescription(description);
    return Text(description);
}

std::u16string Line(std::uint32_t line)
{
    std::u16string text;
    for (const char digit : std::to_string(line)) {
        text.push_back(static_cast<char16_t>(digit));
    }
    return text;
}

struct Described
{
    std::function<std::unique_ptr<oxa::Exception>()> make;
    std::string what;
    std::u16string description;
};

TEST(Exception, NamesItsClassAndDescribesItsData)
{
    using oxa::result_t;
    const Described cases[] = {
        {[] { return std::make_unique<oxa::Exception>(); }, "Unknown exception", u""},
        {[] { return std::make_unique<oxa::ResultCodeException>(oxa::result::NotFound); }, "ResultCodeException",
         u"0x8000004c (Not found)"},
        {[] { return std::make_unique<oxa::ResultCodeException>(oxa::result::NotImplemented, u"opening"); },
         "ResultCodeException", u"opening: 0x80000043 (Not implemented)"},
        {[] { return std::make_unique<oxa::ResultCodeException>(oxa::result::False); }, "ResultCodeException",
         u"0x00000001 (False)"},
        {[] { return std::make_unique<oxa::CheckFailedException>(); }, "CheckFailedException", u""},
        {[] { return std::make_unique<oxa::CheckResultFailedException>(oxa::result::FileNotFound, u"x"); },
         "CheckResultFailedException", u"x: 0x80010102 (File not found)"},
        {[] { return std::make_unique<oxa::GetInterfaceException>(0x6EF3329B, oxa::result::NotFound); },
         "GetInterfaceException", u"0x8000004c (Not found): iid = 0x6ef3329b"},
        {[] { return std::make_unique<oxa::CreateInstanceException>(0x1, oxa::result::NoInterface); },
         "CreateInstanceException", u"0x80000001 (Interface not supported): iid = 0x00000001"},
        {[] { return std::make_unique<oxa::SystemException>(static_cast<result_t>(0x80012345U), u"ICU"); },
         "SystemException", u"ICU: 0x80012345 (Unknown platform result code)"},
        {[] { return std::make_unique<oxa::InvalidResultException>(oxa::result::InvalidResult, u""); },
         "InvalidResultException", u"0x80000071 (Invalid result)"},
        {[] { return std::make_unique<oxa::BadQueryInterfaceException>(0xF3E83C08); }, "BadQueryInterfaceException",
         u"iid = 0xf3e83c08"},
        {[] { return std::make_unique<oxa::RuntimeError>(u"Invalid argument"); }, "RuntimeError", u"Invalid argument"},
        {[] { return std::make_unique<oxa::contract::RequireViolation>(); }, "RequireViolation", u""},
        {[] { return std::make_unique<oxa::contract::InvariantViolation>(); }, "InvariantViolation", u""},
        {[] { return std::make_unique<oxa::contract::EnsureViolation>(); }, "EnsureViolation", u""},
    };
    for (const auto& [make, what, description] : cases) {
        const auto exception = make();
        EXPECT_EQ(exception->what(), what);
        EXPECT_EQ(Description(*exception), description) << what;
    }
}

TEST(Exception, DisplayTextNamesTheThrowSiteFromTheRepositoryRoot)
{
    const auto line = static_cast<std::uint32_t>(__LINE__ + 1);
    const oxa::CheckFailedException failed;

    EXPECT_STREQ(failed.File(), ThisFile);
    EXPECT_EQ(failed.Line(), line);
    EXPECT_EQ(Text(failed.GetDisplayText()),
              u"CheckFailedException - . At tests/internal/oxa/exception_test.cpp(" + Line(line) + u") ");
}

TEST(Exception, WithoutASourceLocationShowsAnEmptyFile)
{
    const oxa::ResultCodeException exception(oxa::result::NotFound, u"lookup");

    EXPECT_EQ(exception.File(), nullptr);
    EXPECT_EQ(Text(exception.GetDisplayText()), u"ResultCodeException - lookup: 0x8000004c (Not found). At (0) ");
}

TEST(Exception, FullTextJoinsTheNestedChainInUtf8)
{
    oxa::RuntimeError innermost(u"caf\u00e9 \U0001F600");
    oxa::CheckResultFailedException inner(oxa::result::AccessDenied, u"read");
    inner.SetNested(innermost);
    oxa::ResultCodeException outer(oxa::result::NotFound);
    outer.SetNested(inner);

    const auto innermostLine = std::to_string(innermost.Line());
    const auto innerLine = std::to_string(inner.Line());
    EXPECT_EQ(std::string(outer.GetFullText().view()),
              "ResultCodeException - 0x8000004c (Not found). At (0) ;"
              "CheckResultFailedException - read: 0x80000045 (Access denied). At " +
                  std::string(ThisFile) + "(" + innerLine + ") ;RuntimeError - caf\xC3\xA9 \xF0\x9F\x98\x80. At " +
                  ThisFile + "(" + innermostLine + ") ");
}

TEST(Exception, CopiesKeepTheMostDerivedTypeAndTheNestedChain)
{
    oxa::GetInterfaceException original(oxa::ITracer::Iid, oxa::result::NotFound);
    original.SetNested(oxa::RuntimeError(u"cause"));

    const oxa::Exception& asBase = original;
    const auto clone = asBase.Clone();
    const auto* typed = dynamic_cast<const oxa::GetInterfaceException*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Iid(), oxa::ITracer::Iid);
    EXPECT_EQ(typed->Code(), oxa::result::NotFound);
    EXPECT_EQ(typed->Line(), original.Line());
    ASSERT_NE(typed->Nested(), nullptr);
    EXPECT_NE(typed->Nested(), original.Nested());
    EXPECT_EQ(std::string(typed->GetFullText().view()), std::string(original.GetFullText().view()));

    EXPECT_THROW(asBase.Rethrow(), oxa::GetInterfaceException);

    oxa::RuntimeError assigned(u"other");
    assigned = oxa::RuntimeError(u"assigned");
    assigned.SetNested(oxa::CheckFailedException());
    const oxa::RuntimeError copy(assigned);
    EXPECT_EQ(Description(copy), u"assigned");
    ASSERT_NE(copy.Nested(), nullptr);
    EXPECT_STREQ(copy.Nested()->what(), "CheckFailedException");
}

TEST(Exception, CheckAndCheckResultThrowWhereTheCallerStands)
{
    const auto line = static_cast<std::uint32_t>(__LINE__ + 2);
    try {
        oxa::Check(false);
        FAIL() << "no exception";
    } catch (const oxa::CheckFailedException& failed) {
        EXPECT_STREQ(failed.File(), ThisFile);
        EXPECT_EQ(failed.Line(), line);
    }

    EXPECT_NO_THROW(oxa::Check(true));
    EXPECT_NO_THROW(oxa::CheckResult(oxa::result::False));
    try {
        oxa::CheckResult(oxa::result::InvalidArgument);
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& failed) {
        EXPECT_EQ(failed.Code(), oxa::result::InvalidArgument);
        EXPECT_STREQ(failed.File(), ThisFile);
    }
}

} // namespace
