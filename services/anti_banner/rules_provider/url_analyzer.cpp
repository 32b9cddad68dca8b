/*
 * Gives a verdict on a requested URL by working out which page it belongs to, asking the partner
 * list about that page, and handing the request to the rule engine only if the page is no
 * partner's. Initialize supplies the partner list, the public suffix service and the rules, and
 * has to run before the first AnalyzeUrl, because the private helpers dereference these members
 * without a null test. Later calls only read the members, so each analysis depends on its
 * arguments and the rules in force at that moment.
 */
#include "services/anti_banner/rules_provider/url_analyzer.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "services/anti_banner/partner_information/partner_page_check.h"
#include "services/anti_banner/rules_provider/rules/request_kind.h"
#include "services/anti_banner/rules_provider/rules/url_rule_checker.h"

#include <cstring>
#include <string_view>

namespace wz::anti_banner {
namespace {

namespace rules = rule_processing;

// Used for the trace alone; no verdict depends on the text.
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
    // Reached only by a value outside the cases above, which an enum can hold after a cast; it
    // keeps the function from running off its end.
    return "Unknown";
}

// A further request type would be traced as Default until it gets a name here.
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

class UrlAnalyzer : public IUrlAnalyzer, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlAnalyzer>;

    explicit UrlAnalyzer(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // Has to be noexcept-clean: a partner list without IPartnerPageCheck is an expected case and
    // chooses the slower-typed route in IsPartnerPage, not an error.
    void Initialize(oxa::objptr_t<IPartnerInformation> partners, oxa::objptr_t<IDomainPublicSuffix> publicSuffix,
                    std::shared_ptr<const FilterRules> rules) noexcept
    {
        // A partner list of the module's own takes the page as parsed here; another is asked
        // through its interface.
        if (partners && oxa::Failed(partners->QueryInterface(IPartnerPageCheck::Iid, m_partnerCheck.ReceiveObject()))) {
            // Drops whatever the failed query left in the pointer without releasing it, and leaves
            // it null, which is what IsPartnerPage tests.
            m_partnerCheck.Detach();
        }
        // Moved only now, since the query above still goes through the parameter.
        m_partners = std::move(partners);
        m_publicSuffix = std::move(publicSuffix);
        m_rules = std::move(rules);
    }

    oxa::result_t AnalyzeUrl(const char* url, const char* currentPageUrl, ContentType contentType,
                             RequestType requestType, UrlVerdict* verdict) noexcept override
    {
        // The method is noexcept while the checks inside throw, so the whole body runs within the
        // boundary, which turns an exception into the returned code.
        return oxa::AtBoundary(Tracer(), [&] {
            // currentPageUrl is left out of the check because null is a valid value for it,
            // meaning the same as an empty string.
            oxa::Check(url != nullptr && verdict != nullptr);
            // Without a parent page the URL is judged as its own page: for currentPageUrl "" or
            // null, page equals url and isParentExists is false.
            const bool isParentExists = currentPageUrl != nullptr && *currentPageUrl != '\0';
            const char* page = isParentExists ? currentPageUrl : url;
            // The page is parsed once, for the partner list and for the rule engine.
            const std::string_view pageText = page;
            oxa::network::UrlComponents<char> pageParts;
            oxa::network::ParseUrl(pageText, pageParts);
            // This test comes before the rules, so a request from a partner page gets
            // BelongsToPartnerPage even where a black list rule would match its URL.
            if (IsPartnerPage(pageText, pageParts)) {
                *verdict = UrlVerdict::BelongsToPartnerPage;
                oxa::tracer::Trace(
                    Tracer(), oxa::trace_level::Info, "got verdict for parner page, page=", page, " url=", url,
                    " isParentExists=", isParentExists, " content type=", ContentTypeName(contentType),
                    " requestType=", RequestTypeName(requestType), " verdict=", UrlVerdictName(*verdict));
                return;
            }
            *verdict = CheckUrl(url, pageText, pageParts.host.View(), rules::ContentMaskOf(contentType, requestType));
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "got verdict for url=", url, " currentPageUrl=", page,
                               " isParentExists=", isParentExists, " content type=", ContentTypeName(contentType),
                               " requestType=", RequestTypeName(requestType), " verdict=", UrlVerdictName(*verdict));
        });
    }

private:
    // A failed call throws, so trouble with the partner list ends the analysis with an error and
    // never falls through to the filter rules.
    bool IsPartnerPage(std::string_view page, const oxa::network::UrlComponents<char>& parts) const
    {
        bool isPartner = false;
        if (m_partnerCheck) {
            oxa::CheckResult(m_partnerCheck->IsPartnerPage(page, parts, &isPartner));
        } else {
            // This interface takes only the text of the page, so the parsed parts go unused here
            // and the text is first made into an oxa string.
            oxa::CheckResult(m_partners->IsPartnerSite(oxa::string8_t(page), &isPartner));
        }
        return isPartner;
    }

    UrlVerdict CheckUrl(std::string_view url, std::string_view page, std::string_view pageHost,
                        rules::ContentMask mask) const
    {
        // Fetched anew for each request instead of being kept in the object, and held in a local
        // so that it stays in place until the rule engine returns.
        const auto lists = CurrentRules(*m_rules);
        return rules::CheckUrl(Tracer(), *m_publicSuffix, *lists->urlRules, url, page, pageHost, mask);
    }

    oxa::objptr_t<IPartnerInformation> m_partners;
    // Null when the partner list does not offer this interface; IsPartnerPage then goes through
    // m_partners.
    oxa::objptr_t<IPartnerPageCheck> m_partnerCheck;
    oxa::objptr_t<IDomainPublicSuffix> m_publicSuffix;
    std::shared_ptr<const FilterRules> m_rules;
};

} // namespace

// The arguments after the locator match the parameters of UrlAnalyzer::Initialize, not of its
// constructor, so a change to that list has to be made here too.
oxa::objptr_t<IUrlAnalyzer> CreateUrlAnalyzer(oxa::IServiceLocator* locator,
                                              oxa::objptr_t<IPartnerInformation> partners,
                                              oxa::objptr_t<IDomainPublicSuffix> publicSuffix,
                                              std::shared_ptr<const FilterRules> rules)
{
    return oxa::MakeLocatorObject<IUrlAnalyzer, UrlAnalyzer>(locator, std::move(partners), std::move(publicSuffix),
                                                             std::move(rules));
}

} // namespace wz::anti_banner
