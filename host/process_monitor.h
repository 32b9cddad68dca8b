// The host's process monitor and file hash provider, answering from one table of processes. A
// process object is made for each lookup; its image and file objects describe the process's
// executable. The hash provider knows a file by its name: the hash of the first process whose
// executable has that name. Unknown process IDs, parents and files are 0x8000004C. Immutable;
// any thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "oxa/objptr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wz::host {

struct ProcessRecord
{
    std::uint32_t processId = 0;
    std::uint64_t uniqueId = 0;
    std::u16string imageFileName;
    std::uint64_t imageFileSize = 0;
    std::array<std::uint8_t, 16> imageFileHash{};
    // 0: the process has no parent.
    std::uint32_t parentProcessId = 0;
    std::u16string firstString;
    std::u16string commandLine;
    std::u16string thirdString;
    std::vector<std::uint8_t> userSid;
};

using ProcessTable = std::vector<ProcessRecord>;

oxa::objptr_t<app_ctrl::IProcessMonitor> CreateProcessMonitor(std::shared_ptr<const ProcessTable> processes);

oxa::objptr_t<app_ctrl::IFileHashProvider> CreateFileHashProvider(std::shared_ptr<const ProcessTable> processes);

} // namespace wz::host
