/*
 * Covers the facade object and its two factories: when they may be used, what they refuse and when
 * they reach for the core. The factories can be had at once, but they create nothing until
 * Construct has succeeded. Bad masks, bad content codes and unusable out parameters fail with
 * FailedPrecondition before the core creates anything. The core is requested by the first creation
 * that needs the local engine, requested again as long as it is missing, and kept once found. The
 * tests follow this through the module's object count, the number of core requests and the core's
 * own records.
 */
#include "facade_test_host.h"
#include "oxa/tracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace wz::test {
namespace {

// The result of a creation that needs the core while none is published; distinct from
// FailedPrecondition, which means that the request itself was refused.
constexpr oxa::result_t MissingService = static_cast<oxa::result_t>(0x8000004C);

TEST_F(FacadeTest, HandsOutItsFactoriesBeforeConstructButCreatesNothing)
{
    const auto made = NewFacade();
    const auto urlFactory = UrlFactoryOf(*made);
    const auto sessionFactory = SessionFactoryOf(*made);
    ASSERT_TRUE(urlFactory);
    ASSERT_TRUE(sessionFactory);
    // Counted after both factories exist, so that any object a refused creation left behind would
    // show as a difference.
    const std::int32_t objects = oxa::detail::ModuleObjectCount();

    oxa::objptr_t<facade::IUrlCategorizer2> categorizer;
    EXPECT_EQ(urlFactory->CreateUrlCategorizer(facade::source::All, &m_events, categorizer.Receive()),
              FailedPrecondition);
    oxa::objptr_t<facade::IUrlCategorizerAsync2> async;
    EXPECT_EQ(urlFactory->CreateAsyncUrlCategorizer(facade::source::Cloud, async.Receive()), FailedPrecondition);
    oxa::objptr_t<facade::ISession2> session;
    EXPECT_EQ(sessionFactory->CreateSession(PageRequest(PageUrl, facade::source::Local), &m_events, session.Receive()),
              FailedPrecondition);

    EXPECT_FALSE(categorizer);
    EXPECT_FALSE(async);
    EXPECT_FALSE(session);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects);
    // The check for Construct comes before the core is requested.
    EXPECT_EQ(CoreRequests(), 0U);

    // The factories obtained earlier are used again below without being fetched anew: they see
    // that their facade has since been constructed.
    ASSERT_EQ(oxa::query_interface_cast<facade::IConstruct>(made.Get())->Construct(NoFilter()), oxa::result::Ok);
    EXPECT_EQ(urlFactory->CreateUrlCategorizer(facade::source::All, &m_events, categorizer.Receive()), oxa::result::Ok);
    EXPECT_EQ(urlFactory->CreateAsyncUrlCategorizer(facade::source::Cloud, async.Receive()), oxa::result::Ok);
    EXPECT_EQ(sessionFactory->CreateSession(PageRequest(PageUrl, facade::source::Local), &m_events, session.Receive()),
              oxa::result::Ok);
}

TEST_F(FacadeTest, TracesTheFactoriesItHandsOut)
{
    const auto made = NewFacade();
    UrlFactoryOf(*made);
    SessionFactoryOf(*made);

    const auto traces = TracesAt(oxa::trace_level::Detail);
    const std::string prefix = "wz::categorization::web_content_categorizer_facade::WebContentCategorizer::";
    // Whole strings are compared, so the qualified name and the wording are both fixed. One call
    // to each getter gives exactly one trace.
    EXPECT_EQ(std::count(traces.begin(), traces.end(), prefix + "GetUrlCategorizerFactory succeeded"), 1);
    EXPECT_EQ(std::count(traces.begin(), traces.end(), prefix + "GetSessionFactory succeeded"), 1);
}

// Selects the factory method that a row of the table goes to. The values also index the names in
// PrintTo, so both must keep the same order.
enum class Request : std::uint8_t
{
    UrlCategorizer,
    AsyncUrlCategorizer,
    Session,
};

// One refused request. `contentCode` matters to sessions alone; its default has to be an
// acceptable code, or the rows about masks would fail for the wrong reason.
struct BadRequest
{
    Request request;
    std::uint32_t sourceMask;
    // A plain integer, converted to the enumeration only when the request is built, so that a row
    // can carry a code the factory refuses.
    std::int8_t contentCode = 1;
};

// googletest finds this by argument-dependent lookup and uses it to describe a failing row. The
// content code is converted to int because an `int8_t` would be streamed as a character.
void PrintTo(const BadRequest& bad, std::ostream* out)
{
    static constexpr const char* Names[] = {"url categorizer", "async url categorizer", "session"};
    *out << Names[static_cast<int>(bad.request)] << " mask " << bad.sourceMask << " content "
         << static_cast<int>(bad.contentCode);
}

class BadRequests : public FacadeTest, public ::testing::WithParamInterface<BadRequest>
{};

TEST_P(BadRequests, FailThePreconditionAndCreateNothing)
{
    const auto made = ConstructedFacade();
    const auto urlFactory = UrlFactoryOf(*made);
    const auto sessionFactory = SessionFactoryOf(*made);
    // The facade and its factories already exist here, so an unchanged count at the end means that
    // the refused call kept no object alive.
    const std::int32_t objects = oxa::detail::ModuleObjectCount();
    const auto& [request, sourceMask, contentCode] = GetParam();

    oxa::objptr_t<facade::IUrlCategorizer2> categorizer;
    oxa::objptr_t<facade::IUrlCategorizerAsync2> async;
    oxa::objptr_t<facade::ISession2> session;
    switch (request) {
    case Request::UrlCategorizer:
        EXPECT_EQ(urlFactory->CreateUrlCategorizer(sourceMask, &m_events, categorizer.Receive()), FailedPrecondition);
        break;
    case Request::AsyncUrlCategorizer:
        EXPECT_EQ(urlFactory->CreateAsyncUrlCategorizer(sourceMask, async.Receive()), FailedPrecondition);
        break;
    case Request::Session: {
        auto page = PageRequest(PageUrl, sourceMask);
        // Overwrites the code that PageRequest filled in, which is how a row with a valid mask can
        // still be refused.
        page.contentKind.code = static_cast<core::ContentCode>(contentCode);
        EXPECT_EQ(sessionFactory->CreateSession(page, &m_events, session.Receive()), FailedPrecondition);
        break;
    }
    }

    EXPECT_FALSE(categorizer);
    EXPECT_FALSE(async);
    EXPECT_FALSE(session);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects);
    // The core adds an entry here for each categorizer it creates, so an empty list shows that the
    // refusal came first.
    EXPECT_TRUE(m_core.state.categorizersWithEvents.empty());
    EXPECT_TRUE(m_core.state.sessions.empty());
}

// Mask 0 and the unknown bit 8 are refused by all three methods, and 9 shows that one unknown bit
// spoils an otherwise known mask. The asynchronous categorizer takes Cloud alone, so 3 and 6 fail
// for the bit added to it. Sessions refuse Cloud in any combination, hence 2, 3 and 7. The last
// two rows fail because of their content codes, 5 and 0.
INSTANTIATE_TEST_SUITE_P(
    Masks, BadRequests,
    ::testing::Values(BadRequest{Request::UrlCategorizer, 0}, BadRequest{Request::UrlCategorizer, 8},
                      BadRequest{Request::UrlCategorizer, 9}, BadRequest{Request::AsyncUrlCategorizer, 0},
                      BadRequest{Request::AsyncUrlCategorizer, 1}, BadRequest{Request::AsyncUrlCategorizer, 3},
                      BadRequest{Request::AsyncUrlCategorizer, 4}, BadRequest{Request::AsyncUrlCategorizer, 6},
                      BadRequest{Request::AsyncUrlCategorizer, 8}, BadRequest{Request::Session, 0},
                      BadRequest{Request::Session, 2}, BadRequest{Request::Session, 3}, BadRequest{Request::Session, 7},
                      BadRequest{Request::Session, 8}, BadRequest{Request::Session, 1, 5},
                      BadRequest{Request::Session, 5, 0}));

TEST_F(FacadeTest, WantsEmptyOutParameters)
{
    const auto made = ConstructedFacade();
    const auto urlFactory = UrlFactoryOf(*made);
    const auto sessionFactory = SessionFactoryOf(*made);
    // Made from the cloud cache, like the session below, so that the core creates nothing and its
    // records can be expected to be empty at the end.
    const auto existingCategorizer = UrlCategorizer(*made, facade::source::CloudCache);
    oxa::objptr_t<facade::IUrlCategorizerAsync2> existingAsync;
    ASSERT_EQ(urlFactory->CreateAsyncUrlCategorizer(facade::source::Cloud, existingAsync.Receive()), oxa::result::Ok);
    const auto existingSession = Session(*made, PageRequest(PageUrl, facade::source::CloudCache));

    // A raw copy of a pointer that `urlFactory` goes on owning. Were it accepted as an out
    // parameter, the pointer already in it would be overwritten.
    auto* urlFactoryOut = urlFactory.Get();
    EXPECT_EQ(made->GetUrlCategorizerFactory(&urlFactoryOut), FailedPrecondition);
    auto* sessionFactoryOut = sessionFactory.Get();
    EXPECT_EQ(made->GetSessionFactory(&sessionFactoryOut), FailedPrecondition);
    auto* categorizer = existingCategorizer.Get();
    EXPECT_EQ(urlFactory->CreateUrlCategorizer(facade::source::Local, nullptr, &categorizer), FailedPrecondition);
    auto* async = existingAsync.Get();
    EXPECT_EQ(urlFactory->CreateAsyncUrlCategorizer(facade::source::Cloud, &async), FailedPrecondition);
    auto* session = existingSession.Get();
    EXPECT_EQ(sessionFactory->CreateSession(PageRequest(PageUrl, facade::source::Local), nullptr, &session),
              FailedPrecondition);
    // A null address is refused with the same code as a variable that is already filled.
    EXPECT_EQ(made->GetUrlCategorizerFactory(nullptr), FailedPrecondition);
    EXPECT_EQ(urlFactory->CreateUrlCategorizer(facade::source::Local, nullptr, nullptr), FailedPrecondition);
    EXPECT_EQ(sessionFactory->CreateSession(PageRequest(PageUrl, facade::source::Local), nullptr, nullptr),
              FailedPrecondition);

    // A refusal must leave the caller's variable alone, neither replacing the pointer nor clearing
    // it.
    EXPECT_EQ(urlFactoryOut, urlFactory.Get());
    EXPECT_EQ(sessionFactoryOut, sessionFactory.Get());
    EXPECT_EQ(categorizer, existingCategorizer.Get());
    EXPECT_EQ(async, existingAsync.Get());
    EXPECT_EQ(session, existingSession.Get());
    EXPECT_TRUE(m_core.state.categorizersWithEvents.empty());
    EXPECT_TRUE(m_core.state.sessions.empty());
}

// Passes false so that the fixture does not publish the core; a test does so itself with
// PublishCore when it is ready.
class FacadeWithoutCoreTest : public FacadeTest
{
protected:
    FacadeWithoutCoreTest() : FacadeTest(false)
    {}
};

TEST_F(FacadeWithoutCoreTest, AsksForTheCoreUntilItIsThereAndThenKeepsIt)
{
    const auto made = ConstructedFacade();
    const auto urlFactory = UrlFactoryOf(*made);
    const auto sessionFactory = SessionFactoryOf(*made);

    oxa::objptr_t<facade::IUrlCategorizer2> categorizer;
    EXPECT_EQ(urlFactory->CreateUrlCategorizer(facade::source::Local, nullptr, categorizer.Receive()), MissingService);
    oxa::objptr_t<facade::ISession2> session;
    EXPECT_EQ(sessionFactory->CreateSession(PageRequest(PageUrl, facade::source::Local), nullptr, session.Receive()),
              MissingService);
    // One request for each failed creation: a missing core is not remembered, so publishing it
    // later still helps.
    EXPECT_EQ(CoreRequests(), 2U);
    // Without the local engine no core is needed.
    EXPECT_TRUE(UrlCategorizer(*made, facade::source::CloudCache));
    EXPECT_TRUE(Session(*made, PageRequest(PageUrl, facade::source::CloudCache)));
    EXPECT_EQ(CoreRequests(), 2U);

    // The next Local categorizer makes the third request and finds the core. The session and the
    // second categorizer reuse it, so the count stays at 3.
    PublishCore();
    EXPECT_TRUE(UrlCategorizer(*made, facade::source::Local));
    EXPECT_TRUE(Session(*made, PageRequest(PageUrl, facade::source::Local)));
    EXPECT_TRUE(UrlCategorizer(*made, facade::source::All));
    EXPECT_EQ(CoreRequests(), 3U);
    // The Local and the All categorizer; the one on the cloud cache and the failed attempt never
    // reached the core.
    EXPECT_EQ(m_core.state.categorizersWithEvents.size(), 2U);
    EXPECT_EQ(m_core.state.sessions.size(), 1U);
}

} // namespace
} // namespace wz::test
