// The sites a rule is limited to, and the page facts a lookup holds them against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wz::anti_banner::rule_processing {

// Domains in the host's normalized form, each list sorted ascending by bytes. A rule with both
// lists empty has no restriction. A rule is domain-specific when `include` is not empty.
struct DomainRestriction
{
    std::vector<std::string> include;
    std::vector<std::string> exclude;
};

// A page's host and every dot-suffix of it, most specific first: "a.b.example", "b.example",
// "example". Views into the URL text they were built from, which must outlive them.
using SearchHints = std::vector<std::string_view>;

// The first hint on the exclude list answers false, the first on the include list true; past the
// last hint a restriction applies exactly when it includes nothing.
bool MatchesDomainRestriction(const DomainRestriction& restriction, const SearchHints& hints) noexcept;

} // namespace wz::anti_banner::rule_processing
