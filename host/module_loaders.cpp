/*
 * Gives every load a private file: the library's bytes are copied to a fresh path from
 * NewCopyPath, and LoadCopy loads that file and wraps it in a LoadedModule. Both loaders differ in
 * where the bytes come from and share the rest. ModuleLoads, held by shared pointer, is the record
 * they have in common: Add opens an entry and Finish closes it by the same index, normally from
 * the module object's destructor. Its mutex guards the list, the copy counter and the libraries
 * kept loaded.
 */
#include "host/module_loaders.h"

#include "host/utf8_text.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/platform/guid.h"
#include "internal/platform/library.h"
#include "oxa/io.h"
#include "oxa/module.h"
#include "oxa/objptr.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace wz::host {

namespace {

namespace fs = std::filesystem;

// WriteCopy holds one block of this size on the stack.
constexpr std::uint32_t CopyBlock = 64 * 1024;

// std::filesystem::path reads char16_t text as UTF-16 and converts it to the platform's own path
// encoding.
fs::path PathOf(const oxa::string16_t& text)
{
    return {std::u16string(text.view())};
}

std::string Hex(const oxa::platform::Guid& guid)
{
    // Each byte gives two digits, high half first: 0x3C becomes "3c" and 0x0A becomes "0a", so the
    // length does not depend on the value.
    constexpr std::string_view Digits = "0123456789abcdef";
    constexpr unsigned NibbleBits = 4;
    constexpr unsigned NibbleMask = 0xF;
    std::string text;
    for (const std::uint8_t byte : guid) {
        text.push_back(Digits[byte >> NibbleBits]);
        text.push_back(Digits[byte & NibbleMask]);
    }
    return text;
}

// One load of a library: unloaded, and its copy deleted, with the object.
class LoadedModule : public app_core::ILoadedModule, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_core::ILoadedModule>;

    // `index` must be the one that Add returned for this load on the same `loads`, since the
    // destructor closes that entry.
    LoadedModule(std::shared_ptr<ModuleLoads> loads, std::size_t index, oxa::platform::Library library, fs::path copy)
        : m_loads(std::move(loads)), m_index(index), m_library(std::move(library)), m_copy(std::move(copy))
    {}

    // The module is told of its last reference first and asked whether it can unload second, so
    // its answer takes in whatever it did on the notice. Both exports are optional.
    ~LoadedModule()
    {
        namespace exports = oxa::module_exports;
        if (auto* released = Export<exports::LastReferenceReleasedFunction>(exports::LastReferenceReleasedName)) {
            released();
        }
        const auto canUnload = Export<exports::CanUnloadModuleFunction>(exports::CanUnloadModuleName);
        const bool couldUnload = canUnload == nullptr || canUnload() == oxa::result::Ok;
        bool unloaded = false;
        if (couldUnload) {
            // The library goes before its file, because Windows does not delete the file of a
            // loaded library.
            m_library.Unload();
            // The path belongs to this load alone, so a library still found under it is this one
            // and not another load of the same source.
            unloaded = !oxa::platform::Library::IsLoaded(Utf8Path(m_copy));
            std::error_code ignored;
            // The error code form is used because an exception must not leave a destructor; a file
            // that stays behind is tolerated.
            fs::remove(m_copy, ignored);
        } else {
            // The library moves to the shared record, so destroying m_library afterwards does not
            // unload it. Its copy stays on disk, as it is still mapped.
            m_loads->Keep(std::move(m_library));
        }
        m_loads->Finish(m_index, couldUnload, unloaded);
    }

    // On failure `*function` is left untouched. An address handed out holds as long as the library
    // stays loaded, so callers keep a reference to this object while they use it.
    oxa::result_t GetExport(const char* name, void** function) noexcept override
    {
        if (name == nullptr || function == nullptr) {
            return oxa::result::InvalidArgument;
        }
        void* found = m_library.Symbol(name);
        if (found == nullptr) {
            return oxa::result::SymbolNotFound;
        }
        *function = found;
        return oxa::result::Ok;
    }

private:
    template <class Function>
    Function Export(const char* name) const noexcept
    {
        // Exported functions are reached through the loader's untyped address.
        return reinterpret_cast<Function>(m_library.Symbol(name)); // NOLINT(*-reinterpret-cast)
    }

    const std::shared_ptr<ModuleLoads> m_loads;
    // Stays valid because ModuleLoads appends entries and does not erase them.
    const std::size_t m_index;
    oxa::platform::Library m_library;
    const fs::path m_copy;
};

// Loads the copy at `copy` of `source` as a module of its own, or deletes the copy again.
oxa::result_t LoadCopy(const std::shared_ptr<ModuleLoads>& loads, const std::string& source, const fs::path& copy,
                       app_core::ILoadedModule** module)
{
    oxa::platform::Library library;
    std::string reason;
    const oxa::result_t loaded = oxa::platform::Library::Load(Utf8Path(copy), library, reason);
    // This return comes before Add, which is why a failed load leaves no entry.
    if (oxa::Failed(loaded)) {
        std::error_code ignored;
        fs::remove(copy, ignored);
        return loaded;
    }
    // The entry is made before the object, whose constructor needs the index.
    const std::size_t index = loads->Add({source, copy});
    try {
        // The module's interface has no ID to be asked by: the new object is handed out as it is.
        oxa::Object<LoadedModule, oxa::SimpleObjectFactory>* created = nullptr;
        oxa::CheckResult(
            oxa::CreateSimpleObject<LoadedModule>(nullptr, &created, loads, index, std::move(library), copy));
        *module = created;
    } catch (...) {
        library.Unload();
        // The entry exists already and no module object will close it, so it is closed here;
        // otherwise Live() would go on counting this load.
        loads->Finish(index, true, !oxa::platform::Library::IsLoaded(Utf8Path(copy)));
        std::error_code ignored;
        fs::remove(copy, ignored);
        throw;
    }
    return oxa::result::Ok;
}

// Writes all of `io` from its start to the new file `copy`.
void WriteCopy(oxa::IIO& io, const fs::path& copy)
{
    // Read continues from the current position, which the giver of `io` may have moved.
    oxa::CheckResult(io.Seek(oxa::IIO::FromBegin, 0, nullptr));
    std::ofstream file(copy, std::ios::binary | std::ios::trunc);
    std::array<char, CopyBlock> block{};
    for (;;) {
        std::uint32_t done = 0;
        oxa::CheckResult(io.Read(block.data(), CopyBlock, &done));
        if (done == 0) {
            break;
        }
        file.write(block.data(), done);
    }
    file.close();
    // A stream keeps its failed state, so one test after close covers every write and the final
    // flush.
    if (!file) {
        throw oxa::CheckResultFailedException(oxa::result::AccessDenied);
    }
}

} // namespace

ModuleLoads::ModuleLoads(fs::path copies) : m_copies(std::move(copies))
{
    // An existing folder is no error; one that cannot be made throws out of the constructor.
    fs::create_directories(m_copies);
}

ModuleLoads::~ModuleLoads() = default;

std::vector<ModuleLoad> ModuleLoads::All() const
{
    // The list is copied under the lock, so the caller's copy does not change with later loads.
    const std::lock_guard lock(m_mutex);
    return m_loads;
}

std::size_t ModuleLoads::Live() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_loads.begin(), m_loads.end(), [](const ModuleLoad& load) { return !load.released; }));
}

fs::path ModuleLoads::NewCopyPath(const fs::path& source)
{
    oxa::platform::Guid guid{};
    oxa::CheckResult(oxa::platform::CreateGuid(guid));
    std::size_t made = 0;
    {
        const std::lock_guard lock(m_mutex);
        // The lock covers the counter alone; making the GUID and the name needs no shared state.
        made = m_made++;
    }
    // The GUID keeps the copies of two processes apart, the count those of one process whose GUIDs
    // a test has fixed.
    fs::path name(Hex(guid) + "-" + std::to_string(made) + "-");
    // Appended without a separator, and just the last part of the source: "a/b.dll" as the first
    // copy gives 32 hex digits followed by "-0-b.dll".
    name += source.filename();
    return m_copies / name;
}

std::size_t ModuleLoads::Add(ModuleLoad load)
{
    const std::lock_guard lock(m_mutex);
    m_loads.push_back(std::move(load));
    // Computed under the same lock as the append, so two loads at once cannot get the same index.
    return m_loads.size() - 1;
}

void ModuleLoads::Finish(std::size_t index, bool couldUnload, bool unloaded)
{
    const std::lock_guard lock(m_mutex);
    // An index that Add did not return throws std::out_of_range.
    ModuleLoad& load = m_loads.at(index);
    load.released = true;
    load.couldUnload = couldUnload;
    load.unloaded = unloaded;
}

void ModuleLoads::Keep(oxa::platform::Library library)
{
    const std::lock_guard lock(m_mutex);
    m_kept.push_back(std::move(library));
}

fs::path DefaultModuleCopiesFolder()
{
    // Names the folder without making it; the ModuleLoads constructor does that.
    return fs::temp_directory_path() / "wz_host_modules";
}

StorageModuleLoader::StorageModuleLoader(std::shared_ptr<ModuleLoads> loads) : m_loads(std::move(loads))
{}

oxa::result_t StorageModuleLoader::LoadModule(const oxa::string16_t& name, storage::IDataStorage* storage,
                                              std::uint32_t /*flags*/, app_core::ILoadedModule** module) noexcept
{
    if (storage == nullptr || module == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] {
        oxa::objptr_t<oxa::IIO> item;
        const oxa::result_t opened = storage->OpenItem(name, 0, item.Receive());
        if (oxa::Failed(opened)) {
            // Without this the smart pointer would release a reference that the failed call did
            // not give.
            item.Detach();
            return opened;
        }
        const fs::path source = PathOf(name);
        const fs::path copy = m_loads->NewCopyPath(source);
        // Guards the writing alone, to delete a half-written copy; LoadCopy cleans up after
        // itself.
        try {
            WriteCopy(*item, copy);
        } catch (...) {
            std::error_code ignored;
            fs::remove(copy, ignored);
            throw;
        }
        return LoadCopy(m_loads, Utf8Path(source), copy, module);
    });
}

FileModuleLoader::FileModuleLoader(std::shared_ptr<ModuleLoads> loads) : m_loads(std::move(loads))
{}

oxa::result_t FileModuleLoader::LoadModule(const oxa::string16_t& path, std::uint32_t /*flags*/,
                                           app_core::ILoadedModule** module) noexcept
{
    if (module == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] {
        const fs::path source = PathOf(path);
        std::error_code error;
        // With the error code, a missing path gives false and does not throw. A folder is answered
        // as FileNotFound too.
        if (!fs::is_regular_file(source, error)) {
            return oxa::result::FileNotFound;
        }
        const fs::path copy = m_loads->NewCopyPath(source);
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        return LoadCopy(m_loads, Utf8Path(source), copy, module);
    });
}

} // namespace wz::host
