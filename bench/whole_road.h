// The whole road: every recorded request of the shared workload (requests.tsv: URL, page and
// Content-Type, read at run time) through the features that a list names, all at once, as
// `wz_host check` runs them (host/check_exchange.h), with tracing off. The module is loaded from
// its file and offered with a copy of the sample data folder whose anti-banner storage holds the
// workload's two real filter lists. A first pass checks every request as `wz_host check` does, so
// that the cloud answers it and its cache keeps the answer, and notes each verdict. An exchange
// after the first pass waits for no lookup and must give the same verdict. The category blockers
// still ask the cloud for every request: it answers them on its own thread, and they show in
// CloudLookups. (A cloud that held or dropped them would grow the module's registry of waiting
// lookups without end.)
//
// The fixture owns the module, the host and the copied data folder, and lets them all go when it
// goes. Any number of threads may run exchanges at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wz::bench {

class WholeRoad
{
public:
    // `features`: the names of `wz_host check --features`, comma-separated; empty offers all of
    // them. `limit` takes only the first that many requests of the file; 0 takes all.
    explicit WholeRoad(const std::string& features, std::size_t limit = 0);
    WholeRoad(const WholeRoad&) = delete;
    WholeRoad& operator=(const WholeRoad&) = delete;
    ~WholeRoad();

    // Empty when the set-up went as planned; otherwise what went wrong, or why the case skips.
    const std::string& Failure() const noexcept;

    // The requests of the road.
    std::size_t Requests() const noexcept;
    // The requests that the first pass blocked.
    std::size_t Blocked() const noexcept;

    // The measured operation: the exchange of request `index % Requests()`; false when its verdict
    // is not that of the first pass. Only for a fixture without a failure.
    bool Run(std::size_t index) const;

    // Requests to the host's allocator so far.
    std::uint32_t HostAllocations() const;
    // Blocks of the host's allocator and of the drovan heap that are live once the cloud has
    // answered every lookup.
    std::size_t LiveBlocks() const;
    // Lookups of the cloud itself so far, the cache's left out.
    std::size_t CloudLookups() const;

private:
    struct Host;
    std::unique_ptr<Host> m_host;
};

// The process's resident memory now, in bytes; 0 where it cannot be read.
std::size_t ResidentBytes();

} // namespace wz::bench
