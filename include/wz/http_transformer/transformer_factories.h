// The module's body transformer factories, which the pipeline creates by class ID when a filter's
// descriptor names them: to UTF-8 (requests and responses), to UTF-8 with the charset of the page
// a form came from, and URL decoding of form posts. Each supports a list of media types, which its
// construct and settings interfaces replace. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

namespace wz::http_transformer {

inline constexpr oxa::clsid_t Utf8TransformerFactoryClassId = 0xE204A9D1;
inline constexpr oxa::clsid_t Utf8PersonalInfoTransformerFactoryClassId = 0x0A3F9552;
inline constexpr oxa::clsid_t UrlEncodingTransformerFactoryClassId = 0xBB1F178B;

// The media types T/S with this `type` T and S among `subtypes`. An empty type with one empty
// subtype stands for a message without a media type.
struct SupportedContentType
{
    oxa::string8_t type;
    oxa::types::vector_t<oxa::string8_t> subtypes;
};

using SupportedContentTypes = oxa::types::vector_t<SupportedContentType>;

// Each factory has a construct interface, which does what SetSettings does, and a settings
// interface, under IDs of its own.
template <oxa::iid_t Id>
struct IContentTypesConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = Id;

    // Slot 3.
    virtual oxa::result_t Construct(const SupportedContentTypes* settings) noexcept = 0;
};

template <oxa::iid_t Id>
struct IContentTypesSettings : oxa::IObject
{
    static constexpr oxa::iid_t Iid = Id;

    // Slot 3: the factory's list becomes a copy of `settings`; an empty list supports nothing.
    virtual oxa::result_t SetSettings(const SupportedContentTypes* settings) noexcept = 0;
    // Slot 4: `settings` becomes a copy of the factory's list.
    virtual oxa::result_t GetSettings(SupportedContentTypes* settings) noexcept = 0;
};

using IUtf8TransformerConstruct = IContentTypesConstruct<0xE4F96A6A>;
using IUtf8TransformerSettings = IContentTypesSettings<0xE26537B7>;
using IUtf8PersonalInfoTransformerConstruct = IContentTypesConstruct<0x13D61A9F>;
using IUtf8PersonalInfoTransformerSettings = IContentTypesSettings<0xAF429F23>;
using IUrlEncodingTransformerConstruct = IContentTypesConstruct<0x2734E474>;
using IUrlEncodingTransformerSettings = IContentTypesSettings<0x2365884A>;

} // namespace wz::http_transformer
