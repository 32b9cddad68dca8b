/*
 * Checks the functions that find a component's storage through the service locator, open a file in
 * it and unpack its content. The fixture writes two files into the component's folder and then
 * opens that storage. The tests compare the content read, the trace lines and the codes carried by
 * the exceptions. Where a service has to answer in a special way, a test builds a second host and
 * publishes its own unpacker there or makes the locator fail for one interface.
 */
#include "host/core_services.h"
#include "internal/helpers/storage/data_storage_reader.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/io/memory_io.h"
#include "oxa/io.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"
#include "storage/data_storage.h"
#include "storage_test_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace reader = wz::data_storage_reader;
using oxa::trace_level::Error;
using oxa::trace_level::Info;
using wz::host::TraceRecord;
using wz::tests::ComponentName;
using wz::tests::ComponentPath;
using wz::tests::ReadRest;

// Unpacks by putting "unpacked:" in front of the content; or fails with `result`.
class TestUnpacker final : public wz::host::HostObject<storage::IUnpacker>
{
public:
    // The prefix proves that the content went through this object: "database" comes out as
    // "unpacked:database". A failure returns before the packed stream is read, and leaves
    // *unpacked alone.
    oxa::result_t Unpack(oxa::IIO* packed, oxa::IIO** unpacked) noexcept override
    {
        if (oxa::Failed(result)) {
            return result;
        }
        // The checks inside throw, but this method is noexcept; the boundary turns an exception
        // into the result code to return.
        return oxa::AtBoundarySilently([&] {
            const std::string content = "unpacked:" + ReadRest(*packed);
            oxa::bytes_t bytes;
            bytes.append(content.begin(), content.end());
            // Owns the stream until Detach hands the reference to the caller, so a failing Init
            // does not leak it.
            oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> io;
            oxa::CheckResult(oxa::memory_io::CreateReadOnlyVectorIO(io.Receive()));
            oxa::CheckResult(io->Init(bytes));
            *unpacked = io.Detach();
        });
    }

    // May be changed between calls, so one object can first unpack and then fail.
    oxa::result_t result = oxa::result::Ok;
};

class DataStorageReader : public ::testing::Test
{
protected:
    DataStorageReader()
    {
        m_host.WriteComponentFile("db/base.bin", "database");
        // A second item in the same directory makes the traced item count, 2, differ from the one
        // file that is opened.
        m_host.WriteComponentFile("db/other.bin", "other");
        // Opened after the files are written, and directly through the factory rather than the
        // locator, so the tests start with an empty trace.
        m_storage = m_host.OpenStorage(ComponentPath);
    }

    std::vector<TraceRecord> Traces() const
    {
        return m_host.fake.tracer.Records();
    }

    // Declared before m_storage and so destroyed after it: the storage is released while its host
    // and folder still exist.
    wz::tests::StorageHost m_host;
    oxa::objptr_t<storage::IDataStorage> m_storage;
};

TEST_F(DataStorageReader, FindsAComponentsStorageThroughTheResolver)
{
    EXPECT_EQ(reader::GetComponentStoragePath(m_host.Locator(), ComponentName), ComponentPath);
    // Compared before the calls below, since opening a file adds lines to the same trace.
    EXPECT_EQ(Traces(), (std::vector<TraceRecord>{
                            {Info, "wz::data_storage_reader::GetComponentStoragePath component name = heuristic"}}));

    oxa::string16_t path;
    const auto storage = reader::OpenComponentStorage(m_host.Locator(), ComponentName, &path);
    EXPECT_EQ(path, ComponentPath);
    ASSERT_TRUE(storage);
    // Reading a known file shows that this is the component's own storage and not just a pointer
    // that is set.
    EXPECT_EQ(ReadRest(*reader::OpenFileFromStorage(m_host.Locator(), storage.Get(), u"db", u"base.bin")), "database");
    EXPECT_TRUE(reader::OpenComponentStorage(m_host.Locator(), ComponentName)) << "the path is optional";
}

TEST_F(DataStorageReader, OpensTheItemWithExactlyThatName)
{
    const auto io = reader::OpenFileFromStorage(m_host.Locator(), m_storage.Get(), u"db", u"base.bin");

    ASSERT_TRUE(io);
    EXPECT_EQ(ReadRest(*io), "database");
    const char* name = "wz::data_storage_reader::OpenFileFromStorage";
    // The lines are compared whole and in order: the request, the size of the listing, then the
    // start and the end of the reading.
    EXPECT_EQ(Traces(), (std::vector<TraceRecord>{
                            {Info, std::string(name) + " directory = db, filename = base.bin"},
                            {Info, std::string(name) + " GetItems: found 2 items"},
                            {Info, std::string(name) + " Start reading for item: base.bin"},
                            {Info, std::string(name) + " Read is ended for item: base.bin"},
                        }));
}

TEST_F(DataStorageReader, AMissingItemIsNotFound)
{
    // Wrong case, one character short and one too many: neither folding case nor comparing
    // prefixes may lead to base.bin.
    for (const char16_t* name : {u"BASE.bin", u"base.bi", u"base.bin2"}) {
        // Limits the trace to errors, so that the comparison after the loop sees one line for each
        // name and no progress lines.
        m_host.fake.tracer.TraceUpTo(Error);
        try {
            reader::OpenFileFromStorage(m_host.Locator(), m_storage.Get(), u"db", name);
            ADD_FAILURE() << wz::tests::Narrow(name) << " was opened";
        } catch (const oxa::ResultCodeException& failure) {
            // The handler would also take a class derived from ResultCodeException. Comparing the
            // type ids pins the exact class that a missing item gives.
            EXPECT_EQ(typeid(failure), typeid(oxa::ResultCodeException));
            EXPECT_EQ(failure.Code(), oxa::result::NotFound);
        }
    }
    EXPECT_EQ(Traces(), (std::vector<TraceRecord>{{Error, "file not found in storage: BASE.bin"},
                                                  {Error, "file not found in storage: base.bi"},
                                                  {Error, "file not found in storage: base.bin2"}}));
}

TEST_F(DataStorageReader, UnpacksThroughTheHostsUnpacker)
{
    // Goes into a host of its own, because the fixture's host already publishes an unpacker. The
    // storage can still be the fixture's, since the reader takes it as an argument. Declared
    // before the host, the unpacker is destroyed after it.
    TestUnpacker unpacker;
    wz::host::CoreServices host;
    host.locator.Publish<storage::IUnpacker>(&unpacker);

    const auto io = reader::ReadUnpackedFileFromStorage(&host.locator, m_storage.Get(), u"db", u"base.bin");

    ASSERT_TRUE(io);
    EXPECT_EQ(ReadRest(*io), "unpacked:database");
    EXPECT_EQ(host.tracer.Records().back(),
              (TraceRecord{Info, "wz::data_storage_reader::ReadUnpackedFileFromStorage Unpack is ended for item "
                                 "base.bin"}));

    // The same object now fails, and its code has to reach the caller unchanged inside the
    // exception.
    unpacker.result = oxa::result::InvalidResult;
    try {
        reader::ReadUnpackedFileFromStorage(&host.locator, m_storage.Get(), u"db", u"base.bin");
        ADD_FAILURE() << "a failing unpacker gave content";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::InvalidResult);
    }
}

TEST_F(DataStorageReader, AMissingServiceOrAFailingCallThrowsItsCode)
{
    using Call = std::function<void(oxa::IServiceLocator*)>;
    struct Case
    {
        const char* what;
        oxa::iid_t service;
        Call call;
    };
    // Each row pairs one interface with a call that cannot do its work without it. The last two
    // take the fixture's storage, so opening one is not part of what they test.
    const Case cases[] = {
        {"resolver", storage::IComponentStorageResolver::Iid,
         [](oxa::IServiceLocator* locator) { reader::GetComponentStoragePath(locator, ComponentName); }},
        {"factory", storage::IDataStorageFactory::Iid,
         [](oxa::IServiceLocator* locator) { reader::OpenStorage(locator, ComponentPath); }},
        {"unpacker", storage::IUnpacker::Iid,
         [&](oxa::IServiceLocator* locator) {
             reader::ReadUnpackedFileFromStorage(locator, m_storage.Get(), u"db", u"base.bin");
         }},
        {"tracer", oxa::ITracer::Iid,
         [&](oxa::IServiceLocator* locator) {
             reader::OpenFileFromStorage(locator, m_storage.Get(), u"db", u"base.bin");
         }},
    };
    for (const auto& [what, service, call] : cases) {
        // A new host for each row keeps the failure set for one interface from carrying over to
        // the next.
        wz::tests::StorageHost host;
        // The host goes on publishing the other services, so the code caught below points to this
        // one.
        host.fake.locator.Fail(service, oxa::result::SharingViolation);
        try {
            call(host.Locator());
            ADD_FAILURE() << "no " << what;
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), oxa::result::SharingViolation) << what;
        }
    }

    // Here the services are all present and only the component name is unknown.
    try {
        reader::OpenComponentStorage(m_host.Locator(), u"unknown");
        ADD_FAILURE() << "an unknown component has a storage";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
    }
}

TEST_F(DataStorageReader, ChecksItsArgumentsBeforeAsking)
{
    // Each call breaks one precondition: a null locator, a null storage, an empty component name
    // or an empty file name.
    const std::function<void()> calls[] = {
        [&] { reader::GetComponentStoragePath(nullptr, ComponentName); },
        [&] { reader::GetComponentStoragePath(m_host.Locator(), u""); },
        [&] { reader::OpenStorage(nullptr, ComponentPath); },
        [&] { reader::OpenComponentStorage(nullptr, ComponentName); },
        [&] { reader::OpenComponentStorage(m_host.Locator(), u""); },
        [&] { reader::OpenFileFromStorage(nullptr, m_storage.Get(), u"db", u"base.bin"); },
        [&] { reader::OpenFileFromStorage(m_host.Locator(), nullptr, u"db", u"base.bin"); },
        [&] { reader::OpenFileFromStorage(m_host.Locator(), m_storage.Get(), u"db", u""); },
        [&] { reader::ReadUnpackedFileFromStorage(nullptr, m_storage.Get(), u"db", u"base.bin"); },
        [&] { reader::ReadUnpackedFileFromStorage(m_host.Locator(), nullptr, u"db", u"base.bin"); },
        [&] { reader::ReadUnpackedFileFromStorage(m_host.Locator(), m_storage.Get(), u"db", u""); },
    };
    // Taken beforehand, so that requests made by the set-up do not count. An equal number
    // afterwards shows that the arguments are checked before the locator is used.
    const auto asked = m_host.fake.locator.Requests().size();
    for (std::size_t index = 0; index < std::size(calls); ++index) {
        // The lambdas carry no text, so the index is what tells which call did not throw.
        EXPECT_THROW(calls[index](), oxa::CheckFailedException) << "call " << index;
    }
    EXPECT_EQ(m_host.fake.locator.Requests().size(), asked) << "no service was asked for";
    EXPECT_TRUE(Traces().empty());
}

} // namespace
