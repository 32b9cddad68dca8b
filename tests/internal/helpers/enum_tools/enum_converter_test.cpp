/*
 * Checks a converter built from a list of enum and text pairs: an input gives the output of its
 * first pair, and an input that no pair names ends in an exception. Both tests read one
 * function-local static table, which has no pair for Unknown; the failure test depends on that
 * gap.
 */
#include "internal/helpers/enum_tools/enum_converter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Verdict
{
    Clean,
    Malware,
    Phishing,
    Unknown,
};

const wz::helpers::EnumConverter<Verdict, std::string>& VerdictNames()
{
    static const wz::helpers::EnumConverter<Verdict, std::string> Names{
        {Verdict::Clean, "clean"},
        {Verdict::Malware, "malware"},
        {Verdict::Phishing, "phishing"},
        // Only the first pair of an input counts.
        {Verdict::Malware, "second malware"},
    };
    return Names;
}

TEST(EnumConverter, GivesTheOutputOfTheFirstPairForTheInput)
{
    struct Case
    {
        Verdict input;
        const char* output;
    };
    for (const auto& [input, output] :
         {Case{Verdict::Clean, "clean"}, Case{Verdict::Malware, "malware"}, Case{Verdict::Phishing, "phishing"}}) {
        EXPECT_EQ(VerdictNames().Convert(input), output);
    }
}

TEST(EnumConverter, AnInputWithoutAPairIsAnInvalidArgument)
{
    try {
        VerdictNames().Convert(Verdict::Unknown);
        FAIL() << "no exception";
    } catch (const oxa::RuntimeError& error) {
        EXPECT_EQ(error.Description(), u"Invalid argument");
    }
    // With no pairs at all, even the plain value 0 finds no match and throws.
    const wz::helpers::EnumConverter<int, Verdict> empty{};
    EXPECT_THROW(empty.Convert(0), oxa::RuntimeError);
}

} // namespace
