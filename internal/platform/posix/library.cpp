#include "internal/platform/library.h"

#include <dlfcn.h>

#include <filesystem>
#include <utility>

namespace oxa::platform {
namespace {

// A path with a folder in it, so that the loader takes this very file instead of searching its
// library path for the name.
std::string ExactPath(const std::string& path)
{
    std::error_code error;
    const auto file = std::filesystem::absolute(path, error);
    return error ? path : file.string();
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
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) {
        reason = "no such file";
        return result::FileNotFound;
    }
    // Local binding keeps the module's symbols out of the process's namespace; immediate binding
    // finds a missing symbol now rather than at the first call.
    void* handle = dlopen(ExactPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = dlerror(); // NOLINT(concurrency-mt-unsafe): the loader keeps its error per thread
        reason = text != nullptr ? text : "the loader gave no reason";
        return result::UnspecifiedPlatformError;
    }
    library.Unload();
    library.m_handle = handle;
    return result::Ok;
}

bool Library::IsLoaded(const std::string& path)
{
    void* handle = dlopen(ExactPath(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

result_t Library::PinLibraryOf(const void* address) noexcept
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return result::ModuleNotFound;
    }
    // Loading it again without loading it only marks it as never to be unloaded.
    void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    if (handle == nullptr) {
        return result::ModuleNotFound;
    }
    dlclose(handle);
    return result::Ok;
}

void* Library::Symbol(const char* name) const noexcept
{
    return m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
}

void Library::Unload() noexcept
{
    if (m_handle != nullptr) {
        dlclose(std::exchange(m_handle, nullptr));
    }
}

} // namespace oxa::platform
