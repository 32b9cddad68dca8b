#include "host/persistent_storage.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/io.h"
#include "oxa/vector.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace wz::host {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view BlobSuffix = ".blob";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr char EscapeMark = '%';
constexpr const char* HexDigits = "0123456789ABCDEF";

// Blob contents by key.
using Contents = std::map<std::string, std::string, std::less<>>;

bool IsPlainKeyByte(char byte) noexcept
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte == '-';
}

std::string FileNameOf(std::string_view key)
{
    std::string name;
    for (const char byte : key) {
        if (IsPlainKeyByte(byte)) {
            name += byte;
            continue;
        }
        const auto value = static_cast<unsigned char>(byte);
        name += EscapeMark;
        name += HexDigits[value >> 4];
        name += HexDigits[value & 0xF];
    }
    name += BlobSuffix;
    return name;
}

int HexValue(char digit) noexcept
{
    const std::string_view digits(HexDigits);
    const auto found = digits.find(digit);
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

// The key of a blob file's name; nothing for a file that no blob was written to.
std::optional<std::string> KeyOf(std::string_view fileName)
{
    if (!fileName.ends_with(BlobSuffix)) {
        return std::nullopt;
    }
    const std::string_view name = fileName.substr(0, fileName.size() - BlobSuffix.size());
    std::string key;
    for (std::size_t index = 0; index < name.size(); ++index) {
        if (IsPlainKeyByte(name[index])) {
            key += name[index];
            continue;
        }
        if (name[index] != EscapeMark || index + 2 >= name.size()) {
            return std::nullopt;
        }
        const int high = HexValue(name[index + 1]);
        const int low = HexValue(name[index + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        key += static_cast<char>(high << 4 | low);
        index += 2;
    }
    // One key, one file name: a name written otherwise is no blob of this storage.
    if (FileNameOf(key) != fileName) {
        return std::nullopt;
    }
    return key;
}

std::string ReadFile(const fs::path& path)
{
    std::string bytes(static_cast<std::size_t>(fs::file_size(path)), '\0');
    std::ifstream file(path, std::ios::binary);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw fs::filesystem_error("cannot read a stored blob", path, std::make_error_code(std::errc::io_error));
    }
    return bytes;
}

Contents LoadFolder(const fs::path& folder)
{
    Contents contents;
    if (folder.empty() || !fs::is_directory(folder)) {
        return contents;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        if (auto key = KeyOf(entry.path().filename().string())) {
            contents.emplace(std::move(*key), ReadFile(entry.path()));
        }
    }
    return contents;
}

// Replaces the file at `path` whole, so that a failed write leaves the old one.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::path temporary = path;
    temporary += TemporarySuffix;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            throw fs::filesystem_error("cannot write a blob", temporary, std::make_error_code(std::errc::io_error));
        }
    }
    fs::rename(temporary, path);
}

oxa::objptr_t<oxa::IIO> NewBlob(const std::string& content)
{
    oxa::objptr_t<oxa::memory_io::VectorIO> blob;
    oxa::CheckResult(oxa::memory_io::CreateVectorIO(blob.Receive()));
    oxa::bytes_t bytes;
    bytes.append(content.begin(), content.end());
    oxa::CheckResult(blob->Init(bytes));
    return oxa::objptr_t<oxa::IIO>(blob.Get());
}

// The bytes of `blob`, whose position stays where it was.
std::string ContentOf(oxa::IIO& blob)
{
    std::uint64_t position = 0;
    std::uint64_t size = 0;
    oxa::CheckResult(blob.GetPosition(&position));
    oxa::CheckResult(blob.GetSize(&size));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    oxa::CheckResult(blob.Seek(oxa::IIO::FromBegin, 0, nullptr));
    std::uint32_t done = 0;
    const oxa::result_t read = blob.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done);
    oxa::CheckResult(blob.Seek(oxa::IIO::FromBegin, static_cast<std::int64_t>(position), nullptr));
    oxa::CheckResult(read);
    bytes.resize(done);
    return bytes;
}

// A change since the last commit, through a blob handed out or by a removal.
struct Change
{
    enum class Kind : std::uint8_t
    {
        Created,
        Opened,
        Removed,
    };

    Kind kind;
    std::string key;
    // Null for a removal.
    oxa::objptr_t<oxa::IIO> blob;
    // What an opened blob held when it was handed out.
    std::string opened;
};

class PersistentStorage : public storage::IPersistentStorage,
                          public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IPersistentStorage>;

    PersistentStorage(fs::path folder, Contents committed)
        : m_folder(std::move(folder)), m_committed(std::move(committed))
    {}

    oxa::result_t CreateBlob(const oxa::string8_t& key, oxa::IIO** blob) noexcept override
    {
        if (blob == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            oxa::objptr_t<oxa::IIO> created = NewBlob({});
            const std::lock_guard lock(m_lock);
            Log({Change::Kind::Created, std::string(key.view()), created, {}});
            *blob = created.Detach();
        });
    }

    oxa::result_t RemoveBlob(const oxa::string8_t& key) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            if (!WillHold(key.view())) {
                return oxa::result::NotFound;
            }
            Log({Change::Kind::Removed, std::string(key.view()), nullptr, {}});
            return oxa::result::Ok;
        });
    }

    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t OpenBlob(const oxa::string8_t& key, oxa::IIO** blob) noexcept override
    {
        if (blob == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            const auto found = m_committed.find(key.view());
            if (found == m_committed.end()) {
                return oxa::result::NotFound;
            }
            oxa::objptr_t<oxa::IIO> opened = NewBlob(found->second);
            Log({Change::Kind::Opened, found->first, opened, found->second});
            *blob = opened.Detach();
            return oxa::result::Ok;
        });
    }

    oxa::result_t GetNodePath(char16_t* /*buffer*/, std::uint32_t* /*length*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved8() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved9() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved11() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t WriteValue(const char* /*name*/, const oxa::detail::VariantValue* /*value*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved13() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t ReadValue(const char* /*name*/, oxa::detail::VariantValue* /*value*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t Commit() noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            Contents snapshot = m_committed;
            for (const Change& change : m_changes) {
                Apply(change, snapshot);
            }
            if (!m_folder.empty()) {
                WriteFolder(snapshot);
            }
            m_committed = std::move(snapshot);
            m_changes.clear();
        });
    }

private:
    static void Apply(const Change& change, Contents& contents)
    {
        switch (change.kind) {
        case Change::Kind::Created:
            contents.insert_or_assign(change.key, ContentOf(*change.blob));
            return;
        case Change::Kind::Opened:
            if (std::string content = ContentOf(*change.blob); content != change.opened) {
                contents.insert_or_assign(change.key, std::move(content));
            }
            return;
        case Change::Kind::Removed:
            contents.erase(change.key);
            return;
        }
    }

    // An opened blob that only the storage still holds can change no more; unchanged, it has
    // nothing to commit, so a storage that is only read does not grow.
    void Log(Change change)
    {
        std::erase_if(m_changes, [](const Change& logged) {
            return logged.kind == Change::Kind::Opened && HeldByStorageAlone(*logged.blob) &&
                   ContentOf(*logged.blob) == logged.opened;
        });
        m_changes.push_back(std::move(change));
    }

    static bool HeldByStorageAlone(oxa::IIO& blob) noexcept
    {
        blob.AddRef();
        return blob.Release() == 1;
    }

    // Whether `key` will have a blob once the changes so far are committed.
    bool WillHold(std::string_view key) const
    {
        bool held = m_committed.contains(key);
        for (const Change& change : m_changes) {
            if (change.key == key) {
                held = change.kind != Change::Kind::Removed;
            }
        }
        return held;
    }

    // Brings the folder from the committed blobs to `snapshot`. A failure answers 0x80010100 and
    // leaves the committed blobs as they were.
    void WriteFolder(const Contents& snapshot) const
    {
        try {
            fs::create_directories(m_folder);
            for (const auto& [key, content] : snapshot) {
                const auto committed = m_committed.find(key);
                if (committed == m_committed.end() || committed->second != content) {
                    WriteFile(m_folder / FileNameOf(key), content);
                }
            }
            for (const auto& [key, content] : m_committed) {
                if (!snapshot.contains(key)) {
                    fs::remove(m_folder / FileNameOf(key));
                }
            }
        } catch (const fs::filesystem_error&) {
            throw oxa::CheckResultFailedException(oxa::result::UnspecifiedPlatformError);
        }
    }

    std::mutex m_lock;
    const fs::path m_folder;
    Contents m_committed;
    std::vector<Change> m_changes;
};

} // namespace

oxa::objptr_t<storage::IPersistentStorage> CreatePersistentStorage(const fs::path& folder)
{
    return oxa::CreateObject<storage::IPersistentStorage, PersistentStorage>(nullptr, folder, LoadFolder(folder));
}

} // namespace wz::host
