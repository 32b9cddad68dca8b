/*
 * Runs the rules provider factory, with its URL analyzer and CSS provider, on small filter lists
 * in a test host. Lists get in by two ways: Set puts them in force at once, while Verify only
 * stages them until CommitUpdate or RollbackUpdate. The tests then ask providers made by Create
 * for verdicts and selectors, and read the traced texts and the events sent to clients. Providers
 * follow later changes of the lists without being created again. Analyze, SelectorsOf and
 * CommonSelectorsOf turn the out-parameters into values that can be compared whole.
 */
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "rules_provider_test_host.h"
#include "tests/support/concurrent_reads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

namespace anti_banner = wz::anti_banner;

using anti_banner::ContentType;
using anti_banner::RequestType;
using anti_banner::UrlVerdict;
using oxa::trace_level::Error;
using oxa::trace_level::Info;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::tests::CssEvents;
using wz::tests::Providers;
using wz::tests::RulesProviderHost;

// What SetStorage and VerifyUpdate answer when they get no usable list.
constexpr oxa::result_t BasesCorrupted = static_cast<oxa::result_t>(0x80000069U);
// What queries answer with no lists loaded yet or with a URL that does not parse.
constexpr oxa::result_t ContractViolation = oxa::result::UnknownException;

// The sample lists of the stand-in host.
constexpr const char* SampleList = "||ads.example.net^\n@@||ads.example.net/ok/\n##.ad\nwww.example.org##.promo\n";
// On another site than ads.example.net, so requests from here to that host count as third-party,
// and named by the one page selector of the sample.
constexpr const char* Page = "http://www.example.org/";

// Result and verdict are compared together, so a failed call cannot pass for an expected verdict.
struct Verdict
{
    oxa::result_t result;
    UrlVerdict verdict;

    bool operator==(const Verdict&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Verdict& verdict)
{
    return stream << "result " << verdict.result << ", verdict " << static_cast<int>(verdict.verdict);
}

// The defaults describe an ordinary image on Page. A null page is passed on as null, and the
// verdict starts as NotFound so that a call that fails without writing it still gives a defined
// value.
Verdict Analyze(const Providers& providers, const char* url, const char* page = Page,
                ContentType type = ContentType::Image, RequestType request = RequestType::Default)
{
    UrlVerdict verdict = UrlVerdict::NotFound;
    const oxa::result_t result = providers.analyzer->AnalyzeUrl(url, page, type, request, &verdict);
    return {result, verdict};
}

Verdict Found(UrlVerdict verdict)
{
    return {oxa::result::Ok, verdict};
}

struct PageSelectors
{
    std::vector<std::string> selectors;
    bool useCommon = false;

    bool operator==(const PageSelectors&) const = default;
};

PageSelectors SelectorsOf(const Providers& providers, const char* url)
{
    anti_banner::Selectors selectors;
    PageSelectors answer;
    EXPECT_EQ(providers.css->GetSelectors(url, &selectors, &answer.useCommon), oxa::result::Ok) << url;
    for (const auto& selector : selectors) {
        // Copied into strings, as `selectors` ends with this function.
        answer.selectors.emplace_back(selector.view());
    }
    return answer;
}

std::vector<std::string> CommonSelectorsOf(const Providers& providers)
{
    anti_banner::Selectors selectors;
    EXPECT_EQ(providers.css->GetCommonSelectors(&selectors), oxa::result::Ok);
    std::vector<std::string> common;
    for (const auto& selector : selectors) {
        common.emplace_back(selector.view());
    }
    return common;
}

// Creating providers needs no lists, but both kinds of query fail until the first ones are set,
// instead of answering NotFound or an empty list.
TEST(RulesProviderFactory, AnswersNothingBeforeItsFirstLists)
{
    RulesProviderHost host;
    const Providers providers = host.Create();
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png").result, ContractViolation);
    anti_banner::Selectors selectors;
    EXPECT_EQ(providers.css->GetCommonSelectors(&selectors), ContractViolation);
}

TEST(RulesProviderFactory, JudgesRequestsByTheListsOfItsStorage)
{
    RulesProviderHost host;
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    EXPECT_THAT(host.TakeTexts(Info), testing::Contains("Storage set"));
    const Providers providers = host.Create();

    // The sample blocks the whole host and excepts /ok/ under it, so the exception wins for the
    // second URL although the blocking rule matches it too.
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png"), Found(UrlVerdict::FoundInBlackList));
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/ok/b.png"), Found(UrlVerdict::FoundInWhiteList));
    EXPECT_EQ(Analyze(providers, "http://www.example.org/b.png"), Found(UrlVerdict::NotFound));
    EXPECT_THAT(
        host.TakeTexts(Info),
        testing::Contains("got verdict for url=http://ads.example.net/b.png currentPageUrl=" + std::string(Page) +
                          " isParentExists=1 content type=Image requestType=Default verdict=FoundInBlackList"));
}

TEST(RulesProviderFactory, AStandaloneRequestIsItsOwnPage)
{
    RulesProviderHost host;
    // The first rule applies only to requests from another site, the second marks pages of its
    // host as excepted.
    ASSERT_EQ(host.Set("||ads.example.net^$third-party\n@@||self.example.net^$document\n"), oxa::result::Ok);
    const Providers providers = host.Create();
    host.TakeTexts(Info);

    for (const char* page : {static_cast<const char*>(nullptr), ""}) {
        // Without a page the request counts as same-site, so a third-party rule does not apply.
        EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png", page), Found(UrlVerdict::NotFound));
        EXPECT_THAT(host.TakeTexts(Info),
                    testing::Contains("got verdict for url=http://ads.example.net/b.png currentPageUrl="
                                      "http://ads.example.net/b.png isParentExists=0 content type=Image "
                                      "requestType=Default verdict=NotFound"));
        // Its page exceptions are its own URL's.
        EXPECT_EQ(Analyze(providers, "http://self.example.net/b.png", page), Found(UrlVerdict::BelongsToWhitePage));
    }
    // The control: from example.org the same request is third-party and blocked.
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png"), Found(UrlVerdict::FoundInBlackList));
}

// The partner test comes before the black list: the URL is blocked by the sample, yet a client
// created with true gets BelongsToPartnerPage. One created with false gets the verdict of the
// rules for the same page.
TEST(RulesProviderFactory, LeavesPartnerPagesAloneForClientsThatAskForIt)
{
    RulesProviderHost host;
    host.partners.Add("http://partner.example.org/");
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    const char* partner = "http://partner.example.org/";

    const Providers withPartners = host.Create(true);
    EXPECT_EQ(Analyze(withPartners, "http://ads.example.net/b.png", partner), Found(UrlVerdict::BelongsToPartnerPage));
    EXPECT_THAT(host.TakeTexts(Info),
                testing::Contains("got verdict for parner page, page=http://partner.example.org/ "
                                  "url=http://ads.example.net/b.png isParentExists=1 content type=Image "
                                  "requestType=Default verdict=BelongsToPartnerPage"));

    const Providers withoutPartners = host.Create(false);
    EXPECT_EQ(Analyze(withoutPartners, "http://ads.example.net/b.png", partner), Found(UrlVerdict::FoundInBlackList));

    host.partners.Fail(partner);
    // An error from the partner lookup becomes the result of the whole call; it does not fall back
    // to the rules.
    EXPECT_EQ(Analyze(withPartners, "http://ads.example.net/b.png", partner).result, wz::tests::FakePartners::Failure);
}

// Shows how content type and request type combine. With XmlHttpRequest a Script request meets both
// $script and $xmlhttprequest rules, whereas an Unknown one meets the latter and no longer $other.
TEST(RulesProviderFactory, MapsTheRequestKindToTheRulesItMeets)
{
    RulesProviderHost host;
    ASSERT_EQ(host.Set("||a.example.net^$other\n||x.example.net^$xmlhttprequest\n||s.example.net^$script\n"),
              oxa::result::Ok);
    const Providers providers = host.Create();
    struct Case
    {
        const char* url;
        ContentType type;
        RequestType request;
        UrlVerdict verdict;
    };
    // A host may hand over a kind the module does not know: it counts as "other".
    const auto unknownKind = static_cast<ContentType>(9); // NOLINT(clang-analyzer-optin.core.EnumCastOutOfRange)
    const Case cases[] = {
        {"http://a.example.net/", ContentType::Unknown, RequestType::Default, UrlVerdict::FoundInBlackList},
        // An asynchronous request of unknown kind is an XmlHttpRequest alone.
        {"http://a.example.net/", ContentType::Unknown, RequestType::XmlHttpRequest, UrlVerdict::NotFound},
        {"http://x.example.net/", ContentType::Unknown, RequestType::XmlHttpRequest, UrlVerdict::FoundInBlackList},
        {"http://x.example.net/", ContentType::Script, RequestType::XmlHttpRequest, UrlVerdict::FoundInBlackList},
        {"http://s.example.net/", ContentType::Script, RequestType::XmlHttpRequest, UrlVerdict::FoundInBlackList},
        {"http://s.example.net/", ContentType::Image, RequestType::Default, UrlVerdict::NotFound},
        {"http://s.example.net/", unknownKind, RequestType::Default, UrlVerdict::NotFound},
        {"http://a.example.net/", unknownKind, RequestType::Default, UrlVerdict::FoundInBlackList},
    };
    for (const auto& [url, type, request, verdict] : cases) {
        EXPECT_EQ(Analyze(providers, url, Page, type, request), Found(verdict))
            << url << " as " << static_cast<int>(type) << "/" << static_cast<int>(request);
    }
}

TEST(RulesProviderFactory, RejectsAUrlItCannotParse)
{
    RulesProviderHost host;
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    const Providers providers = host.Create();
    // The bracket opens an IPv6 host that never closes. The second call shows that a bad page
    // fails the request even when its own URL is one the sample blocks.
    EXPECT_EQ(Analyze(providers, "http://[").result, ContractViolation);
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png", "http://[").result, ContractViolation);
}

TEST(RulesProviderFactory, AStorageWithoutListsKeepsTheRulesInForce)
{
    RulesProviderHost host;
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    const Providers providers = host.Create();
    host.TakeTexts(Error);

    // The file holds a valid rule but is named readme.txt, so it is not taken for a list.
    EXPECT_EQ(host.state->SetStorage(host.folders.Storage({{"readme.txt", "||ads.example.net^\n"}}).Get()),
              BasesCorrupted);
    EXPECT_THAT(host.TakeTexts(Error), ElementsAre("Bad databases on SetStorage"));
    // Accepted, unlike a text with no rule and no comment, and it replaces the lists in force, so
    // the formerly blocked URL is no longer found.
    EXPECT_EQ(host.Set("! only a comment\n\n"), oxa::result::Ok) << "a file of comments still counts as loaded";
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png"), Found(UrlVerdict::NotFound));

    // Puts the sample back, since the comment-only list emptied the rules; only then can the last
    // check show that a rejected list changes nothing.
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    EXPECT_EQ(host.Set("a line that is no rule\n"), BasesCorrupted);
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png"), Found(UrlVerdict::FoundInBlackList));
}

TEST(RulesProviderFactory, PutsAnUpdateInForceOnlyOnItsCommit)
{
    RulesProviderHost host;
    // Declared before the providers, so it is destroyed after them and outlives their references
    // to it.
    CssEvents events;
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    const Providers providers = host.Create(true, &events);
    // A provider without a client: commits must pass over it and still give it the new rules.
    const Providers silent = host.Create(true, nullptr);
    host.TakeTexts(Info);

    ASSERT_EQ(host.Verify("||tracker.example.net^\n##.banner\n##.ad\n"), oxa::result::Ok);
    EXPECT_EQ(Analyze(providers, "http://tracker.example.net/t.gif"), Found(UrlVerdict::NotFound));
    EXPECT_EQ(host.updates->RollbackUpdate(), oxa::result::Ok);
    EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok) << "nothing is pending after a rollback";
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png"), Found(UrlVerdict::FoundInBlackList));
    // Neither the rollback nor the empty commit tells the client.
    EXPECT_THAT(events.Updates(), IsEmpty());

    ASSERT_EQ(host.Verify("||tracker.example.net^\n##.banner\n##.ad\n"), oxa::result::Ok);
    host.TakeTexts(Info);
    EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_EQ(Analyze(providers, "http://tracker.example.net/t.gif"), Found(UrlVerdict::FoundInBlackList));
    // An update replaces the lists as a whole, so the sample's rule is gone and not merged with
    // the new ones.
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png"), Found(UrlVerdict::NotFound));
    // One event for the one commit, carrying the full set of common selectors. The list names
    // .banner first, yet .ad comes first here.
    EXPECT_THAT(events.Updates(), ElementsAre(ElementsAre(".ad", ".banner")));
    const auto texts = host.TakeTexts(Info);
    EXPECT_THAT(texts, testing::Contains("Update commited"));
    EXPECT_THAT(texts, testing::Contains(" skipping inform (no event specified)"));
    EXPECT_THAT(texts, testing::Contains(" common selectors update event result 0x00000000"));
    EXPECT_THAT(texts, testing::Contains("Subscribers informed"));
    EXPECT_THAT(CommonSelectorsOf(silent), ElementsAre(".ad", ".banner"));
}

TEST(RulesProviderFactory, AFailedVerifyLeavesNothingToCommit)
{
    RulesProviderHost host;
    CssEvents events;
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    const Providers providers = host.Create(true, &events);
    host.TakeTexts(Error);

    ASSERT_EQ(host.Verify("||tracker.example.net^\n"), oxa::result::Ok);
    // The failed Verify also drops the good update staged before it, so the commit below finds
    // nothing pending, answers Ok, and neither changes the rules nor tells the client.
    EXPECT_EQ(host.Verify("not a rule\n"), BasesCorrupted);
    EXPECT_THAT(host.TakeTexts(Error), ElementsAre("Bad databases on VerifyUpdate"));
    EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png"), Found(UrlVerdict::FoundInBlackList));
    EXPECT_EQ(Analyze(providers, "http://tracker.example.net/t.gif"), Found(UrlVerdict::NotFound));
    EXPECT_THAT(events.Updates(), IsEmpty());
}

TEST(RulesProviderFactory, AClientFailureIsOnlyTracedAndTheNextClientIsStillTold)
{
    RulesProviderHost host;
    CssEvents failing;
    CssEvents next;
    // This is the result the client returns from its event; below it appears in the trace as
    // 0x80000046 and not in the result of CommitUpdate.
    failing.Answer(oxa::result::InvalidArgument);
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    const Providers first = host.Create(true, &failing);
    const Providers second = host.Create(true, &next);
    host.TakeTexts(Info);

    ASSERT_EQ(host.Verify("##.x\n"), oxa::result::Ok);
    EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(failing.Updates(), ElementsAre(ElementsAre(".x")));
    EXPECT_THAT(next.Updates(), ElementsAre(ElementsAre(".x")));
    EXPECT_THAT(host.TakeTexts(Info), testing::Contains(" common selectors update event result 0x80000046"));
}

TEST(RulesProviderFactory, AProviderThatGoesHearsOfNoMoreUpdates)
{
    RulesProviderHost host;
    CssEvents events;
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    Providers providers = host.Create(true, &events);
    // Drops only the CSS provider, which holds the client; the factory stays and commits the next
    // update.
    providers.css.Reset();

    ASSERT_EQ(host.Verify("##.x\n"), oxa::result::Ok);
    EXPECT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(events.Updates(), IsEmpty());
    EXPECT_EQ(events.References(), 0) << "the provider let its client go";
}

TEST(RulesProviderFactory, ProvidersLiveOnAfterTheFactory)
{
    RulesProviderHost host;
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    const Providers providers = host.Create();
    // With these references to the factory gone, the providers must hold on their own what they
    // need to answer.
    host.state.Reset();
    host.updates.Reset();
    host.factory.Reset();
    EXPECT_EQ(Analyze(providers, "http://ads.example.net/b.png"), Found(UrlVerdict::FoundInBlackList));
    EXPECT_THAT(SelectorsOf(providers, Page), (PageSelectors{{".promo"}, true}));
}

TEST(CssRulesProvider, HandsOutTheSelectorsOfEachPage)
{
    RulesProviderHost host;
    // The page is asked for in its trimmed form, which composes an empty path as nothing.
    host.partners.Add("http://partner.example.org");
    // #@#.gone cancels ##.gone although it comes first, which leaves .ad as the one common
    // selector.
    ASSERT_EQ(host.Set("##.ad\n#@#.gone\n##.gone\nwww.example.org##.promo\n"
                       "@@||white.example.org^$document\n@@||plain.example.org^$elemhide\n"
                       "@@||generic.example.org^$generichide\ngeneric.example.org##.own\n"),
              oxa::result::Ok);
    const Providers providers = host.Create();
    host.TakeTexts(Info);

    EXPECT_THAT(CommonSelectorsOf(providers), ElementsAre(".ad"));
    EXPECT_THAT(host.TakeTexts(Info), ElementsAre(" common selectors count: 1"));

    EXPECT_EQ(SelectorsOf(providers, Page), (PageSelectors{{".promo"}, true}));
    EXPECT_THAT(host.TakeTexts(Info),
                testing::Contains(" got selectors for url=http://www.example.org/ selectors count=1 use common "
                                  "selectors=1"));
    EXPECT_EQ(SelectorsOf(providers, "http://other.example.org/"), (PageSelectors{{}, true}));
    // $generichide turns off the common selectors but keeps those named for the host.
    EXPECT_EQ(SelectorsOf(providers, "http://generic.example.org/"), (PageSelectors{{".own"}, false}));
    // Three reasons with one answer: $document, $elemhide and a partner page each leave no
    // selectors at all, common ones included.
    for (const char* white :
         {"http://white.example.org/", "http://plain.example.org/a", "http://partner.example.org/"}) {
        EXPECT_EQ(SelectorsOf(providers, white), (PageSelectors{{}, false})) << white;
    }
    EXPECT_THAT(host.TakeTexts(Info),
                testing::Contains(" no selectors got for whitepage url=http://partner.example.org/ selectors "
                                  "count=0 use common selectors=0"));
}

TEST(CssRulesProvider, MatchesPageExceptionsWithoutPortOrUserButSelectorsOnTheWholeUrl)
{
    RulesProviderHost host;
    ASSERT_EQ(host.Set("@@||white.example.org^$document\nwww.example.org##.promo\n"), oxa::result::Ok);
    const Providers providers = host.Create();
    // User, port, fragment and empty path are cut before the exceptions and partners are asked, so
    // ||white.example.org^ matches and the partner lookup sees just scheme and host.
    EXPECT_EQ(SelectorsOf(providers, "http://user@white.example.org:8080/#top"), (PageSelectors{{}, false}));
    EXPECT_THAT(host.partners.Asked(), ElementsAre("http://white.example.org"));
    EXPECT_EQ(SelectorsOf(providers, "http://user@www.example.org:8080/"), (PageSelectors{{".promo"}, true}));
}

// Queries on pipeline and browser threads while updates are committed: each sees whole rules.
TEST(RulesProviderFactory, ClientsOnOtherThreadsSeeWholeRulesAcrossCommits)
{
    RulesProviderHost host;
    CssEvents events;
    ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
    const Providers providers = host.Create(true, &events);
    // Silences the tracer, which would otherwise get a text for each query of the loops below.
    host.core.tracer.TraceUpTo(0);

    constexpr int Clients = 3;
    constexpr int Commits = 50;
    // Three clients repeat the first function while the second changes the lists. The lists put in
    // are the same each time, so an answer that differs from the expected one means that a query
    // met rules half replaced or missing.
    const auto reads = wz::test::ReadWhileChanging(
        Clients,
        [&] {
            return Analyze(providers, "http://ads.example.net/b.png") == Found(UrlVerdict::FoundInBlackList) &&
                   SelectorsOf(providers, Page) == PageSelectors{{".promo"}, true};
        },
        [&] {
            for (int commit = 0; commit < Commits; ++commit) {
                ASSERT_EQ(host.Verify(SampleList), oxa::result::Ok);
                ASSERT_EQ(host.updates->CommitUpdate(), oxa::result::Ok);
                ASSERT_EQ(host.Set(SampleList), oxa::result::Ok);
            }
        });
    EXPECT_EQ(reads.wrong, 0) << "of " << reads.made << " queries";
    // 50 and not 100: the commits tell the client, the Set calls do not.
    EXPECT_EQ(events.Updates().size(), static_cast<std::size_t>(Commits));
}

} // namespace
