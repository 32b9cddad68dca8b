// What the request path hands the rule engine as a request's content type, and what it makes of
// the rule engine's answer.
#include "facade_desktop/anti_banner/blocker/verdict_mapping.h"
#include "facade_desktop/anti_banner/facade/verdict_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>

namespace wz::anti_banner {
namespace {

using anti_banner_facade::Verdict;
using anti_banner_facade::VerdictReason;
using anti_banner_facade::VerdictSource;

// Checks two mappings that stand between the request path and the rule engine, with tables of
// values in and out. ContentTypeOf reads the text of a content type, and VerdictOf turns the
// engine's number into a source and a reason. Both are plain functions, so no host is set up, and
// unknown input has to end in Unknown or Undefined, not in an error.
class ContentTypes : public ::testing::TestWithParam<std::tuple<const char*, ContentType>>
{};

TEST_P(ContentTypes, ComeFromTheValueAsItStands)
{
    const auto& [value, expected] = GetParam();
    EXPECT_EQ(ContentTypeOf(oxa::string8_t(value)), expected) << '"' << value << '"';
}

// The comparison is case-sensitive and takes the text unparsed. For images the start is enough, so
// "image/" with nothing after it counts, but "text/css; charset=utf-8" is not cut at the semicolon
// and stays Unknown.
INSTANTIATE_TEST_SUITE_P(
    Values, ContentTypes,
    ::testing::Values(std::tuple{"", ContentType::Unknown}, std::tuple{"image/png", ContentType::Image},
                      std::tuple{"IMAGE/PNG", ContentType::Unknown}, std::tuple{"image/", ContentType::Image},
                      std::tuple{"video/mp4", ContentType::Media}, std::tuple{"audio/mpeg", ContentType::Media},
                      std::tuple{"text/css", ContentType::Stylesheet},
                      std::tuple{"text/css; charset=utf-8", ContentType::Unknown},
                      std::tuple{"text/javascript", ContentType::Script},
                      std::tuple{"application/javascript", ContentType::Unknown},
                      std::tuple{"application/x-font-woff", ContentType::Font},
                      std::tuple{"font/x-font-ttf", ContentType::Font}, std::tuple{"text/html", ContentType::Unknown}));

// The engine's answer is kept as a plain number, so that the table can also hold values for which
// the mapping has no verdict.
class RuleVerdicts : public ::testing::TestWithParam<std::tuple<std::uint32_t, VerdictSource, VerdictReason>>
{};

TEST_P(RuleVerdicts, BecomeTheVerdictsOfTheFilterLists)
{
    const auto& [engine, source, reason] = GetParam();
    const Verdict verdict = VerdictOf(static_cast<UrlVerdict>(engine));
    EXPECT_EQ(verdict.source, source) << engine;
    // The number and the name of the reason go into the message, since the enums would not be
    // readable there.
    EXPECT_EQ(verdict.reason, reason) << engine << " gives " << ReasonName(verdict.reason);
}

// The numbers 2 to 5 give verdicts from the lists; 1 gives none. 0 and 6 lie just outside that
// range on either side and must fall back to Undefined as well.
INSTANTIATE_TEST_SUITE_P(Values, RuleVerdicts,
                         ::testing::Values(std::tuple{1U, VerdictSource::Undefined, VerdictReason::Undefined},
                                           std::tuple{2U, VerdictSource::DataBase, VerdictReason::BlackRequestUrl},
                                           std::tuple{3U, VerdictSource::DataBase, VerdictReason::WhiteRequestUrl},
                                           std::tuple{4U, VerdictSource::DataBase, VerdictReason::WhiteWebPage},
                                           std::tuple{5U, VerdictSource::DataBase, VerdictReason::PartnerWebPage},
                                           std::tuple{0U, VerdictSource::Undefined, VerdictReason::Undefined},
                                           std::tuple{6U, VerdictSource::Undefined, VerdictReason::Undefined}));

} // namespace
} // namespace wz::anti_banner
