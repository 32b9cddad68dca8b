// A data storage whose root holds one list file in memory, for fuzzers that hand a service a
// list. It lives on the stack of one run and counts the references that others still hold.
#pragma once

#include "internal/oxa/boundary.h"
#include "internal/oxa/io/memory_io.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "storage/data_storage.h"

#include <cstdint>
#include <string_view>

namespace wz::fuzz {

// Serves one in-memory file through the storage interface and never frees itself: the count starts
// at 0 and only tallies what clients take and give back. A balanced client therefore leaves
// References() at 0, and the object must outlive every pointer handed out.
class ListStorage final : public storage::IDataStorage
{
public:
    // The file `name` holds `list`.
    ListStorage(const char16_t* name, std::string_view list) : m_name(name), m_path(u"/")
    {
        // The root slash is already there, so "dps0001.txt" becomes "/dps0001.txt", the one path
        // that OpenItem accepts.
        m_path.append(name);
        m_list.append(list.begin(), list.end());
    }
    ListStorage(const ListStorage&) = delete;
    ListStorage& operator=(const ListStorage&) = delete;
    ~ListStorage() = default;

    std::uint32_t AddRef() noexcept override
    {
        return ++m_references;
    }
    std::uint32_t Release() noexcept override
    {
        // Reaching 0 destroys nothing, as the owner's scope ends the object. One release too many
        // wraps the unsigned count to 4294967295, so it shows as non-zero too.
        return --m_references;
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        // Only interface id 0 is answered; for others the output is nulled and the count stays
        // put.
        if (iid != 0) {
            *out = nullptr;
            return oxa::result::NoInterface;
        }
        AddRef();
        *out = static_cast<storage::IDataStorage*>(this);
        return oxa::result::Ok;
    }

    oxa::result_t OpenItem(const oxa::string16_t& path, std::uint32_t /*flags*/, oxa::IIO** io) noexcept override
    {
        if (path != m_path) {
            return oxa::result::FileNotFound;
        }
        oxa::memory_io::ReadOnlyVectorIO* stream = nullptr;
        const oxa::result_t created = oxa::memory_io::CreateReadOnlyVectorIO(&stream);
        if (oxa::Failed(created)) {
            return created;
        }
        const oxa::result_t bound = stream->Init(m_list);
        if (oxa::Failed(bound)) {
            // The stream is not yet handed over, so this reference must be dropped here or it
            // leaks.
            stream->Release();
            return bound;
        }
        *io = stream;
        return oxa::result::Ok;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetItems(const oxa::string16_t& /*folder*/,
                           oxa::types::vector_t<storage::DataStorageItem>* items) noexcept override
    {
        // Growing the vector can throw, which must not leave a noexcept method. The item carries
        // the bare name, without the slash.
        return oxa::AtBoundarySilently([&] { items->push_back({m_name}); });
    }

    std::uint32_t References() const noexcept
    {
        return m_references;
    }

private:
    oxa::string16_t m_name;
    oxa::string16_t m_path;
    oxa::bytes_t m_list;
    std::uint32_t m_references = 0;
};

} // namespace wz::fuzz
