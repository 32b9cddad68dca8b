/*
 * Checks that process objects, their images and files, and the hashes found for those files agree
 * with a fixed table of three records. The fixture builds a process monitor and a file hash
 * provider over one shared table. A test asks the monitor for a process by ID, then walks from the
 * process to its image and on to its file, which it can hand to the hash provider. Lookups that
 * must fail are checked by their result code.
 */
#include "app_ctrl/process_monitor.h"
#include "host/process_monitor.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using oxa::detail::ModuleObjectCount;
using ::testing::ElementsAreArray;

constexpr std::uint32_t ShellPid = 500;
constexpr std::uint32_t BrowserPid = 4100;
constexpr std::uint32_t OrphanPid = 4200;

// The records cover the cases of a parent lookup: the browser names the shell, which is in the
// table; the orphan names 9999, which is not; the shell sets no parent.
std::shared_ptr<const wz::host::ProcessTable> Processes()
{
    wz::host::ProcessTable table(3);
    table[0].processId = ShellPid;
    table[0].uniqueId = 5;
    table[0].imageFileName = u"C:\\Windows\\shell.exe";
    table[1].processId = BrowserPid;
    // Needs more than 32 bits, so a getter that cut the ID down would return 0x9ABCDEF0 and fail.
    table[1].uniqueId = 0x1234'5678'9ABC'DEF0ULL;
    table[1].imageFileName = u"C:\\Browser\\browser.exe";
    table[1].imageFileSize = 4'000'000'000ULL;
    table[1].imageFileHash = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    table[1].parentProcessId = ShellPid;
    table[1].firstString = u"browser";
    table[1].commandLine = u"browser.exe --new-window";
    table[1].thirdString = u"C:\\Browser";
    table[1].userSid = {1, 1, 0, 0, 0, 0, 0, 5, 0x12, 0, 0, 0};
    table[2].processId = OrphanPid;
    table[2].parentProcessId = 9999;
    return std::make_shared<const wz::host::ProcessTable>(std::move(table));
}

class ProcessMonitorTest : public ::testing::Test
{
protected:
    // Turns a getter with an output pointer into one that returns the object, so calls can follow
    // one another. The check is an EXPECT because ASSERT needs a function that returns void.
    template <class T, class Get>
    static oxa::objptr_t<T> Got(Get get)
    {
        oxa::objptr_t<T> object;
        EXPECT_EQ(get(object.Receive()), oxa::result::Ok);
        return object;
    }

    // Members are initialised in the order they stand here: the count has to come before the two
    // objects created below, and the table before the reference into it and both factories.
    const std::int32_t m_objectsBefore = ModuleObjectCount();
    const std::shared_ptr<const wz::host::ProcessTable> m_processes = Processes();
    const wz::host::ProcessRecord& m_browser = m_processes->at(1);
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor = wz::host::CreateProcessMonitor(m_processes);
    oxa::objptr_t<app_ctrl::IFileHashProvider> m_hashes = wz::host::CreateFileHashProvider(m_processes);
};

TEST_F(ProcessMonitorTest, DescribesAProcessFromItsRecord)
{
    {
        const auto process =
            Got<app_ctrl::IProcess>([&](auto out) { return m_monitor->GetProcessByPID(BrowserPid, out); });
        std::uint64_t uniqueId = 0;
        EXPECT_EQ(process->GetUniqueId(&uniqueId), oxa::result::Ok);
        EXPECT_EQ(uniqueId, m_browser.uniqueId);

        app_ctrl::ProcessStrings strings;
        ASSERT_EQ(process->GetStrings(&strings), oxa::result::Ok);
        EXPECT_EQ(strings.first, u"browser");
        EXPECT_EQ(strings.commandLine, u"browser.exe --new-window");
        EXPECT_EQ(strings.third, u"C:\\Browser");

        oxa::bytes_t sid;
        ASSERT_EQ(process->GetUserSid(&sid), oxa::result::Ok);
        EXPECT_THAT(sid, ElementsAreArray(m_browser.userSid));

        const auto image = Got<app_ctrl::IImage>([&](auto out) { return process->GetImage(out); });
        const auto file = Got<app_ctrl::IFile>([&](auto out) { return image->GetFile(out); });
        oxa::string16_t name;
        std::uint64_t size = 0;
        ASSERT_EQ(file->GetName(&name), oxa::result::Ok);
        ASSERT_EQ(file->GetSize(&size), oxa::result::Ok);
        EXPECT_EQ(name, u"C:\\Browser\\browser.exe");
        EXPECT_EQ(size, m_browser.imageFileSize);

        std::uint8_t hash[16] = {};
        ASSERT_EQ(m_hashes->GetFileHash(file.Get(), &hash), oxa::result::Ok);
        EXPECT_THAT(hash, ElementsAreArray(m_browser.imageFileHash));
    }
    // The inner block has released the process, image and file, so only the monitor and the hash
    // provider remain above the starting count. A leaked reference to one of the others would push
    // the difference past 2.
    EXPECT_EQ(ModuleObjectCount(), m_objectsBefore + 2);
}

TEST_F(ProcessMonitorTest, FindsAParentThatItKnows)
{
    const auto browser = Got<app_ctrl::IProcess>([&](auto out) { return m_monitor->GetProcessByPID(BrowserPid, out); });
    const auto shell = Got<app_ctrl::IProcess>([&](auto out) { return browser->GetParent(out); });
    std::uint64_t uniqueId = 0;
    ASSERT_EQ(shell->GetUniqueId(&uniqueId), oxa::result::Ok);
    EXPECT_EQ(uniqueId, 5U);

    for (const std::uint32_t processId : {ShellPid, OrphanPid}) {
        const auto process =
            Got<app_ctrl::IProcess>([&](auto out) { return m_monitor->GetProcessByPID(processId, out); });
        // Starts out non-null so that the null check below proves the failed call cleared it. It
        // is only borrowed from `process`, which still owns the object.
        app_ctrl::IProcess* parent = process.Get();
        EXPECT_EQ(process->GetParent(&parent), oxa::result::NotFound) << processId;
        EXPECT_EQ(parent, nullptr);
    }
}

TEST_F(ProcessMonitorTest, AnUnknownProcessOrFileIsNotFound)
{
    app_ctrl::IProcess* process = nullptr;
    EXPECT_EQ(m_monitor->GetProcessByPID(1234, &process), oxa::result::NotFound);
    EXPECT_EQ(process, nullptr);

    // A file of another host's table.
    wz::host::ProcessTable others(1);
    // Shares the browser's process ID but not its image name, so the refusal below shows that a
    // matching ID does not make a file known to the hash provider.
    others[0].processId = BrowserPid;
    others[0].imageFileName = u"C:\\Elsewhere\\other.exe";
    const auto otherMonitor =
        wz::host::CreateProcessMonitor(std::make_shared<const wz::host::ProcessTable>(std::move(others)));
    const auto other =
        Got<app_ctrl::IProcess>([&](auto out) { return otherMonitor->GetProcessByPID(BrowserPid, out); });
    const auto image = Got<app_ctrl::IImage>([&](auto out) { return other->GetImage(out); });
    const auto file = Got<app_ctrl::IFile>([&](auto out) { return image->GetFile(out); });
    std::uint8_t hash[16] = {};
    EXPECT_EQ(m_hashes->GetFileHash(file.Get(), &hash), oxa::result::NotFound);
    EXPECT_EQ(m_hashes->GetFileHash(nullptr, &hash), oxa::result::InvalidArgument);
}

} // namespace
