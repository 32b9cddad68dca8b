// The host's HTTP message factory and the messages it makes, in the version of the request they
// answer. Slot 3 gives "403 Forbidden" that is not to be cached, slot 5 "200 OK" that may be
// cached for the given number of seconds, slot 4 "302 Found" to a URL, refusing a URL with CR or
// LF (0x80000046). A message never changes. The pipeline delivers only messages that this factory
// made, since only their contents are known to it. Any thread.
#pragma once

#include "host/http_common.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_message_factory.h"

#include <memory>
#include <optional>

namespace wz::host {

// A failure set for HostCall::CreateMessage makes every slot answer it.
oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessageFactory>
CreateHttpMessageFactory(std::shared_ptr<const HostCallFailures> failures);

// What `message` holds, when the message factory made it; nothing otherwise.
std::optional<HttpMessageText> ContentsOf(traffic_processing::protocollers::http::IHttpMessage* message);

} // namespace wz::host
