// The numbered prefixes by which the anti-phishing filters' traces are told apart.
#include "facade_desktop/anti_phishing/http/common/filter_tracing.h"
#include "host/core_services.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using wz::anti_phishing::FilterSide;

// The number at the end of a prefix.
std::uint32_t NumberOf(const oxa::string8_t& prefix, const std::string& text)
{
    // The number is whatever follows the text, so "RequestFilter: 7" gives 7. The check for the
    // leading text doesn't stop the helper, and std::stoul throws when no digits follow, which
    // also fails the test.
    const std::string full(prefix.view());
    EXPECT_EQ(full.rfind(text, 0), 0U) << full;
    return static_cast<std::uint32_t>(std::stoul(full.substr(text.size())));
}

// The two sides count apart, each one up from the last.
TEST(FilterTracing, EachSideNumbersItsFiltersInTurn)
{
    // The first numbers are read rather than assumed, because the counts may already have moved in
    // this process. The later checks compare against them.
    const std::uint32_t request = NumberOf(wz::anti_phishing::NextFilterPrefix(FilterSide::Request), "RequestFilter: ");
    const std::uint32_t response =
        NumberOf(wz::anti_phishing::NextFilterPrefix(FilterSide::Response), "ResponseFilter: ");
    EXPECT_EQ(NumberOf(wz::anti_phishing::NextFilterPrefix(FilterSide::Request), "RequestFilter: "), request + 1);
    EXPECT_EQ(NumberOf(wz::anti_phishing::NextFilterPrefix(FilterSide::Request), "RequestFilter: "), request + 2);
    // Two request numbers were taken in between, and the response count still moves by one, so the
    // sides share no counter.
    EXPECT_EQ(NumberOf(wz::anti_phishing::NextFilterPrefix(FilterSide::Response), "ResponseFilter: "), response + 1);
}

TEST(FilterTracing, AFiltersLocatorPrefixesEveryRecordOfItsTracer)
{
    wz::host::CoreServices core;
    // Reading a prefix uses up a number, so the locator made below gets the one after it.
    const std::uint32_t next =
        NumberOf(wz::anti_phishing::NextFilterPrefix(FilterSide::Response), "ResponseFilter: ") + 1;
    {
        // The inner scope gives back the locator and tracer while the core services they were made
        // from still stand.
        const auto locator = wz::anti_phishing::CreateFilterLocator(&core.locator, FilterSide::Response);
        const auto tracer = oxa::GetInterface<oxa::ITracer>(locator.Get());
        oxa::tracer::Trace(tracer.Get(), oxa::trace_level::Info, "filter is created");
        oxa::tracer::Trace(tracer.Get(), oxa::trace_level::Info, "filter is destroyed");
    }
    const auto records = core.tracer.Records();
    ASSERT_EQ(records.size(), 2U);
    // With 4 read above, the records start with "ResponseFilter: 5" and a tab.
    const std::string prefix = "ResponseFilter: " + std::to_string(next) + "\t";
    EXPECT_EQ(records[0].text, prefix + "filter is created");
    EXPECT_EQ(records[1].text, prefix + "filter is destroyed");
}

} // namespace
