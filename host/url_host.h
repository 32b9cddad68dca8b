// The host name of a URL, as the host's stand-in services look URLs up by it. Any thread.
#pragma once

#include <string_view>

namespace wz::host {

// The host of `url` (a range of it); empty for text that names none.
std::string_view HostOfUrl(std::string_view url);

} // namespace wz::host
