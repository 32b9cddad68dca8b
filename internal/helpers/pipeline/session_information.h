// What filters read of a pipeline session: the request line, the trusted-URL flag, the context
// that the request side kept, and the header fields "Content-Type" and "referer". Free functions
// over the host's objects, which they keep no longer than the call; each host failure becomes
// CheckResultFailedException with the host's code. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_pipeline.h"

namespace wz::helpers {

// The request line of the request header (on the response side, of the exchange's request).
SessionInformation
GetSessionInformation(traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session);
SessionInformation
GetSessionInformation(traffic_processing::protocollers::http::pipeline::IResponseFilterSession* session);

bool IsSessionUrlTrusted(traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session);
bool IsSessionUrlTrusted(traffic_processing::protocollers::http::pipeline::IResponseFilterSession* session);

// What the request side kept, or null when it kept nothing.
oxa::objptr_t<oxa::IObject>
GetSessionContext(traffic_processing::protocollers::http::pipeline::IResponseFilterSession* session);

// The field's value; empty when the header has no such field, so that an ordinary request without
// one is still filtered.
oxa::string8_t GetContentType(traffic_processing::protocollers::http::IMessageHeader* header);
oxa::string8_t GetReferer(traffic_processing::protocollers::http::IMessageHeader* header);
oxa::string8_t GetRequestReferer(traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session);

} // namespace wz::helpers
