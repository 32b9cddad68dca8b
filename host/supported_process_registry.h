// The host's registry of supported applications, answering from one table: a process is
// supported when the full path of its executable is an entry's image, compared exactly, and the
// entry says which browser it is. Any other process, or one whose image cannot be read, is
// 0x8000004C; a null process or record 0x80000046. Immutable; any thread.
#pragma once

#include "app_ctrl/supported_process_registry.h"
#include "oxa/objptr.h"

#include <memory>
#include <string>
#include <vector>

namespace wz::host {

struct SupportedProcessEntry
{
    std::u16string image;
    app_ctrl::BrowserInfo browser;

    friend bool operator==(const SupportedProcessEntry&, const SupportedProcessEntry&) = default;
};

using SupportedProcessTable = std::vector<SupportedProcessEntry>;

oxa::objptr_t<app_ctrl::ISupportedProcessRegistry>
CreateSupportedProcessRegistry(std::shared_ptr<const SupportedProcessTable> entries);

} // namespace wz::host
