/*
 * Checks the helpers that join storage paths, match file names against a mask and open the
 * matching files of a folder. The two string functions run over tables of cases. The search runs
 * against real files in a temporary folder, served through a folder-backed storage, and its tests
 * share a fixture with that folder and a tracer. So they can compare the opened files, the summary
 * line in the trace and the codes of the exceptions.
 */
#include "host/core_services.h"
#include "host/folder_data_storage.h"
#include "internal/helpers/storage/data_storage_helper.h"
#include "internal/oxa/exception.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "storage_test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using wz::helpers::FindStorageFiles;
using wz::helpers::JoinStoragePath;
using wz::helpers::MatchFileMask;
using wz::helpers::StorageFiles;
using wz::host::TraceRecord;
using wz::tests::Narrow;

TEST(JoinStoragePath, PutsOneSeparatorBetweenFolderAndName)
{
    struct Case
    {
        const char16_t* folder;
        const char16_t* name;
        const char16_t* path;
    };
    // The slash goes in whenever there is a name, even below an empty folder, so "" and
    // "dps0001.txt" give "/dps0001.txt". It is left out when the folder already ends in one or
    // when the name is empty: "lists" and "" stay "lists".
    const Case cases[] = {
        {u"", u"dps0001.txt", u"/dps0001.txt"},
        {u"/", u"dps0001.txt", u"/dps0001.txt"},
        {u"lists", u"el0001.txt", u"lists/el0001.txt"},
        {u"lists/", u"el0001.txt", u"lists/el0001.txt"},
        {u"lists", u"", u"lists"},
        {u"", u"", u""},
    };
    for (const auto& [folder, name, path] : cases) {
        EXPECT_EQ(JoinStoragePath(folder, name), path) << Narrow(folder) << " + " << Narrow(name);
    }
}

class FileMaskMatching : public ::testing::TestWithParam<std::tuple<const char16_t*, const char16_t*, bool>>
{};

TEST_P(FileMaskMatching, DecidesAsTheTableSays)
{
    const auto& [mask, name, matches] = GetParam();
    EXPECT_EQ(MatchFileMask(mask, name), matches) << Narrow(mask) << " on " << Narrow(name);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, FileMaskMatching,
    ::testing::Values(
        std::make_tuple(u"el????.txt", u"el0001.txt", true), std::make_tuple(u"el????.txt", u"el2024.txt", true),
        std::make_tuple(u"el????.txt", u"EL0001.txt", false), std::make_tuple(u"el????.txt", u"el001.txt", false),
        std::make_tuple(u"el????.txt", u"el00001.txt", false), std::make_tuple(u"el????.txt", u"elabcd.txt", false),
        std::make_tuple(u"dps????.txt", u"dps000a.txt", false), std::make_tuple(u"dps????.txt", u"dps0001.TXT", false),
        // The units just outside the digits, and a digit that is not ASCII.
        std::make_tuple(u"??", u"/:", false), std::make_tuple(u"?", u"\uFF11", false),
        std::make_tuple(u"partners.txt", u"partners.txt", true), std::make_tuple(u"", u"", true)));

class FindStorageFilesTest : public ::testing::Test
{
protected:
    std::vector<TraceRecord> Traces() const
    {
        return m_host.tracer.Records();
    }

    wz::tests::TestFolder m_folder;
    wz::host::CoreServices m_host;
};

TEST_F(FindStorageFilesTest, OpensOnlyTheNamesThatMatchTheMask)
{
    // Only the first name has four digits and lower-case letters. The trace still counts 3 items,
    // since it gives the size of the listing and not just the matches.
    m_folder.Write("dps0001.txt", "example.com\n");
    m_folder.Write("dps001.txt", "short\n");
    m_folder.Write("DPS0002.txt", "upper\n");
    const auto storage = wz::host::CreateFolderDataStorage(m_folder.Path());

    StorageFiles files;
    FindStorageFiles(&m_host.tracer, storage.Get(), u"", u"dps????.txt", files);

    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(wz::tests::ReadRest(*files[0]), "example.com\n");
    EXPECT_EQ(Traces(), (std::vector<TraceRecord>{
                            {oxa::trace_level::Info, "found 1 matched files with dps????.txt mask from 3 items"}}));
}

TEST_F(FindStorageFilesTest, OpensTheItemsOfAFolderInTheStoragesOrder)
{
    // Written in reverse, so the expected order of the result cannot come from the order of
    // creation.
    m_folder.Write("lists/el0002.txt", "second");
    m_folder.Write("lists/el0001.txt", "first");
    m_folder.Write("lists/readme.txt", "not a list");
    m_folder.Write("el0003.txt", "not in the folder");
    const auto storage = wz::host::CreateFolderDataStorage(m_folder.Path());

    StorageFiles files;
    // No tracer is given here; the search has to work without one.
    FindStorageFiles(nullptr, storage.Get(), u"lists", u"el????.txt", files);

    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(wz::tests::ReadRest(*files[0]), "first");
    EXPECT_EQ(wz::tests::ReadRest(*files[1]), "second");
}

TEST_F(FindStorageFilesTest, AnEmptyFolderGivesNoFiles)
{
    fs::create_directories(m_folder.Path() / "empty");
    const auto storage = wz::host::CreateFolderDataStorage(m_folder.Path() / "empty");
    // Starts with one entry, because an empty list could not tell a search that clears it from one
    // that adds nothing.
    StorageFiles files(1);

    FindStorageFiles(&m_host.tracer, storage.Get(), u"", u"dps????.txt", files);

    EXPECT_TRUE(files.empty()) << "the list is cleared first";
    EXPECT_EQ(Traces(), (std::vector<TraceRecord>{
                            {oxa::trace_level::Info, "found 0 matched files with dps????.txt mask from 0 items"}}));
}

TEST_F(FindStorageFilesTest, AFailingListingOrOpenThrowsItsCode)
{
    // This item comes before the one that cannot be opened, so one file is already in the list
    // when the search throws.
    m_folder.Write("dps0001.txt", "first");
    // A folder with a matching name cannot be opened as a file.
    fs::create_directories(m_folder.Path() / "dps0002.txt");
    const auto storage = wz::host::CreateFolderDataStorage(m_folder.Path());
    StorageFiles files;

    try {
        FindStorageFiles(&m_host.tracer, storage.Get(), u"", u"dps????.txt", files);
        ADD_FAILURE() << "the folder was opened";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::AccessDenied);
    }
    ASSERT_EQ(files.size(), 1U) << "what was opened before stays";
    EXPECT_EQ(wz::tests::ReadRest(*files[0]), "first");

    try {
        FindStorageFiles(&m_host.tracer, storage.Get(), u"missing", u"dps????.txt", files);
        ADD_FAILURE() << "a missing folder was listed";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::PathNotFound);
    }
    // Both searches threw before their summary line, so the trace stays empty.
    EXPECT_TRUE(Traces().empty());
    // A null storage is a broken precondition and gives CheckFailedException, while the failures
    // above carry a result code.
    EXPECT_THROW(FindStorageFiles(&m_host.tracer, nullptr, u"", u"dps????.txt", files), oxa::CheckFailedException);
}

} // namespace
