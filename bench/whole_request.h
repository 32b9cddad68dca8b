// One whole HTTP exchange of a browser through the module's anti-malware, anti-phishing and Do Not
// Track request and response filters, as the stand-in host runs it (host/stand_in_host.h), with
// tracing off: the request, the server's page in chunks and their ends. The module is loaded from
// its file and offered with the sample data folder; the set-up checks the URL once as `wz_host
// check` does, so that the cloud answers it and its cache keeps the answer, and then has the cloud
// hold every lookup. An exchange then asks the cloud nothing: the filters take the cached answer.
// The browser is a supported one and the host no tracker, so Do Not Track opens a session for the
// request, whose engine sets "DNT: 1" on it and detects nothing; the request names no page, so no
// event is sent, and no response is asked for.
//
// Two exchanges are measured. The clean URL has a good answer in the cache, so anti-malware and
// anti-phishing decide on the request side and the page only passes. The engine page's URL is unknown to the
// cloud, so anti-phishing hands the whole page to the heuristic engine, which finds nothing in it.
//
// The fixture owns the module and the host and lets everything go when it goes. Any number of
// threads may run exchanges at once.
#pragma once

#include "host/http_common.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wz::bench {

// What an exchange carries: the URL that the browser asks for, and the server's page, sent in
// pieces of `chunkBytes`. The set-up sends `blockedPage`, unless it is empty, once for the same URL
// and checks that the filters block it: that shows them reading the pages.
struct ExchangeContent
{
    std::string url;
    std::string page;
    std::size_t chunkBytes = 0;
    std::string blockedPage;
    // Fields of the request, and of the response after its Content-Type.
    host::HeaderFields requestFields;
    host::HeaderFields responseFields;
};

// The clean URL with a cached good answer, and the host's small page in one piece.
ExchangeContent CachedGoodUrl();
// A page of `bytes` (bench_cases.h: EnginePage) for a URL that the cloud does not know, in pieces
// of EnginePageChunk; the blocked page holds a text of the engine's database.
ExchangeContent EnginePageOf(std::size_t bytes);

class WholeRequest
{
public:
    explicit WholeRequest(ExchangeContent content = CachedGoodUrl());
    WholeRequest(const WholeRequest&) = delete;
    WholeRequest& operator=(const WholeRequest&) = delete;
    ~WholeRequest();

    // Empty when the set-up went as planned: Do Not Track runs in the host, and one exchange
    // passed the whole page, sent the server the request with Do Not Track's header and made no
    // cloud lookup; otherwise what went wrong.
    const std::string& Failure() const noexcept;

    // The measured operation: one exchange; false when it did not pass the whole page. Only for a
    // fixture without a failure.
    bool Run();

    // The bytes of the page that an exchange carries.
    std::size_t PageBytes() const noexcept;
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
