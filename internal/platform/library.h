// A dynamic library loaded into this process. The object owns one load of it: the library is
// unloaded when the object is destroyed or `Unload` is called. Not thread-safe; a loaded
// library's functions may of course be called from any thread.
#pragma once

#include "oxa/result.h"

#include <string>

namespace oxa::platform {

class Library
{
public:
    Library() noexcept = default;
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    // Loads the library at `path` (UTF-8) into `library`. A missing file answers 0x80010102 with the
    // reason "no such file"; a file that cannot be loaded answers 0x80010100, and `reason` says why
    // in the loader's words.
    static result_t Load(const std::string& path, Library& library, std::string& reason);

    // Whether the library at `path` is loaded in this process, by anyone.
    static bool IsLoaded(const std::string& path);

    // Keeps the loaded library that holds `address` in the process for good, whoever unloads it
    // later: for a library whose state must outlive the code that started it.
    static result_t PinLibraryOf(const void* address) noexcept;

    bool IsOpen() const noexcept
    {
        return m_handle != nullptr;
    }

    // The address of the exported symbol `name`, or null when the library does not export it.
    void* Symbol(const char* name) const noexcept;

    void Unload() noexcept;

private:
    void* m_handle = nullptr;
};

} // namespace oxa::platform
