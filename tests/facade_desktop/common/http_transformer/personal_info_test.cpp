// The personal-information factory over a page and the forms posted from it: what a response
// records in the process-wide charset cache, from its header and from its meta tag, and how a
// later request without a charset of its own is read in its page's charset.
#include "transformer_test_host.h"
#include "wz/http_transformer/transformer_factories.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using namespace wz::tests;
namespace http_transformer = wz::http_transformer;

constexpr const char* Cyrillic1251 = "\xCF\xF0";
constexpr const char* CyrillicKoi8 = "\xF0\xD2";
constexpr const char* CyrillicUtf8 = "\xD0\x9F\xD1\x80";

class PersonalInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_factory = m_host.Make(http_transformer::Utf8PersonalInfoTransformerFactoryClassId);
        // The cache serves the whole process: every test has pages of its own.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_page = std::string("http://personal.example.com/") + test->name() + "/form.html";
    }

    // The response for `url` with `contentType`, its body handed over in `inputs`; each input
    // comes out empty.
    void Respond(const std::string& url, const char* contentType, const std::vector<std::string>& inputs = {})
    {
        FakeHeader header{{"Content-Type", contentType}};
        const Created created = CreateForResponse(*m_factory, url.c_str(), header);
        ASSERT_EQ(created.result, oxa::result::Ok);
        for (const std::string& input : inputs) {
            const Transformed transformed = Transform(*created.transformer, BytesOf(input), BytesOf("before"));
            EXPECT_EQ(transformed.result, oxa::result::Ok);
            EXPECT_THAT(transformed.output, IsEmpty());
        }
    }

    // What a post from `referer` (no field when empty) with `contentType` becomes: the factory's
    // answer and, when it made a transformer, its output for `body`.
    Transformed Post(const std::string& referer, const char* contentType, const std::string& body = Cyrillic1251)
    {
        FakeHeader header{{"Content-Type", contentType}};
        if (!referer.empty()) {
            header.SetField("Referer", referer.c_str());
        }
        const Created created = CreateForRequest(*m_factory, "http://personal.example.com/post", header);
        if (created.result != oxa::result::Ok) {
            return {created.result, {}};
        }
        return Transform(*created.transformer, BytesOf(body));
    }

    std::vector<std::string> Traces() const
    {
        return m_host.TextsAt(oxa::trace_level::Detail);
    }

    TransformerHost m_host;
    oxa::objptr_t<oxa::IObject> m_factory;
    std::string m_page;
};

TEST_F(PersonalInfo, APostFromAPageIsReadInThePagesCharset)
{
    Respond(m_page, "text/html; charset=windows-1251");
    const Transformed posted = Post(m_page, "application/x-www-form-urlencoded");
    EXPECT_EQ(posted.result, oxa::result::Ok);
    EXPECT_EQ(posted.output, BytesOf(CyrillicUtf8));
    EXPECT_THAT(Traces(), ElementsAre("Add charset windows-1251 for url " + m_page,
                                      "Transformer is created for request on url " + m_page,
                                      "Get charset windows-1251 for url " + m_page,
                                      "Transformer is created for request on url http://personal.example.com/post"));
}

TEST_F(PersonalInfo, ARequestsOwnCharsetWinsOverItsPage)
{
    Respond(m_page, "text/html; charset=koi8-r");
    const Transformed posted = Post(m_page, "multipart/form-data; charset=windows-1251");
    EXPECT_EQ(posted.result, oxa::result::Ok);
    EXPECT_EQ(posted.output, BytesOf(CyrillicUtf8)) << "read as windows-1251";
    EXPECT_THAT(Traces(), Not(Contains("Get charset koi8-r for url " + m_page)));
}

TEST_F(PersonalInfo, TheRefererMustNameThePageByteForByte)
{
    Respond(m_page, "text/html; charset=windows-1251");
    std::string upper = m_page;
    upper[7] = 'P';
    for (const std::string& referer : {upper, m_page + "/", m_page + "#top", std::string()}) {
        EXPECT_EQ(Post(referer, "application/x-www-form-urlencoded").result, pipeline::TransformationUnnecessary)
            << referer;
    }
    EXPECT_EQ(Traces().back(), "Transformation is unnecessary for request on url http://personal.example.com/post");
}

TEST_F(PersonalInfo, AnEmptyRefererIsNotLookedUp)
{
    // A response without a URL records its meta tag's charset under "", where an empty Referer
    // would find it.
    Respond("", "text/html", {"<meta charset=koi8-r>"});
    FakeHeader header{{"Content-Type", "application/x-www-form-urlencoded"}, {"Referer", ""}};
    const Created created = CreateForRequest(*m_factory, "http://personal.example.com/post", header);
    EXPECT_EQ(created.result, pipeline::TransformationUnnecessary);
    EXPECT_THAT(Traces(), Not(Contains(HasSubstr("Get charset"))));
}

TEST_F(PersonalInfo, APageInUtf8NeedsNoTransformation)
{
    Respond(m_page, "text/html; charset=utf-8");
    EXPECT_EQ(Post(m_page, "application/x-www-form-urlencoded").result, pipeline::TransformationUnnecessary);
    EXPECT_THAT(Traces(), Contains("Get charset utf-8 for url " + m_page));
}

TEST_F(PersonalInfo, AMetaTagOverridesTheHeadersCharset)
{
    Respond(m_page, "text/html; charset=windows-1251", {"<html><head><meta charset=koi8-r>", "<body>"});
    EXPECT_THAT(Traces(), Contains("Add charset koi8-r for url " + m_page + " from meta"));

    const Transformed posted = Post(m_page, "application/x-www-form-urlencoded", CyrillicKoi8);
    EXPECT_EQ(posted.result, oxa::result::Ok);
    EXPECT_EQ(posted.output, BytesOf(CyrillicUtf8)) << "read as koi8-r";
}

TEST_F(PersonalInfo, APageWithoutACharsetRecordsNothing)
{
    const std::string largeBody(std::size_t{1024} * 1024, 'a');
    Respond(m_page, "text/html", {largeBody, ""});
    Respond(m_page, "");
    EXPECT_EQ(Post(m_page, "application/x-www-form-urlencoded").result, pipeline::TransformationUnnecessary);
    EXPECT_THAT(Traces(),
                ElementsAre("Transformer is created for request on url " + m_page,
                            "Transformer is created for request on url " + m_page,
                            "Transformation is unnecessary for request on url http://personal.example.com/post"));
}

TEST_F(PersonalInfo, AResponseWithoutAUrlRecordsOnlyWhatItsMetaTagSays)
{
    Respond("", "text/html; charset=windows-1251", {"<meta charset=koi8-r>"});
    EXPECT_THAT(Traces(),
                ElementsAre("Transformer is created for request on url ", "Add charset koi8-r for url  from meta"));
}

TEST_F(PersonalInfo, AnEmptyPostStaysEmpty)
{
    const Transformed posted = Post("", "text/plain; charset=windows-1251", "");
    EXPECT_EQ(posted.result, oxa::result::Ok);
    EXPECT_THAT(posted.output, IsEmpty());
}

TEST_F(PersonalInfo, AnUnknownCharsetFailsThePostAndLeavesTheOutputAlone)
{
    Respond(m_page, "text/html; charset=x-no-such-charset");
    FakeHeader header{{"Content-Type", "application/x-www-form-urlencoded"}, {"Referer", m_page}};
    const Created created = CreateForRequest(*m_factory, "http://personal.example.com/post", header);
    ASSERT_EQ(created.result, oxa::result::Ok);
    const Transformed posted = Transform(*created.transformer, BytesOf(Cyrillic1251), BytesOf("before"));
    EXPECT_EQ(posted.result, oxa::result::UnknownException);
    EXPECT_EQ(posted.output, BytesOf("before"));
    EXPECT_EQ(m_host.RecordsAt(oxa::trace_level::Error).size(), 1U);
}

TEST_F(PersonalInfo, FactoriesShareOneCache)
{
    TransformerHost otherHost;
    const auto other = otherHost.Make(http_transformer::Utf8PersonalInfoTransformerFactoryClassId);
    FakeHeader response{{"Content-Type", "text/html; charset=windows-1251"}};
    ASSERT_EQ(CreateForResponse(*other, m_page.c_str(), response).result, oxa::result::Ok);

    EXPECT_EQ(Post(m_page, "application/x-www-form-urlencoded").output, BytesOf(CyrillicUtf8));
}

} // namespace
