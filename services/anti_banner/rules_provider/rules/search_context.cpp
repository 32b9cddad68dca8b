#include "services/anti_banner/rules_provider/rules/search_context.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"
#include "oxa/string.h"
#include "services/anti_banner/rules_provider/rules/host_hints.h"

#include <algorithm>
#include <cstddef>

namespace wz::anti_banner::rule_processing {
namespace {

constexpr char LabelSeparator = '.';

// Two hosts compared from their ends: how many whole labels they share, and that shared text as
// the end of the first host.
struct CommonSuffix
{
    std::size_t labels = 0;
    std::string_view text;
    bool identical = false;
};

CommonSuffix CommonDomainSuffix(std::string_view first, std::string_view second) noexcept
{
    std::size_t inFirst = first.size();
    std::size_t inSecond = second.size();
    CommonSuffix common;
    std::size_t start = first.size();
    while (inFirst != 0 && inSecond != 0 && first[inFirst - 1] == second[inSecond - 1]) {
        --inFirst;
        --inSecond;
        if (first[inFirst] == LabelSeparator) {
            ++common.labels;
            start = inFirst + 1;
        }
    }
    if (inFirst == 0 && inSecond == 0) {
        // Identical hosts: the first label counts too.
        ++common.labels;
        common.text = first;
        common.identical = true;
        return common;
    }
    if (inFirst == 0 || inSecond == 0) {
        // The shorter host is all shared; it is a whole label of the longer when a dot stands
        // before it there.
        const std::string_view longer = inFirst == 0 ? second : first;
        const std::size_t before = inFirst == 0 ? inSecond : inFirst;
        if (longer[before - 1] == LabelSeparator) {
            ++common.labels;
            common.text = first.substr(inFirst);
            return common;
        }
    }
    common.text = first.substr(start);
    return common;
}

} // namespace

std::string_view UrlHost(std::string_view url)
{
    oxa::network::UrlComponents<char> parts;
    oxa::network::ParseUrl(url, parts);
    return parts.host.View();
}

SearchHints HostHints(std::string_view host)
{
    SearchHints hints;
    if (host.empty()) {
        return hints;
    }
    hints.reserve(static_cast<std::size_t>(std::count(host.begin(), host.end(), LabelSeparator)) + 1);
    hints.push_back(host);
    for (std::size_t dot = host.find(LabelSeparator); dot != std::string_view::npos;
         dot = host.find(LabelSeparator, dot + 1)) {
        hints.push_back(host.substr(dot + 1));
    }
    return hints;
}

bool IsSameSiteHost(IDomainPublicSuffix& publicSuffix, std::string_view requestHost, std::string_view pageHost)
{
    // Sites are told apart by what their hosts share: nothing or one label (a top-level domain)
    // means two sites, a longer shared part one site unless that part is itself a public suffix.
    constexpr std::size_t LeastSiteLabels = 2;
    const CommonSuffix common = CommonDomainSuffix(requestHost, pageHost);
    if (common.labels == 0) {
        return false;
    }
    if (common.identical) {
        return true;
    }
    if (common.labels < LeastSiteLabels) {
        return false;
    }
    bool isPublicSuffix = false;
    const oxa::result_t asked = publicSuffix.IsPublicSuffix(oxa::string8_t(common.text), &isPublicSuffix);
    if (oxa::Failed(asked)) {
        throw oxa::CheckResultFailedException(asked);
    }
    return !isPublicSuffix;
}

SearchHints BuildSearchHints(std::string_view url)
{
    return HostHints(UrlHost(url));
}

SearchContext BuildSearchContext(IDomainPublicSuffix& publicSuffix, std::string_view requestUrl,
                                 std::string_view pageUrl)
{
    if (!pageUrl.empty()) {
        const std::string_view pageHost = UrlHost(pageUrl);
        if (!pageHost.empty()) {
            const bool sameSite = IsSameSiteHost(publicSuffix, UrlHost(requestUrl), pageHost);
            return {HostHints(pageHost), !sameSite};
        }
    }
    return {BuildSearchHints(requestUrl), false};
}

bool IsSameSite(IDomainPublicSuffix& publicSuffix, std::string_view requestUrl, std::string_view pageUrl)
{
    return IsSameSiteHost(publicSuffix, UrlHost(requestUrl), UrlHost(pageUrl));
}

} // namespace wz::anti_banner::rule_processing
