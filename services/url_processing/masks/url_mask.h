// One entry of a URL-mask list: a site, a page, a path prefix or a pattern with '*'. A mask is
// made once, from its text, into a fixed list of wildcard patterns, and then only read: any
// number of threads may match against it at once. Nothing here catches: a mask that cannot be
// made, or a URL that cannot be parsed, throws to the matcher, which decides what that means.
#pragma once

#include "app_core/url_normalization_service.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/url_processing/url.h"

#include <memory>
#include <string_view>

namespace wz::services::url_processing {

class IUrlMask
{
public:
    virtual MaskHostForm GetHostForm() const = 0;
    virtual oxa::string16_t GetRawMask() const = 0;
    virtual oxa::string16_t GetNormalizedMask() const = 0;
    virtual UrlComponentTexts GetComponents() const = 0;
    // `text` is a URL composed without scheme and port (ComposeHostPathText); `scheme` and `port`
    // are its own, compared with the mask's exactly.
    virtual bool Match(const oxa::string16_t& text, const oxa::string16_t& scheme,
                       const oxa::string16_t& port) const = 0;
    // Parses and composes `url` itself.
    virtual bool Match(const oxa::string16_t& url) const = 0;
    // The first of `urls` that matches goes to `matchedUrl`, which may be null.
    virtual bool MatchAny(const oxa::types::vector_t<oxa::string16_t>& urls, oxa::string16_t* matchedUrl) const = 0;
    virtual ~IUrlMask() = default;

protected:
    IUrlMask() = default;
    IUrlMask(const IUrlMask&) = default;
    IUrlMask& operator=(const IUrlMask&) = default;
};

class UrlMask final : public IUrlMask
{
public:
    // A mask of `mask`, normalized by `service`; `expandMask` widens a site to its sub-domains and
    // sub-paths. A null service or an empty text throws oxa::CheckFailedException before anything
    // is allocated.
    static std::shared_ptr<const IUrlMask> Create(app_core::IUrlNormalizationService* service,
                                                  const oxa::string16_t& mask, bool expandMask);

    MaskHostForm GetHostForm() const override;
    oxa::string16_t GetRawMask() const override;
    oxa::string16_t GetNormalizedMask() const override;
    UrlComponentTexts GetComponents() const override;
    bool Match(const oxa::string16_t& text, const oxa::string16_t& scheme, const oxa::string16_t& port) const override;
    bool Match(const oxa::string16_t& url) const override;
    bool MatchAny(const oxa::types::vector_t<oxa::string16_t>& urls, oxa::string16_t* matchedUrl) const override;

private:
    UrlMask() = default;
    void Init(app_core::IUrlNormalizationService& service, const oxa::string16_t& mask, bool expandMask);

    oxa::string16_t m_rawMask;
    oxa::string16_t m_normalizedMask;
    oxa::types::vector_t<oxa::string16_t> m_patterns;
    MaskHostForm m_hostForm = MaskHostForm::WildcardHost;
    UrlComponentTexts m_components;
};

// The wildcard patterns of the composed mask text `text`, in the order they are tried.
oxa::types::vector_t<oxa::string16_t> ExpandMaskPatterns(const oxa::string16_t& text, bool expandMask);

// Whether `text` matches `pattern`: '*' stands for any run, "**" for one literal '*', and with
// `hostRule` the first star absorbs only host-name characters. In place: no allocation, and at
// most the product of the two lengths in steps.
bool WildcardMatch(std::u16string_view text, std::u16string_view pattern, bool hostRule) noexcept;

} // namespace wz::services::url_processing
