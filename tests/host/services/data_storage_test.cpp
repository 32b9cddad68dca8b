/*
 * Runs the host's storage services over a small folder tree in the temporary directory: folder
 * storages, the factory that opens them below a root, the resolver of component paths, the
 * unpacker and the subscription that replaces a component's content. Factory and subscription
 * share one StorageContents, so content replaced through the subscription shows in the storages
 * that the factory opens afterwards. An update first lets the subscribers verify the new content
 * and then tells them of the commit. Helpers turn listings, contents and events into text, so the
 * tests can compare values and the order of calls directly.
 */
#include "host/component_storage_resolver.h"
#include "host/data_storage_factory.h"
#include "host/data_storage_subscription.h"
#include "host/folder_data_storage.h"
#include "host/host_object.h"
#include "host/storage_contents.h"
#include "host/unpacker.h"
#include "oxa/io.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "storage/data_storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using oxa::objptr_t;
using storage::IDataStorage;

// Each UTF-16 unit is cut down to one char, which is right for ASCII only. Keep the names used in
// these tests within it.
std::string Narrow(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

// Reading starts at the current position, not at the beginning, and the unpacker test depends on
// that.
std::string ReadRest(oxa::IIO& io)
{
    std::string bytes;
    char buffer[256];
    std::uint32_t done = 0;
    // A failed read ends the loop just as the end of the data does, so the caller gets the bytes
    // read so far. The count is needed for the append because the buffer has no terminator.
    while (oxa::Succeeded(io.Read(buffer, sizeof buffer, &done)) && done != 0) {
        bytes.append(buffer, done);
    }
    return bytes;
}

// The names that `folder` of `storage` lists, or the failure code as text.
std::vector<std::string> Listing(IDataStorage& storage, const char16_t* folder)
{
    oxa::types::vector_t<storage::DataStorageItem> items;
    if (const oxa::result_t code = storage.GetItems(folder, &items); oxa::Failed(code)) {
        // The failure takes the place of the names as a single entry, so a test can compare either
        // outcome with one expected list.
        return {"failed " + std::to_string(code)};
    }
    std::vector<std::string> names;
    for (const auto& item : items) {
        names.push_back(Narrow(item.name.view()));
    }
    return names;
}

std::string Content(IDataStorage& storage, const char16_t* path)
{
    objptr_t<oxa::IIO> io;
    // A failure is reported here without ending the test, and the null check below then gives an
    // empty string instead of reading from nothing.
    EXPECT_EQ(storage.OpenItem(path, 0, io.Receive()), oxa::result::Ok) << Narrow(path);
    return io ? ReadRest(*io) : std::string();
}

class HostDataStorage : public ::testing::Test
{
protected:
    HostDataStorage()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the folder, so tests that run at the same time in separate
        // processes do not share files.
        m_folder = fs::path(::testing::TempDir()) / (std::string("host_data_storage_") + test->name());
        // A run that was cut short may have left its files behind, and they would show up in the
        // listings.
        fs::remove_all(m_folder);
        Write("root/components/heuristic/version.txt", "1");
        Write("root/components/heuristic/db/base.bin", "database");
        Write("root/outside.txt", "root item");
        // This file lies beside the root and not in it, so a path that climbs one level would
        // reach a real file. A refusal then comes from the path and not from a missing file.
        Write("secret.txt", "not in the storage root");
    }
    ~HostDataStorage() override
    {
        std::error_code ignored;
        // The overload with an error code is used because an exception that left the destructor
        // would end the whole test program.
        fs::remove_all(m_folder, ignored);
    }

    void Write(const fs::path& relative, const std::string& content) const
    {
        // An output stream creates the file but not its folders, so these must exist first.
        fs::create_directories((m_folder / relative).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // disk before the next line runs. Binary mode keeps the bytes as given.
        std::ofstream(m_folder / relative, std::ios::binary) << content;
    }

    fs::path Root() const
    {
        return m_folder / "root";
    }

    fs::path m_folder;
};

TEST_F(HostDataStorage, AFolderStorageListsAndOpensItsItems)
{
    Write("root/b.txt", "b");
    Write("root/a.txt", "a");
    Write("root/C.txt", "upper");
    const auto storage = wz::host::CreateFolderDataStorage(Root());

    // The names are sorted by character code, so the capital C comes before a, and folders stand
    // among the files. The last two entries come from the fixture.
    const std::vector<std::string> rootNames = {"C.txt", "a.txt", "b.txt", "components", "outside.txt"};
    EXPECT_EQ(Listing(*storage, u""), rootNames);
    EXPECT_EQ(Listing(*storage, u"/"), rootNames);
    EXPECT_EQ(Listing(*storage, u"components/heuristic"), (std::vector<std::string>{"db", "version.txt"}));
    EXPECT_EQ(Content(*storage, u"/a.txt"), "a");
    EXPECT_EQ(Content(*storage, u"components/heuristic/db/base.bin"), "database");
}

TEST_F(HostDataStorage, AFolderStorageKeepsToItsFolder)
{
    const auto storage = wz::host::CreateFolderDataStorage(Root());
    struct Case
    {
        const char16_t* path;
        oxa::result_t code;
    };
    // The second path starts in a folder that exists and still ends outside the root, so looking
    // at the first part alone would not be enough. Opening a folder as an item is denied, which
    // differs from the code for a missing item.
    const Case items[] = {
        {u"../secret.txt", oxa::result::AccessDenied},
        {u"components/../../secret.txt", oxa::result::AccessDenied},
        {u"missing.txt", oxa::result::FileNotFound},
        {u"components", oxa::result::AccessDenied},
    };
    for (const auto& [path, code] : items) {
        objptr_t<oxa::IIO> io;
        EXPECT_EQ(storage->OpenItem(path, 0, io.Receive()), code) << Narrow(path);
        EXPECT_FALSE(io);
    }
    EXPECT_EQ(Listing(*storage, u".."),
              std::vector<std::string>{"failed " + std::to_string(oxa::result::AccessDenied)});
    // A missing folder gives PathNotFound when it is listed, where a missing item gives
    // FileNotFound when it is opened.
    EXPECT_EQ(Listing(*storage, u"missing"),
              std::vector<std::string>{"failed " + std::to_string(oxa::result::PathNotFound)});
    EXPECT_EQ(storage->OpenItem(u"/outside.txt", 0, nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(storage->GetItems(u"", nullptr), oxa::result::InvalidArgument);
}

TEST_F(HostDataStorage, TheFactoryOpensStoragesBelowItsRootOnly)
{
    const auto factory = wz::host::CreateDataStorageFactory(std::make_shared<wz::host::StorageContents>(Root()));

    objptr_t<IDataStorage> storage;
    ASSERT_EQ(factory->OpenStorage(u"components/heuristic", 0, storage.Receive()), oxa::result::Ok);
    EXPECT_EQ(Content(*storage, u"/version.txt"), "1");
    ASSERT_EQ(factory->OpenStorage(u"", 0, storage.Receive()), oxa::result::Ok);
    EXPECT_EQ(Content(*storage, u"/outside.txt"), "root item");

    struct Case
    {
        const char16_t* path;
        oxa::result_t code;
    };
    // A leading slash is refused here, although the paths of items inside a storage may begin with
    // one. The last entry exists but is a file, and so cannot be opened as a storage.
    const Case refused[] = {
        {u"..", oxa::result::AccessDenied},          {u"components/../../", oxa::result::AccessDenied},
        {u"/etc", oxa::result::AccessDenied},        {u"components/missing", oxa::result::PathNotFound},
        {u"outside.txt", oxa::result::PathNotFound},
    };
    for (const auto& [path, code] : refused) {
        EXPECT_EQ(factory->OpenStorage(path, 0, storage.Receive()), code) << Narrow(path);
        // The pointer still held the root storage before the first refused call, so this also
        // checks that a refusal leaves no earlier storage in it.
        EXPECT_FALSE(storage);
    }
}

TEST(HostComponentStorageResolver, AnswersFromItsTable)
{
    // Each row holds a name, a key and a path. Resolving takes two steps, from name to key and
    // from key to path, and the key found by the first is passed to the second.
    const auto resolver = wz::host::CreateComponentStorageResolver(
        {{u"heuristic", u"key-1", u"components/heuristic"}, {u"statistics", u"key-2", u"components/statistics"}});

    oxa::string16_t key;
    oxa::string16_t path;
    EXPECT_EQ(resolver->GetComponentKey(u"statistics", &key), oxa::result::Ok);
    EXPECT_EQ(key, u"key-2");
    EXPECT_EQ(resolver->GetStoragePath(key, &path), oxa::result::Ok);
    EXPECT_EQ(path, u"components/statistics");

    // The columns are not interchangeable: a path is not accepted as a name, nor a name as a key.
    EXPECT_EQ(resolver->GetComponentKey(u"components/heuristic", &key), oxa::result::NotFound) << "not a name";
    EXPECT_EQ(resolver->GetStoragePath(u"heuristic", &path), oxa::result::NotFound) << "not a key";
    EXPECT_EQ(resolver->GetComponentKey(u"heuristic", nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(resolver->Reserved3(), oxa::result::NotImplemented);
}

TEST_F(HostDataStorage, TheUnpackerAnswersAReadOnlyCopyOfAllTheBytes)
{
    const auto storage = wz::host::CreateFolderDataStorage(Root());
    objptr_t<oxa::IIO> packed;
    ASSERT_EQ(storage->OpenItem(u"components/heuristic/db/base.bin", 0, packed.Receive()), oxa::result::Ok);
    char first[4];
    std::uint32_t done = 0;
    // Four bytes are read first to move the packed stream's position. An unpacker that began there
    // would give base, while the whole content is database.
    ASSERT_EQ(packed->Read(first, sizeof first, &done), oxa::result::Ok);
    const auto unpacker = wz::host::CreateUnpacker();

    objptr_t<oxa::IIO> unpacked;
    ASSERT_EQ(unpacker->Unpack(packed.Get(), unpacked.Receive()), oxa::result::Ok);

    // The result must be an object of its own, because writing to it is refused and its position
    // is separate from that of the input.
    EXPECT_NE(unpacked, packed);
    EXPECT_EQ(ReadRest(*unpacked), "database");
    EXPECT_EQ(unpacked->Write("x", 1, &done), oxa::result::NotSupported);
    EXPECT_EQ(unpacker->Unpack(nullptr, unpacked.Receive()), oxa::result::InvalidArgument);
}

// Writes what it receives into a shared log, and answers what it is told to.
class LoggingEvents final : public wz::host::HostObject<storage::IDataStorageEvents>
{
public:
    LoggingEvents(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log)
    {}

    oxa::result_t VerifyStorage(IDataStorage* storage) noexcept override
    {
        // The version is read from the storage that was passed in, so the log shows which content
        // the receiver was given and not only that it was called.
        m_log.push_back(m_name + " verify " + Content(*storage, u"/version.txt"));
        // The hook runs after the entry is logged and before the answer is given. It is empty in
        // most tests, and calling an empty function would throw out of a noexcept method and end
        // the program.
        if (duringVerify) {
            duringVerify();
        }
        return verifyResult;
    }
    oxa::result_t ChangesCommited(IDataStorage* storage) noexcept override
    {
        m_log.push_back(m_name + " commit " + Content(*storage, u"/version.txt"));
        return commitResult;
    }

    oxa::result_t verifyResult = oxa::result::Ok;
    oxa::result_t commitResult = oxa::result::Ok;
    std::function<void()> duringVerify;

private:
    std::string m_name;
    // This is a reference, so the log must outlive the receiver, and receivers that share one log
    // show their calls in a common order.
    std::vector<std::string>& m_log;
};

class HostStorageSubscription : public HostDataStorage
{
protected:
    HostStorageSubscription()
    {
        // The base constructor has already cleared the folder and written version 1. The new
        // versions lie outside the root, so the factory cannot serve them before an update takes
        // them in.
        Write("new/version.txt", "2");
        Write("newer/version.txt", "3");
    }

    // The version that the factory's storage of the component holds now.
    std::string CurrentVersion() const
    {
        // The storage is opened anew on each call, so the answer reflects the content at that
        // moment and not at an earlier one.
        objptr_t<IDataStorage> storage;
        EXPECT_EQ(m_factory->OpenStorage(Path, 0, storage.Receive()), oxa::result::Ok);
        return storage ? Content(*storage, u"/version.txt") : std::string();
    }

    static constexpr const char16_t* Path = u"components/heuristic";

    // The log is declared before the receivers because they take a reference to it when they are
    // constructed.
    std::vector<std::string> m_log;
    LoggingEvents m_first{"first", m_log};
    LoggingEvents m_second{"second", m_log};
    LoggingEvents m_elsewhere{"elsewhere", m_log};
    // Factory and subscription must be given this same object. With one each, an update would
    // never show in CurrentVersion.
    std::shared_ptr<wz::host::StorageContents> m_contents = std::make_shared<wz::host::StorageContents>(Root());
    objptr_t<storage::IDataStorageFactory> m_factory = wz::host::CreateDataStorageFactory(m_contents);
    // Declared last and so destroyed first, it lets go of receivers that are still subscribed
    // while they still exist.
    objptr_t<wz::host::DataStorageSubscription> m_subscription = wz::host::CreateDataStorageSubscription(m_contents);
};

TEST_F(HostStorageSubscription, AnUpdateIsVerifiedByAllThenCommittedToAll)
{
    ASSERT_EQ(m_subscription->Subscribe(Path, &m_first), oxa::result::Ok);
    ASSERT_EQ(m_subscription->Subscribe(Path, &m_second), oxa::result::Ok);
    // This receiver subscribes to another path and must not appear in the log.
    ASSERT_EQ(m_subscription->Subscribe(u"components/other", &m_elsewhere), oxa::result::Ok);

    EXPECT_EQ(m_subscription->Update(Path, m_folder / "new"), oxa::result::Ok);

    // All verifications come before the first commit, so no receiver hears of a commit that a
    // later one could still refuse. Within each phase the order is that of subscribing.
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"first verify 2", "second verify 2", "first commit 2", "second commit 2"}));
    EXPECT_EQ(CurrentVersion(), "2");
}

TEST_F(HostStorageSubscription, AFailedVerificationKeepsTheOldContentAndCommitsNothing)
{
    m_subscription->Subscribe(Path, &m_first);
    m_subscription->Subscribe(Path, &m_second);
    m_first.verifyResult = oxa::result::InvalidResult;

    EXPECT_EQ(m_subscription->Update(Path, m_folder / "new"), oxa::result::InvalidResult);

    // The first refusal ends the update: the second receiver is not even asked, and nobody is told
    // of a commit.
    EXPECT_EQ(m_log, std::vector<std::string>{"first verify 2"});
    EXPECT_EQ(CurrentVersion(), "1");
    // The first receiver still answers InvalidResult, so getting PathNotFound shows that the
    // missing folder is noticed before any receiver is asked.
    EXPECT_EQ(m_subscription->Update(Path, m_folder / "missing"), oxa::result::PathNotFound);
    EXPECT_EQ(CurrentVersion(), "1");
}

TEST_F(HostStorageSubscription, AFailedCommitIsReportedAfterAllWereTold)
{
    m_subscription->Subscribe(Path, &m_first);
    m_subscription->Subscribe(Path, &m_second);
    m_first.commitResult = oxa::result::InvalidState;

    // The first receiver's failure becomes the result, but the second is still told, and the new
    // content stays: a failed commit does not bring back version 1.
    EXPECT_EQ(m_subscription->Update(Path, m_folder / "new"), oxa::result::InvalidState);

    EXPECT_EQ(m_log.back(), "second commit 2");
    EXPECT_EQ(CurrentVersion(), "2");
}

TEST_F(HostStorageSubscription, ReceiversMayUnsubscribeDuringAnEvent)
{
    m_subscription->Subscribe(Path, &m_first);
    m_subscription->Subscribe(Path, &m_second);
    // The receiver calls back into the subscription while Update is still running, so the update
    // must work on its own copy of the list. Removing entries from the list being walked would
    // skip the second receiver or upset the loop.
    m_first.duringVerify = [&] {
        EXPECT_EQ(m_subscription->Unsubscribe(Path, &m_second), oxa::result::Ok);
        EXPECT_EQ(m_subscription->Unsubscribe(Path, &m_first), oxa::result::Ok);
    };

    EXPECT_EQ(m_subscription->Update(Path, m_folder / "new"), oxa::result::Ok);
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"first verify 2", "second verify 2", "first commit 2", "second commit 2"}))
        << "the update works on the receivers it began with";
    // The update held its own references to the receivers while it ran. Zero afterwards shows that
    // those and the subscription's are both gone.
    EXPECT_EQ(m_first.References(), 0);
    EXPECT_EQ(m_second.References(), 0);

    m_log.clear();
    // With no receivers left there is nobody to refuse, and the content is replaced all the same.
    EXPECT_EQ(m_subscription->Update(Path, m_folder / "newer"), oxa::result::Ok);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(CurrentVersion(), "3");
}

TEST_F(HostStorageSubscription, RefusesWhatItCannotKeep)
{
    EXPECT_EQ(m_subscription->Subscribe(Path, nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(m_subscription->Unsubscribe(Path, &m_first), oxa::result::NotFound);
    m_subscription->Subscribe(Path, &m_first);
    // A subscription is found by path and receiver together. The wrong path removes nothing, so
    // the count of 1 below still stands until the matching call.
    EXPECT_EQ(m_subscription->Unsubscribe(u"components/other", &m_first), oxa::result::NotFound);
    EXPECT_EQ(m_first.References(), 1);
    EXPECT_EQ(m_subscription->Unsubscribe(Path, &m_first), oxa::result::Ok);
    EXPECT_EQ(m_first.References(), 0);
}

} // namespace
