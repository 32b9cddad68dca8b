// The host's categorization and finance engines through the interfaces the module calls, over
// tables of their own, and the tables of host.json that they answer from.
#include "host/categorization_engines.h"
#include "host/host_config.h"
#include "host/service_locator.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/support/pattern_matchers.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/finance_url_categorizer_engine.h"
#include "wz/categorization/web_content_categorizer_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace wz::web_content_categorizer_engine {
// So that failed comparisons show the verdicts; found by argument-dependent lookup.
// NOLINTNEXTLINE(misc-use-internal-linkage)
inline void PrintTo(const CategoryEntry& entry, std::ostream* out)
{
    *out << '{' << entry.category << ", " << static_cast<int>(entry.reason) << '}';
}
// NOLINTNEXTLINE(misc-use-internal-linkage)
inline void PrintTo(const Verdict& verdict, std::ostream* out)
{
    *out << "{whitelisted " << static_cast<int>(verdict.whitelisted) << ", conclusive";
    // A verdict with one category in each list prints as {whitelisted 1, conclusive {99, 0},
    // possible {98, 0}}. The casts to int keep the small integer types from being streamed as
    // characters.
    for (const CategoryEntry& entry : verdict.conclusiveCategories) {
        *out << ' ';
        PrintTo(entry, out);
    }
    *out << ", possible";
    for (const CategoryEntry& entry : verdict.possibleCategories) {
        *out << ' ';
        PrintTo(entry, out);
    }
    *out << '}';
}
} // namespace wz::web_content_categorizer_engine

namespace {

namespace engine = wz::web_content_categorizer_engine;
namespace finance = wz::finance_url_categorizer_engine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::CategorizationEngineCall;
using wz::host::CategorizationEngines;
using wz::host::ContentSessionRequest;
using wz::host::FinanceSiteEntry;
using wz::host::PageWordEntry;
using wz::host::WebCategoryEntry;

// The failing calls must return exactly this code, which shows that the engines pass on what Fail
// was given and do not replace it with a result of their own.
constexpr auto EngineFailure = static_cast<oxa::result_t>(0x8000006AU);
constexpr std::int8_t UrlDatabase = 1;
constexpr std::int8_t Heuristic = 2;
// The same number as UrlDatabase. Here 1 is used under one name in conclusive lists and under the
// other in possible lists, so a reason can only be read together with the list it stands in.
constexpr std::int8_t PossibleHeuristic = 1;

// Builds the expected verdict from plain vectors, because the verdict's own lists are filled by
// append. Leaving out the last argument means that no possible categories are expected.
engine::Verdict VerdictOf(std::uint8_t whitelisted, std::vector<engine::CategoryEntry> conclusive,
                          std::vector<engine::CategoryEntry> possible = {})
{
    engine::Verdict verdict;
    verdict.whitelisted = whitelisted;
    verdict.conclusiveCategories.append(conclusive.begin(), conclusive.end());
    verdict.possibleCategories.append(possible.begin(), possible.end());
    return verdict;
}

// What a verdict holds before the engine replaces it.
engine::Verdict Stale()
{
    // Categories 99 and 98 occur in no table below, and the flag is set, so whatever an engine
    // fails to clear shows up in the comparison.
    return VerdictOf(1, {{99, 0}}, {{98, 0}});
}

CategorizationEngines MakeEngines()
{
    return CategorizationEngines(
        {
            {"shop.example.com", false, {{7, UrlDatabase}}, {{3, PossibleHeuristic}}},
            {"http://www.example.com/kids/", true, {}, {}},
            {"www.example.com", false, {{12, UrlDatabase}}, {}},
        },
        {
            {"roulette", {{9, Heuristic}}, {}},
            {"Poker", {{11, Heuristic}}, {{9, PossibleHeuristic}}},
            {"casino", {{10, Heuristic}}, {}},
        },
        {
            {"bank.example.com", 1, "Example Bank", "example.com"},
            {"pay.example.com", 2, "", ""},
        });
}

class HostCategorizationEngines : public ::testing::Test
{
protected:
    // The body of a destructor runs before the members are destroyed, so m_engines is still alive
    // and counted, just as it was when m_objectsBefore was taken. Only objects that a test
    // obtained and did not release make a difference.
    ~HostCategorizationEngines() override
    {
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore) << "every object handed out is gone";
    }

    // Makes a new categorizer on each call and lets go of its factory on return, so callers hold
    // nothing but the categorizer.
    oxa::objptr_t<engine::IUrlCategorizer> UrlCategorizer()
    {
        oxa::objptr_t<engine::IUrlCategorizerFactory> factory;
        EXPECT_EQ(m_engines.Categorizer()->GetUrlCategorizerFactory(factory.Receive()), oxa::result::Ok);
        oxa::objptr_t<engine::IUrlCategorizer> categorizer;
        EXPECT_EQ(factory->CreateUrlCategorizer(categorizer.Receive()), oxa::result::Ok);
        return categorizer;
    }

    engine::Verdict Categorize(const char* url)
    {
        const oxa::string8_t text(url);
        // Starting from stale content proves that Categorize replaces the whole verdict, also for
        // a URL that no entry matches, where the result must equal an empty verdict.
        engine::Verdict verdict = Stale();
        EXPECT_EQ(UrlCategorizer()->Categorize(&text, &verdict), oxa::result::Ok) << url;
        return verdict;
    }

    // The URL only ends up in the session's request record. The words are looked for in the
    // content that is added later, so most callers can take the default.
    oxa::objptr_t<engine::IContentSession> Session(const char* url = "http://www.example.org/")
    {
        oxa::objptr_t<engine::IContentSessionFactory> factory;
        EXPECT_EQ(m_engines.Categorizer()->GetContentSessionFactory(factory.Receive()), oxa::result::Ok);
        const wz::services::categorization::web::ResponseSessionRequest request{oxa::string8_t(url),
                                                                                oxa::string8_t("text"), 5};
        const engine::ContentDescriptor descriptor{wz::services::categorization::web::ContentCode::Text, 1};
        oxa::objptr_t<engine::IContentSession> session;
        EXPECT_EQ(factory->CreateContentSession(&request, &descriptor, session.Receive()), oxa::result::Ok);
        return session;
    }

    // Hands over exactly the bytes of the piece, without a terminating zero. A zero byte between
    // two pieces would break up a word that spans them.
    static void Add(engine::IContentSession& session, const std::string& piece)
    {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): text handed on as page bytes
        EXPECT_EQ(session.AddContent(reinterpret_cast<const std::uint8_t*>(piece.data()),
                                     static_cast<std::uint32_t>(piece.size())),
                  oxa::result::Ok);
    }

    static engine::Verdict VerdictOfSession(engine::IContentSession& session)
    {
        // The same stale start as in Categorize: a session that has found nothing yet must still
        // clear the verdict.
        engine::Verdict verdict = Stale();
        EXPECT_EQ(session.GetVerdict(&verdict), oxa::result::Ok);
        return verdict;
    }

    static std::uint8_t Wants(engine::IContentSession& session)
    {
        // 7 is neither of the two expected answers, so a call that returns Ok without writing its
        // output is noticed.
        std::uint8_t wants = 7;
        EXPECT_EQ(session.WantsContent(0, &wants), oxa::result::Ok);
        return wants;
    }

    // Must stay above m_objectsBefore. Members are initialised in the order of declaration, and
    // the count has to be taken once the engines exist.
    CategorizationEngines m_engines = MakeEngines();
    // The two engines themselves included.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
};

struct Lookup
{
    const char* url;
    engine::Verdict verdict;
};

TEST_F(HostCategorizationEngines, AnswerAUrlWithItsOwnEntryElseWithItsHostsEntry)
{
    const std::vector<Lookup> lookups{
        {"http://SHOP.Example.com/cart", VerdictOf(0, {{7, UrlDatabase}}, {{3, PossibleHeuristic}})},
        {"http://www.example.com/kids/", VerdictOf(1, {})},
        {"http://www.example.com/kids/toys", VerdictOf(0, {{12, UrlDatabase}})},
        {"http://sub.shop.example.com/", {}},
        {"http://www.example.org/", {}},
        {"no url at all", {}},
    };
    for (const Lookup& lookup : lookups) {
        EXPECT_EQ(Categorize(lookup.url), lookup.verdict) << lookup.url;
    }
    // The three lookups without a match are recorded as well, so the record has six entries.
    EXPECT_EQ(m_engines.CategorizedUrls().size(), lookups.size());
    EXPECT_EQ(m_engines.CategorizedUrls().front(), "http://SHOP.Example.com/cart") << "as it was asked";
}

TEST_F(HostCategorizationEngines, FindTheWordsOfAPageAcrossItsPiecesInTheOrderFound)
{
    const auto session = Session();
    EXPECT_EQ(Wants(*session), 1);
    // The first piece ends in the middle of a word. ROU and the lette of the next piece together
    // make roulette, so a session has to remember the end of what it has already seen.
    Add(*session, "<p>Play ROU");
    EXPECT_EQ(VerdictOfSession(*session), engine::Verdict{}) << "nothing yet";
    Add(*session, "lette or CASINO");
    // The second piece completes roulette and also contains casino. Poker stands between them in
    // the table but has not been seen, so the verdict goes from 9 straight to 10.
    EXPECT_EQ(VerdictOfSession(*session), VerdictOf(0, {{9, Heuristic}, {10, Heuristic}}))
        << "one piece's words in the order of the table";
    EXPECT_EQ(Wants(*session), 1);
    // An empty piece is accepted and changes nothing. The pointer is still not null, unlike in the
    // refused call with a null pointer and a size of 1.
    Add(*session, "");
    Add(*session, "po");
    Add(*session, "ker, casino");
    // Poker comes before casino in the table but was found in a later piece, so its 11 follows the
    // 10. The second casino adds no second 10. Category 9 stays in both lists: being conclusive
    // already does not remove it from the possible ones.
    EXPECT_EQ(VerdictOfSession(*session),
              VerdictOf(0, {{9, Heuristic}, {10, Heuristic}, {11, Heuristic}}, {{9, PossibleHeuristic}}))
        << "in the order found, each word once";
    // The table has three words, and once the last of them is found more content cannot change the
    // verdict, so the session asks for no more.
    EXPECT_EQ(Wants(*session), 0) << "every word found";

    // What one session has found must not leak into the next, even though both use the same word
    // table and the same URL.
    EXPECT_EQ(VerdictOfSession(*Session()), engine::Verdict{}) << "a session of its own";
    // One entry for each session created. The 5 comes from the request, and the final 2 and 1 are
    // the content code and the second field of the descriptor, both stored as numbers.
    EXPECT_THAT(m_engines.SessionRequests(),
                ElementsAre(ContentSessionRequest{"http://www.example.org/", "text", 5, 2, 1},
                            ContentSessionRequest{"http://www.example.org/", "text", 5, 2, 1}));
}

TEST_F(HostCategorizationEngines, TellTheSitesOfTheFinanceTable)
{
    finance::IFinanceUrlCategorizer& engine = *m_engines.Finance();
    finance::UrlInfo info;
    // The capital B shows that the host is compared without regard to case, while the path plays
    // no part.
    EXPECT_EQ(engine.CategorizeUrl("https://Bank.example.com/login", &info), oxa::result::Ok);
    EXPECT_EQ(info, (finance::UrlInfo{finance::SiteKind::Bank, oxa::string8_t("Example Bank"),
                                      oxa::string8_t("example.com")}));

    // Unlike Categorize, which clears its output, the finance engine leaves the info alone when it
    // does not know the site and still returns Ok. A caller therefore has to set the info to a
    // known state before the call, or it will read the previous answer.
    const finance::UrlInfo untouched{finance::SiteKind::Shop, oxa::string8_t("left"), oxa::string8_t("alone")};
    // The second URL lies beneath a listed host and is still unknown: finance entries do not cover
    // subdomains either.
    for (const char* url : {"https://www.example.org/", "https://online.bank.example.com/", "no url"}) {
        // Reset in each round, so that something written for one URL cannot pass as the starting
        // state of the next.
        info = untouched;
        EXPECT_EQ(engine.CategorizeUrl(url, &info), oxa::result::Ok);
        EXPECT_EQ(info, untouched) << url << ": a site the table lacks writes nothing";
    }
    EXPECT_THAT(m_engines.FinanceUrls(), ElementsAre("https://Bank.example.com/login", "https://www.example.org/",
                                                     "https://online.bank.example.com/", "no url"));

    // Kinds 1 and 2 belong to the two entries of the finance table. Kind 3 has no entry, and kind
    // 0 must be answered with no as well.
    for (const auto& [kind, expected] :
         std::vector<std::pair<std::uint32_t, std::uint8_t>>{{1, 1}, {2, 1}, {3, 0}, {0, 0}}) {
        std::uint8_t has = 7;
        EXPECT_EQ(engine.HasSitesOfKind(kind, &has), oxa::result::Ok);
        EXPECT_EQ(has, expected) << kind;
    }
}

TEST_F(HostCategorizationEngines, RefuseMissingArgumentsAndTargetsThatHoldAnObject)
{
    oxa::objptr_t<engine::IUrlCategorizerFactory> urlFactory;
    ASSERT_EQ(m_engines.Categorizer()->GetUrlCategorizerFactory(urlFactory.Receive()), oxa::result::Ok);
    // A plain copy of the pointer without a reference of its own. The target must be null on
    // entry, because overwriting a pointer that may own an object would lose that reference.
    engine::IUrlCategorizerFactory* held = urlFactory.Get();
    EXPECT_EQ(m_engines.Categorizer()->GetUrlCategorizerFactory(&held), oxa::result::InvalidArgument);
    EXPECT_EQ(m_engines.Categorizer()->GetUrlCategorizerFactory(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(m_engines.Categorizer()->GetContentSessionFactory(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(urlFactory->CreateUrlCategorizer(nullptr), oxa::result::InvalidArgument);
    engine::Verdict verdict;
    // The output is valid here, so the refusal can only come from the missing URL.
    EXPECT_EQ(UrlCategorizer()->Categorize(nullptr, &verdict), oxa::result::InvalidArgument);
    oxa::objptr_t<engine::IContentSessionFactory> sessionFactory;
    ASSERT_EQ(m_engines.Categorizer()->GetContentSessionFactory(sessionFactory.Receive()), oxa::result::Ok);
    oxa::objptr_t<engine::IContentSession> session;
    EXPECT_EQ(sessionFactory->CreateContentSession(nullptr, nullptr, session.Receive()), oxa::result::InvalidArgument);
    // A null pointer with a size of 1 claims a byte that cannot be read, so it is refused.
    EXPECT_EQ(Session()->AddContent(nullptr, 1), oxa::result::InvalidArgument);
    EXPECT_EQ(m_engines.Finance()->CategorizeUrl(nullptr, nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(m_engines.Finance()->HasSitesOfKind(1, nullptr), oxa::result::InvalidArgument);
}

TEST_F(HostCategorizationEngines, HandOutObjectsThatOutliveTheirOwner)
{
    oxa::objptr_t<engine::IContentSession> session;
    oxa::objptr_t<finance::IFinanceUrlCategorizer> financeEngine;
    {
        // The owner lives only within this block. The session and the finance engine are used
        // after it, so both must keep alive the tables they answer from.
        const CategorizationEngines engines = MakeEngines();
        // Finance() returns a plain pointer that is good only as long as its owner. The objptr_t
        // holds a reference, which keeps the engine alive past the end of the block.
        financeEngine = oxa::objptr_t<finance::IFinanceUrlCategorizer>(engines.Finance());
        // The factory also goes at the end of the block, so the session is left without both its
        // owner and its maker.
        oxa::objptr_t<engine::IContentSessionFactory> factory;
        ASSERT_EQ(engines.Categorizer()->GetContentSessionFactory(factory.Receive()), oxa::result::Ok);
        const wz::services::categorization::web::ResponseSessionRequest request;
        const engine::ContentDescriptor descriptor;
        ASSERT_EQ(factory->CreateContentSession(&request, &descriptor, session.Receive()), oxa::result::Ok);
    }
    Add(*session, "roulette");
    // The word is added and found only after the owner is gone, so the session really reads the
    // word table and does not repeat an earlier result.
    EXPECT_EQ(VerdictOfSession(*session), VerdictOf(0, {{9, Heuristic}}));
    std::uint8_t has = 0;
    // pay.example.com is the entry of kind 2, so this answer needs the finance table.
    EXPECT_EQ(financeEngine->HasSitesOfKind(2, &has), oxa::result::Ok);
    EXPECT_EQ(has, 1);
}

TEST_F(HostCategorizationEngines, FailEachCallWhenToldAndWorkAgainAfter)
{
    // Made before any failure is set. The entries below that call methods of these two objects
    // then reach just the call they are about, with no factory call on the way that could fail
    // first.
    const auto session = Session();
    const auto categorizer = UrlCategorizer();
    // One entry for each call that can be told to fail, with a function that makes the call and
    // returns its result. An entry that needs a factory first checks that step on its own, so a
    // failure there is not mistaken for the one being tested.
    const std::vector<std::pair<CategorizationEngineCall, std::function<oxa::result_t()>>> calls{
        {CategorizationEngineCall::GetContentSessionFactory,
         [&] {
             oxa::objptr_t<engine::IContentSessionFactory> factory;
             return m_engines.Categorizer()->GetContentSessionFactory(factory.Receive());
         }},
        {CategorizationEngineCall::GetUrlCategorizerFactory,
         [&] {
             oxa::objptr_t<engine::IUrlCategorizerFactory> factory;
             return m_engines.Categorizer()->GetUrlCategorizerFactory(factory.Receive());
         }},
        {CategorizationEngineCall::CreateUrlCategorizer,
         [&] {
             oxa::objptr_t<engine::IUrlCategorizerFactory> factory;
             // Must succeed even while CreateUrlCategorizer is set to fail: a failure applies to
             // the named call and not to the steps that lead to it.
             EXPECT_EQ(m_engines.Categorizer()->GetUrlCategorizerFactory(factory.Receive()), oxa::result::Ok);
             oxa::objptr_t<engine::IUrlCategorizer> made;
             return factory->CreateUrlCategorizer(made.Receive());
         }},
        {CategorizationEngineCall::CreateContentSession,
         [&] {
             oxa::objptr_t<engine::IContentSessionFactory> factory;
             EXPECT_EQ(m_engines.Categorizer()->GetContentSessionFactory(factory.Receive()), oxa::result::Ok);
             const wz::services::categorization::web::ResponseSessionRequest request;
             const engine::ContentDescriptor descriptor;
             oxa::objptr_t<engine::IContentSession> made;
             return factory->CreateContentSession(&request, &descriptor, made.Receive());
         }},
        {CategorizationEngineCall::Categorize,
         [&] {
             const oxa::string8_t url("http://shop.example.com/");
             engine::Verdict verdict;
             return categorizer->Categorize(&url, &verdict);
         }},
        {CategorizationEngineCall::WantsContent,
         [&] {
             std::uint8_t wants = 0;
             return session->WantsContent(0, &wants);
         }},
        {CategorizationEngineCall::AddContent,
         [&] {
             // A single x completes none of the words, so the shared session keeps an empty
             // verdict whatever the order of the entries.
             const std::uint8_t byte = 'x';
             return session->AddContent(&byte, 1);
         }},
        {CategorizationEngineCall::GetVerdict,
         [&] {
             engine::Verdict verdict;
             return session->GetVerdict(&verdict);
         }},
        {CategorizationEngineCall::HasSitesOfKind,
         [&] {
             std::uint8_t has = 0;
             return m_engines.Finance()->HasSitesOfKind(1, &has);
         }},
        {CategorizationEngineCall::CategorizeUrl,
         [&] {
             finance::UrlInfo info;
             return m_engines.Finance()->CategorizeUrl("http://bank.example.com/", &info);
         }},
    };
    // Each call fails with the set code, then works again once Ok is set. The reset also matters
    // for the following rounds, since a factory call left failing would break the entries that go
    // through that factory.
    for (const auto& [call, make] : calls) {
        // The enumerator as a number, to tell the rounds apart in a failure message.
        const auto which = static_cast<int>(call);
        m_engines.Fail(call, EngineFailure);
        EXPECT_EQ(make(), EngineFailure) << which;
        m_engines.Fail(call, oxa::result::Ok);
        EXPECT_EQ(make(), oxa::result::Ok) << which;
    }
}

TEST_F(HostCategorizationEngines, KeepTheirRecordsUntilToldNotTo)
{
    // Turns off the records but not the engines: the calls below must still return Ok, which the
    // helpers check for the first two.
    m_engines.KeepRecords(false);
    Categorize("http://shop.example.com/");
    // The returned session is dropped at once. Creating it is enough, since that is the step that
    // would be recorded.
    Session();
    finance::UrlInfo info;
    EXPECT_EQ(m_engines.Finance()->CategorizeUrl("http://bank.example.com/", &info), oxa::result::Ok);
    EXPECT_THAT(m_engines.CategorizedUrls(), IsEmpty());
    EXPECT_THAT(m_engines.SessionRequests(), IsEmpty());
    EXPECT_THAT(m_engines.FinanceUrls(), IsEmpty());
}

TEST_F(HostCategorizationEngines, ArePublishedWithTheirOwnCategorizerOrAReplacement)
{
    const CategorizationEngines other = MakeEngines();
    // A null replacement stands for the engines' own categorizer. The cast gives both elements of
    // the list the same type, which the loop needs to deduce it.
    for (engine::IWebContentCategorizer* replacement :
         {static_cast<engine::IWebContentCategorizer*>(nullptr), other.Categorizer()}) {
        // A new locator for each round, so that the second publication does not meet the services
        // of the first.
        wz::host::ServiceLocator locator;
        m_engines.PublishIn(locator, replacement);
        oxa::objptr_t<engine::IWebContentCategorizer> categorizer;
        ASSERT_EQ(locator.GetService(engine::IWebContentCategorizer::Iid, 0, categorizer.ReceiveObject()),
                  oxa::result::Ok);
        EXPECT_EQ(categorizer.Get(), replacement != nullptr ? replacement : m_engines.Categorizer());
        oxa::objptr_t<finance::IFinanceUrlCategorizer> financeEngine;
        ASSERT_EQ(locator.GetService(finance::IFinanceUrlCategorizer::Iid, 0, financeEngine.ReceiveObject()),
                  oxa::result::Ok);
        // Only the categorizer can be replaced. The finance engine is the engines' own in both
        // rounds.
        EXPECT_EQ(financeEngine.Get(), m_engines.Finance());
    }
}

TEST(HostCategorizationTables, AreReadFromHostJson)
{
    // The sample leaves out fields, gives category and reason in either order and uses the largest
    // values allowed, 127 for a reason and 4294967295 for a category. Kind 7 is accepted too: the
    // parser does not limit kinds to those that the other tables here use.
    const auto config = wz::host::ParseHostConfig(R"({
        "webCategories": {
            "shop.example.com": {"whitelisted": false, "conclusive": [{"category": 7, "reason": 1}],
                                 "possible": [{"category": 3, "reason": 1}, {"reason": 0, "category": 4294967295}]},
            "http://www.example.com/kids/": {"whitelisted": true},
            "Shop.example.net": {}
        },
        "pageWords": {
            "roulette": {"conclusive": [{"category": 9, "reason": 127}]},
            "poker": {"possible": [{"category": 9, "reason": 1}], "conclusive": []}
        },
        "financeSites": {
            "bank.example.com": {"kind": 1, "organization": "Example Bank", "domain": "example.com"},
            "pay.example.com": {"kind": 7}
        }
    })",
                                                  "host.json");
    // Entries keep the order of the file and the spelling of their keys, so Shop.example.net keeps
    // its capital letter; ignoring case is left to the lookup. A missing whitelisted flag reads as
    // false and a missing list as empty.
    EXPECT_THAT(config.webCategories,
                ElementsAre(WebCategoryEntry{"shop.example.com", false, {{7, 1}}, {{3, 1}, {4294967295U, 0}}},
                            WebCategoryEntry{"http://www.example.com/kids/", true, {}, {}},
                            WebCategoryEntry{"Shop.example.net", false, {}, {}}));
    EXPECT_THAT(config.pageWords,
                ElementsAre(PageWordEntry{"roulette", {{9, 127}}, {}}, PageWordEntry{"poker", {}, {{9, 1}}}))
        << "reasons as the table holds them";
    // Only the kind is required. The organization and the domain are empty texts when left out.
    EXPECT_THAT(config.financeSites, ElementsAre(FinanceSiteEntry{"bank.example.com", 1, "Example Bank", "example.com"},
                                                 FinanceSiteEntry{"pay.example.com", 7, "", ""}));

    // Each of the three tables may be missing, which gives an empty table and not an error.
    const auto empty = wz::host::ParseHostConfig("{}", "host.json");
    EXPECT_THAT(empty.webCategories, IsEmpty());
    EXPECT_THAT(empty.pageWords, IsEmpty());
    EXPECT_THAT(empty.financeSites, IsEmpty());
}

// One faulty host.json with the exact message it must cause. The name becomes part of the gtest
// case name, so it may contain only letters and digits and must not occur twice.
struct Unusable
{
    const char* name;
    const char* json;
    const char* message;

    // Lets gtest show the short name of a case in place of the raw bytes of the struct.
    friend void PrintTo(const Unusable& unusable, std::ostream* out)
    {
        *out << unusable.name;
    }
};

class HostCategorizationTableErrors : public ::testing::TestWithParam<Unusable>
{};

TEST_P(HostCategorizationTableErrors, SayWhereAndWhat)
{
    // Stays empty when nothing is thrown. As each case expects some text, a file that is wrongly
    // accepted fails the comparison. An exception of another type is not caught here and fails the
    // case through gtest.
    std::string message;
    try {
        wz::host::ParseHostConfig(GetParam().json, "host.json");
    } catch (const wz::host::HostConfigError& error) {
        message = error.what();
    }
    EXPECT_EQ(message, GetParam().message);
}

// A message leads from the file through table, key and field to the fault. List positions count
// from 1, so the second category in ReasonTooLarge is reported as 2. Keys that differ only in case
// count as the same, and the message quotes the later spelling. The limits are tried one step
// outside: 128 and -1 for a reason, 4294967296 for a category. A finance site without a kind gets
// the same message as one of kind 0.
INSTANTIATE_TEST_SUITE_P(
    Tables, HostCategorizationTableErrors,
    ::testing::Values(
        Unusable{"WebNoObject", R"({"webCategories": []})",
                 "host.json: webCategories: expected an object of host names and URLs"},
        Unusable{"WebEmptyKey", R"({"webCategories": {"": {}}})",
                 "host.json: webCategories: a host name or URL is empty"},
        Unusable{"WebUrlWithoutHost", R"({"webCategories": {"http:///kids/": {}}})",
                 "host.json: webCategories: http:///kids/: expected a URL with a host"},
        Unusable{"WebHostWithPath", R"({"webCategories": {"www.example.com/kids/": {}}})",
                 "host.json: webCategories: www.example.com/kids/: expected a host name or a URL"},
        Unusable{"WebHostTwice", R"({"webCategories": {"a.example.com": {}, "A.example.com": {}}})",
                 "host.json: webCategories: A.example.com: listed twice"},
        Unusable{"WebEntryNoObject", R"({"webCategories": {"a.example.com": []}})",
                 "host.json: webCategories: a.example.com: expected an object of fields"},
        Unusable{"WebUnknownField", R"({"webCategories": {"a.example.com": {"categories": []}}})",
                 "host.json: webCategories: a.example.com: categories: no such field"},
        Unusable{"WebFlagNoFlag", R"({"webCategories": {"a.example.com": {"whitelisted": 1}}})",
                 "host.json: webCategories: a.example.com: whitelisted: expected true or false"},
        Unusable{"WebListNoList", R"({"webCategories": {"a.example.com": {"conclusive": {}}}})",
                 "host.json: webCategories: a.example.com: conclusive: expected a list of categories"},
        Unusable{"CategoryNoObject", R"({"webCategories": {"a.example.com": {"possible": [7]}}})",
                 "host.json: webCategories: a.example.com: possible: 1: expected an object of fields"},
        Unusable{"CategoryNoReason", R"({"webCategories": {"a.example.com": {"possible": [{"category": 7}]}}})",
                 "host.json: webCategories: a.example.com: possible: 1: needs a category and a reason"},
        Unusable{"CategoryNoId", R"({"pageWords": {"poker": {"conclusive": [{"reason": 1}]}}})",
                 "host.json: pageWords: poker: conclusive: 1: needs a category and a reason"},
        Unusable{"ReasonTooLarge",
                 R"({"webCategories": {"a.example.com": {"conclusive": [{"category": 7, "reason": 1},
                                                                         {"category": 8, "reason": 128}]}}})",
                 "host.json: webCategories: a.example.com: conclusive: 2: reason: expected a number from 0 to 127"},
        Unusable{"ReasonNegative",
                 R"({"webCategories": {"a.example.com": {"conclusive": [{"category": 7, "reason": -1}]}}})",
                 "host.json: webCategories: a.example.com: conclusive: 1: reason: expected a number from 0 to 127"},
        Unusable{"CategoryTooLarge",
                 R"({"webCategories": {"a.example.com": {"conclusive": [{"category": 4294967296, "reason": 1}]}}})",
                 "host.json: webCategories: a.example.com: conclusive: 1: category: expected a number from 0 to "
                 "4294967295"},
        Unusable{"CategoryUnknownField",
                 R"({"webCategories": {"a.example.com": {"conclusive": [{"category": 7, "reason": 1, "id": 2}]}}})",
                 "host.json: webCategories: a.example.com: conclusive: 1: id: no such field"},
        Unusable{"WordsNoObject", R"({"pageWords": ["poker"]})", "host.json: pageWords: expected an object of words"},
        Unusable{"WordEmpty", R"({"pageWords": {"": {}}})", "host.json: pageWords: a word is empty"},
        Unusable{"WordTwice", R"({"pageWords": {"poker": {}, "POKER": {}}})",
                 "host.json: pageWords: POKER: listed twice"},
        Unusable{"WordWhitelisted", R"({"pageWords": {"poker": {"whitelisted": true}}})",
                 "host.json: pageWords: poker: whitelisted: no such field"},
        Unusable{"FinanceNoObject", R"({"financeSites": []})", "host.json: financeSites: expected an object of names"},
        Unusable{"FinanceEmptyName", R"({"financeSites": {"": {"kind": 1}}})",
                 "host.json: financeSites: a name is empty"},
        Unusable{"FinanceUrl", R"({"financeSites": {"http://bank.example.com/": {"kind": 1}}})",
                 "host.json: financeSites: http://bank.example.com/: expected a host name"},
        Unusable{"FinanceTwice",
                 R"({"financeSites": {"bank.example.com": {"kind": 1}, "BANK.example.com": {"kind": 2}}})",
                 "host.json: financeSites: BANK.example.com: listed twice"},
        Unusable{"FinanceNoKind", R"({"financeSites": {"bank.example.com": {"organization": "Example Bank"}}})",
                 "host.json: financeSites: bank.example.com: needs a kind other than 0"},
        Unusable{"FinanceKindZero", R"({"financeSites": {"bank.example.com": {"kind": 0}}})",
                 "host.json: financeSites: bank.example.com: needs a kind other than 0"},
        Unusable{"FinanceTextNoText", R"({"financeSites": {"bank.example.com": {"kind": 1, "domain": 1}}})",
                 "host.json: financeSites: bank.example.com: domain: expected a text"},
        Unusable{"FinanceUnknownField", R"({"financeSites": {"bank.example.com": {"kind": 1, "name": "x"}}})",
                 "host.json: financeSites: bank.example.com: name: no such field"}),
    [](const ::testing::TestParamInfo<Unusable>& test) { return test.param.name; });

// The data folder's own tables: sample names only, and a shop, a bank and a page word to show.
TEST(ShippedCategorizationTables, NameSamplesOnly)
{
    const auto config =
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName);
    const char* const sample = "([a-z]+://)?([a-z0-9-]+\\.)*example\\.(com|net|org)(/.*)?";
    // This loop and the next also pass over an empty table, so the checks further down make sure
    // that there is something in each.
    for (const WebCategoryEntry& entry : config.webCategories) {
        EXPECT_THAT(entry.key, wz::test::MatchesPattern(sample));
    }
    for (const FinanceSiteEntry& entry : config.financeSites) {
        EXPECT_THAT(entry.host, wz::test::MatchesPattern(sample));
    }
    // Builds real engines from the loaded tables, so the entries have to work in a lookup and not
    // merely parse.
    const CategorizationEngines engines(config.webCategories, config.pageWords, config.financeSites);
    finance::UrlInfo info;
    EXPECT_EQ(engines.Finance()->CategorizeUrl("https://bank.example.com/", &info), oxa::result::Ok);
    EXPECT_EQ(info.kind, finance::SiteKind::Bank);
    // The info still holds the bank from the call before, and an unknown site writes nothing. If
    // the shop were missing from the table, the kind would stay Bank and the next check would
    // fail.
    EXPECT_EQ(engines.Finance()->CategorizeUrl("https://shop.example.com/", &info), oxa::result::Ok);
    EXPECT_EQ(info.kind, finance::SiteKind::Shop);
    // The finance table needs no such check, since the two lookups above already depend on its
    // entries.
    EXPECT_THAT(config.pageWords, ::testing::Not(IsEmpty()));
    EXPECT_THAT(config.webCategories, ::testing::Not(IsEmpty()));
}

} // namespace
