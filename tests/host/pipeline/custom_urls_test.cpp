/*
 * Checks how the host hands out links for filters and leads a served URL back to the filter behind
 * it. The tests register reference-counting fakes through the registry or the session filter host,
 * serve the links they get, and compare what the fake recorded and, by address, which message came
 * back. The two kinds of link differ in lifetime: a registry link stays until newer ones push it
 * out or everything is cleared, a session link at most as long as its link maker. The fakes do not
 * delete themselves, so the fixture can check at the end that the host let go of them.
 */
#include "host/custom_urls.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace url_processor = traffic_processing::protocollers::http::custom_url_processor;
using traffic_processing::protocollers::http::IHttpMessage;
using traffic_processing::protocollers::http::IRequestMessageHeader;
using wz::host::CustomUrls;
using wz::host::CustomUrlStep;

constexpr std::string_view LinkPrefix = "http://wz-link.example.com/";
// Differs from the 0 of a fresh LinkCall, so a process ID that does not reach the session filter
// shows in the comparison.
constexpr std::uint32_t BrowserPid = 4100;

// Owned by the test, which checks at the end that nobody holds a reference any more.
template <class I>
class Counted : public I
{
public:
    std::uint32_t AddRef() noexcept override
    {
        return static_cast<std::uint32_t>(++m_references);
    }
    // Deletes nothing at zero: the fixture owns these objects, and a count may fall to 0 and rise
    // again, as when a filter is registered anew after Clear.
    std::uint32_t Release() noexcept override
    {
        return static_cast<std::uint32_t>(--m_references);
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        // Only the identifier 0 is answered. A refusal also nulls the out pointer, so the caller
        // is not left with an old value.
        if (iid != 0) {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        AddRef();
        *out = static_cast<I*>(this);
        return oxa::result::Ok;
    }
    std::int32_t References() const
    {
        return m_references.load();
    }

private:
    // Signed, so that one release too many reads as -1 and fails the comparisons with 0. Atomic,
    // since several threads register the same filter in one test.
    std::atomic<std::int32_t> m_references{0};
};

// Carries no content: a test tells by the address whose answer it got.
class Message final : public Counted<IHttpMessage>
{};

class Session final : public Counted<oxa::IObject>
{};

// Serves as an identity only. Its own calls answer NotImplemented and leave their out parameters
// alone.
class Header final : public Counted<IRequestMessageHeader>
{
public:
    oxa::result_t SetField(const oxa::string8_t& /*name*/, const oxa::string8_t& /*value*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RemoveField(const oxa::string8_t& /*name*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetField(const oxa::string8_t& /*name*/, oxa::string8_t* /*value*/) noexcept override
    {
        return oxa::result::NotImplemented;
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
    oxa::result_t GetRequestLine(wz::helpers::SessionInformation* /*line*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t SetRequestLine(const wz::helpers::SessionInformation& /*line*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

// The pointers hold no reference and are only compared by address. The link or token is a copy, so
// it can still be read when the call is over.
struct LinkCall
{
    oxa::IObject* session = nullptr;
    std::string linkOrToken;
    std::uint32_t processId = 0;
    IRequestMessageHeader* header = nullptr;
};

// Answers with its message, or with `failure`.
template <class I>
class LinkFilter : public Counted<I>
{
public:
    // Hands out a copy made under the lock, so a test can walk through it even while the filter is
    // being called.
    std::vector<LinkCall> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

    Message message;
    // Read without the lock, so it has to be set before other threads serve the filter's links.
    oxa::result_t failure = oxa::result::Ok;

protected:
    // The call is recorded before the failure is looked at, so refused requests appear in Calls()
    // too.
    oxa::result_t Answer(LinkCall call, IHttpMessage** response)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_calls.push_back(std::move(call));
        }
        // The pointer is set in spite of the failure. A host that took it for a reference of its
        // own and released it would bring the message's count to -1, which the fixture's last
        // check catches.
        if (oxa::Failed(failure)) {
            // A careless filter: the pointer carries no reference.
            *response = &message;
            return failure;
        }
        // This reference belongs to the caller. If the host's answer did not give it back, the
        // message's count would end above 0.
        message.AddRef();
        *response = &message;
        return oxa::result::Ok;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LinkCall> m_calls;
};

class UrlFilter final : public LinkFilter<url_processor::IUrlFilter>
{
public:
    oxa::result_t OnLinkRequested(oxa::IObject* session, const oxa::string8_t* link, IRequestMessageHeader* request,
                                  IHttpMessage** response) noexcept override
    {
        // This interface passes no process ID, so 0 is recorded in its place.
        return Answer({session, std::string(link->view()), 0, request}, response);
    }
};

class SessionFilter final : public LinkFilter<url_processor::ISessionFilter>
{
public:
    oxa::result_t OnLinkRequested(oxa::IObject* session, const oxa::string8_t& token, std::uint32_t processId,
                                  IRequestMessageHeader* request, IHttpMessage** response) noexcept override
    {
        return Answer({session, std::string(token.view()), processId, request}, response);
    }
};

// The characters that RFC 3986 calls unreserved. The ranges are spelled out so that the locale
// plays no part and non-ASCII bytes are refused. '%' is not among them: a check that expects
// escapes has to allow it itself.
bool IsUrlSafe(char character)
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || std::string_view("-._~").find(character) != std::string_view::npos;
}

// The ID of a link: what stands between the prefix and the query.
std::string IdOf(const std::string& link)
{
    // A mismatch is recorded but does not stop the test; a link shorter than the prefix then makes
    // substr throw std::out_of_range.
    EXPECT_TRUE(link.starts_with(LinkPrefix)) << link;
    const std::string rest = link.substr(LinkPrefix.size());
    // Without a '?', find returns npos and the whole rest is the ID; "abc?token=x" gives "abc".
    return rest.substr(0, rest.find('?'));
}

class CustomUrlsTest : public ::testing::Test
{
protected:
    // Runs when the test body's locals, such as link makers and answers, are gone, but before the
    // members are destroyed. So the host's pointers are dropped by hand first: counted any
    // earlier, the fakes would still show references that the host rightly holds.
    ~CustomUrlsTest() override
    {
        m_registry.Reset();
        m_sessionHost.Reset();
        m_urls.Clear();
        for (const UrlFilter& filter : m_urlFilters) {
            EXPECT_EQ(filter.References(), 0);
            EXPECT_EQ(filter.message.References(), 0);
        }
        for (const SessionFilter& filter : m_sessionFilters) {
            EXPECT_EQ(filter.References(), 0);
            EXPECT_EQ(filter.message.References(), 0);
        }
        EXPECT_EQ(m_session.References(), 0);
        EXPECT_EQ(m_header.References(), 0);
    }

    // The fakes outlive the host's objects, which may still hold them when a test ends.
    UrlFilter& NewUrlFilter()
    {
        return m_urlFilters.emplace_back();
    }
    SessionFilter& NewSessionFilter()
    {
        return m_sessionFilters.emplace_back();
    }

    // Static and given the object to ask, since it runs from a member initializer while the
    // fixture is still being constructed.
    static oxa::objptr_t<url_processor::IUrlFilterRegistry> RegistryOf(const CustomUrls& urls)
    {
        oxa::objptr_t<url_processor::IUrlFilterRegistry> registry;
        EXPECT_EQ(urls.Processor()->GetRegistry(registry.Receive()), oxa::result::Ok);
        return registry;
    }

    // Each call makes a link of its own, even for a filter that is registered already.
    std::string Register(UrlFilter& filter)
    {
        oxa::string8_t link;
        EXPECT_EQ(m_registry->RegisterUrlFilter("http://blocked.example.com/", &filter, &link), oxa::result::Ok);
        return std::string(link.view());
    }

    // The returned maker keeps the registration alive. Once it is dropped the filter's links are
    // no longer served, so a test must hold it for as long as it uses them.
    oxa::objptr_t<url_processor::ILinkMaker> RegisterSession(SessionFilter& filter)
    {
        oxa::objptr_t<url_processor::ILinkMaker> maker;
        EXPECT_EQ(m_sessionHost->RegisterSessionFilter(&filter, maker.Receive()), oxa::result::Ok);
        return maker;
    }

    static std::string LinkOf(url_processor::ILinkMaker& maker, std::string_view token)
    {
        oxa::string8_t link;
        EXPECT_EQ(maker.MakeLink("http://blocked.example.com/", oxa::string8_t(token), &link), oxa::result::Ok);
        return std::string(link.view());
    }

    std::optional<wz::host::LinkAnswer> Serve(const std::string& url)
    {
        return m_urls.Serve(url, BrowserPid, &m_session, &m_header);
    }
    // The answer to a link that is to be kept.
    wz::host::LinkAnswer Served(const std::string& url)
    {
        // A URL that is no link gives a recorded failure and an empty answer, so the test goes on
        // to its comparisons instead of reading an empty optional.
        auto answer = Serve(url);
        if (!answer) {
            ADD_FAILURE() << url << " is no link";
            return {};
        }
        return std::move(*answer);
    }

    // A deque, because tests keep references to earlier fakes while they add more: emplace_back
    // leaves those valid and does not move the elements, which their atomics and mutexes would
    // forbid.
    std::deque<UrlFilter> m_urlFilters;
    std::deque<SessionFilter> m_sessionFilters;
    Session m_session;
    Header m_header;
    CustomUrls m_urls;
    // This initializer and the next use m_urls, so both members must stay declared after it.
    oxa::objptr_t<url_processor::IUrlFilterRegistry> m_registry = RegistryOf(m_urls);
    oxa::objptr_t<url_processor::ISessionFilterHost> m_sessionHost = m_urls.SessionFilterHost();
};

TEST_F(CustomUrlsTest, LinkLeadsToItsFilterAlone)
{
    UrlFilter& first = NewUrlFilter();
    UrlFilter& second = NewUrlFilter();
    const std::string firstLink = Register(first);
    oxa::string8_t secondText;
    ASSERT_EQ(m_registry->RegisterFilter(&second, &secondText), oxa::result::Ok);
    const std::string secondLink(secondText.view());

    for (const std::string& link : {firstLink, secondLink}) {
        const std::string id = IdOf(link);
        EXPECT_GE(id.size(), 16U) << link;
        EXPECT_TRUE(std::all_of(id.begin(), id.end(), IsUrlSafe)) << link;
    }
    EXPECT_NE(firstLink, secondLink);
    EXPECT_EQ(m_urls.LinkCount(), 2U);

    // Serving does not use a link up: the second request reaches the same filter and gets the same
    // message.
    for (int time = 0; time < 2; ++time) {
        const auto answer = Served(firstLink);
        EXPECT_EQ(answer.result, oxa::result::Ok);
        EXPECT_EQ(answer.message.Get(), &first.message);
    }
    const auto calls = first.Calls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].session, &m_session);
    EXPECT_EQ(calls[0].linkOrToken, firstLink);
    EXPECT_EQ(calls[0].header, &m_header);
    EXPECT_TRUE(second.Calls().empty());

    const auto answer = Served(secondLink);
    EXPECT_EQ(answer.message.Get(), &second.message);
    EXPECT_EQ(first.Calls().size(), 2U);
}

TEST_F(CustomUrlsTest, OtherUrlsAreNoLinks)
{
    UrlFilter& filter = NewUrlFilter();
    const std::string link = Register(filter);
    const std::string id = IdOf(link);
    std::string altered = id;
    // Makes sure the last character really changes: an 'A' becomes 'B', anything else becomes 'A'.
    altered.back() = altered.back() == 'A' ? 'B' : 'A';
    const std::string linkHost(LinkPrefix);

    // In turn: the right ID on another host, no ID, an unknown one, one with its last character
    // changed, the link with "s" put in after "http", and the ID without its first character or
    // with one too many. A near match must not do.
    for (const std::string& url :
         {std::string("http://www.example.org/") + id, linkHost, linkHost + "unknown", linkHost + altered,
          linkHost.substr(0, 4) + "s" + linkHost.substr(4) + id, linkHost + id.substr(1), linkHost + id + "x"}) {
        EXPECT_FALSE(Serve(url).has_value()) << url;
    }
    EXPECT_TRUE(filter.Calls().empty());
}

TEST_F(CustomUrlsTest, KeepsTheNewestLinks)
{
    std::vector<UrlFilter*> filters;
    std::vector<std::string> links;
    // One more than the limit: with a limit of N, links 0 to N are registered, link 0 is dropped,
    // and 1 to N stay.
    for (std::size_t i = 0; i <= wz::host::CustomUrlLinkLimit; ++i) {
        filters.push_back(&NewUrlFilter());
        links.push_back(Register(*filters.back()));
    }

    EXPECT_EQ(m_urls.LinkCount(), wz::host::CustomUrlLinkLimit);
    EXPECT_FALSE(Serve(links.front()).has_value());
    // Dropping a link must also give back its filter, not just stop serving it.
    EXPECT_EQ(filters.front()->References(), 0);
    // The two ends of the range that is kept: the oldest survivor and the newest link.
    for (const std::size_t kept : {std::size_t{1}, wz::host::CustomUrlLinkLimit}) {
        const auto answer = Served(links[kept]);
        EXPECT_EQ(answer.message.Get(), &filters[kept]->message);
    }

    m_urls.Clear();
    EXPECT_EQ(m_urls.LinkCount(), 0U);
    for (const UrlFilter* filter : filters) {
        EXPECT_EQ(filter->References(), 0);
    }
}

TEST_F(CustomUrlsTest, SessionFilterLinkCarriesItsToken)
{
    SessionFilter& filter = NewSessionFilter();
    SessionFilter& other = NewSessionFilter();
    const auto maker = RegisterSession(filter);
    const auto otherMaker = RegisterSession(other);

    // In turn: characters that need no escape, an empty token, characters with a meaning in URLs
    // along with a literal "%41" that must not come back as "A", UTF-8 bytes beyond ASCII, and a
    // token that looks like a query itself.
    const std::vector<std::string> tokens = {"aGVsbG8-_.~", "", "a b&c=d?e#f%41+/", "\xC3\xA9t\xC3\xA9", "token=x&y"};
    for (const std::string& token : tokens) {
        const std::string link = LinkOf(*maker, token);
        const std::string id = IdOf(link);
        EXPECT_TRUE(std::all_of(id.begin(), id.end(), IsUrlSafe)) << link;
        const std::string expectedStart = std::string(LinkPrefix) + id + "?token=";
        // An ASSERT, since the substr below relies on this length. "?token=" is expected even when
        // the token is empty.
        ASSERT_TRUE(link.starts_with(expectedStart)) << link;
        const std::string encoded = link.substr(expectedStart.size());
        // '+' would fail here, so a space in the token has to be written as an escape such as %20.
        EXPECT_TRUE(std::all_of(encoded.begin(), encoded.end(), [](char c) { return IsUrlSafe(c) || c == '%'; }))
            << link;
        // The same token from another maker must still give another ID, as the ID is what leads to
        // the filter.
        EXPECT_NE(IdOf(LinkOf(*otherMaker, token)), id);

        const auto answer = Served(link);
        EXPECT_EQ(answer.message.Get(), &filter.message);
        const auto calls = filter.Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().linkOrToken, token) << link;
        EXPECT_EQ(calls.back().processId, BrowserPid);
        EXPECT_EQ(calls.back().session, &m_session);
        EXPECT_EQ(calls.back().header, &m_header);
    }
    EXPECT_EQ(filter.Calls().size(), tokens.size());
    EXPECT_TRUE(other.Calls().empty());
    // The links of the registry are a different matter.
    EXPECT_EQ(m_urls.LinkCount(), 0U);
}

TEST_F(CustomUrlsTest, TokenIsReadAsAWebServerReadsIt)
{
    SessionFilter& filter = NewSessionFilter();
    const auto maker = RegisterSession(filter);
    // The token "x" does not matter: IdOf cuts it off, and each case appends its own query.
    const std::string base = std::string(LinkPrefix) + IdOf(LinkOf(*maker, "x"));
    // Hex digits count in either case, so %2b and %2B both give '+'. A '%' without two hex digits
    // after it stays as it is: "%4" remains "%4". The first of two tokens wins, and the name must
    // match in full, so "tokens" is another field. Without a token the filter is still called,
    // with an empty one.
    const struct
    {
        std::string query;
        std::string token;
    } cases[] = {
        {"", ""},
        {"?token=%41%2b%2B", "A++"},
        {"?token=100%", "100%"},
        {"?token=%4", "%4"},
        {"?token=%zz1", "%zz1"},
        {"?a=1&token=b&token=c", "b"},
        {"?tokens=b", ""},
    };
    for (const auto& [query, token] : cases) {
        EXPECT_EQ(Served(base + query).result, oxa::result::Ok) << query;
        EXPECT_EQ(filter.Calls().back().linkOrToken, token) << query;
    }
}

TEST_F(CustomUrlsTest, ReleasingTheLinkMakerRemovesItsFilter)
{
    SessionFilter& filter = NewSessionFilter();
    auto maker = RegisterSession(filter);
    const std::string link = LinkOf(*maker, "token");
    EXPECT_GT(filter.References(), 0);

    // The maker was all that kept the registration, so the host's reference to the filter and the
    // link must both end with it.
    maker.Reset();
    EXPECT_EQ(filter.References(), 0);
    EXPECT_FALSE(Serve(link).has_value());
    EXPECT_TRUE(filter.Calls().empty());
}

TEST_F(CustomUrlsTest, ClearLetsEveryFilterGo)
{
    UrlFilter& urlFilter = NewUrlFilter();
    SessionFilter& sessionFilter = NewSessionFilter();
    const std::string urlLink = Register(urlFilter);
    auto maker = RegisterSession(sessionFilter);
    const std::string sessionLink = LinkOf(*maker, "token");

    // The maker is still held here, yet its filter has to go all the same.
    m_urls.Clear();
    EXPECT_EQ(urlFilter.References(), 0);
    EXPECT_EQ(sessionFilter.References(), 0);
    EXPECT_EQ(m_urls.LinkCount(), 0U);
    EXPECT_FALSE(Serve(urlLink).has_value());
    EXPECT_FALSE(Serve(sessionLink).has_value());
    oxa::string8_t link;
    // A maker that outlives its registration reports InvalidState instead of giving out a link
    // that would not be served.
    EXPECT_EQ(maker->MakeLink("http://blocked.example.com/", "token", &link), oxa::result::InvalidState);
    // Letting the maker go after Clear must not release the filter a second time, or its count
    // would be -1 at the fixture's check.
    maker.Reset();

    // The host can still take new filters.
    const std::string newLink = Register(urlFilter);
    EXPECT_TRUE(Serve(newLink).has_value());
}

TEST_F(CustomUrlsTest, FailingFilterAnswersItsCode)
{
    UrlFilter& urlFilter = NewUrlFilter();
    SessionFilter& sessionFilter = NewSessionFilter();
    urlFilter.failure = oxa::result::AccessDenied;
    sessionFilter.failure = oxa::result::InvalidArgument;
    const auto maker = RegisterSession(sessionFilter);

    // A failing filter still counts as a match: there is an answer with the filter's code, not a
    // missing one.
    const auto urlAnswer = Served(Register(urlFilter));
    EXPECT_EQ(urlAnswer.result, oxa::result::AccessDenied);
    // Empty although the filter did set the pointer, since nothing that comes with a failure may
    // be kept.
    EXPECT_FALSE(urlAnswer.message);

    const auto sessionAnswer = Served(LinkOf(*maker, "changed"));
    EXPECT_EQ(sessionAnswer.result, oxa::result::InvalidArgument);
    EXPECT_FALSE(sessionAnswer.message);
}

TEST_F(CustomUrlsTest, StepsFailAsTold)
{
    constexpr oxa::result_t Failure = oxa::result::InsufficientResources;
    UrlFilter& urlFilter = NewUrlFilter();
    SessionFilter& sessionFilter = NewSessionFilter();
    const auto maker = RegisterSession(sessionFilter);
    // Each call checks that a failure hands nothing out.
    const struct
    {
        CustomUrlStep step;
        // The flag tells the call what to expect: the out value must be empty exactly when a
        // failure is set, hence the comparisons with it.
        std::function<oxa::result_t(bool failing)> call;
    } cases[] = {
        {CustomUrlStep::Registry,
         [&](bool failing) {
             oxa::objptr_t<url_processor::IUrlFilterRegistry> registry;
             const oxa::result_t result = m_urls.Processor()->GetRegistry(registry.Receive());
             EXPECT_EQ(registry.Get() == nullptr, failing);
             return result;
         }},
        {CustomUrlStep::UrlFilterRegistration,
         [&](bool failing) {
             oxa::string8_t link;
             const oxa::result_t result =
                 m_registry->RegisterUrlFilter("http://blocked.example.com/", &urlFilter, &link);
             EXPECT_EQ(link.empty(), failing);
             return result;
         }},
        {CustomUrlStep::UrlFilterRegistration,
         [&](bool failing) {
             // A second row for the same step, because that one setting governs both registering
             // methods of the registry.
             oxa::string8_t link;
             const oxa::result_t result = m_registry->RegisterFilter(&urlFilter, &link);
             EXPECT_EQ(link.empty(), failing);
             return result;
         }},
        {CustomUrlStep::SessionFilterRegistration,
         [&](bool failing) {
             oxa::objptr_t<url_processor::ILinkMaker> made;
             const oxa::result_t result = m_sessionHost->RegisterSessionFilter(&sessionFilter, made.Receive());
             EXPECT_EQ(made.Get() == nullptr, failing);
             return result;
         }},
        {CustomUrlStep::LinkMaking,
         [&](bool failing) {
             oxa::string8_t link;
             const oxa::result_t result = maker->MakeLink("http://blocked.example.com/", "token", &link);
             EXPECT_EQ(link.empty(), failing);
             return result;
         }},
    };
    for (const auto& [step, call] : cases) {
        // Taken anew for each row, since a successful registration leaves its link behind: the
        // count is 0 before the RegisterUrlFilter row and 1 before the RegisterFilter row.
        const std::size_t links = m_urls.LinkCount();
        const std::int32_t urlReferences = urlFilter.References();
        const std::int32_t sessionReferences = sessionFilter.References();
        m_urls.Fail(step, Failure);
        EXPECT_EQ(call(true), Failure) << static_cast<int>(step);
        EXPECT_EQ(m_urls.LinkCount(), links);
        EXPECT_EQ(urlFilter.References(), urlReferences);
        EXPECT_EQ(sessionFilter.References(), sessionReferences);
        // Ok lifts the failure. That the same call now succeeds shows that the setting made it
        // fail, not its arguments.
        m_urls.Fail(step, oxa::result::Ok);
        EXPECT_EQ(call(false), oxa::result::Ok) << static_cast<int>(step);
    }
}

TEST_F(CustomUrlsTest, RefusesWhatItCannotTake)
{
    UrlFilter& filter = NewUrlFilter();
    oxa::string8_t link;
    EXPECT_EQ(m_registry->RegisterUrlFilter("http://blocked.example.com/", nullptr, &link),
              oxa::result::InvalidArgument);
    // The filter is valid but there is nowhere to put its link, so the refusal must leave no
    // reference behind; the count of 0 below checks that.
    EXPECT_EQ(m_registry->RegisterFilter(&filter, nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(m_registry->Reserved4(), oxa::result::NotImplemented);
    oxa::objptr_t<url_processor::ILinkMaker> maker;
    EXPECT_EQ(m_sessionHost->RegisterSessionFilter(nullptr, maker.Receive()), oxa::result::InvalidArgument);
    EXPECT_EQ(m_urls.Processor()->GetRegistry(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(filter.References(), 0);
    EXPECT_EQ(m_urls.LinkCount(), 0U);
}

TEST_F(CustomUrlsTest, ServesWhileOthersRegisterAndLetGo)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 400;
    // Both fakes are made before the threads start: the deques have no lock, whereas a fake's
    // count and call list can be used from several threads.
    UrlFilter& urlFilter = NewUrlFilter();
    SessionFilter& sessionFilter = NewSessionFilter();
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int thread = 0; thread < Threads; ++thread) {
        threads.emplace_back([&] {
            for (int round = 0; round < Rounds; ++round) {
                EXPECT_EQ(Served(Register(urlFilter)).result, oxa::result::Ok);
                auto maker = RegisterSession(sessionFilter);
                const std::string link = LinkOf(*maker, "token");
                EXPECT_TRUE(Serve(link).has_value());
                maker.Reset();
                // Other threads may hold makers for the same filter at this moment, so a link has
                // to end with its own maker, not with the filter's last one.
                EXPECT_FALSE(Serve(link).has_value());
            }
        });
    }
    for (std::thread& thread : threads) {
        // Joined before the counts are checked, and before the locals that the threads use by
        // reference go away.
        thread.join();
    }

    // 4 threads of 400 rounds register 1600 links, and none is removed on its own, so the count
    // must stand at the limit. This holds only while the limit is at most 1600; raise the rounds
    // along with it.
    EXPECT_EQ(m_urls.LinkCount(), wz::host::CustomUrlLinkLimit);
    // Each maker was reset in its round, so nothing is left here, while the links that were kept
    // hold urlFilter until Clear.
    EXPECT_EQ(sessionFilter.References(), 0);
    m_urls.Clear();
    EXPECT_EQ(urlFilter.References(), 0);
}

} // namespace
