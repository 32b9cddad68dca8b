#include "internal/platform/domain_controller.h"

#include "internal/platform/win32_error.h"
#include "win32_call.h"

// The network management headers need the system's types, and one another's, declared before them.
// clang-format off
#include <windows.h>
#include <dsgetdc.h>
#include <lmcons.h>
#include <lmapibuf.h>
#include <lmerr.h>
#include <lmremutl.h>
// clang-format on

// The header makes the generic name a macro for the wide function; here it is a name of ours.
#undef DsGetDcName

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace oxa::platform {
namespace {

constexpr std::wstring_view LibraryFile = L"\\netapi32.dll";

using NetRemoteTodFunction = decltype(::NetRemoteTOD);
using DsGetDcNameFunction = decltype(::DsGetDcNameW);
using NetApiBufferFreeFunction = decltype(::NetApiBufferFree);

struct LibraryFree
{
    void operator()(HMODULE library) const noexcept
    {
        ::FreeLibrary(library);
    }
};

using LibraryHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFree>;

// The library from the system's own folder, never one of that name that the search order would find
// first in the program's or the current folder.
result_t LoadSystemLibrary(LibraryHandle& library) noexcept
{
    try {
        std::wstring path(MAX_PATH, L'\0');
        while (true) {
            const UINT length = ::GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
            if (length == 0) {
                return windows::LastErrorCode(result::PathNotFound);
            }
            if (length < path.size()) {
                path.resize(length);
                break;
            }
            // Too small: the answer is the size needed, its NUL included.
            path.resize(length);
        }
        path += LibraryFile;
        // With the full path the search for its own dependencies starts in the system folder too,
        // not in the program's folder.
        library.reset(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (library == nullptr) {
            return windows::LastErrorCode(result::ModuleNotFound);
        }
    } catch (const std::bad_alloc&) {
        return result::OutOfMemory;
    }
    return result::Ok;
}

struct NetworkManagement
{
    LibraryHandle library;
    NetRemoteTodFunction* netRemoteTod = nullptr;
    DsGetDcNameFunction* dsGetDcName = nullptr;
    NetApiBufferFreeFunction* netApiBufferFree = nullptr;
};

// A buffer that a network management function allocated, freed by the library's own function on
// every path.
template <typename T>
class NetApiBuffer
{
public:
    explicit NetApiBuffer(NetApiBufferFreeFunction* release) noexcept : m_release(release)
    {}
    NetApiBuffer(const NetApiBuffer&) = delete;
    NetApiBuffer& operator=(const NetApiBuffer&) = delete;
    ~NetApiBuffer()
    {
        if (m_buffer != nullptr) {
            m_release(m_buffer);
        }
    }

    T*& Receiver() noexcept
    {
        return m_buffer;
    }

    const T* Get() const noexcept
    {
        return m_buffer;
    }

private:
    NetApiBufferFreeFunction* m_release;
    T* m_buffer = nullptr;
};

class NetApiDomainController final : public DomainController
{
public:
    explicit NetApiDomainController(NetworkManagement functions) noexcept : m_functions(std::move(functions))
    {}

    result_t FindTimeServerDomain(std::u16string& domain) noexcept override
    {
        NetApiBuffer<DOMAIN_CONTROLLER_INFOW> info(m_functions.netApiBufferFree);
        const DWORD status =
            m_functions.dsGetDcName(nullptr, nullptr, nullptr, nullptr, DS_GOOD_TIMESERV_PREFERRED, &info.Receiver());
        if (status != ERROR_SUCCESS) {
            return ResultCodeFromWin32Error(status);
        }
        if (info.Get() == nullptr || info.Get()->DomainName == nullptr || info.Get()->DomainName[0] == L'\0') {
            return result::NotFound;
        }
        try {
            const std::wstring_view name(info.Get()->DomainName);
            std::u16string found(name.begin(), name.end());
            domain = std::move(found);
        } catch (const std::bad_alloc&) {
            return result::OutOfMemory;
        }
        return result::Ok;
    }

    result_t GetNetworkTime(const std::u16string& server, NetworkTimeOfDay& time) noexcept override
    {
        // The system reads the name up to its first NUL, which would ask another server.
        if (server.find(u'\0') != std::u16string::npos) {
            return result::InvalidArgument;
        }
        NetApiBuffer<BYTE> buffer(m_functions.netApiBufferFree);
        try {
            const std::wstring name(server.begin(), server.end());
            const DWORD status = m_functions.netRemoteTod(name.c_str(), &buffer.Receiver());
            if (status != NERR_Success) {
                return ResultCodeFromWin32Error(status);
            }
        } catch (const std::bad_alloc&) {
            return result::OutOfMemory;
        }
        if (buffer.Get() == nullptr) {
            return result::NotFound;
        }
        TIME_OF_DAY_INFO info{};
        std::memcpy(&info, buffer.Get(), sizeof(info));
        NetworkTimeOfDay answer;
        answer.year = static_cast<std::uint16_t>(info.tod_year);
        answer.month = static_cast<std::uint16_t>(info.tod_month);
        answer.day = static_cast<std::uint16_t>(info.tod_day);
        answer.hours = static_cast<std::uint16_t>(info.tod_hours);
        answer.minutes = static_cast<std::uint16_t>(info.tod_mins);
        answer.seconds = static_cast<std::uint16_t>(info.tod_secs);
        answer.hundredths = static_cast<std::uint16_t>(info.tod_hunds);
        time = answer;
        return result::Ok;
    }

private:
    NetworkManagement m_functions;
};

} // namespace

result_t DomainController::Load(std::unique_ptr<DomainController>& controller, DomainFunction& missing)
{
    NetworkManagement functions;
    if (const result_t code = LoadSystemLibrary(functions.library); Failed(code)) {
        missing = DomainFunction::Library;
        return code;
    }
    const HMODULE library = functions.library.get();
    functions.netRemoteTod = windows::LookUp<NetRemoteTodFunction>(library, "NetRemoteTOD");
    if (functions.netRemoteTod == nullptr) {
        missing = DomainFunction::NetRemoteTod;
        return windows::LastErrorCode(result::SymbolNotFound);
    }
    functions.dsGetDcName = windows::LookUp<DsGetDcNameFunction>(library, "DsGetDcNameW");
    if (functions.dsGetDcName == nullptr) {
        missing = DomainFunction::DsGetDcName;
        return windows::LastErrorCode(result::SymbolNotFound);
    }
    functions.netApiBufferFree = windows::LookUp<NetApiBufferFreeFunction>(library, "NetApiBufferFree");
    if (functions.netApiBufferFree == nullptr) {
        missing = DomainFunction::NetApiBufferFree;
        return windows::LastErrorCode(result::SymbolNotFound);
    }
    controller = std::make_unique<NetApiDomainController>(std::move(functions));
    return result::Ok;
}

} // namespace oxa::platform
