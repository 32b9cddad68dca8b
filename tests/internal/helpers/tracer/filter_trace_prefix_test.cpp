#include "internal/helpers/tracer/filter_trace_prefix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using wz::helpers::tracer::FilterTracePrefix;

std::string Text(const oxa::string8_t& text)
{
    return std::string(text.view());
}

TEST(FilterTracePrefix, CountsFromOneWithoutPadding)
{
    FilterTracePrefix prefix("RequestFilter: ");
    EXPECT_EQ(Text(prefix.Next()), "RequestFilter: 1");
    EXPECT_EQ(Text(prefix.Next()), "RequestFilter: 2");
    for (int call = 3; call < 10; ++call) {
        prefix.Next();
    }
    EXPECT_EQ(Text(prefix.Next()), "RequestFilter: 10");
}

TEST(FilterTracePrefix, GivesConcurrentCallersDistinctNumbers)
{
    constexpr std::size_t Callers = 8;
    constexpr std::size_t Calls = 500;
    FilterTracePrefix prefix("F");
    std::vector<std::vector<std::string>> taken(Callers);
    {
        std::vector<std::jthread> callers;
        callers.reserve(Callers);
        for (auto& mine : taken) {
            callers.emplace_back([&prefix, &mine] {
                for (std::size_t call = 0; call < Calls; ++call) {
                    mine.push_back(Text(prefix.Next()));
                }
            });
        }
    }
    std::set<std::size_t> numbers;
    for (const auto& mine : taken) {
        for (const std::string& text : mine) {
            ASSERT_EQ(text.front(), 'F');
            numbers.insert(std::stoul(text.substr(1)));
        }
    }
    ASSERT_EQ(numbers.size(), Callers * Calls) << "every number once";
    EXPECT_EQ(*numbers.begin(), 1U);
    EXPECT_EQ(*numbers.rbegin(), Callers * Calls);
}

} // namespace
