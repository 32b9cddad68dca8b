/*
 * Keeps named blobs and value cells in memory as two committed maps and mirrors them to files when
 * a folder is given. Creation reads the folder into the maps; later calls stage their work in a
 * log of blob changes and a map of written values. Commit applies both to copies of the maps,
 * writes the differences to the folder and then swaps the copies in. Until then OpenBlob and
 * ReadValue answer from the last commit. One mutex guards this state, including the failures that
 * the owner sets for coming calls.
 */
#include "host/persistent_storage.h"

#include "host/host_call_faults.h"
#include "host/utf8_text.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/io.h"
#include "oxa/vector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace wz::host {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view BlobSuffix = ".blob";
// Goes after the full name: "a.blob.tmp" does not end in ".blob", so LoadFolder passes over a
// temporary file left by a broken write.
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr char EscapeMark = '%';
// Upper case alone, for writing and reading: HexValue searches this same text, so a name with
// "%2f" is refused.
constexpr const char* HexDigits = "0123456789ABCDEF";
// Cannot meet a blob's file name, since those end in ".blob".
constexpr std::string_view ValuesFileName = "values.cells";
constexpr std::u16string_view RootNodePath = u"/";
// Size of the failure table that StorageCall indexes. An enumerator with a value of 4 or more
// needs a larger table, or at() throws std::out_of_range.
constexpr std::size_t StorageCallCount = 4;

// Blob contents by key.
using Contents = std::map<std::string, std::string, std::less<>>;
// A value cell's content: a signed 32-bit number or a 16-bit string.
using Cell = std::variant<std::int32_t, std::u16string>;
// Value cells by name.
using Values = std::map<std::string, Cell, std::less<>>;

// Changing this set orphans stored files. If '.' became plain, "a%2Eb.blob" would decode to the
// key "a.b", whose name would now be "a.b.blob", and KeyOf would refuse the old file.
bool IsPlainKeyByte(char byte) noexcept
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte == '-';
}

// Escapes bytes, not characters: the key "a/b" becomes "a%2Fb.blob". The mark itself is not plain
// and becomes "%25", which keeps the mapping reversible.
std::string FileNameOf(std::string_view key)
{
    std::string name;
    for (const char byte : key) {
        if (IsPlainKeyByte(byte)) {
            name += byte;
            continue;
        }
        // A byte such as 0xE9 is negative where char is signed, and shifting it would give an
        // index outside the digits.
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
    // -1 marks a character that is no digit; KeyOf tests for it before it combines the two halves.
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
        // Two digits must follow the mark. In "a%2" the mark is at 1 and 1 + 2 reaches the size 3,
        // so it is refused; "a%2F" has size 4 and passes.
        if (name[index] != EscapeMark || index + 2 >= name.size()) {
            return std::nullopt;
        }
        const int high = HexValue(name[index + 1]);
        const int low = HexValue(name[index + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        key += static_cast<char>(high << 4 | low);
        // Steps over the two digits; the loop's own increment steps over the mark.
        index += 2;
    }
    // One key, one file name: a name written otherwise is no blob of this storage.
    if (FileNameOf(key) != fileName) {
        // "%41.blob" decodes to "A", whose name is "A.blob", so it ends here. Without this two
        // files could claim one key.
        return std::nullopt;
    }
    return key;
}

std::string ReadFile(const fs::path& path)
{
    // The size is taken first and exactly that many bytes are read, so a file that does not open
    // or has become shorter fails the test below. An empty file reads nothing and gives an empty
    // string.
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
    // An empty path stands for a storage in memory alone. A folder that does not exist yet counts
    // as empty, and WriteFolder makes it on commit.
    if (folder.empty() || !fs::is_directory(folder)) {
        return contents;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        // Files that KeyOf refuses, such as the values file, are skipped. A blob that cannot be
        // read is not: ReadFile throws and the whole load fails.
        if (auto key = KeyOf(Utf8Path(entry.path().filename()))) {
            contents.emplace(std::move(*key), ReadFile(entry.path()));
        }
    }
    return contents;
}

// The values file: for each value its name (a 32-bit length and the bytes), its tag (32 bits) and
// its content (a number in 32 bits, or a string as a 32-bit count and 16-bit units), little-endian.
void PutWord(std::string& bytes, std::uint32_t word)
{
    // Lowest byte first, whatever the machine's own order: 0x0102 gives 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((word >> shift) & 0xFF);
    }
}

// The number 5 under the name "n" takes 13 bytes: 4 for the length, 1 for the name, 4 for the tag
// and 4 for the content. There is no header or count, so LoadValues reads until the bytes run out.
std::string EncodeValues(const Values& values)
{
    std::string bytes;
    for (const auto& [name, cell] : values) {
        PutWord(bytes, static_cast<std::uint32_t>(name.size()));
        bytes += name;
        if (const auto* number = std::get_if<std::int32_t>(&cell)) {
            PutWord(bytes, oxa::detail::variant_tag::Int32);
            // A negative number keeps its bits: -1 is written as FF FF FF FF, and LoadValues casts
            // it back.
            PutWord(bytes, static_cast<std::uint32_t>(*number));
            continue;
        }
        const auto& text = std::get<std::u16string>(cell);
        PutWord(bytes, oxa::detail::variant_tag::String16);
        PutWord(bytes, static_cast<std::uint32_t>(text.size()));
        for (const char16_t unit : text) {
            // Low byte first, as in PutWord: the unit 0x20AC is written as AC 20.
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
    }
    return bytes;
}

// A cursor that consumes the bytes from the front. It owns neither the path nor the bytes, so both
// must outlive it; in LoadValues they are locals declared before it.
class ValuesReader
{
public:
    ValuesReader(const fs::path& path, std::string_view bytes) : m_path(path), m_bytes(bytes)
    {}

    bool AtEnd() const noexcept
    {
        return m_bytes.empty();
    }

    std::string_view Take(std::size_t count)
    {
        // Tested before cutting, because substr would quietly shorten a count that runs past the
        // end. A damaged length thus throws and is not taken as a shorter value.
        if (count > m_bytes.size()) {
            Malformed();
        }
        const std::string_view taken = m_bytes.substr(0, count);
        m_bytes.remove_prefix(count);
        return taken;
    }

    std::uint32_t Word()
    {
        const std::string_view bytes = Take(4);
        std::uint32_t word = 0;
        // Starts from the last byte, which is the highest: 02 01 00 00 gives 0x0102.
        for (int index = 3; index >= 0; --index) {
            word = word << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(index)]);
        }
        return word;
    }

    // Being noreturn, it lets callers go on without a return of their own after it.
    [[noreturn]] void Malformed() const
    {
        throw fs::filesystem_error("malformed stored values", m_path,
                                   std::make_error_code(std::errc::illegal_byte_sequence));
    }

private:
    const fs::path& m_path;
    std::string_view m_bytes;
};

Values LoadValues(const fs::path& folder)
{
    Values values;
    // No folder and no values file both mean no values; a file that is there but damaged throws.
    if (folder.empty()) {
        return values;
    }
    const fs::path path = folder / ValuesFileName;
    if (!fs::is_regular_file(path)) {
        return values;
    }
    const std::string bytes = ReadFile(path);
    ValuesReader reader(path, bytes);
    while (!reader.AtEnd()) {
        // The inner Word runs first and moves past the length, so Take then starts at the name.
        std::string name(reader.Take(reader.Word()));
        const std::uint32_t tag = reader.Word();
        if (tag == oxa::detail::variant_tag::Int32) {
            // A name that occurs twice in the file keeps its last content.
            values.insert_or_assign(std::move(name), static_cast<std::int32_t>(reader.Word()));
            continue;
        }
        // The length of an unknown type's content is not known, so reading cannot skip it and go
        // on.
        if (tag != oxa::detail::variant_tag::String16) {
            reader.Malformed();
        }
        const std::uint32_t units = reader.Word();
        // Widened before doubling, so where size_t has 64 bits 0x80000000 units ask for 4 GiB and
        // are refused, and do not wrap to 0.
        const std::string_view content = reader.Take(static_cast<std::size_t>(units) * 2);
        std::u16string text;
        for (std::size_t index = 0; index < content.size(); index += 2) {
            // Without the unsigned casts a low byte of 0xE9 could sign-extend and overwrite the
            // high byte with FF.
            text += static_cast<char16_t>(static_cast<unsigned char>(content[index]) |
                                          static_cast<unsigned char>(content[index + 1]) << 8);
        }
        values.insert_or_assign(std::move(name), std::move(text));
    }
    return values;
}

// The content that `value` writes; 0x80000046 for a reference to no variable and 0x80000042 for a
// type the storage does not keep.
std::variant<Cell, oxa::result_t> CellOf(const oxa::detail::VariantValue& value)
{
    namespace tag = oxa::detail::variant_tag;
    // A reference is stored as the content it refers to at this moment, so a cell holds no pointer
    // into the caller's memory.
    switch (value.Tag()) {
    case tag::Int32:
        return Cell(value.AsInt32());
    case tag::Int32Reference:
        if (const std::int32_t* variable = value.Int32Variable()) {
            return Cell(*variable);
        }
        return oxa::result::InvalidArgument;
    case tag::String16:
    case tag::String16Reference:
        if (const oxa::string16_t* text = value.IfString16()) {
            return Cell(std::u16string(text->view()));
        }
        return oxa::result::InvalidArgument;
    default:
        return oxa::result::NotSupported;
    }
}

// Fills `value` from `cell` as ReadValue does.
oxa::result_t Fill(oxa::detail::VariantValue& value, const Cell& cell)
{
    namespace tag = oxa::detail::variant_tag;
    // A reference fixes the type the caller expects, so a cell of the other kind answers
    // NotMatched and leaves the variable as it was.
    switch (value.Tag()) {
    case tag::Int32Reference: {
        std::int32_t* variable = value.Int32Variable();
        if (variable == nullptr) {
            return oxa::result::InvalidArgument;
        }
        const auto* number = std::get_if<std::int32_t>(&cell);
        if (number == nullptr) {
            return oxa::result::NotMatched;
        }
        *variable = *number;
        return oxa::result::Ok;
    }
    case tag::String16Reference: {
        oxa::string16_t* variable = value.String16Variable();
        if (variable == nullptr) {
            return oxa::result::InvalidArgument;
        }
        const auto* text = std::get_if<std::u16string>(&cell);
        if (text == nullptr) {
            return oxa::result::NotMatched;
        }
        *variable = oxa::string16_t(std::u16string_view(*text));
        return oxa::result::Ok;
    }
    // With any other tag the caller leaves the type open: the value is replaced whole and takes
    // the cell's own type.
    default:
        if (const auto* number = std::get_if<std::int32_t>(&cell)) {
            value = oxa::detail::VariantValue::Int32(*number);
        } else {
            value = oxa::detail::VariantValue::String16(
                oxa::string16_t(std::u16string_view(std::get<std::u16string>(cell))));
        }
        return oxa::result::Ok;
    }
}

// Replaces the file at `path` whole, so that a failed write leaves the old one.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    // The temporary file lies beside its target, so the rename below stays within one folder.
    fs::path temporary = path;
    temporary += TemporarySuffix;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so an error that shows up at that point, such as a full
        // disk, is seen by the test below and the rename does not happen.
        file.close();
        if (!file) {
            throw fs::filesystem_error("cannot write a blob", temporary, std::make_error_code(std::errc::io_error));
        }
    }
    // Replaces an existing file of that name, so readers find the old content or the new, not a
    // part of it.
    fs::rename(temporary, path);
}

// The blob gets its own copy of `content`. Writing to a blob that was opened therefore does not
// touch the committed map.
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
    // The result is kept and checked after the second Seek, so a failed read also puts the
    // position back. The caller may still hold this blob and be in the middle of writing it.
    const oxa::result_t read = blob.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done);
    oxa::CheckResult(blob.Seek(oxa::IIO::FromBegin, static_cast<std::int64_t>(position), nullptr));
    oxa::CheckResult(read);
    // A read may deliver fewer bytes than asked for; the rest of the buffer is not content.
    bytes.resize(done);
    return bytes;
}

// A change since the last commit, through a blob handed out or by a removal.
struct Change
{
    // Decides what Apply does at commit: Created replaces whatever the key holds, Opened replaces
    // it if the bytes differ from `opened`, and Removed erases it.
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

// The public methods lock m_lock themselves, while the private helpers that touch the state (Log,
// WillHold, TakeFailure, WriteFolder) expect it to be held. std::mutex is not recursive, so a
// helper must not lock it again, nor may one public method call another under it.
class PersistentStorage : public ControlledPersistentStorage,
                          public storage::IXmlStoragePosition,
                          public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IPersistentStorage, storage::IXmlStoragePosition>;

    // What was loaded counts as committed and nothing is pending, so a commit without changes
    // writes no file.
    PersistentStorage(fs::path folder, Contents committed, Values values)
        : m_folder(std::move(folder)), m_committed(std::move(committed)), m_values(std::move(values))
    {}

    void FailNext(StorageCall call, oxa::result_t code) override
    {
        // A success code would make the call report success without having done its work.
        if (oxa::Succeeded(code)) {
            throw std::invalid_argument("a storage call can be made to fail only with a failure code");
        }
        const std::lock_guard lock(m_lock);
        // Overwrites a failure still waiting for the same call; they do not queue up.
        m_failures.at(static_cast<std::size_t>(call)) = code;
    }

    void SetPosition(std::uint32_t row, std::uint32_t column) override
    {
        const std::lock_guard lock(m_lock);
        m_position = Position{row, column};
    }

    oxa::result_t GetPosition(std::uint32_t* row, std::uint32_t* column) noexcept override
    {
        if (row == nullptr || column == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            // NotFound until SetPosition has been called once; the caller's variables stay
            // untouched then.
            if (!m_position) {
                return oxa::result::NotFound;
            }
            *row = m_position->row;
            *column = m_position->column;
            return oxa::result::Ok;
        });
    }

    // An existing key is no error: the new blob starts empty and replaces the old content at
    // commit. The lambda runs inside AtBoundarySilently because the method is noexcept, and an
    // exception that left it would end the process.
    oxa::result_t CreateBlob(const oxa::string8_t& key, oxa::IIO** blob) noexcept override
    {
        if (blob == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (const auto fault = HostCallFaults::ObjectCallFault(blob)) {
            return *fault;
        }
        return oxa::AtBoundarySilently([&] {
            // Made before locking, as it needs none of the shared state.
            oxa::objptr_t<oxa::IIO> created = NewBlob({});
            const std::lock_guard lock(m_lock);
            // The log takes a reference of its own, so the content can still be read at commit
            // after the caller has released the blob. The local reference goes to the caller
            // afterwards, so it is released if logging throws.
            Log({Change::Kind::Created, std::string(key.view()), created, {}});
            *blob = created.Detach();
        });
    }

    oxa::result_t RemoveBlob(const oxa::string8_t& key) noexcept override
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            // Pending changes count here: a blob created since the last commit can be removed, and
            // removing one key twice answers NotFound the second time.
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
        if (const auto fault = HostCallFaults::ObjectCallFault(blob)) {
            return *fault;
        }
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            // Looks at committed blobs alone: a key created since the last commit answers NotFound
            // until Commit has run.
            const auto found = m_committed.find(key.view());
            if (found == m_committed.end()) {
                return oxa::result::NotFound;
            }
            oxa::objptr_t<oxa::IIO> opened = NewBlob(found->second);
            // The content is logged beside the blob as the state to compare with, since the caller
            // may write to the blob at any time without telling the storage.
            Log({Change::Kind::Opened, found->first, opened, found->second});
            *blob = opened.Detach();
            return oxa::result::Ok;
        });
    }

    oxa::result_t GetNodePath(char16_t* buffer, std::uint32_t* length) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            // Taken before the arguments are looked at, so a call with bad arguments uses up the
            // planned failure too.
            if (const auto failure = TakeFailure(StorageCall::GetNodePath)) {
                return *failure;
            }
            if (length == nullptr) {
                return oxa::result::InvalidArgument;
            }
            const auto pathLength = static_cast<std::uint32_t>(RootNodePath.size());
            // Asking without a buffer answers the length without the terminator, which is 1 here.
            if (buffer == nullptr) {
                *length = pathLength;
                return oxa::result::Ok;
            }
            // The terminator needs a place as well: for the path "/" a capacity of 1 is refused
            // and 2 is enough.
            if (*length <= pathLength) {
                return oxa::result::InvalidArgument;
            }
            RootNodePath.copy(buffer, pathLength);
            // std::u16string_view::copy writes no terminator.
            buffer[pathLength] = u'\0';
            *length = pathLength;
            return oxa::result::Ok;
        });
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
    oxa::result_t WriteValue(const char* name, const oxa::detail::VariantValue* value) noexcept override
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            if (const auto failure = TakeFailure(StorageCall::WriteValue)) {
                return *failure;
            }
            if (name == nullptr || value == nullptr) {
                return oxa::result::InvalidArgument;
            }
            // Holds either the cell or the code that refuses the value, so a refused value stages
            // nothing.
            auto cell = CellOf(*value);
            if (const auto* refused = std::get_if<oxa::result_t>(&cell)) {
                return *refused;
            }
            // Staged apart from m_values: ReadValue keeps answering the old content until Commit.
            m_writtenValues.insert_or_assign(std::string(name), std::move(std::get<Cell>(cell)));
            return oxa::result::Ok;
        });
    }
    oxa::result_t Reserved13() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t ReadValue(const char* name, oxa::detail::VariantValue* value) noexcept override
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            if (const auto failure = TakeFailure(StorageCall::ReadValue)) {
                return *failure;
            }
            if (name == nullptr || value == nullptr) {
                return oxa::result::InvalidArgument;
            }
            // The map's transparent comparison finds the name without building a std::string.
            const auto found = m_values.find(std::string_view(name));
            if (found == m_values.end()) {
                return oxa::result::NotFound;
            }
            return Fill(*value, found->second);
        });
    }

    // Works on copies and swaps them in at the end. If a step fails, the committed maps and the
    // pending changes stay as they were, and a later Commit applies the same changes again.
    oxa::result_t Commit() noexcept override
    {
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_lock);
            if (const auto failure = TakeFailure(StorageCall::Commit)) {
                return *failure;
            }
            Contents snapshot = m_committed;
            // In the order of logging, because later changes to a key override earlier ones:
            // Created and then Removed leaves no blob.
            for (const Change& change : m_changes) {
                Apply(change, snapshot);
            }
            Values values = m_values;
            for (const auto& [name, cell] : m_writtenValues) {
                values.insert_or_assign(name, cell);
            }
            if (!m_folder.empty()) {
                // Must run before the assignments below, as it finds the differences by comparing
                // with m_committed and m_values.
                WriteFolder(snapshot, values);
            }
            m_committed = std::move(snapshot);
            // Drops the storage's references. A caller may still hold such a blob, but what it
            // writes there from now on is not seen by a later commit.
            m_changes.clear();
            m_values = std::move(values);
            m_writtenValues.clear();
            return oxa::result::Ok;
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
            // An unchanged blob writes nothing, so merely reading a key does not undo a removal
            // logged before it.
            if (std::string content = ContentOf(*change.blob); content != change.opened) {
                contents.insert_or_assign(change.key, std::move(content));
            }
            return;
        case Change::Kind::Removed:
            // Erasing a key that the map does not hold does nothing.
            contents.erase(change.key);
            return;
        }
    }

    // An opened blob that only the storage still holds can change no more; unchanged, it has
    // nothing to commit, so a storage that is only read does not grow.
    void Log(Change change)
    {
        // Prunes before appending, so the new change is not judged itself. Created blobs stay even
        // when unchanged, because an empty new blob is something to commit.
        std::erase_if(m_changes, [](const Change& logged) {
            return logged.kind == Change::Kind::Opened && HeldByStorageAlone(*logged.blob) &&
                   ContentOf(*logged.blob) == logged.opened;
        });
        m_changes.push_back(std::move(change));
    }

    static bool HeldByStorageAlone(oxa::IIO& blob) noexcept
    {
        // Release answers the count that is left, so the pair reads it without changing it. With
        // the log's reference alone it goes 1, 2, 1 and gives true; with a caller's as well it
        // goes 2, 3, 2 and gives false.
        blob.AddRef();
        return blob.Release() == 1;
    }

    // Whether `key` will have a blob once the changes so far are committed.
    bool WillHold(std::string_view key) const
    {
        // Starts from the last commit and replays the log, so the last change to the key decides.
        bool held = m_committed.contains(key);
        for (const Change& change : m_changes) {
            if (change.key == key) {
                held = change.kind != Change::Kind::Removed;
            }
        }
        return held;
    }

    // The failure that the owner set for the next `call`, which it takes away.
    std::optional<oxa::result_t> TakeFailure(StorageCall call)
    {
        // Reads and clears in one step under the caller's lock, so a planned failure hits a single
        // call.
        return std::exchange(m_failures.at(static_cast<std::size_t>(call)), std::nullopt);
    }

    // Brings the folder from the committed blobs and values to `snapshot` and `values`. A failure answers 0x80010100
    // and leaves the committed blobs as they were.
    void WriteFolder(const Contents& snapshot, const Values& values) const
    {
        try {
            fs::create_directories(m_folder);
            // The values share one file, which is written again whole when any of them changed;
            // blobs are written one by one below.
            if (values != m_values) {
                WriteFile(m_folder / ValuesFileName, EncodeValues(values));
            }
            for (const auto& [key, content] : snapshot) {
                const auto committed = m_committed.find(key);
                // Unchanged blobs are left alone, so the cost of a commit follows what changed and
                // not what is stored.
                if (committed == m_committed.end() || committed->second != content) {
                    WriteFile(m_folder / FileNameOf(key), content);
                }
            }
            for (const auto& [key, content] : m_committed) {
                if (!snapshot.contains(key)) {
                    // A file that has already gone is no error for fs::remove.
                    fs::remove(m_folder / FileNameOf(key));
                }
            }
        } catch (const fs::filesystem_error&) {
            // WriteFile reports its stream errors as filesystem_error too, so they get this same
            // code.
            throw oxa::CheckResultFailedException(oxa::result::UnspecifiedPlatformError);
        }
    }

    struct Position
    {
        std::uint32_t row;
        std::uint32_t column;
    };

    std::mutex m_lock;
    // Empty for a storage that lives in memory alone; Commit then skips the files.
    const fs::path m_folder;
    Contents m_committed;
    // In the order of the calls, which Commit and WillHold rely on.
    std::vector<Change> m_changes;
    Values m_values;
    // The last value written under each name since the last commit.
    Values m_writtenValues;
    // One slot for each StorageCall; an empty slot lets the call proceed.
    std::array<std::optional<oxa::result_t>, StorageCallCount> m_failures{};
    std::optional<Position> m_position;
};

} // namespace

oxa::objptr_t<ControlledPersistentStorage> CreateControlledPersistentStorage(const fs::path& folder)
{
    oxa::Object<PersistentStorage, oxa::SimpleObjectFactory>* created = nullptr;
    // The folder is read while the arguments are built, so a damaged values file or an unreadable
    // blob throws to the caller before any object exists.
    oxa::CheckResult(
        oxa::CreateSimpleObject<PersistentStorage>(nullptr, &created, folder, LoadFolder(folder), LoadValues(folder)));
    // Adopt takes over the reference that creation left in `created`.
    return oxa::objptr_t<ControlledPersistentStorage>::Adopt(created);
}

oxa::objptr_t<storage::IPersistentStorage> CreatePersistentStorage(const fs::path& folder)
{
    // The temporary pointer releases its reference at the end of this statement, so the returned
    // one must hold its own; that is why Get is used here and not Adopt.
    return oxa::objptr_t<storage::IPersistentStorage>(CreateControlledPersistentStorage(folder).Get());
}

} // namespace wz::host
