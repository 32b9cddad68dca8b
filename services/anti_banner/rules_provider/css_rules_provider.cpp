/*
 * Answers which element-hiding selectors a page gets and whether the common ones apply to it too.
 * A query takes one snapshot of the rules, classifies the page by the partner list and the URL
 * rules' exceptions, and then, unless the page is to get no selectors, collects them and takes out
 * the excepted ones. Initialize has to run before the first query, as the constructor sets none of
 * the members that queries use. It also subscribes a handler to the shared translator, which the
 * destructor withdraws again.
 */
#include "services/anti_banner/rules_provider/css_rules_provider.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "services/anti_banner/rules_provider/rules/content_filter.h"
#include "services/anti_banner/rules_provider/rules/search_context.h"
#include "services/anti_banner/rules_provider/rules/url_rule_checker.h"

#include <optional>
#include <string_view>

namespace wz::anti_banner {
namespace {

namespace rules = rule_processing;

// What a page gets of the element-hiding rules.
enum class PageKind
{
    Ordinary = 1,
    // A "generichide" exception: no common selectors.
    GenericHidePage = 2,
    // A partner site, or a "document" or "elemhide" exception: no selectors at all.
    WhitePage = 3,
};

constexpr rules::ContentMask WhitePageExceptions = rules::Document | rules::ElementHide;
constexpr rules::ContentMask GenericHideExceptions = rules::GenericHide;

void CopySelectors(const rules::SelectorSet& from, Selectors& to)
{
    to.clear();
    to.reserve(static_cast<Selectors::size_type>(from.size()));
    for (const auto& selector : from) {
        to.push_back(oxa::string8_t(selector));
    }
}

class CssRulesProvider : public ICssRulesProvider,
                         public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ICssRulesProvider>;

    explicit CssRulesProvider(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // The translator keeps a bare pointer to the handler, so it must be withdrawn here, before the
    // members go. Unsubscribing takes the translator's lock and so waits for a notice running on
    // another thread.
    ~CssRulesProvider()
    {
        if (m_updateHandler) {
            m_updateNotifier->UnsubscribeCssUpdated(&*m_updateHandler);
        }
    }

    void Initialize(oxa::objptr_t<IPartnerInformation> partners, std::shared_ptr<const FilterRules> rules,
                    std::shared_ptr<CssRulesUpdatedEventTranslator> updateNotifier,
                    oxa::objptr_t<ICssRulesEvents> client)
    {
        m_partners = std::move(partners);
        m_updateNotifier = std::move(updateNotifier);
        // `rules` is copied here and moved from only on the next line; the other way round the
        // handler would hold a null pointer.
        m_updateHandler.emplace(oxa::objptr_t<oxa::ITracer>(Tracer()), std::move(client), rules);
        m_rules = std::move(rules);
        // Last, because a notice may arrive from another thread as soon as the handler is known,
        // and the handler must be complete by then.
        m_updateNotifier->SubscribeCssUpdated(&*m_updateHandler);
    }

    oxa::result_t GetCommonSelectors(Selectors* selectors) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(selectors != nullptr);
            // Throws without rules in force, before the caller's list is cleared, so that list
            // then keeps its contents.
            const auto lists = CurrentRules(*m_rules);
            const std::vector<std::string> common = lists->cssRules->GetCommonSelectors();
            selectors->clear();
            selectors->reserve(static_cast<Selectors::size_type>(common.size()));
            for (const auto& selector : common) {
                selectors->push_back(oxa::string8_t(selector));
            }
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                               " common selectors count: ", static_cast<std::uint64_t>(selectors->size()));
        });
    }

    oxa::result_t GetSelectors(const char* url, Selectors* selectors, bool* useCommonSelectors) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(url != nullptr && selectors != nullptr && useCommonSelectors != nullptr);
            // Held to the end of the call, so the page test and the selector lookup see the same
            // load even when a commit falls between them.
            const auto lists = CurrentRules(*m_rules);
            const PageKind kind = CheckPage(*lists, url);
            if (kind == PageKind::WhitePage) {
                *useCommonSelectors = false;
                selectors->clear();
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, " no selectors got for whitepage url=", url,
                                   " selectors count=", static_cast<std::uint64_t>(selectors->size()),
                                   " use common selectors=", *useCommonSelectors);
                return;
            }
            *useCommonSelectors = kind == PageKind::Ordinary;
            // The page's own selectors are looked up on the URL as given, port and user part included.
            const std::string_view page(url);
            const rules::SearchHints hints = rules::BuildSearchHints(page);
            rules::SelectorSet found;
            lists->cssRules->CollectSelectors(hints, *useCommonSelectors, found);
            // Has to follow the collecting: it takes selectors out of `found`, which is empty
            // until then.
            lists->cssRules->RemoveExceptions(hints, found);
            CopySelectors(found, *selectors);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, " got selectors for url=", url,
                               " selectors count=", static_cast<std::uint64_t>(selectors->size()),
                               " use common selectors=", *useCommonSelectors);
        });
    }

private:
    // Page exceptions and partner sites are matched on the URL without user, password, port and
    // fragment.
    PageKind CheckPage(const rules::FilterLists& lists, const char* url) const
    {
        // A page given with port 8080 and fragment "#top" is tested here without either, while
        // GetSelectors still looks its selectors up with both.
        const oxa::string8_t trimmed = oxa::network::TrimUrl(oxa::string8_t(url));
        bool isPartner = false;
        oxa::CheckResult(m_partners->IsPartnerSite(trimmed, &isPartner));
        if (isPartner) {
            return PageKind::WhitePage;
        }
        // A view into `trimmed`, which therefore has to outlive it.
        const std::string_view page = trimmed.view();
        const rules::SearchContext context{rules::BuildSearchHints(page), false};
        // Tested before the weaker exception: a page with both "elemhide" and "generichide" must
        // end as WhitePage, and the other order would give it its own selectors.
        if (rules::IsPageException(Tracer(), *lists.urlRules, page, context, WhitePageExceptions)) {
            return PageKind::WhitePage;
        }
        if (rules::IsPageException(Tracer(), *lists.urlRules, page, context, GenericHideExceptions)) {
            return PageKind::GenericHidePage;
        }
        return PageKind::Ordinary;
    }

    oxa::objptr_t<IPartnerInformation> m_partners;
    std::shared_ptr<const FilterRules> m_rules;
    std::shared_ptr<CssRulesUpdatedEventTranslator> m_updateNotifier;
    // Optional because it can be built only in Initialize; its address is what the translator
    // stores, so it must not be replaced while subscribed.
    std::optional<CssRulesUpdatedEventHandler> m_updateHandler;
};

} // namespace

// A null `client` is accepted: the provider still answers queries, and its handler skips the
// notice.
oxa::objptr_t<ICssRulesProvider> CreateCssRulesProvider(oxa::IServiceLocator* locator,
                                                        oxa::objptr_t<IPartnerInformation> partners,
                                                        std::shared_ptr<const FilterRules> rules,
                                                        std::shared_ptr<CssRulesUpdatedEventTranslator> translator,
                                                        oxa::objptr_t<ICssRulesEvents> client)
{
    return oxa::MakeLocatorObject<ICssRulesProvider, CssRulesProvider>(locator, std::move(partners), std::move(rules),
                                                                       std::move(translator), std::move(client));
}

} // namespace wz::anti_banner
