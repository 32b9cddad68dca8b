#include "app_ctrl/process_culture.h"
#include "app_ctrl/process_monitor.h"
#include "host/core_services.h"
#include "host/process_monitor.h"
#include "internal/helpers/process_info/extract_process_culture.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/support/fake_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using wz::helpers::ProcessCulture;
using wz::helpers::ServiceBundle;

constexpr std::uint32_t BrowserPid = 4100;
constexpr std::uint32_t UnknownPid = 4242;

class FakeProcessInfo : public wz::test::FakeObject<app_ctrl::IProcessInfoProvider>
{
public:
    oxa::result_t result = oxa::result::Ok;
    std::uint64_t askedFor = 0;

    oxa::result_t GetImagePath(app_ctrl::IProcess* process, oxa::string16_t* path) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            if (oxa::Failed(result)) {
                return result;
            }
            const oxa::result_t known = process->GetUniqueId(&askedFor);
            *path = u"C:\\Program Files\\Br\u00f6wser\\browser.exe";
            return known;
        });
    }
};

// Sets the culture when `culture` is not 0, and the two texts; answers `result`.
class FakeCultureProvider : public wz::test::FakeObject<app_ctrl::ICultureProvider>
{
public:
    oxa::result_t result = oxa::result::Ok;
    std::uint32_t culture = 0;
    std::string imagePath;

    oxa::result_t GetCulture(const oxa::string8_t& path, ProcessCulture* out) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            imagePath = std::string(path.view());
            if (oxa::Failed(result)) {
                return result;
            }
            if (culture != 0) {
                out->culture = culture;
            }
            out->locale = "ar-SA";
            out->uiLocale = "ar";
            return oxa::result::Ok;
        });
    }
};

class ProcessCultureTest : public ::testing::Test
{
protected:
    static std::shared_ptr<const wz::host::ProcessTable> Processes()
    {
        wz::host::ProcessRecord browser;
        browser.processId = BrowserPid;
        browser.uniqueId = 77;
        return std::make_shared<const wz::host::ProcessTable>(wz::host::ProcessTable{browser});
    }

    ProcessCulture Extract(std::uint32_t processId)
    {
        const ServiceBundle bundle(m_monitor, oxa::objptr_t<app_ctrl::IProcessInfoProvider>(&m_info),
                                   oxa::objptr_t<app_ctrl::ICultureProvider>(&m_cultures));
        return wz::helpers::ExtractProcessCulture(processId, bundle);
    }

    oxa::result_t CodeOf(std::uint32_t processId)
    {
        try {
            Extract(processId);
        } catch (const oxa::CheckResultFailedException& error) {
            return error.Code();
        }
        return oxa::result::Ok;
    }

    const oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor = wz::host::CreateProcessMonitor(Processes());
    FakeProcessInfo m_info;
    FakeCultureProvider m_cultures;
};

TEST_F(ProcessCultureTest, IsWhatTheCultureServiceSaysOfTheImage)
{
    m_cultures.culture = 10;
    const auto culture = Extract(BrowserPid);
    EXPECT_EQ(m_info.askedFor, 77U);
    EXPECT_EQ(m_cultures.imagePath, "C:\\Program Files\\Br\xC3\xB6wser\\browser.exe");
    EXPECT_EQ(culture.culture, 10U);
    EXPECT_EQ(culture.locale, "ar-SA");
    EXPECT_EQ(culture.uiLocale, "ar");
    EXPECT_EQ(m_info.References(), 0U);
    EXPECT_EQ(m_cultures.References(), 0U);
}

TEST_F(ProcessCultureTest, IsEnglishWhenTheServiceLeavesItAlone)
{
    EXPECT_EQ(Extract(BrowserPid).culture, 8U);
}

TEST_F(ProcessCultureTest, FailsWithTheCodeOfTheServiceThatFailed)
{
    EXPECT_EQ(CodeOf(UnknownPid), oxa::result::NotFound);
    EXPECT_EQ(m_cultures.imagePath, "");
    m_cultures.result = oxa::result::AccessDenied;
    EXPECT_EQ(CodeOf(BrowserPid), oxa::result::AccessDenied);
    m_info.result = oxa::result::NotImplemented;
    EXPECT_EQ(CodeOf(BrowserPid), oxa::result::NotImplemented);
    EXPECT_EQ(m_info.References(), 0U);
    EXPECT_EQ(m_cultures.References(), 0U);
}

TEST_F(ProcessCultureTest, TheBundleNeedsAllThreeServices)
{
    for (int missing = 0; missing < 3; ++missing) {
        wz::host::CoreServices host;
        if (missing != 0) {
            host.locator.Publish<app_ctrl::IProcessMonitor>(m_monitor.Get());
        }
        if (missing != 1) {
            host.locator.Publish<app_ctrl::IProcessInfoProvider>(&m_info);
        }
        if (missing != 2) {
            host.locator.Publish<app_ctrl::ICultureProvider>(&m_cultures);
        }
        EXPECT_THROW(ServiceBundle{&host.locator}, oxa::GetInterfaceException) << missing;
    }
    wz::host::CoreServices host;
    host.locator.Publish<app_ctrl::IProcessMonitor>(m_monitor.Get());
    host.locator.Publish<app_ctrl::IProcessInfoProvider>(&m_info);
    host.locator.Publish<app_ctrl::ICultureProvider>(&m_cultures);
    const ServiceBundle bundle(&host.locator);
    EXPECT_EQ(wz::helpers::ExtractProcessCulture(BrowserPid, bundle).culture, 8U);
}

} // namespace
