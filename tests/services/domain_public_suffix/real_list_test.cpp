// The host's storage with the real public-suffix list, against the answers that the list's own
// package expects (its examples/test_psl.txt). Three groups of those answers rightly differ here:
// a public suffix gives itself where the file expects null, the answer keeps the letters of the
// host where the file expects lower case, and a leading dot is no error: the answer is that of
// the name without it, or the name itself.
#include "host/folder_data_storage.h"
#include "suffix_test_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using wz::tests::SuffixHost;

constexpr char LeadingDot = '.';
constexpr std::string_view CallStart = "checkPublicSuffix(";
constexpr std::string_view CallEnd = ");";
constexpr std::string_view ArgumentSeparator = ", ";
constexpr std::string_view Null = "null";
constexpr char Quote = '\'';

struct Example
{
    std::string host;
    std::optional<std::string> expected;
};

std::string Lower(std::string text)
{
    for (char& letter : text) {
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    }
    return text;
}

// One argument at the start of `rest`, null or a text in single quotes, which it then drops from
// `rest`; false when `rest` starts with neither.
bool TakeArgument(std::string_view& rest, std::optional<std::string>& argument)
{
    if (rest.starts_with(Null)) {
        argument.reset();
        rest.remove_prefix(Null.size());
        return true;
    }
    if (!rest.starts_with(Quote)) {
        return false;
    }
    const auto close = rest.find(Quote, 1);
    if (close == std::string_view::npos) {
        return false;
    }
    argument = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    return true;
}

// The two arguments of a line "checkPublicSuffix(A, B);", each null or a quoted text.
bool ParseCheck(std::string_view line, std::optional<std::string>& host, std::optional<std::string>& expected)
{
    if (!line.starts_with(CallStart) || !line.ends_with(CallEnd)) {
        return false;
    }
    std::string_view rest = line.substr(CallStart.size(), line.size() - CallStart.size() - CallEnd.size());
    if (!TakeArgument(rest, host) || !rest.starts_with(ArgumentSeparator)) {
        return false;
    }
    rest.remove_prefix(ArgumentSeparator.size());
    return TakeArgument(rest, expected) && rest.empty();
}

// The checkPublicSuffix lines of the file, but the one with no host at all. A line of another
// shape fails the test, so that a change of the file's form is not read as fewer cases.
std::vector<Example> ReadExamples(const std::string& path)
{
    std::ifstream file(path);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::vector<Example> examples;
    for (std::string text; std::getline(file, text);) {
        if (!text.starts_with(CallStart)) {
            continue;
        }
        std::optional<std::string> host;
        std::optional<std::string> expected;
        if (!ParseCheck(text, host, expected)) {
            ADD_FAILURE() << "not understood: " << text;
            continue;
        }
        if (host) {
            examples.push_back({*host, expected});
        }
    }
    return examples;
}

// What this service answers for `example`, from what the file expects of it and of the other
// hosts.
std::string Answer(const Example& example, const std::map<std::string, std::optional<std::string>>& expected)
{
    const std::string& host = example.host;
    if (host.starts_with(LeadingDot)) {
        const auto bare = expected.find(host.substr(1));
        if (bare != expected.end() && bare->second) {
            return Answer({bare->first, bare->second}, expected);
        }
        return host;
    }
    if (!example.expected) {
        return host;
    }
    const std::size_t length = example.expected->size();
    EXPECT_GE(host.size(), length) << host;
    const std::string tail = host.substr(host.size() - length);
    EXPECT_EQ(Lower(tail), *example.expected) << "the expected domain ends " << host;
    return tail;
}

class RealList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto storage = wz::host::CreateFolderDataStorage(WZ_HOST_STORAGE_DIR);
        ASSERT_EQ(m_host.state->SetStorage(storage.Get()), oxa::result::Ok);
        m_host.core.tracer.TraceUpTo(0);
    }

    SuffixHost m_host;
};

TEST_F(RealList, GivesThePrimaryDomainsThatTheListsPackageExpects)
{
    // The examples come with the list's package, as a document, and some systems leave documents
    // out.
    const std::string path = WZ_PUBLIC_SUFFIX_EXAMPLES;
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "no examples of the public-suffix list to check against: " << path << " is missing";
    }
    const auto examples = ReadExamples(path);
    ASSERT_FALSE(examples.empty());
    std::map<std::string, std::optional<std::string>> expected;
    for (const auto& [host, primary] : examples) {
        expected.emplace(host, primary);
    }
    for (const auto& example : examples) {
        EXPECT_EQ(m_host.Primary(example.host), Answer(example, expected)) << example.host;
        EXPECT_EQ(m_host.Primary("https://" + example.host + "/index.html"), Answer(example, expected))
            << "in a URL: " << example.host;
    }
}

TEST_F(RealList, TellsPublicSuffixesInTheListsAsciiForm)
{
    const struct
    {
        const char* domain;
        bool isPublicSuffix;
    } cases[] = {
        {"co.uk", true},        {"example.co.uk", false}, {"xn--55qx5d.cn", true}, {"公司.cn", false},
        {"b.c.kobe.jp", false}, {"c.kobe.jp", true},      {"city.kobe.jp", false}, {"CO.UK", false},
    };
    for (const auto& [domain, isPublicSuffix] : cases) {
        EXPECT_EQ(m_host.IsPublicSuffix(domain), isPublicSuffix) << domain;
    }
}

} // namespace
