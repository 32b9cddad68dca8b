// The process table of a host whose only client is a browser, for the tests of filters that look
// their client up in the host's process monitor.
#pragma once

#include "host/process_monitor.h"

#include <cstdint>
#include <string>
#include <utility>

namespace wz::test {

inline host::ProcessTable OneBrowser(std::uint32_t processId, std::uint64_t uniqueId,
                                     std::u16string imageFileName = u"C:\\browser\\browser.exe")
{
    host::ProcessRecord browser;
    browser.processId = processId;
    browser.uniqueId = uniqueId;
    browser.imageFileName = std::move(imageFileName);
    return {browser};
}

} // namespace wz::test
