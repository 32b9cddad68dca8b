// The statistics client through its interfaces, with the stand-in host's cloud service.
#include "app_core/url_normalization_service.h"
#include "host/update_list.h"
#include "internal/oxa/module_lock.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "pnx/statistics_sender.h"
#include "webnetstat/statistics_records.h"
#include "webnetstat_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ios>
#include <ostream>
#include <string>
#include <vector>

namespace {

using app_core::service_manager::IStorageObjectState;
using app_core::service_manager::IStorageUpdateDelegate;
using app_core::service_manager::IUpdateDelegate;
using oxa::trace_level::Error;
using oxa::trace_level::Info;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using wz::host::TraceRecord;
using wz::host::UrlInfoCall;
using wz::host::UrlInfoService;
using wz::host::WrongAnswer;
using wz::tests::GoodOrg;
using wz::tests::Item;
using wz::tests::Malware;
using wz::tests::NoData;
using wz::tests::ResponseProbe;
using wz::tests::Texts;
using wz::tests::WebNetStatHost;

// What the component returns when it rejects a call itself, or finds an answer that it can't use.
constexpr oxa::result_t CheckFailed = oxa::result::UnknownException;
// What the service returns when a test makes it fail. It differs from CheckFailed, so a test can
// tell a code passed on from one that the component gave. The traces show it as 8000004b.
constexpr oxa::result_t ServiceFailure = oxa::result::UnspecifiedError;
constexpr const char* MalwareUrl = "http://malware.example.com/";
// A local URL that the normalizer would change: its answers carry it as asked.
constexpr const char* LocalUrl = "HTTP://LOCALHOST/";

// The outer list has one entry for each response delivered. A match against a single inner list
// therefore also proves that the notify was called exactly once.
std::vector<std::vector<Item>> ItemsOf(const ResponseProbe& notify)
{
    std::vector<std::vector<Item>> items;
    for (const auto& response : notify.Responses()) {
        EXPECT_EQ(response.context, webnetstat::WebNetStatContext::NoContext);
        items.push_back(response.items);
    }
    return items;
}

TEST(WebNetStatCreation, NeedsEveryHostService)
{
    constexpr oxa::result_t Refused = oxa::result::AccessDenied;
    for (const oxa::iid_t iid : {pnx::qmr4urls::IUrlInfoService::Iid, app_core::IUrlTextNormalizer::Iid,
                                 app_core::IUrlNormalizationService::Iid, pnx::IStatisticsSender::Iid}) {
        WebNetStatHost host;
        // The host comes with a component already made. The failure set here meets only the Create
        // below, which has to ask the locator again. A new host in each pass keeps one failure
        // from reaching the next service's turn.
        host.core.locator.Fail(iid, Refused);
        try {
            host.Create();
            ADD_FAILURE() << "created without " << std::hex << iid;
        } catch (const oxa::CreateInstanceException& error) {
            // The locator's own code must come through in the exception, not a general one.
            EXPECT_EQ(error.Code(), Refused) << std::hex << iid;
        }
    }
}

TEST(WebNetStatCreation, AnswersItsInterfaces)
{
    WebNetStatHost host;
    struct InterfaceCase
    {
        oxa::iid_t iid;
        // Whether it is the statistics interface itself.
        bool statistics;
    };
    const InterfaceCase cases[] = {
        {0, true},
        {webnetstat::IWebNetStat::Iid, true},
        {webnetstat::IWebNetStat2::Iid, true},
        {webnetstat::IUrlReputation::Iid, false},
        {webnetstat::IWebNetStatConstruct::Iid, false},
        {IUpdateDelegate::Iid, false},
        {IStorageObjectState::Iid, false},
        {IStorageUpdateDelegate::Iid, false},
    };
    for (const auto& [iid, statistics] : cases) {
        void* out = nullptr;
        ASSERT_EQ(host.component->QueryInterface(iid, &out), oxa::result::Ok) << std::hex << iid;
        ASSERT_NE(out, nullptr);
        if (statistics) {
            // These IDs, 0 among them, must lead to the component's own address. The others may
            // lead to another base, so for them a pointer that is not null is enough.
            EXPECT_EQ(out, static_cast<void*>(host.component.Get())) << std::hex << iid;
        }
        // A successful query adds a reference, which has to be given back or the component would
        // outlive the host.
        static_cast<oxa::IObject*>(out)->Release();
    }
    // Set to something other than null first, so that the null found afterwards must have been
    // written by the refused query.
    void* out = &host;
    EXPECT_EQ(host.component->QueryInterface(0x12345678, &out), oxa::result::NoInterface);
    EXPECT_EQ(out, nullptr);
}

// A component with its configuration loaded. The records of its construction are taken away, so
// that a test sees only those that it causes itself.
class Constructed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // component that is not constructed.
        ASSERT_EQ(m_host.Construct(), oxa::result::Ok);
        m_host.TakeRecords();
    }

    WebNetStatHost m_host;
};

void ExpectLookup(const wz::tests::Lookup& lookup, const std::vector<Item>& items, const std::string& what)
{
    EXPECT_EQ(lookup.code, oxa::result::Ok) << what;
    EXPECT_EQ(lookup.items, items) << what;
}

TEST_F(Constructed, TheCacheKnowsWhatTheCloudAnswered)
{
    // A miss empties a holder that held a record before.
    ExpectLookup(m_host.GetUrlInfo(MalwareUrl, m_host.Stale()), {}, "cache before");
    ExpectLookup(m_host.GetUrlsInfo(MalwareUrl, true, {}, m_host.Stale()), {}, "cache lookup before");
    // This is the lookup that fills the cache: the same two cache lookups that found nothing
    // before it find the answer after it.
    ExpectLookup(m_host.GetUrlsInfo(MalwareUrl, false, {}, m_host.Stale()), {Malware(MalwareUrl)}, "cloud");
    ExpectLookup(m_host.GetUrlInfo(MalwareUrl), {Malware(MalwareUrl)}, "cache after");
    ExpectLookup(m_host.GetUrlsInfo(MalwareUrl, true, {}, m_host.Stale()), {Malware(MalwareUrl)}, "cache lookup after");
    // All five lookups reach the service, the four cache ones too. The cache is the service's, and
    // the component does not answer from a copy of its own.
    EXPECT_EQ(m_host.cloud.AskedUrls(), std::vector<std::string>(5, MalwareUrl));
}

TEST_F(Constructed, AsksTheNormalizedUrlAndAnswersTheUrlAsked)
{
    // The URL and its parent are both normalized for the service, but the answer is given back
    // under the URL as the caller wrote it, so that the caller can match it to the question.
    ExpectLookup(m_host.GetUrlsInfo("HTTP://WWW.Example.ORG/", false, "HTTP://Shop.Example.COM/a"),
                 {GoodOrg("HTTP://WWW.Example.ORG/")}, "cloud");
    EXPECT_THAT(m_host.cloud.AskedUrls(), ElementsAre("http://www.example.org/"));
    EXPECT_THAT(m_host.cloud.AskedParents(), ElementsAre("http://shop.example.com/a"));
    EXPECT_THAT(m_host.cloud.AskedTimeouts(), ElementsAre(wz::tests::QmrTimeoutMs));
    EXPECT_THAT(
        Texts(m_host.TakeRecords(Info)),
        ElementsAre("qmr sync request performed; request: [ { url=http://www.example.org/ } ]; response: [ { "
                    "verdict=1, categories=[ 5, 12 ], cachePolicy=0, ttl=0, pnxError=0, fishing=0, malware=0 } ]"));

    ExpectLookup(m_host.GetUrlsInfo("HTTP://WWW.Example.ORG/", true), {GoodOrg("HTTP://WWW.Example.ORG/")}, "cache");
    // An empty parent goes as it is.
    EXPECT_THAT(m_host.cloud.AskedParents(), ElementsAre("http://shop.example.com/a", ""));
    // Still the one timeout of the cloud lookup: a cache lookup passes none.
    EXPECT_THAT(m_host.cloud.AskedTimeouts(), ElementsAre(wz::tests::QmrTimeoutMs));
    EXPECT_THAT(
        Texts(m_host.TakeRecords(Info)),
        ElementsAre("qmr cache request performed; request: [ { url=http://www.example.org/ } ]; response: [ { "
                    "verdict=1, categories=[ 5, 12 ], cachePolicy=0, ttl=0, pnxError=0, fishing=0, malware=0 } ]"));
}

TEST_F(Constructed, AnswersLocalUrlsWithoutTheService)
{
    // Each answer carries the URL as asked, which the normalizer would have changed.
    for (const char* url :
         {"HTTP://LOCALHOST/", "http://127.0.0.1:8080/a", "http://[FE80::1]/", "http://A.Example.TEST/"}) {
        // All three ways to look up a URL must take the local road, since each of them could reach
        // the service by itself.
        ExpectLookup(m_host.GetUrlsInfo(url), {NoData(url)}, url);
        ExpectLookup(m_host.GetUrlsInfo(url, true), {NoData(url)}, url);
        ExpectLookup(m_host.GetUrlInfo(url), {NoData(url)}, url);
    }
    EXPECT_THAT(m_host.cloud.AskedUrls(), IsEmpty());
}

// One way for a lookup to go wrong: knob sets the fault in the service, fromCache picks the lookup
// that meets it, and code is what the caller must get.
struct FailureCase
{
    const char* what;
    std::function<void(UrlInfoService&)> knob;
    bool fromCache;
    oxa::result_t code;
};

// A code from the service is passed on unchanged. An answer list of the wrong length or with an
// unknown verdict comes with a success code, so the component has to find the fault itself and
// returns CheckFailed.
TEST_F(Constructed, AFailedLookupLeavesTheResponseAsItWas)
{
    const FailureCase cases[] = {
        {"cloud fails", [](UrlInfoService& cloud) { cloud.Fail(UrlInfoCall::GetUrlsInfo, ServiceFailure); }, false,
         ServiceFailure},
        {"cache fails", [](UrlInfoService& cloud) { cloud.Fail(UrlInfoCall::GetUrlsInfoFromCache, ServiceFailure); },
         true, ServiceFailure},
        {"cloud answer missing", [](UrlInfoService& cloud) { cloud.AnswerWrongly(WrongAnswer::MissingItem); }, false,
         CheckFailed},
        {"cache answer missing", [](UrlInfoService& cloud) { cloud.AnswerWrongly(WrongAnswer::MissingItem); }, true,
         CheckFailed},
        {"unknown verdict", [](UrlInfoService& cloud) { cloud.AnswerWrongly(WrongAnswer::UnknownVerdict); }, false,
         CheckFailed},
    };
    // The cache has an answer, so that the cache lookup would fill the response.
    ASSERT_EQ(m_host.GetUrlsInfo(MalwareUrl).code, oxa::result::Ok);
    // The item in the holder before each lookup. Finding it alone afterwards shows that the
    // response is written only once the whole answer has been converted.
    const Item stale = wz::tests::ItemOf(WebNetStatHost::StaleAnswer());
    for (const auto& [what, knob, fromCache, code] : cases) {
        knob(m_host.cloud);
        const auto lookup = m_host.GetUrlsInfo(MalwareUrl, fromCache, {}, m_host.Stale());
        EXPECT_EQ(lookup.code, code) << what;
        EXPECT_THAT(lookup.items, ElementsAre(stale)) << what;
        // The host is shared by all cases, so each fault is taken back. Otherwise the
        // ServiceFailure of the first case would also meet "cloud answer missing", which expects
        // CheckFailed.
        m_host.cloud.Fail(UrlInfoCall::GetUrlsInfo, oxa::result::Ok);
        m_host.cloud.Fail(UrlInfoCall::GetUrlsInfoFromCache, oxa::result::Ok);
        m_host.cloud.AnswerWrongly(WrongAnswer::None);
    }
}

// Each call breaks one precondition and must fail before it has any effect. The effects are
// checked together after the loop: no URL asked, no lookup pending, no statistics sent, no notify
// called and no response filled.
TEST_F(Constructed, RejectedRequestsSendAndLeaveNothing)
{
    ResponseProbe notify;
    webnetstat::WebNetStatUrlFltStat urlFilter;
    // The record has its URL, so the pair of component 2 and type 1 is the reason for the refusal.
    urlFilter.componentId = 2;
    urlFilter.typeId = 1;
    urlFilter.url = MalwareUrl;
    webnetstat::WebNetStatURLsRequest batch;
    batch.urls.push_back(oxa::string8_t(MalwareUrl));
    // A batch request in a holder, valid in itself, for the method that takes a single URL: it
    // must be refused by its type.
    const oxa::SerObjHolder batchHolder = m_host.Hold(batch);
    webnetstat::WebNetStatURLRequest single;
    single.url = MalwareUrl;
    const oxa::SerObjHolder singleHolder = m_host.Hold(single);
    // Shared by the calls that fail for another reason than a missing response, and still empty at
    // the end.
    oxa::SerObjHolder response;
    struct RejectedCase
    {
        const char* what;
        std::function<oxa::result_t()> call;
    };
    const RejectedCase cases[] = {
        {"empty url", [&] { return m_host.GetUrlInfo("").code; }},
        {"no info holder", [&] { return m_host.As<webnetstat::IUrlReputation>()->GetUrlInfo(MalwareUrl, nullptr); }},
        {"unclosed address", [&] { return m_host.GetUrlsInfo("http://[::1").code; }},
        {"unclosed address from cache", [&] { return m_host.GetUrlsInfo("http://[::1", true).code; }},
        {"request of another type", [&] { return m_host.component->GetUrlsInfo(&batchHolder, &response); }},
        {"no request", [&] { return m_host.component->GetUrlsInfo(nullptr, &response); }},
        {"no response", [&] { return m_host.component->GetUrlsInfo(&singleHolder, nullptr); }},
        {"no response from cache", [&] { return m_host.component->GetUrlsInfoFromCache(&singleHolder, nullptr); }},
        {"unclosed address in a batch", [&] { return m_host.Post({MalwareUrl, "http://[::1"}, &notify); }},
        {"batch without notify", [&] { return m_host.Post({MalwareUrl}, nullptr); }},
        {"no record", [&] { return m_host.component->Post(nullptr, &notify); }},
        {"url filter of component 2 and type 1", [&] { return m_host.PostRecord(urlFilter); }},
        {"cancel without notify", [&] { return m_host.component->Cancel(nullptr); }},
    };
    for (const auto& [what, call] : cases) {
        EXPECT_EQ(call(), CheckFailed) << what;
    }
    // One rejected batch has a good URL in front of the bad one. That nothing was asked shows that
    // a batch is checked as a whole before any of it is sent.
    EXPECT_THAT(m_host.cloud.AskedUrls(), IsEmpty());
    EXPECT_EQ(m_host.cloud.Pending(), 0U);
    EXPECT_THAT(m_host.statistics.TakeSent(), IsEmpty());
    EXPECT_EQ(notify.Count(), 0U);
    EXPECT_EQ(response.Object(), nullptr);
    // Nothing was registered: a cancel does not reach the service.
    m_host.cloud.Fail(UrlInfoCall::Cancel, ServiceFailure);
    // With a lookup registered, this would return ServiceFailure, as the service has just been
    // told to fail a cancel.
    EXPECT_EQ(m_host.component->Cancel(&notify), oxa::result::Ok);
}

// Posted in this order: two cloud URLs, the first to be normalized, and two local ones.
std::vector<std::string> MixedBatch()
{
    return {"http://WWW.EXAMPLE.ORG/", LocalUrl, MalwareUrl, "http://intranet/"};
}
std::vector<Item> FailedBatch()
{
    // What a batch gives when the cloud has no usable answer: an item for each URL, none left out.
    // The cloud URLs come back normalized, unlike in a single lookup, while the local ones keep
    // their spelling, as LocalUrl shows.
    return {NoData("http://www.example.org/"), NoData(LocalUrl), NoData(MalwareUrl), NoData("http://intranet/")};
}

::testing::Matcher<TraceRecord> InfoRecord(const std::string& text)
{
    return TraceRecord{Info, text};
}
::testing::Matcher<TraceRecord> ErrorRecord(const std::string& text)
{
    return TraceRecord{Error, text};
}
// An error record of the boundary, which adds where the exception was thrown.
::testing::Matcher<TraceRecord> BoundaryRecord(const std::string& part)
{
    // Only a part of the text is compared, since the place of the throw changes whenever the code
    // there moves.
    return ::testing::AllOf(::testing::Field(&TraceRecord::level, Error),
                            ::testing::Field(&TraceRecord::text, HasSubstr(part)));
}

// The cloud URLs of MixedBatch as the service gets them.
constexpr const char* AskedBatch = "[ { url=http://www.example.org/ }, { url=http://malware.example.com/ } ]";

// One outcome of the same mixed batch: the fault set in the service, the items that the notify
// must get and the records that must be traced.
struct BatchCase
{
    const char* what;
    std::function<void(UrlInfoService&)> knob;
    std::vector<Item> items;
    // Every record of the levels Info and Error, in order.
    std::vector<::testing::Matcher<TraceRecord>> records;

    // GoogleTest finds this by argument-dependent lookup and uses it to name the case in a failure
    // message. Without it the message would show the raw bytes of the object.
    friend void PrintTo(const BatchCase& batch, std::ostream* stream)
    {
        *stream << batch.what;
    }
};

// Same set-up as Constructed, but on TestWithParam, which TEST_P needs for GetParam.
class PostedBatch : public ::testing::TestWithParam<BatchCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_host.Construct(), oxa::result::Ok);
        m_host.TakeRecords();
    }

    WebNetStatHost m_host;
};

TEST_P(PostedBatch, AnswersOnceInPostedOrder)
{
    const BatchCase& batch = GetParam();
    // Set before the post, as the service may fail already when the lookup is started.
    batch.knob(m_host.cloud);
    ResponseProbe notify;
    // The post succeeds in every case, even when the service refuses to start the lookup. From
    // here on a failure reaches the caller only through the items.
    ASSERT_EQ(m_host.Post(MixedBatch(), &notify, "HTTP://Example.COM/page"), oxa::result::Ok);
    // The answer may arrive after Post has returned, so the checks below have to wait until the
    // service has nothing left to do.
    m_host.cloud.WaitUntilIdle();

    EXPECT_THAT(ItemsOf(notify), ElementsAre(batch.items));
    EXPECT_THAT(m_host.cloud.AskedUrls(), ElementsAre("http://www.example.org/", MalwareUrl));
    EXPECT_THAT(m_host.cloud.AskedParents(), ElementsAre("http://example.com/page"));
    std::vector<TraceRecord> records = m_host.TakeRecords();
    // Records of other levels are dropped, so the expected lists can be complete: one Info or
    // Error record too many fails the case.
    std::erase_if(records, [](const TraceRecord& record) { return record.level != Info && record.level != Error; });
    EXPECT_THAT(records, ElementsAreArray(batch.records));
    EXPECT_EQ(m_host.cloud.Pending(), 0U);
    EXPECT_EQ(notify.Malformed(), 0U);
}

// In the mixed batch the places 0 and 2 go to the cloud and 1 and 3 are local. The service sees
// two URLs, and its answers 0 and 1 must land in places 0 and 2 again. When the lookup can't be
// started, its code takes the same path as a failed answer, which is why that case has two error
// records.
INSTANTIATE_TEST_SUITE_P(
    Answers, PostedBatch,
    ::testing::Values(
        BatchCase{
            "answered",
            [](UrlInfoService&) {},
            {GoodOrg("http://www.example.org/"), NoData(LocalUrl), Malware(MalwareUrl), NoData("http://intranet/")},
            {InfoRecord(std::string("qmr async request completed; request: ") + AskedBatch +
                        "; response: [ { verdict=1, categories=[ 5, 12 ], cachePolicy=0, ttl=0, pnxError=0, "
                        "fishing=0, malware=0 }, { verdict=2, categories=[], cachePolicy=0, ttl=0, "
                        "pnxError=0, fishing=0, malware=1 } ]")}},
        BatchCase{"failed",
                  [](UrlInfoService& cloud) { cloud.Fail(UrlInfoCall::AsyncAnswer, 1); },
                  FailedBatch(),
                  {ErrorRecord("webnetstat::QmrUrlInfoAsyncCallback::HandleResult error from PNX: 1")}},
        BatchCase{"not started",
                  [](UrlInfoService& cloud) { cloud.Fail(UrlInfoCall::GetUrlsInfoAsync, ServiceFailure); },
                  FailedBatch(),
                  {ErrorRecord("Qmr4Urls::GetUrlsInfoAsync failed: 8000004b"),
                   ErrorRecord("webnetstat::QmrUrlInfoAsyncCallback::HandleResult error from PNX: 8000004b")}},
        BatchCase{"answer missing",
                  [](UrlInfoService& cloud) { cloud.AnswerWrongly(WrongAnswer::MissingItem); },
                  FailedBatch(),
                  {ErrorRecord("webnetstat::QmrUrlInfoAsyncCallback::HandleResult wrong number of answers from "
                               "PNX: 1 for 2 urls")}},
        // The answer is traced before it fails to convert.
        BatchCase{"unknown verdict",
                  [](UrlInfoService& cloud) { cloud.AnswerWrongly(WrongAnswer::UnknownVerdict); },
                  FailedBatch(),
                  {InfoRecord(std::string("qmr async request completed; request: ") + AskedBatch +
                              "; response: [ { verdict=3, categories=[ 5, 12 ], cachePolicy=0, ttl=0, pnxError=0, "
                              "fishing=0, malware=0 }, { verdict=3, categories=[], cachePolicy=0, ttl=0, "
                              "pnxError=0, fishing=0, malware=1 } ]"),
                   BoundaryRecord("Invalid argument")}}),
    [](const auto& test) {
        // A case name may not hold spaces, so "answer missing" becomes "answer_missing".
        std::string name = test.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(Constructed, AsksTheCloudOnlyForTheUrlsThatAreNotLocal)
{
    ResponseProbe notify;
    ASSERT_EQ(m_host.Post({"http://localhost/", MalwareUrl}, &notify), oxa::result::Ok);
    m_host.cloud.WaitUntilIdle();
    // The service's answer 0 belongs to place 1 here, since the local URL stands in front. An
    // answer placed by its own index would land on the wrong URL.
    EXPECT_THAT(ItemsOf(notify), ElementsAre(ElementsAre(NoData("http://localhost/"), Malware(MalwareUrl))));
    EXPECT_THAT(m_host.cloud.AskedUrls(), ElementsAre(MalwareUrl));
}

TEST_F(Constructed, AnswersABatchWithoutCloudUrlsAtOnce)
{
    // The service would now hold back any answer. As the responses are read below without a wait,
    // they can only have come from within Post.
    m_host.cloud.Hold(true);
    ResponseProbe empty;
    ResponseProbe local;
    ASSERT_EQ(m_host.Post({}, &empty), oxa::result::Ok);
    // An empty batch still gets its one response, with no items in it, so a caller that waits for
    // the notify is not left waiting.
    EXPECT_THAT(ItemsOf(empty), ElementsAre(IsEmpty()));
    ASSERT_EQ(m_host.Post({LocalUrl, "http://127.0.0.1:8080/a"}, &local), oxa::result::Ok);
    EXPECT_THAT(ItemsOf(local), ElementsAre(ElementsAre(NoData(LocalUrl), NoData("http://127.0.0.1:8080/a"))));
    EXPECT_THAT(m_host.cloud.AskedUrls(), IsEmpty());
    EXPECT_EQ(m_host.cloud.Pending(), 0U);
}

TEST_F(Constructed, CancelTakesTheOldestLookupOfItsNotify)
{
    ResponseProbe notify;
    // The service would fail any cancel that reaches it, so Ok shows that with nothing pending it
    // is not asked.
    m_host.cloud.Fail(UrlInfoCall::Cancel, ServiceFailure);
    EXPECT_EQ(m_host.component->Cancel(&notify), oxa::result::Ok) << "nothing pending";
    m_host.cloud.Fail(UrlInfoCall::Cancel, oxa::result::Ok);

    // Held back, so that both lookups are still pending when the cancel comes. Otherwise the first
    // might be answered already and the cancel would take the second.
    m_host.cloud.Hold(true);
    ASSERT_EQ(m_host.Post({MalwareUrl}, &notify), oxa::result::Ok);
    ASSERT_EQ(m_host.Post({"http://www.example.org/"}, &notify), oxa::result::Ok);
    EXPECT_EQ(m_host.component->Cancel(&notify), oxa::result::Ok);
    EXPECT_EQ(m_host.cloud.Cancelled(), 1U);
    m_host.cloud.Hold(false);
    m_host.cloud.WaitUntilIdle();
    // One cancel takes one lookup, the first posted. The second, with the same notify, is still
    // answered, and nothing is delivered for the cancelled one.
    EXPECT_THAT(ItemsOf(notify), ElementsAre(ElementsAre(GoodOrg("http://www.example.org/"))));
}

TEST_F(Constructed, ALookupThatTheServiceFailsToCancelIsStillAnswered)
{
    ResponseProbe notify;
    m_host.cloud.Hold(true);
    ASSERT_EQ(m_host.Post({MalwareUrl}, &notify), oxa::result::Ok);
    m_host.cloud.Fail(UrlInfoCall::Cancel, ServiceFailure);
    // The caller gets the service's own code and so learns that the lookup was not stopped and
    // that a response may still come.
    EXPECT_EQ(m_host.component->Cancel(&notify), ServiceFailure);
    m_host.cloud.Hold(false);
    m_host.cloud.WaitUntilIdle();
    EXPECT_THAT(ItemsOf(notify), ElementsAre(ElementsAre(Malware(MalwareUrl))));
    // Out of the registry already: the answer says nothing about it.
    EXPECT_THAT(m_host.TakeRecords(Error), ElementsAre(::testing::Field(&TraceRecord::text, HasSubstr("0x8000004b"))));
}

TEST_F(Constructed, SendsStatisticsWithoutANotify)
{
    webnetstat::CloudAntiMalwareStat detection;
    detection.url = MalwareUrl;
    detection.hostIp = "192.0.2.1:80";
    // Unlike a batch of URLs, which is refused without a notify, a statistics record has no answer
    // to deliver and needs none.
    EXPECT_EQ(m_host.PostRecord(detection), oxa::result::Ok);
    const auto sent = m_host.statistics.TakeSent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].key, u"0x38273a6f");
}

TEST_F(Constructed, TracesItsSettingsAndKeepsThemWhenAConfigurationDoesNotLoad)
{
    // SetUp has constructed the component already and dropped the records. A second Construct is
    // allowed and traces the settings again.
    ASSERT_EQ(m_host.Construct(), oxa::result::Ok);
    EXPECT_THAT(
        m_host.TakeRecords(Info),
        Contains(TraceRecord{
            Info, "webnetstat constructed; settings: { qmrTimeoutMs=500, configFile=%ZONES%/webnetstat_zones.json }"}));

    // A configuration that does not load keeps the settings too: the file name of a failed
    // Construct would name no configuration in force.
    constexpr std::uint32_t OtherTimeoutMs = 900;
    EXPECT_EQ(m_host.As<webnetstat::IWebNetStatConstruct>()->Construct(nullptr), CheckFailed);
    // Written under the file name that is in force, so the next Construct reads the damaged text.
    m_host.WriteFileRoad("{ damaged");
    // Given a new timeout along with a file that does not load. If the timeout were taken over
    // before the file is read, the lookup below would ask with 900.
    EXPECT_LT(m_host.Construct(wz::tests::ZoneFileSetting, OtherTimeoutMs), 0);
    EXPECT_LT(m_host.Construct(u"%ZONES%/missing.json", OtherTimeoutMs), 0);
    // The zones decide what is local: with com listed, the URL goes to the cloud. An answer from
    // there shows that the old zones are still in use.
    ExpectLookup(m_host.GetUrlsInfo(MalwareUrl), {Malware(MalwareUrl)}, "com still listed");
    EXPECT_THAT(m_host.cloud.AskedTimeouts(), ElementsAre(wz::tests::QmrTimeoutMs));

    const auto updates = wz::host::MakeUpdates({{m_host.WriteFileRoad(wz::tests::ZoneFile({"net", "org"}))}});
    // Verify has to come first: HandleUpdate takes no argument, so it can only put in force what
    // VerifyUpdate was given.
    ASSERT_EQ(m_host.As<IUpdateDelegate>()->VerifyUpdate(&updates), oxa::result::Ok);
    ASSERT_EQ(m_host.As<IUpdateDelegate>()->HandleUpdate(), oxa::result::Ok);
    // The new list has net and org but not com, so malware.example.com now counts as local and is
    // answered without the service.
    ExpectLookup(m_host.GetUrlsInfo(MalwareUrl), {NoData(MalwareUrl)}, "com updated away");

    m_host.WriteFileRoad(wz::tests::ZoneFile(wz::tests::KnownZones()));
    ASSERT_EQ(m_host.Construct(wz::tests::ZoneFileSetting, OtherTimeoutMs), oxa::result::Ok);
    ExpectLookup(m_host.GetUrlsInfo(MalwareUrl), {Malware(MalwareUrl)}, "com listed again");
    // Two entries for three successful lookups: the one in between was local and asked nothing.
    // The first keeps the old timeout, and the last has the 900 of the Construct that succeeded.
    EXPECT_THAT(m_host.cloud.AskedTimeouts(), ElementsAre(wz::tests::QmrTimeoutMs, OtherTimeoutMs));
}

TEST(WebNetStatStorage, ReadsTheConfigurationFromTheStorageByItsFileName)
{
    WebNetStatHost host;
    const auto state = host.As<IStorageObjectState>();
    EXPECT_EQ(state->SetStorage(nullptr), CheckFailed);
    // The storage has to be set before Construct, which reads the configuration.
    ASSERT_EQ(state->SetStorage(host.ZoneStorage(wz::tests::ZoneFile({"net"})).Get()), oxa::result::Ok);
    EXPECT_THAT(host.TakeRecords(Info), ElementsAre(TraceRecord{Info, "storage set"}));
    // The file road's copy lists com: only the storage's is read.
    host.WriteFileRoad(wz::tests::ZoneFile({"com", "net"}));
    // The folders in front of the file name play no part: the storage holds the zone file without
    // them and it is still found.
    ASSERT_EQ(host.Construct(u"C:\\ProgramData\\%ZONES%\\webnetstat_zones.json"), oxa::result::Ok);

    ExpectLookup(host.GetUrlsInfo(MalwareUrl), {NoData(MalwareUrl)}, "com");
    // Both lookups give no data, but for different reasons: com is not in the storage's list and
    // is answered locally, while net is listed and asked, and the service knows nothing of it.
    // Only the list of asked URLs tells the two apart.
    ExpectLookup(host.GetUrlsInfo("http://www.example.net/"), {NoData("http://www.example.net/")}, "net");
    EXPECT_THAT(host.cloud.AskedUrls(), ElementsAre("http://www.example.net/"));
}

TEST(WebNetStatUnconstructed, LooksUpAndUpdatesNothingButSendsStatistics)
{
    WebNetStatHost host;
    // A Construct that fails on a new component leaves it as if it had never been called, which is
    // the state that the cases below need.
    EXPECT_LT(host.Construct(u"%ZONES%/missing.json"), 0);
    host.TakeRecords();
    ResponseProbe notify;
    // This list and the storage below are valid, so the refusals come from the state of the
    // component and not from what it is given.
    const auto updates = wz::host::MakeUpdates({{host.WriteFileRoad(wz::tests::ZoneFile({"com"}))}});
    const auto storage = host.ZoneStorage(wz::tests::ZoneFile({"com"}));
    struct CallCase
    {
        const char* what;
        std::function<oxa::result_t()> call;
    };
    // Even the local URL and the empty batch, which would need no service, are refused. Handling
    // an update and rolling it back are refused as well, not passed over as having nothing to do.
    const CallCase cases[] = {
        {"cloud lookup", [&] { return host.GetUrlsInfo(MalwareUrl).code; }},
        {"cache lookup", [&] { return host.GetUrlsInfo(MalwareUrl, true).code; }},
        {"local lookup", [&] { return host.GetUrlsInfo("http://localhost/").code; }},
        {"reputation", [&] { return host.GetUrlInfo(MalwareUrl).code; }},
        {"empty batch", [&] { return host.Post({}, &notify); }},
        {"local batch", [&] { return host.Post({"http://localhost/"}, &notify); }},
        {"batch", [&] { return host.Post({MalwareUrl}, &notify); }},
        {"update", [&] { return host.As<IUpdateDelegate>()->VerifyUpdate(&updates); }},
        {"handle update", [&] { return host.As<IUpdateDelegate>()->HandleUpdate(); }},
        {"rollback update", [&] { return host.As<IUpdateDelegate>()->RollbackUpdate(); }},
        {"storage update", [&] { return host.As<IStorageUpdateDelegate>()->VerifyUpdate(storage.Get()); }},
        {"storage rollback", [&] { return host.As<IStorageUpdateDelegate>()->RollbackUpdate(); }},
    };
    for (const auto& [what, call] : cases) {
        EXPECT_EQ(call(), CheckFailed) << what;
    }
    // A refused batch returns its code and must not call the notify too, or the caller would
    // handle one failure twice.
    EXPECT_EQ(notify.Count(), 0U);
    EXPECT_THAT(host.cloud.AskedUrls(), IsEmpty());

    host.TakeRecords();
    // The commit returns Ok even here. That it was refused shows only in the trace, where the
    // method's name is followed by the failed check.
    EXPECT_EQ(host.As<IStorageUpdateDelegate>()->CommitUpdate(), oxa::result::Ok);
    EXPECT_THAT(Texts(host.TakeRecords()),
                ElementsAre("webnetstat::WebNetStat::HandleUpdate", HasSubstr("CheckFailed")));

    webnetstat::CloudAntiMalwareStat detection;
    detection.url = MalwareUrl;
    // Statistics need no configuration, so a component whose zones never loaded still sends them.
    EXPECT_EQ(host.PostRecord(detection), oxa::result::Ok);
    EXPECT_EQ(host.statistics.TakeSent().size(), 1U);
}

TEST(WebNetStatRelease, AnAnswerAfterTheComponentWentIsStillDelivered)
{
    WebNetStatHost host;
    // The host has made a component already. It goes first, so that the count taken next is the
    // one without any component.
    host.component.Reset();
    const std::int32_t before = oxa::detail::ModuleObjectCount();
    host.Create();
    ASSERT_EQ(host.Construct(), oxa::result::Ok);
    ResponseProbe notify;
    host.cloud.Hold(true);
    ASSERT_EQ(host.Post({MalwareUrl}, &notify), oxa::result::Ok);

    // Drops the host's reference while the lookup is pending. The count must stay above its start:
    // the lookup keeps objects of the module alive, and the answer needs them.
    host.component.Reset();
    EXPECT_GT(oxa::detail::ModuleObjectCount(), before);
    host.cloud.Hold(false);
    host.cloud.WaitUntilIdle();
    EXPECT_THAT(ItemsOf(notify), ElementsAre(ElementsAre(Malware(MalwareUrl))));
    // The count is back where it began, so the delivered answer has released the last of these
    // objects. A higher count would mean a leak, which would also keep the module from being
    // unloaded.
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before);
    // The probe lives on the stack, so a reference left here would point to a dead object once the
    // test returns.
    EXPECT_EQ(notify.References(), 0);
}

TEST(WebNetStatRelease, ALookupDroppedUnansweredGoesWithTheComponent)
{
    WebNetStatHost host;
    host.component.Reset();
    const std::int32_t before = oxa::detail::ModuleObjectCount();
    host.Create();
    ASSERT_EQ(host.Construct(), oxa::result::Ok);
    ResponseProbe notify;
    // The service now lets a lookup go without ever answering it, so no answer can come to clear
    // the entry for the notify.
    host.cloud.Drop(true);
    ASSERT_EQ(host.Post({MalwareUrl}, &notify), oxa::result::Ok);
    host.cloud.WaitUntilIdle();
    // One reference is left although the service is done with the lookup: the component still has
    // it registered, as a later cancel would need.
    EXPECT_EQ(notify.References(), 1);

    // With no answer to come, the release of the component is what must free the registered lookup
    // and its hold on the notify. The notify is let go without being called.
    host.component.Reset();
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before);
    EXPECT_EQ(notify.Count(), 0U);
    EXPECT_EQ(notify.References(), 0);
}

} // namespace
