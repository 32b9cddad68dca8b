// The categorizer facade (class 0x834E2465): what a host component asks when it wants the web
// categories of a URL or of a page being received. A source mask names what to combine: bit 1 the
// local engine through the categorizer core, bit 2 the cloud (cache first), bit 4 the cloud cache
// alone. Verdicts are merged, sorted, filtered by the facade's category list and completed from
// what earlier pages showed of the same URL. The host constructs the facade once and publishes it
// under IWebContentCategorizer2; every object it hands out keeps the settings it was made with.
// Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/categorization/categorizer_core.h"

#include <cstdint>

namespace wz::categorization::web_content_categorizer_facade {

inline constexpr oxa::clsid_t WebContentCategorizerClassId = 0x834E2465;

namespace source {
inline constexpr std::uint32_t Local = 1;
inline constexpr std::uint32_t Cloud = 2;
inline constexpr std::uint32_t CloudCache = 4;
inline constexpr std::uint32_t All = Local | Cloud | CloudCache;
} // namespace source

enum class WhitelistReason : std::int8_t
{
    NoReason = 0,
    UrlDatabase = 1,
    Cloud = 2,
};

enum class ConclusiveCategoryReason : std::int8_t
{
    NoReason = 0,
    UrlDatabase = 1,
    Heuristic = 2,
    Cloud = 3,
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

// The category lists of a verdict the facade hands out are sorted by category, then reason, with
// no entry twice; the white-list reasons are neither sorted nor made unique.
struct Verdict
{
    oxa::types::vector_t<WhitelistReason> whitelistedReasons;
    oxa::types::vector_t<CategoryEntry> conclusiveCategories;
    oxa::types::vector_t<CategoryEntry> possibleCategories;

    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// A URL categorizer's answer: absent when no source knew the URL. An absent verdict is empty.
struct OptionalVerdict
{
    std::uint8_t present = 0;
    Verdict verdict;

    friend bool operator==(const OptionalVerdict&, const OptionalVerdict&) = default;
};

struct Settings
{
    // When set, only the categories listed survive in any verdict the facade hands out.
    std::uint8_t useCategoryFilter = 0;
    oxa::types::vector_t<std::uint32_t> categories;
};

struct CategorizedUrl
{
    oxa::string16_t url;
    Verdict verdict;
};

struct ResponseSessionRequest2
{
    oxa::string16_t url;
    // Handed to the engine unchanged.
    oxa::string8_t engineText;
    std::uint32_t engineValue = 0;
    // Local and cloud cache only: a session never waits for the cloud.
    std::uint32_t sourceMask = source::Local;
    services::categorization::web::ContentKind contentKind;
};

struct ICategorizationEvents2 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xE65ADDE2;

    // Slot 3: what the local engine found, filtered as the facade's verdicts are.
    virtual oxa::result_t OnCategorized(const CategorizedUrl& url) noexcept = 0;
};

struct IUrlCategorizer2 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xA57FC81F;

    // Slot 3: fills `verdict`; on failure it is not to be used. A cloud source may block the call
    // until the cloud answers.
    virtual oxa::result_t GetVerdict(const oxa::string16_t& url, OptionalVerdict& verdict) noexcept = 0;
};

// One page; its verdict also serves later URL lookups of the same URL.
struct ISession2 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x8FB5A9F6;

    // Slots 3 and 4: those of the core's session (categorizer_core.h).
    virtual oxa::result_t WantsContent(std::uint32_t receivedBytes, std::uint8_t* wants) noexcept = 0;
    virtual oxa::result_t AddContent(const std::uint8_t* data, std::uint32_t size) noexcept = 0;
    // Slot 5: replaces `verdict` with the merged verdict of the URL and the content seen so far.
    virtual oxa::result_t GetVerdict(Verdict& verdict) noexcept = 0;
};

// Told exactly once how a request ended. Results are ignored.
struct IUrlCategorizerAsyncCallback : oxa::IObject
{
    virtual oxa::result_t OnVerdict(const OptionalVerdict& verdict) noexcept = 0;
    virtual oxa::result_t OnCancelled() noexcept = 0;
    virtual oxa::result_t OnFailed(oxa::result_t code) noexcept = 0;
};

// Releasing an open request cancels it.
struct IUrlCategorizerAsyncRequest : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xBFBE188D;

    // Slot 3.
    virtual oxa::result_t Cancel() noexcept = 0;
};

struct IUrlCategorizerAsync2 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xFA0BD3CE;

    // Slot 3: starts a cloud lookup of `url` and returns at once; the callback may be called
    // before it returns, when the cache knows the URL. `*request` must be null.
    virtual oxa::result_t CreateRequest(const oxa::string16_t& url, IUrlCategorizerAsyncCallback* callback,
                                        IUrlCategorizerAsyncRequest** request) noexcept = 0;
};

struct IUrlCategorizerFactory2 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x75851A3D;

    // Slot 3: `sourceMask` 1 to 7; `events` (may be null) hears what the local engine finds.
    virtual oxa::result_t CreateUrlCategorizer(std::uint32_t sourceMask, ICategorizationEvents2* events,
                                               IUrlCategorizer2** categorizer) noexcept = 0;
    // Slot 4: the cloud alone (mask 2).
    virtual oxa::result_t CreateAsyncUrlCategorizer(std::uint32_t sourceMask,
                                                    IUrlCategorizerAsync2** categorizer) noexcept = 0;
};

struct ISessionFactory2 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x948E130A;

    // Slot 3: `events` may be null.
    virtual oxa::result_t CreateSession(const ResponseSessionRequest2& request, ICategorizationEvents2* events,
                                        ISession2** session) noexcept = 0;
};

struct IConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x63E2E76A;

    // Slot 3: before the objects it is to serve are created; later objects get the new settings.
    virtual oxa::result_t Construct(const Settings& settings) noexcept = 0;
};

// The factories may be fetched at any time; creating objects needs Construct first.
struct IWebContentCategorizer2 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x56029D85;

    virtual oxa::result_t GetUrlCategorizerFactory(IUrlCategorizerFactory2** factory) noexcept = 0;
    virtual oxa::result_t GetSessionFactory(ISessionFactory2** factory) noexcept = 0;
};

} // namespace wz::categorization::web_content_categorizer_facade
