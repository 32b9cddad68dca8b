#include "app_ctrl/process_monitor.h"
#include "host/core_services.h"
#include "host/process_monitor.h"
#include "internal/helpers/process_info/application_info_provider.h"
#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "tests/support/fake_object.h"
#include "tests/support/unanswering_process.h"
#include "webnetstat/application_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using oxa::detail::ModuleObjectCount;
using ::testing::ElementsAre;
using webnetstat::ApplicationInfo;
using wz::helpers::ApplicationInfoProvider;
using wz::host::TraceRecord;

constexpr std::uint32_t BrowserPid = 4100;
constexpr std::uint32_t UnknownPid = 4242;
constexpr const char* Unavailable =
    "One or more process monitor services are not available: no application info could be provided";

std::shared_ptr<const wz::host::ProcessTable> Processes()
{
    wz::host::ProcessRecord browser;
    browser.processId = BrowserPid;
    browser.uniqueId = 0x1234'5678'9ABC'DEF0ULL;
    browser.imageFileName = u"C:\\Program Files\\Br\u00f6wser\\browser.exe";
    browser.imageFileSize = 123'456'789'012ULL;
    browser.imageFileHash = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7,
                             0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
    return std::make_shared<const wz::host::ProcessTable>(wz::host::ProcessTable{browser});
}

ApplicationInfo Expected(const wz::host::ProcessRecord& process)
{
    ApplicationInfo info;
    info.fileHash.append(process.imageFileHash.begin(), process.imageFileHash.end());
    info.fileSize = process.imageFileSize;
    info.fileName = oxa::string16_t(std::u16string_view(process.imageFileName));
    return info;
}

ApplicationInfo Untouched()
{
    ApplicationInfo info;
    info.fileHash = {1, 2, 3};
    info.fileSize = 7;
    info.fileName = u"untouched.exe";
    return info;
}

class ProcessInfoTest : public ::testing::Test
{
protected:
    const std::shared_ptr<const wz::host::ProcessTable> m_processes = Processes();
    const oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor = wz::host::CreateProcessMonitor(m_processes);
    const oxa::objptr_t<app_ctrl::IFileHashProvider> m_hashes = wz::host::CreateFileHashProvider(m_processes);
    const std::int32_t m_objectsBefore = ModuleObjectCount();
    wz::host::CoreServices m_host;
};

TEST_F(ProcessInfoTest, AnUnknownProcessIsAFailureOfTheMonitor)
{
    try {
        static_cast<void>(wz::helpers::GetProcessByPid(m_monitor.Get(), UnknownPid));
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
        EXPECT_EQ(failure.Description(), u"GetProcessByPID failed for pid: 4242");
        EXPECT_STREQ(failure.File(), "internal/helpers/process_info/process_wrappers.cpp");
    }

    std::uint64_t uniqueId = 99;
    EXPECT_EQ(wz::helpers::GetUniqueProcessId(m_monitor.Get(), UnknownPid, uniqueId), oxa::result::NotFound);
    EXPECT_EQ(uniqueId, 99U);
    EXPECT_EQ(ModuleObjectCount(), m_objectsBefore);
}

TEST_F(ProcessInfoTest, TheUniqueIdComesFromTheProcessObject)
{
    std::uint64_t uniqueId = 0;
    EXPECT_EQ(wz::helpers::GetUniqueProcessId(m_monitor.Get(), BrowserPid, uniqueId), oxa::result::Ok);
    EXPECT_EQ(uniqueId, m_processes->front().uniqueId);
    EXPECT_EQ(wz::helpers::GetUniqueProcessId(*wz::helpers::GetProcessByPid(m_monitor.Get(), BrowserPid)),
              m_processes->front().uniqueId);
    EXPECT_EQ(ModuleObjectCount(), m_objectsBefore);
}

TEST_F(ProcessInfoTest, FillsTheRecordWithTheExecutablesHashSizeAndName)
{
    m_host.locator.Publish<app_ctrl::IProcessMonitor>(m_monitor.Get());
    m_host.locator.Publish<app_ctrl::IFileHashProvider>(m_hashes.Get());
    const auto provider = std::make_shared<const ApplicationInfoProvider>(&m_host.locator);

    ApplicationInfo info = Untouched();
    provider->GetApplicationInfoByProcessId(BrowserPid, info);

    EXPECT_EQ(info, Expected(m_processes->front()));
    EXPECT_EQ(info.fileHash.size(), 16U);
    EXPECT_THAT(m_host.tracer.Records(), ::testing::IsEmpty());
    EXPECT_EQ(ModuleObjectCount(), m_objectsBefore);
}

TEST_F(ProcessInfoTest, LeavesTheRecordAloneWhenTheHostFails)
{
    // A hash provider that knows other executables than the monitor.
    wz::host::ProcessRecord other;
    other.processId = BrowserPid;
    other.imageFileName = u"other.exe";
    const auto strangers =
        wz::host::CreateFileHashProvider(std::make_shared<const wz::host::ProcessTable>(wz::host::ProcessTable{other}));
    m_host.locator.Publish<app_ctrl::IProcessMonitor>(m_monitor.Get());
    m_host.locator.Publish<app_ctrl::IFileHashProvider>(strangers.Get());
    const ApplicationInfoProvider provider(&m_host.locator);
    const std::int32_t objectsBefore = ModuleObjectCount();

    for (const std::uint32_t processId : {UnknownPid, BrowserPid}) {
        ApplicationInfo info = Untouched();
        try {
            provider.GetApplicationInfoByProcessId(processId, info);
            ADD_FAILURE() << "no exception for " << processId;
        } catch (const oxa::CheckResultFailedException& failure) {
            EXPECT_EQ(failure.Code(), oxa::result::NotFound) << processId;
        }
        EXPECT_EQ(info, Untouched()) << processId;
    }
    EXPECT_EQ(ModuleObjectCount(), objectsBefore);
}

TEST_F(ProcessInfoTest, WithoutAServiceItSaysSoOnceAndRefusesEveryRequest)
{
    wz::host::CoreServices withoutHashes;
    withoutHashes.locator.Publish<app_ctrl::IProcessMonitor>(m_monitor.Get());
    wz::host::CoreServices withoutMonitor;
    withoutMonitor.locator.Publish<app_ctrl::IFileHashProvider>(m_hashes.Get());

    for (wz::host::CoreServices* host : {&withoutHashes, &withoutMonitor}) {
        const ApplicationInfoProvider provider(&host->locator);
        for (int request = 0; request < 2; ++request) {
            ApplicationInfo info = Untouched();
            EXPECT_THROW(provider.GetApplicationInfoByProcessId(BrowserPid, info), oxa::CheckFailedException);
            EXPECT_EQ(info, Untouched());
        }
        EXPECT_THAT(host->tracer.Records(), ElementsAre(TraceRecord{oxa::trace_level::Warning, Unavailable}));
    }
}

// Where the host fails; None succeeds.
enum class Failing
{
    None,
    Monitor,
    // The monitor answers success and hands out no process.
    NoProcess,
    UniqueId,
    Image,
    File,
    Hash,
    Name,
    Size,
};

constexpr oxa::result_t HostFailure = oxa::result::AccessDenied;

oxa::result_t Answer(Failing failing, Failing step)
{
    return failing == step ? HostFailure : oxa::result::Ok;
}

template <class I>
oxa::result_t Hand(Failing failing, Failing step, wz::test::FakeObject<I>& object, I** out)
{
    if (failing == step) {
        return HostFailure;
    }
    object.AddRef();
    *out = &object;
    return oxa::result::Ok;
}

struct ScriptedHost
{
    class File final : public wz::test::FakeObject<app_ctrl::IFile>
    {
    public:
        explicit File(const Failing& failing) : m_failing(failing)
        {}
        oxa::result_t Reserved3() noexcept override
        {
            return oxa::result::NotImplemented;
        }
        oxa::result_t GetName(oxa::string16_t* name) noexcept override
        {
            return oxa::AtBoundarySilently([&] {
                *name = u"scripted.exe";
                return Answer(m_failing, Failing::Name);
            });
        }
        oxa::result_t GetSize(std::uint64_t* size) noexcept override
        {
            *size = 42;
            return Answer(m_failing, Failing::Size);
        }

    private:
        const Failing& m_failing;
    };
    class Image final : public wz::test::FakeObject<app_ctrl::IImage>
    {
    public:
        Image(const Failing& failing, File& file) : m_failing(failing), m_file(file)
        {}
        oxa::result_t Reserved3() noexcept override
        {
            return oxa::result::NotImplemented;
        }
        oxa::result_t GetFile(app_ctrl::IFile** out) noexcept override
        {
            return Hand<app_ctrl::IFile>(m_failing, Failing::File, m_file, out);
        }

    private:
        const Failing& m_failing;
        File& m_file;
    };
    class Process final : public wz::test::UnansweringProcess<>
    {
    public:
        Process(const Failing& failing, Image& image) : m_failing(failing), m_image(image)
        {}
        oxa::result_t GetUniqueId(std::uint64_t* uniqueId) noexcept override
        {
            *uniqueId = 77;
            return m_failing == Failing::UniqueId ? HostFailure : oxa::result::False;
        }
        oxa::result_t GetImage(app_ctrl::IImage** out) noexcept override
        {
            return Hand<app_ctrl::IImage>(m_failing, Failing::Image, m_image, out);
        }

    private:
        const Failing& m_failing;
        Image& m_image;
    };
    class Monitor final : public wz::test::FakeObject<app_ctrl::IProcessMonitor>
    {
    public:
        Monitor(const Failing& failing, Process& process) : m_failing(failing), m_process(process)
        {}
        oxa::result_t Reserved3() noexcept override
        {
            return oxa::result::NotImplemented;
        }
        oxa::result_t Reserved4() noexcept override
        {
            return oxa::result::NotImplemented;
        }
        oxa::result_t GetProcessByPID(std::uint32_t /*processId*/, app_ctrl::IProcess** out) noexcept override
        {
            if (m_failing == Failing::NoProcess) {
                *out = nullptr;
                return oxa::result::False;
            }
            return Hand<app_ctrl::IProcess>(m_failing, Failing::Monitor, m_process, out);
        }

    private:
        const Failing& m_failing;
        Process& m_process;
    };
    class Hashes final : public wz::test::FakeObject<app_ctrl::IFileHashProvider>
    {
    public:
        explicit Hashes(const Failing& failing) : m_failing(failing)
        {}
        oxa::result_t GetFileHash(app_ctrl::IFile* /*file*/, std::uint8_t (*hash)[16]) noexcept override
        {
            std::fill(std::begin(*hash), std::end(*hash), std::uint8_t{0xAB});
            return Answer(m_failing, Failing::Hash);
        }

    private:
        const Failing& m_failing;
    };

    // The references that the code under test still holds.
    std::uint32_t References() const
    {
        return file.References() + image.References() + process.References() + monitor.References() +
               hashes.References();
    }

    Failing failing = Failing::None;
    File file{failing};
    Image image{failing, file};
    Process process{failing, image};
    Monitor monitor{failing, process};
    Hashes hashes{failing};
};

class FailingHost : public ::testing::TestWithParam<Failing>
{};

TEST_P(FailingHost, EveryReferenceIsReleasedAndTheRecordChangesOnlyOnSuccess)
{
    ScriptedHost scripted;
    scripted.failing = GetParam();
    {
        wz::host::CoreServices host;
        host.locator.Publish<app_ctrl::IProcessMonitor>(&scripted.monitor);
        host.locator.Publish<app_ctrl::IFileHashProvider>(&scripted.hashes);
        const ApplicationInfoProvider provider(&host.locator);

        ApplicationInfo info = Untouched();
        if (scripted.failing == Failing::None || scripted.failing == Failing::UniqueId) {
            provider.GetApplicationInfoByProcessId(BrowserPid, info);
            EXPECT_EQ(info.fileHash.size(), 16U);
            EXPECT_EQ(info.fileHash[15], 0xAB);
            EXPECT_EQ(info.fileName, u"scripted.exe");
            EXPECT_EQ(info.fileSize, 42U);
        } else {
            try {
                provider.GetApplicationInfoByProcessId(BrowserPid, info);
                ADD_FAILURE() << "no exception";
            } catch (const oxa::CheckResultFailedException& failure) {
                EXPECT_EQ(failure.Code(), HostFailure);
            }
            EXPECT_EQ(info, Untouched());
        }
    }
    EXPECT_EQ(scripted.References(), 0U);
}

TEST_P(FailingHost, TheUniqueIdIsTheFirstFailureOrSuccess)
{
    ScriptedHost scripted;
    scripted.failing = GetParam();
    const bool fails = scripted.failing == Failing::Monitor || scripted.failing == Failing::UniqueId;

    std::uint64_t uniqueId = 0;
    EXPECT_EQ(wz::helpers::GetUniqueProcessId(&scripted.monitor, BrowserPid, uniqueId),
              fails ? HostFailure : oxa::result::Ok);
    EXPECT_EQ(uniqueId, fails ? 0U : 77U);
    if (scripted.failing != Failing::Monitor) {
        if (fails) {
            EXPECT_THROW(wz::helpers::GetUniqueProcessId(scripted.process), oxa::CheckResultFailedException);
        } else {
            EXPECT_EQ(wz::helpers::GetUniqueProcessId(scripted.process), 77U);
        }
    }
    EXPECT_EQ(scripted.References(), 0U);
}

// A success without a process is a process that the monitor does not know.
TEST(ProcessLookup, ASuccessWithoutAProcessIsAnUnknownProcess)
{
    ScriptedHost scripted;
    scripted.failing = Failing::NoProcess;

    try {
        static_cast<void>(wz::helpers::GetProcessByPid(&scripted.monitor, BrowserPid));
        ADD_FAILURE() << "no exception";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
    }
    std::uint64_t uniqueId = 5;
    EXPECT_EQ(wz::helpers::GetUniqueProcessId(&scripted.monitor, BrowserPid, uniqueId), oxa::result::NotFound);
    EXPECT_EQ(uniqueId, 5U);
    EXPECT_EQ(scripted.References(), 0U);
}

INSTANTIATE_TEST_SUITE_P(ProcessInfo, FailingHost,
                         ::testing::Values(Failing::None, Failing::Monitor, Failing::UniqueId, Failing::Image,
                                           Failing::File, Failing::Hash, Failing::Name, Failing::Size));

} // namespace
