#include "services/anti_banner/rules_provider/rules/css_rule_storage.h"

#include <cstddef>
#include <utility>

namespace wz::anti_banner::rule_processing {
namespace {

// Include lists this long stay out of the per-domain maps, which would hold the selector once for
// every domain; a few such rules are cheaper to scan on each page.
constexpr std::size_t MaxIndexedDomains = 40;

enum class Placement
{
    // No domains: every page where common selectors apply.
    Common,
    // Only include domains, few enough to file the rule under each.
    PerDomain,
    // Excludes, or a long include list: matched against each page's hints.
    Complex,
};

Placement PlacementOf(const DomainRestriction& domains) noexcept
{
    if (domains.include.empty() && domains.exclude.empty()) {
        return Placement::Common;
    }
    if (domains.exclude.empty() && domains.include.size() < MaxIndexedDomains) {
        return Placement::PerDomain;
    }
    return Placement::Complex;
}

using DomainMap = std::map<std::string, std::vector<std::string>, std::less<>>;

void FileUnderEachDomain(DomainMap& map, std::vector<std::string>& domains, const std::string& selector)
{
    for (std::string& domain : domains) {
        map[std::move(domain)].push_back(selector);
    }
}

template <class Visit>
void ForEachUnderHints(const DomainMap& map, const SearchHints& hints, Visit visit)
{
    for (const std::string_view hint : hints) {
        if (const auto found = map.find(hint); found != map.end()) {
            for (const std::string& selector : found->second) {
                visit(selector);
            }
        }
    }
}

} // namespace

std::vector<std::string> CssRuleStorage::GetCommonSelectors() const
{
    return {m_plainCommonSelectors.begin(), m_plainCommonSelectors.end()};
}

void CssRuleStorage::CollectSelectors(const SearchHints& hints, bool useCommonSelectors, SelectorSet& selectors) const
{
    if (useCommonSelectors) {
        selectors.insert(m_exceptedCommonSelectors.begin(), m_exceptedCommonSelectors.end());
    }
    ForEachUnderHints(m_domainSelectors, hints, [&](const std::string& selector) { selectors.insert(selector); });
    for (const ComplexRule& rule : m_complexSelectors) {
        // A rule that only excludes is a generic one: it goes where common selectors go.
        const bool applies = useCommonSelectors || !rule.domains.include.empty();
        if (applies && MatchesDomainRestriction(rule.domains, hints)) {
            selectors.insert(rule.selector);
        }
    }
}

void CssRuleStorage::RemoveExceptions(const SearchHints& hints, SelectorSet& selectors) const
{
    for (const std::string& selector : m_genericExceptions) {
        selectors.erase(selector);
    }
    ForEachUnderHints(m_domainExceptions, hints, [&](const std::string& selector) { selectors.erase(selector); });
    for (const ComplexRule& rule : m_complexExceptions) {
        if (MatchesDomainRestriction(rule.domains, hints)) {
            selectors.erase(rule.selector);
        }
    }
}

CssRuleStorageWriter::CssRuleStorageWriter(std::shared_ptr<CssRuleStorage> storage) noexcept
    : m_storage(std::move(storage))
{}

void CssRuleStorageWriter::AddRule(std::string selector, DomainRestriction domains)
{
    CssRuleStorage& storage = *m_storage;
    switch (PlacementOf(domains)) {
    case Placement::Common:
        if (storage.m_exceptedSelectors.contains(selector)) {
            storage.m_exceptedCommonSelectors.insert(std::move(selector));
        } else {
            storage.m_plainCommonSelectors.insert(std::move(selector));
        }
        return;
    case Placement::PerDomain:
        FileUnderEachDomain(storage.m_domainSelectors, domains.include, selector);
        return;
    case Placement::Complex:
        storage.m_complexSelectors.push_back({std::move(domains), std::move(selector)});
        return;
    }
}

void CssRuleStorageWriter::AddException(std::string selector, DomainRestriction domains)
{
    CssRuleStorage& storage = *m_storage;
    // An exception anywhere takes its selector out of the list that every page gets, whether the
    // rule came before it or comes later.
    storage.m_exceptedSelectors.insert(selector);
    if (auto common = storage.m_plainCommonSelectors.find(selector); common != storage.m_plainCommonSelectors.end()) {
        storage.m_exceptedCommonSelectors.insert(storage.m_plainCommonSelectors.extract(common));
    }
    switch (PlacementOf(domains)) {
    case Placement::Common:
        storage.m_genericExceptions.push_back(std::move(selector));
        return;
    case Placement::PerDomain:
        FileUnderEachDomain(storage.m_domainExceptions, domains.include, selector);
        return;
    case Placement::Complex:
        storage.m_complexExceptions.push_back({std::move(domains), std::move(selector)});
        return;
    }
}

} // namespace wz::anti_banner::rule_processing
