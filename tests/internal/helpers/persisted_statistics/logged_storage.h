// The stand-in host's persistent storage and serializer behind wrappers that log each call, in
// order, and fail the ones a test names; and what a test does to the blobs behind the log's back.
// The wrappers belong to the test and must outlive the locator they are published in. Calls may
// come from any thread.
#pragma once

#include "host/host_object.h"
#include "host/persistent_storage.h"
#include "host/record_serializer.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "storage/persistent_storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace wz::test {

// The values start at 0 without gaps and serve as indices into the names below.
enum class StorageCall : std::uint8_t
{
    Open,
    Read,
    Remove,
    Create,
    Write,
    Commit,
};

inline std::ostream& operator<<(std::ostream& stream, StorageCall call)
{
    // Must keep the order of the enumerators: Remove has the value 2 and so prints the third name.
    // A new call needs its name at the same place.
    constexpr const char* Names[] = {"Open", "Read", "Remove", "Create", "Write", "Commit"};
    return stream << Names[static_cast<std::uint8_t>(call)];
}

// The calls of the storage and the serializer, in order, and the ones that are to fail.
class StorageCallLog
{
public:
    // Logs `call`; its failure code, or 0 when it is to go through.
    oxa::result_t Log(StorageCall call)
    {
        const std::lock_guard lock(m_mutex);
        // Logged before the failure is looked up, so a call that is made to fail appears in the
        // log too.
        m_calls.push_back(call);
        const auto failure = m_failures.find(call);
        return failure == m_failures.end() ? oxa::result::Ok : failure->second;
    }
    // 0 lets the call go through again.
    void Fail(StorageCall call, oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        // Stays in force for each later call of that kind until it is set again; one entry per
        // kind, so a new code replaces the old one.
        m_failures[call] = code;
    }
    // Gives a copy made under the lock, which later calls from other threads cannot change while
    // the test compares it.
    std::vector<StorageCall> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Forgets the calls only. Failures set by Fail stay, so a test can prepare a state, clear the
    // log and then watch the part it cares about.
    void Clear()
    {
        const std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

private:
    // Mutable so that the const Calls() can lock it.
    mutable std::mutex m_mutex;
    std::vector<StorageCall> m_calls;
    std::map<StorageCall, oxa::result_t> m_failures;
};

// Each blob operation and Commit first goes to the log; on a failure code it returns that code and
// the real storage is not touched, otherwise it forwards the call and its result. The other
// methods answer NotImplemented and leave no entry.
class LoggingStorage final : public host::HostObject<storage::IPersistentStorage>
{
public:
    explicit LoggingStorage(StorageCallLog& log) : m_log(log)
    {}

    oxa::result_t CreateBlob(const oxa::string8_t& key, oxa::IIO** blob) noexcept override
    {
        const oxa::result_t failure = m_log.Log(StorageCall::Create);
        // On a set failure `blob` is left as the caller had it, since nothing here writes to it.
        return oxa::Failed(failure) ? failure : real->CreateBlob(key, blob);
    }
    oxa::result_t RemoveBlob(const oxa::string8_t& key) noexcept override
    {
        const oxa::result_t failure = m_log.Log(StorageCall::Remove);
        return oxa::Failed(failure) ? failure : real->RemoveBlob(key);
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t OpenBlob(const oxa::string8_t& key, oxa::IIO** blob) noexcept override
    {
        const oxa::result_t failure = m_log.Log(StorageCall::Open);
        return oxa::Failed(failure) ? failure : real->OpenBlob(key, blob);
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
        const oxa::result_t failure = m_log.Log(StorageCall::Commit);
        return oxa::Failed(failure) ? failure : real->Commit();
    }

    // Public so that LoggedBlob can reach the storage without a log entry. Each wrapper has a
    // storage of its own, so blobs are shared only through the same wrapper.
    const oxa::objptr_t<storage::IPersistentStorage> real = host::CreatePersistentStorage();

private:
    // A reference, so the log has to outlive the wrapper. The storage and serializer wrappers can
    // share one log, which puts the calls of both in one order.
    StorageCallLog& m_log;
};

// Treats WriteRecord and ReadRecord as the storage wrapper treats its calls. A write made to fail
// leaves the blob as it was, since the real serializer is not reached.
class LoggingSerializer final : public host::HostObject<storage::ISerializer>
{
public:
    explicit LoggingSerializer(StorageCallLog& log) : m_log(log)
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t WriteRecord(oxa::IIO* blob, const void* record,
                              const oxa::SerObjDescriptor* descriptor) noexcept override
    {
        const oxa::result_t failure = m_log.Log(StorageCall::Write);
        return oxa::Failed(failure) ? failure : real->WriteRecord(blob, record, descriptor);
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t ReadRecord(oxa::IIO* blob, void* const* record,
                             const oxa::SerObjDescriptor* descriptor) noexcept override
    {
        // On a set failure the record keeps its previous contents, as the read never starts.
        const oxa::result_t failure = m_log.Log(StorageCall::Read);
        return oxa::Failed(failure) ? failure : real->ReadRecord(blob, record, descriptor);
    }

    const oxa::objptr_t<storage::ISerializer> real = host::CreateRecordSerializer();

private:
    StorageCallLog& m_log;
};

// The blob `key`, of Record, as the test prepares and inspects it, unlogged.
template <oxa::DescribedRecord Record>
class LoggedBlob
{
public:
    // Keeps the pointer to the key, not a copy, and references to both wrappers; all three must
    // outlive this object.
    LoggedBlob(const char* key, LoggingStorage& storage, LoggingSerializer& serializer)
        : m_key(key), m_storage(storage), m_serializer(serializer)
    {}

    // Puts the bytes into the blob without the serializer, so a test can plant contents that are
    // no valid record.
    void StoreBytes(const std::string& bytes)
    {
        oxa::objptr_t<oxa::IIO> blob;
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // noted.
        ASSERT_EQ(m_storage.real->CreateBlob(m_key, blob.Receive()), oxa::result::Ok);
        std::uint32_t written = 0;
        ASSERT_EQ(blob->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written), oxa::result::Ok);
        ASSERT_EQ(m_storage.real->Commit(), oxa::result::Ok);
    }
    // Writes the record through the real serializer and commits it, so the code under test finds
    // it as an earlier run would have left it, with the log still empty of these calls.
    void Store(const Record& record)
    {
        oxa::objptr_t<oxa::IIO> blob;
        ASSERT_EQ(m_storage.real->CreateBlob(m_key, blob.Receive()), oxa::result::Ok);
        ASSERT_EQ(m_serializer.real->WriteRecord(blob.Get(), &record, oxa::ser::DescriptorOf<Record>()),
                  oxa::result::Ok);
        ASSERT_EQ(m_storage.real->Commit(), oxa::result::Ok);
    }
    // What the blob holds, as the serializer reads it; `unread` when there is no blob.
    Record Stored(const Record& unread)
    {
        oxa::objptr_t<oxa::IIO> blob;
        if (oxa::Failed(m_storage.real->OpenBlob(m_key, blob.Receive()))) {
            // A failed open hands over no reference, so the pointer is let go without a release.
            // Otherwise its destructor could release something it does not own.
            blob.Detach();
            return unread;
        }
        // Starts as a copy of `unread`, so fields that the read does not fill keep the values the
        // test chose.
        Record record = unread;
        // ReadRecord takes the address of a pointer to the record, hence this extra variable.
        void* into = &record;
        // EXPECT and not ASSERT, as ASSERT returns without a value and this function has to give a
        // Record.
        EXPECT_EQ(m_serializer.real->ReadRecord(blob.Get(), &into, oxa::ser::DescriptorOf<Record>()), oxa::result::Ok);
        return record;
    }

private:
    const char* m_key;
    LoggingStorage& m_storage;
    LoggingSerializer& m_serializer;
};

} // namespace wz::test
