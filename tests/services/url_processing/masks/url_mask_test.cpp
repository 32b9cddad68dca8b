/*
 * Exercises URL masks from creation to matching, with tables for the matching rules and for the
 * host form, and single tests for kept texts, errors and calls to the service. Masks are made by
 * UrlMask::Create with a normalization service from the fixture: the host's own where the
 * canonical form matters, or a recorder where the number of calls, a chosen answer or a failure
 * matters. Creation normalizes the mask text and parses the result; matching then works on that
 * stored form and parses each URL it is asked about, so a malformed URL throws at match time.
 */
#include "host/url_normalization_service.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"
#include "recording_normalizer.h"
#include "services/url_processing/masks/url_mask.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using wz::services::url_processing::IUrlMask;
using wz::services::url_processing::MaskHostForm;
using wz::services::url_processing::UrlMask;
using wz::tests::RecordingNormalizer;

std::string Narrow(const oxa::string16_t& text)
{
    return std::string(wz::helpers::text::ToUtf8(text).view());
}

// Masks normalized by the stand-in host's service, and by one that shows how it is called.
class UrlMasks : public ::testing::Test
{
protected:
    // The service is passed as a plain pointer to a fixture member. A mask held by a local of the
    // test body is released before the fixture and its services are destroyed.
    std::shared_ptr<const IUrlMask> MaskOf(const oxa::string16_t& text, bool expandMask)
    {
        return UrlMask::Create(&m_host, text, expandMask);
    }
    std::shared_ptr<const IUrlMask> RecordedMaskOf(const oxa::string16_t& text, bool expandMask)
    {
        return UrlMask::Create(&m_recorder, text, expandMask);
    }

    wz::host::UrlNormalizationService m_host;
    // Echoes its input unless told otherwise, so masks made through it keep the text exactly as
    // the test wrote it.
    RecordingNormalizer m_recorder;
};

// One row of the matching tables: a mask text, whether it is expanded, the URL to try and the
// expected answer.
struct MaskCase
{
    const char16_t* mask;
    bool expandMask;
    const char16_t* url;
    bool matches;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type it prints; otherwise the parameter is shown as raw bytes.
void PrintTo(const MaskCase& test, std::ostream* out)
{
    *out << Narrow(test.mask) << (test.expandMask ? " (expanded)" : "") << " on " << Narrow(test.url);
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MaskMatching : public UrlMasks, public ::testing::WithParamInterface<MaskCase>
{};

TEST_P(MaskMatching, DecidesAsTheTableSays)
{
    const auto& [mask, expandMask, url, matches] = GetParam();
    EXPECT_EQ(MaskOf(mask, expandMask)->Match(url), matches);
}

// An expanded site stands for itself, its sub-domains and the paths below it, and for nothing that
// merely ends like it.
INSTANTIATE_TEST_SUITE_P(
    Expansion, MaskMatching,
    ::testing::Values(MaskCase{u"www.example.com/news/", true, u"http://a.b.example.com/news/x", true},
                      MaskCase{u"www.example.com/news/", true, u"https://example.com/news", true},
                      MaskCase{u"www.example.com/news/", true, u"http://example.com/newsletter", false},
                      MaskCase{u"www.example.com/news/", true, u"http://example.net/x.example.com/news/", false},
                      MaskCase{u"example.com", true, u"http://example.com", true},
                      MaskCase{u"example.com", true, u"http://shop.example.com/a/b?c", true},
                      MaskCase{u"example.com", true, u"http://badexample.com/", false},
                      MaskCase{u"example.com", false, u"http://example.com/", true},
                      MaskCase{u"example.com", false, u"http://shop.example.com/", false},
                      MaskCase{u"example.com", false, u"http://example.com/a", false},
                      MaskCase{u"*", true, u"ftp://anything.example.org/at/all", true}));

// Scheme and port are compared on their own, exactly, and only when the mask names them.
INSTANTIATE_TEST_SUITE_P(
    SchemeAndPort, MaskMatching,
    ::testing::Values(MaskCase{u"https://example.com:8443", true, u"https://example.com/", false},
                      MaskCase{u"https://example.com:8443", true, u"http://example.com:8443/", false},
                      MaskCase{u"https://example.com:8443", true, u"https://example.com:8443/", true},
                      MaskCase{u"https://example.com:8443", false, u"https://example.com:8443/", true},
                      MaskCase{u"https://example.com:8443", false, u"https://example.com:844/", false},
                      MaskCase{u"http://example.com", false, u"https://example.com", false},
                      MaskCase{u"http://example.com", false, u"htt://example.com", false},
                      MaskCase{u"http://example.com", false, u"hxxp://example.com", false},
                      MaskCase{u"example.com", false, u"ftp://example.com:2121", true},
                      MaskCase{u"example.com:8080", false, u"http://example.com/", false},
                      MaskCase{u"example.com:8080", false, u"http://example.com:8080/", true}));

// What stands in the text is compared as it stands: user information, '?' and doubled stars.
INSTANTIATE_TEST_SUITE_P(Literally, MaskMatching,
                         ::testing::Values(MaskCase{u"example.com", false, u"http://user@example.com/", false},
                                           MaskCase{u"user:pw@example.com", false, u"http://user:pw@example.com/",
                                                    true},
                                           MaskCase{u"example.com/a?c", false, u"http://example.com/a?c", true},
                                           MaskCase{u"example.com/a?c", false, u"http://example.com/abc", false},
                                           MaskCase{u"example.com/a**", false, u"http://example.com/a*", true},
                                           MaskCase{u"example.com/a**", false, u"http://example.com/abc", false},
                                           MaskCase{u"example.com/A", false, u"http://example.com/a", false}));

struct HostFormCase
{
    const char16_t* mask;
    MaskHostForm form;
};

void PrintTo(const HostFormCase& test, std::ostream* out)
{
    *out << Narrow(test.mask);
}

// Kept apart from the matching tables because the form is a property of the mask alone and needs
// no URL.
class MaskHostForms : public UrlMasks, public ::testing::WithParamInterface<HostFormCase>
{};

TEST_P(MaskHostForms, FollowTheMaskHost)
{
    // Expansion is on for each row, yet example.com must still report DomainName: the form follows
    // the host as written in the mask, not the patterns with a leading star that expansion adds.
    const auto& [mask, form] = GetParam();
    EXPECT_EQ(MaskOf(mask, true)->GetHostForm(), form);
}

INSTANTIATE_TEST_SUITE_P(Hosts, MaskHostForms,
                         ::testing::Values(HostFormCase{u"*", MaskHostForm::AnyHost},
                                           HostFormCase{u"http://**/x", MaskHostForm::AnyHost},
                                           HostFormCase{u"*.example.com", MaskHostForm::WildcardHost},
                                           HostFormCase{u"ex*ample.com/", MaskHostForm::WildcardHost},
                                           HostFormCase{u"10.1.2.3", MaskHostForm::IpAddress},
                                           HostFormCase{u"http://192.168:81/a", MaskHostForm::IpAddress},
                                           HostFormCase{u"10.1.2.256", MaskHostForm::DomainName},
                                           HostFormCase{u"example.com", MaskHostForm::DomainName},
                                           HostFormCase{u"mailto:user", MaskHostForm::DomainName}));

TEST_F(UrlMasks, KeepTheirTextsAndParts)
{
    const auto mask = MaskOf(u"HTTP://user@Example.COM:81/a?q#f", true);

    // The raw text keeps the caller's capitals, while the normalized text and the parts below come
    // from the service's answer.
    EXPECT_EQ(mask->GetRawMask(), u"HTTP://user@Example.COM:81/a?q#f");
    EXPECT_EQ(mask->GetNormalizedMask(), u"http://user@example.com:81/a?q#f");
    const auto parts = mask->GetComponents();
    EXPECT_EQ(parts.scheme, u"http");
    EXPECT_EQ(parts.user, u"user");
    EXPECT_EQ(parts.host, u"example.com");
    EXPECT_EQ(parts.port, u"81");
    // The path part comes without its leading slash, just as query and fragment come without their
    // ? and # marks.
    EXPECT_EQ(parts.path, u"a");
    EXPECT_EQ(parts.query, u"q");
    EXPECT_EQ(parts.fragment, u"f");

    EXPECT_TRUE(mask->Match(u"http://user@example.com:81/a?q#f"));
    // This overload takes the scheme and port apart from the rest of the URL; a port argument that
    // differs from the mask's 81 fails the match even though the remaining text is equal.
    EXPECT_TRUE(mask->Match(u"user@example.com/a?q#f", u"http", u"81"));
    EXPECT_FALSE(mask->Match(u"user@example.com/a?q#f", u"http", u""));
}

// The host's canonical form: scheme and host in lower case, the host in punycode without its
// trailing dot; the path as written. The URL asked about is compared as it comes.
TEST_F(UrlMasks, AreComparedInTheHostsCanonicalForm)
{
    const auto news = MaskOf(u"HTTP://WWW.Example.COM/News/", true);
    EXPECT_EQ(news->GetNormalizedMask(), u"http://www.example.com/News/");
    EXPECT_TRUE(news->Match(u"http://a.example.com/News/x"));
    EXPECT_FALSE(news->Match(u"http://a.example.com/news/x"));
    // Only the case of the scheme differs from the URL that matched above; the mask was normalized
    // to http, and the URL is not.
    EXPECT_FALSE(news->Match(u"HTTP://a.example.com/News/x"));

    EXPECT_TRUE(MaskOf(u"example.com.", false)->Match(u"http://example.com/"));
    const auto unicode = MaskOf(u"Bücher.example", false);
    EXPECT_EQ(unicode->GetNormalizedMask(), u"xn--bcher-kva.example");
    EXPECT_TRUE(unicode->Match(u"http://xn--bcher-kva.example/"));
}

TEST_F(UrlMasks, AreNormalizedOnceWhenMadeAndNeverWhenMatched)
{
    const auto mask = RecordedMaskOf(u"example.com", true);
    EXPECT_EQ(m_recorder.Calls(), 1);
    EXPECT_EQ(m_recorder.LastCall().slot, RecordingNormalizer::Slot::Mask);

    EXPECT_TRUE(mask->Match(u"http://example.com/"));
    // The first URL does not match, so the search goes on to the second; the count below covers
    // both a single match and a walk through a list.
    EXPECT_TRUE(mask->MatchAny({u"http://example.net/", u"http://a.example.com/"}, nullptr));
    EXPECT_EQ(m_recorder.Calls(), 1);
}

TEST_F(UrlMasks, MatchAnyGivesTheFirstUrlThatMatches)
{
    const auto mask = MaskOf(u"example.com", true);
    const oxa::types::vector_t<oxa::string16_t> urls{u"http://example.net/", u"http://a.example.com/1",
                                                     u"http://b.example.com/2"};

    // A known value set beforehand shows that a search without a match, including one over an
    // empty list, leaves the output alone.
    oxa::string16_t matched = u"untouched";
    EXPECT_FALSE(mask->MatchAny({}, &matched));
    EXPECT_FALSE(mask->MatchAny({u"http://example.net/"}, &matched));
    EXPECT_EQ(matched, u"untouched");

    EXPECT_TRUE(mask->MatchAny(urls, &matched));
    // Both the second and the third URL match; the earlier one in the list is reported.
    EXPECT_EQ(matched, u"http://a.example.com/1");
    EXPECT_TRUE(mask->MatchAny(urls, nullptr));
}

TEST_F(UrlMasks, AUrlTheParserRejectsThrows)
{
    const auto mask = MaskOf(u"example.com", true);
    EXPECT_THROW(mask->Match(u"http://[::1"), oxa::network::UrlSyntaxError);
    // URLs are parsed one at a time in list order, so the malformed first entry throws before the
    // matching second one is reached. With the order reversed, the bad entry is never parsed.
    EXPECT_THROW(mask->MatchAny({u"http://[::1", u"http://example.com/"}, nullptr), oxa::network::UrlSyntaxError);
    EXPECT_TRUE(mask->MatchAny({u"http://example.com/", u"http://[::1"}, nullptr)) << "the first match ends the search";
}

TEST_F(UrlMasks, ANullServiceOrAnEmptyTextIsAContractViolation)
{
    EXPECT_THROW(UrlMask::Create(nullptr, u"example.com", true), oxa::CheckFailedException);
    EXPECT_THROW(RecordedMaskOf(u"", true), oxa::CheckFailedException);
    // Still zero, because the text is checked before the service is asked.
    EXPECT_EQ(m_recorder.Calls(), 0);
}

TEST_F(UrlMasks, AFailedNormalizationMakesNoMask)
{
    constexpr oxa::result_t ServiceFailure = oxa::result::AccessDenied;
    RecordingNormalizer failing;
    failing.Fail(ServiceFailure);
    // A try block is used instead of EXPECT_THROW because the code carried by the exception is
    // checked too; it has to be the service's own code, passed on unchanged.
    try {
        UrlMask::Create(&failing, u"example.com", true);
        ADD_FAILURE() << "a mask the service rejects makes no mask";
    } catch (const oxa::CheckResultFailedException& error) {
        EXPECT_EQ(error.Code(), ServiceFailure);
    }

    // The recorder now reports success with this text, so the exception expected next comes from a
    // check on the answer and not from a failed result code.
    m_recorder.AnswerWith("");
    EXPECT_THROW(RecordedMaskOf(u"example.com", true), oxa::CheckFailedException) << "an empty normalized text";
}

TEST_F(UrlMasks, ANormalizedTextTheParserRejectsMakesNoMask)
{
    // The recorder passes the unclosed bracket through as it stands, so the error comes from
    // parsing the normalized text during creation.
    EXPECT_THROW(RecordedMaskOf(u"http://[::1", true), oxa::network::UrlSyntaxError);
    EXPECT_THROW(RecordedMaskOf(u"?", false), oxa::network::UrlSyntaxError) << "nothing is left to match";
}

} // namespace
