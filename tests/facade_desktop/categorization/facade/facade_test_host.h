// The host of the categorizer facade tests: the real cloud road (tests/support/cloud_road.h) over
// a category table of its own, with the module's category analyzer factory published as a host
// publishes it; a categorizer core that answers from the test's tables and records what reaches
// it; and a sink of the facade's events.
#pragma once

#include "facade_desktop/categorization/facade/web_content_categorizer.h"
#include "facade_desktop/url_reputation/cloud_analyzer_factories.h"
#include "host/host_object.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/platform/clock.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "tests/support/cloud_road.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace wz::categorization::web_content_categorizer_facade {

// So that failed comparisons show the verdicts.
inline void PrintTo(const Verdict& verdict, std::ostream* out)
{
    *out << "{whitelisted";
    for (const WhitelistReason reason : verdict.whitelistedReasons) {
        *out << ' ' << static_cast<int>(reason);
    }
    *out << ", conclusive";
    for (const CategoryEntry& entry : verdict.conclusiveCategories) {
        *out << " {" << entry.category << ", " << static_cast<int>(entry.reason) << '}';
    }
    *out << ", possible";
    for (const CategoryEntry& entry : verdict.possibleCategories) {
        *out << " {" << entry.category << ", " << static_cast<int>(entry.reason) << '}';
    }
    *out << '}';
}

inline void PrintTo(const OptionalVerdict& verdict, std::ostream* out)
{
    if (verdict.present == 0) {
        *out << "absent ";
    }
    PrintTo(verdict.verdict, out);
}

} // namespace wz::categorization::web_content_categorizer_facade

namespace wz::test {

namespace facade = categorization::web_content_categorizer_facade;
namespace core = services::categorization::web;
using facade::ConclusiveCategoryReason;
using facade::PossibleCategoryReason;
using facade::WhitelistReason;

// Known to the engine and to the cloud, which gives it the categories 7 and 3.
inline constexpr const char* SiteUrl = "http://site.example.com/";
// Known to the cloud without categories.
inline constexpr const char* PlainUrl = "http://plain.example.com/";
// A page whose URL neither the engine nor the cloud knows.
inline constexpr const char* PageUrl = "http://page.example.com/news";

inline host::UrlInfoTable CategoryTable()
{
    return {
        {"site.example.com", pnx::qmr4urls::verdict::Good, {7, 3}},
        {"plain.example.com", pnx::qmr4urls::verdict::Good, {}},
    };
}

inline facade::CategoryEntry Conclusive(std::uint32_t category, ConclusiveCategoryReason reason)
{
    return {category, static_cast<std::int8_t>(reason)};
}

inline facade::CategoryEntry Possible(std::uint32_t category, PossibleCategoryReason reason)
{
    return {category, static_cast<std::int8_t>(reason)};
}

inline facade::Verdict VerdictOf(std::initializer_list<facade::CategoryEntry> conclusive,
                                 std::initializer_list<facade::CategoryEntry> possible = {},
                                 std::initializer_list<WhitelistReason> whitelisted = {})
{
    facade::Verdict verdict;
    verdict.whitelistedReasons = oxa::types::vector_t<WhitelistReason>(whitelisted);
    verdict.conclusiveCategories = oxa::types::vector_t<facade::CategoryEntry>(conclusive);
    verdict.possibleCategories = oxa::types::vector_t<facade::CategoryEntry>(possible);
    return verdict;
}

inline facade::OptionalVerdict Present(facade::Verdict verdict)
{
    return {1, std::move(verdict)};
}

inline const facade::OptionalVerdict Absent{};

// A core verdict in the engine's codes: conclusive 1 UrlDatabase, 2 Heuristic; possible 1 Heuristic.
inline core::Verdict CoreVerdict(std::initializer_list<core::CategoryEntry> conclusive,
                                 std::initializer_list<core::CategoryEntry> possible = {}, bool whitelisted = false)
{
    core::Verdict verdict;
    verdict.whitelisted = whitelisted ? 1 : 0;
    verdict.conclusiveCategories = oxa::types::vector_t<core::CategoryEntry>(conclusive);
    verdict.possibleCategories = oxa::types::vector_t<core::CategoryEntry>(possible);
    return verdict;
}

inline constexpr std::int8_t CoreUrlDatabase = 1;
inline constexpr std::int8_t CoreHeuristic = 2;
inline constexpr std::int8_t CorePossibleHeuristic = 1;

struct CoreSessionRequest
{
    std::string url;
    std::string engineText;
    std::uint32_t engineValue;
    core::ContentKind kind;
    bool withEvents;
};

// What the core knows and what reached it. The core's URL categorizers and sessions share it.
struct CoreState
{
    std::mutex mutex;
    // By the URL as the core receives it; a URL not listed gets the default verdict.
    std::map<std::string, core::Verdict> urls;
    // By the session's URL.
    std::map<std::string, core::Verdict> pages;
    oxa::result_t categorizeFailure = oxa::result::Ok;
    oxa::result_t pageFailure = oxa::result::Ok;
    // What the page session answers for the content calls, and whether it wants content.
    oxa::result_t contentAnswer = oxa::result::False;
    std::uint8_t wantsContent = 1;

    std::vector<std::string> categorized;
    // Whether each URL categorizer was made with an events sink.
    std::vector<bool> categorizersWithEvents;
    std::vector<CoreSessionRequest> sessions;
    std::vector<std::uint32_t> wantsAsked;
    std::string content;
    // What the events sink answered each event.
    std::vector<oxa::result_t> eventAnswers;
};

// The core's URL categorizer: answers from the table and tells its sink of every verdict.
class FakeCoreUrlCategorizer : public core::IUrlCategorizer,
                               public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<core::IUrlCategorizer>;

    FakeCoreUrlCategorizer(CoreState& state, core::ICategorizationEvents* events) : m_state(state), m_events(events)
    {}

    oxa::result_t Categorize(const oxa::string8_t* url, core::Verdict* verdict) noexcept override
    {
        core::CategorizationEvent event;
        {
            const std::lock_guard lock(m_state.mutex);
            const std::string text(url->view());
            m_state.categorized.push_back(text);
            if (oxa::Failed(m_state.categorizeFailure)) {
                return m_state.categorizeFailure;
            }
            const auto found = m_state.urls.find(text);
            *verdict = found == m_state.urls.end() ? core::Verdict{} : found->second;
            event = {*url, *verdict};
        }
        if (m_events) {
            const oxa::result_t answer = m_events->OnCategorized(&event);
            const std::lock_guard lock(m_state.mutex);
            m_state.eventAnswers.push_back(answer);
        }
        return oxa::result::Ok;
    }

private:
    CoreState& m_state;
    oxa::objptr_t<core::ICategorizationEvents> m_events;
};

// The core's page session: records the content, answers the page table for its URL.
class FakeCoreSession : public core::ISession, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<core::ISession>;

    FakeCoreSession(CoreState& state, std::string url) : m_state(state), m_url(std::move(url))
    {}

    oxa::result_t WantsContent(std::uint32_t receivedBytes, std::uint8_t* wants) noexcept override
    {
        const std::lock_guard lock(m_state.mutex);
        m_state.wantsAsked.push_back(receivedBytes);
        *wants = m_state.wantsContent;
        return m_state.contentAnswer;
    }
    oxa::result_t AddContent(const std::uint8_t* data, std::uint32_t size) noexcept override
    {
        const std::lock_guard lock(m_state.mutex);
        m_state.content.append(data, data + size);
        return m_state.contentAnswer;
    }
    oxa::result_t GetVerdict(core::Verdict* verdict) noexcept override
    {
        const std::lock_guard lock(m_state.mutex);
        if (oxa::Failed(m_state.pageFailure)) {
            return m_state.pageFailure;
        }
        const auto found = m_state.pages.find(m_url);
        *verdict = found == m_state.pages.end() ? core::Verdict{} : found->second;
        return oxa::result::Ok;
    }

private:
    CoreState& m_state;
    const std::string m_url;
};

class FakeUrlCategorizerFactory final : public host::HostObject<core::IUrlCategorizerFactory>
{
public:
    explicit FakeUrlCategorizerFactory(CoreState& state) : m_state(state)
    {}

    oxa::result_t CreateUrlCategorizer(core::ICategorizationEvents* events,
                                       core::IUrlCategorizer** categorizer) noexcept override
    {
        {
            const std::lock_guard lock(m_state.mutex);
            m_state.categorizersWithEvents.push_back(events != nullptr);
        }
        *categorizer =
            oxa::CreateObject<core::IUrlCategorizer, FakeCoreUrlCategorizer>(nullptr, m_state, events).Detach();
        return oxa::result::Ok;
    }

private:
    CoreState& m_state;
};

class FakeSessionFactory final : public host::HostObject<core::ISessionFactory>
{
public:
    explicit FakeSessionFactory(CoreState& state) : m_state(state)
    {}

    oxa::result_t CreateResponseSession(const core::ResponseSessionRequest* request, const core::ContentKind* kind,
                                        core::ICategorizationEvents* events, core::ISession** session) noexcept override
    {
        std::string url(request->url.view());
        {
            const std::lock_guard lock(m_state.mutex);
            m_state.sessions.push_back(
                {url, std::string(request->engineText.view()), request->engineValue, *kind, events != nullptr});
        }
        *session = oxa::CreateObject<core::ISession, FakeCoreSession>(nullptr, m_state, std::move(url)).Detach();
        return oxa::result::Ok;
    }

private:
    CoreState& m_state;
};

// The categorizer core as the locator serves it.
class FakeCore final : public host::HostObject<categorization::web_content_categorizer::IWebContentCategorizer>
{
public:
    oxa::result_t GetUrlCategorizerFactory(core::IUrlCategorizerFactory** factory) noexcept override
    {
        m_urlFactory.AddRef();
        *factory = &m_urlFactory;
        return oxa::result::Ok;
    }
    oxa::result_t GetSessionFactory(core::ISessionFactory** factory) noexcept override
    {
        m_sessionFactory.AddRef();
        *factory = &m_sessionFactory;
        return oxa::result::Ok;
    }

    // References that others hold to the core and its factories.
    std::int32_t AllReferences() const
    {
        return References() + m_urlFactory.References() + m_sessionFactory.References();
    }

    CoreState state;

private:
    FakeUrlCategorizerFactory m_urlFactory{state};
    FakeSessionFactory m_sessionFactory{state};
};

struct HeardEvent
{
    std::u16string url;
    facade::Verdict verdict;

    friend bool operator==(const HeardEvent&, const HeardEvent&) = default;
    friend void PrintTo(const HeardEvent& heard, std::ostream* out)
    {
        *out << std::string(heard.url.begin(), heard.url.end()) << ' ';
        facade::PrintTo(heard.verdict, out);
    }
};

// The facade's events sink: keeps what it hears and answers `answer`.
class EventsProbe final : public host::HostObject<facade::ICategorizationEvents2>
{
public:
    oxa::result_t OnCategorized(const facade::CategorizedUrl& url) noexcept override
    {
        heard.push_back({std::u16string(url.url.view()), url.verdict});
        return answer;
    }

    std::vector<HeardEvent> heard;
    oxa::result_t answer = oxa::result::Ok;
};

// The URL text normalizer of a host that refuses every URL.
class RefusingNormalizer final : public host::HostObject<app_core::IUrlTextNormalizer>
{
public:
    static constexpr oxa::result_t Refusal = static_cast<oxa::result_t>(0x80000046);

    oxa::result_t Normalize(const oxa::string8_t& /*url*/, const std::uint32_t* /*mode*/,
                            oxa::string8_t* /*normalized*/) noexcept override
    {
        return Refusal;
    }
    oxa::result_t NormalizeDomain(const oxa::string8_t& /*domain*/, const oxa::string16_t& /*wildcards*/,
                                  const std::uint32_t* /*mode*/, oxa::string8_t* /*normalized*/) noexcept override
    {
        return Refusal;
    }
};

inline facade::Settings NoFilter()
{
    return {};
}

inline facade::Settings FilterOf(std::initializer_list<std::uint32_t> categories)
{
    facade::Settings settings;
    settings.useCategoryFilter = 1;
    settings.categories = oxa::types::vector_t<std::uint32_t>(categories);
    return settings;
}

inline facade::ResponseSessionRequest2 PageRequest(const std::string& url, std::uint32_t sourceMask)
{
    facade::ResponseSessionRequest2 request;
    request.url = Wide(url);
    request.sourceMask = sourceMask;
    return request;
}

// The facade over the core and the cloud road. Every test ends with nothing of the module alive
// or allocated beyond what the road holds, and no reference to the core or the sinks left.
class FacadeTest : public ::testing::Test
{
protected:
    static constexpr oxa::result_t FailedPrecondition = static_cast<oxa::result_t>(0x80000072);
    // The locator holds each service published in it.
    static constexpr std::int32_t LocatorReference = 1;

    explicit FacadeTest(bool publishCore = true)
    {
        PublishCategoryAnalyzers();
        if (publishCore) {
            PublishCore();
        }
        m_objectsBefore = oxa::detail::ModuleObjectCount();
        m_blocksBefore = m_road.core.allocator.LiveBlocks();
    }
    ~FacadeTest() override
    {
        m_road.Settle();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_road.core.allocator.LiveBlocks(), m_blocksBefore);
        EXPECT_EQ(m_core.AllReferences(), m_corePublished ? LocatorReference : 0);
        EXPECT_EQ(m_events.References(), 0);
    }

    // The category analyzer factory, made as the class table makes it; only the locator keeps it.
    void PublishCategoryAnalyzers()
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(url_reputation::GetObjectFactory(
                      &m_road.core.locator, url_reputation::wcc::CloudAnalyzerFactoryClassId, classFactory.Receive()),
                  oxa::result::Ok);
        m_road.core.locator.Publish(
            oxa::CreateInstance<url_reputation::wcc::ICloudAnalyzerFactory>(classFactory.Get(), &m_road.core.locator)
                .Get());
    }

    void PublishCore()
    {
        m_road.core.locator.Publish<categorization::web_content_categorizer::IWebContentCategorizer>(&m_core);
        m_corePublished = true;
    }

    oxa::IServiceLocator* Locator()
    {
        return &m_road.core.locator;
    }

    // A new facade, made as the class table makes it, with `locator` (the road's when null).
    oxa::objptr_t<facade::IWebContentCategorizer2> NewFacade(oxa::IServiceLocator* locator = nullptr)
    {
        oxa::IServiceLocator* const services = locator != nullptr ? locator : Locator();
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(oxa::GetClassObjectFactory<facade::WebContentCategorizer>(services, classFactory.Receive()),
                  oxa::result::Ok);
        return oxa::CreateInstance<facade::IWebContentCategorizer2>(classFactory.Get(), services);
    }

    oxa::objptr_t<facade::IWebContentCategorizer2> ConstructedFacade(const facade::Settings& settings = NoFilter(),
                                                                     oxa::IServiceLocator* locator = nullptr)
    {
        auto made = NewFacade(locator);
        EXPECT_EQ(oxa::query_interface_cast<facade::IConstruct>(made.Get())->Construct(settings), oxa::result::Ok);
        return made;
    }

    static oxa::objptr_t<facade::IUrlCategorizerFactory2> UrlFactoryOf(facade::IWebContentCategorizer2& made)
    {
        oxa::objptr_t<facade::IUrlCategorizerFactory2> factory;
        EXPECT_EQ(made.GetUrlCategorizerFactory(factory.Receive()), oxa::result::Ok);
        return factory;
    }

    static oxa::objptr_t<facade::ISessionFactory2> SessionFactoryOf(facade::IWebContentCategorizer2& made)
    {
        oxa::objptr_t<facade::ISessionFactory2> factory;
        EXPECT_EQ(made.GetSessionFactory(factory.Receive()), oxa::result::Ok);
        return factory;
    }

    static oxa::objptr_t<facade::IUrlCategorizer2> UrlCategorizer(facade::IWebContentCategorizer2& made,
                                                                  std::uint32_t sourceMask,
                                                                  facade::ICategorizationEvents2* events = nullptr)
    {
        oxa::objptr_t<facade::IUrlCategorizer2> categorizer;
        EXPECT_EQ(UrlFactoryOf(made)->CreateUrlCategorizer(sourceMask, events, categorizer.Receive()), oxa::result::Ok);
        return categorizer;
    }

    static oxa::objptr_t<facade::ISession2> Session(facade::IWebContentCategorizer2& made,
                                                    const facade::ResponseSessionRequest2& request,
                                                    facade::ICategorizationEvents2* events = nullptr)
    {
        oxa::objptr_t<facade::ISession2> session;
        EXPECT_EQ(SessionFactoryOf(made)->CreateSession(request, events, session.Receive()), oxa::result::Ok);
        return session;
    }

    static facade::OptionalVerdict Lookup(facade::IUrlCategorizer2& categorizer, const std::string& url)
    {
        facade::OptionalVerdict verdict;
        EXPECT_EQ(categorizer.GetVerdict(Wide(url), verdict), oxa::result::Ok) << url;
        return verdict;
    }

    static facade::Verdict PageVerdict(facade::ISession2& session)
    {
        facade::Verdict verdict;
        EXPECT_EQ(session.GetVerdict(verdict), oxa::result::Ok);
        return verdict;
    }

    // How often the facade asked the locator for the core.
    std::size_t CoreRequests() const
    {
        std::size_t asked = 0;
        for (const oxa::iid_t iid : m_road.core.locator.Requests()) {
            asked += iid == categorization::web_content_categorizer::IWebContentCategorizer::Iid ? 1 : 0;
        }
        return asked;
    }

    std::vector<std::string> TracesAt(std::uint32_t level) const
    {
        return m_road.Traces(level);
    }

    // Declared before the road, whose locator holds it.
    FakeCore m_core;
    EventsProbe m_events;
    CloudRoad m_road{CategoryTable()};
    bool m_corePublished = false;
    std::int32_t m_objectsBefore = 0;
    std::size_t m_blocksBefore = 0;
};

} // namespace wz::test
