// The host's tracking-protection engine: what its sessions make of a request and a response, as
// the settings of their service say, what it wants decoded, what it lists, and that any of its
// calls can be made to fail. The engine keeps none of the header and controller objects it is
// handed.
#include "host/dnt_engine.h"
#include "host/host_object.h"
#include "internal/oxa/boundary.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/dnt_engine/engine.h"
#include "wz/dnt_engine/message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace dnt_engine = wz::dnt_engine;
using dnt_engine::ProcessingResult;
using dnt_engine::TrackingServiceCategory;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::DntEngine;
using wz::host::DntEngineCall;
using wz::host::HostObject;

// The ids tie the table's entries to the per-service settings: a case that puts one of them in
// Settings::exempt changes how that single service is treated, even when its category is blocked.
constexpr std::uint32_t SocialId = 1001;
constexpr std::uint32_t AnalyticsId = 2001;
constexpr std::uint32_t PixelId = 4001;
// The two failures travel differently, so they have different values. Refused is a controller's
// answer, which the engine absorbs: the call still returns Ok and the verdict becomes BlockFailed.
// Broken is expected to come out of an engine call unchanged.
constexpr oxa::result_t Refused = static_cast<oxa::result_t>(0x80000040U);
constexpr oxa::result_t Broken = static_cast<oxa::result_t>(0x80000099U);

// The last member of an entry makes it wait for the response, and the pixel alone sets it, so a
// session that blocks WebBug takes the two-step path while the other two entries are settled on
// the request. AdAgency has no entry on purpose of the listing test, which needs an empty
// category.
wz::host::TrackingServiceTable Table()
{
    return {{"social.example.net", "Example Social", SocialId, TrackingServiceCategory::SocialNetwork, false},
            {"tracker.example.net", "Example Analytics", AnalyticsId, TrackingServiceCategory::WebAnalytics, false},
            {"pixel.example.net", "Example Pixel", PixelId, TrackingServiceCategory::WebBug, true}};
}

// The part shared by request and response headers: a field map that tests fill and read directly,
// and the reference count inherited from HostObject, which shows whether the engine let go of the
// header after a call.
template <class Header>
class FakeHeader : public HostObject<Header>
{
public:
    oxa::result_t SetField(const oxa::string8_t& name, const oxa::string8_t& value) noexcept override
    {
        // The failure is answered before the map is touched, so a failed SetField leaves no field
        // behind.
        if (oxa::Failed(setFieldAnswer)) {
            return setFieldAnswer;
        }
        // Name and value are copied into strings that the map owns, because a test reads them
        // after the engine's call has returned. Setting a name again overwrites its value.
        fields[std::string(name.view())] = std::string(value.view());
        return oxa::result::Ok;
    }
    oxa::result_t RemoveField(const oxa::string8_t& name) noexcept override
    {
        // erase gives the number of entries removed, 0 or 1 for a map, so removing an absent field
        // is reported as NotFound and not as success.
        return fields.erase(std::string(name.view())) == 0 ? oxa::result::NotFound : oxa::result::Ok;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept override
    {
        // Building the key and filling the value can allocate and so can throw, and an exception
        // that left this noexcept method would end the process. The work therefore runs inside the
        // boundary helper.
        return oxa::AtBoundarySilently([&] {
            const auto found = fields.find(std::string(name.view()));
            if (found == fields.end()) {
                return oxa::result::NotFound;
            }
            // Reached for a present field only; for an absent one the caller's value stays as it
            // was.
            value->assign(found->second.begin(), found->second.end());
            return oxa::result::Ok;
        });
    }
    oxa::result_t Reserved7() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved8() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved9() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    // Names are compared byte by byte, so "Host" and "host" would be two fields. A test has to use
    // the spelling that the engine asks for.
    std::map<std::string, std::string> fields;
    // Anything that counts as failed here makes each later SetField return it, until a test sets
    // it back to Ok.
    oxa::result_t setFieldAnswer = oxa::result::Ok;
};

class FakeRequestHeader final : public FakeHeader<dnt_engine::IRequestMessageHeader>
{
public:
    explicit FakeRequestHeader(std::string requestTarget) : target(std::move(requestTarget))
    {}

    oxa::result_t GetFirstLine(dnt_engine::RequestFirstLine* line) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // The target is handed over as the test wrote it, either an absolute URL or a bare
            // path such as "/t.gif". A bare path names no host, which then has to come from the
            // Host field.
            line->target = oxa::string8_t(std::string_view(target));
            line->method = "GET";
            line->version = "HTTP/1.1";
        });
    }
    oxa::result_t SetFirstLine(const oxa::string8_t& value) noexcept override
    {
        target = std::string(value.view());
        return oxa::result::Ok;
    }

    std::string target;
};

class FakeResponseHeader final : public FakeHeader<dnt_engine::IResponseMessageHeader>
{
public:
    oxa::result_t GetFirstLine(dnt_engine::ResponseFirstLine* line) noexcept override
    {
        constexpr std::uint16_t StatusOk = 200;
        return oxa::AtBoundarySilently([&] {
            line->version = "HTTP/1.1";
            line->statusCode = StatusOk;
            line->reason = "OK";
        });
    }
};

// Stands in for the session's controller and counts the replacements asked of it. The count shows
// whether the engine tried to block, and `answer` decides whether the attempt succeeds.
class FakeController final : public HostObject<dnt_engine::IHttpSessionController>
{
public:
    oxa::result_t ReplaceMessage(const oxa::string8_t& contentType,
                                 const traffic_processing::protocollers::http::ByteRange& body) noexcept override
    {
        // Counted before the answer is given, so a refused replacement counts too: the
        // RefusedReplaceFailsTheBlock case expects 1 together with BlockFailed.
        ++replaces;
        EXPECT_FALSE(contentType.empty());
        EXPECT_NE(body.begin, nullptr);
        return answer;
    }

    int replaces = 0;
    oxa::result_t answer = oxa::result::Ok;
};

// A short form of the service settings for the case tables. With the constructor's defaults,
// {{Category::WebAnalytics}} means: block that category, list no service by id, add the DNT
// header. {{Category::WebAnalytics}, {}, false} is the same without the header.
struct Settings
{
    // Not explicit: a table case gives its settings in braces.
    // NOLINTNEXTLINE(google-explicit-constructor)
    Settings(std::vector<TrackingServiceCategory> blockedCategories, std::vector<std::uint32_t> exemptIds = {},
             bool addDntHeader = true,
             dnt_engine::ServiceProcessingMode exemptIdsMode = dnt_engine::ServiceProcessingMode::Monitor)
        : blocked(std::move(blockedCategories)),
          exempt(std::move(exemptIds)),
          addHeader(addDntHeader),
          exemptMode(exemptIdsMode)
    {}

    // The order is kept on the way to the engine, whose record of the service lists the categories
    // in that order.
    std::vector<TrackingServiceCategory> blocked;
    // Services watched only.
    std::vector<std::uint32_t> exempt;
    bool addHeader;
    // The mode of every service listed as exempt.
    dnt_engine::ServiceProcessingMode exemptMode;
};

// Turns the short form into the engine's own settings. Each id in `exempt` becomes one entry with
// the shared mode, so a case cannot mix modes. Fields not set here stay as DntServiceSettings
// initialises them.
dnt_engine::DntServiceSettings ServiceSettings(const Settings& settings)
{
    dnt_engine::DntServiceSettings made;
    for (const TrackingServiceCategory category : settings.blocked) {
        made.blockTrackingServiceCategories.push_back(category);
    }
    for (const std::uint32_t id : settings.exempt) {
        made.trackingServicesSettings.push_back({id, settings.exemptMode});
    }
    made.addDntHttpHeader = settings.addHeader;
    return made;
}

// GoogleTest builds a new fixture for each test, so each one starts with an engine whose records
// of services, sessions and decoding questions hold nothing from another test.
class DntEngineTest : public ::testing::Test
{
protected:
    oxa::objptr_t<dnt_engine::IDntService> Service(const Settings& settings)
    {
        oxa::objptr_t<dnt_engine::IDntService> service;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. After a failure the test goes on with whatever the pointer
        // holds.
        EXPECT_EQ(m_engine.Factory().CreateDntService(ServiceSettings(settings), service.Receive()), oxa::result::Ok);
        return service;
    }
    oxa::objptr_t<dnt_engine::IDntEngineSession> Session(const Settings& settings, bool skipProcessing = false)
    {
        // This pointer to the service is released when the function returns, while the session is
        // handed out. Tests that use Session() therefore also rely on a session working after its
        // creator has dropped the service.
        const auto service = Service(settings);
        oxa::objptr_t<dnt_engine::IDntEngineSession> session;
        dnt_engine::DntSessionParameters parameters{"http://www.example.org/", skipProcessing};
        EXPECT_EQ(service->CreateSession(parameters, session.Receive()), oxa::result::Ok);
        return session;
    }
    // The request through `session`: its answer, and whether it asked for the response.
    static std::pair<oxa::result_t, bool> Request(dnt_engine::IDntEngineSession& session, FakeRequestHeader& header,
                                                  FakeController& controller)
    {
        // Starts as true, so a false in the result shows that the engine wrote it.
        bool needsResponse = true;
        // The proxy holds one reference for the length of the call and drops it on return. A count
        // of 0 afterwards thus means that the engine kept none. The controller goes in as a plain
        // pointer, so its count is not raised here.
        const oxa::objptr_t<dnt_engine::IRequestMessageHeader> proxy(&header);
        const oxa::result_t code = session.ProcessRequest(proxy, &controller, &needsResponse);
        return {code, needsResponse};
    }
    static dnt_engine::DntVerdict Verdict(dnt_engine::IDntEngineSession& session)
    {
        // Starts from a default verdict, so for an unlisted request the service part carries
        // defaults and says nothing about the engine.
        // AnUnlistedRequestLeavesTheCallersServiceInformation fills its own verdict for that
        // reason.
        dnt_engine::DntVerdict verdict;
        EXPECT_EQ(session.GetVerdict(&verdict), oxa::result::Ok);
        return verdict;
    }

    DntEngine m_engine{Table()};
};

// One row of the request table, filled by position, so a new member belongs at the end or the rows
// have to change. `settings` has no default, as Settings cannot be built without its blocked
// categories, so a row has to reach at least that far.
struct RequestCase
{
    const char* name;
    std::string target;
    // An empty optional leaves the Host field out altogether, which is not the same as a Host
    // field with an empty value.
    std::optional<std::string> hostField;
    Settings settings;
    // The inputs end with replaceAnswer; the members from `result` on are what the engine is
    // expected to do with them.
    bool skipProcessing = false;
    oxa::result_t replaceAnswer = oxa::result::Ok;
    ProcessingResult result = ProcessingResult::NotDetected;
    int replaces = 0;
    // True where the request goes on its way, the service adds the header and the session does not
    // skip processing. A refused block counts as going on, so its row expects the header as well.
    bool dntHeader = false;
};

// Adds the parameter to the shared fixture; TEST_P needs a class that has both.
class DntEngineRequests : public DntEngineTest, public ::testing::WithParamInterface<RequestCase>
{};

// Runs one row through a new session. For HostFoundWithoutCaseOrPort the target "/t.gif" has no
// host, so "TRACKER.Example.net:8080" is taken from the Host field, matched as
// tracker.example.net, found in the blocked WebAnalytics category and replaced once.
TEST_P(DntEngineRequests, DetectBlockOrMarkTheRequest)
{
    const RequestCase& test = GetParam();
    const auto session = Session(test.settings, test.skipProcessing);
    FakeRequestHeader header(test.target);
    if (test.hostField) {
        header.fields["Host"] = *test.hostField;
    }
    FakeController controller;
    controller.answer = test.replaceAnswer;

    // The pair is the same for all rows. A refused replacement is not an error of the call, so
    // even that row returns Ok, and no row uses the pixel entry, the one that would ask for the
    // response.
    EXPECT_EQ(Request(*session, header, controller), std::make_pair(oxa::result::Ok, false))
        << "a request blocked on its side never asks for the response";
    EXPECT_EQ(controller.replaces, test.replaces);
    // Presence is checked with contains, because operator[] would insert an empty "DNT" and hide
    // its absence. The value is read below only when the field is expected.
    EXPECT_EQ(header.fields.contains("DNT"), test.dntHeader);
    if (test.dntHeader) {
        EXPECT_EQ(header.fields["DNT"], "1");
    }
    EXPECT_EQ(header.References(), 0) << "the engine keeps no header";
    EXPECT_EQ(controller.References(), 0) << "the engine keeps no controller";
    // The verdict is fetched from the session after the call, as ProcessRequest itself returns no
    // more than a code and the wish for a response.
    EXPECT_EQ(Verdict(*session).result, test.result);
}

using Category = TrackingServiceCategory;
constexpr auto Blocked = ProcessingResult::Blocked;
constexpr auto Detected = ProcessingResult::Detected;

// The rows vary one thing at a time: listing, category, per-service mode, skipping, the
// controller's answer. An id in `exempt` overrides its category only for its own service: with
// category SocialNetwork blocked, id 1001 in Monitor mode gives Detected, in Block mode Blocked,
// and listing 2001 instead leaves the social service Blocked. Skipping still detects, but neither
// replaces nor adds the header. The row names become test names, so they must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, DntEngineRequests,
    ::testing::Values(RequestCase{"NotListedGetsTheHeader",
                                  "http://www.example.org/a",
                                  {},
                                  {{Category::WebAnalytics}},
                                  false,
                                  oxa::result::Ok,
                                  ProcessingResult::NotDetected,
                                  0,
                                  true},
                      RequestCase{"NotListedWithoutTheHeader",
                                  "http://www.example.org/a",
                                  {},
                                  {{Category::WebAnalytics}, {}, false},
                                  false,
                                  oxa::result::Ok,
                                  ProcessingResult::NotDetected,
                                  0,
                                  false},
                      RequestCase{"BlockedCategoryIsReplaced",
                                  "http://tracker.example.net/t.gif",
                                  {},
                                  {{Category::WebAnalytics}},
                                  false,
                                  oxa::result::Ok,
                                  Blocked,
                                  1,
                                  false},
                      RequestCase{"HostFoundWithoutCaseOrPort",
                                  "/t.gif",
                                  "TRACKER.Example.net:8080",
                                  {{Category::WebAnalytics}},
                                  false,
                                  oxa::result::Ok,
                                  Blocked,
                                  1,
                                  false},
                      RequestCase{"OtherCategoryIsDetectedOnly",
                                  "http://tracker.example.net/t.gif",
                                  {},
                                  {{Category::SocialNetwork, Category::AdAgency}},
                                  false,
                                  oxa::result::Ok,
                                  Detected,
                                  0,
                                  true},
                      RequestCase{"WatchedServiceIsDetectedOnly",
                                  "http://social.example.net/like",
                                  {},
                                  {{Category::SocialNetwork}, {SocialId}},
                                  false,
                                  oxa::result::Ok,
                                  Detected,
                                  0,
                                  true},
                      RequestCase{
                          "ServiceInBlockModeIsBlocked",
                          "http://social.example.net/like",
                          {},
                          {{Category::SocialNetwork}, {SocialId}, true, dnt_engine::ServiceProcessingMode::Block},
                          false,
                          oxa::result::Ok,
                          Blocked,
                          1,
                          false},
                      RequestCase{"OtherWatchedServiceDoesNotExempt",
                                  "http://social.example.net/like",
                                  {},
                                  {{Category::SocialNetwork}, {AnalyticsId}},
                                  false,
                                  oxa::result::Ok,
                                  Blocked,
                                  1,
                                  false},
                      RequestCase{"SkipProcessingDetectsButChangesNothing",
                                  "http://tracker.example.net/t.gif",
                                  {},
                                  {{Category::WebAnalytics}},
                                  true,
                                  oxa::result::Ok,
                                  Detected,
                                  0,
                                  false},
                      RequestCase{"SkipProcessingAddsNoHeader",
                                  "http://www.example.org/a",
                                  {},
                                  {{Category::WebAnalytics}},
                                  true,
                                  oxa::result::Ok,
                                  ProcessingResult::NotDetected,
                                  0,
                                  false},
                      RequestCase{"RefusedReplaceFailsTheBlock",
                                  "http://tracker.example.net/t.gif",
                                  {},
                                  {{Category::WebAnalytics}},
                                  false,
                                  Refused,
                                  ProcessingResult::BlockFailed,
                                  1,
                                  true}),
    [](const ::testing::TestParamInfo<RequestCase>& test) { return test.param.name; });

TEST_F(DntEngineTest, ATrackerOfTheTableIsReportedWithItsNameIdAndCategory)
{
    const auto session = Session({{Category::WebAnalytics}});
    FakeRequestHeader header("http://tracker.example.net/t.gif");
    FakeController controller;
    ASSERT_EQ(Request(*session, header, controller).first, oxa::result::Ok);
    // The extra parentheses are needed: the preprocessor does not group by braces, so the commas
    // inside the initialiser would otherwise split it into several macro arguments.
    EXPECT_EQ(Verdict(*session),
              (dnt_engine::DntVerdict{Blocked, {u"Example Analytics", AnalyticsId, Category::WebAnalytics}}));
}

TEST_F(DntEngineTest, AnUnlistedRequestLeavesTheCallersServiceInformation)
{
    const auto session = Session({{Category::WebAnalytics}});
    FakeRequestHeader header("http://www.example.org/a");
    FakeController controller;
    ASSERT_EQ(Request(*session, header, controller).first, oxa::result::Ok);
    // Filled with values that this request cannot produce: a result other than NotDetected, and an
    // id that is not in the table. The result must be overwritten and the rest must survive, so a
    // caller can take the service information as an answer only when the result is not
    // NotDetected.
    dnt_engine::DntVerdict verdict{Blocked, {u"kept", 7, Category::AdAgency}};
    ASSERT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, (dnt_engine::DntVerdict{ProcessingResult::NotDetected, {u"kept", 7, Category::AdAgency}}));
}

// One row of the response table. The answer goes to the response's controller; the request's
// controller keeps its default and is not expected to be called.
struct ResponseCase
{
    const char* name;
    oxa::result_t replaceAnswer = oxa::result::Ok;
    ProcessingResult result = ProcessingResult::NotDetected;
};

class DntEngineResponses : public DntEngineTest, public ::testing::WithParamInterface<ResponseCase>
{};

// An entry that waits for the response asks for it, lets the request go on with the header, and
// is blocked on the response.
TEST_P(DntEngineResponses, BlockAnEntryThatWaitsOnItsResponse)
{
    // WebBug is the pixel's category and the pixel waits for its response, so both conditions for
    // asking for the response are met.
    const auto session = Session({{Category::WebBug}});
    FakeRequestHeader request("http://pixel.example.net/p.gif");
    // Request and response get a controller each, so that the counts tell on which side the
    // replacement was made.
    FakeController requestController;
    EXPECT_EQ(Request(*session, request, requestController), std::make_pair(oxa::result::Ok, true));
    EXPECT_EQ(requestController.replaces, 0) << "a request whose response is asked for is not replaced";
    EXPECT_EQ(request.fields["DNT"], "1");

    FakeResponseHeader response;
    FakeController responseController;
    responseController.answer = GetParam().replaceAnswer;
    // Unlike the proxy inside Request(), this one is still alive when the count is read, hence the
    // 1 expected below.
    const oxa::objptr_t<dnt_engine::IResponseMessageHeader> proxy(&response);
    EXPECT_EQ(session->ProcessResponse(proxy, &responseController), oxa::result::Ok);
    EXPECT_EQ(responseController.replaces, 1);
    EXPECT_EQ(response.References(), 1) << "only the test's own pointer";
    EXPECT_EQ(responseController.References(), 0);
    // The final verdict belongs to the response: the same request gives Blocked or BlockFailed
    // depending on what the response's controller answered.
    EXPECT_EQ(Verdict(*session),
              (dnt_engine::DntVerdict{GetParam().result, {u"Example Pixel", PixelId, Category::WebBug}}));
}

// As on the request side, a refusal shows up in the verdict and not in the code, which is Ok in
// both rows.
INSTANTIATE_TEST_SUITE_P(Table, DntEngineResponses,
                         ::testing::Values(ResponseCase{"Replaced", oxa::result::Ok, Blocked},
                                           ResponseCase{"Refused", Refused, ProcessingResult::BlockFailed}),
                         [](const ::testing::TestParamInfo<ResponseCase>& test) { return test.param.name; });

// Two ways for the waiting entry not to be blocked. Without skipping, the blocked category is
// WebAnalytics and the pixel is a WebBug; with skipping, WebBug is blocked but the session may
// change nothing. Both end as Detected.
TEST_F(DntEngineTest, AResponseEntryThatIsNotBlockedAsksForNoResponse)
{
    for (const bool skip : {false, true}) {
        const auto session =
            Session({skip ? std::vector{Category::WebBug} : std::vector{Category::WebAnalytics}}, skip);
        FakeRequestHeader request("http://pixel.example.net/p.gif");
        FakeController controller;
        EXPECT_EQ(Request(*session, request, controller), std::make_pair(oxa::result::Ok, false)) << skip;
        EXPECT_EQ(Verdict(*session).result, Detected) << skip;

        FakeResponseHeader response;
        const oxa::objptr_t<dnt_engine::IResponseMessageHeader> proxy(&response);
        // The session remembers whether it asked. A response it did not ask for is turned down
        // with InvalidState before the controller is used.
        EXPECT_EQ(session->ProcessResponse(proxy, &controller), oxa::result::InvalidState)
            << "a response that was not asked for";
        // The controller served both calls, so 0 covers the request and the response.
        EXPECT_EQ(controller.replaces, 0);
    }
}

// The host is not listed, so the only thing left to do is to add the DNT header, and that is where
// SetField fails. Its code comes back from ProcessRequest as it is, whereas a refused replacement
// ends in the verdict.
TEST_F(DntEngineTest, AFailingHeaderFailsTheRequest)
{
    const auto session = Session({{Category::WebAnalytics}});
    FakeRequestHeader header("http://www.example.org/a");
    header.setFieldAnswer = Broken;
    FakeController controller;
    EXPECT_EQ(Request(*session, header, controller).first, Broken);
    // The header must be released on the failing path as well.
    EXPECT_EQ(header.References(), 0);
}

// Decoding follows the listing and not the blocking: the quiet service blocks WebAnalytics alone,
// yet wants the WebBug host decoded too. The marking service blocks nothing, but has to reach each
// request to add its header, so it wants an unlisted host as well.
TEST_F(DntEngineTest, WantsListedHostsDecodedAndEveryHostWhileItAddsTheHeader)
{
    const auto quiet = Service({{Category::WebAnalytics}, {}, false});
    const auto marking = Service({{}, {}, true});
    // The answer, from a value that is not it, so that it shows it was written.
    const auto expectRequired = [](dnt_engine::IDntService& service, const char* domain, bool expected) {
        bool answer = !expected;
        EXPECT_EQ(service.IsDecodingRequired(oxa::string8_t(domain), &answer), oxa::result::Ok);
        EXPECT_EQ(answer, expected) << domain;
    };
    expectRequired(*quiet, "tracker.example.net", true);
    expectRequired(*quiet, "Pixel.Example.NET", true);
    expectRequired(*quiet, "www.example.org", false);
    expectRequired(*marking, "www.example.org", true);
    // One list for the whole engine, in the order asked and across both services. The domain is
    // kept as it was passed, capitals included, although the lookup ignores case.
    EXPECT_THAT(m_engine.DecodingQuestions(),
                ElementsAre("tracker.example.net", "Pixel.Example.NET", "www.example.org", "www.example.org"));
}

TEST_F(DntEngineTest, KeepsTheSettingsOfEachServiceAndTheParametersOfEachSession)
{
    Settings settings{{Category::SocialNetwork, Category::WebBug}, {SocialId}, true};
    // Session and service are both gone after this statement, so the records checked below have to
    // be copies that the engine keeps itself.
    static_cast<void>(Session(settings, true));
    // The record holds plain numbers: SocialNetwork and WebBug appear as 1 and 4, in the order
    // they were given, and the default Monitor mode as 2.
    EXPECT_THAT(m_engine.Services(),
                ElementsAre(wz::host::DntServiceRecord{true, true, {1, 4}, {{SocialId, 2}}, false, true, false}));
    EXPECT_THAT(m_engine.Sessions(), ElementsAre(wz::host::DntSessionRecord{"http://www.example.org/", true}));
}

TEST_F(DntEngineTest, ListsTheServicesOfACategoryInTableOrderInPlaceOfTheCallers)
{
    auto& information = m_engine.Information();
    // Starts with an entry that is not in the table, to show that the list is replaced and not
    // appended to.
    oxa::types::vector_t<dnt_engine::TrackingServiceInfo> services{{u"stale", 1, Category::AdAgency}};
    ASSERT_EQ(information.GetTrackingServices(Category::WebAnalytics, &services), oxa::result::Ok);
    EXPECT_THAT(services, ElementsAre(dnt_engine::TrackingServiceInfo{u"Example Analytics", AnalyticsId,
                                                                      Category::WebAnalytics}));
    // No entry of the table has this category. That is a success with an empty list, and the entry
    // left by the call before is cleared.
    ASSERT_EQ(information.GetTrackingServices(Category::AdAgency, &services), oxa::result::Ok);
    EXPECT_THAT(services, IsEmpty());
    EXPECT_EQ(information.Reserved4(), oxa::result::NotImplemented);
    EXPECT_EQ(information.Reserved5(), oxa::result::NotImplemented);
}

// Each call answers the failure it is told to, changes nothing, and works again once told 0.
TEST_F(DntEngineTest, MakesAnyOfItsCallsFail)
{
    // Both are made before any failure is switched on, because creating a service and creating a
    // session are themselves among the calls that the loop makes fail.
    const auto session = Session({{Category::WebAnalytics}});
    const auto service = Service({{Category::WebAnalytics}});
    // Makes one call with arguments that would work and returns its code, so the loop can treat
    // all calls alike. A new enumerator needs a case here and a place in the loop's list.
    const auto attempt = [&](DntEngineCall call) {
        switch (call) {
        case DntEngineCall::CreateDntService: {
            oxa::objptr_t<dnt_engine::IDntService> made;
            const oxa::result_t code = m_engine.Factory().CreateDntService({}, made.Receive());
            // Holds for both rounds: a failed creation must leave the pointer null, a successful
            // one must fill it.
            EXPECT_EQ(made.Get() == nullptr, oxa::Failed(code));
            return code;
        }
        case DntEngineCall::CreateSession: {
            oxa::objptr_t<dnt_engine::IDntEngineSession> made;
            const oxa::result_t code = service->CreateSession({}, made.Receive());
            EXPECT_EQ(made.Get() == nullptr, oxa::Failed(code));
            return code;
        }
        case DntEngineCall::IsDecodingRequired: {
            bool required = false;
            return service->IsDecodingRequired("tracker.example.net", &required);
        }
        case DntEngineCall::ProcessRequest: {
            FakeRequestHeader header("http://tracker.example.net/t.gif");
            FakeController controller;
            const oxa::result_t code = Request(*session, header, controller).first;
            // A failure told to the engine must come before any effect: the tracker is in a
            // blocked category, so the working call replaces once and the failing one not at all.
            EXPECT_EQ(controller.replaces, oxa::Failed(code) ? 0 : 1);
            return code;
        }
        case DntEngineCall::ProcessResponse: {
            FakeResponseHeader header;
            FakeController controller;
            const oxa::objptr_t<dnt_engine::IResponseMessageHeader> proxy(&header);
            return session->ProcessResponse(proxy, &controller);
        }
        case DntEngineCall::GetVerdict: {
            dnt_engine::DntVerdict verdict;
            return session->GetVerdict(&verdict);
        }
        case DntEngineCall::GetTrackingServices: {
            oxa::types::vector_t<dnt_engine::TrackingServiceInfo> services;
            return m_engine.Information().GetTrackingServices(Category::WebAnalytics, &services);
        }
        }
        // Reached for a value without a case; it matches neither Broken nor the working answer, so
        // the loop would report it.
        return oxa::result::Unexpected;
    };
    for (const DntEngineCall call :
         {DntEngineCall::CreateDntService, DntEngineCall::CreateSession, DntEngineCall::IsDecodingRequired,
          DntEngineCall::ProcessRequest, DntEngineCall::ProcessResponse, DntEngineCall::GetVerdict,
          DntEngineCall::GetTrackingServices}) {
        // Each call is tried with its failure on, then off again before the next one, on the same
        // session and service. The second attempt thus also shows that the failed one did no
        // lasting harm.
        m_engine.Fail(call, Broken);
        EXPECT_EQ(attempt(call), Broken) << static_cast<int>(call);
        m_engine.Fail(call, oxa::result::Ok);
        // The response was not asked for: the call works, and says so.
        const oxa::result_t working =
            call == DntEngineCall::ProcessResponse ? oxa::result::InvalidState : oxa::result::Ok;
        EXPECT_EQ(attempt(call), working) << static_cast<int>(call);
    }
}

} // namespace
