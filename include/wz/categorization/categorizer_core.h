// The module's local web categorizer (class 0xDE4DD8B6): URLs and pages categorized by the host's
// categorization engine, with the finance engine's site kinds added. The host constructs it once
// and publishes it under IWebContentCategorizer; the categorizer facade (facade.h) is its user.
// The engines are fetched from the locator on first use, at once, or once the system has been up
// for the configured delay. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::services::categorization::web {

enum class ConclusiveCategoryReason : std::int8_t
{
    NoReason = 0,
    UrlDatabase = 1,
    Heuristic = 2,
};

enum class PossibleCategoryReason : std::int8_t
{
    NoReason = 0,
    Heuristic = 1,
};

// `reason` holds a ConclusiveCategoryReason or a PossibleCategoryReason, as the list says.
struct CategoryEntry
{
    std::uint32_t category = 0;
    std::int8_t reason = 0;

    friend bool operator==(const CategoryEntry&, const CategoryEntry&) = default;
};

// The default verdict is the answer when nothing was found. Entries stand in the order they were
// found; a category may appear twice.
struct Verdict
{
    std::uint8_t whitelisted = 0;
    oxa::types::vector_t<CategoryEntry> conclusiveCategories;
    oxa::types::vector_t<CategoryEntry> possibleCategories;

    friend bool operator==(const Verdict&, const Verdict&) = default;
};

struct CategorizationEvent
{
    // As the categorizer received it.
    oxa::string8_t url;
    Verdict verdict;
};

// The kind of content a page session is fed, handed to the engine unchanged.
enum class ContentCode : std::int8_t
{
    Html = 1,
    Text = 2,
    Script = 3,
    Other = 4,
};

struct ContentKind
{
    ContentCode code = ContentCode::Html;
    // The page is the top document of its tab, not a frame or a resource.
    std::uint8_t isDocument = 0;
};

static_assert(sizeof(ContentKind) == 2);

// `engineText` and `engineValue` are the engine's, handed to it unchanged.
struct ResponseSessionRequest
{
    oxa::string8_t url;
    oxa::string8_t engineText;
    std::uint32_t engineValue = 0;
};

// Told of a URL or page that is white-listed or has a conclusive category.
struct ICategorizationEvents : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x9CAC302F;

    // Slot 3.
    virtual oxa::result_t OnCategorized(const CategorizationEvent* event) noexcept = 0;
};

struct IUrlCategorizer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x44834366;

    // Slot 3: replaces `verdict`. Any number of URLs, from several threads at once.
    virtual oxa::result_t Categorize(const oxa::string8_t* url, Verdict* verdict) noexcept = 0;
};

// One page. Its final verdict is reported once, when the last reference goes.
struct ISession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x2C914029;

    // Slots 3 and 4: those of the engine's content session (web_content_categorizer_engine.h).
    virtual oxa::result_t WantsContent(std::uint32_t receivedBytes, std::uint8_t* wants) noexcept = 0;
    virtual oxa::result_t AddContent(const std::uint8_t* data, std::uint32_t size) noexcept = 0;
    // Slot 5: replaces `verdict` with the verdict on the content seen so far.
    virtual oxa::result_t GetVerdict(Verdict* verdict) noexcept = 0;
};

struct IUrlCategorizerFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB7112350;

    // Slot 3: `events` may be null; `*categorizer` must be null.
    virtual oxa::result_t CreateUrlCategorizer(ICategorizationEvents* events,
                                               IUrlCategorizer** categorizer) noexcept = 0;
};

struct ISessionFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x67744F60;

    // Slot 3: `events` may be null; `*session` must be null. The content code is 1 to 4.
    virtual oxa::result_t CreateResponseSession(const ResponseSessionRequest* request, const ContentKind* kind,
                                                ICategorizationEvents* events, ISession** session) noexcept = 0;
};

} // namespace wz::services::categorization::web

namespace wz::categorization::web_content_categorizer {

inline constexpr oxa::clsid_t WebContentCategorizerClassId = 0xDE4DD8B6;

// `lazyInitializationDelay`: 0 fetches the engines on first use, 1 at once, any other value once
// the system has been up for that many milliseconds (or on an earlier first use).
struct Settings
{
    std::uint32_t lazyInitializationDelay = 90000;
    // 0: no finance categories, and no finance engine needed.
    std::uint8_t useFinancialUrlCategorization = 1;
};

struct IConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x6D388130;

    // Slot 3: before any other call.
    virtual oxa::result_t Construct(const Settings* settings) noexcept = 0;
};

struct IWebContentCategorizer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xA1B456B3;

    // Slots 3 and 4; `*factory` must be null.
    virtual oxa::result_t
    GetUrlCategorizerFactory(services::categorization::web::IUrlCategorizerFactory** factory) noexcept = 0;
    virtual oxa::result_t GetSessionFactory(services::categorization::web::ISessionFactory** factory) noexcept = 0;
};

} // namespace wz::categorization::web_content_categorizer
