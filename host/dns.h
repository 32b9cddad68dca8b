// The host's name resolution over one table of names and their addresses: the factory provider
// (0x0FF1D94D) that makes the forward resolver (class 0xF092C894) and the reverse lookuper (class
// 0xE8E3BD9C), each also configurable, and the DNS cache (0x4BC2DF50), whose cached objects share
// one store of answers and ask the object they wrap only what it does not hold. The resolver
// finds a name without regard to ASCII case; the lookuper gives the names under which the table
// lists an address, in table order; what the table lacks is 0x8000004C. A test can make any step
// of either side fail with a code of its choice, make either side's objects come without their
// configuration, run a hook inside every lookup that the resolver or the lookuper itself answers,
// and count the lookups asked of the cached objects and those that reach the table. Any thread.
#pragma once

#include "dns/dns.h"
#include "host/service_locator.h"
#include "oxa/object_factory_provider.h"
#include "oxa/objptr.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wz::host {

struct DnsEntry
{
    // UTF-8.
    std::string name;
    // Address texts, in the order that lookups give them.
    std::vector<std::string> addresses;

    friend bool operator==(const DnsEntry&, const DnsEntry&) = default;
};

using DnsTable = std::vector<DnsEntry>;

enum class DnsSide : std::uint8_t
{
    Forward,
    Reverse,
};

enum class DnsStep : std::uint8_t
{
    // The factory's CreateInstance.
    Creation,
    // IResolverConfiguration::Configure; the value is recorded all the same.
    Configuration,
    // The DNS cache's wrapping.
    Caching,
    // A lookup of the resolver or the lookuper; the hook still runs first.
    Lookup,
};

class DnsState;

class DnsServices
{
public:
    explicit DnsServices(DnsTable table);
    DnsServices(const DnsServices&) = delete;
    DnsServices& operator=(const DnsServices&) = delete;
    ~DnsServices();

    // The DNS of the data folder `dataFolder`, over the table of its host.json, published in
    // `locator` as a host offers its DNS to the module. An unusable host.json throws
    // HostConfigError (host/host_config.h) and publishes nothing.
    static std::unique_ptr<DnsServices> Offer(const std::filesystem::path& dataFolder, ServiceLocator& locator);

    oxa::IObjectFactoryProvider* FactoryProvider() const noexcept;
    dns::IDnsCache* Cache() const noexcept;
    // Publishes the factory provider and the DNS cache in `locator`. The objects live as long as
    // someone holds them, this object or not.
    void PublishIn(ServiceLocator& locator) const;

    // `step` of `side` answers `code` from now on; 0 makes it work again.
    void Fail(DnsSide side, DnsStep step, oxa::result_t code);
    // Whether the objects that `side` makes from now on offer IResolverConfiguration; they do
    // until told otherwise.
    void OfferConfiguration(DnsSide side, bool offered);
    // Runs `hook` on the caller's thread inside every lookup of the resolver or the lookuper, before
    // it answers; an empty function runs none.
    void OnLookup(std::function<void()> hook);

    // Lookups of `side` asked of the DNS cache's objects, whether the cache knew the answer or not.
    std::uint32_t CacheLookups(DnsSide side) const;
    // Lookups of `side` that reached the table.
    std::uint32_t TableLookups(DnsSide side) const;
    // The configuration values that the objects of `side` were given, in order.
    std::vector<std::uint32_t> Configurations(DnsSide side) const;

private:
    std::shared_ptr<DnsState> m_state;
    oxa::objptr_t<oxa::IObjectFactoryProvider> m_provider;
    oxa::objptr_t<dns::IDnsCache> m_cache;
};

} // namespace wz::host
