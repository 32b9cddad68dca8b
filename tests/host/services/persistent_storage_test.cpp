#include "host/persistent_storage.h"
#include "oxa/io.h"
#include "oxa/objptr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using oxa::IIO;
using storage::IPersistentStorage;
using wz::host::CreatePersistentStorage;

void Write(IIO& blob, const std::string& bytes)
{
    std::uint32_t done = 0;
    ASSERT_EQ(blob.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done), oxa::result::Ok);
    ASSERT_EQ(done, bytes.size());
}

// What the blob holds from its position on.
std::string Rest(IIO& blob)
{
    std::string bytes(256, '\0');
    std::uint32_t done = 0;
    EXPECT_EQ(blob.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done), oxa::result::Ok);
    bytes.resize(done);
    return bytes;
}

oxa::objptr_t<IIO> Create(IPersistentStorage& storage, const char* key)
{
    oxa::objptr_t<IIO> blob;
    EXPECT_EQ(storage.CreateBlob(oxa::string8_t(key), blob.Receive()), oxa::result::Ok);
    return blob;
}

oxa::objptr_t<IIO> Open(IPersistentStorage& storage, const char* key)
{
    oxa::objptr_t<IIO> blob;
    EXPECT_EQ(storage.OpenBlob(oxa::string8_t(key), blob.Receive()), oxa::result::Ok);
    return blob;
}

std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

bool Holds(IPersistentStorage& storage, const char* key)
{
    oxa::objptr_t<IIO> blob;
    const oxa::result_t opened = storage.OpenBlob(oxa::string8_t(key), blob.Receive());
    EXPECT_TRUE(opened == oxa::result::Ok || opened == oxa::result::NotFound) << opened;
    return opened == oxa::result::Ok;
}

TEST(PersistentStorage, OpensTheBlobThatWasCommittedFromItsStart)
{
    const auto storage = CreatePersistentStorage();
    Write(*Create(*storage, "counters"), "0123");
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);

    const oxa::objptr_t<IIO> blob = Open(*storage, "counters");
    ASSERT_TRUE(blob);
    EXPECT_EQ(Rest(*blob), "0123");
    EXPECT_EQ(Rest(*Open(*storage, "counters")), "0123") << "every open starts at position 0";
}

TEST(PersistentStorage, ChangesAreSeenByNoOpeningBeforeTheCommit)
{
    const auto storage = CreatePersistentStorage();
    const oxa::objptr_t<IIO> created = Create(*storage, "counters");
    Write(*created, "first");
    EXPECT_FALSE(Holds(*storage, "counters")) << "created, not committed";
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);

    Write(*Open(*storage, "counters"), "SECOND");
    EXPECT_EQ(Rest(*Open(*storage, "counters")), "first") << "written, not committed";
    ASSERT_EQ(storage->RemoveBlob(oxa::string8_t("counters")), oxa::result::Ok);
    EXPECT_EQ(Rest(*Open(*storage, "counters")), "first") << "removed, not committed";
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_FALSE(Holds(*storage, "counters"));

    Write(*created, "after its commit");
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_FALSE(Holds(*storage, "counters")) << "a blob from before a commit changes nothing after it";
}

struct Changes
{
    const char* name;
    void (*make)(IPersistentStorage& storage);
    // Null: no blob.
    const char* committed;
};

class PersistentStorageChanges : public ::testing::TestWithParam<Changes>
{};

TEST_P(PersistentStorageChanges, AreCarriedOutInTheirOrderAtTheCommit)
{
    const auto storage = CreatePersistentStorage();
    Write(*Create(*storage, "key"), "old");
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);

    GetParam().make(*storage);
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);

    if (GetParam().committed == nullptr) {
        EXPECT_FALSE(Holds(*storage, "key"));
    } else {
        EXPECT_EQ(Rest(*Open(*storage, "key")), GetParam().committed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PersistentStorageChanges,
    ::testing::Values(Changes{"CreatedAgainIsEmpty", [](IPersistentStorage& storage) { Create(storage, "key"); }, ""},
                      Changes{"RemovedThenCreated",
                              [](IPersistentStorage& storage) {
                                  ASSERT_EQ(storage.RemoveBlob(oxa::string8_t("key")), oxa::result::Ok);
                                  Write(*Create(storage, "key"), "new");
                              },
                              "new"},
                      Changes{"CreatedThenRemoved",
                              [](IPersistentStorage& storage) {
                                  Write(*Create(storage, "key"), "new");
                                  ASSERT_EQ(storage.RemoveBlob(oxa::string8_t("key")), oxa::result::Ok);
                              },
                              nullptr},
                      Changes{"WrittenThenReadByANewOpening",
                              [](IPersistentStorage& storage) {
                                  Write(*Create(storage, "key"), "new");
                                  EXPECT_EQ(Rest(*Open(storage, "key")), "old");
                              },
                              "new"},
                      Changes{"TheLaterOfTwoCreations",
                              [](IPersistentStorage& storage) {
                                  const oxa::objptr_t<IIO> first = Create(storage, "key");
                                  Write(*Create(storage, "key"), "second");
                                  Write(*first, "first");
                              },
                              "second"},
                      Changes{"OpenedAndWritten",
                              [](IPersistentStorage& storage) {
                                  const oxa::objptr_t<IIO> blob = Open(storage, "key");
                                  ASSERT_EQ(blob->Seek(IIO::FromEnd, 0, nullptr), oxa::result::Ok);
                                  Write(*blob, "er");
                              },
                              "older"}),
    [](const ::testing::TestParamInfo<Changes>& test) { return test.param.name; });

TEST(PersistentStorage, MissingBlobsAreNotFound)
{
    const auto storage = CreatePersistentStorage();
    IIO* untouched = nullptr;
    EXPECT_EQ(storage->OpenBlob(oxa::string8_t("none"), &untouched), oxa::result::NotFound);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(storage->RemoveBlob(oxa::string8_t("none")), oxa::result::NotFound);

    Create(*storage, "once");
    EXPECT_EQ(storage->RemoveBlob(oxa::string8_t("once")), oxa::result::Ok);
    EXPECT_EQ(storage->OpenBlob(oxa::string8_t("once"), &untouched), oxa::result::NotFound);
    EXPECT_EQ(storage->RemoveBlob(oxa::string8_t("once")), oxa::result::NotFound);
}

class FolderStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::path(::testing::TempDir()) / (std::string("persistent_storage_") + test->name());
        fs::remove_all(m_folder);
    }

    void TearDown() override
    {
        fs::remove_all(m_folder);
    }

    fs::path m_folder;
};

TEST_F(FolderStorage, CommittedBlobsOutliveTheStorageAndUncommittedOnesDoNot)
{
    {
        const auto storage = CreatePersistentStorage(m_folder);
        Write(*Create(*storage, "wz_anti_malware_statistics"), std::string("\x01\x00\x02", 3));
        ASSERT_EQ(storage->Commit(), oxa::result::Ok);
        Write(*Create(*storage, "later"), "not committed");
        Write(*Open(*storage, "wz_anti_malware_statistics"), "changed after the commit");
    }
    const auto reopened = CreatePersistentStorage(m_folder);
    EXPECT_EQ(Rest(*Open(*reopened, "wz_anti_malware_statistics")), std::string("\x01\x00\x02", 3));
    IIO* untouched = nullptr;
    EXPECT_EQ(reopened->OpenBlob(oxa::string8_t("later"), &untouched), oxa::result::NotFound);
    EXPECT_EQ(FilesIn(m_folder), std::set<std::string>{"wz_anti_malware_statistics.blob"});
}

TEST_F(FolderStorage, ANewStorageOverTheFolderSeesOnlyWhatWasCommitted)
{
    const auto storage = CreatePersistentStorage(m_folder);
    Write(*Create(*storage, "counters"), "0123");
    EXPECT_FALSE(Holds(*CreatePersistentStorage(m_folder), "counters"));

    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    Write(*Open(*storage, "counters"), "4567");
    EXPECT_EQ(Rest(*Open(*CreatePersistentStorage(m_folder), "counters")), "0123");
}

TEST_F(FolderStorage, EachCommitWritesWhatChanged)
{
    {
        const auto storage = CreatePersistentStorage(m_folder);
        Write(*Create(*storage, "counters"), "first");
        ASSERT_EQ(storage->Commit(), oxa::result::Ok);
        const oxa::objptr_t<IIO> blob = Open(*storage, "counters");
        Write(*blob, "FIRST");
        ASSERT_EQ(storage->Commit(), oxa::result::Ok);
        EXPECT_EQ(Rest(*blob), "") << "committing leaves the blob where it was";
    }
    EXPECT_EQ(Rest(*Open(*CreatePersistentStorage(m_folder), "counters")), "FIRST");
}

TEST_F(FolderStorage, ACommittedRemovalRemovesTheFile)
{
    const auto storage = CreatePersistentStorage(m_folder);
    Write(*Create(*storage, "a"), "1");
    Write(*Create(*storage, "b"), "2");
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    ASSERT_EQ(storage->RemoveBlob(oxa::string8_t("a")), oxa::result::Ok);
    EXPECT_EQ(FilesIn(m_folder), (std::set<std::string>{"a.blob", "b.blob"})) << "not before the commit";
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(FilesIn(m_folder), std::set<std::string>{"b.blob"});
}

TEST_F(FolderStorage, KeysNeverLeaveTheFolder)
{
    const char* keys[] = {"../escape", "/absolute", "dot.ted", "", "sp ace%"};
    {
        const auto storage = CreatePersistentStorage(m_folder);
        for (const char* key : keys) {
            Write(*Create(*storage, key), std::string("content of ") + key);
        }
        ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    }
    EXPECT_EQ(FilesIn(m_folder), (std::set<std::string>{"%2E%2E%2Fescape.blob", "%2Fabsolute.blob", "dot%2Eted.blob",
                                                        ".blob", "sp%20ace%25.blob"}));
    EXPECT_FALSE(fs::exists(m_folder.parent_path() / "escape.blob"));
    const auto reopened = CreatePersistentStorage(m_folder);
    for (const char* key : keys) {
        EXPECT_EQ(Rest(*Open(*reopened, key)), std::string("content of ") + key);
    }
}

TEST_F(FolderStorage, FilesThatNoBlobWasWrittenToAreLeftAlone)
{
    fs::create_directories(m_folder);
    for (const char* name : {"notes.txt", "%zz.blob", "%41.blob", "bad%2.blob"}) {
        std::ofstream(m_folder / name) << "foreign";
    }
    const auto storage = CreatePersistentStorage(m_folder);
    for (const char* key : {"notes", "A", "%zz", "bad%2"}) {
        IIO* untouched = nullptr;
        EXPECT_EQ(storage->OpenBlob(oxa::string8_t(key), &untouched), oxa::result::NotFound) << key;
    }
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(FilesIn(m_folder).size(), 4U);
}

TEST_F(FolderStorage, ACommitThatCannotWriteFailsAndCanBeRetried)
{
    std::ofstream(m_folder) << "a file where the folder should be";
    const auto storage = CreatePersistentStorage(m_folder);
    Write(*Create(*storage, "key"), "value");
    EXPECT_EQ(storage->Commit(), oxa::result::UnspecifiedPlatformError);

    fs::remove(m_folder);
    EXPECT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(Rest(*Open(*CreatePersistentStorage(m_folder), "key")), "value");
}

} // namespace
