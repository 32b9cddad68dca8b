#include "internal/platform/file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using oxa::platform::ReadOnlyFile;
using Origin = ReadOnlyFile::Origin;
namespace result = oxa::result;

constexpr std::string_view Content = "0123456789";

class ReadOnlyFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::path(testing::TempDir()) / (std::string("read_only_file_") + test->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // A name beyond the Basic Multilingual Plane tests that surrogate pairs reach the system whole.
        m_file = m_folder / std::filesystem::path(u8"d\u00e4ta-\U0001F600.txt");
        std::ofstream(m_file, std::ios::binary) << Content;
    }

    void TearDown() override
    {
        std::filesystem::permissions(m_file, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(m_folder);
    }

    ReadOnlyFile OpenFile()
    {
        ReadOnlyFile file;
        EXPECT_EQ(ReadOnlyFile::Open(m_file.u16string(), file), result::Ok);
        return file;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

TEST_F(ReadOnlyFileTest, ReadsSeeksAndSizesTheFile)
{
    auto file = OpenFile();
    std::uint64_t size = 0;
    EXPECT_EQ(file.Size(size), result::Ok);
    EXPECT_EQ(size, Content.size());

    std::array<char, 16> buffer{};
    std::uint32_t done = 0;
    ASSERT_EQ(file.Read(buffer.data(), 4, done), result::Ok);
    EXPECT_EQ(std::string_view(buffer.data(), done), "0123");

    std::uint64_t position = 0;
    EXPECT_EQ(file.Seek(Origin::Current, 2, position), result::Ok);
    EXPECT_EQ(position, 6U);
    ASSERT_EQ(file.Read(buffer.data(), buffer.size(), done), result::Ok);
    EXPECT_EQ(std::string_view(buffer.data(), done), "6789");
    ASSERT_EQ(file.Read(buffer.data(), buffer.size(), done), result::Ok);
    EXPECT_EQ(done, 0U) << "the end reads as nothing, not as a failure";

    EXPECT_EQ(file.Seek(Origin::End, -3, position), result::Ok);
    EXPECT_EQ(position, 7U);
    EXPECT_EQ(file.Seek(Origin::Begin, 1, position), result::Ok);
    ASSERT_EQ(file.Read(buffer.data(), 1, done), result::Ok);
    EXPECT_EQ(std::string_view(buffer.data(), done), "1");
}

TEST_F(ReadOnlyFileTest, RefusesToChangeTheFile)
{
    auto file = OpenFile();
    std::uint32_t done = 1;
    EXPECT_EQ(file.Write("x", 1, done), result::AccessDenied);
    EXPECT_EQ(done, 0U);

    EXPECT_EQ(file.Truncate(3), result::AccessDenied);
    std::uint64_t position = 0;
    EXPECT_EQ(file.Seek(Origin::Current, 0, position), result::Ok);
    EXPECT_EQ(position, 3U) << "the position moves before the end is refused";
    std::uint64_t size = 0;
    EXPECT_EQ(file.Size(size), result::Ok);
    EXPECT_EQ(size, Content.size());

    EXPECT_EQ(file.Flush(), result::Ok);
}

TEST_F(ReadOnlyFileTest, RefusesSeeksBeforeTheStartOrFromNowhere)
{
    auto file = OpenFile();
    std::uint64_t position = 5;
    EXPECT_EQ(file.Seek(Origin::Begin, -1, position), result::InvalidArgument);
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): an origin as a host may pass it
    EXPECT_EQ(file.Seek(static_cast<Origin>(3), 0, position), result::InvalidArgument);
    EXPECT_EQ(position, 5U);
}

TEST_F(ReadOnlyFileTest, AnswersTheHostsCodesWhenOpeningFails)
{
    const std::filesystem::path missingFolder = m_folder / "missing" / "file.txt";
    const std::filesystem::path fileAsFolder = m_file / "file.txt";
    const struct
    {
        std::u16string path;
        oxa::result_t code;
    } cases[] = {
        {(m_folder / "missing.txt").u16string(), result::FileNotFound},
        {u"", result::FileNotFound},
        {missingFolder.u16string(), result::PathNotFound},
        {fileAsFolder.u16string(), result::PathNotFound},
        {m_folder.u16string(), result::AccessDenied},
        {(m_folder / std::string(300, 'n')).u16string(), result::InvalidPathName},
        {m_file.u16string() + u'\0' + u"x", result::InvalidPathName},
        {m_file.u16string() + u'\xD83D', result::InvalidPathName},
        {m_file.u16string() + u'\xD83D' + u"x", result::InvalidPathName},
        {m_file.u16string() + u'\xDE00', result::InvalidPathName},
    };
    for (const auto& [path, code] : cases) {
        auto file = OpenFile();
        EXPECT_EQ(ReadOnlyFile::Open(path, file), code) << std::filesystem::path(path).string();
        std::uint64_t size = 0;
        EXPECT_EQ(file.Size(size), result::Ok) << "a failed open leaves the file as it was";
    }
}

TEST_F(ReadOnlyFileTest, AnswersAccessDeniedForAFileItMayNotRead)
{
    std::filesystem::permissions(m_file, std::filesystem::perms::none);
    ReadOnlyFile file;
    const auto code = ReadOnlyFile::Open(m_file.u16string(), file);
    if (code == result::Ok) {
        GTEST_SKIP() << "this user reads any file";
    }
    EXPECT_EQ(code, result::AccessDenied);
}

TEST(ReadOnlyFile, AnswersInvalidHandleWhenNotOpen)
{
    ReadOnlyFile file;
    std::array<char, 4> buffer{};
    std::uint32_t done = 1;
    std::uint64_t value = 0;
    EXPECT_EQ(file.Read(buffer.data(), buffer.size(), done), result::InvalidHandle);
    EXPECT_EQ(done, 0U);
    EXPECT_EQ(file.Write(buffer.data(), buffer.size(), done), result::InvalidHandle);
    EXPECT_EQ(file.Seek(Origin::Begin, 0, value), result::InvalidHandle);
    EXPECT_EQ(file.Size(value), result::InvalidHandle);
    EXPECT_EQ(file.Truncate(0), result::InvalidHandle);
    EXPECT_EQ(file.Flush(), result::InvalidHandle);
}

// NOLINTBEGIN(bugprone-use-after-move,clang-analyzer-cplusplus.Move): a moved-from file is closed
TEST_F(ReadOnlyFileTest, MovesOwnership)
{
    auto first = OpenFile();
    ReadOnlyFile second(std::move(first));
    std::uint64_t size = 0;
    EXPECT_EQ(second.Size(size), result::Ok);
    EXPECT_EQ(first.Size(size), result::InvalidHandle);
    first = std::move(second);
    EXPECT_EQ(first.Size(size), result::Ok);
    EXPECT_EQ(second.Size(size), result::InvalidHandle);
}
// NOLINTEND(bugprone-use-after-move,clang-analyzer-cplusplus.Move)

} // namespace
