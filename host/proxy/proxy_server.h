// wz_host's HTTP/1.1 forward proxy: real clients on loopback reach the stand-in pipeline through
// it, as they would reach a host's proxy. It is a transport and decides nothing: every exchange is
// one of the stand-in host's (StandInHost::RequestFor: the browser process of `wz_host check`),
// and what the filters let reach each party is what the sockets carry.
//
// - It listens on 127.0.0.1 only. A request names its origin in absolute form
//   ("GET http://www.example.org/ HTTP/1.1"); keep-alive and chunked bodies work both ways, and a
//   body streams through the filters in chunks, so that memory does not grow with its size. The
//   origin is asked in origin form over a connection of the exchange's own, without the fields of
//   the client's hop and for the identity encoding, since filters that read a body need it
//   readable. The proxy answers a client's "Expect: 100-continue" itself. The client gets the
//   origin's answer once its request has gone, and the proxy reads at most 1 MiB of it
//   ahead: an origin that sends more before it has read the request waits until its time-out.
// - An exchange waits for its own cloud lookups after the client's request and after the origin's
//   response header, as `wz_host check` does, unless the cloud holds its answers; an answer that
//   comes later acts on the exchange as it stands then.
// - CONNECT asks the TLS filters with the server name of the target: a block refuses the tunnel
//   (403), any other answer tunnels the bytes untouched. Nothing is decrypted. Its exchange, whose
//   URL is "https://HOST/", ends with the decision. A tunnel goes to port 443 only (403 for
//   another), since plain HTTP through one would pass no filter.
// - Names resolve through the host table first (ProxyOptions::hosts), then, when allowed, the
//   system's resolver.
// - A malformed request gets 400, a header over the limit 431, an origin that cannot be resolved
//   or reached 502, an origin that stays silent past the time-out 504; the proxy serves on after
//   each. A client that goes away midway ends its exchange.
// - After each exchange it writes one line, as `wz_host check` does: ACTION<TAB>FEATURE<TAB>URL,
//   with ACTION "pass" or "block" and FEATURE "-" or the feature that blocked (feature_names.h);
//   also for an exchange that got 502 or 504, but not for a request that it could not read.
//
// The StandInHost and the line stream outlive the proxy. Start and Stop from one thread; the
// proxy serves on threads of its own.
#pragma once

#include "host/proxy_host.h"
#include "host/stand_in_host.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace wz::host {

struct ProxyOptions
{
    // 0 takes a free port.
    std::uint16_t port = 0;
    ProxyHostTable hosts;
    // Whether a name that the table lacks goes to the system's resolver; tests keep to the table.
    bool systemResolver = true;
    // How long the origin may take to accept, to answer or to send more before the client gets 504
    // (or, once the answer has begun, the connection is cut).
    std::chrono::milliseconds originTimeout{std::chrono::seconds(30)};
    // How long an idle client connection is kept open between requests.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    // The threads that serve the connections.
    std::size_t threads = 4;
};

class ProxyServer
{
public:
    // Listens on 127.0.0.1 and starts serving. False when the port cannot be had, leaving `proxy`
    // as it was; `reason` then says in one line what and where ("127.0.0.1:8080: address in use").
    static bool Start(StandInHost& host, const ProxyOptions& options, std::ostream& lines,
                      std::unique_ptr<ProxyServer>& proxy, std::string& reason);

    ProxyServer(const ProxyServer&) = delete;
    ProxyServer& operator=(const ProxyServer&) = delete;
    // Stops.
    ~ProxyServer();

    // "127.0.0.1:PORT", the address that it listens on.
    std::string Address() const;
    std::uint16_t Port() const noexcept;

    // Exchanges in progress: they have begun and not yet ended.
    std::size_t LiveExchanges() const noexcept;

    // Stops accepting, closes every connection, ends their exchanges and joins the threads. Done
    // once; later calls do nothing.
    void Stop();

private:
    class Impl;
    explicit ProxyServer(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
};

} // namespace wz::host
