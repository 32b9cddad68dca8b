// The element-hiding rules of one load of the filter lists: the selectors that the browser
// extension hides, by the sites they apply to, and their exceptions. Filled through the writer by
// the loading thread alone, then only read, by any number of threads at once.
//
// Selectors that no exception names are "plain common" selectors: they are handed out once for
// every page where common selectors apply, and never recomputed per page.
#pragma once

#include "services/anti_banner/rules_provider/rules/domain_restriction.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wz::anti_banner::rule_processing {

using SelectorSet = std::set<std::string>;

class CssRuleStorage
{
public:
    // The plain common selectors, ascending.
    std::vector<std::string> GetCommonSelectors() const;

    // Adds to `selectors` what applies on the page of `hints`: the excepted common selectors when
    // `useCommonSelectors`, the page's domain selectors, and the complex selectors whose domains
    // match (those without include domains only when `useCommonSelectors`).
    void CollectSelectors(const SearchHints& hints, bool useCommonSelectors, SelectorSet& selectors) const;

    // Takes from `selectors` every generic exception and the page's domain and complex exceptions.
    void RemoveExceptions(const SearchHints& hints, SelectorSet& selectors) const;

private:
    friend class CssRuleStorageWriter;

    struct ComplexRule
    {
        DomainRestriction domains;
        std::string selector;
    };

    SelectorSet m_exceptedSelectors;
    SelectorSet m_plainCommonSelectors;
    SelectorSet m_exceptedCommonSelectors;
    std::vector<std::string> m_genericExceptions;
    std::map<std::string, std::vector<std::string>, std::less<>> m_domainExceptions;
    std::map<std::string, std::vector<std::string>, std::less<>> m_domainSelectors;
    std::vector<ComplexRule> m_complexExceptions;
    std::vector<ComplexRule> m_complexSelectors;
};

class CssRuleStorageWriter
{
public:
    explicit CssRuleStorageWriter(std::shared_ptr<CssRuleStorage> storage) noexcept;

    void AddRule(std::string selector, DomainRestriction domains);
    void AddException(std::string selector, DomainRestriction domains);

private:
    std::shared_ptr<CssRuleStorage> m_storage;
};

} // namespace wz::anti_banner::rule_processing
