// One body chunk through the web site control response filter while the feature's verdict is not
// final: the filter hands the chunk to the feature's session, asks it for its verdict, gets a
// verdict that is not final and asks the pipeline's controller to hold the response. The feature
// is the harmful-site monitor of the built module, whose session asks the cloud for the
// categories of the response's URL and answers the default verdict until the answer comes; the
// stand-in host runs it over the sample data folder with tracing off, and its cloud holds every
// answer, so none ever comes.
//
// The filter is the one that the module's filter factory provider makes for the monitor: the
// fixture makes its own monitor session through a locator of its own, which puts a probe in front
// of the host's provider that keeps the response filter of each exchange, and clears the host's
// own registrations from the pipeline, so that the fixture's filters are the only ones. One
// exchange for http://harmful.example.com/ is begun and runs up to the server's response header,
// and one chunk goes through the pipeline; the measured operation then calls the filter's OnData
// with the chunk directly, as the pipeline does for each chunk, so that what is counted is the
// filter's work and not the pipeline's copies of the body.
//
// The fixture owns the module, the host and the module's objects, and lets them go in the
// reverse order. One thread uses it.
#pragma once

#include "oxa/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wz::bench {

// The chunk sizes that the case is measured at: 1 KiB and 64 KiB.
constexpr std::size_t WebSiteControlChunkSmall = 1024;
constexpr std::size_t WebSiteControlChunkLarge = std::size_t{64} * 1024;

class WebSiteControlChunk
{
public:
    // `chunkBytes` is at least EnginePageFrame (bench_cases.h): the chunk is a page of that size.
    explicit WebSiteControlChunk(std::size_t chunkBytes);
    WebSiteControlChunk(const WebSiteControlChunk&) = delete;
    WebSiteControlChunk& operator=(const WebSiteControlChunk&) = delete;
    ~WebSiteControlChunk();

    // Empty when the set-up went as planned: the probe kept exactly one response filter, the
    // chunk that went through the pipeline was held back from the client with nothing decided,
    // the cloud left the response's lookup unanswered, and one more OnData answered 0; otherwise
    // what went wrong.
    const std::string& Failure() const noexcept;

    // The measured operation: one OnData of the chunk; its result code. Only for a fixture
    // without a failure, before End.
    oxa::result_t Feed();
    // Ends the response: true when nothing was decided, the client got the header and the one
    // chunk that the pipeline carried, whole, and the cloud had still answered nothing. Once.
    bool End();

    std::size_t ChunkBytes() const noexcept;
    // Requests to the host's allocator so far.
    std::uint32_t HostAllocations() const;

private:
    struct Host;
    std::unique_ptr<Host> m_host;
};

} // namespace wz::bench
