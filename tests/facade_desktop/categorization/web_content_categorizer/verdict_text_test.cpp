// The text forms of the core's verdicts in a trace record, blank for blank, as support staff
// search for them.
#include "facade_desktop/categorization/web_content_categorizer/verdict_text.h"
#include "host/tracer.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"
#include "wz/categorization/categorizer_core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace wz::test {
namespace {

namespace core = categorization::web_content_categorizer;
namespace web = services::categorization::web;

// Sends a text form through the host's tracer and gives back the text of the record it left, so
// that the tests compare what ends up in the trace and not an intermediate string. A text form
// that left no record, or several, yields a marker that none of the expected strings equals. The
// expectations fix the blanks exactly, doubled ones included.
template <class Text>
std::string Traced(Text text)
{
    host::Tracer tracer;
    oxa::tracer::Trace(&tracer, oxa::trace_level::Info, text);
    const auto records = tracer.Records();
    return records.size() == 1 ? records.front().text : "(no single record)";
}

TEST(VerdictText, WritesADefaultVerdictWithTwoEmptyLists)
{
    EXPECT_EQ(Traced(core::VerdictText{web::Verdict{}}),
              " { whitelisted: 0, conclusiveCategories:  [  ] , possibleCategories:  [  ]  } ");
}

TEST(VerdictText, WritesEveryPieceWithItsOwnBlanks)
{
    // The category is unsigned, so 0x80000000 has to come out as 2147483648, and the reason is a
    // signed number, so -1 must not turn into a character.
    const web::Verdict verdict{1, {{0x80000000U, -1}, {7, 1}}, {{9, 1}}};

    // Split by piece: where one ends and the next begins with a blank, two stand side by side.
    EXPECT_EQ(Traced(core::VerdictText{verdict}), " { "
                                                  "whitelisted: 1"
                                                  ", conclusiveCategories: "
                                                  " [ "
                                                  " { category: 2147483648, reason: -1 }"
                                                  " , "
                                                  " { category: 7, reason: 1 }"
                                                  " ] "
                                                  ", possibleCategories: "
                                                  " [ "
                                                  " { category: 9, reason: 1 }"
                                                  " ] "
                                                  " } ");
}

TEST(VerdictText, WritesOneEntryAndOneList)
{
    // An entry alone has a leading blank and no trailing one, while a list has both.
    const web::CategoryEntry entry{4294967295U, 2};
    EXPECT_EQ(Traced(core::CategoryEntryText{entry}), " { category: 4294967295, reason: 2 }");
    const oxa::types::vector_t<web::CategoryEntry> list{{1, 0}};
    EXPECT_EQ(Traced(core::CategoryListText{list}), " [  { category: 1, reason: 0 } ] ");
}

} // namespace
} // namespace wz::test
