#include "bench/growth_cases.h"

#include "app_core/url_normalization_service.h"
#include "app_core/url_text_normalizer.h"
#include "bench/bench_cases.h"
#include "bench/whole_request.h"
#include "facade_desktop/anti_phishing_facade/charset/io_charset_converter.h"
#include "facade_desktop/anti_phishing_facade/sessions/mail_url_statistics.h"
#include "facade_desktop/common/http/content_type_cracker.h"
#include "facade_desktop/common/http_transformer/convert_to_utf8.h"
#include "facade_desktop/common/http_transformer/url_encoding_transformer.h"
#include "facade_desktop/common/response_provider/frame/page_text.h"
#include "facade_desktop/web_site_control_facade/links/encryption_service.h"
#include "host/core_services.h"
#include "host/folder_data_storage.h"
#include "host/host_object.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/oxa/object_client.h"
#include "internal/platform/address_text.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/anti_banner/rules_provider/parsing/filter_lists_loader.h"
#include "services/anti_banner/rules_provider/rules/url_rule_checker.h"
#include "services/domain_public_suffix/domain_public_suffix.h"
#include "services/time_control/http/http_date.h"
#include "services/url_processing/url_matcher_factory.h"
#include "storage/data_storage.h"
#include "wz/url_processing/url.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace wz::bench {
namespace {

// A case over an input of type Input, parsed by `parse`, which answers whether the answer is the
// one the input was made for.
template <class Input, class Parse>
class Case final : public GrowthCase
{
public:
    Case(Input input, std::size_t length, Parse parse)
        : m_input(std::move(input)), m_length(length), m_parse(std::move(parse))
    {}

    bool Run() override
    {
        return m_parse(m_input);
    }
    std::size_t Length() const override
    {
        return m_length;
    }

private:
    Input m_input;
    std::size_t m_length;
    Parse m_parse;
};

template <class Input, class Parse>
std::unique_ptr<GrowthCase> MakeCase(Input input, std::size_t length, Parse parse)
{
    return std::make_unique<Case<Input, Parse>>(std::move(input), length, std::move(parse));
}

template <class Text, class Parse>
std::unique_ptr<GrowthCase> MakeTextCase(Text text, Parse parse)
{
    const std::size_t length = text.size();
    return MakeCase(std::move(text), length, std::move(parse));
}

std::span<const std::uint8_t> BytesOf(const std::string& text)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the parsers take bytes.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// User information of `count` pieces "u:p@", each '@' a later end of it than the one before.
std::unique_ptr<GrowthCase> UrlAuthority(std::size_t count)
{
    return MakeTextCase(Repeated("http://", "u:p@", count, "www.example.org:8080/path?q=1#top"),
                        [](const std::string& url) {
                            oxa::network::UrlComponents<char> parts;
                            oxa::network::ParseUrl(url, parts);
                            return parts.host.View() == "www.example.org";
                        });
}

// A URL with a query of `count` parameters, trimmed: composed again without its user
// information and fragment.
std::unique_ptr<GrowthCase> TrimUrl(std::size_t count)
{
    return MakeTextCase(oxa::string8_t(Repeated("http://u:p@www.example.org/a/b?", "name=value&", count, "#top")),
                        [](const oxa::string8_t& url) {
                            const auto trimmed = oxa::network::TrimUrl(url);
                            return trimmed.view().starts_with("http://www.example.org/a/b?") &&
                                   trimmed.view().ends_with("&");
                        });
}

// `count` parameters before the charset: not the strict form, so the media type alone is taken.
std::unique_ptr<GrowthCase> ContentTypeParameters(std::size_t count)
{
    return MakeTextCase(Repeated("text/html", "; name=value", count, "; charset=utf-8"), [](const std::string& value) {
        const auto fields = http::ContentTypeCracker().Crack(value);
        return fields.mediaType.view() == "text/html" && fields.charset.empty();
    });
}

// A quoted charset of `count` escaped quotes, which a scan for the closing quote could restart.
std::unique_ptr<GrowthCase> ContentTypeQuoted(std::size_t count)
{
    return MakeTextCase(Repeated("text/html; charset=\"", "\\\"", count, "\"; x=y"), [](const std::string& value) {
        benchmark::DoNotOptimize(http::ContentTypeCracker().Crack(value));
        return true;
    });
}

// `count` Cyrillic letters of windows-1251 to UTF-8: the UTF-8 transformer's conversion.
std::unique_ptr<GrowthCase> Utf8FromCharset(std::size_t count)
{
    constexpr char CyrillicA = '\xE0';
    return MakeTextCase(std::string(count, CyrillicA), [](const std::string& text) {
        const auto bytes = BytesOf(text);
        oxa::bytes_t output;
        http_transformer::ConvertToUtf8("windows-1251", bytes.data(), bytes.data() + bytes.size(), output);
        constexpr std::size_t UnitsOfCyrillic = 2;
        return output.size() == UnitsOfCyrillic * bytes.size();
    });
}

// `count` broken UTF-8 sequences (a lead byte without its continuation) read as UTF-8.
std::unique_ptr<GrowthCase> Utf8OfBrokenSequences(std::size_t count)
{
    return MakeTextCase(Repeated({},
                                 "\xE2\x82"
                                 "a",
                                 count, {}),
                        [](const std::string& text) {
                            const auto bytes = BytesOf(text);
                            oxa::bytes_t output;
                            http_transformer::ConvertToUtf8("utf-8", bytes.data(), bytes.data() + bytes.size(), output);
                            return !output.empty();
                        });
}

// `count` escapes that break off after their first digit, as a form post's body could hold.
std::unique_ptr<GrowthCase> UrlDecodeOfBrokenEscapes(std::size_t count)
{
    return MakeTextCase(Repeated({}, "%4%+", count, "%41"), [](const std::string& text) {
        const auto bytes = BytesOf(text);
        const oxa::bytes_t decoded = http_transformer::UrlDecode(bytes.data(), bytes.data() + bytes.size(), {});
        return !decoded.empty() && *(decoded.end() - 1) == 'A';
    });
}

// A mail sender of `count` pieces "a@" before its domain: the domain follows the last '@'.
std::unique_ptr<GrowthCase> MailSender(std::size_t count)
{
    return MakeTextCase(Repeated("From ", "a@", count, "example.com"), [](const std::string& sender) {
        return anti_phishing_facade::internal::SenderDomain(sender.c_str()).view() == "example.com";
    });
}

// A mail body in ISO-2022-JP that switches `count` times between JIS X 0208 and ASCII, made
// UTF-8 for the heuristic engine.
std::unique_ptr<GrowthCase> MailBodyOfShifts(std::size_t count)
{
    const std::string body = Repeated({}, "\x1B$B\x30\x21\x1B(Ba", count, {});
    oxa::bytes_t bytes;
    bytes.append(body.begin(), body.end());
    return MakeCase(std::move(bytes), body.size(), [](const oxa::bytes_t& text) {
        oxa::bytes_t output;
        anti_phishing_facade::ConvertToUtf8("_iso-2022-jp$ESC", text, output);
        return !output.empty();
    });
}

// A matcher of `masks` against `url`, which none of them matches.
class MasksAgainstUrl final : public GrowthCase
{
public:
    MasksAgainstUrl(std::initializer_list<std::u16string> masks, const std::u16string& url) : m_url(url)
    {
        m_host.tracer.TraceUpTo(0);
        m_host.locator.Publish<app_core::IUrlNormalizationService>(&m_normalization);
        const auto factory = oxa::CreateInstance<services::url_processing::IUrlMatcherFactory,
                                                 services::url_processing::UrlMatcherFactory>(&m_host.locator);
        oxa::types::vector_t<oxa::string16_t> texts;
        for (const std::u16string& mask : masks) {
            texts.push_back(oxa::string16_t(mask));
        }
        if (oxa::Failed(factory->CreateUrlMatcher(texts, true, m_matcher.Receive()))) {
            throw std::runtime_error("the URL matcher was not made");
        }
    }

    bool Run() override
    {
        bool matched = true;
        return oxa::Succeeded(m_matcher->Match(m_url, &matched)) && !matched;
    }
    std::size_t Length() const override
    {
        return m_url.size();
    }

private:
    host::UrlNormalizationService m_normalization;
    host::CoreServices m_host;
    oxa::objptr_t<services::url_processing::IUrlMatcher> m_matcher;
    oxa::string16_t m_url;
};

std::u16string Repeated16(std::u16string_view prefix, std::u16string_view piece, std::size_t count,
                          std::u16string_view suffix)
{
    std::u16string text(prefix);
    for (std::size_t index = 0; index < count; ++index) {
        text.append(piece);
    }
    return text.append(suffix);
}

// Masks with stars that a run of 'a' keeps satisfying up to the letter it lacks, against a URL
// whose path is `count` characters 'a'.
std::unique_ptr<GrowthCase> MasksAgainstLongUrl(std::size_t count)
{
    return std::make_unique<MasksAgainstUrl>(
        std::initializer_list<std::u16string>{u"*a*a*a*a*b", u"www.example.org/*a*a*a*b*", u"*.example.org/a*a*a*c",
                                              u"http://*/*aaaa*d"},
        Repeated16(u"http://www.example.org/", u"a", count, {}));
}

// One mask of `count` pieces "ab*" that ends in a letter the URL lacks, against a URL of twice as
// many pieces.
std::unique_ptr<GrowthCase> MaskOfStars(std::size_t count)
{
    return std::make_unique<MasksAgainstUrl>(
        std::initializer_list<std::u16string>{Repeated16(u"www.example.org/", u"ab*", count, u"c")},
        Repeated16(u"http://www.example.org/", u"ab", 2 * count, {}));
}

// The primary domain of a host of `count` labels "a." before "example.com", with the host's
// sample list and the stand-in's domain converter.
class SuffixOfManyLabels final : public GrowthCase
{
public:
    explicit SuffixOfManyLabels(std::size_t count)
    {
        m_host.tracer.TraceUpTo(0);
        m_host.locator.Publish<app_core::IUrlTextNormalizer>(&m_converter);
        m_getter = oxa::CreateInstance<IPrimaryDomainGetter, DomainPublicSuffix>(&m_host.locator);
        const auto storage = host::CreateFolderDataStorage(WZ_HOST_STORAGE_DIR);
        if (oxa::Failed(oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(m_getter.Get())
                            ->SetStorage(storage.Get()))) {
            throw std::runtime_error("the public-suffix list did not load");
        }
        for (std::size_t label = 0; label < count; ++label) {
            m_url.append(u"a.");
        }
        m_url.append(u"example.com");
    }

    bool Run() override
    {
        oxa::string16_t primary;
        return oxa::Succeeded(m_getter->GetPrimaryDomain(m_url, &primary)) && primary.view() == u"example.com";
    }
    std::size_t Length() const override
    {
        return m_url.size();
    }

private:
    host::UrlTextNormalizer m_converter;
    host::CoreServices m_host;
    oxa::objptr_t<IPrimaryDomainGetter> m_getter;
    oxa::string16_t m_url;
};

// The public suffixes of the filter-list cases.
class FixedPublicSuffixes final : public host::HostObject<IDomainPublicSuffix>
{
public:
    oxa::result_t IsPublicSuffix(const oxa::string8_t& domain, bool* isPublicSuffix) noexcept override
    {
        static const std::set<std::string, std::less<>> Suffixes = {"com", "net", "org"};
        *isPublicSuffix = Suffixes.contains(domain.view());
        return oxa::result::Ok;
    }
};

// A filter list loaded from `list`, and a request for `url` from a page of another site, which no
// rule of the list blocks.
class FilterListRequest final : public GrowthCase
{
public:
    FilterListRequest(const std::string& list, std::string url) : m_url(std::move(url))
    {
        m_host.tracer.TraceUpTo(0);
        oxa::bytes_t bytes;
        bytes.append(list.begin(), list.end());
        oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> io;
        if (oxa::Failed(oxa::memory_io::CreateReadOnlyVectorIO(io.Receive())) || oxa::Failed(io->Init(bytes))) {
            throw std::runtime_error("the list's stream was not made");
        }
        helpers::StorageFiles files;
        files.emplace_back(io.Get());
        m_rules = anti_banner::rule_processing::LoadFilterLists(files, &m_host.tracer, m_normalizer).urlRules;
        if (m_rules == nullptr) {
            throw std::runtime_error("the filter list did not load");
        }
    }

    bool Run() override
    {
        constexpr anti_banner::rule_processing::ContentMask Image = 0x0002;
        return anti_banner::rule_processing::CheckUrl(&m_host.tracer, m_suffixes, *m_rules, m_url,
                                                      "http://www.example.net/",
                                                      Image) == anti_banner::UrlVerdict::NotFound;
    }
    std::size_t Length() const override
    {
        return m_url.size();
    }

private:
    host::UrlTextNormalizer m_normalizer;
    FixedPublicSuffixes m_suffixes;
    host::CoreServices m_host;
    std::shared_ptr<const anti_banner::rule_processing::UrlRuleStorage> m_rules;
    std::string m_url;
};

// The load of a list of two rules, a URL rule and an element-hiding rule, each for `count`
// domains of its own.
class FilterListLoad final : public GrowthCase
{
public:
    explicit FilterListLoad(std::size_t count)
    {
        m_host.tracer.TraceUpTo(0);
        std::string domains;
        for (std::size_t index = 0; index < count; ++index) {
            domains.append(index == 0 ? "" : "|").append("site").append(std::to_string(index)).append(".com");
        }
        std::string hiding = domains;
        std::replace(hiding.begin(), hiding.end(), '|', ',');
        m_list = "||ads.example.org^$domain=" + domains + "\n" + hiding + "##.banner\n";
    }

    bool Run() override
    {
        oxa::bytes_t bytes;
        bytes.append(m_list.begin(), m_list.end());
        oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> io;
        if (oxa::Failed(oxa::memory_io::CreateReadOnlyVectorIO(io.Receive())) || oxa::Failed(io->Init(bytes))) {
            return false;
        }
        helpers::StorageFiles files;
        files.emplace_back(io.Get());
        const auto lists = anti_banner::rule_processing::LoadFilterLists(files, &m_host.tracer, m_normalizer);
        return lists.urlRules != nullptr && lists.cssRules != nullptr;
    }
    std::size_t Length() const override
    {
        return m_list.size();
    }

private:
    host::UrlTextNormalizer m_normalizer;
    host::CoreServices m_host;
    std::string m_list;
};

// A URL whose path is `count` characters 'a' against rules with stars that the run keeps
// satisfying up to the letter it lacks, each under a gram that the URL holds.
std::unique_ptr<GrowthCase> FilterListLongUrl(std::size_t count)
{
    const std::string list = "||example.org^*aaaa*aaaa*aaaa*b\n/aaaa*aaaa*aaaa*c^\n"
                             "||www.example.org/aaaa*d|\n@@||example.org/aaaa*e\n|http://www.example.org/*aaaa*f*\n";
    return std::make_unique<FilterListRequest>(list, Repeated("http://www.example.org/", "a", count, ""));
}

// One rule of `count` pieces "ab*" that ends in a letter the URL lacks, against a URL of twice
// as many pieces.
std::unique_ptr<GrowthCase> FilterListRuleOfStars(std::size_t count)
{
    return std::make_unique<FilterListRequest>(Repeated("||example.org/", "ab*", count, "c\n"),
                                               Repeated("http://www.example.org/", "ab", 2 * count, ""));
}

// A URL whose path is `count` characters 'a' against a rule of a regular expression that
// backtracks over the run for each place it starts from: Boost.Regex runs it.
std::unique_ptr<GrowthCase> FilterListRegex(std::size_t count)
{
    return std::make_unique<FilterListRequest>("/example\\.org\\/a.*a.*b/\n",
                                               Repeated("http://www.example.org/", "a", count, ""));
}

// A block-page template of `count` pieces that each hold every placeholder, filled in the order a
// page fills them, with a URL that holds placeholders itself.
std::unique_ptr<GrowthCase> PagePlaceholders(std::size_t count)
{
    const std::string piece = "<p>%URLTOREPORT% %URLTOREPORTDIGEST% %DETECTSOURCE% <a href=\"%FALSEPOSITIVEWARNURL%\">"
                              "$FalsePositiveWarn</a> $MessageGeneratedTimestamp</p>\n";
    return MakeTextCase(Repeated("<html><body>", piece, count, "</body></html>"), [](const std::string& pageTemplate) {
        constexpr std::string_view Url = "http://www.example.org/%URLTOREPORT%$FalsePositiveWarn";
        response_provider::PageText page(pageTemplate);
        page.ReplaceWithValue("%URLTOREPORT%", response_provider::EscapeHtml(Url).view());
        page.ReplaceWithValue("%URLTOREPORTDIGEST%", response_provider::MakeUrlDigest(Url).view());
        page.Replace("%DETECTSOURCE%", "the cloud");
        page.ReplaceWithValue("%FALSEPOSITIVEWARNURL%", "http://www.example.org/report");
        page.Replace("$FalsePositiveWarn", "Report a false positive");
        page.Replace("$MessageGeneratedTimestamp", "2026-12-31 15:00");
        const auto text = page.Text();
        return text.view().find("$MessageGeneratedTimestamp") == std::string_view::npos;
    });
}

// The link token of a blocked URL of `count` characters, decoded.
std::unique_ptr<GrowthCase> LinkToken(std::size_t count)
{
    struct Token
    {
        web_site_control::EncryptionService service{web_site_control::EncryptionService::Key{}};
        oxa::string8_t text;
    };
    auto token = std::make_unique<Token>();
    token->text = token->service.Encode({oxa::string8_t(Repeated("http://www.example.org/", "a", count, "")), 1});
    const std::size_t length = token->text.size();
    return MakeCase(std::move(token), length, [](const std::unique_ptr<Token>& link) {
        return link->service.Decode(link->text).isStrictProhibitedResource == 1;
    });
}

// Address text of `count` leading zeros, in each family.
std::unique_ptr<GrowthCase> AddressTextOfZeros(std::size_t count)
{
    return MakeTextCase(Repeated({}, "0", count, "1"), [](const std::string& text) {
        oxa::platform::SocketAddress address;
        const bool ipv4 = oxa::platform::ParseAddressText(text.c_str(), oxa::platform::AddressFamily::IPv4, address);
        const bool ipv6 = oxa::platform::ParseAddressText(text.c_str(), oxa::platform::AddressFamily::IPv6, address);
        benchmark::DoNotOptimize(address);
        return !ipv6 || ipv4;
    });
}

// A Date value with `count` blanks between each of its fields.
std::unique_ptr<GrowthCase> HttpDateOfBlankRuns(std::size_t count)
{
    const std::string blanks(count, ' ');
    std::string value =
        "Sun," + blanks + "06" + blanks + "Nov" + blanks + "1994" + blanks + "08:49:37" + blanks + "GMT";
    return MakeTextCase(std::move(value), [](const std::string& date) {
        try {
            benchmark::DoNotOptimize(services::time_control_internal::ParseHttpDate(date));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    });
}

// One whole exchange of the clean URL with a cached good answer through the built module, its
// header grown as `content` says; the length is that of the URL and the fields.
class Exchange final : public GrowthCase
{
public:
    explicit Exchange(ExchangeContent content) : m_length(HeaderLength(content)), m_exchange(std::move(content))
    {
        if (!m_exchange.Failure().empty()) {
            throw std::runtime_error(m_exchange.Failure());
        }
    }

    bool Run() override
    {
        return m_exchange.Run();
    }
    std::size_t Length() const override
    {
        return m_length;
    }

private:
    static std::size_t HeaderLength(const ExchangeContent& content)
    {
        // ": " and the line's end.
        constexpr std::size_t FieldFrame = 4;
        std::size_t length = content.url.size();
        for (const auto* fields : {&content.requestFields, &content.responseFields}) {
            for (const host::HeaderField& field : *fields) {
                length += field.name.size() + field.value.size() + FieldFrame;
            }
        }
        return length;
    }

    std::size_t m_length;
    WholeRequest m_exchange;
};

host::HeaderFields NumberedFields(std::string_view name, std::size_t count)
{
    host::HeaderFields fields;
    for (std::size_t index = 0; index < count; ++index) {
        fields.push_back({std::string(name) + std::to_string(index), "value-" + std::to_string(index)});
    }
    return fields;
}

std::unique_ptr<GrowthCase> ExchangeOf(ExchangeContent content)
{
    return std::make_unique<Exchange>(std::move(content));
}

// A request of `count` fields of its own.
std::unique_ptr<GrowthCase> RequestFields(std::size_t count)
{
    ExchangeContent content = CachedGoodUrl();
    content.requestFields = NumberedFields("X-Field-", count);
    return ExchangeOf(std::move(content));
}

// A request whose User-Agent holds `count` product tokens.
std::unique_ptr<GrowthCase> RequestLongField(std::size_t count)
{
    ExchangeContent content = CachedGoodUrl();
    content.requestFields.push_back({"User-Agent", Repeated("Mozilla/5.0", " Token/1.0", count, "")});
    return ExchangeOf(std::move(content));
}

// A request with a Cookie field of `count` cookies.
std::unique_ptr<GrowthCase> RequestCookies(std::size_t count)
{
    ExchangeContent content = CachedGoodUrl();
    content.requestFields.push_back({"Cookie", Repeated("session=1", "; name=value", count, "")});
    return ExchangeOf(std::move(content));
}

// A request from a page whose URL has `count` path segments.
std::unique_ptr<GrowthCase> RequestLongReferer(std::size_t count)
{
    ExchangeContent content = CachedGoodUrl();
    content.requestFields.push_back({"Referer", Repeated("http://www.example.net/", "a/", count, "")});
    return ExchangeOf(std::move(content));
}

// A request for a URL of the clean site whose query has `count` parameters.
std::unique_ptr<GrowthCase> RequestLongUrl(std::size_t count)
{
    ExchangeContent content = CachedGoodUrl();
    content.url = Repeated(content.url + "?", "name=value&", count, "end");
    return ExchangeOf(std::move(content));
}

// A response of `count` fields of its own, and one of `count` Set-Cookie fields.
std::unique_ptr<GrowthCase> ResponseFields(std::size_t count)
{
    ExchangeContent content = CachedGoodUrl();
    content.responseFields = NumberedFields("X-Field-", count);
    return ExchangeOf(std::move(content));
}

std::unique_ptr<GrowthCase> ResponseCookies(std::size_t count)
{
    ExchangeContent content = CachedGoodUrl();
    for (std::size_t index = 0; index < count; ++index) {
        content.responseFields.push_back({"Set-Cookie", "name" + std::to_string(index) + "=value; Path=/"});
    }
    return ExchangeOf(std::move(content));
}

using Maker = std::unique_ptr<GrowthCase> (*)(std::size_t);

template <class Fixture>
std::unique_ptr<GrowthCase> MakeFixture(std::size_t count)
{
    return std::make_unique<Fixture>(count);
}

struct Named
{
    std::string_view name;
    Maker make;
};

constexpr std::array Cases{
    Named{"growth_url_authority", UrlAuthority},
    Named{"growth_trim_url", TrimUrl},
    Named{"growth_content_type_parameters", ContentTypeParameters},
    Named{"growth_content_type_quoted", ContentTypeQuoted},
    Named{"growth_utf8_from_charset", Utf8FromCharset},
    Named{"growth_utf8_broken", Utf8OfBrokenSequences},
    Named{"growth_url_decode", UrlDecodeOfBrokenEscapes},
    Named{"growth_mail_sender", MailSender},
    Named{"growth_mail_body", MailBodyOfShifts},
    Named{"growth_mask_long_url", MasksAgainstLongUrl},
    Named{"growth_mask_of_stars", MaskOfStars},
    Named{"growth_list_long_url", FilterListLongUrl},
    Named{"growth_list_rule_of_stars", FilterListRuleOfStars},
    Named{"growth_list_regex", FilterListRegex},
    Named{"growth_list_load_domains", MakeFixture<FilterListLoad>},
    Named{"growth_suffix_labels", MakeFixture<SuffixOfManyLabels>},
    Named{"growth_page_placeholders", PagePlaceholders},
    Named{"growth_link_token", LinkToken},
    Named{"growth_address_text", AddressTextOfZeros},
    Named{"growth_http_date", HttpDateOfBlankRuns},
    Named{"growth_exchange_request_fields", RequestFields},
    Named{"growth_exchange_long_field", RequestLongField},
    Named{"growth_exchange_cookies", RequestCookies},
    Named{"growth_exchange_long_referer", RequestLongReferer},
    Named{"growth_exchange_long_url", RequestLongUrl},
    Named{"growth_exchange_response_fields", ResponseFields},
    Named{"growth_exchange_set_cookies", ResponseCookies},
};

constexpr auto CaseNames = [] {
    std::array<std::string_view, Cases.size()> names{};
    for (std::size_t index = 0; index < Cases.size(); ++index) {
        names[index] = Cases[index].name;
    }
    return names;
}();

} // namespace

std::span<const std::string_view> GrowthCaseNames()
{
    return CaseNames;
}

std::unique_ptr<GrowthCase> MakeGrowthCase(std::string_view name, std::size_t size)
{
    for (const Named& named : Cases) {
        if (named.name == name) {
            return named.make(size);
        }
    }
    return nullptr;
}

} // namespace wz::bench
