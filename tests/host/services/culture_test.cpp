// The host's image-path and culture services, and the sample tables of the data folder.
#include "app_ctrl/process_culture.h"
#include "app_ctrl/process_monitor.h"
#include "host/host_config.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "internal/oxa/convert_utf.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace {

using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::uint32_t BrowserPid = 1100;
constexpr std::uint32_t EditorPid = 1200;
// The browsers of the data folder's host.json.
constexpr std::uint32_t SampleBrowserPid = 4100;
constexpr std::uint32_t SampleArabicBrowserPid = 4200;
constexpr std::uint32_t Arabic = 10;

std::shared_ptr<const wz::host::ProcessTable> Processes()
{
    // Unique IDs 41 and 42 are unlike the process IDs, so a lookup that used the wrong one would
    // find nothing.
    wz::host::ProcessTable table(2);
    table[0].processId = BrowserPid;
    table[0].uniqueId = 41;
    table[0].imageFileName = u"C:\\Browser\\browser.exe";
    table[1].processId = EditorPid;
    table[1].uniqueId = 42;
    // The Cyrillic name checks that paths outside ASCII come back unchanged.
    table[1].imageFileName = u"C:\\Editor\\редактор.exe";
    return std::make_shared<const wz::host::ProcessTable>(std::move(table));
}

class ImagePath : public ::testing::Test
{
protected:
    oxa::objptr_t<app_ctrl::IProcess> Process(std::uint32_t processId) const
    {
        // If the lookup fails, the expectation is reported and the caller receives whatever the
        // monitor left in the pointer, since a helper that returns a value cannot use ASSERT.
        oxa::objptr_t<app_ctrl::IProcess> process;
        EXPECT_EQ(m_monitor->GetProcessByPID(processId, process.Receive()), oxa::result::Ok);
        return process;
    }

    // The table must come first: members are initialised in the order of declaration, and both
    // services below are built from it.
    const std::shared_ptr<const wz::host::ProcessTable> m_processes = Processes();
    const oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor = wz::host::CreateProcessMonitor(m_processes);
    const oxa::objptr_t<app_ctrl::IProcessInfoProvider> m_paths = wz::host::CreateProcessInfoProvider(m_processes);
};

TEST_F(ImagePath, IsTheExecutableOfTheProcess)
{
    oxa::string16_t path;
    // The temporary process lives until the whole expression ends, so the raw pointer stays valid
    // for the length of the call.
    ASSERT_EQ(m_paths->GetImagePath(Process(BrowserPid).Get(), &path), oxa::result::Ok);
    EXPECT_EQ(path.view(), u"C:\\Browser\\browser.exe");
    ASSERT_EQ(m_paths->GetImagePath(Process(EditorPid).Get(), &path), oxa::result::Ok);
    EXPECT_EQ(path.view(), u"C:\\Editor\\редактор.exe");
}

TEST_F(ImagePath, IsNotFoundForAProcessOfAnotherTable)
{
    // The process ID 1100 is in both tables, but the unique ID is 99 here and 41 in the fixture's
    // table. A lookup by process ID would wrongly find browser.exe.
    wz::host::ProcessTable others(1);
    others[0].processId = BrowserPid;
    others[0].uniqueId = 99;
    const auto monitor = wz::host::CreateProcessMonitor(std::make_shared<const wz::host::ProcessTable>(others));
    oxa::objptr_t<app_ctrl::IProcess> stranger;
    ASSERT_EQ(monitor->GetProcessByPID(BrowserPid, stranger.Receive()), oxa::result::Ok);

    oxa::string16_t path(u"stale");
    EXPECT_EQ(m_paths->GetImagePath(stranger.Get(), &path), oxa::result::NotFound) << "known by its unique ID";
    // A failed call must leave the caller's string alone, so the old text is expected back.
    EXPECT_EQ(path.view(), u"stale");
    EXPECT_EQ(m_paths->GetImagePath(nullptr, &path), oxa::result::InvalidArgument);
    EXPECT_EQ(m_paths->GetImagePath(Process(BrowserPid).Get(), nullptr), oxa::result::InvalidArgument);
}

// These values are unlike those in the provider's table, so a field that was written can be told
// from one that was left alone.
wz::helpers::ProcessCulture Untouched()
{
    wz::helpers::ProcessCulture culture;
    culture.culture = 8;
    culture.locale = "caller";
    culture.uiLocale = "caller ui";
    return culture;
}

TEST(CultureProvider, FillsTheRecordOfAKnownImageAndLeavesOthersAlone)
{
    // The key is the full image path, and each record holds the culture number, the locale and the
    // UI locale.
    const auto cultures = wz::host::CreateCultureProvider(
        {{"C:\\Browser\\browser.exe", {Arabic, "ar-SA", "ar-EG"}}, {"C:\\Bare\\bare.exe", {0, "", ""}}});

    wz::helpers::ProcessCulture culture = Untouched();
    ASSERT_EQ(cultures->GetCulture(oxa::string8_t("C:\\Browser\\browser.exe"), &culture), oxa::result::Ok);
    EXPECT_EQ(culture.culture, Arabic);
    EXPECT_EQ(culture.locale.view(), "ar-SA");
    EXPECT_EQ(culture.uiLocale.view(), "ar-EG");

    culture = Untouched();
    ASSERT_EQ(cultures->GetCulture(oxa::string8_t("C:\\Bare\\bare.exe"), &culture), oxa::result::Ok);
    // The caller's 8 gives way to the table's 0: a record that is found is copied even where its
    // fields are empty, and is not merged with what the caller had.
    EXPECT_EQ(culture.culture, 0U) << "a known image's record is whole, empty texts included";
    EXPECT_THAT(culture.locale.view(), IsEmpty());

    // The same file name in another folder, the same path in lower case and an empty path are all
    // unknown, so the whole path is compared with its letter case. The result is Ok even then, and
    // only the unchanged record tells that nothing was found.
    for (const char* unknown : {"C:\\Other\\browser.exe", "c:\\browser\\browser.exe", ""}) {
        culture = Untouched();
        ASSERT_EQ(cultures->GetCulture(oxa::string8_t(unknown), &culture), oxa::result::Ok) << unknown;
        EXPECT_EQ(culture.culture, 8U) << unknown;
        EXPECT_EQ(culture.locale.view(), "caller") << unknown;
        EXPECT_EQ(culture.uiLocale.view(), "caller ui") << unknown;
    }
    EXPECT_EQ(cultures->GetCulture(oxa::string8_t("C:\\Browser\\browser.exe"), nullptr), oxa::result::InvalidArgument);
}

// The data folder's two browsers, one in each language of the pages, as ExtractProcessCulture
// asks: the process, its image path, the culture of that path.
TEST(ShippedCultures, GiveEachBrowserItsLanguage)
{
    // This test reads the real host.json of the data folder, so a change to its browsers, their
    // image paths or their cultures must keep these three tables in step.
    const auto config =
        wz::host::LoadHostConfig(std::filesystem::path(WZ_HOST_DATA_PATH) / wz::host::HostConfigFileName);
    const auto processes = std::make_shared<const wz::host::ProcessTable>(config.processes);
    const auto monitor = wz::host::CreateProcessMonitor(processes);
    const auto paths = wz::host::CreateProcessInfoProvider(processes);
    const auto cultures = wz::host::CreateCultureProvider(config.cultures);

    // Process 4100 is expected to have culture 8 and process 4200 culture 10.
    for (const auto& [processId, expected] :
         {std::pair{SampleBrowserPid, 8U}, std::pair{SampleArabicBrowserPid, Arabic}}) {
        oxa::objptr_t<app_ctrl::IProcess> process;
        ASSERT_EQ(monitor->GetProcessByPID(processId, process.Receive()), oxa::result::Ok) << processId;
        oxa::string16_t path;
        ASSERT_EQ(paths->GetImagePath(process.Get(), &path), oxa::result::Ok) << processId;
        wz::helpers::ProcessCulture culture;
        // The image path comes as UTF-16 while the culture table is keyed by UTF-8, so without the
        // conversion the lookup could not be made.
        ASSERT_EQ(cultures->GetCulture(wz::helpers::text::ToUtf8(path), &culture), oxa::result::Ok) << processId;
        EXPECT_EQ(culture.culture, expected) << processId;
        // An unknown path would also answer Ok, so the filled locale is a further sign that the
        // record was really found.
        EXPECT_THAT(culture.locale.view(), Not(IsEmpty())) << processId;
    }
}

} // namespace
