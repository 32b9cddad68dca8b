// The UTF-8 and personal-information transformers as the pipeline gets them from their factories,
// on any bytes: the input is a Content-Type value up to its first LF or NUL, then a body, split
// in two inputs at its first NUL. The UTF-8 factory is asked for a request and a response
// transformer; the personal-information factory for a response transformer of a page and then
// for a request transformer of a form whose Referer is that page.
//
// Properties: a factory hands out a transformer exactly when the media type is on its list and,
// for a request, the charset it reads by (the message's own, or else the one the page last named)
// is neither empty nor UTF-8. Each input comes out as ConvertToUtf8 makes it alone from that
// charset, unchanged when the charset is empty or UTF-8; a failed conversion fails the call and
// leaves the output as it was. A converted input is well-formed UTF-8, and read as ISO-8859-1 it
// is each byte as its code point. The personal-information response transformer passes nothing
// on. Nothing is left of the objects when they are released.
#include "facade_desktop/common/http/content_type_cracker.h"
#include "facade_desktop/common/http/meta_charset.h"
#include "facade_desktop/common/http_transformer/charset_cache.h"
#include "facade_desktop/common/http_transformer/content_types.h"
#include "facade_desktop/common/http_transformer/convert_to_utf8.h"
#include "facade_desktop/common/http_transformer/http_transformer_factories.h"
#include "fuzz/check.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "internal/helpers/icu/icu_initializer.h"
#include "internal/helpers/text/case_conversion.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_transformer.h"
#include "wz/http_transformer/transformer_factories.h"
#include "wz/icu/icu_initializer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace http_transformer = wz::http_transformer;
using traffic_processing::protocollers::http::IMessageHeader;
using wz::fuzz::Require;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* PageUrl = "http://www.example.org/form.html";
constexpr const char* PostUrl = "http://www.example.org/post";
// What an output holds before a call, so that a failed call shows whether it wrote.
constexpr std::string_view Sentinel = "untouched";
constexpr std::uint8_t Nul = 0;
constexpr std::uint8_t FirstNonAscii = 0x80;
constexpr unsigned SixBits = 6;
constexpr std::uint8_t LeadOfTwo = 0xC0;
constexpr std::uint8_t Continuation = 0x80;
constexpr std::uint8_t ContinuationMask = 0x3F;

// A message header with the fields it was given, the names in the case they were given in.
class Header final : public wz::host::HostObject<IMessageHeader>
{
public:
    explicit Header(std::map<std::string, std::string> fields) : m_fields(std::move(fields))
    {}

    oxa::result_t SetField(const oxa::string8_t& /*name*/, const oxa::string8_t& /*value*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RemoveField(const oxa::string8_t& /*name*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const auto found = m_fields.find(std::string(name.view()));
            if (found == m_fields.end()) {
                return oxa::result::NotFound;
            }
            *value = found->second.c_str();
            return oxa::result::Ok;
        });
    }
    oxa::result_t Reserved7() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved8() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved9() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return oxa::result::NotImplemented;
    }

private:
    std::map<std::string, std::string> m_fields;
};

// The host's message object of a response-side call, which the factories only require.
class Message final : public wz::host::HostObject<oxa::IObject>
{};

struct Host
{
    std::ostream discard{nullptr};
    wz::host::CoreServices core{discard};
    oxa::objptr_t<oxa::IObject> utf8Factory;
    oxa::objptr_t<oxa::IObject> personalInfoFactory;

    Host()
    {
        oxa::objptr_t<oxa::IObjectFactory> icuFactory;
        Require(
            oxa::Succeeded(oxa::GetClassObjectFactory<wz::icu::IcuInitializer>(&core.locator, icuFactory.Receive())),
            "the ICU initializer is made");
        const auto icu = oxa::CreateInstance<wz::icu::IIcuInitializer>(icuFactory.Get(), &core.locator);
        core.locator.Publish<wz::icu::IIcuInitializer>(icu.Get());
        utf8Factory = Make(http_transformer::Utf8TransformerFactoryClassId);
        personalInfoFactory = Make(http_transformer::Utf8PersonalInfoTransformerFactoryClassId);
    }

    oxa::objptr_t<oxa::IObject> Make(oxa::clsid_t classId)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        oxa::objptr_t<oxa::IObject> made;
        Require(oxa::Succeeded(http_transformer::GetTransformerFactory(&core.locator, classId, factory.Receive())) &&
                    oxa::Succeeded(factory->CreateInstance(&core.locator, 0, made.ReceiveObject())),
                "the factory is made");
        return made;
    }
};

Host& TheHost()
{
    static Host host;
    return host;
}

bool Utf8Named(const std::string& charset)
{
    return charset.empty() || http_transformer::IsUtf8Charset(oxa::string8_t(charset));
}

// The length of the sequence that `lead` starts and the code points it may spell; length 0 for a
// byte that starts none.
struct Sequence
{
    std::size_t length;
    std::uint32_t lowest;
    std::uint32_t highest;
};

Sequence SequenceOf(std::uint8_t lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0x7FF};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return {3, 0x800, 0xFFFF};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {4, 0x10000, 0x10FFFF};
    }
    return {0, 0, 0};
}

// Well-formed UTF-8: no stray or missing continuation, no overlong form, no surrogate, nothing
// above U+10FFFF.
bool WellFormedUtf8(const Bytes& text)
{
    constexpr std::uint32_t FirstSurrogate = 0xD800;
    constexpr std::uint32_t LastSurrogate = 0xDFFF;
    constexpr unsigned LeadBits = 0x7F;
    std::size_t index = 0;
    while (index < text.size()) {
        if (text[index] < FirstNonAscii) {
            ++index;
            continue;
        }
        const Sequence sequence = SequenceOf(text[index]);
        if (sequence.length == 0 || index + sequence.length > text.size()) {
            return false;
        }
        std::uint32_t point = text[index] & (LeadBits >> sequence.length);
        for (std::size_t next = 1; next < sequence.length; ++next) {
            if ((text[index + next] & ~ContinuationMask) != Continuation) {
                return false;
            }
            point = (point << SixBits) | (text[index + next] & ContinuationMask);
        }
        if (point < sequence.lowest || point > sequence.highest ||
            (point >= FirstSurrogate && point <= LastSurrogate)) {
            return false;
        }
        index += sequence.length;
    }
    return true;
}

// ISO-8859-1 read by hand: every byte is its own code point. The converter drops a final zero.
Bytes Latin1ToUtf8(const Bytes& input)
{
    Bytes output;
    for (const std::uint8_t byte : input) {
        if (byte < FirstNonAscii) {
            output.push_back(byte);
        } else {
            output.push_back(static_cast<std::uint8_t>(LeadOfTwo | (byte >> SixBits)));
            output.push_back(static_cast<std::uint8_t>(Continuation | (byte & ContinuationMask)));
        }
    }
    if (!output.empty() && output.back() == Nul) {
        output.pop_back();
    }
    return output;
}

// `input` as it should come out when read as `charset`; nothing when the conversion must fail.
std::optional<Bytes> Expected(const std::string& charset, const Bytes& input)
{
    if (input.empty()) {
        return Bytes{};
    }
    if (Utf8Named(charset)) {
        return input;
    }
    oxa::bytes_t converted;
    try {
        http_transformer::ConvertToUtf8(oxa::string8_t(charset), input.data(), input.data() + input.size(), converted);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    Bytes output(converted.begin(), converted.end());
    Require(WellFormedUtf8(output), "a converted input is well-formed UTF-8");
    if (wz::helpers::ToUpper(oxa::string8_t(charset)) == "ISO-8859-1") {
        Require(output == Latin1ToUtf8(input), "ISO-8859-1 is each byte as its code point");
    }
    return output;
}

struct Created
{
    oxa::result_t result;
    oxa::objptr_t<pipeline::ITransformer> transformer;
};

Created ForRequest(oxa::IObject* factory, const char* url, Header& header)
{
    Created created{oxa::result::Unexpected, {}};
    created.result = oxa::query_interface_cast<pipeline::IRequestTransformerFactory>(factory)->CreateTransformer(
        url, &header, created.transformer.Receive());
    Require(oxa::Succeeded(created.result) == (created.transformer.Get() != nullptr),
            "a transformer is handed out exactly on success");
    return created;
}

Created ForResponse(oxa::IObject* factory, const char* url, Header& header)
{
    Created created{oxa::result::Unexpected, {}};
    Message message;
    created.result = oxa::query_interface_cast<pipeline::IResponseTransformerFactory>(factory)->CreateTransformer(
        url, &message, &header, created.transformer.Receive());
    Require(oxa::Succeeded(created.result) == (created.transformer.Get() != nullptr),
            "a transformer is handed out exactly on success");
    return created;
}

// What `transformer` makes of `input`, or nothing when it fails, in which case the output must be
// as it was.
std::optional<Bytes> Transform(pipeline::ITransformer& transformer, const Bytes& input)
{
    oxa::bytes_t in;
    in.append(input.begin(), input.end());
    oxa::bytes_t out;
    out.append(Sentinel.begin(), Sentinel.end());
    Message message;
    if (oxa::Failed(transformer.Transform(&message, &in, &out))) {
        Require(Bytes(out.begin(), out.end()) == Bytes(Sentinel.begin(), Sentinel.end()),
                "a failed call leaves the output as it was");
        return std::nullopt;
    }
    return Bytes(out.begin(), out.end());
}

void CheckConverts(pipeline::ITransformer& transformer, const std::string& charset, const Bytes& input)
{
    Require(Transform(transformer, input) == Expected(charset, input), "an input comes out as it converts alone");
}

bool Supported(const http_transformer::SupportedContentTypes& types, const std::string& mediaType)
{
    return http_transformer::IsSupportedContentType(types, mediaType);
}

void CheckUtf8Factory(const wz::http::ContentTypeFields& fields, Header& header, const std::vector<Bytes>& inputs)
{
    const Host& host = TheHost();
    const bool supported =
        Supported(http_transformer::Utf8DefaultContentTypes(nullptr), std::string(fields.mediaType.view()));
    const std::string declared(fields.charset.view());

    const Created request = ForRequest(host.utf8Factory.Get(), PostUrl, header);
    if (!supported) {
        Require(request.result == pipeline::UnsupportedContentType, "a request of another media type is refused");
    } else if (Utf8Named(declared)) {
        Require(request.result == pipeline::TransformationUnnecessary, "a UTF-8 request needs no transformer");
    } else {
        Require(request.result == oxa::result::Ok, "a request in another charset gets a transformer");
        for (const Bytes& input : inputs) {
            CheckConverts(*request.transformer, declared, input);
        }
    }

    const Created response = ForResponse(host.utf8Factory.Get(), PageUrl, header);
    if (!supported) {
        Require(response.result == pipeline::UnsupportedContentType, "a response of another media type is refused");
        return;
    }
    Require(response.result == oxa::result::Ok, "a response of a listed media type gets a transformer");
    std::string charset = declared;
    for (const Bytes& input : inputs) {
        if (charset.empty() && !input.empty()) {
            charset = std::string(wz::http::extract_meta_charset(input.data(), input.data() + input.size()).view());
        }
        CheckConverts(*response.transformer, charset, input);
    }
}

void CheckPersonalInfoFactory(const wz::http::ContentTypeFields& fields, const std::string& contentType,
                              const std::vector<Bytes>& inputs)
{
    const Host& host = TheHost();
    const bool supported =
        Supported(http_transformer::PersonalInfoDefaultContentTypes(nullptr), std::string(fields.mediaType.view()));
    const std::string declared(fields.charset.view());

    // What the page named in an earlier run does not count.
    std::string pageCharset = "utf-8";
    http_transformer::GetCharsetCache()->Add(oxa::string8_t(PageUrl), oxa::string8_t(pageCharset));

    Header page({{"Content-Type", contentType}});
    const Created response = ForResponse(host.personalInfoFactory.Get(), PageUrl, page);
    if (!supported) {
        Require(response.result == pipeline::UnsupportedContentType, "a page of another media type is refused");
    } else {
        Require(response.result == oxa::result::Ok, "a page of a listed media type gets a transformer");
        if (!declared.empty()) {
            pageCharset = declared;
        }
        for (const Bytes& input : inputs) {
            Require(Transform(*response.transformer, input) == Bytes{}, "the page transformer passes nothing on");
            const std::string named(wz::http::extract_meta_charset(input.data(), input.data() + input.size()).view());
            if (!named.empty()) {
                pageCharset = named;
            }
        }
    }

    Header form({{"Content-Type", contentType}, {"Referer", PageUrl}});
    const Created request = ForRequest(host.personalInfoFactory.Get(), PostUrl, form);
    const std::string charset = declared.empty() ? pageCharset : declared;
    if (!supported) {
        Require(request.result == pipeline::UnsupportedContentType, "a form of another media type is refused");
    } else if (Utf8Named(charset)) {
        Require(request.result == pipeline::TransformationUnnecessary, "a UTF-8 form needs no transformer");
    } else {
        Require(request.result == oxa::result::Ok, "a form in another charset gets a transformer");
        for (const Bytes& input : inputs) {
            CheckConverts(*request.transformer, charset, input);
        }
    }
    Require(page.References() == 0 && form.References() == 0, "no reference to a header is kept");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Host& host = TheHost();
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
    const std::size_t blocksBefore = host.core.allocator.LiveBlocks();

    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A header value holds no NUL either.
    const std::size_t lineEnd = std::min(text.find_first_of(std::string_view("\n\0", 2)), text.size());
    const std::string contentType(text.substr(0, lineEnd));
    const std::string_view body = text.substr(std::min(lineEnd + 1, text.size()));
    const std::size_t split = std::min(body.find('\0'), body.size());
    const std::string_view first = body.substr(0, split);
    const std::string_view second = body.substr(std::min(split + 1, body.size()));
    const std::vector<Bytes> inputs{Bytes(first.begin(), first.end()), Bytes(second.begin(), second.end())};
    const wz::http::ContentTypeFields fields = wz::http::ContentTypeCracker().Crack(contentType);

    {
        Header header({{"Content-Type", contentType}});
        CheckUtf8Factory(fields, header, inputs);
        Require(header.References() == 0, "no reference to the header is kept");
    }
    CheckPersonalInfoFactory(fields, contentType, inputs);

    Require(oxa::detail::ModuleObjectCount() == objectsBefore && host.core.allocator.LiveBlocks() == blocksBefore,
            "nothing is left of the objects when they are released");
    return 0;
}
