// The host's side of a component's storage cycle, driven against a small component that reads
// one file of the storage it is handed.
#include "host/storage_updates.h"
#include "internal/oxa/object_base.h"
#include "oxa/io.h"
#include "oxa/objptr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_core::service_manager::IStorageObjectState;
using app_core::service_manager::IStorageUpdateDelegate;

// Component stands in for a real component: it logs its calls by name and judges a storage by the
// start of its data.txt. The fixture gives that one object to StorageUpdates in both its roles, as
// the state that receives a storage and as the delegate that verifies, commits or rolls back.
// Tests write small folders, pass them to Attach or Update, and compare the answer with the logged
// calls and the live text. A live text changes through an update only at the commit, so a refused
// one leaves the earlier text standing.
constexpr oxa::result_t BadData = static_cast<oxa::result_t>(0x80000069U);
constexpr std::string_view GoodData = "good";

// Takes the text of "data.txt" when it begins with "good": what it read on SetStorage is in force at
// once, what it read on VerifyUpdate at the commit. Keeps the calls it received.
class Component : public IStorageObjectState,
                  public IStorageUpdateDelegate,
                  public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IStorageObjectState, IStorageUpdateDelegate>;

    oxa::result_t SetStorage(storage::IDataStorage* storage) noexcept override
    {
        // Logged before the read, so a refused storage still shows up among the calls.
        m_calls.emplace_back("SetStorage");
        if (!Read(storage, m_live)) {
            return BadData;
        }
        return oxa::result::Ok;
    }
    oxa::result_t VerifyUpdate(storage::IDataStorage* storage) noexcept override
    {
        m_calls.emplace_back("VerifyUpdate");
        if (!Read(storage, m_pending)) {
            // Read assigns the text before it judges it, so without this the refused text would
            // stay pending.
            m_pending.clear();
            return BadData;
        }
        return oxa::result::Ok;
    }
    oxa::result_t CommitUpdate() noexcept override
    {
        m_calls.emplace_back("CommitUpdate");
        // The pending text goes live whatever m_commitAnswer says; that field changes the answer,
        // not the effect.
        m_live = m_pending;
        return m_commitAnswer;
    }
    oxa::result_t RollbackUpdate() noexcept override
    {
        m_calls.emplace_back("RollbackUpdate");
        m_pending.clear();
        return oxa::result::Ok;
    }

    void AnswerCommitWith(oxa::result_t code)
    {
        m_commitAnswer = code;
    }
    const std::string& Live() const
    {
        return m_live;
    }
    // The calls received since the last time.
    std::vector<std::string> TakeCalls()
    {
        // Leaves an empty list behind, so the next check sees just the calls made after this one.
        return std::exchange(m_calls, {});
    }

private:
    static bool Read(storage::IDataStorage* storage, std::string& text)
    {
        oxa::objptr_t<oxa::IIO> io;
        // The null check must come first, since the same condition goes on to use the pointer.
        if (storage == nullptr || oxa::Failed(storage->OpenItem(u"data.txt", 0, io.Receive()))) {
            return false;
        }
        // The file is read once, up to 64 bytes, so test contents have to stay within that to be
        // compared whole.
        char buffer[64];
        std::uint32_t done = 0;
        if (oxa::Failed(io->Read(buffer, sizeof buffer, &done))) {
            return false;
        }
        // The buffer has no terminator, so the length must come from the count read. An empty file
        // gives an empty text, which does not begin with "good" and is refused.
        text.assign(buffer, done);
        return text.starts_with(GoodData);
    }

    std::vector<std::string> m_calls;
    std::string m_live;
    std::string m_pending;
    oxa::result_t m_commitAnswer = oxa::result::Ok;
};

using FakeComponent = oxa::Object<Component, oxa::SimpleObjectFactory>;

oxa::objptr_t<FakeComponent> NewComponent()
{
    FakeComponent* created = nullptr;
    // The function returns a value, so a failed creation can only be reported here, not end the
    // test.
    EXPECT_EQ(oxa::CreateSimpleObject<Component>(nullptr, &created), oxa::result::Ok);
    return oxa::objptr_t<FakeComponent>::Adopt(created);
}

class HostStorageUpdates : public ::testing::Test
{
protected:
    // The folder carries the test's name, for example
    // host_storage_updates_AnswersWhatAFailedCommitSaid, so tests of this fixture do not share
    // files. The component is passed twice because it implements both interfaces that
    // StorageUpdates takes.
    HostStorageUpdates()
        : m_folder(fs::path(::testing::TempDir()) / (std::string("host_storage_updates_") +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          m_component(NewComponent()),
          m_updates(*m_component, *m_component)
    {
        // Clears what an interrupted earlier run may have left.
        fs::remove_all(m_folder);
    }
    ~HostStorageUpdates() override
    {
        std::error_code ignored;
        // The overload with an error code does not throw for a file that cannot be removed; an
        // exception leaving a destructor would end the whole test program.
        fs::remove_all(m_folder, ignored);
    }

    // A folder that holds data.txt with `content`.
    fs::path Folder(const std::string& name, const std::string& content) const
    {
        const fs::path folder = m_folder / name;
        fs::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a storage is opened on the folder.
        std::ofstream(folder / "data.txt", std::ios::binary) << content;
        return folder;
    }

    fs::path m_folder;
    // Must stay declared before m_updates, whose initializer dereferences it.
    oxa::objptr_t<FakeComponent> m_component;
    wz::host::StorageUpdates m_updates;
};

TEST_F(HostStorageUpdates, AttachHandsOverAStorageOfTheFolderAndAnswersWhatTheComponentSaid)
{
    EXPECT_EQ(m_updates.Attach(Folder("bad", "broken")), BadData);
    EXPECT_EQ(m_updates.Attach(Folder("good", "good list")), oxa::result::Ok);
    EXPECT_EQ(m_component->Live(), "good list");
    // Two entries show that the refused folder reached the component too, and that attaching runs
    // no verify or commit.
    EXPECT_EQ(m_component->TakeCalls(), (std::vector<std::string>{"SetStorage", "SetStorage"}));
}

TEST_F(HostStorageUpdates, CommitsAVerifiedUpdateAndRollsBackAFailedOne)
{
    ASSERT_EQ(m_updates.Attach(Folder("first", "good 1")), oxa::result::Ok);
    // Drops the SetStorage entry so that the first case compares its own calls only.
    m_component->TakeCalls();
    struct Case
    {
        const char* content;
        oxa::result_t verified;
        const char* finish;
        const char* live;
    };
    // The order matters, as a case starts from the live text the one before it left: "broken"
    // leaves "good 1", "good 2" replaces it, and the empty file then leaves "good 2".
    const Case cases[] = {
        {"broken", BadData, "RollbackUpdate", "good 1"},
        {"good 2", oxa::result::Ok, "CommitUpdate", "good 2"},
        {"", BadData, "RollbackUpdate", "good 2"},
    };
    int update = 0;
    for (const auto& [content, verified, finish, live] : cases) {
        // The counter gives the folders the names 1, 2 and 3, so an update does not write over the
        // files of an earlier one.
        const wz::host::StorageUpdate done = m_updates.Update(Folder(std::to_string(++update), content));
        EXPECT_EQ(done.verified, verified) << content;
        EXPECT_EQ(done.committed, verified == oxa::result::Ok) << content;
        EXPECT_EQ(done.finished, oxa::result::Ok) << content;
        EXPECT_EQ(m_component->TakeCalls(), (std::vector<std::string>{"VerifyUpdate", finish})) << content;
        EXPECT_EQ(m_component->Live(), live) << content;
    }
}

TEST_F(HostStorageUpdates, AnswersWhatAFailedCommitSaid)
{
    m_component->AnswerCommitWith(oxa::result::Unexpected);
    const wz::host::StorageUpdate done = m_updates.Update(Folder("good", "good list"));
    EXPECT_EQ(done.verified, oxa::result::Ok);
    // The flag says that the commit was the step taken, not that it succeeded; the component's
    // code is in finished.
    EXPECT_TRUE(done.committed);
    EXPECT_EQ(done.finished, oxa::result::Unexpected);
}

} // namespace
