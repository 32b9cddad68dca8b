/*
 * Exercises the persistent storage in memory and over a folder: blobs found by key, values found
 * by name, and failures injected into chosen calls. One rule runs through the tests: changes wait
 * until Commit() and are carried out there in their order, while openings and readings see what
 * the last commit left. Small helpers create, open, write and read, and NumberReading pairs a
 * result code with the variable it left, so one comparison covers both. The folder tests check
 * what lasts by building another storage over the same folder and by listing its files.
 */
#include "host/persistent_storage.h"
#include "oxa/io.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/variant.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using oxa::IIO;
using oxa::detail::VariantValue;
using storage::IPersistentStorage;
using wz::host::CreateControlledPersistentStorage;
using wz::host::CreatePersistentStorage;
using wz::host::StorageCall;
namespace tag = oxa::detail::variant_tag;

// Writes at the blob's current position and moves it on. ASSERT needs a function without a result,
// and a failure leaves this helper only, not the test that called it.
void Write(IIO& blob, const std::string& bytes)
{
    std::uint32_t done = 0;
    ASSERT_EQ(blob.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done), oxa::result::Ok);
    ASSERT_EQ(done, bytes.size());
}

// What the blob holds from its position on.
std::string Rest(IIO& blob)
{
    // One read of up to 256 bytes, so contents used with this helper must not be longer. At the
    // end of the blob the read still answers Ok with 0 bytes, which gives an empty string. The
    // position moves, so a second call on the same blob continues where the first ended.
    std::string bytes(256, '\0');
    std::uint32_t done = 0;
    EXPECT_EQ(blob.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done), oxa::result::Ok);
    bytes.resize(done);
    return bytes;
}

// The result may be dropped: the creation is already noted in the storage. In Write(*Create(...),
// ...) the temporary pointer lives until the whole statement ends.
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

// A set, because a directory is listed in no particular order.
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
    // Any code besides these two is reported instead of passing for a missing blob.
    EXPECT_TRUE(opened == oxa::result::Ok || opened == oxa::result::NotFound) << opened;
    return opened == oxa::result::Ok;
}

void WriteNumber(IPersistentStorage& storage, const char* name, std::int32_t number)
{
    const VariantValue cell = VariantValue::Int32(number);
    ASSERT_EQ(storage.WriteValue(name, &cell), oxa::result::Ok);
}

// What a by-reference reading of a number answered, and what its variable, 0 before, holds after.
struct NumberReading
{
    oxa::result_t code = oxa::result::Ok;
    std::int32_t number = 0;

    // Compares code and number together, so a test of a refused reading also checks that the
    // variable was left alone.
    bool operator==(const NumberReading&) const = default;
    friend void PrintTo(const NumberReading& reading, std::ostream* out)
    {
        *out << "{code " << std::hex << reading.code << std::dec << ", number " << reading.number << "}";
    }
};

NumberReading Stored(std::int32_t number)
{
    return {oxa::result::Ok, number};
}

NumberReading Refused(oxa::result_t code)
{
    // The 0 is the variable's value before the call: a refusal that wrote something into it would
    // not compare equal.
    return {code, 0};
}

NumberReading ReadNumber(IPersistentStorage& storage, const char* name)
{
    NumberReading reading;
    // The cell points at the result's own number, so ReadValue stores the value there directly and
    // no copying step is needed.
    VariantValue cell = VariantValue::Int32Reference(&reading.number);
    reading.code = storage.ReadValue(name, &cell);
    return reading;
}

TEST(PersistentStorage, OpensTheBlobThatWasCommittedFromItsStart)
{
    const auto storage = CreatePersistentStorage();
    Write(*Create(*storage, "counters"), "0123");
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);

    const oxa::objptr_t<IIO> blob = Open(*storage, "counters");
    ASSERT_TRUE(blob);
    EXPECT_EQ(Rest(*blob), "0123");
    // The first opening has been read to its end; a new one has its own position and is not
    // affected.
    EXPECT_EQ(Rest(*Open(*storage, "counters")), "0123") << "every open starts at position 0";
}

// Follows one key through three commits. The opening that wrote "SECOND" is not seen by the next
// one, and neither is the pending removal. The second commit then carries out the write and the
// removal in that order, which leaves no blob.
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

    // This blob dates from before both commits, and its key has since been removed. Writing to it
    // must not bring the key back.
    Write(*created, "after its commit");
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_FALSE(Holds(*storage, "counters")) << "a blob from before a commit changes nothing after it";
}

struct Changes
{
    const char* name;
    // Makes the changes without committing; the test body does that, so all cases share the same
    // start and end.
    void (*make)(IPersistentStorage& storage);
    // Null: no blob.
    const char* committed;
};

class PersistentStorageChanges : public ::testing::TestWithParam<Changes>
{};

TEST_P(PersistentStorageChanges, AreCarriedOutInTheirOrderAtTheCommit)
{
    const auto storage = CreatePersistentStorage();
    // Every case starts from a committed "old", so its changes meet an existing blob.
    Write(*Create(*storage, "key"), "old");
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);

    GetParam().make(*storage);
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);

    // Null and "" are different outcomes: null means that the key is gone, "" that the blob is
    // there and empty.
    if (GetParam().committed == nullptr) {
        EXPECT_FALSE(Holds(*storage, "key"));
    } else {
        EXPECT_EQ(Rest(*Open(*storage, "key")), GetParam().committed);
    }
}

// Creating a key that exists starts it over, so "old" is gone even if nothing is written. With
// removal and creation both pending, the later one decides, and therefore the two mirrored cases
// end in "new" and in no blob.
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
                                  // The new content is still pending, so a new opening reads the
                                  // committed one; the test then sees "new" after its commit.
                                  EXPECT_EQ(Rest(*Open(storage, "key")), "old");
                              },
                              "new"},
                      Changes{"TheLaterOfTwoCreations",
                              [](IPersistentStorage& storage) {
                                  // Written after the second blob, yet without effect: what counts
                                  // is which creation came later, not which write did.
                                  const oxa::objptr_t<IIO> first = Create(storage, "key");
                                  Write(*Create(storage, "key"), "second");
                                  Write(*first, "first");
                              },
                              "second"},
                      Changes{"OpenedAndWritten",
                              [](IPersistentStorage& storage) {
                                  const oxa::objptr_t<IIO> blob = Open(storage, "key");
                                  // An opened blob starts at position 0, where the write would go
                                  // over the first letters. From the end, "old" and "er" give
                                  // "older".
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
    // A key that is neither committed nor newly created cannot be removed, and this is told at
    // once, not at the commit.
    EXPECT_EQ(storage->RemoveBlob(oxa::string8_t("none")), oxa::result::NotFound);

    // Removal takes pending changes into account, opening does not. The uncommitted blob can be
    // removed once, and a second removal finds nothing, while OpenBlob answers NotFound as it
    // would have before the removal.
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
        // Named after the running test, so tests of this fixture do not share a folder.
        m_folder = fs::path(::testing::TempDir()) / (std::string("persistent_storage_") + test->name());
        // Clears what an interrupted run may have left. The folder is not created here: the
        // storage has to do that itself, and one test puts a file in its place.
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
        // The length is given because the content has a zero in the middle, where a C string would
        // end; all 3 bytes must come back.
        Write(*Create(*storage, "wz_anti_malware_statistics"), std::string("\x01\x00\x02", 3));
        ASSERT_EQ(storage->Commit(), oxa::result::Ok);
        Write(*Create(*storage, "later"), "not committed");
        // Neither this write nor the new key reaches the folder, since the storage is destroyed at
        // the end of the block without another commit.
        Write(*Open(*storage, "wz_anti_malware_statistics"), "changed after the commit");
    }
    const auto reopened = CreatePersistentStorage(m_folder);
    EXPECT_EQ(Rest(*Open(*reopened, "wz_anti_malware_statistics")), std::string("\x01\x00\x02", 3));
    IIO* untouched = nullptr;
    EXPECT_EQ(reopened->OpenBlob(oxa::string8_t("later"), &untouched), oxa::result::NotFound);
    // The exact set also rules out a file for the uncommitted key and any extra file left over
    // from committing.
    EXPECT_EQ(FilesIn(m_folder), std::set<std::string>{"wz_anti_malware_statistics.blob"});
}

TEST_F(FolderStorage, ANewStorageOverTheFolderSeesOnlyWhatWasCommitted)
{
    const auto storage = CreatePersistentStorage(m_folder);
    Write(*Create(*storage, "counters"), "0123");
    // The first storage is still alive with its change pending; a second one over the same folder
    // sees only what is on file.
    EXPECT_FALSE(Holds(*CreatePersistentStorage(m_folder), "counters"));

    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    Write(*Open(*storage, "counters"), "4567");
    // "4567" waits in the first storage, so the new one still finds "0123".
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
        // After writing five bytes the position is 5, the end of the blob. Had the commit moved it
        // back to the start, this would read "FIRST".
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
    // The removal is only noted so far; its file must stay until the commit, so that dropping the
    // storage now would lose nothing.
    EXPECT_EQ(FilesIn(m_folder), (std::set<std::string>{"a.blob", "b.blob"})) << "not before the commit";
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(FilesIn(m_folder), std::set<std::string>{"b.blob"});
}

TEST_F(FolderStorage, KeysNeverLeaveTheFolder)
{
    // Each key holds something a file name cannot simply take over. In the names below, the dot
    // becomes %2E, the slash %2F, the space %20 and the percent sign %25, so "../escape" turns
    // into "%2E%2E%2Fescape.blob". Escaping the percent sign itself keeps the names reversible,
    // and the empty key gives just ".blob".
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
    // This is where "../escape" would end up if the key were used as a path.
    EXPECT_FALSE(fs::exists(m_folder.parent_path() / "escape.blob"));
    const auto reopened = CreatePersistentStorage(m_folder);
    for (const char* key : keys) {
        // The new storage has only the file names to go by, so finding each key shows that the
        // names are turned back into the same keys.
        EXPECT_EQ(Rest(*Open(*reopened, key)), std::string("content of ") + key);
    }
}

TEST_F(FolderStorage, FilesThatNoBlobWasWrittenToAreLeftAlone)
{
    fs::create_directories(m_folder);
    // None of these is a name the storage would write. "notes.txt" has another ending, "%zz" is no
    // hexadecimal escape, and "bad%2" breaks off inside one. "%41" would decode to "A", but a
    // letter is not escaped, so that key belongs to "A.blob".
    for (const char* name : {"notes.txt", "%zz.blob", "%41.blob", "bad%2.blob"}) {
        std::ofstream(m_folder / name) << "foreign";
    }
    const auto storage = CreatePersistentStorage(m_folder);
    for (const char* key : {"notes", "A", "%zz", "bad%2"}) {
        IIO* untouched = nullptr;
        EXPECT_EQ(storage->OpenBlob(oxa::string8_t(key), &untouched), oxa::result::NotFound) << key;
    }
    // A commit with nothing to do must not tidy up the folder; all four foreign files are still
    // there afterwards.
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(FilesIn(m_folder).size(), 4U);
}

TEST_F(FolderStorage, ACommitThatCannotWriteFailsAndCanBeRetried)
{
    // A regular file at the folder's path keeps the folder from being made. Building the storage
    // still works, and the trouble shows at the commit.
    std::ofstream(m_folder) << "a file where the folder should be";
    const auto storage = CreatePersistentStorage(m_folder);
    Write(*Create(*storage, "key"), "value");
    EXPECT_EQ(storage->Commit(), oxa::result::UnspecifiedPlatformError);

    fs::remove(m_folder);
    // Nothing is written again in between: the failed commit must have kept its pending change,
    // and this one carries it out.
    EXPECT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(Rest(*Open(*CreatePersistentStorage(m_folder), "key")), "value");
}

TEST(PersistentStorageValues, AreReadAsTheLastCommitLeftThem)
{
    const auto storage = CreatePersistentStorage();
    WriteNumber(*storage, "LocalTimeZoneBias", -180);
    EXPECT_EQ(ReadNumber(*storage, "LocalTimeZoneBias"), Refused(oxa::result::NotFound)) << "written, not committed";
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(ReadNumber(*storage, "LocalTimeZoneBias"), Stored(-180));

    // Two writes to one name before a commit: neither is visible until then, so the reading is
    // still -180, and afterwards the later 60 counts, not the 1.
    WriteNumber(*storage, "LocalTimeZoneBias", 1);
    WriteNumber(*storage, "LocalTimeZoneBias", 60);
    EXPECT_EQ(ReadNumber(*storage, "LocalTimeZoneBias"), Stored(-180));
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(ReadNumber(*storage, "LocalTimeZoneBias"), Stored(60)) << "the last value written";
}

TEST(PersistentStorageValues, AReadingByValueCopiesTheStoredCellWithItsTag)
{
    const auto storage = CreatePersistentStorage();
    std::int32_t number = 7;
    // Written through a reference, yet the stored cell below is a plain Int32 holding 7: the
    // storage keeps the number and not the address of the variable.
    const VariantValue byReference = VariantValue::Int32Reference(&number);
    ASSERT_EQ(storage->WriteValue("number", &byReference), oxa::result::Ok);
    const VariantValue text = VariantValue::String16(oxa::string16_t(u"node text"));
    ASSERT_EQ(storage->WriteValue("text", &text), oxa::result::Ok);
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);

    // Starts as a text, so the checks show that a reading by value replaces the tag along with the
    // content. The next reading does it the other way round.
    VariantValue read = VariantValue::String16(oxa::string16_t(u"replaced"));
    ASSERT_EQ(storage->ReadValue("number", &read), oxa::result::Ok);
    EXPECT_EQ(read.Tag(), tag::Int32);
    EXPECT_EQ(read.AsInt32(), 7);

    read = VariantValue::Int32(0);
    ASSERT_EQ(storage->ReadValue("text", &read), oxa::result::Ok);
    EXPECT_EQ(read.Tag(), tag::String16);
    EXPECT_EQ(read.AsString16().view(), u"node text");

    oxa::string16_t variable;
    // A cell that refers to a variable of the stored type has that variable filled instead of
    // being replaced itself.
    VariantValue textReference = VariantValue::String16Reference(&variable);
    ASSERT_EQ(storage->ReadValue("text", &textReference), oxa::result::Ok);
    EXPECT_EQ(variable.view(), u"node text");
}

TEST(PersistentStorageValues, AReadingByReferenceOfAnotherTypeFailsAndLeavesTheVariable)
{
    const auto storage = CreatePersistentStorage();
    WriteNumber(*storage, "number", 5);
    const VariantValue text = VariantValue::String16(oxa::string16_t(u"five"));
    ASSERT_EQ(storage->WriteValue("text", &text), oxa::result::Ok);
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);

    // Nothing is converted in either direction: a text read into a number and a number read into a
    // text both answer NotMatched, with 0 and "kept" still in place.
    EXPECT_EQ(ReadNumber(*storage, "text"), Refused(oxa::result::NotMatched));
    oxa::string16_t variable(u"kept");
    VariantValue textReference = VariantValue::String16Reference(&variable);
    EXPECT_EQ(storage->ReadValue("number", &textReference), oxa::result::NotMatched);
    EXPECT_EQ(variable.view(), u"kept");
}

TEST(PersistentStorageValues, MissingOrRefusedValues)
{
    const auto storage = CreatePersistentStorage();
    VariantValue read = VariantValue::Int32(3);
    EXPECT_EQ(storage->ReadValue("none", &read), oxa::result::NotFound);
    // NotFound leaves a by-value cell alone as well.
    EXPECT_EQ(read.AsInt32(), 3);
    EXPECT_EQ(ReadNumber(*storage, "none"), Refused(oxa::result::NotFound));

    // A reference without a variable has no value to store, so it is an invalid argument, whereas
    // the byte cell below is a kind of value that the storage does not take.
    const VariantValue noVariable = VariantValue::Int32Reference(nullptr);
    EXPECT_EQ(storage->WriteValue("number", &noVariable), oxa::result::InvalidArgument);
    const VariantValue bytes = VariantValue::Bytes({});
    EXPECT_EQ(storage->WriteValue("bytes", &bytes), oxa::result::NotSupported);
    // The byte cell alone would give NotSupported, so InvalidArgument shows that the missing name
    // is noticed first.
    EXPECT_EQ(storage->WriteValue(nullptr, &bytes), oxa::result::InvalidArgument);
    EXPECT_EQ(storage->WriteValue("number", nullptr), oxa::result::InvalidArgument);
    // The commit comes before the readings because a write that had been accepted by mistake would
    // become visible only after it.
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(storage->ReadValue("number", &read), oxa::result::NotFound);
    EXPECT_EQ(storage->ReadValue("bytes", &read), oxa::result::NotFound);
}

TEST(PersistentStorage, GivesItsRootNodePathInTwoSteps)
{
    const auto storage = CreatePersistentStorage();
    std::uint32_t length = 0;
    // Without a buffer the call gives the length, 1 for "/", and does not count the closing zero.
    ASSERT_EQ(storage->GetNodePath(nullptr, &length), oxa::result::Ok);
    ASSERT_EQ(length, 1U);

    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    // Passing on the length as it is leaves no room for the zero and is refused; the caller has to
    // add 1 to it.
    std::uint32_t capacity = length;
    EXPECT_EQ(storage->GetNodePath(buffer, &capacity), oxa::result::InvalidArgument) << "no room for the zero";
    capacity = length + 1;
    ASSERT_EQ(storage->GetNodePath(buffer, &capacity), oxa::result::Ok);
    // On success the count is again the length without the zero, although two characters were
    // written.
    EXPECT_EQ(capacity, 1U);
    // The view is 2 long in order to include the zero, which is noticeable because the buffer was
    // filled with 'x'.
    EXPECT_EQ(std::u16string_view(buffer, 2), std::u16string_view(u"/\0", 2));
    EXPECT_EQ(storage->GetNodePath(buffer, nullptr), oxa::result::InvalidArgument);
}

TEST(PersistentStorage, GivesAPositionOnlyOnceItsOwnerSetsOne)
{
    const auto storage = CreateControlledPersistentStorage();
    oxa::objptr_t<storage::IXmlStoragePosition> position;
    // The position has an interface of its own, reached from the storage object; values set on the
    // storage below are seen through it.
    ASSERT_EQ(storage->QueryInterface(storage::IXmlStoragePosition::Iid, position.ReceiveObject()), oxa::result::Ok);
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    EXPECT_EQ(position->GetPosition(&row, &column), oxa::result::NotFound);

    storage->SetPosition(12, 3);
    ASSERT_EQ(position->GetPosition(&row, &column), oxa::result::Ok);
    EXPECT_EQ(row, 12U);
    EXPECT_EQ(column, 3U);
}

struct InjectedFailure
{
    const char* name;
    StorageCall call;
    // Makes the call named by the member above and returns its code. It runs twice in a test, once
    // refused and once not, so checks inside it have to hold for both.
    oxa::result_t (*make)(IPersistentStorage& storage);

    friend void PrintTo(const InjectedFailure& failure, std::ostream* out)
    {
        *out << failure.name;
    }
};

// The tests compare against exactly this code, so they see that the injected one is passed on
// unchanged.
constexpr auto Refusal = static_cast<oxa::result_t>(0x80010103U);

class PersistentStorageFailures : public ::testing::TestWithParam<InjectedFailure>
{};

// One value is committed as 1 and has 2 pending, so a call that did its work in spite of the
// failure would show. After the refusal the reading is still 1. The repeated call succeeds, and
// the last commit brings the 2.
TEST_P(PersistentStorageFailures, TheNextCallAnswersTheCodeAndDoesNothingElse)
{
    const auto storage = CreateControlledPersistentStorage();
    WriteNumber(*storage, "value", 1);
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    WriteNumber(*storage, "value", 2);

    storage->FailNext(GetParam().call, Refusal);
    EXPECT_EQ(GetParam().make(*storage), Refusal);
    // This is itself a ReadValue call, so it also shows that in the ReadValue case the failure was
    // used up by one call.
    EXPECT_EQ(ReadNumber(*storage, "value"), Stored(1)) << "nothing was committed";
    EXPECT_EQ(GetParam().make(*storage), oxa::result::Ok) << "only the next call fails";
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(ReadNumber(*storage, "value"), Stored(2)) << "the write before the failure stays";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PersistentStorageFailures,
    ::testing::Values(InjectedFailure{"GetNodePath", StorageCall::GetNodePath,
                                      [](IPersistentStorage& storage) {
                                          std::uint32_t length = 0;
                                          const oxa::result_t answered = storage.GetNodePath(nullptr, &length);
                                          // A refused call leaves the length at 0; otherwise it is
                                          // 1, for "/".
                                          EXPECT_EQ(length, oxa::Succeeded(answered) ? 1U : 0U);
                                          return answered;
                                      }},
                      InjectedFailure{"WriteValue", StorageCall::WriteValue,
                                      [](IPersistentStorage& storage) {
                                          // The same 2 as is already pending, so the final reading
                                          // is the same whichever call the case makes.
                                          const VariantValue cell = VariantValue::Int32(2);
                                          return storage.WriteValue("value", &cell);
                                      }},
                      InjectedFailure{"ReadValue", StorageCall::ReadValue,
                                      [](IPersistentStorage& storage) {
                                          const NumberReading reading = ReadNumber(storage, "value");
                                          // The pending 2 is not visible yet, so a reading that
                                          // succeeds gives the committed 1 and a refused one
                                          // leaves 0.
                                          EXPECT_EQ(reading,
                                                    oxa::Succeeded(reading.code) ? Stored(1) : Refused(Refusal));
                                          return reading.code;
                                      }},
                      InjectedFailure{"Commit", StorageCall::Commit,
                                      [](IPersistentStorage& storage) { return storage.Commit(); }}),
    [](const ::testing::TestParamInfo<InjectedFailure>& test) { return test.param.name; });

TEST(PersistentStorageInjection, AFailedWriteStoresNothing)
{
    const auto storage = CreateControlledPersistentStorage();
    storage->FailNext(StorageCall::WriteValue, oxa::result::UnspecifiedPlatformError);
    const VariantValue cell = VariantValue::Int32(3);
    EXPECT_EQ(storage->WriteValue("value", &cell), oxa::result::UnspecifiedPlatformError);
    // The commit succeeds with nothing to carry out; a write kept in spite of its failure code
    // would appear after it.
    ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    EXPECT_EQ(ReadNumber(*storage, "value"), Refused(oxa::result::NotFound));
}

TEST(PersistentStorageInjection, OnlyFailureCodesCanBeInjected)
{
    const auto storage = CreateControlledPersistentStorage();
    // False is a success code, so it is refused by an exception. The commit after it answers Ok,
    // which shows that the rejected request left nothing armed.
    EXPECT_THROW(storage->FailNext(StorageCall::Commit, oxa::result::False), std::invalid_argument);
    EXPECT_EQ(storage->Commit(), oxa::result::Ok);
}

TEST_F(FolderStorage, CommittedValuesOutliveTheStorageAndUncommittedOnesDoNot)
{
    {
        const auto storage = CreatePersistentStorage(m_folder);
        WriteNumber(*storage, "LocalTimeZoneBias", -180);
        // Letters above ASCII show that the text survives the way to the file and back unchanged.
        const VariantValue text = VariantValue::String16(oxa::string16_t(u"\u00e9t\u00e9"));
        ASSERT_EQ(storage->WriteValue("text", &text), oxa::result::Ok);
        // Another storage built while the write is pending finds no value, as with blobs.
        EXPECT_EQ(ReadNumber(*CreatePersistentStorage(m_folder), "LocalTimeZoneBias"), Refused(oxa::result::NotFound))
            << "not before the commit";
        ASSERT_EQ(storage->Commit(), oxa::result::Ok);
        WriteNumber(*storage, "LocalTimeZoneBias", 60);
        WriteNumber(*storage, "later", 1);
    }
    const auto reopened = CreatePersistentStorage(m_folder);
    EXPECT_EQ(ReadNumber(*reopened, "LocalTimeZoneBias"), Stored(-180));
    EXPECT_EQ(ReadNumber(*reopened, "later"), Refused(oxa::result::NotFound));
    VariantValue read;
    ASSERT_EQ(reopened->ReadValue("text", &read), oxa::result::Ok);
    EXPECT_EQ(read.AsString16().view(), u"\u00e9t\u00e9");
    // All values share this one file, whose ending is not that of a blob, so it is not taken for
    // one when the folder is opened again.
    EXPECT_EQ(FilesIn(m_folder), std::set<std::string>{"values.cells"}) << "the values are no blob";
}

TEST_F(FolderStorage, AMalformedValuesFileCannotBeRead)
{
    fs::create_directories(m_folder);
    // The length of 7 is given because the content has zeros. The literal is split since a, b and
    // c are hexadecimal digits and would otherwise be read as part of the escape before them.
    std::ofstream(m_folder / "values.cells", std::ios::binary) << std::string("\x05\x00\x00\x00"
                                                                              "abc",
                                                                              7);
    // The values are read while the storage is built, so the error appears there and not at the
    // first ReadValue.
    EXPECT_THROW(CreatePersistentStorage(m_folder), fs::filesystem_error);
}

} // namespace
