// A cache hit through the synchronous reputation analyzer that the filters use once per request,
// set up in-process as a host sets it up: the stand-in host's core services with only errors
// traced, its URL normalizers, statistics sender, environment, unpacker, tree reader and cloud
// over a small table; the statistics client made by the host, given a storage that holds a zone
// file of the wanted size, constructed and published; and the reputation analyzer factory, made
// by class ID. The set-up asks the cloud for www.example.org once, through an analyzer that uses
// cache and cloud, so that the host's cache knows it; then holds the cloud and starts the wanted
// number of lookups of other URLs under the zones through an asynchronous analyzer, which stay
// pending until the fixture goes. The measured operation asks the first analyzer again with a
// time-out of 0, and the cache answers it.
//
// The fixture owns everything it made and lets go of the pending lookups before it tears down.
// One thread uses it; the cloud answers on its own.
#pragma once

#include "oxa/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wz::bench {

// The zones that every configuration lists; generated zones fill it up to the size wanted.
constexpr std::int64_t CloudHitKnownZones = 3;
// The loaded case: this many zones and this many lookups pending.
constexpr std::int64_t CloudHitLoad = 1000;

struct CloudHitSetting
{
    std::size_t zones = 0;
    std::size_t pending = 0;
};

// The setting of the instruction counter's SIZE: 0 gives the known zones and no lookup pending,
// a larger SIZE that many zones (at least the known ones) and that many lookups pending.
constexpr CloudHitSetting CloudHitSettingOf(std::size_t size)
{
    const auto known = static_cast<std::size_t>(CloudHitKnownZones);
    return {size < known ? known : size, size};
}

class CloudCacheHit
{
public:
    explicit CloudCacheHit(CloudHitSetting setting);
    CloudCacheHit(const CloudCacheHit&) = delete;
    CloudCacheHit& operator=(const CloudCacheHit&) = delete;
    ~CloudCacheHit();

    // Empty when the set-up went as planned and one hit gave 0 with a valid Good answer, without
    // a new cloud lookup; otherwise what went wrong, with the errors that the module traced.
    const std::string& Failure() const noexcept;

    // The measured operation; its result code. Only for a fixture without a failure.
    oxa::result_t Hit();

private:
    struct Host;
    std::unique_ptr<Host> m_host;
};

} // namespace wz::bench
