// A mask and a URL through the matcher, and the URL through a resolved URL object. The input is
// a flag byte (its low bit expands the mask), the mask text up to the first LF and the URL text
// after it, both UTF-8 where they are, one unit per byte where they are not.
//
// Properties: a matcher is always made, and a mask that cannot be made costs two warnings; a
// match either answers or fails as the parser does, and a failure writes no output; every slot
// agrees with every other on the answer and names the mask as it was given; a resolved URL asks
// its resolver at most once and answers a repeated match alike; nothing is left of the objects
// when they are released.
#include "app_core/url_normalization_service.h"
#include "fuzz/check.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/url_normalization_service.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/url_processing/url_factory.h"
#include "services/url_processing/url_matcher_factory.h"
#include "wz/host_resolver/host_resolver.h"
#include "wz/url_processing/url.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using wz::fuzz::Require;
using wz::services::url_processing::IUrl;
using wz::services::url_processing::IUrlFactory;
using wz::services::url_processing::IUrlMatcher;
using wz::services::url_processing::IUrlMatcherFactory;

constexpr std::uint8_t ExpandFlag = 0x01;
constexpr std::uint32_t SkippedMaskWarnings = 2;
constexpr oxa::result_t ParseError = oxa::result::UnknownException;

// Answers every name with one address and every address with one name, and counts.
class AnsweringResolver final : public wz::host::HostObject<wz::services::IHostResolver>
{
public:
    std::uint32_t calls = 0;

    oxa::result_t Lookup(const oxa::string8_t& /*host*/,
                         oxa::types::vector_t<oxa::string8_t>* addresses) noexcept override
    {
        ++calls;
        return oxa::AtBoundarySilently([&] { addresses->push_back(oxa::string8_t("192.0.2.10")); });
    }
    oxa::result_t ReverseLookup(const oxa::string8_t& /*address*/,
                                oxa::types::vector_t<oxa::string8_t>* names) noexcept override
    {
        ++calls;
        return oxa::AtBoundarySilently([&] { names->push_back(oxa::string8_t("www.example.org")); });
    }
};

oxa::string16_t Widen(std::string_view bytes)
{
    oxa::string16_t text;
    if (oxa::Succeeded(wz::helpers::ConvertUtf8ToUtf16(bytes.data(), bytes.data() + bytes.size(), text))) {
        return text;
    }
    text.clear();
    for (const char byte : bytes) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    }
    return text;
}

struct Answer
{
    oxa::result_t code;
    bool matched;
    oxa::string16_t mask;
};

Answer MatchWithMask(IUrlMatcher& matcher, const oxa::string16_t& url)
{
    constexpr std::u16string_view Unwritten = u"unwritten";
    Answer answer{oxa::result::Ok, true, oxa::string16_t(Unwritten)};
    answer.code = matcher.MatchWithMask(url, &answer.matched, &answer.mask);
    if (oxa::Failed(answer.code) || !answer.matched) {
        Require(answer.mask == Unwritten.data(), "a mask is written only when one matched");
        Require(oxa::Succeeded(answer.code) || answer.matched, "a failed match writes no answer");
    }
    return answer;
}

void CheckSlotsAgree(IUrlMatcher& matcher, const oxa::string16_t& url, const oxa::string16_t& mask, bool maskMade)
{
    const Answer answer = MatchWithMask(matcher, url);
    Require(answer.code == oxa::result::Ok || answer.code == ParseError, "a match answers or fails as the parser does");
    if (answer.code == oxa::result::Ok && answer.matched) {
        Require(answer.mask == mask, "the matching mask is named as it was given");
    }

    bool matched = !answer.matched;
    Require(matcher.Match(url, &matched) == answer.code, "slot 4 fails as slot 6 does");
    Require(oxa::Failed(answer.code) ? matched != answer.matched : matched == answer.matched,
            "slot 4 answers as slot 6 does");

    oxa::types::vector_t<oxa::string16_t> urls;
    urls.push_back(url);
    urls.push_back(url);
    matched = !answer.matched;
    Require(matcher.MatchAny(urls, &matched) == answer.code, "a list of the URL fails as the URL does");
    Require(oxa::Failed(answer.code) || matched == answer.matched, "a list of the URL answers as the URL does");

    oxa::types::vector_t<oxa::string16_t> masks;
    const oxa::result_t listed = matcher.GetMatchedMasks(url, &masks);
    if (!maskMade) {
        Require(listed == oxa::result::Ok && masks.empty(), "a matcher without masks lists none");
        return;
    }
    Require(listed == answer.code, "listing the masks fails as matching does");
    if (oxa::Succeeded(listed)) {
        Require(masks.size() == (answer.matched ? 1U : 0U) && (!answer.matched || masks[0] == mask),
                "the list of matching masks is the matching mask");
    }
}

void CheckResolvedUrl(IUrlFactory& urls, IUrlMatcher& matcher, const oxa::string16_t& text)
{
    AnsweringResolver resolver;
    {
        oxa::objptr_t<IUrl> url;
        if (oxa::Failed(urls.CreateResolvedUrl(text, &resolver, url.Receive()))) {
            return;
        }
        bool first = false;
        const oxa::result_t firstCode = url->Match(&matcher, &first);
        bool second = false;
        const oxa::result_t secondCode = url->Match(&matcher, &second);
        Require(resolver.calls <= 1, "a resolved URL asks its resolver at most once");
        if (oxa::Succeeded(firstCode)) {
            Require(oxa::Succeeded(secondCode) && first == second, "a repeated match answers alike");
        }
    }
    Require(resolver.References() == 0, "the resolved URL lets its resolver go");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool expandMask = (data[0] & ExpandFlag) != 0;
    const std::size_t lineEnd = input.find('\n');
    const oxa::string16_t mask = Widen(input.substr(0, lineEnd));
    const oxa::string16_t url =
        Widen(lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1));

    wz::host::UrlNormalizationService normalization;
    wz::host::CoreServices host;
    host.locator.Publish<app_core::IUrlNormalizationService>(&normalization);
    {
        const auto urls = oxa::CreateInstance<IUrlFactory, wz::services::url_processing::UrlFactory>(&host.locator);
        const auto matchers =
            oxa::CreateInstance<IUrlMatcherFactory, wz::services::url_processing::UrlMatcherFactory>(&host.locator);

        oxa::types::vector_t<oxa::string16_t> masks;
        masks.push_back(mask);
        oxa::objptr_t<IUrlMatcher> matcher;
        Require(matchers->CreateUrlMatcher(masks, expandMask, matcher.Receive()) == oxa::result::Ok,
                "a matcher is always made");
        const std::size_t warnings = host.tracer.Records().size();
        Require(warnings == 0 || warnings == SkippedMaskWarnings, "a mask that cannot be made costs two warnings");

        CheckSlotsAgree(*matcher, url, mask, warnings == 0);
        CheckResolvedUrl(*urls, *matcher, url);
    }
    Require(host.allocator.LiveBlocks() == 0, "released objects leave nothing behind");
    return 0;
}
