// The URL validator as the host creates it, over the host's URL text normalizer watched by a
// probe: what it hands the normalizer, how a refusal is answered and traced, and that it cannot
// be made without a normalizer.
#include "app_core/url_text_normalizer.h"
#include "facade_desktop/categorization/validators/validators.h"
#include "host/core_services.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "tests/support/normalizer_probe.h"
#include "tests/support/trace_cursor.h"
#include "wz/categorization/url_validator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace wz::tests {
namespace {

using categorization::IUrlValidator;
using categorization::Validators;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// result_t is signed, so a code with the top bit set needs the cast from its unsigned literal.
constexpr auto FailedPrecondition = static_cast<oxa::result_t>(0x80000072U);
constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
constexpr std::uint32_t LookupMode = 0;

struct UrlCase
{
    // Points at a string literal, so the pointer stays valid when gtest copies the case.
    const char16_t* url;
    // What the normalizer is handed: UTF-8 with surrogate pairs joined.
    std::string text;

    // gtest prints a failing parameter with this operator, which gives readable UTF-8 instead of
    // raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const UrlCase& tested)
    {
        return out << tested.text;
    }
};

class ValidatorTest : public ::testing::Test
{
protected:
    ValidatorTest()
    {
        m_host.locator.Publish<app_core::IUrlTextNormalizer>(&m_normalizer);
        m_normalizer.Record();
    }
    // The body runs after the test's local pointers are gone but while m_host still lives. An
    // object that is still counted, or a block still held from the host's allocator, is therefore
    // one that the test or the validator failed to release.
    ~ValidatorTest() override
    {
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
    }

    // Goes the host's way: class factory first, then the instance. The code of CreateInstance is
    // returned, not expected, so that a test can look at a creation that fails.
    oxa::result_t Create(oxa::objptr_t<IUrlValidator>& validator)
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(oxa::GetClassObjectFactory<Validators>(&m_host.locator, classFactory.Receive()), oxa::result::Ok);
        return classFactory->CreateInstance(&m_host.locator, IUrlValidator::Iid, validator.ReceiveObject());
    }
    oxa::objptr_t<IUrlValidator> Validator()
    {
        oxa::objptr_t<IUrlValidator> validator;
        EXPECT_EQ(Create(validator), oxa::result::Ok);
        return validator;
    }

    // Published in the locator, so declared before it.
    test::NormalizerProbe m_normalizer;
    host::CoreServices m_host;
    test::TraceCursor m_traces{m_host.tracer};
    // Declared last, so the count is taken once the host's services exist. Whatever they add to it
    // belongs to the baseline and is not mistaken for a leak.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
};

class AcceptedUrls : public ValidatorTest, public ::testing::WithParamInterface<UrlCase>
{};

TEST_P(AcceptedUrls, AreValid)
{
    const auto& [url, text] = GetParam();
    const auto validator = Validator();
    const oxa::string16_t given(url);
    // Starts as the opposite of the expected answer, so a validator that never writes it fails the
    // test.
    bool valid = false;

    EXPECT_EQ(validator->ValidateUrl(given, &valid), oxa::result::Ok);

    EXPECT_TRUE(valid);
    EXPECT_EQ(given.view(), std::u16string_view(url));
    // Exactly one call is expected, so asking the normalizer twice would fail here as well.
    EXPECT_THAT(m_normalizer.Calls(), ElementsAre(test::NormalizerCall{text, LookupMode}));
    EXPECT_THAT(m_traces.Take(), IsEmpty());
}

// The emoji is one code point but two UTF-16 units, 0xD83D and 0xDE00. Joined they make the four
// bytes F0 9F 98 80; converted one by one they would make six. In the second case each Cyrillic
// letter takes two bytes, as U+043F becomes D0 BF.
INSTANTIATE_TEST_SUITE_P(Urls, AcceptedUrls,
                         ::testing::Values(UrlCase{u"http://www.example.org/", "http://www.example.org/"},
                                           UrlCase{u"http://\u043F\u0440\u0438\u043C\u0435\u0440.example/",
                                                   "http://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.example/"},
                                           UrlCase{u"http://www.example.org/\U0001F600",
                                                   "http://www.example.org/\xF0\x9F\x98\x80"}));

// A refusal is the URL's, not the call's: the answer is 0 and the refusal is traced with its code.
TEST_F(ValidatorTest, AUrlTheNormalizerRefusesIsInvalid)
{
    m_normalizer.Fail("http://refused.example.com/", LookupMode, oxa::result::NotMatched);
    const auto validator = Validator();
    bool valid = true;

    EXPECT_EQ(validator->ValidateUrl(oxa::string16_t(u"http://refused.example.com/"), &valid), oxa::result::Ok);

    EXPECT_FALSE(valid);
    // The trace prints the code as a signed decimal: -2147483574 is -2147483648 + 74, which is
    // 0x8000004A.
    EXPECT_THAT(m_traces.Take(),
                ElementsAre(host::TraceRecord{oxa::trace_level::Info,
                                              "URL normalization has failed. Error code: -2147483574, URL: "
                                              "http://refused.example.com/"}));
}

TEST_F(ValidatorTest, NeedsAPlaceForTheAnswer)
{
    const auto validator = Validator();

    EXPECT_EQ(validator->ValidateUrl(oxa::string16_t(u"http://www.example.org/"), nullptr), FailedPrecondition);
    // The missing output is refused before any work is done: the normalizer is not asked at all.
    EXPECT_THAT(m_normalizer.Calls(), IsEmpty());
}

TEST_F(ValidatorTest, CannotBeMadeWithoutTheNormalizer)
{
    // The constructor has already published the probe, so this failure has to win over a service
    // that is there.
    m_host.locator.Fail(app_core::IUrlTextNormalizer::Iid, HostFailure);
    oxa::objptr_t<IUrlValidator> validator;

    // The locator's own code comes back through the factory unchanged.
    EXPECT_EQ(Create(validator), HostFailure);

    EXPECT_FALSE(validator);
    // The same code shows in the error trace, here as lower-case hexadecimal.
    EXPECT_THAT(
        m_traces.Take({oxa::trace_level::Error}),
        ElementsAre(::testing::Field(&host::TraceRecord::text, HasSubstr("CheckResultFailedException - 0x8000006a"))));
}

} // namespace
} // namespace wz::tests
