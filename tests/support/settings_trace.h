// How a module test checks that a component printed the settings it started with: the one record
// whose text begins with `printed`, at the normal level, followed by the settings as JSON that
// hold `key` (a JSON member name, with its quotes), and no error record anywhere in the host's
// trace. One thread; the tracer must outlive the call.
#pragma once

#include "host/tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace wz::test {

inline void ExpectSettingsPrinted(const host::Tracer& tracer, std::string_view printed, std::string_view key)
{
    constexpr std::uint32_t Info = 700;
    constexpr std::uint32_t Error = 300;
    const auto records = tracer.Records();
    const auto settings = std::find_if(records.begin(), records.end(),
                                       [&](const auto& record) { return record.text.starts_with(printed); });
    ASSERT_NE(settings, records.end()) << printed;
    EXPECT_EQ(settings->level, Info);
    EXPECT_THAT(settings->text.substr(printed.size()), ::testing::StartsWith("{"));
    EXPECT_THAT(settings->text, ::testing::HasSubstr(std::string(key)));
    for (const auto& record : records) {
        EXPECT_NE(record.level, Error) << record.text;
    }
}

} // namespace wz::test
