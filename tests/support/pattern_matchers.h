// Regular-expression matchers with one syntax on every system (Perl's, as Boost.Regex reads it, which
// the module's own rules use): GoogleTest's own take POSIX extended expressions on POSIX systems and
// only a small subset of them elsewhere.
#pragma once

#include <boost/regex.hpp>
#include <gmock/gmock.h>

#include <string>

namespace wz::test {

// The whole text matches `pattern`.
MATCHER_P(MatchesPattern, pattern, std::string(negation ? "does not match " : "matches ") + std::string(pattern))
{
    return boost::regex_match(std::string(arg), boost::regex(std::string(pattern)));
}

// Some part of the text matches `pattern`.
MATCHER_P(ContainsPattern, pattern,
          std::string(negation ? "contains no match of " : "contains a match of ") + std::string(pattern))
{
    return boost::regex_search(std::string(arg), boost::regex(std::string(pattern)));
}

} // namespace wz::test
