// The host's process monitor: what it knows about the client process of a request. Process,
// image and file objects are handed over directly and never looked up. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace app_ctrl {

struct IFile : oxa::IObject
{
    virtual oxa::result_t Reserved3() noexcept = 0;
    virtual oxa::result_t GetName(oxa::string16_t* name) noexcept = 0;
    virtual oxa::result_t GetSize(std::uint64_t* size) noexcept = 0;
};

// The executable image of a process.
struct IImage : oxa::IObject
{
    virtual oxa::result_t Reserved3() noexcept = 0;
    virtual oxa::result_t GetFile(IFile** file) noexcept = 0;
};

// Three texts of a process; the second is its command line.
struct ProcessStrings
{
    oxa::string16_t first;
    oxa::string16_t commandLine;
    oxa::string16_t third;
};

struct IProcess : oxa::IObject
{
    // Slot 3: the host's ID of the process, unique for the life of the host.
    virtual oxa::result_t GetUniqueId(std::uint64_t* uniqueId) noexcept = 0;
    virtual oxa::result_t Reserved4() noexcept = 0;
    virtual oxa::result_t GetImage(IImage** image) noexcept = 0;
    virtual oxa::result_t Reserved6() noexcept = 0;
    virtual oxa::result_t Reserved7() noexcept = 0;
    virtual oxa::result_t GetParent(IProcess** parent) noexcept = 0;
    virtual oxa::result_t Reserved9() noexcept = 0;
    virtual oxa::result_t Reserved10() noexcept = 0;
    virtual oxa::result_t GetStrings(ProcessStrings* strings) noexcept = 0;
    // Slot 12: the SID of the process's user, as bytes.
    virtual oxa::result_t GetUserSid(oxa::bytes_t* sid) noexcept = 0;
};

struct IProcessMonitor : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x5553FB2B;

    virtual oxa::result_t Reserved3() noexcept = 0;
    virtual oxa::result_t Reserved4() noexcept = 0;
    // Slot 5: 0x8000004C for a process it does not know.
    virtual oxa::result_t GetProcessByPID(std::uint32_t processId, IProcess** process) noexcept = 0;
};

struct IFileHashProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xD0A92E78;

    // Slot 3: the 16-byte hash of the file's content.
    virtual oxa::result_t GetFileHash(IFile* file, std::uint8_t (*hash)[16]) noexcept = 0;
};

} // namespace app_ctrl
