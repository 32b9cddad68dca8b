// The host's web content categorization engine (published under 0xA7C52643): it tells what a URL
// or a page is about. The module's engine stub (class 0x7836C2C4) offers the same interfaces and
// finds nothing. Every object is handed out with one reference; any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/categorization/categorizer_core.h"

#include <cstdint>

namespace wz::web_content_categorizer_engine {

inline constexpr oxa::clsid_t WebContentCategorizerClassId = 0x7836C2C4;

// The engine's own reason codes: conclusive 0 none, 1 URL database, 2 heuristic; possible 0 none,
// 1 heuristic. The module translates them and refuses any other.
struct CategoryEntry
{
    std::uint32_t category = 0;
    std::int8_t reason = 0;

    friend bool operator==(const CategoryEntry&, const CategoryEntry&) = default;
};

struct Verdict
{
    std::uint8_t whitelisted = 0;
    oxa::types::vector_t<CategoryEntry> conclusiveCategories;
    oxa::types::vector_t<CategoryEntry> possibleCategories;

    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// What kind of content a page session is fed: the core's descriptor, with the same values.
using ContentDescriptor = services::categorization::web::ContentKind;

struct IUrlCategorizer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x41E43D60;

    // Slot 3: replaces `verdict` with what the engine knows of `url`.
    virtual oxa::result_t Categorize(const oxa::string8_t* url, Verdict* verdict) noexcept = 0;
};

// One page, fed in order as it arrives.
struct IContentSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x4E3C80BE;

    // Slot 3: whether the session wants more of the page once it has seen `receivedBytes`.
    virtual oxa::result_t WantsContent(std::uint32_t receivedBytes, std::uint8_t* wants) noexcept = 0;
    // Slot 4: the next `size` bytes of the page.
    virtual oxa::result_t AddContent(const std::uint8_t* data, std::uint32_t size) noexcept = 0;
    // Slot 5: replaces `verdict` with the verdict on the content seen so far.
    virtual oxa::result_t GetVerdict(Verdict* verdict) noexcept = 0;
};

struct IUrlCategorizerFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xF92521B4;

    // Slot 3: `*categorizer` must be null.
    virtual oxa::result_t CreateUrlCategorizer(IUrlCategorizer** categorizer) noexcept = 0;
};

struct IContentSessionFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x456B7DC9;

    // Slot 3: a session for the page that `request` names; `*session` must be null.
    virtual oxa::result_t CreateContentSession(const services::categorization::web::ResponseSessionRequest* request,
                                               const ContentDescriptor* descriptor,
                                               IContentSession** session) noexcept = 0;
};

struct IWebContentCategorizer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xA7C52643;

    // Slot 3; `*factory` must be null.
    virtual oxa::result_t GetContentSessionFactory(IContentSessionFactory** factory) noexcept = 0;
    // Slot 4; `*factory` must be null.
    virtual oxa::result_t GetUrlCategorizerFactory(IUrlCategorizerFactory** factory) noexcept = 0;
};

} // namespace wz::web_content_categorizer_engine
