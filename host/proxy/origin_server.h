// An HTTP/1.1 origin on loopback for the sample names, so that the features that judge a response
// have one to judge: `wz_host origin` runs it for the README's recipe, and the proxy's tests run
// it in process. It serves any host name alike, by path:
//
//   /download/N    N bytes of application/octet-stream, the same bytes for the same N
//                  (OriginBytes), made and sent a piece at a time; 404 when N is no number
//   /slow/N        the same, but after the first piece it waits until ReleaseSlow, so that a test
//                  can act while a download is under way
//   /echo          the request's body back once it has come whole, as application/octet-stream
//                  (any method)
//   /headers       the request's header fields, one "Name: value" a line, as text/plain
//   /silent        reads the request and never answers
//   *.gif, *.png   a small image of that type
//   anything else  a small HTML page (text/html; charset=utf-8) that links to /next
//
// Every request's line and fields are kept for Requests. Keep-alive and chunked request bodies
// work; downloads are made and sent, and other bodies read, a piece at a time, so that memory
// grows only with what an echo holds. A HEAD request
// gets the header alone, "Expect: 100-continue" its interim answer; a request that is no HTTP gets
// 400 and a header over 64 KiB 431, each closing the connection. Start and Stop from one thread;
// it serves on a thread of its own.
#pragma once

#include "host/http_common.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wz::host {

// The first `size` bytes that /download/ and /slow/ give.
std::string OriginBytes(std::size_t size);

// What the origin was asked.
struct OriginRequest
{
    // "GET /headers HTTP/1.1".
    std::string startLine;
    HeaderFields fields;
    // How many body bytes came with it.
    std::uint64_t bodySize = 0;
};

class OriginServer
{
public:
    // Listens on 127.0.0.1:`port` (0 takes a free port). False when the port cannot be had, leaving
    // `origin` as it was; `reason` then says in one line what and where.
    static bool Start(std::uint16_t port, std::unique_ptr<OriginServer>& origin, std::string& reason);

    OriginServer(const OriginServer&) = delete;
    OriginServer& operator=(const OriginServer&) = delete;
    // Stops.
    ~OriginServer();

    std::uint16_t Port() const noexcept;

    // Every request so far, in the order they arrived.
    std::vector<OriginRequest> Requests() const;
    // How many /slow/ answers have sent their first piece and wait.
    std::size_t SlowWaiting() const;
    // Lets every /slow/ answer, waiting or to come, send the rest.
    void ReleaseSlow();

    // Stops accepting, closes every connection and joins the thread; once.
    void Stop();

private:
    class Impl;
    explicit OriginServer(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
};

} // namespace wz::host
