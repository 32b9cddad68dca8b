/*
 * Hands out links that stand for the module's filters and routes a requested link back to its
 * filter. The host objects given to the module and the CustomUrls object share one Links state
 * through shared pointers, so an object the module still holds keeps working on valid state after
 * CustomUrls is gone. Registering stores a filter under a random ID; Serve cuts the ID out of a
 * URL, looks the filter up and calls it. One mutex guards the maps, and filters that leave them
 * are released after it is unlocked. Failures set by a test are checked before a step does its
 * work.
 */
#include "host/custom_urls.h"

#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/result.h"

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <random>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wz::host {

namespace url_processor = traffic_processing::protocollers::http::custom_url_processor;
using traffic_processing::protocollers::http::IRequestMessageHeader;

namespace {

// The ID starts right after the final slash. ParseLink compares this prefix exactly, upper and
// lower case included.
constexpr std::string_view LinkPrefix = "http://wz-link.example.com/";
constexpr std::string_view TokenParameter = "token=";
// 22 characters of 6 random bits each: 132 bits, more than anyone guesses.
constexpr std::size_t IdLength = 22;
// All of these are unreserved in URLs, so an ID needs no escaping and cannot contain the '?' at
// which ParseLink cuts.
constexpr std::string_view IdAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// NewId takes random numbers modulo this size. With a power of two no character is favoured, and
// the count of 6 bits for each character holds.
static_assert(IdAlphabet.size() == 64);
constexpr std::string_view HexDigits = "0123456789ABCDEF";
// LinkMaking must stay the last enumerator: its value 3 plus one gives the 4 slots of `failures`,
// and a step added after it would have no slot.
constexpr std::size_t StepCount = static_cast<std::size_t>(CustomUrlStep::LinkMaking) + 1;

bool IsUnreserved(char character)
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '-' || character == '.' || character == '_' ||
           character == '~';
}

// Works byte by byte, so UTF-8 text becomes one escape for each byte: "a b" gives "a%20b". '&',
// '%' and '+' are escaped too, which lets TokenOf split the query before it decodes.
std::string PercentEncoded(std::string_view text)
{
    std::string encoded;
    for (const char character : text) {
        if (IsUnreserved(character)) {
            encoded += character;
            continue;
        }
        // Where char is signed, a byte such as 0xC3 is negative, and shifting it directly would
        // give a bad index into HexDigits. As unsigned it gives 12 and 3, so "%C3".
        const auto byte = static_cast<unsigned char>(character);
        encoded += '%';
        encoded += HexDigits[byte >> 4U];
        encoded += HexDigits[byte & 0x0FU];
    }
    return encoded;
}

// -1 marks a character that is no hex digit, as 0 is a valid value. Lower case is accepted
// although PercentEncoded writes upper case.
int HexValue(char character)
{
    if (character >= '0' && character <= '9') {
        return character - '0';
    }
    if (character >= 'A' && character <= 'F') {
        return character - 'A' + 10;
    }
    if (character >= 'a' && character <= 'f') {
        return character - 'a' + 10;
    }
    return -1;
}

// A '%' that does not start an escape stands for itself, as web servers read it.
std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two more characters, so the '%' in "100%" or "%4" is copied as it is.
        // '+' is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter 'A'. The loop's own step then skips the '%'
            // and the extra 2 skips the digits.
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
            continue;
        }
        decoded += text[i];
    }
    return decoded;
}

// Both views point into the URL given to ParseLink, which must outlive them.
struct RequestedLink
{
    std::string_view id;
    std::string_view query;
};

std::optional<RequestedLink> ParseLink(std::string_view url)
{
    if (!url.starts_with(LinkPrefix)) {
        return std::nullopt;
    }
    // After the prefix, "abc?token=x" splits into the ID "abc" and the query "token=x". Anything
    // else before the '?', such as a further path, stays in the ID, and the lookup then finds
    // nothing.
    const std::string_view rest = url.substr(LinkPrefix.size());
    const std::size_t queryStart = rest.find('?');
    if (queryStart == std::string_view::npos) {
        return RequestedLink{rest, {}};
    }
    return RequestedLink{rest.substr(0, queryStart), rest.substr(queryStart + 1)};
}

// The token of a session filter's link; "" when its query has none.
std::string TokenOf(std::string_view query)
{
    // Takes one parameter a round. For "a=1&token=x%20y" the first '&' is at 3, so "a=1" is passed
    // over and 4 characters are removed; the next round returns "x y". The first token wins if
    // there are several.
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view parameter = query.substr(0, end);
        if (parameter.starts_with(TokenParameter)) {
            return PercentDecoded(parameter.substr(TokenParameter.size()));
        }
        if (end == std::string_view::npos) {
            break;
        }
        query.remove_prefix(end + 1);
    }
    return {};
}

oxa::string8_t Text(std::string_view text)
{
    return oxa::string8_t(text);
}

// What the host's objects share; the custom URLs' own state is this.
struct Links
{
    using UrlFilter = oxa::objptr_t<url_processor::IUrlFilter>;
    using SessionFilter = oxa::objptr_t<url_processor::ISessionFilter>;

    // At most one of the two is set; both are null for an unknown ID. They are counted copies, so
    // a filter stays alive while it is called even if its link is dropped meanwhile.
    struct Target
    {
        UrlFilter urlFilter;
        SessionFilter sessionFilter;
    };

    // An injected fault goes before the code set for the step. The codes are atomic, so no lock is
    // needed.
    oxa::result_t Failure(CustomUrlStep step) const noexcept
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return failures[static_cast<std::size_t>(step)].load();
    }

    // Keeps `filter` under a new link; the link that drops out is let go after the lock.
    std::string AddUrlFilter(url_processor::IUrlFilter* filter)
    {
        // Declared before the lock guard and so destroyed after it: the filter's release may run
        // module code, which must not find the mutex held.
        UrlFilter dropped;
        const std::lock_guard lock(mutex);
        std::string id = NewId();
        urlFilters.emplace(id, UrlFilter(filter));
        linkOrder.push_back(id);
        // The 1,001st link pushes out the oldest, whose URL then leads nowhere. The map and the
        // order list change together, so the front ID is always found in the map.
        if (linkOrder.size() > CustomUrlLinkLimit) {
            const auto oldest = urlFilters.find(linkOrder.front());
            dropped = std::move(oldest->second);
            urlFilters.erase(oldest);
            linkOrder.pop_front();
        }
        return id;
    }

    // Session filters have no limit; an entry stays until its link maker is released or Clear is
    // called.
    std::string AddSessionFilter(url_processor::ISessionFilter* filter)
    {
        const std::lock_guard lock(mutex);
        std::string id = NewId();
        sessionFilters.emplace(id, SessionFilter(filter));
        return id;
    }

    void RemoveSessionFilter(const std::string& id) noexcept
    {
        // Outlives the lock guard for the same reason as in AddUrlFilter. An unknown ID is
        // ignored, so removing after Clear, or twice, does no harm.
        SessionFilter removed;
        const std::lock_guard lock(mutex);
        if (const auto found = sessionFilters.find(id); found != sessionFilters.end()) {
            removed = std::move(found->second);
            sessionFilters.erase(found);
        }
    }

    bool HasSessionFilter(const std::string& id) const
    {
        const std::lock_guard lock(mutex);
        return sessionFilters.contains(id);
    }

    Target Find(std::string_view id) const
    {
        const std::lock_guard lock(mutex);
        const std::string key(id);
        if (const auto found = urlFilters.find(key); found != urlFilters.end()) {
            return {found->second, nullptr};
        }
        if (const auto found = sessionFilters.find(key); found != sessionFilters.end()) {
            return {nullptr, found->second};
        }
        return {};
    }

    mutable std::mutex mutex;
    std::unordered_map<std::string, UrlFilter> urlFilters;
    // The IDs of `urlFilters`, oldest first.
    std::deque<std::string> linkOrder;
    std::unordered_map<std::string, SessionFilter> sessionFilters;
    // Indexed by CustomUrlStep; zero at first, so the steps succeed until Fail sets a code.
    std::array<std::atomic<oxa::result_t>, StepCount> failures{};

private:
    // Under the lock: random_device is not for several threads at once.
    std::string NewId()
    {
        // Redrawn until the ID is new in both maps. Find looks among the URL filters first, so an
        // ID shared by both kinds would hide the session filter.
        std::string id;
        do {
            id.clear();
            for (std::size_t i = 0; i < IdLength; ++i) {
                id += IdAlphabet[m_random() % IdAlphabet.size()];
            }
        } while (urlFilters.contains(id) || sessionFilters.contains(id));
        return id;
    }

    std::random_device m_random;
};

} // namespace

// The header can only name State, while the objects below work on Links from the unnamed
// namespace; deriving lets one shared pointer convert to the other.
struct CustomUrls::State : Links
{};

namespace {

using StatePointer = std::shared_ptr<Links>;

// Makes an object of class T and returns it through its interface I. Callers that fill an out
// pointer use Detach to pass the reference on to the module.
template <class T, class I, class... Args>
oxa::objptr_t<I> Make(Args&&... args)
{
    oxa::Object<T, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<T>(nullptr, &created, std::forward<Args>(args)...));
    return oxa::objptr_t<I>::Adopt(created);
}

class Registry : public url_processor::IUrlFilterRegistry,
                 public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                 oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<url_processor::IUrlFilterRegistry>;

    explicit Registry(StatePointer state) : m_state(std::move(state))
    {}

    oxa::result_t RegisterUrlFilter(const oxa::string8_t& /*url*/, url_processor::IUrlFilter* filter,
                                    oxa::string8_t* link) noexcept override
    {
        // The URL plays no part in the link, so both ways of registering give the same kind of
        // link and share the limit.
        return RegisterFilter(filter, link);
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RegisterFilter(url_processor::IUrlFilter* filter, oxa::string8_t* link) noexcept override
    {
        if (filter == nullptr || link == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_state->Failure(CustomUrlStep::UrlFilterRegistration);
            oxa::Failed(failure)) {
            return failure;
        }
        return oxa::AtBoundarySilently([&] {
            oxa::string8_t made = Text(std::string(LinkPrefix) + m_state->AddUrlFilter(filter));
            *link = std::move(made);
        });
    }

private:
    const StatePointer m_state;
};

class ProcessorObject : public url_processor::ICustomUrlProcessor,
                        public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<url_processor::ICustomUrlProcessor>;

    explicit ProcessorObject(StatePointer state) : m_state(std::move(state))
    {}

    oxa::result_t GetRegistry(url_processor::IUrlFilterRegistry** registry) noexcept override
    {
        if (registry == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *registry = nullptr;
        // The out pointer is already null here, so a failing call leaves no stale value behind.
        if (const oxa::result_t failure = m_state->Failure(CustomUrlStep::Registry); oxa::Failed(failure)) {
            return failure;
        }
        // Plays a host that reports success but gives no object: the module gets Ok with a null
        // pointer.
        if (HostCallFaults::ThisObjectIsMissing()) {
            return oxa::result::Ok;
        }
        // Each call makes a new registry, but all of them work on the same state, so links and
        // their limit are common to them.
        return oxa::AtBoundarySilently(
            [&] { *registry = Make<Registry, url_processor::IUrlFilterRegistry>(m_state).Detach(); });
    }

private:
    const StatePointer m_state;
};

// Holds its filter's registration: the last release ends it.
class LinkMaker : public url_processor::ILinkMaker, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<url_processor::ILinkMaker>;

    LinkMaker(StatePointer state, std::string id) : m_state(std::move(state)), m_id(std::move(id))
    {}

    // After Clear the ID is no longer in the map, and this does nothing.
    void FinalRelease() noexcept
    {
        m_state->RemoveSessionFilter(m_id);
    }

    oxa::result_t MakeLink(const oxa::string8_t& /*url*/, const oxa::string8_t& token,
                           oxa::string8_t* link) noexcept override
    {
        if (link == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_state->Failure(CustomUrlStep::LinkMaking); oxa::Failed(failure)) {
            return failure;
        }
        return oxa::AtBoundarySilently([&] {
            // After Clear the filter is gone, and a link would lead nowhere.
            if (!m_state->HasSessionFilter(m_id)) {
                return oxa::result::InvalidState;
            }
            std::string made(LinkPrefix);
            made += m_id;
            made += '?';
            made += TokenParameter;
            // The token "a&b" becomes "?token=a%26b", and TokenOf gives "a&b" back. The link
            // itself is not stored, so one maker can make any number of links, all leading to its
            // filter.
            made += PercentEncoded(token.view());
            *link = Text(made);
            return oxa::result::Ok;
        });
    }

private:
    const StatePointer m_state;
    const std::string m_id;
};

class SessionFilterHostObject : public url_processor::ISessionFilterHost,
                                public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<url_processor::ISessionFilterHost>;

    explicit SessionFilterHostObject(StatePointer state) : m_state(std::move(state))
    {}

    oxa::result_t RegisterSessionFilter(url_processor::ISessionFilter* filter,
                                        url_processor::ILinkMaker** linkMaker) noexcept override
    {
        if (filter == nullptr || linkMaker == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *linkMaker = nullptr;
        if (const oxa::result_t failure = m_state->Failure(CustomUrlStep::SessionFilterRegistration);
            oxa::Failed(failure)) {
            return failure;
        }
        if (HostCallFaults::ThisObjectIsMissing()) {
            return oxa::result::Ok;
        }
        return oxa::AtBoundarySilently([&] {
            // Registered first, because the link maker needs the ID.
            const std::string id = m_state->AddSessionFilter(filter);
            try {
                *linkMaker = Make<LinkMaker, url_processor::ILinkMaker>(m_state, id).Detach();
            } catch (...) {
                // No link maker came into being that could end the registration, so the filter
                // would stay in the map until Clear.
                m_state->RemoveSessionFilter(id);
                throw;
            }
        });
    }

private:
    const StatePointer m_state;
};

} // namespace

CustomUrls::CustomUrls() : m_state(std::make_shared<State>())
{}

CustomUrls::~CustomUrls() = default;

oxa::objptr_t<url_processor::ICustomUrlProcessor> CustomUrls::Processor() const
{
    return Make<ProcessorObject, url_processor::ICustomUrlProcessor>(m_state);
}

oxa::objptr_t<url_processor::ISessionFilterHost> CustomUrls::SessionFilterHost() const
{
    return Make<SessionFilterHostObject, url_processor::ISessionFilterHost>(m_state);
}

std::optional<LinkAnswer> CustomUrls::Serve(const std::string& url, std::uint32_t processId, oxa::IObject* session,
                                            IRequestMessageHeader* header) const
{
    const auto requested = ParseLink(url);
    if (!requested) {
        return std::nullopt;
    }
    // Find has released the mutex when it returns, so the filter may register or drop links while
    // it answers.
    const Links::Target target = m_state->Find(requested->id);
    LinkAnswer answer;
    if (target.urlFilter) {
        // A URL filter gets the whole link as requested, query included; a session filter gets the
        // decoded token and the process ID instead.
        const oxa::string8_t link = Text(url);
        answer.result = target.urlFilter->OnLinkRequested(session, &link, header, answer.message.Receive());
    } else if (target.sessionFilter) {
        // A link without a token still reaches its filter, with an empty token.
        const oxa::string8_t token = Text(TokenOf(requested->query));
        answer.result =
            target.sessionFilter->OnLinkRequested(session, token, processId, header, answer.message.Receive());
    } else {
        return std::nullopt;
    }
    if (oxa::Failed(answer.result)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        answer.message.Detach();
    }
    return answer;
}

std::size_t CustomUrls::LinkCount() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->urlFilters.size();
}

void CustomUrls::Fail(CustomUrlStep step, oxa::result_t code)
{
    // Objects already handed out read the same array, so the code takes effect for them at once.
    // at() throws for a value past the last step.
    m_state->failures.at(static_cast<std::size_t>(step)) = code;
}

void CustomUrls::Clear()
{
    // The swap empties the shared maps under the lock, and the filters are released when these
    // locals go, with the mutex free for any call they make back.
    std::unordered_map<std::string, Links::UrlFilter> urlFilters;
    std::unordered_map<std::string, Links::SessionFilter> sessionFilters;
    {
        const std::lock_guard lock(m_state->mutex);
        urlFilters.swap(m_state->urlFilters);
        sessionFilters.swap(m_state->sessionFilters);
        // Must be emptied with the map: a leftover ID at the front would make AddUrlFilter look up
        // an entry that no longer exists.
        m_state->linkOrder.clear();
    }
}

} // namespace wz::host
