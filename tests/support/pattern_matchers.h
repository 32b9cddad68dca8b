// Regular-expression matchers with one syntax on every system (ECMAScript, as std::regex reads
// it): GoogleTest's own take POSIX extended expressions on POSIX systems and only a small subset of
// them elsewhere.
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace wz::test {

// The whole text matches `pattern`.
MATCHER_P(MatchesPattern, pattern, std::string(negation ? "does not match " : "matches ") + std::string(pattern))
{
    return std::regex_match(std::string(arg), std::regex(std::string(pattern)));
}

// Some part of the text matches `pattern`.
MATCHER_P(ContainsPattern, pattern,
          std::string(negation ? "contains no match of " : "contains a match of ") + std::string(pattern))
{
    return std::regex_search(std::string(arg), std::regex(std::string(pattern)));
}

} // namespace wz::test
