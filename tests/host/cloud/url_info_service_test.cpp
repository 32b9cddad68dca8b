// The host's URL-information service through the interface the module uses: answers by host,
// the cache, asynchronous answers on the service's thread, Cancel, and every knob a test turns.
#include "cloud_test_support.h"
#include "host/host_config.h"
#include "host/service_locator.h"
#include "host/url_info_service.h"
#include "oxa/objptr.h"
#include "tests/support/latch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using wz::host::UrlInfoCall;
using wz::host::UrlInfoService;
using wz::host::WrongAnswer;
using namespace wz::tests;

// The tests need only a code that oxa::Failed accepts and that the service hands back unchanged.
constexpr auto CloudFailure = static_cast<oxa::result_t>(0x80000221U);
constexpr std::uint32_t TimeoutMs = 5000;
// No test outlasts this delay, so a lookup under it stays waiting until the delay is shortened.
constexpr std::uint32_t ForEver = std::numeric_limits<std::uint32_t>::max();

constexpr const char* MalwareUrl = "http://malware.example.com/";
constexpr const char* GoodUrl = "http://www.example.org/index.html";

// The answer of the cloud (`GetUrlsInfo`) or of the cache alone.
struct Asked
{
    oxa::result_t result = 0;
    std::vector<Answer> answers;
};

// Starts from an empty list, so whatever comes back was put there by this call. The result code is
// returned beside the answers for the test to judge.
Asked FromCloud(const UrlInfoService& service, const pnx::qmr4urls::UrlRequests& urls)
{
    pnx::qmr4urls::UrlInfos infos;
    const oxa::result_t result = service.Service()->GetUrlsInfo(NoParent, urls, TimeoutMs, &infos);
    return {result, AnswersOf(infos)};
}

Asked FromCache(const UrlInfoService& service, const pnx::qmr4urls::UrlRequests& urls)
{
    pnx::qmr4urls::UrlInfos infos;
    const oxa::result_t result = service.Service()->GetUrlsInfoFromCache(NoParent, urls, &infos);
    return {result, AnswersOf(infos)};
}

// The callback usually lives on the test's stack while the service holds a counted reference to
// it. A test must therefore wait for the answer, or cancel the lookup, before the callback goes
// out of scope.
oxa::result_t Start(const UrlInfoService& service, const pnx::qmr4urls::UrlRequests& urls, Callback& callback)
{
    return service.Service()->GetUrlsInfoAsync(NoParent, urls, &callback);
}

TEST(HostUrlInfoService, AnswersEachUrlByItsHostInRequestOrder)
{
    const UrlInfoService service(CloudTable());
    const auto urls = Requests({
        MalwareUrl,
        "https://user@PHISHING.Example.COM:8443/login?next=1#top",
        "http://adware.example.com/banner.js",
        GoodUrl,
        "http://sub.malware.example.com/",
        "http://example.com/",
        "http://[2001:db8::1]/",
        "",
    });
    // The second URL shows how much is ignored when the host is looked up: scheme, user, port,
    // path, query, fragment and letter case all go, leaving phishing.example.com. The IPv6 address
    // and the empty URL still get an answer each, so answers can be matched to URLs by position.
    const Asked asked = FromCloud(service, urls);
    EXPECT_EQ(asked.result, oxa::result::Ok);
    EXPECT_THAT(asked.answers, ElementsAre(Malware, Phishing, Adware(), Good, Unknown, Unknown, Unknown, Unknown))
        << "a host the table lacks, a sub-domain of one it has included, gets verdict 0";
    // The empty URL and the unknown hosts are recorded as well, so eight URLs asked make eight
    // entries.
    EXPECT_EQ(service.AskedUrls().size(), urls.size());

    pnx::qmr4urls::UrlInfos replaced;
    // Three stale items go in and one answer must come out, which tells replacing the list from
    // appending to it or overwriting only its start.
    replaced.resize(3);
    EXPECT_EQ(service.Service()->GetUrlsInfo(NoParent, Requests({GoodUrl}), TimeoutMs, &replaced), oxa::result::Ok);
    EXPECT_THAT(AnswersOf(replaced), ElementsAre(Good)) << "the list holds the answers and nothing else";
    EXPECT_EQ(service.Service()->GetUrlsInfo(NoParent, urls, TimeoutMs, nullptr), oxa::result::InvalidArgument);
}

TEST(HostUrlInfoService, CachesWhatTheCloudAnsweredAndNothingElse)
{
    UrlInfoService service(CloudTable());
    const auto both = Requests({MalwareUrl, GoodUrl});
    // A cache lookup that finds nothing must not itself fill the cache, or the next lookup below
    // would find GoodUrl.
    EXPECT_THAT(FromCache(service, both).answers, ElementsAre(NotCached, NotCached));

    EXPECT_THAT(FromCloud(service, Requests({MalwareUrl})).answers, ElementsAre(Malware));
    const Asked cached = FromCache(service, both);
    EXPECT_EQ(cached.result, oxa::result::Ok);
    EXPECT_THAT(cached.answers, ElementsAre(Malware, NotCached));
    EXPECT_THAT(FromCache(service, Requests({"http://malware.example.com/other"})).answers, ElementsAre(NotCached))
        << "the cache holds URLs, not hosts";

    // Turning the cache off stops it from learning but does not empty it: MalwareUrl, learnt
    // earlier, is still found below, while GoodUrl stays unknown after both a direct and an
    // asynchronous answer.
    service.Cache(false);
    EXPECT_THAT(FromCloud(service, Requests({GoodUrl})).answers, ElementsAre(Good));
    Callback callback;
    ASSERT_EQ(Start(service, Requests({GoodUrl}), callback), oxa::result::Ok);
    // Without this wait the cache could be read before the asynchronous answer was given, and the
    // check below would prove nothing.
    service.WaitUntilIdle();
    EXPECT_THAT(FromCache(service, both).answers, ElementsAre(Malware, NotCached));

    service.Cache(true);
    EXPECT_THAT(FromCloud(service, Requests({GoodUrl})).answers, ElementsAre(Good));
    EXPECT_THAT(FromCache(service, both).answers, ElementsAre(Malware, Good));
    // A call adds one entry for each of its URLs, in call order. The first cache lookup gives
    // MalwareUrl and GoodUrl, the cloud call after it MalwareUrl, and so on to thirteen entries,
    // the asynchronous lookup included.
    EXPECT_THAT(service.AskedUrls(),
                ElementsAre(MalwareUrl, GoodUrl, MalwareUrl, MalwareUrl, GoodUrl, "http://malware.example.com/other",
                            GoodUrl, GoodUrl, MalwareUrl, GoodUrl, GoodUrl, MalwareUrl, GoodUrl))
        << "every call counts, cache lookups too";
}

TEST(HostUrlInfoService, AnswersAsynchronouslyInOrderOnItsOwnThreadAfterCaching)
{
    UrlInfoService service(CloudTable());
    Callback first;
    Callback second;
    // Inside the answer the cache already knows it, and the service takes calls: no lock is held.
    std::vector<Answer> cachedDuringAnswer;
    Callback nested;
    // This runs on the service's thread in the middle of the first answer. It reads the cache,
    // starts a lookup and cancels another, and each of these calls would hang if the service held
    // a lock it needs while answering.
    first.OnAnswer([&] {
        cachedDuringAnswer = FromCache(service, Requests({MalwareUrl, GoodUrl})).answers;
        EXPECT_EQ(Start(service, Requests({GoodUrl}), nested), oxa::result::Ok);
        EXPECT_EQ(service.Service()->Cancel(&second), oxa::result::Ok);
    });
    // Holding the answers puts both lookups in the queue before the first is answered. Otherwise
    // the hook could call Cancel before the second lookup had started, or after it was answered.
    service.Hold(true);
    ASSERT_EQ(Start(service, Requests({MalwareUrl, GoodUrl}), first), oxa::result::Ok);
    ASSERT_EQ(Start(service, Requests({"http://phishing.example.com/"}), second), oxa::result::Ok);
    // The count starts at 0 for a callback on the stack, so 1 here is the service's own reference,
    // and 0 at the end means it was given back.
    EXPECT_EQ(first.References(), 1) << "the service keeps a reference until it answers";
    service.Hold(false);
    // The nested lookup is covered too: it starts while the first is still in progress and so
    // still pending, which leaves no idle moment between them.
    service.WaitUntilIdle();

    EXPECT_THAT(cachedDuringAnswer, ElementsAre(Malware, Good));
    const auto heardFirst = first.HeardSoFar();
    ASSERT_THAT(heardFirst, SizeIs(1));
    EXPECT_EQ(heardFirst[0].result, oxa::result::Ok);
    EXPECT_THAT(heardFirst[0].answers, ElementsAre(Malware, Good));
    EXPECT_NE(heardFirst[0].thread, std::this_thread::get_id());
    EXPECT_THAT(second.HeardSoFar(), IsEmpty()) << "the first answer cancelled the second lookup";
    const auto heardNested = nested.HeardSoFar();
    // The size is asserted, not just expected, because the next lines index the list and an empty
    // one would be read out of bounds.
    ASSERT_THAT(heardNested, SizeIs(1));
    EXPECT_THAT(heardNested[0].answers, ElementsAre(Good));
    EXPECT_EQ(heardNested[0].thread, heardFirst[0].thread) << "one thread answers all";
    EXPECT_EQ(service.Cancelled(), 1U);
    EXPECT_EQ(service.Pending(), 0U);
    for (const Callback* callback : {&first, &second, &nested}) {
        EXPECT_EQ(callback->References(), 0) << "each callback released once done with";
    }

    EXPECT_EQ(service.Service()->GetUrlsInfoAsync(NoParent, Requests({GoodUrl}), nullptr),
              oxa::result::InvalidArgument);
    EXPECT_EQ(service.Service()->Cancel(nullptr), oxa::result::InvalidArgument);
}

// One way to keep lookups waiting and the matching way to free them. The same test body runs over
// each pair, so both knobs have to show the same behaviour.
struct Keeping
{
    const char* name;
    std::function<void(UrlInfoService&)> keep;
    std::function<void(UrlInfoService&)> letGo;

    // GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
    // bytes of the struct.
    friend void PrintTo(const Keeping& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class HostUrlInfoKeptLookups : public ::testing::TestWithParam<Keeping>
{};

TEST_P(HostUrlInfoKeptLookups, WaitUntilLetGoThenGoInOrder)
{
    UrlInfoService service(CloudTable());
    Callback opener;
    Callback cancelled;
    Callback first;
    Callback second;
    // Needs no lock: the hooks write to it one after another on the service's thread, and the test
    // reads it only after WaitUntilIdle.
    std::vector<int> order;
    first.OnAnswer([&] { order.push_back(1); });
    second.OnAnswer([&] { order.push_back(2); });
    std::promise<void> started;
    // The worker starts the kept lookups itself and goes straight on from this answer, while this
    // thread is still waking up: lookups that were not kept would be taken before Cancel comes.
    opener.OnAnswer([&] {
        GetParam().keep(service);
        for (Callback* callback : {&cancelled, &first, &second}) {
            EXPECT_EQ(Start(service, Requests({GoodUrl}), *callback), oxa::result::Ok);
        }
        started.set_value();
    });
    ASSERT_EQ(Start(service, Requests({MalwareUrl}), opener), oxa::result::Ok);
    started.get_future().wait();
    // The cancelled lookup was started first of the three, so it is the one the worker would have
    // taken first had the knob not kept it.
    EXPECT_EQ(service.Service()->Cancel(&cancelled), oxa::result::Ok);
    EXPECT_EQ(service.Cancelled(), 1U) << "the first kept lookup was still waiting";
    EXPECT_THAT(FromCache(service, Requests({GoodUrl})).answers, ElementsAre(NotCached)) << "none was answered";

    GetParam().letGo(service);
    service.WaitUntilIdle();
    EXPECT_THAT(order, ElementsAre(1, 2));
    EXPECT_THAT(cancelled.HeardSoFar(), IsEmpty());
    EXPECT_EQ(service.Pending(), 0U);
}

// The name becomes the suffix of the test's name, so it must be unique within the suite and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Knobs, HostUrlInfoKeptLookups,
                         ::testing::Values(Keeping{"Held", [](UrlInfoService& service) { service.Hold(true); },
                                                   [](UrlInfoService& service) { service.Hold(false); }},
                                           // The delay counts from each lookup's start as it stands now, so shortening
                                           // it frees the lookups already waiting.
                                           Keeping{"Delayed", [](UrlInfoService& service) { service.Delay(ForEver); },
                                                   [](UrlInfoService& service) { service.Delay(0); }}),
                         [](const ::testing::TestParamInfo<Keeping>& test) { return test.param.name; });

// A driver of several exchanges waits for the lookups of one of them: not for another tag's answer
// in progress, and each tag counts until it goes, an inner one before its outer one.
TEST(HostUrlInfoService, WaitUntilAnsweredWaitsForTheLookupsOfItsTagAlone)
{
    // The first half blocks an answer of tag 1 and waits for tag 2, which has no lookups yet. The
    // second half nests tag 3 inside tag 2 and waits for each in turn.
    UrlInfoService service(CloudTable());
    Callback other;
    std::promise<void> entered;
    std::promise<void> leave;
    other.OnAnswer([&] {
        entered.set_value();
        leave.get_future().wait();
    });
    {
        // The tag marks lookups started while this object lives. The block ends it straight after
        // the start, and the lookup keeps the tag it was given.
        const wz::host::LookupTag tag(1);
        ASSERT_EQ(Start(service, Requests({MalwareUrl}), other), oxa::result::Ok);
    }
    entered.get_future().wait();
    // Were it to wait for the answer of tag 1 in progress, this would never return.
    service.WaitUntilAnswered(2);
    leave.set_value();

    Callback inner;
    Callback outer;
    {
        const wz::host::LookupTag outerTag(2);
        {
            // While the inner tag lives it hides the outer one, so this lookup counts for 3. Once
            // it is gone tag 2 applies again, and the next lookup counts for 2.
            const wz::host::LookupTag innerTag(3);
            ASSERT_EQ(Start(service, Requests({GoodUrl}), inner), oxa::result::Ok);
        }
        ASSERT_EQ(Start(service, Requests({MalwareUrl}), outer), oxa::result::Ok);
    }
    service.WaitUntilAnswered(3);
    EXPECT_THAT(inner.HeardSoFar(), SizeIs(1)) << "answered before the wait for its tag returns";
    service.WaitUntilAnswered(2);
    EXPECT_THAT(outer.HeardSoFar(), SizeIs(1));
    EXPECT_EQ(service.Pending(), 0U);
}

// A held answer comes when the test lets go, whoever waits for it: a wait for its tag returns at
// once, and one that waits already returns when the answers are held.
TEST(HostUrlInfoService, WaitUntilAnsweredReturnsWhileTheAnswersAreHeld)
{
    UrlInfoService service(CloudTable());
    service.Delay(ForEver);
    Callback delayed;
    {
        const wz::host::LookupTag tag(7);
        ASSERT_EQ(Start(service, Requests({MalwareUrl}), delayed), oxa::result::Ok);
    }
    // The thread may reach its wait before or after Hold is called. Both orders are fine, since a
    // wait has to return in either case; if it did not, the join would hang.
    std::thread waiter([&] { service.WaitUntilAnswered(7); });
    service.Hold(true);
    waiter.join();

    // With the delay gone only the hold keeps the lookup back, so the checks below show that a
    // hold outweighs an expired delay: nothing is heard and one lookup stays pending.
    service.Delay(0);
    service.WaitUntilAnswered(7);
    EXPECT_THAT(delayed.HeardSoFar(), IsEmpty());
    EXPECT_EQ(service.Pending(), 1U);
    service.Hold(false);
    service.WaitUntilAnswered(7);
    EXPECT_THAT(delayed.HeardSoFar(), SizeIs(1));
}

TEST(HostUrlInfoService, CancelTakesOnlyTheLookupOfItsCallback)
{
    UrlInfoService service(CloudTable());
    // The hold keeps both lookups waiting, so Cancel certainly finds its own in the queue and the
    // other is still there to be left alone.
    service.Hold(true);
    Callback kept;
    Callback cancelled;
    ASSERT_EQ(Start(service, Requests({MalwareUrl}), kept), oxa::result::Ok);
    ASSERT_EQ(Start(service, Requests({GoodUrl}), cancelled), oxa::result::Ok);
    EXPECT_EQ(service.Service()->Cancel(&cancelled), oxa::result::Ok);
    EXPECT_EQ(cancelled.References(), 0) << "released at once";
    // The repeated call succeeds but is not counted, which is why Cancelled stays at 1 below.
    EXPECT_EQ(service.Service()->Cancel(&cancelled), oxa::result::Ok) << "nothing left to cancel is no failure";
    EXPECT_EQ(service.Cancelled(), 1U);
    EXPECT_EQ(service.Pending(), 1U);

    service.Hold(false);
    service.WaitUntilIdle();
    EXPECT_THAT(kept.HeardSoFar(), SizeIs(1));
    EXPECT_THAT(cancelled.HeardSoFar(), IsEmpty());
}

TEST(HostUrlInfoService, CancelNeverWaitsForACallbackInProgress)
{
    UrlInfoService service(CloudTable());
    Callback callback;
    std::promise<void> entered;
    std::promise<void> leave;
    callback.OnAnswer([&] {
        entered.set_value();
        leave.get_future().wait();
    });
    ASSERT_EQ(Start(service, Requests({MalwareUrl}), callback), oxa::result::Ok);
    entered.get_future().wait();

    // Were Cancel to wait for the answer, this would never return.
    EXPECT_EQ(service.Service()->Cancel(&callback), oxa::result::Ok);
    EXPECT_EQ(service.Cancelled(), 0U) << "a lookup being answered is no longer Cancel's";
    EXPECT_EQ(service.Pending(), 1U);
    // The hook has to be let go before WaitUntilIdle, because the blocked answer still counts as
    // pending and the wait would never end.
    leave.set_value();
    service.WaitUntilIdle();
    EXPECT_THAT(callback.HeardSoFar(), SizeIs(1));
}

// The hold is let go on another thread as Cancel is called, so either Cancel or the worker takes the
// lookup. Run under ThreadSanitizer, this shows that they share nothing unguarded; either way the
// lookup ends once, answered or cancelled, and its callback is released.
TEST(HostUrlInfoService, CancelRacingTheAnswerEndsTheLookupOnce)
{
    // One round shows only one outcome of the race, so many are run to give both orders a chance.
    constexpr int Rounds = 300;
    UrlInfoService service(CloudTable());
    for (int round = 0; round < Rounds; ++round) {
        Callback callback;
        // The service lives through all rounds and its count keeps growing, so each round compares
        // against the count at its start.
        const std::size_t cancelledBefore = service.Cancelled();
        service.Hold(true);
        ASSERT_EQ(Start(service, Requests({MalwareUrl}), callback), oxa::result::Ok);
        // Both threads must arrive before either goes on, which brings Hold(false) and Cancel as
        // close together as possible.
        wz::test::Latch start(2);
        std::thread letGo([&] {
            start.arrive_and_wait();
            service.Hold(false);
        });
        start.arrive_and_wait();
        EXPECT_EQ(service.Service()->Cancel(&callback), oxa::result::Ok);
        letGo.join();
        // Cancel does not wait for an answer in progress, so the callback may still be in use
        // here. The join before it makes sure the hold is off, without which a lookup still queued
        // would never finish.
        service.WaitUntilIdle();
        const std::size_t heard = callback.HeardSoFar().size();
        // The sum is 1 + 0 if the worker won and 0 + 1 if Cancel did. A 0 would be a lost lookup,
        // a 2 one that was both answered and cancelled.
        EXPECT_EQ(heard + (service.Cancelled() - cancelledBefore), 1U) << "round " << round;
        ASSERT_EQ(callback.References(), 0) << "round " << round;
    }
}

TEST(HostUrlInfoService, DroppedLookupsAreReleasedUnanswered)
{
    UrlInfoService service(CloudTable());
    service.Drop(true);
    Callback dropped;
    ASSERT_EQ(Start(service, Requests({MalwareUrl}), dropped), oxa::result::Ok);
    // A dropped lookup counts as finished, so this returns although no answer is ever given. The
    // checks below tell dropping from cancelling and from answering: nothing is heard, counted as
    // cancelled or cached.
    service.WaitUntilIdle();
    EXPECT_THAT(dropped.HeardSoFar(), IsEmpty());
    EXPECT_EQ(dropped.References(), 0);
    EXPECT_EQ(service.Pending(), 0U);
    EXPECT_EQ(service.Cancelled(), 0U);
    EXPECT_THAT(FromCache(service, Requests({MalwareUrl})).answers, ElementsAre(NotCached));

    service.Drop(false);
    Callback answered;
    ASSERT_EQ(Start(service, Requests({MalwareUrl}), answered), oxa::result::Ok);
    service.WaitUntilIdle();
    EXPECT_THAT(answered.HeardSoFar(), SizeIs(1));
}

// The expected lists are kept apart for the cloud and the cache; the asynchronous answer is
// checked against the cloud's list.
struct Wrongly
{
    const char* name;
    WrongAnswer wrong;
    std::vector<Answer> cloud;
    std::vector<Answer> cache;

    friend void PrintTo(const Wrongly& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class HostUrlInfoWrongAnswers : public ::testing::TestWithParam<Wrongly>
{};

TEST_P(HostUrlInfoWrongAnswers, ComeFromEveryCall)
{
    const Wrongly& wrongly = GetParam();
    UrlInfoService service(CloudTable());
    const auto urls = Requests({MalwareUrl, GoodUrl});
    service.AnswerWrongly(wrongly.wrong);

    // The cloud has to be asked first: it fills the cache, and without that the lookup on the next
    // line would find nothing to answer wrongly.
    EXPECT_EQ(FromCloud(service, urls).answers, wrongly.cloud);
    EXPECT_EQ(FromCache(service, urls).answers, wrongly.cache);
    Callback callback;
    ASSERT_EQ(Start(service, urls, callback), oxa::result::Ok);
    service.WaitUntilIdle();
    const auto heard = callback.HeardSoFar();
    ASSERT_THAT(heard, SizeIs(1));
    EXPECT_EQ(heard[0].result, oxa::result::Ok);
    EXPECT_EQ(heard[0].answers, wrongly.cloud);

    service.AnswerWrongly(WrongAnswer::None);
    // Two URLs gave one answer under MissingItem, yet both are found here. The error is thus
    // applied on the way out and not stored.
    EXPECT_THAT(FromCache(service, urls).answers, ElementsAre(Malware, Good)) << "the cache keeps the true answers";
}

// Takes the answer by value, so the shared constants stay as they are.
Answer WithVerdict(Answer answer, std::uint8_t value)
{
    answer.verdict = value;
    return answer;
}

constexpr std::uint8_t UnknownVerdict = 3;

// MissingItem leaves out the last answer, so two URLs give Malware alone. UnknownVerdict changes
// only the verdict: the first item keeps malware 1 although its verdict is now 3.
INSTANTIATE_TEST_SUITE_P(
    Table, HostUrlInfoWrongAnswers,
    ::testing::Values(Wrongly{"MissingItem", WrongAnswer::MissingItem, {Malware}, {Malware}},
                      Wrongly{"UnknownVerdict",
                              WrongAnswer::UnknownVerdict,
                              {WithVerdict(Malware, UnknownVerdict), WithVerdict(Good, UnknownVerdict)},
                              {WithVerdict(Malware, UnknownVerdict), WithVerdict(Good, UnknownVerdict)}}),
    [](const ::testing::TestParamInfo<Wrongly>& test) { return test.param.name; });

struct Failing
{
    const char* name;
    UrlInfoCall call;

    friend void PrintTo(const Failing& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class HostUrlInfoFailures : public ::testing::TestWithParam<Failing>
{
protected:
    // What each call gives while `GetParam().call` fails: its result code, and for the lookups
    // whether the cache learnt anything and the callback heard anything.
    void ExpectEachCall(UrlInfoService& service, bool failing)
    {
        const UrlInfoCall failed = GetParam().call;
        // Only the call under test may fail, and only while failing is true. Every other call must
        // give Ok, which shows that one failure does not spread.
        const auto expected = [&](UrlInfoCall call) {
            return failing && call == failed ? CloudFailure : oxa::result::Ok;
        };
        // The list starts with Good while the URL asked for is Malware, so the two outcomes can be
        // told apart: Good means the list was left alone, Malware that it was replaced.
        pnx::qmr4urls::UrlInfos kept;
        kept.resize(1);
        kept[0].verdict = verdict::Good;
        EXPECT_EQ(service.Service()->GetUrlsInfo(NoParent, Requests({MalwareUrl}), TimeoutMs, &kept),
                  expected(UrlInfoCall::GetUrlsInfo));
        EXPECT_THAT(AnswersOf(kept), ElementsAre(expected(UrlInfoCall::GetUrlsInfo) == 0 ? Malware : Good))
            << "a failure leaves the answers alone";

        const Asked cached = FromCache(service, Requests({GoodUrl}));
        EXPECT_EQ(cached.result, expected(UrlInfoCall::GetUrlsInfoFromCache));

        Callback callback;
        // The hold makes sure that Cancel meets a waiting lookup. If GetUrlsInfoAsync is the
        // failing call, nothing was started, so Cancel still gives Ok and nothing is heard.
        service.Hold(true);
        EXPECT_EQ(Start(service, Requests({GoodUrl}), callback), expected(UrlInfoCall::GetUrlsInfoAsync));
        EXPECT_EQ(service.Service()->Cancel(&callback), expected(UrlInfoCall::Cancel));
        service.Hold(false);
        service.WaitUntilIdle();
        const auto heard = callback.HeardSoFar();
        if (expected(UrlInfoCall::Cancel) == CloudFailure) {
            ASSERT_THAT(heard, SizeIs(1)) << "a failed Cancel cancels nothing";
            EXPECT_THAT(heard[0].answers, ElementsAre(Good));
        } else {
            EXPECT_THAT(heard, IsEmpty());
        }
        EXPECT_EQ(callback.References(), 0);

        Callback answered;
        // Uses a URL not asked for earlier in the test, so the cache check further down cannot be
        // upset by an earlier answer.
        if (oxa::Failed(Start(service, Requests({"http://phishing.example.com/"}), answered))) {
            EXPECT_EQ(answered.References(), 0) << "a lookup that did not start keeps no callback";
            // Nothing was started, so there is no answer to check and the rest does not apply.
            return;
        }
        service.WaitUntilIdle();
        const auto answers = answered.HeardSoFar();
        ASSERT_THAT(answers, SizeIs(1));
        EXPECT_EQ(answers[0].result, expected(UrlInfoCall::AsyncAnswer));
        if (oxa::Failed(answers[0].result)) {
            EXPECT_THAT(answers[0].answers, IsEmpty());
            EXPECT_THAT(FromCache(service, Requests({"http://phishing.example.com/"})).answers, ElementsAre(NotCached))
                << "a failed answer is not cached";
        } else {
            EXPECT_THAT(answers[0].answers, ElementsAre(Phishing));
        }
    }
};

// Both passes use the same service, so the second also shows that a failure leaves no lasting
// trace once its code is set back to Ok.
TEST_P(HostUrlInfoFailures, FailOneCallUntilMadeToWorkAgain)
{
    UrlInfoService service(CloudTable());
    service.Fail(GetParam().call, CloudFailure);
    ExpectEachCall(service, true);
    service.Fail(GetParam().call, oxa::result::Ok);
    ExpectEachCall(service, false);
}

INSTANTIATE_TEST_SUITE_P(Table, HostUrlInfoFailures,
                         ::testing::Values(Failing{"GetUrlsInfo", UrlInfoCall::GetUrlsInfo},
                                           Failing{"GetUrlsInfoFromCache", UrlInfoCall::GetUrlsInfoFromCache},
                                           Failing{"GetUrlsInfoAsync", UrlInfoCall::GetUrlsInfoAsync},
                                           Failing{"AsyncAnswer", UrlInfoCall::AsyncAnswer},
                                           Failing{"Cancel", UrlInfoCall::Cancel}),
                         [](const ::testing::TestParamInfo<Failing>& test) { return test.param.name; });

TEST(HostUrlInfoService, GoingAwayDropsWaitingLookupsAndLeavesTheObjectUsable)
{
    // The callback is declared outside the block so that it outlives the service and its reference
    // count can be read afterwards.
    Callback waiting;
    oxa::objptr_t<pnx::qmr4urls::IUrlInfoService> kept;
    {
        UrlInfoService service(CloudTable());
        // This extra reference keeps the interface object alive after its UrlInfoService is
        // destroyed. Direct calls still work from the table, but an asynchronous one needs the
        // service's thread and is refused.
        kept = oxa::objptr_t<pnx::qmr4urls::IUrlInfoService>(service.Service());
        service.Hold(true);
        ASSERT_EQ(Start(service, Requests({MalwareUrl}), waiting), oxa::result::Ok);
    }
    EXPECT_THAT(waiting.HeardSoFar(), IsEmpty());
    EXPECT_EQ(waiting.References(), 0);

    Callback late;
    EXPECT_EQ(kept->GetUrlsInfoAsync(NoParent, Requests({MalwareUrl}), &late), oxa::result::InvalidState)
        << "nobody is left to answer";
    EXPECT_EQ(late.References(), 0);
    pnx::qmr4urls::UrlInfos infos;
    EXPECT_EQ(kept->GetUrlsInfo(NoParent, Requests({MalwareUrl}), TimeoutMs, &infos), oxa::result::Ok);
    EXPECT_THAT(AnswersOf(infos), ElementsAre(Malware));
}

class HostUrlInfoOffer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random suffix keeps test processes that run side by side out of each other's folder,
        // which matters because TearDown deletes the whole of it.
        m_folder = std::filesystem::temp_directory_path() / ("wz_host_cloud_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;
};

TEST_F(HostUrlInfoOffer, PublishesTheServiceOfTheDataFolder)
{
    // The locator is declared before the service and so is destroyed after it.
    wz::host::ServiceLocator locator;
    const auto service = UrlInfoService::Offer(WZ_HOST_DATA_PATH, locator);
    oxa::objptr_t<pnx::qmr4urls::IUrlInfoService> published;
    ASSERT_EQ(locator.GetService(pnx::qmr4urls::IUrlInfoService::Iid, 0, published.ReceiveObject()), oxa::result::Ok);
    // The pointers are compared to show that the locator hands out the very object the returned
    // service owns, not a second one with a cache of its own.
    EXPECT_EQ(published.Get(), service->Service());
    pnx::qmr4urls::UrlInfos infos;
    ASSERT_EQ(published->GetUrlsInfo(NoParent, Requests({"http://cloud-malware.example.com/"}), TimeoutMs, &infos),
              oxa::result::Ok);
    EXPECT_THAT(AnswersOf(infos), ElementsAre(Malware));
}

TEST_F(HostUrlInfoOffer, PublishesNothingForAnUnusableFile)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Offer reads it. The host's entry is an empty object, which the configuration refuses.
    std::ofstream(m_folder / wz::host::HostConfigFileName) << R"({"cloud": {"a.example.com": {}}})";
    wz::host::ServiceLocator locator;
    EXPECT_THROW(UrlInfoService::Offer(m_folder, locator), wz::host::HostConfigError);
    oxa::objptr_t<pnx::qmr4urls::IUrlInfoService> published;
    // The locator must still be empty after the exception, so that no component can find a service
    // built from a refused file.
    EXPECT_EQ(locator.GetService(pnx::qmr4urls::IUrlInfoService::Iid, 0, published.ReceiveObject()),
              oxa::result::NotFound);
}

} // namespace
