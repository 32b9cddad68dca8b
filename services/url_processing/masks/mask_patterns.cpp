#include "services/url_processing/masks/url_mask.h"

#include <string_view>

namespace wz::services::url_processing {
namespace {

constexpr std::u16string_view SitePrefix = u"www.";
constexpr std::u16string_view Star = u"*";
constexpr std::u16string_view SubDomains = u"*.";
constexpr std::u16string_view Slash = u"/";
constexpr std::u16string_view SubPaths = u"/*";

// The site pattern of an expanded mask: "www." stands for every sub-domain, and so does a text
// that does not start with a star of its own.
oxa::string16_t WithSubDomains(const oxa::string16_t& text)
{
    const std::u16string_view view = text.view();
    oxa::string16_t pattern(SubDomains);
    if (view.starts_with(SitePrefix)) {
        pattern.append(view.substr(SitePrefix.size()));
        return pattern;
    }
    if (view.starts_with(Star)) {
        return text;
    }
    pattern.append(view);
    return pattern;
}

} // namespace

oxa::types::vector_t<oxa::string16_t> ExpandMaskPatterns(const oxa::string16_t& text, bool expandMask)
{
    oxa::types::vector_t<oxa::string16_t> patterns;
    if (!expandMask) {
        patterns.push_back(text);
        return patterns;
    }

    const oxa::string16_t site = WithSubDomains(text);
    patterns.push_back(site);
    if (site.view().starts_with(SubDomains)) {
        // The site itself, beside its sub-domains.
        patterns.push_back(oxa::string16_t(site.view().substr(SubDomains.size())));
    }

    for (auto& pattern : patterns) {
        const std::u16string_view view = pattern.view();
        if (view.ends_with(Slash)) {
            pattern.append(Star);
        } else if (!view.ends_with(Star)) {
            pattern.append(SubPaths);
        }
    }
    // The page or folder itself, beside what lies below it.
    const auto widened = patterns.size();
    for (decltype(patterns)::size_type index = 0; index < widened; ++index) {
        const std::u16string_view view = patterns[index].view();
        if (view.ends_with(SubPaths)) {
            patterns.push_back(oxa::string16_t(view.substr(0, view.size() - SubPaths.size())));
        }
    }
    return patterns;
}

} // namespace wz::services::url_processing
