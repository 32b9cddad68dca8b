// The text form of anti-banner verdicts in trace records.
#include "facade_desktop/anti_banner/facade/verdict_text.h"
#include "filter_test_host.h"
#include "host/tracer.h"
#include "internal/oxa/record_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace wz::tests::anti_banner {
namespace {

using wz::anti_banner_facade::VerdictText;

// Traces one verdict per table row into a tracer of its own and compares the whole record, level
// and prefix included. The rows give source and reason as plain numbers, so they can hold values
// that the enums have no name for.
struct TextCase
{
    std::uint32_t source;
    std::uint32_t reason;
    const char* text;
};

// GoogleTest finds this by its name and prints a failing row as its expected text, not as raw
// bytes.
void PrintTo(const TextCase& text, std::ostream* out)
{
    *out << text.text;
}

class VerdictTexts : public ::testing::TestWithParam<TextCase>
{};

TEST_P(VerdictTexts, NameSourceAndReasonOrTheirNumbers)
{
    host::Tracer tracer;
    const Verdict verdict{static_cast<VerdictSource>(GetParam().source), static_cast<VerdictReason>(GetParam().reason)};

    // The wrapper goes to the tracer unformatted, so the test covers the way the text is built
    // inside a record.
    oxa::tracer::Trace(&tracer, 700, "verdict = ", VerdictText{verdict});

    // ElementsAre also demands that there is exactly one record.
    EXPECT_THAT(tracer.Records(),
                ::testing::ElementsAre(host::TraceRecord{700, std::string("verdict = ") + GetParam().text}));
}

// Sources 0 to 2 and reasons 0 to 5 have names; beyond them the number is printed, for either half
// alone or for both. The largest value shows that it is printed unsigned, as 4294967295 and not as
// -1.
INSTANTIATE_TEST_SUITE_P(Verdicts, VerdictTexts,
                         ::testing::Values(TextCase{0, 0, "{source: Undefined, reason: Undefined}"},
                                           TextCase{1, 1, "{source: UserLists, reason: WhiteDomain}"},
                                           TextCase{2, 2, "{source: DataBase, reason: WhiteWebPage}"},
                                           TextCase{2, 3, "{source: DataBase, reason: PartnerWebPage}"},
                                           TextCase{1, 4, "{source: UserLists, reason: WhiteRequestUrl}"},
                                           TextCase{2, 5, "{source: DataBase, reason: BlackRequestUrl}"},
                                           TextCase{7, 5, "{source: <unknown> - 7, reason: BlackRequestUrl}"},
                                           TextCase{1, 6, "{source: UserLists, reason: <unknown> - 6}"},
                                           TextCase{3, 4294967295U,
                                                    "{source: <unknown> - 3, reason: <unknown> - 4294967295}"}));

} // namespace
} // namespace wz::tests::anti_banner
