/*
 * Turns the text of one mask into wildcard patterns and tests URLs against them. Create checks its
 * arguments and runs Init, which fills the fields before the object is handed out as const. A
 * match compares scheme and port first, then tries the patterns on the rest of the URL. The
 * overload for a whole URL parses it and passes the pieces to the other one, and MatchAny goes
 * through that overload for each URL it tries.
 */
#include "services/url_processing/masks/url_mask.h"

#include "internal/oxa/exception.h"
#include "services/url_processing/masks/url_text.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace wz::services::url_processing {
namespace {

constexpr char16_t StarUnit = u'*';
// A pattern that starts so matches with the host rule of WildcardMatch.
constexpr std::u16string_view SubDomains = u"*.";

MaskHostForm HostFormOf(const oxa::string16_t& host)
{
    const std::u16string_view view = host.view();
    if (view.find(StarUnit) == std::u16string_view::npos) {
        return IsIPv4Literal(view) ? MaskHostForm::IpAddress : MaskHostForm::DomainName;
    }
    const bool onlyStars = std::all_of(view.begin(), view.end(), [](char16_t unit) { return unit == StarUnit; });
    return onlyStars ? MaskHostForm::AnyHost : MaskHostForm::WildcardHost;
}

} // namespace

std::shared_ptr<const IUrlMask> UrlMask::Create(app_core::IUrlNormalizationService* service,
                                                const oxa::string16_t& mask, bool expandMask)
{
    oxa::Check(service != nullptr);
    oxa::Check(!mask.empty());
    // The constructor is private, which rules out std::make_shared. The pointer owns the object
    // before Init runs, so a throw there frees it.
    std::shared_ptr<UrlMask> created(new UrlMask());
    created->Init(*service, mask, expandMask);
    return created;
}

void UrlMask::Init(app_core::IUrlNormalizationService& service, const oxa::string16_t& mask, bool expandMask)
{
    oxa::string16_t normalized = NormalizeMask(service, mask);
    oxa::Check(!normalized.empty());
    UrlComponentTexts components = ParseComponentTexts(normalized);
    m_patterns = ExpandMaskPatterns(ComposeHostPathText(components), expandMask);
    m_rawMask = mask;
    m_normalizedMask = std::move(normalized);
    // Reads the host before the next line moves the components away.
    m_hostForm = HostFormOf(components.host);
    m_components = std::move(components);
}

MaskHostForm UrlMask::GetHostForm() const
{
    return m_hostForm;
}

oxa::string16_t UrlMask::GetRawMask() const
{
    return m_rawMask;
}

oxa::string16_t UrlMask::GetNormalizedMask() const
{
    return m_normalizedMask;
}

UrlComponentTexts UrlMask::GetComponents() const
{
    return m_components;
}

bool UrlMask::Match(const oxa::string16_t& text, const oxa::string16_t& scheme, const oxa::string16_t& port) const
{
    // A mask without a scheme or a port stands for every one.
    if (!m_components.scheme.empty() && scheme != m_components.scheme) {
        return false;
    }
    // No default port is filled in: a mask with port "8080" rejects a URL whose port text is
    // empty.
    if (!m_components.port.empty() && port != m_components.port) {
        return false;
    }
    return std::any_of(m_patterns.begin(), m_patterns.end(), [&](const oxa::string16_t& pattern) {
        return WildcardMatch(text.view(), pattern.view(), pattern.view().starts_with(SubDomains));
    });
}

bool UrlMask::Match(const oxa::string16_t& url) const
{
    // The URL is parsed as given, not normalized, so the caller has to pass it in the same
    // canonical form as the mask.
    const UrlComponentTexts components = ParseComponentTexts(url);
    return Match(ComposeHostPathText(components), components.scheme, components.port);
}

bool UrlMask::MatchAny(const oxa::types::vector_t<oxa::string16_t>& urls, oxa::string16_t* matchedUrl) const
{
    // Stops at the first match, so a malformed URL throws only if it stands before that one.
    const auto found = std::find_if(urls.begin(), urls.end(), [&](const oxa::string16_t& url) { return Match(url); });
    if (found == urls.end()) {
        return false;
    }
    if (matchedUrl != nullptr) {
        *matchedUrl = *found;
    }
    return true;
}

} // namespace wz::services::url_processing
