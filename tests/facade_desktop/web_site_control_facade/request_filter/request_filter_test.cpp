// The request filter as a feature gets it from the provider: which exchanges it takes, what it
// tells the analyzer, and how it carries out each verdict: the block page, the controller's block
// or the request going on.
#include "../filter_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wz::tests::web_site_control {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr const char* DenyText = "{ serviceVerdict: { action: deny, reason: Categories, categories: "
                                 "{ reason:Cloud, id:21 } }, isStrictProhibitedResource: 0 }";

class RequestFilter : public FilterHost
{
protected:
    void MakeFactory(const FilterOptions& options, const FilterServices& services)
    {
        ASSERT_EQ(MakeRequestFactory(options, services), oxa::result::Ok);
        Register();
    }
    void MakeFactory(const FilterServices& services = {})
    {
        MakeFactory(FilterOptions{}, services);
    }

    static host::Decision Decided(host::DecisionKind kind)
    {
        return {host::Side::Request, kind, FilterId};
    }
};

struct Admission
{
    std::uint8_t skipTrustedUrl;
    std::uint32_t flags;
    const char* method;
    oxa::result_t answer;
};

class RequestAdmission : public RequestFilter, public ::testing::WithParamInterface<Admission>
{};

TEST_P(RequestAdmission, TakesTheSessionsOfTheFourMethodsAndOfTrustedUrlsUnlessTold)
{
    const Admission admission = GetParam();
    MakeFactory(FilterOptions{admission.skipTrustedUrl, 0}, {});
    analyzer.answer = FinalAllow();
    Exchange exchange;
    exchange.flags = admission.flags;
    exchange.method = admission.method;

    Run(exchange);

    EXPECT_THAT(requestProbe.answers, ElementsAre(admission.answer));
    const std::string trusted = (admission.flags & pipeline::SessionUrlTrusted) != 0 ? "1" : "0";
    EXPECT_THAT(Traces("RequestFilterFactoryImpl"),
                ElementsAre("700 wz::web_site_control::RequestFilterFactoryImpl::Createm_skipTrustedUrl=" +
                            std::to_string(admission.skipTrustedUrl) + ", IsSessionUrlTrusted(session)=" + trusted));
    const bool ignored = admission.answer == pipeline::SessionIgnored;
    EXPECT_THAT(Traces("Ignore session"), SizeIs(ignored ? 1 : 0));
    EXPECT_THAT(analyzer.calls, SizeIs(ignored ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(Sessions, RequestAdmission,
                         ::testing::Values(Admission{0, pipeline::SessionUrlTrusted, "GET", pipeline::FilterCreated},
                                           Admission{1, pipeline::SessionUrlTrusted, "GET", pipeline::SessionIgnored},
                                           Admission{1, 0, "POST", pipeline::FilterCreated},
                                           Admission{0, 0, "put", pipeline::FilterCreated},
                                           Admission{0, 0, "PATCH", pipeline::FilterCreated},
                                           Admission{0, 0, "DELETE", pipeline::SessionIgnored},
                                           Admission{1, 0, "HEAD", pipeline::SessionIgnored}));

TEST_F(RequestFilter, TellsTheAnalyzerTheRequestAndTheUserOfTheClient)
{
    MakeFactory();
    analyzer.answer = FinalAllow();
    Exchange withoutReferer;
    withoutReferer.requestFields.clear();

    Run();
    Run(withoutReferer);

    ASSERT_THAT(analyzer.calls, SizeIs(2));
    for (const auto& call : analyzer.calls) {
        EXPECT_EQ(call.userId, BrowserUser);
        EXPECT_EQ(Text(call.request.url), PageUrl);
        EXPECT_EQ(Text(call.request.hostAddress), ServerAddressText);
        EXPECT_EQ(call.request.processId, static_cast<std::int32_t>(BrowserPid));
    }
    EXPECT_EQ(Text(analyzer.calls[0].request.referer), RefererUrl);
    EXPECT_EQ(Text(analyzer.calls[1].request.referer), "");
    EXPECT_THAT(Traces("URL being analyzed"),
                ElementsAre(std::string("700 URL being analyzed: ") + PageUrl + ", userId: S-1-5-21-1-2-3-1001",
                            std::string("700 URL being analyzed: ") + PageUrl + ", userId: S-1-5-21-1-2-3-1001"));
}

// Only Deny, exactly, stops a request; a verdict the analyzer did not write is a pending Allow.
class PassingVerdicts : public RequestFilter, public ::testing::WithParamInterface<std::optional<Verdict>>
{};

TEST_P(PassingVerdicts, LetTheRequestGoOn)
{
    MakeFactory(PageServices());
    analyzer.answer = GetParam();

    const host::ExchangeReport report = Run();

    EXPECT_FALSE(report.decision);
    EXPECT_TRUE(report.server.complete);
    EXPECT_EQ(report.client.message.body, "firstsecond");
    EXPECT_THAT(pages.requests, IsEmpty());
    EXPECT_THAT(analyzer.calls, SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(Verdicts, PassingVerdicts,
                         ::testing::Values(std::nullopt, PendingAllow(), FinalAllow(), OtherAction(true),
                                           OtherAction(false)));

TEST_F(RequestFilter, ADenyIsAnsweredWithTheBlockPageWhoseLinkReportsTheFalsePositive)
{
    MakeFactory(PageServices());
    analyzer.answer = FinalDeny(1);

    const host::ExchangeReport report = Run();

    EXPECT_EQ(report.decision, Decided(host::DecisionKind::Answer));
    EXPECT_FALSE(report.server.headerArrived);
    EXPECT_EQ(report.client.message.body, std::string("page of ") + PageUrl);
    ASSERT_THAT(pages.requests, SizeIs(1));
    const auto& page = pages.requests.front();
    EXPECT_EQ(Text(page.url), PageUrl);
    EXPECT_EQ(page.verdictReason, VerdictReason::Categories);
    ASSERT_THAT(page.categories, SizeIs(1));
    EXPECT_EQ(page.categories[0].id, ProhibitedCategory);
    EXPECT_EQ(page.isStrictProhibitedResource, 1);
    EXPECT_EQ(page.processId, BrowserPid);
    EXPECT_EQ(std::vector<std::uint8_t>(page.userSid.begin(), page.userSid.end()), BrowserSid());
    EXPECT_THAT(feedback.reports, IsEmpty());

    Exchange followed;
    followed.url = Text(page.falsePositiveLink);
    const host::ExchangeReport link = Run(followed);

    EXPECT_EQ(link.link, oxa::result::Ok);
    EXPECT_THAT(feedback.reports, ElementsAre(FakeFeedback::Report{BrowserUser, PageUrl, true}));
    EXPECT_THAT(analyzer.calls, SizeIs(1));
}

TEST_F(RequestFilter, WithTheSessionFilterHostThePageLinkCarriesAToken)
{
    MakeFactory(TokenServices());
    analyzer.answer = FinalDeny(0);

    Run();

    ASSERT_THAT(pages.requests, SizeIs(1));
    const std::string link = Text(pages.requests.front().falsePositiveLink);
    EXPECT_NE(link.find("token="), std::string::npos) << link;
    EXPECT_EQ(pipeline.Links().LinkCount(), 0U);

    Exchange followed;
    followed.url = link;
    EXPECT_EQ(Run(followed).link, oxa::result::Ok);
    EXPECT_THAT(feedback.reports, ElementsAre(FakeFeedback::Report{BrowserUser, PageUrl, false}));
}

// Without all that a page needs, or when a step of it fails, the controller blocks.
struct PageFailure
{
    const char* name;
    void (*spoil)(FilterHost& host, FilterServices& services);
    // The trace of the failed page; empty when no page was tried.
    bool traced;
};

class RequestPageFailures : public RequestFilter, public ::testing::WithParamInterface<PageFailure>
{};

TEST_P(RequestPageFailures, BlockTheRequestThroughTheController)
{
    FilterServices services = PageServices();
    GetParam().spoil(*this, services);
    MakeFactory(services);
    analyzer.answer = FinalDeny();

    const host::ExchangeReport report = Run();

    EXPECT_EQ(report.decision, Decided(host::DecisionKind::Block));
    EXPECT_TRUE(report.client.cut);
    EXPECT_FALSE(report.server.headerArrived);
    EXPECT_THAT(Traces("block signal"), ElementsAre("700 block signal has been sent to session controller"));
    EXPECT_THAT(Traces("failed to provide response"), SizeIs(GetParam().traced ? 1 : 0));
    if (GetParam().traced) {
        EXPECT_THAT(Traces("failed to provide response"),
                    ElementsAre("300 failed to provide response. See previous messages for details"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RequestPageFailures,
    ::testing::Values(
        PageFailure{"NoProvider", [](FilterHost&, FilterServices& services) { services.responseProvider.Reset(); },
                    false},
        PageFailure{"NoFeedback", [](FilterHost&, FilterServices& services) { services.verdictFeedback.Reset(); },
                    false},
        PageFailure{"NoLinks", [](FilterHost&, FilterServices& services) { services.urlFilterRegistry.Reset(); },
                    false},
        PageFailure{"ProviderFails", [](FilterHost& host, FilterServices&) { host.pages.result = FeatureFailure; },
                    true},
        PageFailure{"LinkRefused",
                    [](FilterHost& host, FilterServices&) {
                        host.pipeline.Links().Fail(host::CustomUrlStep::UrlFilterRegistration, HostFailure);
                    },
                    true},
        PageFailure{
            "AnswerRefused",
            [](FilterHost& host, FilterServices&) { host.pipeline.Fail(host::HostCall::SetResponse, HostFailure); },
            true}),
    [](const ::testing::TestParamInfo<PageFailure>& param) { return std::string(param.param.name); });

// The request then goes on as the pipeline decides: the stand-in one drops the failed filter.
struct FilterFailure
{
    const char* name;
    void (*spoil)(FilterHost& host, Exchange& exchange);
};

class RequestFilterFailures : public RequestFilter, public ::testing::WithParamInterface<FilterFailure>
{};

TEST_P(RequestFilterFailures, FailTheFilter)
{
    MakeFactory();
    analyzer.answer = FinalDeny();
    Exchange exchange;
    GetParam().spoil(*this, exchange);

    const host::ExchangeReport report = Run(exchange);

    EXPECT_FALSE(report.decision);
    EXPECT_TRUE(report.server.complete);
    EXPECT_THAT(requestProbe.answers, ElementsAre(pipeline::FilterCreated));
    EXPECT_THAT(Traces("block signal"), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RequestFilterFailures,
    ::testing::Values(
        FilterFailure{"AnalyzerFails", [](FilterHost& host, Exchange&) { host.analyzer.result = FeatureFailure; }},
        FilterFailure{"UnknownProcess", [](FilterHost&, Exchange& exchange) { exchange.processId = StrangerPid; }},
        FilterFailure{"BlockRefused",
                      [](FilterHost& host, Exchange&) { host.pipeline.Fail(host::HostCall::Block, HostFailure); }}),
    [](const ::testing::TestParamInfo<FilterFailure>& param) { return std::string(param.param.name); });

// A refused LetGo leaves the filter in the exchange: its end comes after its chunks.
TEST_F(RequestFilter, AsksTheAnalyzerOnceForChunksAndEnd)
{
    MakeFactory();
    analyzer.answer = PendingAllow();
    pipeline.Fail(host::HostCall::LetGo, HostFailure);
    Exchange exchange;
    exchange.method = "POST";
    exchange.requestBody = {"a=1", "&b=2"};

    const host::ExchangeReport report = Run(exchange);

    EXPECT_TRUE(report.server.complete);
    EXPECT_EQ(report.server.message.body, "a=1&b=2");
    EXPECT_THAT(analyzer.calls, SizeIs(1));
    EXPECT_THAT(Traces("got verdict"), SizeIs(1));
}

TEST_F(RequestFilter, TracesItsLifeUnderItsOwnNumber)
{
    MakeFactory();
    analyzer.answer = FinalDeny();

    Run();
    Run();

    const std::vector<std::string> created = Records("filter is created");
    ASSERT_THAT(created, SizeIs(2));
    const NumberedRecord first = SplitNumbered(created[0], "request_filter:").value_or(NumberedRecord{});
    const NumberedRecord second = SplitNumbered(created[1], "request_filter:").value_or(NumberedRecord{});
    ASSERT_FALSE(first.number.empty()) << created[0];
    ASSERT_FALSE(second.number.empty()) << created[1];
    EXPECT_EQ(std::stoul(second.number), std::stoul(first.number) + 1);
    EXPECT_EQ(first.text, std::string("filter is created. Url: ") + PageUrl);
    EXPECT_THAT(Records("got verdict on request"),
                ElementsAre("request_filter:" + first.number + "\t" + "got verdict on request: " + DenyText,
                            "request_filter:" + second.number + "\t" + "got verdict on request: " + DenyText));
    EXPECT_THAT(Records("filter is destroyed"),
                ElementsAre("request_filter:" + first.number + "\tfilter is destroyed",
                            "request_filter:" + second.number + "\tfilter is destroyed"));
}

} // namespace
} // namespace wz::tests::web_site_control
