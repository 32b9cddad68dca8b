// The host of the web site control filter tests: the stand-in pipeline with its custom URLs and
// message factory, a process monitor whose browser runs under a user with a SID, and fakes of what
// a feature gives the filter factory provider: the analyzer, the session factory and its session,
// the feedback, the block-page provider and the content-blocker factory. Every fake records what
// it is asked and answers what a test tells it. The provider is made as the class table makes it.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "browser_integration/content_blocker.h"
#include "facade_desktop/web_site_control_facade/provider/filter_factory_provider.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/http_pipeline.h"
#include "host/process_monitor.h"
#include "host/tracer.h"
#include "internal/helpers/principal_id/principal_id_converters.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/browser_process.h"
#include "tests/support/fake_object.h"
#include "tests/support/filter_traces.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/parental_control/block_page.h"
#include "wz/web_site_control/facade_session.h"
#include "wz/web_site_control/filter_factory_provider.h"
#include "wz/web_site_control/verdict_feedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::tests::web_site_control {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace custom_url_processor = traffic_processing::protocollers::http::custom_url_processor;
namespace content_blocker = browser_integration::content_blocker;
using wz::web_site_control::Category;
using wz::web_site_control::CategoryReason;
using wz::web_site_control::FilterOptions;
using wz::web_site_control::FilterServices;
using wz::web_site_control::IFilterFactoryProvider;
using wz::web_site_control::RecommendedAction;
using wz::web_site_control::RequestInfo;
using wz::web_site_control::ResponseInfo;
using wz::web_site_control::Verdict;
using wz::web_site_control::VerdictReason;

// A record "PREFIX" N TAB TEXT of a numbered filter, cut into N and TEXT; nothing for another form.
struct NumberedRecord
{
    std::string number;
    std::string text;
};

inline std::optional<NumberedRecord> SplitNumbered(std::string_view record, std::string_view prefix)
{
    if (!record.starts_with(prefix)) {
        return std::nullopt;
    }
    record.remove_prefix(prefix.size());
    const std::size_t tab = record.find('\t');
    const std::string_view number = record.substr(0, tab);
    if (tab == std::string_view::npos || number.empty() ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return NumberedRecord{std::string(number), std::string(record.substr(tab + 1))};
}

inline constexpr std::uint32_t BrowserPid = 4100;
inline constexpr std::uint64_t BrowserUniqueId = 0x0000'0007'0000'1004;
// A process that the process monitor does not know.
inline constexpr std::uint32_t StrangerPid = 9999;
inline constexpr std::uint32_t FilterId = 0x61F1;
inline constexpr const char16_t* BrowserUser = u"S-1-5-21-1-2-3-1001";
inline constexpr const char* PageUrl = "http://prohibited.example.com/page";
inline constexpr const char* RefererUrl = "http://www.example.org/";
// 192.0.2.7:8080, first octet most significant.
inline constexpr std::uint32_t ServerAddress = 0xC0000207;
inline constexpr std::uint16_t ServerPort = 8080;
inline constexpr const char* ServerAddressText = "192.0.2.7:8080";
inline constexpr std::uint32_t ProhibitedCategory = 21;
inline constexpr oxa::result_t FeatureFailure = static_cast<oxa::result_t>(0x80000221U);
inline constexpr oxa::result_t HostFailure = static_cast<oxa::result_t>(0x80000045U);

inline Verdict MakeVerdict(RecommendedAction action, bool isFinal, std::uint8_t strict = 0)
{
    Verdict verdict;
    verdict.serviceVerdict.recommendedAction = action;
    verdict.serviceVerdict.isFinal = isFinal;
    verdict.isStrictProhibitedResource = strict;
    if (action != RecommendedAction::Allow) {
        verdict.serviceVerdict.verdictReason = VerdictReason::Categories;
        verdict.serviceVerdict.categories.push_back(Category{CategoryReason::Cloud, ProhibitedCategory});
    }
    return verdict;
}
inline Verdict FinalDeny(std::uint8_t strict = 0)
{
    return MakeVerdict(RecommendedAction::Deny, true, strict);
}
inline Verdict FinalAllow()
{
    return MakeVerdict(RecommendedAction::Allow, true);
}
inline Verdict PendingAllow()
{
    return MakeVerdict(RecommendedAction::Allow, false);
}
// An action that the contract does not name: any value but Allow denies at the end of a body.
inline Verdict OtherAction(bool isFinal)
{
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a producer may answer
    return MakeVerdict(static_cast<RecommendedAction>(2), isFinal);
}

inline std::string Text(const oxa::string8_t& text)
{
    return std::string(text.view());
}
inline std::u16string Text(const oxa::string16_t& text)
{
    return std::u16string(text.view());
}

inline std::vector<std::uint8_t> BrowserSid()
{
    const auto sid = wz::helpers::ConvertStringToSid(oxa::string16_t(BrowserUser));
    return {sid.begin(), sid.end()};
}

inline host::ProcessTable Browsers()
{
    auto table = wz::test::OneBrowser(BrowserPid, BrowserUniqueId);
    table.front().userSid = BrowserSid();
    return table;
}

// The feature's analyzer: records each request and answers the verdict and the code it is told.
class FakeAnalyzer final : public wz::test::FakeObject<wz::web_site_control::IWebSiteControlUrlAnalyzer>
{
public:
    struct Call
    {
        std::u16string userId;
        RequestInfo request;
    };

    oxa::result_t Analyze(const oxa::string16_t& userId, const RequestInfo& request, Verdict& verdict) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            calls.push_back({Text(userId), request});
            if (answer) {
                verdict = *answer;
            }
            return result;
        });
    }

    // Empty: the verdict is left as it came.
    std::optional<Verdict> answer;
    oxa::result_t result = oxa::result::Ok;
    std::vector<Call> calls;
};

// One response's session: records what it is fed ("data:" and the chunk, "end", "verdict") and
// answers GetVerdict from its script, the last verdict again when the script is used up.
class FakeSession final : public wz::test::FakeObject<wz::web_site_control::IWebSiteControlFacadeSession>
{
public:
    oxa::result_t OnContentData(const http::ByteRange* chunk) noexcept override
    {
        events.push_back("data:" + std::string(chunk->begin, chunk->end));
        return dataResult;
    }
    oxa::result_t OnContentEnd() noexcept override
    {
        events.emplace_back("end");
        return endResult;
    }
    oxa::result_t GetVerdict(Verdict& verdict) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            events.emplace_back("verdict");
            if (!script.empty()) {
                verdict = script[std::min(m_answered, script.size() - 1)];
                ++m_answered;
            }
            return verdictResult;
        });
    }

    std::vector<Verdict> script;
    oxa::result_t dataResult = oxa::result::Ok;
    oxa::result_t endResult = oxa::result::Ok;
    oxa::result_t verdictResult = oxa::result::Ok;
    std::vector<std::string> events;

private:
    std::size_t m_answered = 0;
};

// Hands out its one session for every response and records each response it was told of.
class FakeSessionFactory final : public wz::test::FakeObject<wz::web_site_control::IWebSiteControlFacadeSessionFactory>
{
public:
    struct Call
    {
        std::u16string userId;
        ResponseInfo response;
    };

    oxa::result_t CreateSession(const oxa::string16_t& userId, const ResponseInfo& response,
                                wz::web_site_control::IWebSiteControlFacadeSession** out) noexcept override
    {
        calls.push_back({Text(userId), response});
        if (oxa::Failed(result)) {
            return result;
        }
        *out = handOutNull ? nullptr
                           : oxa::objptr_t<wz::web_site_control::IWebSiteControlFacadeSession>(&session).Detach();
        return result;
    }

    FakeSession session;
    oxa::result_t result = oxa::result::Ok;
    // Success without a session, which the contract forbids.
    bool handOutNull = false;
    std::vector<Call> calls;
};

class FakeFeedback final : public wz::test::FakeObject<wz::web_site_control::IVerdictFeedback>
{
public:
    struct Report
    {
        std::u16string userId;
        std::string url;
        bool strict = false;

        friend bool operator==(const Report&, const Report&) = default;
    };

    oxa::result_t OnFalsePositive(const oxa::string16_t& userId, const oxa::string8_t& url,
                                  bool isStrictProhibitedResource) noexcept override
    {
        reports.push_back({Text(userId), Text(url), isStrictProhibitedResource});
        return oxa::result::Ok;
    }

    std::vector<Report> reports;
};

// The page is "page of " and the URL; the parameters of each page are kept.
class FakeResponseProvider final : public wz::test::FakeObject<parental_control::web_site_control::IResponseProvider>
{
public:
    oxa::result_t GetResponse(const parental_control::web_site_control::BlockPageParameters* request,
                              oxa::string8_t* page) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            requests.push_back(*request);
            if (oxa::Failed(result)) {
                return result;
            }
            *page = oxa::string8_t("page of ");
            page->append(request->url.view());
            return result;
        });
    }

    oxa::result_t result = oxa::result::Ok;
    std::vector<parental_control::web_site_control::BlockPageParameters> requests;
};

// The browser's blocker of one response: keeps the callback of each Block for the test to answer.
class FakeContentBlocker final : public wz::test::FakeObject<content_blocker::IContentBlocker>
{
public:
    oxa::result_t Block(content_blocker::IBlockStatusCallback* callback) noexcept override
    {
        callbacks.emplace_back(callback);
        return result;
    }

    oxa::result_t result = oxa::result::Ok;
    std::vector<oxa::objptr_t<content_blocker::IBlockStatusCallback>> callbacks;
};

class FakeContentBlockerFactory final : public wz::test::FakeObject<wz::web_site_control::IContentBlockerFactory>
{
public:
    struct Call
    {
        // "page" or "image".
        std::string kind;
        std::string url;
        std::uint32_t processId = 0;

        friend bool operator==(const Call&, const Call&) = default;
    };

    oxa::result_t CreateContentBlocker(const oxa::string8_t& url, const std::uint32_t& processId,
                                       content_blocker::IContentBlocker** out) noexcept override
    {
        return Create("page", url, processId, out);
    }
    oxa::result_t CreateImageContentBlocker(const oxa::string8_t& url, const std::uint32_t& processId,
                                            content_blocker::IContentBlocker** out) noexcept override
    {
        return Create("image", url, processId, out);
    }

    FakeContentBlocker blocker;
    oxa::result_t result = oxa::result::Ok;
    std::vector<Call> calls;

private:
    oxa::result_t Create(const char* kind, const oxa::string8_t& url, std::uint32_t processId,
                         content_blocker::IContentBlocker** out)
    {
        calls.push_back({kind, Text(url), processId});
        if (oxa::Failed(result)) {
            return result;
        }
        *out = oxa::objptr_t<content_blocker::IContentBlocker>(&blocker).Detach();
        return result;
    }
};

// Passes each CreateFilter to the factory under test and keeps its answers.
template <class Factory, class Session>
class AnswerProbe final : public host::HostObject<Factory>
{
public:
    oxa::result_t CreateFilter(Session* session, pipeline::IFilter** filter) noexcept override
    {
        const oxa::result_t answer = factory->CreateFilter(session, filter);
        answers.push_back(answer);
        return answer;
    }

    oxa::objptr_t<Factory> factory;
    std::vector<oxa::result_t> answers;
};

using RequestProbe = AnswerProbe<pipeline::IRequestFilterFactory, pipeline::IRequestFilterSession>;
using ResponseProbe = AnswerProbe<pipeline::IResponseFilterFactory, pipeline::IResponseFilterSession>;

struct Exchange
{
    std::string url = PageUrl;
    std::string method = "GET";
    std::uint32_t flags = 0;
    std::uint32_t processId = BrowserPid;
    host::HeaderFields requestFields = {{"Referer", RefererUrl}};
    std::vector<std::string> requestBody;
    host::HeaderFields responseFields = {{"Content-Type", "text/html; charset=windows-1251"}, {"Content-Length", "12"}};
    std::vector<std::string> responseBody = {"first", "second"};
};

inline wz::http::SocketAddress Server()
{
    wz::http::SocketAddress address;
    address.family = wz::http::AddressFamily::Ipv4;
    std::memcpy(address.data, &ServerAddress, sizeof(ServerAddress));
    std::memcpy(address.data + 4, &ServerPort, sizeof(ServerPort));
    return address;
}

class FilterHost : public ::testing::Test
{
protected:
    FilterHost()
    {
        core.locator.Publish<app_ctrl::IProcessMonitor>(processMonitor.Get());
        pipeline.PublishIn(core.locator);
        m_objectsBefore = oxa::detail::ModuleObjectCount();
        EXPECT_EQ(pipeline.Links().Processor()->GetRegistry(registry.Receive()), oxa::result::Ok);
    }

    ~FilterHost() override
    {
        requestProbe.factory.Reset();
        responseProbe.factory.Reset();
        m_provider.Reset();
        contentBlockers.blocker.callbacks.clear();
        sessions.calls.clear();
        pipeline.Clear();
        registry.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(core.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(analyzer.References(), 0U);
        EXPECT_EQ(sessions.References(), 0U);
        EXPECT_EQ(sessions.session.References(), 0U);
        EXPECT_EQ(feedback.References(), 0U);
        EXPECT_EQ(pages.References(), 0U);
        EXPECT_EQ(contentBlockers.References(), 0U);
        EXPECT_EQ(contentBlockers.blocker.References(), 0U);
    }

    // A new provider, made as the class table's factory makes it; null and the code on failure.
    oxa::result_t Create(oxa::objptr_t<IFilterFactoryProvider>& provider)
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(oxa::GetClassObjectFactory<wz::web_site_control::FilterFactoryProvider>(&core.locator,
                                                                                          classFactory.Receive()),
                  oxa::result::Ok);
        return classFactory->CreateInstance(&core.locator, IFilterFactoryProvider::Iid, provider.ReceiveObject());
    }

    IFilterFactoryProvider& Provider()
    {
        if (!m_provider) {
            EXPECT_EQ(Create(m_provider), oxa::result::Ok);
        }
        return *m_provider;
    }

    // Everything that makes block pages with the custom-URL registry.
    FilterServices PageServices()
    {
        FilterServices services;
        services.verdictFeedback = oxa::objptr_t<wz::web_site_control::IVerdictFeedback>(&feedback);
        services.responseProvider = oxa::objptr_t<parental_control::web_site_control::IResponseProvider>(&pages);
        services.urlFilterRegistry = registry;
        services.contentBlockerFactory = oxa::objptr_t<wz::web_site_control::IContentBlockerFactory>(&contentBlockers);
        return services;
    }
    // The same with the session-filter host in place of the registry.
    FilterServices TokenServices()
    {
        FilterServices services = PageServices();
        services.urlFilterRegistry.Reset();
        services.sessionFilterHost = pipeline.Links().SessionFilterHost();
        return services;
    }

    oxa::result_t MakeRequestFactory(const FilterOptions& options, const FilterServices& services)
    {
        return Provider().CreateRequestFilterFactory(&options, &services, &analyzer, requestProbe.factory.Receive());
    }
    oxa::result_t MakeResponseFactory(const FilterOptions& options, const FilterServices& services)
    {
        return Provider().CreateResponseFilterFactory(&options, &services, &sessions, responseProbe.factory.Receive());
    }

    // The factories made so far, each behind its probe, under one registration.
    void Register()
    {
        oxa::objptr_t<pipeline::IHttpFilterRegistrar> registrar;
        ASSERT_EQ(pipeline.Service()->GetRegistrar(registrar.Receive()), oxa::result::Ok);
        const pipeline::SslFilterBinding noTls;
        pipeline::RegistrationCookie cookie;
        if (requestProbe.factory) {
            const pipeline::FilterDescriptor descriptor{FilterId, 0, 1, {}};
            ASSERT_EQ(registrar->RegisterRequestFilter(&descriptor, &requestProbe, &noTls, &cookie), oxa::result::Ok);
        }
        if (responseProbe.factory) {
            const pipeline::FilterDescriptor descriptor{FilterId + 1, 2, 1, {}};
            ASSERT_EQ(registrar->RegisterResponseFilter(&descriptor, &responseProbe, &noTls, &cookie), oxa::result::Ok);
        }
    }

    host::ExchangeReport Run(const Exchange& exchange = {})
    {
        host::ClientRequest request;
        request.url = exchange.url;
        request.method = exchange.method;
        request.flags = exchange.flags;
        request.processId = exchange.processId;
        request.fields = exchange.requestFields;
        request.serverAddress = Server();
        host::ServerResponse response;
        response.fields = exchange.responseFields;
        return pipeline.Run(request, exchange.requestBody, response, exchange.responseBody);
    }

    // The traces that hold `part`, as level and text without the filter's prefix.
    std::vector<std::string> Traces(const std::string& part) const
    {
        return wz::test::UnprefixedTraces(core.tracer, part);
    }
    // The whole texts, prefixes included, of the records that hold `part`.
    std::vector<std::string> Records(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const auto& record : core.tracer.Records()) {
            if (record.text.find(part) != std::string::npos) {
                found.push_back(record.text);
            }
        }
        return found;
    }

public:
    // Published in the locator or held by what the locator holds, so declared before it.
    FakeAnalyzer analyzer;
    FakeSessionFactory sessions;
    FakeFeedback feedback;
    FakeResponseProvider pages;
    FakeContentBlockerFactory contentBlockers;
    std::shared_ptr<const host::ProcessTable> processes = std::make_shared<const host::ProcessTable>(Browsers());
    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor = host::CreateProcessMonitor(processes);
    host::CoreServices core;
    host::HttpPipeline pipeline{&core.locator, {}};
    oxa::objptr_t<custom_url_processor::IUrlFilterRegistry> registry;
    RequestProbe requestProbe;
    ResponseProbe responseProbe;

private:
    oxa::objptr_t<IFilterFactoryProvider> m_provider;
    std::int32_t m_objectsBefore = 0;
};

} // namespace wz::tests::web_site_control
