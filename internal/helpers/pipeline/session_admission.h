// The test that every filter factory applies in CreateFilter before it builds a filter: sessions
// with a method that no filter looks at, and, where the factory wants it, sessions whose URL the
// host trusts, are left alone. The factory traces "Ignore session" and answers SessionIgnored for
// them. Any thread.
#pragma once

#include "traffic_processing/http_pipeline.h"

namespace wz::helpers {

// What a factory makes of the host's trusted-URL flag.
enum class TrustedUrlRule
{
    // The flag is not read; the method alone decides.
    Ignored,
    // A trusted session is left alone before its request line is read (a factory setting of web
    // site control and Do Not Track).
    SkipFirst,
    // The flag is read before the request line and both are always read, so that a host that
    // cannot tell the flag fails the exchange whatever its method; a trusted session is left
    // alone (the anti-malware and anti-phishing filters).
    ReadFirst,
};

// Whether the factory leaves the session alone. Throws CheckResultFailedException with the host's
// code when the flags or the request line cannot be read.
bool IsSessionIgnored(traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session,
                      TrustedUrlRule rule);
bool IsSessionIgnored(traffic_processing::protocollers::http::pipeline::IResponseFilterSession* session,
                      TrustedUrlRule rule);

} // namespace wz::helpers
