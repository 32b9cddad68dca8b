#include "services/anti_banner/rules_provider/url_analyzer.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "services/anti_banner/rules_provider/rules/content_filter.h"
#include "services/anti_banner/rules_provider/rules/url_rule_checker.h"

#include <cstring>
#include <string_view>

namespace wz::anti_banner {
namespace {

namespace rules = rule_processing;

const char* ContentTypeName(ContentType type) noexcept
{
    switch (type) {
    case ContentType::Unknown:
        return "Unknown";
    case ContentType::Script:
        return "Script";
    case ContentType::Stylesheet:
        return "Stylesheet";
    case ContentType::Image:
        return "Image";
    case ContentType::Media:
        return "Media";
    case ContentType::Font:
        return "Font";
    }
    return "Unknown";
}

const char* RequestTypeName(RequestType type) noexcept
{
    return type == RequestType::XmlHttpRequest ? "XmlHttpRequest" : "Default";
}

const char* UrlVerdictName(UrlVerdict verdict) noexcept
{
    switch (verdict) {
    case UrlVerdict::NotFound:
        return "NotFound";
    case UrlVerdict::FoundInBlackList:
        return "FoundInBlackList";
    case UrlVerdict::FoundInWhiteList:
        return "FoundInWhiteList";
    case UrlVerdict::BelongsToWhitePage:
        return "BelongsToWhitePage";
    case UrlVerdict::BelongsToPartnerPage:
        return "BelongsToPartnerPage";
    }
    return "NotFound";
}

// The rule kinds a request of `type` may meet. An asynchronous request is an XmlHttpRequest above
// all: one of unknown kind is nothing else.
rules::ContentMask ContentTypeToFilterMask(ContentType type, RequestType requestType) noexcept
{
    rules::ContentMask mask = rules::Other;
    switch (type) {
    case ContentType::Script:
        mask = rules::Script;
        break;
    case ContentType::Stylesheet:
        mask = rules::Stylesheet;
        break;
    case ContentType::Image:
        mask = rules::Image;
        break;
    case ContentType::Media:
        mask = rules::Media;
        break;
    case ContentType::Font:
        mask = rules::Font;
        break;
    case ContentType::Unknown:
        break;
    }
    if (requestType == RequestType::XmlHttpRequest) {
        return mask == rules::Other ? rules::ContentMask{rules::XmlHttpRequest}
                                    : static_cast<rules::ContentMask>(mask | rules::XmlHttpRequest);
    }
    return mask;
}

class UrlAnalyzer : public IUrlAnalyzer, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlAnalyzer>;

    explicit UrlAnalyzer(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<IPartnerInformation> partners, oxa::objptr_t<IDomainPublicSuffix> publicSuffix,
                    std::shared_ptr<const FilterRules> rules) noexcept
    {
        m_partners = std::move(partners);
        m_publicSuffix = std::move(publicSuffix);
        m_rules = std::move(rules);
    }

    oxa::result_t AnalyzeUrl(const char* url, const char* currentPageUrl, ContentType contentType,
                             RequestType requestType, UrlVerdict* verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(url != nullptr && verdict != nullptr);
            const bool isParentExists = currentPageUrl != nullptr && *currentPageUrl != '\0';
            const char* page = isParentExists ? currentPageUrl : url;
            if (IsPartnerPage(page)) {
                *verdict = UrlVerdict::BelongsToPartnerPage;
                oxa::tracer::Trace(
                    Tracer(), oxa::trace_level::Info, "got verdict for parner page, page=", page, " url=", url,
                    " isParentExists=", isParentExists, " content type=", ContentTypeName(contentType),
                    " requestType=", RequestTypeName(requestType), " verdict=", UrlVerdictName(*verdict));
                return;
            }
            *verdict = CheckUrl(url, page, ContentTypeToFilterMask(contentType, requestType));
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "got verdict for url=", url, " currentPageUrl=", page,
                               " isParentExists=", isParentExists, " content type=", ContentTypeName(contentType),
                               " requestType=", RequestTypeName(requestType), " verdict=", UrlVerdictName(*verdict));
        });
    }

private:
    bool IsPartnerPage(const char* page) const
    {
        bool isPartner = false;
        oxa::CheckResult(m_partners->IsPartnerSite(oxa::string8_t(page), &isPartner));
        return isPartner;
    }

    UrlVerdict CheckUrl(std::string_view url, std::string_view page, rules::ContentMask mask) const
    {
        const auto lists = CurrentRules(*m_rules);
        return rules::CheckUrl(Tracer(), *m_publicSuffix, *lists->urlRules, url, page, mask);
    }

    oxa::objptr_t<IPartnerInformation> m_partners;
    oxa::objptr_t<IDomainPublicSuffix> m_publicSuffix;
    std::shared_ptr<const FilterRules> m_rules;
};

} // namespace

oxa::objptr_t<IUrlAnalyzer> CreateUrlAnalyzer(oxa::IServiceLocator* locator,
                                              oxa::objptr_t<IPartnerInformation> partners,
                                              oxa::objptr_t<IDomainPublicSuffix> publicSuffix,
                                              std::shared_ptr<const FilterRules> rules)
{
    return oxa::MakeLocatorObject<IUrlAnalyzer, UrlAnalyzer>(locator, std::move(partners), std::move(publicSuffix),
                                                             std::move(rules));
}

} // namespace wz::anti_banner
