// A folder of the running test's own below the test framework's temporary folder: made empty when
// the folder object is, removed with everything in it when it goes. Its name is a prefix, the
// test's suite and name and a number, so that tests that run at once, or one test's several
// folders, never share one. One thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace wz::test {

class TestFolder
{
public:
    explicit TestFolder(std::string_view prefix)
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        static std::atomic<int> made{0};
        std::string name =
            std::string(prefix) + "_" + test->test_suite_name() + "_" + test->name() + "_" + std::to_string(made++);
        for (char& character : name) {
            character = character == '/' ? '_' : character;
        }
        m_path = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& Path() const noexcept
    {
        return m_path;
    }

    // Writes `content` to the file `relative` of the folder, making the folders on the way.
    void Write(const std::filesystem::path& relative, std::string_view content) const
    {
        const std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

private:
    std::filesystem::path m_path;
};

} // namespace wz::test
