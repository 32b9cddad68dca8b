#include "internal/helpers/storage/stored_value.h"

#include "internal/helpers/storage/xml_storage_exception.h"
#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/variant.h"

#include <source_location>
#include <string>
#include <string_view>
#include <typeinfo>

namespace oxa::wrappers {
namespace {

// Codes of a read that found nothing stored under the name.
constexpr result_t NoValueCodes[] = {result::PathNotFound, result::FileNotFound, result::NotFound};

bool MeansNoValue(result_t code) noexcept
{
    for (const result_t none : NoValueCodes) {
        if (code == none) {
            return true;
        }
    }
    return false;
}

void AppendAscii(string16_t& text, std::string_view ascii)
{
    for (const char character : ascii) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(character)));
    }
}

string16_t NodePath(storage::IPersistentStorage& storage)
{
    std::uint32_t length = 0;
    CheckResult(storage.GetNodePath(nullptr, &length));
    // Room for the terminating zero that the storage writes.
    string16_t path(static_cast<string16_t::size_type>(length) + 1, u'\0');
    std::uint32_t capacity = length + 1;
    CheckResult(storage.GetNodePath(path.data(), &capacity));
    path.resize(capacity <= length ? capacity : length);
    return path;
}

// Throws the failure `code` of an operation on the value `name` (null: the storage as a whole).
[[noreturn]] void Raise(storage::IPersistentStorage& storage, result_t code, const char* name,
                        std::source_location where)
{
    string16_t message;
    if (name != nullptr) {
        AppendAscii(message, name);
    }
    AppendAscii(message, " at node ");
    message.append(NodePath(storage));

    objptr_t<storage::IXmlStoragePosition> position;
    if (Succeeded(storage.QueryInterface(storage::IXmlStoragePosition::Iid, position.ReceiveObject())) && position) {
        std::uint32_t row = 0;
        std::uint32_t column = 0;
        if (Succeeded(position->GetPosition(&row, &column))) {
            AppendAscii(message, " (row ");
            AppendAscii(message, std::to_string(row));
            AppendAscii(message, ", column ");
            AppendAscii(message, std::to_string(column));
            AppendAscii(message, ")");
            throw XmlStorageException(code, std::move(message), row, column, where);
        }
    }
    throw InvalidResultException(code, std::move(message), where);
}

} // namespace

void WriteInt32(storage::IPersistentStorage& storage, const char* name, std::int32_t value)
{
    const detail::VariantValue cell = detail::VariantValue::Int32(value);
    if (const result_t written = storage.WriteValue(name, &cell); Failed(written)) {
        Raise(storage, written, name, std::source_location::current());
    }
}

bool TryReadInt32(storage::IPersistentStorage& storage, const char* name, std::int32_t& value)
{
    std::int32_t read = 0;
    detail::VariantValue cell = detail::VariantValue::Int32Reference(&read);
    const result_t answered = storage.ReadValue(name, &cell);
    if (MeansNoValue(answered)) {
        return false;
    }
    if (Failed(answered)) {
        Raise(storage, answered, name, std::source_location::current());
    }
    value = read;
    return true;
}

std::int32_t ReadInt32(storage::IPersistentStorage& storage, const char* name)
{
    detail::VariantValue cell = detail::VariantValue::Int32(0);
    if (const result_t answered = storage.ReadValue(name, &cell); Failed(answered)) {
        Raise(storage, answered, name, std::source_location::current());
    }
    if (cell.Tag() != detail::variant_tag::Int32) {
        throw std::bad_cast();
    }
    return cell.AsInt32();
}

void CommitStorage(storage::IPersistentStorage& storage)
{
    if (const result_t committed = storage.Commit(); Failed(committed)) {
        Raise(storage, committed, nullptr, std::source_location::current());
    }
}

} // namespace oxa::wrappers
