// minimal_host: the smallest host of the wz_facade module, the companion of docs/host-guide.md. It
// is built against the installed contracts alone, as a real host is, and does what every host
// does, one line a step:
//   1. publishes its own allocator, tracer and URL normalization service in its own locator;
//   2. loads the module from the path it is given and finds its three exports;
//   3. creates the ICU initializer, the URL factory and the URL matcher factory through the
//      module's factory function, starts ICU and matches two URLs against a mask;
//   4. lets every object go, checks that the module may unload and holds nothing of the host's;
//   5. unloads the module and checks that it has left the process.
// Exit status: 0 when every step went as it should, 1 when one did not, 2 for wrong usage.
//
// The host's objects here never delete themselves: they live on the stack of Run, outlive the
// module's objects and count the references that the module holds, so that the host can see them
// all come back. They may be called from any thread.
#include "app_core/url_normalization_service.h"
#include "oxa/allocator.h"
#include "oxa/module.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"
#include "wz/icu/icu_initializer.h"
#include "wz/url_processing/url.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace url_processing = wz::services::url_processing;

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Errors and warnings reach standard error; the module's finer records cost it nothing.
constexpr std::uint32_t TraceLevel = oxa::trace_level::Warning;

// One mask, widened to every sub-domain and sub-path, and what it says of two URLs.
constexpr const char16_t* Mask = u"example.org";
struct UrlCase
{
    const char16_t* url;
    bool matches;
};
constexpr UrlCase UrlCases[] = {
    {u"http://WWW.Example.ORG/news/today", true},
    {u"http://example.net/news/today", false},
};

std::string Hex(std::uint32_t value)
{
    char text[sizeof("0x12345678")];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
    return text;
}

// Result codes in the same form: 0x80000043, not a negative number.
std::string Hex(oxa::result_t code)
{
    return Hex(static_cast<std::uint32_t>(code));
}

// The module's 16-bit texts, shown as the ASCII they are here.
std::string Narrow(std::u16string_view text)
{
    std::string narrow;
    for (const char16_t unit : text) {
        narrow.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return narrow;
}

int Fail(const std::string& message)
{
    std::cerr << "minimal_host: " << message << '\n';
    return ExitFailure;
}

// The reference counting and QueryInterface of a host object that offers the interface I (and,
// as every object, the ID 0). It never deletes itself; References() says how many the module
// still holds.
template <class I>
class HostService : public I
{
public:
    HostService() = default;
    HostService(const HostService&) = delete;
    HostService& operator=(const HostService&) = delete;

    std::uint32_t AddRef() noexcept override
    {
        return ++m_references;
    }
    std::uint32_t Release() noexcept override
    {
        return --m_references;
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        if (out == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (iid != 0 && iid != I::Iid) {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        AddRef();
        *out = static_cast<I*>(this);
        return oxa::result::Ok;
    }

    std::uint32_t References() const noexcept
    {
        return m_references.load();
    }

protected:
    ~HostService() = default;

private:
    std::atomic<std::uint32_t> m_references{0};
};

// Every object of the module takes its memory from here.
class Allocator final : public HostService<oxa::IAllocator>
{
public:
    void* Alloc(std::uint32_t size) noexcept override
    {
        // A block must be a block, also for zero bytes.
        void* block = std::malloc(size == 0 ? 1 : size);
        if (block != nullptr) {
            ++m_liveBlocks;
        }
        return block;
    }
    void Reserved4() noexcept override
    {}
    void Free(void* block) noexcept override
    {
        if (block == nullptr) {
            return;
        }
        std::free(block);
        --m_liveBlocks;
    }

    std::int32_t LiveBlocks() const noexcept
    {
        return m_liveBlocks.load();
    }

private:
    std::atomic<std::int32_t> m_liveBlocks{0};
};

// A record is a heap block that the module fills in place; committing it writes it as one line.
class Tracer final : public HostService<oxa::ITracer>
{
public:
    oxa::result_t GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept override
    {
        if (buffer == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (level == oxa::trace_level::Grow) {
            void* grown = std::realloc(*buffer, size);
            if (grown == nullptr) {
                return oxa::result::OutOfMemory;
            }
            *buffer = static_cast<char*>(grown);
            return oxa::result::Ok;
        }
        if (level > TraceLevel) {
            return oxa::result::False;
        }
        *buffer = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
        return *buffer != nullptr ? oxa::result::Ok : oxa::result::OutOfMemory;
    }
    oxa::result_t Commit(char* buffer, std::uint32_t length) noexcept override
    {
        {
            const std::lock_guard lock(m_mutex);
            std::fputs("minimal_host: the module traced: ", stderr);
            std::fwrite(buffer, 1, length, stderr);
            std::fputc('\n', stderr);
        }
        std::free(buffer);
        return oxa::result::Ok;
    }

private:
    std::mutex m_mutex;
};

// The canonical form in which the module compares URLs with masks. This host lower-cases the
// scheme and the authority (user, host and port) and keeps the rest as it is; a real host also
// brings international names to punycode. '*' stays, so masks take the same road.
class UrlNormalizationService final : public HostService<app_core::IUrlNormalizationService>
{
public:
    oxa::result_t NormalizeUrl(const oxa::string8_t& url, std::uint32_t* state, std::uint32_t /*flags*/,
                               oxa::string8_t* normalized) noexcept override
    {
        if (state == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return Normalize(url, normalized);
    }
    oxa::result_t NormalizeMask(const oxa::string8_t& mask, const char* base, std::uint32_t* state,
                                std::uint32_t /*flags*/, oxa::string8_t* normalized) noexcept override
    {
        if (base == nullptr || state == nullptr) {
            return oxa::result::InvalidArgument;
        }
        // Masks relative to a page: nothing this host serves writes them.
        if (*base != '\0') {
            return oxa::result::NotSupported;
        }
        return Normalize(mask, normalized);
    }

private:
    static oxa::result_t Normalize(const oxa::string8_t& text, oxa::string8_t* normalized) noexcept
    {
        if (normalized == nullptr) {
            return oxa::result::InvalidArgument;
        }
        try {
            // Written in place, so that the module's string keeps the module's allocator.
            normalized->assign(text.begin(), text.end());
        } catch (const std::bad_alloc&) {
            return oxa::result::OutOfMemory;
        } catch (const std::length_error&) {
            return oxa::result::OutOfMemory;
        }
        const std::string_view view = normalized->view();
        const std::size_t schemeEnd = view.find("://");
        const std::size_t hostStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
        std::size_t hostEnd = view.find_first_of("/?#", hostStart);
        if (hostEnd == std::string_view::npos) {
            hostEnd = view.size();
        }
        for (char& character : std::span(normalized->begin(), hostEnd)) {
            if (character >= 'A' && character <= 'Z') {
                character = static_cast<char>(character - 'A' + 'a');
            }
        }
        return oxa::result::Ok;
    }
};

// The host's service locator: what is published before the module's first object is made, by
// interface ID and, when the caller names one, by class ID. It changes no more once the module
// runs, so lookups from any thread need no lock. A missing service is 0x8000004C.
class ServiceLocator final : public HostService<oxa::IServiceLocator>
{
public:
    template <class I>
    void Publish(I* service, oxa::clsid_t classId = 0)
    {
        m_entries.push_back({I::Iid, classId, service, service});
    }

    oxa::result_t GetService(oxa::iid_t iid, oxa::clsid_t classId, void** out) noexcept override
    {
        if (out == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *out = nullptr;
        for (const Entry& entry : m_entries) {
            if (entry.iid == iid && (classId == 0 || entry.classId == classId)) {
                entry.object->AddRef();
                *out = entry.pointer;
                return oxa::result::Ok;
            }
        }
        return oxa::result::NotFound;
    }

private:
    struct Entry
    {
        oxa::iid_t iid;
        oxa::clsid_t classId;
        oxa::IObject* object;
        void* pointer;
    };
    std::vector<Entry> m_entries;
};

// The module's file, loaded into the process, and its three exports.
class ModuleLibrary
{
public:
    ModuleLibrary() = default;
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;
    // A module that still has live objects stays loaded: their code must not leave under them.
    ~ModuleLibrary()
    {
        if (canUnloadModule == nullptr || canUnloadModule() == oxa::result::Ok) {
            static_cast<void>(Unload());
        }
    }

    // On failure `reason` says why.
    bool Load(const std::string& path, std::string& reason)
    {
        m_path = path;
#if defined(_WIN32)
        m_handle = LoadLibraryA(path.c_str());
        if (m_handle == nullptr) {
            reason = "the loader refused " + path + ": Windows error " + std::to_string(GetLastError());
            return false;
        }
#else
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle == nullptr) {
            const char* text = dlerror(); // NOLINT(concurrency-mt-unsafe): one thread loads
            reason = text != nullptr ? text : "the loader refused " + path;
            return false;
        }
#endif
        namespace exports = oxa::module_exports;
#if defined(_WIN32)
        m_factoryAddress = Address(exports::GetObjectFactoryName);
#endif
        getObjectFactory = Export<exports::GetObjectFactoryFunction>(exports::GetObjectFactoryName);
        canUnloadModule = Export<exports::CanUnloadModuleFunction>(exports::CanUnloadModuleName);
        lastReferenceReleased = Export<exports::LastReferenceReleasedFunction>(exports::LastReferenceReleasedName);
        if (getObjectFactory == nullptr || canUnloadModule == nullptr || lastReferenceReleased == nullptr) {
            reason = path + " does not export the three functions of a module";
            return false;
        }
        return true;
    }

    // Unloads the library; answers whether it has left the process.
    bool Unload()
    {
        if (m_handle == nullptr) {
            return true;
        }
        getObjectFactory = nullptr;
        canUnloadModule = nullptr;
        lastReferenceReleased = nullptr;
#if defined(_WIN32)
        // Whether any loaded library still holds the address that the factory function had.
        const auto* formerExport = static_cast<const char*>(m_factoryAddress);
        FreeLibrary(std::exchange(m_handle, nullptr));
        HMODULE stillThere = nullptr;
        return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  formerExport, &stillThere) == 0;
#else
        dlclose(std::exchange(m_handle, nullptr));
        void* stillThere = dlopen(m_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (stillThere != nullptr) {
            dlclose(stillThere);
        }
        return stillThere == nullptr;
#endif
    }

    oxa::module_exports::GetObjectFactoryFunction getObjectFactory = nullptr;
    oxa::module_exports::CanUnloadModuleFunction canUnloadModule = nullptr;
    oxa::module_exports::LastReferenceReleasedFunction lastReferenceReleased = nullptr;

private:
    void* Address(const char* name) const
    {
#if defined(_WIN32)
        return reinterpret_cast<void*>(GetProcAddress(m_handle, name)); // NOLINT(*-reinterpret-cast)
#else
        return dlsym(m_handle, name);
#endif
    }
    // The loader hands out untyped addresses; the export's type is the contract's.
    template <class Function>
    Function Export(const char* name) const
    {
        return reinterpret_cast<Function>(Address(name)); // NOLINT(*-reinterpret-cast)
    }

    std::string m_path;
#if defined(_WIN32)
    HMODULE m_handle = nullptr;
    void* m_factoryAddress = nullptr;
#else
    void* m_handle = nullptr;
#endif
};

// A new object of the module's class `classId`, as its interface I, made with `locator`; null when
// the module answered a failure, which `reason` then names.
template <class I>
oxa::objptr_t<I> CreateModuleObject(const ModuleLibrary& module, oxa::IServiceLocator& locator, oxa::clsid_t classId,
                                    std::string& reason)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    const oxa::result_t found = module.getObjectFactory(&locator, classId, factory.Receive());
    if (oxa::Failed(found) || !factory) {
        // A failed call hands out no reference, whatever it left in the pointer.
        factory.Detach();
        reason = "the module has no factory for the class " + Hex(classId) + ": " + Hex(found);
        return nullptr;
    }
    oxa::objptr_t<I> object;
    const oxa::result_t created = factory->CreateInstance(&locator, I::Iid, object.ReceiveObject());
    if (oxa::Failed(created) || !object) {
        object.Detach();
        reason = "the class " + Hex(classId) + " made no " + Hex(I::Iid) + ": " + Hex(created);
        return nullptr;
    }
    return object;
}

// Step 3: the module's objects at work. They are all released when it returns.
bool UseTheModule(const ModuleLibrary& module, oxa::IServiceLocator& locator, std::string& reason)
{
    const auto icu =
        CreateModuleObject<wz::icu::IIcuInitializer>(module, locator, wz::icu::IcuInitializerClassId, reason);
    if (!icu) {
        return false;
    }
    if (const oxa::result_t started = icu->Initialize(); started != oxa::result::Ok) {
        reason = "the ICU initializer answered " + Hex(started);
        return false;
    }
    std::cout << "ICU initializer (class " << Hex(wz::icu::IcuInitializerClassId) << "): ICU is started\n";

    const auto urls =
        CreateModuleObject<url_processing::IUrlFactory>(module, locator, url_processing::UrlFactoryClassId, reason);
    const auto matchers = urls ? CreateModuleObject<url_processing::IUrlMatcherFactory>(
                                     module, locator, url_processing::UrlMatcherFactoryClassId, reason)
                               : nullptr;
    if (!matchers) {
        return false;
    }
    oxa::objptr_t<url_processing::IUrlMatcher> matcher;
    const oxa::types::vector_t<oxa::string16_t> masks{oxa::string16_t(Mask)};
    if (const oxa::result_t made = matchers->CreateUrlMatcher(masks, true, matcher.Receive()); oxa::Failed(made)) {
        matcher.Detach();
        reason = "the matcher factory answered " + Hex(made);
        return false;
    }
    for (const UrlCase& urlCase : UrlCases) {
        oxa::objptr_t<url_processing::IUrl> url;
        oxa::string16_t normalized;
        bool matched = !urlCase.matches;
        if (const oxa::result_t made = urls->CreateUrl(oxa::string16_t(urlCase.url), url.Receive());
            oxa::Failed(made)) {
            url.Detach();
            reason = "the URL factory answered " + Hex(made);
            return false;
        }
        if (oxa::Failed(url->GetNormalizedUrl(&normalized)) || oxa::Failed(url->Match(matcher.Get(), &matched))) {
            reason = "the URL " + Narrow(urlCase.url) + " cannot be matched";
            return false;
        }
        std::cout << Narrow(normalized.view()) << (matched ? " matches " : " does not match ") << Narrow(Mask) << '\n';
        if (matched != urlCase.matches) {
            reason = "the matcher decided wrongly on " + Narrow(urlCase.url);
            return false;
        }
    }

    // Every live object of the module, a factory too, keeps the module in the process.
    if (module.canUnloadModule() == oxa::result::Ok) {
        reason = "the module says that it may unload while its objects live";
        return false;
    }
    std::cout << "the module may not unload while its objects live\n";
    return true;
}

int Run(const std::string& modulePath)
{
    // Step 1: the host's services, declared before the module so that they outlive its objects.
    Allocator allocator;
    Tracer tracer;
    UrlNormalizationService normalization;
    ServiceLocator locator;
    locator.Publish<oxa::IAllocator>(&allocator);
    locator.Publish<oxa::ITracer>(&tracer);
    locator.Publish<app_core::IUrlNormalizationService>(&normalization);

    // Step 2.
    ModuleLibrary module;
    std::string reason;
    if (!module.Load(modulePath, reason)) {
        return Fail(reason);
    }
    std::cout << "loaded the module " << modulePath << '\n';

    // Step 3.
    if (!UseTheModule(module, locator, reason)) {
        return Fail(reason);
    }

    // Step 4: everything is released; the module may go.
    if (module.canUnloadModule() != oxa::result::Ok) {
        return Fail("the module holds live objects after the host released everything");
    }
    module.lastReferenceReleased();
    std::cout << "released every object: the module may unload\n";
    if (allocator.LiveBlocks() != 0 || allocator.References() != 0 || tracer.References() != 0 ||
        normalization.References() != 0 || locator.References() != 0) {
        return Fail("the module still holds memory or services of the host");
    }
    std::cout << "the module holds no memory and no service of the host\n";

    // Step 5.
    if (!module.Unload()) {
        return Fail("the module is still in the process after it was unloaded");
    }
    std::cout << "unloaded: the module has left the process\n";
    return ExitSuccess;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: minimal_host MODULE_FILE\n";
        return ExitUsage;
    }
    try {
        return Run(argv[1]);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
