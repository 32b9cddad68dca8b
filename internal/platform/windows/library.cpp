#include "internal/platform/library.h"

#include "win32_call.h"

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace oxa::platform {
namespace {

// The loader's own words, or the number when it has none.
std::string DescribeError(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(text, &LocalFree);
    std::wstring wide(text != nullptr ? text : L"", length);
    // The system ends its messages with a line break, which a reason that goes into a sentence has not.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) {
        wide.pop_back();
    }
    if (wide.empty()) {
        return "Windows error " + std::to_string(error);
    }
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// `path` (UTF-8) as an absolute path in UTF-16, so that the loader takes this very file instead of
// searching for the name; false when the text is no UTF-8.
bool FullPath(const std::string& path, std::wstring& full)
{
    if (path.empty()) {
        full.clear();
        return true;
    }
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (units <= 0) {
        return false;
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(), units);
    std::error_code error;
    const auto absolute = std::filesystem::absolute(wide, error);
    full = error ? std::move(wide) : absolute.wstring();
    return true;
}

} // namespace

Library::Library(Library&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr))
{}

Library& Library::operator=(Library&& other) noexcept
{
    if (this != &other) {
        Unload();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

Library::~Library()
{
    Unload();
}

result_t Library::Load(const std::string& path, Library& library, std::string& reason)
{
    std::wstring full;
    if (!FullPath(path, full)) {
        reason = "the path is no UTF-8 text";
        return result::InvalidPathName;
    }
    // The loader says "module not found" for a missing file and for a missing dependency alike; the
    // file's own absence is told apart first, since callers answer it differently.
    if (GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || full.empty()) {
            reason = "no such file";
            return result::FileNotFound;
        }
    }
    // The library's own folder comes first for its dependencies, before the standard places.
    const HMODULE handle = LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (handle == nullptr) {
        const DWORD error = GetLastError();
        reason = DescribeError(error);
        // Some of the loader's texts name the file as an insert.
        if (const auto insert = reason.find("%1"); insert != std::string::npos) {
            reason.replace(insert, 2, path);
        }
        // The reason tells what the loader refused; the code is the one of every such refusal.
        return result::UnspecifiedPlatformError;
    }
    library.Unload();
    library.m_handle = handle;
    return result::Ok;
}

bool Library::IsLoaded(const std::string& path)
{
    std::wstring full;
    HMODULE handle = nullptr;
    return FullPath(path, full) && !full.empty() &&
           GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, full.c_str(), &handle);
}

result_t Library::PinLibraryOf(const void* address) noexcept
{
    // Windows takes no address as the program itself.
    if (address == nullptr) {
        return result::ModuleNotFound;
    }
    HMODULE handle = nullptr;
    // The address stands for the module that holds it; pinning keeps the module to the end of the process.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            static_cast<const wchar_t*>(address), &handle)) {
        return windows::LastErrorCode(result::ModuleNotFound);
    }
    return result::Ok;
}

void* Library::Symbol(const char* name) const noexcept
{
    if (m_handle == nullptr) {
        return nullptr;
    }
    // Callers turn the untyped address back into the function that it is.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

void Library::Unload() noexcept
{
    if (m_handle != nullptr) {
        FreeLibrary(static_cast<HMODULE>(std::exchange(m_handle, nullptr)));
    }
}

} // namespace oxa::platform
