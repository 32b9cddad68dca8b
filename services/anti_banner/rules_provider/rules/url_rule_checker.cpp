#include "services/anti_banner/rules_provider/rules/url_rule_checker.h"

#include "services/anti_banner/rules_provider/rules/host_hints.h"
#include "services/anti_banner/rules_provider/rules/url_rule_lookup.h"

#include <initializer_list>

namespace wz::anti_banner::rule_processing {
namespace {

bool FindRule(const UrlScan& scan, RuleSetKind kind, const RuleMatchContext& context)
{
    return scan.FindPatternRule(kind, context) || scan.FindRegexRule(kind, context);
}

// The page a request is judged on: its URL, its host's hints and their hashes, and its scan.
struct Page
{
    std::string_view url;
    const SearchHints& hints;
    const HintHashes& hashes;
    const UrlScan& scan;

    bool HasException(oxa::ITracer* tracer, ContentMask kind) const
    {
        return FindRule(scan, RuleSetKind::PageExceptions, {tracer, url, hints, hashes, false, kind, true});
    }
};

// The white list, the page's "genericblock" exception and the black list, for a request on the
// site of `hints`; `scan` holds the request URL's grams.
UrlVerdict CheckRequest(oxa::ITracer* tracer, const Page& page, const UrlScan& scan, std::string_view url,
                        const SearchHints& hints, const HintHashes& hashes, bool isThirdParty, ContentMask requestMask)
{
    if (FindRule(scan, RuleSetKind::WhiteList, {tracer, url, hints, hashes, isThirdParty, requestMask, true})) {
        return UrlVerdict::FoundInWhiteList;
    }
    const bool genericBlock = page.HasException(tracer, ContentFilter::GenericBlock);
    if (FindRule(scan, RuleSetKind::BlackList,
                 {tracer, url, hints, hashes, isThirdParty, requestMask, !genericBlock})) {
        return UrlVerdict::FoundInBlackList;
    }
    return UrlVerdict::NotFound;
}

} // namespace

bool IsPageException(oxa::ITracer* tracer, const UrlRuleStorage& storage, std::string_view pageUrl,
                     const SearchContext& context, ContentMask mask)
{
    const UrlScan scan(storage, pageUrl, {RuleSetKind::PageExceptions});
    const HintHashes hashes(context.hints);
    return FindRule(scan, RuleSetKind::PageExceptions,
                    {tracer, pageUrl, context.hints, hashes, context.isThirdParty, mask, true});
}

UrlVerdict CheckUrl(oxa::ITracer* tracer, IDomainPublicSuffix& publicSuffix, const UrlRuleStorage& storage,
                    std::string_view url, std::string_view pageUrl, ContentMask requestMask)
{
    return CheckUrl(tracer, publicSuffix, storage, url, pageUrl, UrlHost(pageUrl.empty() ? url : pageUrl), requestMask);
}

UrlVerdict CheckUrl(oxa::ITracer* tracer, IDomainPublicSuffix& publicSuffix, const UrlRuleStorage& storage,
                    std::string_view url, std::string_view pageUrl, std::string_view pageHost, ContentMask requestMask)
{
    // A request without a page is its own page, and stays on its site. A request for its page's
    // own URL meets all three sets in one pass over it.
    const std::string_view pageText = pageUrl.empty() ? url : pageUrl;
    const SearchHints pageHints = HostHints(pageHost);
    const HintHashes pageHashes(pageHints);
    if (pageText == url) {
        const UrlScan scan(storage, url, {RuleSetKind::PageExceptions, RuleSetKind::WhiteList, RuleSetKind::BlackList});
        const Page page{pageText, pageHints, pageHashes, scan};
        if (page.HasException(tracer, ContentFilter::Document)) {
            return UrlVerdict::BelongsToWhitePage;
        }
        return CheckRequest(tracer, page, scan, url, pageHints, pageHashes, false, requestMask);
    }

    const UrlScan pageScan(storage, pageText, {RuleSetKind::PageExceptions});
    const Page page{pageText, pageHints, pageHashes, pageScan};
    if (page.HasException(tracer, ContentFilter::Document)) {
        return UrlVerdict::BelongsToWhitePage;
    }
    const std::string_view requestHost = UrlHost(url);
    const UrlScan scan(storage, url, {RuleSetKind::WhiteList, RuleSetKind::BlackList});
    if (!pageUrl.empty() && !pageHints.empty()) {
        const bool isThirdParty = !IsSameSiteHost(publicSuffix, requestHost, pageHost);
        return CheckRequest(tracer, page, scan, url, pageHints, pageHashes, isThirdParty, requestMask);
    }
    // A page without a host: the request is judged on its own site.
    const SearchHints requestHints = HostHints(requestHost);
    const HintHashes requestHashes(requestHints);
    return CheckRequest(tracer, page, scan, url, requestHints, requestHashes, false, requestMask);
}

} // namespace wz::anti_banner::rule_processing
