// The frame of the settings converters: flag words, the boundary of a conversion slot, and lists
// in both directions on the host's drovan heap, which can refuse a request.
#include "drovan/list.h"
#include "drovan/settings.h"
#include "drovan/types.h"
#include "drovan_test_host.h"
#include "host/core_services.h"
#include "internal/helpers/drovan/drovan_strings.h"
#include "internal/helpers/drovan/settings_conversion.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests {
namespace {

using ::drovan::cDrList;
using ::drovan::cDrUrlMatchingRule;
using helpers::drovan::AppendFromDrovanList;
using helpers::drovan::AppendToDrovanList;
using helpers::drovan::AssignFromDrovanList;
using helpers::drovan::AssignToDrovanList;
using helpers::drovan::FromDrovanFlag;
using helpers::drovan::RunConversion;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Site = std::pair<std::u16string, bool>;
using Rules = cDrList<cDrUrlMatchingRule>;
using SettingsConversionTest = DrovanTest;

// A site's rule, as a converter fills a default element.
void FillRule(cDrUrlMatchingRule& rule, const Site& site)
{
    rule.mask = helpers::drovan::ToDrovanString(oxa::string16_t(std::u16string_view(site.first)));
    rule.flag = site.second ? ::drovan::FlagSet : 0;
}

Site SiteOf(const cDrUrlMatchingRule& rule)
{
    return {std::u16string(rule.mask.View()), FromDrovanFlag(rule.flag)};
}

std::vector<Site> SitesIn(const Rules& rules)
{
    std::vector<Site> sites;
    for (const cDrUrlMatchingRule& rule : rules) {
        sites.push_back(SiteOf(rule));
    }
    return sites;
}

TEST(DrovanFlag, IsTrueForOneAlone)
{
    EXPECT_FALSE(FromDrovanFlag(0));
    EXPECT_TRUE(FromDrovanFlag(1));
    EXPECT_FALSE(FromDrovanFlag(2));
    EXPECT_FALSE(FromDrovanFlag(0xFFFFFFFF));
}

class ConversionSlot : public ::testing::Test
{
protected:
    oxa::result_t Convert(const int* source, int* target)
    {
        return RunConversion(&m_host.tracer, source, target, [](const int& from, int& to) {
            if (from < 0) {
                throw std::length_error("too long");
            }
            to = from;
        });
    }

    host::CoreServices m_host;
};

TEST_F(ConversionSlot, ConvertsBetweenTwoGivenStructures)
{
    const int source = 7;
    int target = 0;
    EXPECT_EQ(Convert(&source, &target), oxa::result::Ok);
    EXPECT_EQ(target, 7);
    EXPECT_THAT(m_host.tracer.Records(), ::testing::IsEmpty());
}

TEST_F(ConversionSlot, AnswersAndTracesAMissingStructureOrAFailure)
{
    const int source = 7;
    int target = 0;
    EXPECT_EQ(Convert(nullptr, &target), oxa::result::UnknownException);
    EXPECT_EQ(Convert(&source, nullptr), oxa::result::UnknownException);
    const int refused = -1;
    EXPECT_EQ(Convert(&refused, &target), oxa::result::OutOfMemory);

    const auto records = m_host.tracer.Records();
    ASSERT_EQ(records.size(), 3U);
    for (const auto& record : records) {
        EXPECT_EQ(record.level, 300U);
    }
    EXPECT_THAT(records[0].text, HasSubstr("CheckFailedException"));
    EXPECT_EQ(target, 0);
}

TEST_F(SettingsConversionTest, ToDrovanReplacesTheElementsInAnArrayOfExactlyTheirCount)
{
    Rules rules;
    AssignToDrovanList(rules, std::vector<Site>{{u"old.example.com", true}}, FillRule);
    const std::vector<Site> sites{
        {u"example.org", true}, {u"\u043f\u0440\u0438\u043c\u0435\u0440.example", false}, {u"example.net", true}};

    AssignToDrovanList(rules, sites, FillRule);

    EXPECT_EQ(SitesIn(rules), sites);
    EXPECT_EQ(rules.allocatedBytes, 3 * sizeof(cDrUrlMatchingRule));
    AssignToDrovanList(rules, std::vector<Site>{}, FillRule);
    EXPECT_EQ(rules.size(), 0U);
    EXPECT_EQ(rules.data, nullptr) << "no items, no array";
}

TEST_F(SettingsConversionTest, ToDrovanAppendsAfterWhatTheListHolds)
{
    Rules rules;
    AppendToDrovanList(rules, std::vector<Site>{{u"example.com", true}}, FillRule);
    AppendToDrovanList(rules, std::vector<Site>{{u"example.org", false}, {u"example.net", true}}, FillRule);

    EXPECT_THAT(SitesIn(rules),
                ElementsAre(Site{u"example.com", true}, Site{u"example.org", false}, Site{u"example.net", true}));
}

// Which heap request of a conversion of two sites into a list that holds one the heap refuses:
// the new array, or the text of the second new element.
struct Refusal
{
    const char* name;
    std::uint32_t request;
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class RefusedConversion : public SettingsConversionTest, public ::testing::WithParamInterface<Refusal>
{
protected:
    RefusedConversion()
    {
        AssignToDrovanList(m_rules, m_old, FillRule);
    }

    const std::vector<Site> m_old{{u"old.example.com", true}};
    const std::vector<Site> m_new{{u"example.org", true}, {u"example.net", false}};
    Rules m_rules;
};

TEST_P(RefusedConversion, FailsForWantOfMemoryAndLeavesTheReplacedListWhole)
{
    m_drovan.FailHeapRequest(GetParam().request);
    const Failure failure = FailureOf([&] { AssignToDrovanList(m_rules, m_new, FillRule); });

    EXPECT_EQ(failure.code, oxa::result::OutOfMemory);
    EXPECT_EQ(SitesIn(m_rules), m_old);
}

TEST_P(RefusedConversion, FailsForWantOfMemoryRatherThanAppendSome)
{
    m_drovan.FailHeapRequest(GetParam().request);
    const Failure failure = FailureOf([&] { AppendToDrovanList(m_rules, m_new, FillRule); });

    EXPECT_EQ(failure.code, oxa::result::OutOfMemory);
    EXPECT_EQ(SitesIn(m_rules), m_old) << "all or none";
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusedConversion, ::testing::Values(Refusal{"Array", 1}, Refusal{"SecondText", 3}),
                         [](const auto& example) { return std::string(example.param.name); });

TEST_F(SettingsConversionTest, FromDrovanAppendsOrReplacesInOrder)
{
    Rules rules;
    AssignToDrovanList(rules, std::vector<Site>{{u"example.org", true}, {u"example.net", false}}, FillRule);
    oxa::types::vector_t<Site> appended{Site{u"example.com", true}};
    oxa::types::vector_t<Site> replaced{Site{u"example.com", true}};

    AppendFromDrovanList(appended, rules, SiteOf);
    AssignFromDrovanList(replaced, rules, SiteOf);

    EXPECT_THAT(appended,
                ElementsAre(Site{u"example.com", true}, Site{u"example.org", true}, Site{u"example.net", false}));
    EXPECT_THAT(replaced, ElementsAre(Site{u"example.org", true}, Site{u"example.net", false}));
}

} // namespace
} // namespace wz::tests
