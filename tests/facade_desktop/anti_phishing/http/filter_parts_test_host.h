// The host of the tests of what the anti-phishing filters are built from: the core services, the
// stand-in host's drovan messaging, custom URLs, process monitor and culture services over one
// browser process (published in the locator), and fakes of the white list (handed over, not
// published) and of an approver. Each
// fake records what it is asked and answers as the test says; any thread may call it. At the end
// it checks that every module object, heap block and reference is given back.
#pragma once

#include "app_ctrl/process_culture.h"
#include "app_ctrl/process_monitor.h"
#include "host/core_services.h"
#include "host/custom_urls.h"
#include "host/drovan.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "host/tracer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/support/browser_process.h"
#include "traffic_processing/custom_url_processor.h"
#include "white_list_fake.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/anti_phishing_facade/verdict_approver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wz::tests::anti_phishing {

namespace host = wz::host;
using wz::anti_phishing_facade::DetectSource;
using wz::anti_phishing_facade::VerdictApprovalRequest;

inline constexpr std::uint32_t BrowserPid = 4100;
inline constexpr std::uint64_t BrowserUniqueId = 0x0000'0007'0000'1004;
// A process that the process monitor does not know.
inline constexpr std::uint32_t StrangerPid = 9999;
inline constexpr const char* BrowserImage = "C:\\browser\\browser.exe";
inline constexpr const char* PageUrl = "http://phishing.example.com/login";
inline constexpr const char16_t* PageUrl16 = u"http://phishing.example.com/login";
inline constexpr const char16_t* TargetUrl16 = u"http://bank.example.org/";
inline constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000045U);
// NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a caller may pass it
inline constexpr auto UnknownSource = static_cast<DetectSource>(4);

inline std::string Narrow(const oxa::string16_t& text)
{
    return std::string(wz::helpers::text::ToUtf8(text).view());
}

inline std::string Narrow(const std::u16string& text)
{
    return Narrow(oxa::string16_t(text.c_str()));
}

// "url referer pid source target", as an approver is asked.
inline std::string Describe(const VerdictApprovalRequest& request)
{
    return Narrow(request.url) + " '" + Narrow(request.referer) + "' " + std::to_string(request.processId) + " " +
           std::to_string(static_cast<int>(request.source)) + " '" + Narrow(request.attackTargetUrl) + "'";
}

inline VerdictApprovalRequest Question(DetectSource source, const char16_t* target = u"",
                                       std::uint32_t processId = BrowserPid)
{
    return {PageUrl16, u"http://www.example.org/", processId, source, target};
}

// A white list whose two slots can be told to fail (Answer); its entries read "source 'target'".
class ScriptedWhiteList final : public WhiteListFake
{
public:
    std::map<std::string, std::string> Urls() const
    {
        std::map<std::string, std::string> urls;
        for (const auto& [url, entry] : Entries()) {
            urls[url] =
                std::to_string(static_cast<int>(entry.detectSource)) + " '" + Narrow(entry.attackTargetUrl) + "'";
        }
        return urls;
    }
};

// An approver that records each question in the Describe form and answers `approves`, or fails
// with `failure` after writing `approves`.
class ScriptedApprover final : public host::HostObject<wz::anti_phishing_facade::IVerdictApprover>
{
public:
    oxa::result_t ApproveVerdict(const VerdictApprovalRequest* request, std::uint8_t* approved) noexcept override
    {
        questions.Add(Describe(*request));
        *approved = approves;
        return failure;
    }

    std::atomic<std::uint8_t> approves = 1;
    std::atomic<oxa::result_t> failure = oxa::result::Ok;
    host::KeptRecords<std::string> questions;
};

inline host::ProcessTable Browsers()
{
    return wz::test::OneBrowser(BrowserPid, BrowserUniqueId);
}

class FilterPartsHost : public ::testing::Test
{
protected:
    FilterPartsHost()
    {
        m_core.locator.Publish(m_processMonitor.Get());
        m_core.locator.Publish(m_processInfo.Get());
        m_core.locator.Publish(m_cultures.Get());
        m_core.locator.Publish(m_customUrls.Processor().Get());
        m_objectsBefore = oxa::detail::ModuleObjectCount();
    }

    ~FilterPartsHost() override
    {
        m_customUrls.Clear();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore) << "every module object is gone";
        EXPECT_EQ(m_core.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_drovan.LiveBlocks(), 0U);
        EXPECT_EQ(m_whiteList.References(), 0) << "the white list got every reference back";
        EXPECT_EQ(m_approver.References(), 0) << "the approver got every reference back";
    }

    // The records at `level` whose text holds `part`.
    std::vector<std::string> Traces(std::uint32_t level, const std::string& part) const
    {
        std::vector<std::string> found;
        for (const host::TraceRecord& record : m_core.tracer.Records()) {
            if (record.level == level && record.text.find(part) != std::string::npos) {
                found.push_back(record.text);
            }
        }
        return found;
    }

    // Handed to the code under test or published in the locator, so declared before it.
    ScriptedWhiteList m_whiteList;
    ScriptedApprover m_approver;
    host::CustomUrls m_customUrls;
    std::shared_ptr<const host::ProcessTable> m_processes = std::make_shared<const host::ProcessTable>(Browsers());
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_processMonitor = host::CreateProcessMonitor(m_processes);
    oxa::objptr_t<app_ctrl::IProcessInfoProvider> m_processInfo = host::CreateProcessInfoProvider(m_processes);
    oxa::objptr_t<app_ctrl::ICultureProvider> m_cultures =
        host::CreateCultureProvider({{BrowserImage, {.culture = 10, .locale = "ar-EG", .uiLocale = "ar"}}});
    host::CoreServices m_core;
    host::DrovanHost m_drovan{m_core.locator};
    // The host's own objects stay until the end.
    std::int32_t m_objectsBefore = 0;
};

} // namespace wz::tests::anti_phishing
