#include "facade_desktop/common/http_transformer/content_types.h"

#include "internal/helpers/text/case_conversion.h"

#include <initializer_list>

namespace wz::http_transformer {
namespace {

struct TypeList
{
    const char* type;
    std::initializer_list<const char*> subtypes;
};

const TypeList Utf8Text{"text",
                        {"html", "javascript", "plain", "richtext", "rtf", "tab-separated-values", "uri-list", "xml",
                         "xml-external-parsed-entity", "csv", "comma-separated-values", "enriched", "example", "json",
                         "rfc822-headers", "x-javascript", "x-json"}};
const TypeList Utf8Application{"application",
                               {"html", "javascript", "json", "rtf", "xml", "xml-dtd", "xml-external-parsed-entity",
                                "xmpp+xml", "xop+xml", "xslt+xml", "xv+xml", "x-javascript", "x-www-form-urlencoded"}};
const TypeList Multipart{"multipart", {"form-data"}};
const TypeList FormPost{"application", {"x-www-form-urlencoded"}};
// Stands for a message without a media type.
const TypeList NoMediaType{"", {""}};

SupportedContentTypes MakeTypes(oxa::IAllocator* allocator, std::initializer_list<const TypeList*> lists)
{
    const oxa::Allocator<char> textAllocator(allocator);
    SupportedContentTypes types(oxa::Allocator<SupportedContentType>(allocator),
                                static_cast<SupportedContentTypes::size_type>(lists.size()));
    for (const TypeList* list : lists) {
        SupportedContentType item{
            oxa::string8_t(list->type, textAllocator),
            oxa::types::vector_t<oxa::string8_t>(oxa::Allocator<oxa::string8_t>(allocator),
                                                 static_cast<SupportedContentTypes::size_type>(list->subtypes.size()))};
        for (const char* subtype : list->subtypes) {
            item.subtypes.push_back(oxa::string8_t(subtype, textAllocator));
        }
        types.push_back(std::move(item));
    }
    return types;
}

} // namespace

SupportedContentTypes Utf8DefaultContentTypes(oxa::IAllocator* allocator)
{
    return MakeTypes(allocator, {&Utf8Text, &Utf8Application});
}

SupportedContentTypes PersonalInfoDefaultContentTypes(oxa::IAllocator* allocator)
{
    return MakeTypes(allocator, {&Utf8Text, &Utf8Application, &Multipart, &NoMediaType});
}

SupportedContentTypes UrlEncodingDefaultContentTypes(oxa::IAllocator* allocator)
{
    return MakeTypes(allocator, {&FormPost, &NoMediaType});
}

bool IsSupportedContentType(const SupportedContentTypes& types, std::string_view mediaType)
{
    const auto slash = mediaType.find('/');
    const std::string_view type = mediaType.substr(0, slash);
    const std::string_view subtype = slash == std::string_view::npos ? std::string_view{} : mediaType.substr(slash + 1);
    for (const SupportedContentType& item : types) {
        if (item.type.view() != type) {
            continue;
        }
        for (const oxa::string8_t& listed : item.subtypes) {
            if (listed.view() == subtype) {
                return true;
            }
        }
    }
    return false;
}

bool IsUtf8Charset(const oxa::string8_t& charset)
{
    const oxa::string8_t upper = helpers::ToUpper(charset);
    return upper == "UTF-8" || upper == "UTF8";
}

} // namespace wz::http_transformer
