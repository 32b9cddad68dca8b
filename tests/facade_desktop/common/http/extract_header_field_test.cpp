/*
 * Checks the three outcomes of ExtractHeaderField: a value, an empty string for a missing field,
 * and an exception for other failures. Each test ends by checking that the header's reference
 * count is back at zero.
 */
#include "facade_desktop/common/http/extract_header_field.h"
#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/fake_request_header.h"

#include <gtest/gtest.h>

namespace {

using traffic_processing::protocollers::http::IMessageHeader;
using wz::helpers::ExtractHeaderField;
using wz::test::FakeRequestHeader;

// Wraps a header that lives on the test's stack in the counted pointer that the function takes.
oxa::objptr_t<IMessageHeader> Held(FakeRequestHeader& header)
{
    return oxa::objptr_t<IMessageHeader>(&header);
}

TEST(ExtractHeaderField, GivesTheValueAndReleasesTheHeader)
{
    FakeRequestHeader header;
    header.fields["Referer"] = "http://example.com/";
    EXPECT_EQ(ExtractHeaderField("Referer", Held(header)), "http://example.com/");
    EXPECT_EQ(header.References(), 0U);
}

TEST(ExtractHeaderField, GivesAnEmptyValueForAnAbsentField)
{
    FakeRequestHeader header;
    // With no fields set, the fake answers NotFound, the one failure that is turned into an empty
    // value.
    EXPECT_EQ(ExtractHeaderField("Referer", Held(header)), "");
    EXPECT_EQ(header.References(), 0U);
}

TEST(ExtractHeaderField, ThrowsOnAnyOtherFailure)
{
    FakeRequestHeader header;
    // Set in place of a lookup, so the failure cannot be mistaken for a missing field.
    header.fieldFailure = oxa::result::OutOfMemory;
    EXPECT_THROW(ExtractHeaderField("Referer", Held(header)), oxa::CheckFailedException);
    EXPECT_EQ(header.References(), 0U);
}

} // namespace
