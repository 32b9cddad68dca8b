#include "host/dns.h"

#include "host/ascii.h"
#include "host/host_call_faults.h"
#include "host/host_config.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace wz::host {

namespace {

constexpr std::size_t Sides = 2;
constexpr std::size_t Steps = 4;

std::size_t IndexOf(DnsSide side) noexcept
{
    return static_cast<std::size_t>(side);
}

std::size_t IndexOf(DnsStep step) noexcept
{
    return static_cast<std::size_t>(step);
}

} // namespace

// What the services share with the objects they make, which may outlive them.
class DnsState
{
public:
    explicit DnsState(DnsTable table) : m_table(std::move(table))
    {}

    oxa::result_t Failure(DnsSide side, DnsStep step) const noexcept
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return m_failures[IndexOf(side)][IndexOf(step)].load();
    }
    void Fail(DnsSide side, DnsStep step, oxa::result_t code) noexcept
    {
        m_failures[IndexOf(side)][IndexOf(step)] = code;
    }

    bool OffersConfiguration(DnsSide side) const noexcept
    {
        return !m_configurationRefused[IndexOf(side)].load();
    }
    void OfferConfiguration(DnsSide side, bool offered) noexcept
    {
        m_configurationRefused[IndexOf(side)] = !offered;
    }

    void OnLookup(std::function<void()> hook)
    {
        const std::lock_guard lock(m_mutex);
        m_hook = std::move(hook);
    }
    // The hook, then the failure that a lookup of `side` is to answer.
    oxa::result_t BeginLookup(DnsSide side) const
    {
        std::function<void()> hook;
        {
            const std::lock_guard lock(m_mutex);
            hook = m_hook;
        }
        if (hook) {
            hook();
        }
        return Failure(side, DnsStep::Lookup);
    }

    // The addresses of `name`, or null.
    const std::vector<std::string>* AddressesOf(std::string_view name) noexcept
    {
        ++m_tableLookups[IndexOf(DnsSide::Forward)];
        const auto found = std::find_if(m_table.begin(), m_table.end(), [name](const DnsEntry& entry) {
            return EqualIgnoringAsciiCase(entry.name, name);
        });
        return found == m_table.end() ? nullptr : &found->addresses;
    }
    // The names that `address` stands under, in table order.
    std::vector<const std::string*> NamesOf(std::string_view address)
    {
        ++m_tableLookups[IndexOf(DnsSide::Reverse)];
        std::vector<const std::string*> names;
        for (const DnsEntry& entry : m_table) {
            if (std::find(entry.addresses.begin(), entry.addresses.end(), address) != entry.addresses.end()) {
                names.push_back(&entry.name);
            }
        }
        return names;
    }
    std::uint32_t TableLookups(DnsSide side) const noexcept
    {
        return m_tableLookups[IndexOf(side)].load();
    }

    void AskedCache(DnsSide side) noexcept
    {
        ++m_cacheLookups[IndexOf(side)];
    }
    std::uint32_t CacheLookups(DnsSide side) const noexcept
    {
        return m_cacheLookups[IndexOf(side)].load();
    }

    void Configured(DnsSide side, std::uint32_t value)
    {
        const std::lock_guard lock(m_mutex);
        m_configurations[IndexOf(side)].push_back(value);
    }
    std::vector<std::uint32_t> Configurations(DnsSide side) const
    {
        const std::lock_guard lock(m_mutex);
        return m_configurations[IndexOf(side)];
    }

private:
    const DnsTable m_table;
    std::array<std::array<std::atomic<oxa::result_t>, Steps>, Sides> m_failures{};
    std::array<std::atomic<bool>, Sides> m_configurationRefused{};
    std::array<std::atomic<std::uint32_t>, Sides> m_tableLookups{};
    std::array<std::atomic<std::uint32_t>, Sides> m_cacheLookups{};
    mutable std::mutex m_mutex;
    std::function<void()> m_hook;
    std::array<std::vector<std::uint32_t>, Sides> m_configurations;
};

namespace {

using SharedState = std::shared_ptr<DnsState>;

// A new object T made with `args`, queried for `iid` into `out`.
template <class T, class... Args>
oxa::result_t Make(oxa::iid_t iid, void** out, Args&&... args) noexcept
{
    oxa::Object<T, oxa::SimpleObjectFactory>* created = nullptr;
    const oxa::result_t code = oxa::CreateSimpleObject<T>(nullptr, &created, std::forward<Args>(args)...);
    if (oxa::Failed(code)) {
        return code;
    }
    const oxa::result_t queried = created->QueryInterface(iid, out);
    created->Release();
    return queried;
}

// A new object T made with `args`, handed to `out` as its interface I.
template <class I, class T, class... Args>
oxa::result_t Hand(I** out, Args&&... args) noexcept
{
    oxa::Object<T, oxa::SimpleObjectFactory>* created = nullptr;
    const oxa::result_t code = oxa::CreateSimpleObject<T>(nullptr, &created, std::forward<Args>(args)...);
    if (oxa::Succeeded(code)) {
        *out = created;
    }
    return code;
}

// The configuration of both kinds of resolver: it records each value it is given.
class Configurable : public dns::IResolverConfiguration
{
public:
    Configurable(SharedState state, DnsSide side) : m_state(std::move(state)), m_side(side)
    {}

    oxa::result_t Configure(std::uint32_t value) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            m_state->Configured(m_side, value);
            return m_state->Failure(m_side, DnsStep::Configuration);
        });
    }

protected:
    DnsState& State() const noexcept
    {
        return *m_state;
    }

private:
    const SharedState m_state;
    const DnsSide m_side;
};

class ForwardResolver : public dns::IForwardResolver,
                        public Configurable,
                        public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<dns::IForwardResolver, dns::IResolverConfiguration>;

    explicit ForwardResolver(SharedState state) : Configurable(std::move(state), DnsSide::Forward)
    {}

    oxa::result_t Resolve(const oxa::string16_t& host, const dns::ResolveOptions* /*options*/,
                          oxa::types::vector_t<oxa::string8_t>* addresses) noexcept override
    {
        if (addresses == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            if (const oxa::result_t failure = State().BeginLookup(DnsSide::Forward); oxa::Failed(failure)) {
                return failure;
            }
            const std::vector<std::string>* found = State().AddressesOf(wz::helpers::text::ToUtf8(host).view());
            if (found == nullptr) {
                return oxa::result::NotFound;
            }
            for (const std::string& address : *found) {
                addresses->push_back(oxa::string8_t(std::string_view(address)));
            }
            return oxa::result::Ok;
        });
    }
};

class ReverseLookuper : public dns::IReverseLookuper,
                        public Configurable,
                        public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<dns::IReverseLookuper, dns::IResolverConfiguration>;

    explicit ReverseLookuper(SharedState state) : Configurable(std::move(state), DnsSide::Reverse)
    {}

    oxa::result_t Lookup(const oxa::string8_t& address, const dns::ResolveOptions* /*options*/,
                         oxa::types::vector_t<oxa::string16_t>* names) noexcept override
    {
        if (names == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            if (const oxa::result_t failure = State().BeginLookup(DnsSide::Reverse); oxa::Failed(failure)) {
                return failure;
            }
            const std::vector<const std::string*> found = State().NamesOf(address.view());
            if (found.empty()) {
                return oxa::result::NotFound;
            }
            for (const std::string* name : found) {
                names->push_back(wz::helpers::text::ToUtf16(oxa::string8_t(std::string_view(*name))));
            }
            return oxa::result::Ok;
        });
    }
};

// A resolver or lookuper of a host whose resolvers take no configuration: it answers its lookup
// interface I alone.
template <class Resolver, class I>
class WithoutConfiguration : public Resolver
{
public:
    using Interfaces = oxa::InterfaceList<I>;

    using Resolver::Resolver;
};

class ResolverFactory : public oxa::IObjectFactory, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::IObjectFactory>;

    ResolverFactory(SharedState state, DnsSide side) : m_state(std::move(state)), m_side(side)
    {}

    oxa::result_t CreateInstance(oxa::IServiceLocator* /*locator*/, oxa::iid_t iid, void** out) noexcept override
    {
        if (out == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *out = nullptr;
        if (const oxa::result_t failure = m_state->Failure(m_side, DnsStep::Creation); oxa::Failed(failure)) {
            return failure;
        }
        const bool configurable = m_state->OffersConfiguration(m_side);
        if (m_side == DnsSide::Forward) {
            return configurable ? Make<ForwardResolver>(iid, out, m_state)
                                : Make<WithoutConfiguration<ForwardResolver, dns::IForwardResolver>>(iid, out, m_state);
        }
        return configurable ? Make<ReverseLookuper>(iid, out, m_state)
                            : Make<WithoutConfiguration<ReverseLookuper, dns::IReverseLookuper>>(iid, out, m_state);
    }

private:
    const SharedState m_state;
    const DnsSide m_side;
};

class ResolverFactoryProvider : public oxa::IObjectFactoryProvider,
                                public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::IObjectFactoryProvider>;

    explicit ResolverFactoryProvider(SharedState state) : m_state(std::move(state))
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetObjectFactory(oxa::clsid_t classId, oxa::IObjectFactory** factory) noexcept override
    {
        if (factory == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *factory = nullptr;
        if (classId != dns::ForwardResolverClassId && classId != dns::ReverseLookuperClassId) {
            return oxa::result::NotImplemented;
        }
        const DnsSide side = classId == dns::ForwardResolverClassId ? DnsSide::Forward : DnsSide::Reverse;
        return Hand<oxa::IObjectFactory, ResolverFactory>(factory, m_state, side);
    }

private:
    const SharedState m_state;
};

// The answers that cached objects of one kind keep, by key: found ones and "not found" alike, as
// a DNS cache keeps negative answers too; other failures are asked again.
template <class Key, class Text>
class AnswerStore
{
public:
    // The answer for `key`, appended to `out`: the one kept, or that of `ask(texts)`.
    template <class Ask>
    oxa::result_t Answer(const Key& key, oxa::types::vector_t<Text>& out, Ask&& ask)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (const auto kept = m_answers.find(key); kept != m_answers.end()) {
                out.append(kept->second.texts.begin(), kept->second.texts.end());
                return kept->second.code;
            }
        }
        // Asked without the lock: a slow lookup holds up no other name.
        oxa::types::vector_t<Text> texts;
        const oxa::result_t code = std::forward<Ask>(ask)(texts);
        if (oxa::Succeeded(code) || code == oxa::result::NotFound) {
            const std::lock_guard lock(m_mutex);
            m_answers.try_emplace(key, Kept{code, texts});
        }
        out.append(texts.begin(), texts.end());
        return code;
    }

private:
    struct Kept
    {
        oxa::result_t code;
        oxa::types::vector_t<Text> texts;
    };

    std::mutex m_mutex;
    std::map<Key, Kept> m_answers;
};

struct Answers
{
    // By the name with ASCII letters in lower case.
    AnswerStore<std::u16string, oxa::string8_t> forward;
    AnswerStore<std::string, oxa::string16_t> reverse;
};

std::u16string ForwardKey(const oxa::string16_t& host)
{
    std::u16string key(host.view());
    std::transform(key.begin(), key.end(), key.begin(), LowerAscii<char16_t>);
    return key;
}

class CachedForwardResolver : public dns::IForwardResolver,
                              public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<dns::IForwardResolver>;

    CachedForwardResolver(SharedState state, oxa::objptr_t<dns::IForwardResolver> resolver,
                          std::shared_ptr<Answers> answers)
        : m_state(std::move(state)), m_resolver(std::move(resolver)), m_answers(std::move(answers))
    {}

    oxa::result_t Resolve(const oxa::string16_t& host, const dns::ResolveOptions* options,
                          oxa::types::vector_t<oxa::string8_t>* addresses) noexcept override
    {
        if (addresses == nullptr) {
            return oxa::result::InvalidArgument;
        }
        m_state->AskedCache(DnsSide::Forward);
        return oxa::AtBoundarySilently([&] {
            return m_answers->forward.Answer(ForwardKey(host), *addresses,
                                             [&](auto& fresh) { return m_resolver->Resolve(host, options, &fresh); });
        });
    }

private:
    const SharedState m_state;
    const oxa::objptr_t<dns::IForwardResolver> m_resolver;
    const std::shared_ptr<Answers> m_answers;
};

class CachedReverseLookuper : public dns::IReverseLookuper,
                              public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<dns::IReverseLookuper>;

    CachedReverseLookuper(SharedState state, oxa::objptr_t<dns::IReverseLookuper> lookuper,
                          std::shared_ptr<Answers> answers)
        : m_state(std::move(state)), m_lookuper(std::move(lookuper)), m_answers(std::move(answers))
    {}

    oxa::result_t Lookup(const oxa::string8_t& address, const dns::ResolveOptions* options,
                         oxa::types::vector_t<oxa::string16_t>* names) noexcept override
    {
        if (names == nullptr) {
            return oxa::result::InvalidArgument;
        }
        m_state->AskedCache(DnsSide::Reverse);
        return oxa::AtBoundarySilently([&] {
            return m_answers->reverse.Answer(std::string(address.view()), *names,
                                             [&](auto& fresh) { return m_lookuper->Lookup(address, options, &fresh); });
        });
    }

private:
    const SharedState m_state;
    const oxa::objptr_t<dns::IReverseLookuper> m_lookuper;
    const std::shared_ptr<Answers> m_answers;
};

class SharedDnsCache : public dns::IDnsCache, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<dns::IDnsCache>;

    explicit SharedDnsCache(SharedState state) : m_state(std::move(state)), m_answers(std::make_shared<Answers>())
    {}

    oxa::result_t CreateCachedForwardResolver(dns::IForwardResolver* resolver,
                                              dns::IForwardResolver** cached) noexcept override
    {
        return Wrap<CachedForwardResolver>(DnsSide::Forward, resolver, cached);
    }
    oxa::result_t CreateCachedReverseLookuper(dns::IReverseLookuper* lookuper,
                                              dns::IReverseLookuper** cached) noexcept override
    {
        return Wrap<CachedReverseLookuper>(DnsSide::Reverse, lookuper, cached);
    }

private:
    template <class Cached, class I>
    oxa::result_t Wrap(DnsSide side, I* wrapped, I** cached) noexcept
    {
        if (cached == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *cached = nullptr;
        if (wrapped == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const oxa::result_t failure = m_state->Failure(side, DnsStep::Caching); oxa::Failed(failure)) {
            return failure;
        }
        if (HostCallFaults::ThisObjectIsMissing()) {
            return oxa::result::Ok;
        }
        return Hand<I, Cached>(cached, m_state, oxa::objptr_t<I>(wrapped), m_answers);
    }

    const SharedState m_state;
    const std::shared_ptr<Answers> m_answers;
};

} // namespace

DnsServices::DnsServices(DnsTable table)
    : m_state(std::make_shared<DnsState>(std::move(table))),
      m_provider(oxa::CreateObject<oxa::IObjectFactoryProvider, ResolverFactoryProvider>(nullptr, m_state)),
      m_cache(oxa::CreateObject<dns::IDnsCache, SharedDnsCache>(nullptr, m_state))
{}

DnsServices::~DnsServices() = default;

std::unique_ptr<DnsServices> DnsServices::Offer(const std::filesystem::path& dataFolder, ServiceLocator& locator)
{
    auto services = std::make_unique<DnsServices>(LoadHostConfig(dataFolder / HostConfigFileName).dns);
    services->PublishIn(locator);
    return services;
}

oxa::IObjectFactoryProvider* DnsServices::FactoryProvider() const noexcept
{
    return m_provider.Get();
}

dns::IDnsCache* DnsServices::Cache() const noexcept
{
    return m_cache.Get();
}

void DnsServices::PublishIn(ServiceLocator& locator) const
{
    locator.Publish<oxa::IObjectFactoryProvider>(m_provider.Get());
    locator.Publish<dns::IDnsCache>(m_cache.Get());
}

void DnsServices::Fail(DnsSide side, DnsStep step, oxa::result_t code)
{
    m_state->Fail(side, step, code);
}

void DnsServices::OfferConfiguration(DnsSide side, bool offered)
{
    m_state->OfferConfiguration(side, offered);
}

void DnsServices::OnLookup(std::function<void()> hook)
{
    m_state->OnLookup(std::move(hook));
}

std::uint32_t DnsServices::CacheLookups(DnsSide side) const
{
    return m_state->CacheLookups(side);
}

std::uint32_t DnsServices::TableLookups(DnsSide side) const
{
    return m_state->TableLookups(side);
}

std::vector<std::uint32_t> DnsServices::Configurations(DnsSide side) const
{
    return m_state->Configurations(side);
}

} // namespace wz::host
