// URL objects and the matchers that compare them with URL-mask lists: the one way in which every
// feature matches a URL against a white list, a black list or an exclusion. The host creates the
// URL factory (class 0x1E5D043C) and the matcher factory (class 0x77FE47C2) through the module's
// class table and publishes them; features find them through the service locator.
//
// URL objects and matchers never change once they are made, so any thread may use them; a
// resolved URL (CreateResolvedUrl) is the exception and serves one thread at a time, since its
// first DNS-assisted match fills its cache.
//
// Two operations of one interface never share a name: overloaded virtual functions take their
// slots in a different order under different compilers, and the slots are the contract.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::services {
struct IHostResolver;
} // namespace wz::services

namespace wz::services::url_processing {

inline constexpr oxa::clsid_t UrlFactoryClassId = 0x1E5D043C;
inline constexpr oxa::clsid_t UrlMatcherFactoryClassId = 0x77FE47C2;

// The eight parts of a URL as the framework's URL parser delimits them. A part that is absent and
// one that is present but empty are the same: an empty string.
struct UrlComponentTexts
{
    oxa::string16_t scheme;
    oxa::string16_t user;
    oxa::string16_t password;
    oxa::string16_t host;
    oxa::string16_t port;
    oxa::string16_t path;
    oxa::string16_t query;
    oxa::string16_t fragment;
};

// The kind of host of a URL mask, and of a matcher: the one kind that all its masks share, or
// WildcardHost when they differ.
enum class MaskHostForm : std::uint32_t
{
    IpAddress = 0,    // an IPv4 literal
    DomainName = 1,   // a name without '*'
    AnyHost = 2,      // '*' and nothing else
    WildcardHost = 3, // '*' among other characters
};

struct IUrlMatcher : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xBE644166;

    // Slot 3.
    virtual oxa::result_t GetMaskHostForm(MaskHostForm* form) noexcept = 0;
    // Slot 4: whether a mask matches `url`. Masks are stored normalized; the text is compared as it
    // comes, so pass a normalized URL (IUrl::Match does).
    virtual oxa::result_t Match(const oxa::string16_t& url, bool* matched) noexcept = 0;
    // Slot 5: whether a mask matches one of `urls`.
    virtual oxa::result_t MatchAny(const oxa::types::vector_t<oxa::string16_t>& urls, bool* matched) noexcept = 0;
    // Slot 6: as slot 4; the raw text of the first matching mask, in list order, goes to `mask`,
    // which is left alone when none matches.
    virtual oxa::result_t MatchWithMask(const oxa::string16_t& url, bool* matched, oxa::string16_t* mask) noexcept = 0;
    // Slot 7: the raw texts of every mask that matches `url`, in list order, in place of what
    // `masks` held.
    virtual oxa::result_t GetMatchedMasks(const oxa::string16_t& url,
                                          oxa::types::vector_t<oxa::string16_t>* masks) noexcept = 0;
    // Slot 8: the first of `urls` that a mask matches, into `matchedUrl`, with its first matching
    // mask, into `mask`.
    virtual oxa::result_t MatchAnyWithMask(const oxa::types::vector_t<oxa::string16_t>& urls, bool* matched,
                                           oxa::string16_t* matchedUrl, oxa::string16_t* mask) noexcept = 0;
};

// One mask of a list, with whether it widens to sub-domains and sub-paths.
struct UrlMaskDescription
{
    oxa::string16_t mask;
    bool expandMask = false;
};

struct IUrlMatcherFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x89F66F57;

    // Slot 3: a matcher of `masks`, each expanded as it says. `out` must hold null. A mask that
    // cannot be used is left out, with two warnings.
    virtual oxa::result_t CreateUrlMatcherFromDescriptions(const oxa::types::vector_t<UrlMaskDescription>& masks,
                                                           IUrlMatcher** out) noexcept = 0;
    // Slot 4: a matcher of `masks`, all expanded or none.
    virtual oxa::result_t CreateUrlMatcher(const oxa::types::vector_t<oxa::string16_t>& masks, bool expandMask,
                                           IUrlMatcher** out) noexcept = 0;
};

struct IUrl : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xD9F605C0;

    // Slot 3: the text as the creator passed it.
    virtual oxa::result_t GetRawUrl(oxa::string16_t* url) noexcept = 0;
    // Slot 4: the text in the host's canonical form.
    virtual oxa::result_t GetNormalizedUrl(oxa::string16_t* url) noexcept = 0;
    // Slot 5: the parts of the normalized text.
    virtual oxa::result_t GetComponents(UrlComponentTexts* components) noexcept = 0;
    // Slot 6: whether a mask of `matcher` matches this URL.
    virtual oxa::result_t Match(IUrlMatcher* matcher, bool* matched) noexcept = 0;
    // Slot 7: as slot 6, with the raw text of the first matching mask.
    virtual oxa::result_t MatchWithMask(IUrlMatcher* matcher, bool* matched, oxa::string16_t* mask) noexcept = 0;
};

struct IUrlFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x34737AB3;

    // Slot 3: a URL of `text`, which must not be empty; `out` is overwritten without a release.
    virtual oxa::result_t CreateUrl(const oxa::string16_t& text, IUrl** out) noexcept = 0;
    // Slot 4: a URL of the text composed from `components`; empty parts leave no delimiter.
    virtual oxa::result_t CreateUrlFromComponents(const UrlComponentTexts& components, IUrl** out) noexcept = 0;
    // Slot 5: a URL that also matches by the addresses of its host name, or by the names of its
    // address, as `resolver` gives them: asked once, at the first match that needs it.
    virtual oxa::result_t CreateResolvedUrl(const oxa::string16_t& text, wz::services::IHostResolver* resolver,
                                            IUrl** out) noexcept = 0;
};

} // namespace wz::services::url_processing
