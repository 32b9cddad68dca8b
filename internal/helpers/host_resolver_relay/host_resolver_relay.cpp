/*
 * Builds two cached resolvers out of the host's classes and answers lookups in both directions
 * through them. CreateCached runs the same steps for either direction and takes what differs from
 * ForwardSide or ReverseSide. Initialize has to fill both members first, since a lookup on an
 * empty one fails its check. A lookup clears the caller's list, times the host's call, answers a
 * not-found as success with an empty list and hands other failures on.
 */
#include "internal/helpers/host_resolver_relay/host_resolver_relay.h"

#include "internal/helpers/host_resolver_relay/host_class.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "internal/platform/clock.h"
#include "oxa/tracer.h"

#include <boost/algorithm/string/join.hpp>

#include <source_location>
#include <span>
#include <string>
#include <vector>

namespace wz::helpers::host_resolver {
namespace {

using oxa::tracer::Trace;

constexpr const char* InitializeMethod = "wz::helpers::host_resolver::HostResolverRelay::Initialize";
// Spelled out because the lookups trace from inside a lambda, where __func__ would give
// operator(); a renamed method needs its text changed by hand.
constexpr const char* LookupMethod = "wz::helpers::host_resolver::HostResolverRelay::Lookup";
constexpr const char* ReverseLookupMethod = "wz::helpers::host_resolver::HostResolverRelay::ReverseLookup";

// The clock counts in steps of 100 nanoseconds.
constexpr oxa::platform::filetime_t TicksPerSecond = 10'000'000;
// A resolver that keeps a caller waiting longer than this, in whole seconds, hints at a broken DNS
// set-up, which support staff look for in the traces.
constexpr std::uint64_t SlowLookupSeconds = 5;
constexpr const char* Separator = ", ";

// What CreateCached needs to know about the direction from name to addresses. It uses these
// members by name, so ReverseSide has to offer the same set or the template does not compile.
struct ForwardSide
{
    using Resolver = dns::IForwardResolver;
    static constexpr oxa::clsid_t ClassId = dns::ForwardResolverClassId;
    static constexpr const char* Method = "wz::helpers::host_resolver::HostResolverRelay::CreateCachedForwardResolver";
    static constexpr const char* Creating = " creating forward resolver..";
    static constexpr const char* Configuring = " configuring forward resolver..";
    static constexpr const char* Caching = " creating cached forward resolver..";

    static oxa::result_t Wrap(dns::IDnsCache& cache, Resolver* resolver, Resolver** cached) noexcept
    {
        return cache.CreateCachedForwardResolver(resolver, cached);
    }
};

// The counterpart for the direction from address to names; Wrap has the same signature but calls
// the cache's other method.
struct ReverseSide
{
    using Resolver = dns::IReverseLookuper;
    static constexpr oxa::clsid_t ClassId = dns::ReverseLookuperClassId;
    static constexpr const char* Method = "wz::helpers::host_resolver::HostResolverRelay::CreateCachedReverseLookuper";
    static constexpr const char* Creating = " creating reverse lookuper..";
    static constexpr const char* Configuring = " configuring reverse lookuper..";
    static constexpr const char* Caching = " creating cached reverse lookuper..";

    static oxa::result_t Wrap(dns::IDnsCache& cache, Resolver* resolver, Resolver** cached) noexcept
    {
        return cache.CreateCachedReverseLookuper(resolver, cached);
    }
};

// Throws CheckResultFailedException for a failed `code`, after which `received` holds no
// reference, whatever the host left in it; a success without an object fails the check.
template <class I>
void CheckReceived(oxa::result_t code, oxa::objptr_t<I>& received,
                   std::source_location where = std::source_location::current())
{
    if (oxa::Failed(code)) {
        // Detach gives the pointer up without releasing it; otherwise the unwinding would release
        // a reference that was never handed over.
        received.Detach();
        throw oxa::CheckResultFailedException(code, {}, where);
    }
    oxa::Check(static_cast<bool>(received), where);
}

// The host's resolver of one side, configured with `value` and wrapped by `cache`.
template <class Side>
oxa::objptr_t<typename Side::Resolver> CreateCached(oxa::IServiceLocator* locator, dns::IDnsCache& cache,
                                                    std::uint32_t value, oxa::ITracer* tracer)
{
    using Resolver = typename Side::Resolver;

    Trace(tracer, oxa::trace_level::Info, Side::Method, Side::Creating);
    oxa::objptr_t<Resolver> resolver;
    // CreateInstance nulls its output on failure and answers a missing object as NotFound, so no
    // Detach is needed here and the resolver is not null below.
    if (const oxa::result_t created = CreateInstance(locator, Side::ClassId, Resolver::Iid, resolver.ReceiveObject());
        oxa::Failed(created)) {
        throw oxa::CreateInstanceException(Side::ClassId, created);
    }

    Trace(tracer, oxa::trace_level::Info, Side::Method, Side::Configuring);
    oxa::objptr_t<dns::IResolverConfiguration> configuration;
    CheckReceived(resolver->QueryInterface(dns::IResolverConfiguration::Iid, configuration.ReceiveObject()),
                  configuration);
    // The bare resolver is configured before the cache gets it, so a refused value ends the build
    // with nothing wrapped.
    oxa::CheckResult(configuration->Configure(value));

    Trace(tracer, oxa::trace_level::Info, Side::Method, Side::Caching);
    oxa::objptr_t<Resolver> cached;
    CheckReceived(Side::Wrap(cache, resolver.Get(), cached.Receive()), cached);
    // Only the wrapped object goes to the caller; the local references to the bare resolver and
    // its configuration are released here.
    return cached;
}

// Whole seconds since `start`, truncated; none when the clock went back meanwhile.
std::uint64_t SecondsSince(oxa::platform::filetime_t start)
{
    const oxa::platform::filetime_t now = oxa::platform::SystemTime();
    // Without the comparison, a clock set back by some seconds would come out as a huge unsigned
    // count and set off the slow warning.
    return now > start ? (now - start) / TicksPerSecond : 0;
}

void WarnIfSlow(oxa::ITracer* tracer, const char* method, oxa::platform::filetime_t start)
{
    // Truncation moves the effective limit to six seconds: 59,999,999 ticks give 5, which is not
    // above the limit, while 60,000,000 give 6 and warn.
    if (const std::uint64_t seconds = SecondsSince(start); seconds > SlowLookupSeconds) {
        Trace(tracer, oxa::trace_level::Warning, method, " We have waited for ", seconds,
              " seconds! Something is wrong with DNS?");
    }
}

// One record at level 700: `method`, " found ", the count, `what` and the texts joined by ", ".
void TraceFound(oxa::ITracer* tracer, const char* method, std::span<const oxa::string8_t> texts, const char* what)
{
    oxa::tracer::RecordStream record(tracer, oxa::trace_level::Info);
    // Leaving here spares the copies and the join when there is no record to write.
    if (!record) {
        return;
    }
    std::vector<std::string> parts;
    parts.reserve(texts.size());
    for (const oxa::string8_t& text : texts) {
        // The join builds its result in the element type of its input, so the texts are copied
        // into std::string first.
        parts.emplace_back(text.view());
    }
    // Two texts "a" and "b" from Lookup end the record with " found 2 IP addresses: a, b".
    record << method << " found " << static_cast<std::uint64_t>(texts.size()) << what
           << boost::algorithm::join(parts, Separator);
    record.Commit();
}

} // namespace

HostResolverRelay::HostResolverRelay(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void HostResolverRelay::Initialize(std::uint32_t value)
{
    Trace(Tracer(), oxa::trace_level::Info, InitializeMethod, " acquiring dns cache..");
    const auto cache = oxa::GetInterface<dns::IDnsCache>(Locator());
    // The sides are replaced one after the other: if the reverse side then throws, the new forward
    // resolver stays in place beside the old reverse one.
    m_forward = CreateCached<ForwardSide>(Locator(), *cache, value, Tracer());
    m_reverse = CreateCached<ReverseSide>(Locator(), *cache, value, Tracer());
    Trace(Tracer(), oxa::trace_level::Info, InitializeMethod, " succeeded");
}

oxa::result_t HostResolverRelay::Lookup(const oxa::string8_t& host,
                                        oxa::types::vector_t<oxa::string8_t>* addresses) noexcept
{
    // The method is noexcept, so an exception that left it would end the process; the boundary
    // turns a failed check or conversion into a result code.
    return oxa::AtBoundary(Tracer(), [&] {
        // The checks come before the list is cleared, so a call refused here leaves the caller's
        // list as it was.
        oxa::Check(!host.empty());
        oxa::Check(addresses != nullptr);
        oxa::Check(static_cast<bool>(m_forward));
        Trace(Tracer(), oxa::trace_level::Info, LookupMethod, " resolving '", host, "'..");

        addresses->clear();
        const oxa::platform::filetime_t start = oxa::platform::SystemTime();
        const dns::ResolveOptions options{};
        const oxa::result_t resolved = m_forward->Resolve(text::ToUtf16(host), &options, addresses);
        // Runs before the result is looked at, so a slow lookup that fails is warned about too.
        WarnIfSlow(Tracer(), LookupMethod, start);

        // NotFound is itself a failure code, so it has to be picked out before the general test,
        // which would trace it as an error.
        if (resolved == oxa::result::NotFound) {
            // The host wrote straight into the caller's list, so anything it left there is dropped
            // to keep the answer empty.
            addresses->clear();
            Trace(Tracer(), oxa::trace_level::Info, LookupMethod, " found 0 IP addresses");
            return oxa::result::Ok;
        }
        if (oxa::Failed(resolved)) {
            Trace(Tracer(), oxa::trace_level::Error, "Can't resolve '", host, "' due to forward resolver fail!");
            return resolved;
        }
        TraceFound(Tracer(), LookupMethod, {addresses->data(), addresses->size()}, " IP addresses: ");
        return oxa::result::Ok;
    });
}

oxa::result_t HostResolverRelay::ReverseLookup(const oxa::string8_t& address,
                                               oxa::types::vector_t<oxa::string8_t>* names) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(!address.empty());
        oxa::Check(names != nullptr);
        oxa::Check(static_cast<bool>(m_reverse));
        Trace(Tracer(), oxa::trace_level::Info, ReverseLookupMethod, " resolving '", address, "'..");

        names->clear();
        // The host answers names in UTF-16, so they land in a local list and `names` stays empty
        // until the conversion is complete.
        oxa::types::vector_t<oxa::string16_t> found;
        const oxa::platform::filetime_t start = oxa::platform::SystemTime();
        const dns::ResolveOptions options{};
        const oxa::result_t looked = m_reverse->Lookup(address, &options, &found);
        WarnIfSlow(Tracer(), ReverseLookupMethod, start);

        // Unlike in Lookup, no second clear is needed, since the host never saw `names`.
        if (looked == oxa::result::NotFound) {
            Trace(Tracer(), oxa::trace_level::Info, ReverseLookupMethod, " found 0 domain names");
            return oxa::result::Ok;
        }
        if (oxa::Failed(looked)) {
            Trace(Tracer(), oxa::trace_level::Error, "Can't resolve '", address, "' due to reverse lookuper fail!");
            return looked;
        }
        // Converted whole before any is appended, so that a name that cannot be converted leaves
        // `names` empty rather than with a part of the answer.
        oxa::types::vector_t<oxa::string8_t> converted;
        converted.reserve(found.size());
        for (const oxa::string16_t& name : found) {
            converted.push_back(text::ToUtf8(name));
        }
        names->append(converted.begin(), converted.end());
        TraceFound(Tracer(), ReverseLookupMethod, {names->data(), names->size()}, " domain names: ");
        return oxa::result::Ok;
    });
}

oxa::objptr_t<wz::services::IHostResolver> CreateHostResolverRelay(oxa::IServiceLocator* locator, std::uint32_t value)
{
    oxa::Check(locator != nullptr);
    oxa::Object<HostResolverRelay, oxa::LocatorObjectFactory>* created = nullptr;
    if (const oxa::result_t code = oxa::CreateLocatorObject<HostResolverRelay>(locator, &created); oxa::Failed(code)) {
        throw oxa::CreateInstanceException(wz::services::IHostResolver::Iid, code);
    }
    // Takes over the reference that came with the creation, so a throwing Initialize releases the
    // relay; `created` stays valid because `relay` holds it.
    auto relay = oxa::objptr_t<wz::services::IHostResolver>::Adopt(created);
    // Done before the relay is handed out, which is what lets lookups read the members without a
    // lock.
    created->Initialize(value);
    return relay;
}

} // namespace wz::helpers::host_resolver
