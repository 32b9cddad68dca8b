// One whole HTTP exchange of a browser for a clean URL whose good answer the host's cloud cache
// already holds: through the module's anti-malware request and response filters alone, as the
// stand-in host runs it (host/stand_in_host.h), with tracing off: the request, the server's page
// and their ends. The module is loaded from its file and offered with the sample data folder; the
// set-up checks the URL once as `wz_host check` does, so that the cloud answers it and its cache
// keeps the answer, and then has the cloud hold every lookup. An exchange then asks the cloud
// nothing: the filters take the cached answer.
//
// The fixture owns the module and the host and lets everything go when it goes. Any number of
// threads may run exchanges at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wz::bench {

class WholeRequest
{
public:
    WholeRequest();
    WholeRequest(const WholeRequest&) = delete;
    WholeRequest& operator=(const WholeRequest&) = delete;
    ~WholeRequest();

    // Empty when the set-up went as planned and one exchange passed the whole page without a
    // cloud lookup; otherwise what went wrong.
    const std::string& Failure() const noexcept;

    // The measured operation: one exchange; false when it did not pass the whole page. Only for a
    // fixture without a failure.
    bool Run();

    // Requests to the host's allocator so far.
    std::uint32_t HostAllocations() const;
    // Blocks of the host's allocator and of the drovan heap that are live now.
    std::size_t LiveBlocks() const;
    // Lookups of the cloud itself so far, the cache's left out.
    std::size_t CloudLookups() const;

private:
    struct Host;
    std::unique_ptr<Host> m_host;
};

} // namespace wz::bench
