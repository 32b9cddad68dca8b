// The engine stub as a host creates it and the core calls it: every object it hands out answers
// its own interface alone, every creation refuses an out parameter that is null or holds an
// object, and every answer is the default verdict.
#include "facade_desktop/categorization/engine_stub/web_content_categorizer.h"
#include "host/core_services.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/web_content_categorizer_engine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ios>
#include <iterator>

namespace wz::test {
namespace {

namespace engine = web_content_categorizer_engine;

// What the engine's objects answer when they refuse an out parameter.
constexpr auto FailedPrecondition = oxa::result::UnknownException;

// Makes a new engine for each test and checks at the end that nothing it handed out is still
// alive. The helpers fetch each kind of object through the public interfaces and return it with a
// reference that the caller owns.
class EngineStub : public ::testing::Test
{
protected:
    // As the class table's factory makes it.
    EngineStub()
        : m_engine(oxa::CreateInstance<engine::IWebContentCategorizer, engine::WebContentCategorizer>(&m_host.locator))
    {}
    ~EngineStub() override
    {
        // The engine has to go first, since it would count as a live object itself. The locals of
        // the test body are gone by now, so whatever remains is a leaked reference or block.
        m_engine.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
    }

    oxa::objptr_t<engine::IUrlCategorizerFactory> UrlFactory()
    {
        oxa::objptr_t<engine::IUrlCategorizerFactory> factory;
        EXPECT_EQ(m_engine->GetUrlCategorizerFactory(factory.Receive()), oxa::result::Ok);
        return factory;
    }
    oxa::objptr_t<engine::IContentSessionFactory> ContentFactory()
    {
        oxa::objptr_t<engine::IContentSessionFactory> factory;
        EXPECT_EQ(m_engine->GetContentSessionFactory(factory.Receive()), oxa::result::Ok);
        return factory;
    }
    oxa::objptr_t<engine::IUrlCategorizer> UrlCategorizer()
    {
        oxa::objptr_t<engine::IUrlCategorizer> categorizer;
        // The factory is a temporary released at the end of this statement, so the tests use the
        // categorizer without holding its factory.
        EXPECT_EQ(UrlFactory()->CreateUrlCategorizer(categorizer.Receive()), oxa::result::Ok);
        return categorizer;
    }
    oxa::objptr_t<engine::IContentSession> ContentSession()
    {
        oxa::objptr_t<engine::IContentSession> session;
        EXPECT_EQ(ContentFactory()->CreateContentSession(&m_request, &m_descriptor, session.Receive()),
                  oxa::result::Ok);
        return session;
    }

    // Declared before the engine, which is made with its locator, and therefore destroyed after
    // it.
    host::CoreServices m_host;
    // Members are initialized in the order of their declaration. This has to stay above m_engine,
    // or the count would include the engine and the check in the destructor would fail.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<engine::IWebContentCategorizer> m_engine;
    const services::categorization::web::ResponseSessionRequest m_request{oxa::string8_t("http://example.org/"), {}, 0};
    const engine::ContentDescriptor m_descriptor;
};

// Takes the longer way that a host takes: it gets the class factory first, then asks that for an
// instance by interface id. The result of the second step goes back to the caller to be checked.
oxa::result_t CreateThroughClassFactory(oxa::IServiceLocator* locator,
                                        oxa::objptr_t<engine::IWebContentCategorizer>& made)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(oxa::GetClassObjectFactory<engine::WebContentCategorizer>(locator, factory.Receive()), oxa::result::Ok);
    return factory->CreateInstance(locator, engine::IWebContentCategorizer::Iid, made.ReceiveObject());
}

TEST_F(EngineStub, IsMadeByItsClassFactory)
{
    oxa::objptr_t<engine::IWebContentCategorizer> made;
    EXPECT_EQ(CreateThroughClassFactory(&m_host.locator, made), oxa::result::Ok);
    EXPECT_TRUE(made);
}

TEST_F(EngineStub, EachObjectAnswersItsOwnInterfaceAloneAndComesWithOneReference)
{
    // Takes a reference of its own as a plain IObject. The typed pointers returned by the helpers
    // are temporaries, so after the array is built each object but the engine is held by the array
    // alone.
    const auto keep = [](const auto& object) { return oxa::objptr_t<oxa::IObject>(object.Get()); };
    const oxa::objptr_t<oxa::IObject> objects[] = {keep(m_engine), keep(UrlFactory()), keep(ContentFactory()),
                                                   keep(UrlCategorizer()), keep(ContentSession())};
    // In the same order as the objects above: the id at an index belongs to the object at that
    // index, and the loop below relies on it.
    const oxa::iid_t iids[] = {engine::IWebContentCategorizer::Iid, engine::IUrlCategorizerFactory::Iid,
                               engine::IContentSessionFactory::Iid, engine::IUrlCategorizer::Iid,
                               engine::IContentSession::Iid};
    // Success is not enough: the pointer returned has to be the object itself. The reference
    // gained by the query is released when found goes out of scope.
    const auto answersAsItself = [](oxa::IObject& object, oxa::iid_t iid) {
        oxa::objptr_t<oxa::IObject> found;
        return object.QueryInterface(iid, found.ReceiveObject()) == oxa::result::Ok && found.Get() == &object;
    };
    for (std::size_t index = 0; index < std::size(objects); ++index) {
        oxa::IObject& object = *objects[index];
        // Id 0 is answered by every object, unlike the ids in the list.
        EXPECT_TRUE(answersAsItself(object, 0)) << index;
        for (std::size_t other = 0; other < std::size(iids); ++other) {
            // Tries each object with each of the five ids. The URL categorizer factory at index 1,
            // for instance, has to answer the id at 1 and refuse those at 0, 2, 3 and 4.
            EXPECT_EQ(answersAsItself(object, iids[other]), other == index) << index << " " << std::hex << iids[other];
        }
        // Starts as a pointer that is not null, so that the null expected below shows that the
        // refusal cleared it. The id asked for is that of the core's IUrlCategorizer, a different
        // interface from the engine's of the same name.
        void* found = &object;
        EXPECT_EQ(object.QueryInterface(services::categorization::web::IUrlCategorizer::Iid, &found),
                  oxa::result::NoInterface);
        EXPECT_EQ(found, nullptr);
    }

    // The taker's reference and the test's own.
    for (std::size_t index = 1; index < std::size(objects); ++index) {
        // The loop starts at 1 because the fixture's m_engine holds the engine as well, so its
        // count would be higher. For the others AddRef makes 2 out of the array's single
        // reference, and Release brings it back to 1.
        EXPECT_EQ(objects[index]->AddRef(), 2U) << index;
        EXPECT_EQ(objects[index]->Release(), 1U) << index;
    }
}

TEST_F(EngineStub, RefusesAnOutParameterThatIsNullOrHoldsAnObjectAndMakesNothing)
{
    const auto urlFactory = UrlFactory();
    const auto contentFactory = ContentFactory();
    const auto categorizer = UrlCategorizer();
    const auto session = ContentSession();
    // Counted once all four objects exist, so that any change from here on comes from a call that
    // should have been refused.
    const std::int32_t objects = oxa::detail::ModuleObjectCount();
    const std::size_t tracedBefore = m_host.tracer.Records().size();

    engine::IUrlCategorizerFactory* heldUrlFactory = urlFactory.Get();
    // The parameter already holds a live object. Writing over it would lose the pointer to a
    // reference still to be released, so the call has to fail and leave the value as it was.
    EXPECT_EQ(m_engine->GetUrlCategorizerFactory(&heldUrlFactory), FailedPrecondition);
    EXPECT_EQ(heldUrlFactory, urlFactory.Get());
    EXPECT_EQ(m_engine->GetUrlCategorizerFactory(nullptr), FailedPrecondition);
    engine::IContentSessionFactory* heldContentFactory = contentFactory.Get();
    EXPECT_EQ(m_engine->GetContentSessionFactory(&heldContentFactory), FailedPrecondition);
    EXPECT_EQ(heldContentFactory, contentFactory.Get());
    EXPECT_EQ(m_engine->GetContentSessionFactory(nullptr), FailedPrecondition);
    // The engine traces what it refused; the objects without services of their own do not.
    EXPECT_EQ(m_host.tracer.Records().size(), tracedBefore + 4);

    engine::IUrlCategorizer* heldCategorizer = categorizer.Get();
    EXPECT_EQ(urlFactory->CreateUrlCategorizer(&heldCategorizer), FailedPrecondition);
    EXPECT_EQ(heldCategorizer, categorizer.Get());
    EXPECT_EQ(urlFactory->CreateUrlCategorizer(nullptr), FailedPrecondition);
    engine::IContentSession* heldSession = session.Get();
    // Request and descriptor are valid here, so the refusal can be due to the out parameter alone.
    EXPECT_EQ(contentFactory->CreateContentSession(&m_request, &m_descriptor, &heldSession), FailedPrecondition);
    EXPECT_EQ(heldSession, session.Get());
    EXPECT_EQ(contentFactory->CreateContentSession(&m_request, &m_descriptor, nullptr), FailedPrecondition);

    // The same number as before, so the four refusals by the two factories left no trace.
    EXPECT_EQ(m_host.tracer.Records().size(), tracedBefore + 4);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects);
}

TEST_F(EngineStub, FindsNothingInAnyUrlOrPage)
{
    const oxa::string8_t url("http://bank.example.com/");
    // Filled in all three parts, so the comparison with the default verdict fails if the call
    // returns Ok without writing its answer.
    engine::Verdict verdict{1, {{7, 1}}, {{9, 1}}};
    EXPECT_EQ(UrlCategorizer()->Categorize(&url, &verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, engine::Verdict{});

    const auto session = ContentSession();
    // Starts at 1 for the same reason: the 0 below has to be written by the session.
    std::uint8_t wants = 1;
    EXPECT_EQ(session->WantsContent(0, &wants), oxa::result::Ok);
    EXPECT_EQ(wants, 0);
    const std::uint8_t page[] = {'<', 'p', '>'};
    // Content is accepted although the session has just said that it wants none, and it does not
    // change the verdict.
    EXPECT_EQ(session->AddContent(page, sizeof(page)), oxa::result::Ok);
    // The verdict is the default one after the check above, so it is filled again; otherwise a
    // GetVerdict that wrote nothing would pass.
    verdict = {1, {{7, 1}}, {{9, 1}}};
    EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, engine::Verdict{});
}

} // namespace
} // namespace wz::test
