#include "internal/oxa/io/file_io.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using oxa::IIO;
using oxa::detail::FileIO;

constexpr std::string_view Content = "0123456789";

class FileStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::path(::testing::TempDir()) / (std::string("file_io_") + test->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_file = m_folder / "data.txt";
        std::ofstream(m_file, std::ios::binary) << Content;
    }

    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
    }

    static oxa::string16_t PathText(const std::filesystem::path& path)
    {
        return oxa::string16_t(std::u16string_view(path.u16string()));
    }

    oxa::objptr_t<IIO> Open()
    {
        oxa::objptr_t<IIO> stream;
        EXPECT_EQ(FileIO::Open(PathText(m_file), stream.Receive()), oxa::result::Ok);
        return stream;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

TEST_F(FileStream, ReadsSeeksAndSizesTheFile)
{
    const oxa::objptr_t<IIO> stream = Open();
    ASSERT_TRUE(stream);
    std::uint64_t size = 0;
    EXPECT_EQ(stream->GetSize(&size), oxa::result::Ok);
    EXPECT_EQ(size, Content.size());

    char buffer[16] = {};
    std::uint32_t done = 0;
    ASSERT_EQ(stream->Read(buffer, 4, &done), oxa::result::Ok);
    EXPECT_EQ(std::string_view(buffer, done), "0123");

    std::uint64_t position = 0;
    ASSERT_EQ(stream->Seek(IIO::FromEnd, -3, &position), oxa::result::Ok);
    EXPECT_EQ(position, 7U);
    ASSERT_EQ(stream->Seek(IIO::FromCurrent, 1, nullptr), oxa::result::Ok);
    ASSERT_EQ(stream->GetPosition(&position), oxa::result::Ok);
    EXPECT_EQ(position, 8U);
    ASSERT_EQ(stream->Read(buffer, sizeof(buffer), &done), oxa::result::Ok);
    EXPECT_EQ(std::string_view(buffer, done), "89");
    ASSERT_EQ(stream->Read(buffer, sizeof(buffer), &done), oxa::result::Ok);
    EXPECT_EQ(done, 0U) << "the end is no failure";
}

TEST_F(FileStream, RefusesAnUnknownOriginAndLeavesThePosition)
{
    const oxa::objptr_t<IIO> stream = Open();
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->Seek(IIO::FromBegin, 2, nullptr), oxa::result::Ok);
    std::uint64_t position = 77;
    EXPECT_EQ(stream->Seek(3, 0, &position), oxa::result::InvalidArgument);
    EXPECT_EQ(position, 77U);
    ASSERT_EQ(stream->GetPosition(&position), oxa::result::Ok);
    EXPECT_EQ(position, 2U);
}

TEST_F(FileStream, IsReadOnly)
{
    const oxa::objptr_t<IIO> stream = Open();
    ASSERT_TRUE(stream);
    std::uint32_t done = 5;
    EXPECT_EQ(stream->Write("x", 1, &done), oxa::result::AccessDenied);
    EXPECT_EQ(stream->SetSize(2), oxa::result::AccessDenied);
    std::uint64_t size = 0;
    EXPECT_EQ(stream->GetSize(&size), oxa::result::Ok);
    EXPECT_EQ(size, Content.size());
}

TEST_F(FileStream, MissingFileAnswersTheSystemsCodeAndLeavesTheOutAlone)
{
    const std::int32_t before = oxa::detail::ModuleObjectCount();
    IIO* untouched = reinterpret_cast<IIO*>(this); // NOLINT(*-reinterpret-cast): a marker, never used.
    EXPECT_EQ(FileIO::Open(PathText(m_folder / "missing.txt"), &untouched), oxa::result::FileNotFound);
    EXPECT_EQ(untouched, reinterpret_cast<IIO*>(this)); // NOLINT(*-reinterpret-cast)
    EXPECT_EQ(FileIO::Open(PathText(m_folder / "no" / "missing.txt"), &untouched), oxa::result::PathNotFound);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before) << "the failed stream is gone";
}

TEST_F(FileStream, LivesAsAnObjectOfTheModuleUntilItsLastRelease)
{
    const std::int32_t before = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<IIO> stream = Open();
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before + 1);
    void* found = nullptr;
    ASSERT_EQ(stream->QueryInterface(IIO::Iid, &found), oxa::result::Ok);
    EXPECT_EQ(found, stream.Get());
    stream->Release();
    stream.Reset();
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), before);
}

} // namespace
