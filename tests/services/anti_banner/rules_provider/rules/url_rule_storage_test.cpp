/*
 * Checks how URL rules are sorted into sets and found again. Each test adds rules through a
 * writer, seals it, and reads the storage behind it. The seal divides two phases: before it
 * readers find no rules, after it the writer takes none. Pattern rules are looked up by the hash
 * of one gram they contain, or listed as generic when no literal run is long enough, while regular
 * expressions keep their list order and have keys of their own.
 */
#include "internal/oxa/exception.h"
#include "services/anti_banner/rules_provider/rules/url_rule_storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_banner::rule_processing::ContentMask;
using wz::anti_banner::rule_processing::DomainRestriction;
using wz::anti_banner::rule_processing::GramBucket;
using wz::anti_banner::rule_processing::LongGram;
using wz::anti_banner::rule_processing::RuleSet;
using wz::anti_banner::rule_processing::RuleSetKind;
using wz::anti_banner::rule_processing::ShortGram;
using wz::anti_banner::rule_processing::UrlRuleAttributes;
using wz::anti_banner::rule_processing::UrlRuleStorage;
using wz::anti_banner::rule_processing::UrlRuleStorageWriter;

constexpr bool Exception = true;
constexpr bool Blocking = false;

// The gram hash as the index computes it, over the last `gram` bytes of `text`.
std::uint32_t GramHash(std::string_view text, std::uint32_t gram)
{
    std::uint32_t hash = 0;
    for (const char character : text) {
        // Each step shifts by 32 / gram bits, so a byte has left the 32-bit value after `gram`
        // further bytes. With four-byte grams the shift is 8 and "/ads" packs to 0x2F616473; with
        // eight it is 4 and neighbouring bytes overlap. The cast keeps bytes from 0x80 up from
        // being sign-extended over the hash.
        hash = (hash << (32 / gram)) ^ static_cast<unsigned char>(character);
    }
    return hash;
}

UrlRuleAttributes Kinds(ContentMask mask, DomainRestriction domains = {})
{
    return {mask, wz::anti_banner::rule_processing::DestinationType::AllRequests, std::move(domains)};
}

std::vector<std::string> Patterns(const RuleSet& set, std::span<const wz::anti_banner::rule_processing::UrlRule> rules)
{
    std::vector<std::string> patterns;
    for (const auto& rule : rules) {
        patterns.emplace_back(set.Pattern(rule));
    }
    return patterns;
}

std::vector<std::string> BucketPatterns(const RuleSet& set, std::uint32_t gram, std::string_view text)
{
    const GramBucket* bucket = set.Index(gram).Find(GramHash(text, gram));
    // No bucket means that no rule was filed under the gram. The empty list lets a matcher report
    // that as a difference instead of the test reading through null.
    if (bucket == nullptr) {
        return {};
    }
    return Patterns(set, set.Bucket(*bucket));
}

class Filing : public ::testing::Test
{
protected:
    // Declared before the writer, since members are initialized in this order and the writer is
    // built from it.
    std::shared_ptr<UrlRuleStorage> m_storage = std::make_shared<UrlRuleStorage>();
    UrlRuleStorageWriter m_writer{m_storage};

    const RuleSet& Set(RuleSetKind kind) const
    {
        return m_storage->Set(kind);
    }
};

// "ad" is too short for any gram, "adbanner" is exactly one long gram, and the five bytes of
// "/ads/" give a short one, the first of "/ads" and "ads/". In "|ads^x*" the ^ splits the text
// into "ads" and "x", so that rule is generic as well.
TEST_F(Filing, PutsAPatternUnderItsLongestGramOrAmongTheGenericRules)
{
    m_writer.AddPatternRule(Blocking, "*ad*", Kinds(0x0001));
    m_writer.AddPatternRule(Blocking, "*adbanner*", Kinds(0x0001));
    m_writer.AddPatternRule(Blocking, "*/ads/*", Kinds(0x0001));
    m_writer.AddPatternRule(Blocking, "|ads^x*", Kinds(0x0001));
    m_writer.Seal();

    const RuleSet& black = Set(RuleSetKind::BlackList);
    EXPECT_THAT(BucketPatterns(black, LongGram, "adbanner"), ElementsAre("*adbanner*"));
    EXPECT_THAT(BucketPatterns(black, ShortGram, "/ads"), ElementsAre("*/ads/*"));
    EXPECT_THAT(Patterns(black, black.GenericRules()), ElementsAre("*ad*", "|ads^x*"));
    EXPECT_EQ(black.Index(LongGram).Buckets(), 1U);
    EXPECT_EQ(black.Index(ShortGram).Buckets(), 1U);
    EXPECT_EQ(black.Rules().size(), 4U);
}

// The counts depend on the order of the calls, so reordering them changes the buckets.
// "*xabcdefgh*" could go under "xabcdefg" with no rules or "abcdefgh" with two, and takes the
// empty one.
TEST_F(Filing, ChoosesTheFirstGramWithTheFewestRulesFiledBefore)
{
    m_writer.AddPatternRule(Blocking, "*abcdefgh*", Kinds(0x0001));
    m_writer.AddPatternRule(Blocking, "|abcdefghi*", Kinds(0x0008));
    m_writer.AddPatternRule(Blocking, "*abcdefgh^bcdefghi*", Kinds(0x0002));
    m_writer.AddPatternRule(Blocking, "*xabcdefgh*", Kinds(0x0040));
    m_writer.Seal();

    const RuleSet& black = Set(RuleSetKind::BlackList);
    // The first gram of the second rule is taken; its next one is free. The third finds both of
    // its grams taken once and keeps the first; the fourth finds a free first gram.
    EXPECT_THAT(BucketPatterns(black, LongGram, "abcdefgh"), ElementsAre("*abcdefgh*", "*abcdefgh^bcdefghi*"));
    EXPECT_THAT(BucketPatterns(black, LongGram, "bcdefghi"), ElementsAre("|abcdefghi*"));
    EXPECT_THAT(BucketPatterns(black, LongGram, "xabcdefg"), ElementsAre("*xabcdefgh*"));
}

// The mask picks the sets of an exception: 0x1001 puts it in both, 0x8000 in the page exceptions
// only and 0x0008 in the white list only. A blocking rule goes to the black list even with 0x1000
// among its kinds.
TEST_F(Filing, FilesAnExceptionByItsKindsAndABlockingRuleInTheBlackList)
{
    m_writer.AddPatternRule(Exception, "|a.example^*", Kinds(0x1001, {{"a.example"}, {}}));
    m_writer.AddPatternRule(Exception, "|b.example^*", Kinds(0x8000));
    m_writer.AddPatternRule(Exception, "|c.example^*", Kinds(0x0008));
    m_writer.AddPatternRule(Blocking, "|d.example^*", Kinds(0x1008));
    m_writer.Seal();

    const auto& page = Set(RuleSetKind::PageExceptions);
    const auto& white = Set(RuleSetKind::WhiteList);
    EXPECT_THAT(Patterns(page, page.Rules()), ::testing::UnorderedElementsAre("|a.example^*", "|b.example^*"));
    EXPECT_THAT(Patterns(white, white.Rules()), ::testing::UnorderedElementsAre("|a.example^*", "|c.example^*"));
    EXPECT_THAT(Patterns(Set(RuleSetKind::BlackList), Set(RuleSetKind::BlackList).Rules()),
                ElementsAre("|d.example^*"));

    // Both copies of the rule in two sets share one restriction.
    const GramBucket* inPage = page.Index(LongGram).Find(GramHash("a.exampl", LongGram));
    const GramBucket* inWhite = white.Index(LongGram).Find(GramHash("a.exampl", LongGram));
    ASSERT_NE(inPage, nullptr);
    ASSERT_NE(inWhite, nullptr);
    const auto* restriction = page.Bucket(*inPage)[0].restriction;
    ASSERT_NE(restriction, nullptr);
    // Compares the pointers, not the contents: two equal copies would fail here.
    EXPECT_EQ(white.Bucket(*inWhite)[0].restriction, restriction);
    EXPECT_THAT(restriction->domains.include, ElementsAre("a.example"));
    EXPECT_EQ(restriction->includeHashes.size(), 1U);
}

// The key is the first four-byte gram of the literal, in lower case: "AdServer" gives "adse".
// Escaped punctuation counts as itself, so the fourth expression gives ".com", and the optional b
// in "ab?cdef" is left out, which leaves "cdef".
TEST_F(Filing, KeepsRegularExpressionsInListOrderWithTheLiteralTheyRequire)
{
    const auto add = [&](const char* expression) {
        m_writer.AddRegexRule(Blocking, std::make_shared<boost::regex>(expression, boost::regex::icase), Kinds(0x0001));
    };
    add("AdServer[0-9]+/");
    add("(ads|banners)/");
    add("x*y");
    add("\\.com\\/ad\\.");
    add("ab?cdef");
    add("\\x41dsxyz");
    m_writer.Seal();

    const RuleSet& black = Set(RuleSetKind::BlackList);
    ASSERT_EQ(black.RegexRules().size(), 6U);
    std::vector<bool> hasKey;
    for (std::size_t index = 0; index < black.RegexRules().size(); ++index) {
        hasKey.push_back(black.HasRegexKey(index));
    }
    // An alternative, a run shorter than four bytes, and an escape not understood give none.
    EXPECT_THAT(hasKey, ElementsAre(true, false, false, true, true, false));
    const GramBucket* adse = black.FindRegexKey(GramHash("adse", ShortGram));
    ASSERT_NE(adse, nullptr);
    EXPECT_THAT(black.RegexKeyRules(*adse), ElementsAre(0U));
    const GramBucket* com = black.FindRegexKey(GramHash(".com", ShortGram));
    ASSERT_NE(com, nullptr);
    EXPECT_THAT(black.RegexKeyRules(*com), ElementsAre(3U));
    const GramBucket* cdef = black.FindRegexKey(GramHash("cdef", ShortGram));
    ASSERT_NE(cdef, nullptr);
    EXPECT_THAT(black.RegexKeyRules(*cdef), ElementsAre(4U));
}

// Seal both publishes and closes: the rule added before it appears to readers only then, and a
// later add or a second Seal throws.
TEST(UnsealedStorage, HoldsNoRuleForItsReadersAndTakesNoneOnceSealed)
{
    const auto storage = std::make_shared<UrlRuleStorage>();
    UrlRuleStorageWriter writer(storage);
    writer.AddPatternRule(Blocking, "*adbanner*", Kinds(0x0001));
    EXPECT_THAT(storage->Set(RuleSetKind::BlackList).Rules(), IsEmpty());
    writer.Seal();
    EXPECT_EQ(storage->Set(RuleSetKind::BlackList).Rules().size(), 1U);
    EXPECT_THROW(writer.AddPatternRule(Blocking, "*ad*", Kinds(0x0001)), oxa::CheckFailedException);
    EXPECT_THROW(writer.Seal(), oxa::CheckFailedException);
}

} // namespace
