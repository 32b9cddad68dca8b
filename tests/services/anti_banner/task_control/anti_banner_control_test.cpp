// AntiBannerControl as the host's user interface uses it: switching the task through its control,
// and the edits of a user's domain white list in the settings that the task manager keeps.
#include "host/task_manager.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "task_control_test_host.h"
#include "tests/support/latch.h"
#include "tests/support/switched_task.h"
#include "wz/anti_banner/control.h"
#include "wz/anti_banner/task_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_banner::AntiBannerControlClassId;
using wz::anti_banner::IAntiBannerControl;
using wz::anti_banner::TaskPerUserSettings;
using wz::anti_banner::TaskSettings;
using wz::host::TaskControlCall;
using wz::host::TaskControlStep;
using wz::host::TraceRecord;
using wz::tests::Entry;
using wz::tests::Sid;
using wz::tests::TaskControlHost;
using wz::tests::TaskName;
using wz::tests::Wide;

// The user whose white list the tests edit. LongerUser has to stay these twelve bytes plus one
// more, so change the two together.
oxa::bytes_t User()
{
    return Sid({1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0});
}

// Shares the first bytes with User.
oxa::bytes_t LongerUser()
{
    return Sid({1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0, 7});
}

// Settings with something recognisable in the defaults: a false flag and one listed domain. A new
// user's entry is checked for both, which tells a copy of the defaults from an entry that starts
// empty.
TaskSettings WithDefaultList()
{
    TaskSettings settings;
    settings.defaultUserSettings.useRequestUrlMaskBlackList = false;
    settings.defaultUserSettings.domainWhiteList.push_back(Entry("example.com"));
    return settings;
}

// Gives each test a host of its own and a control created through it. On the way out it checks
// that the module has no more live objects than when the host was made, so a test that leaks a
// reference fails here.
class AntiBannerControl : public ::testing::Test
{
protected:
    // The default argument lets gtest construct the fixture, since TEST_F passes none. Tests that
    // need other settings build a second, local host instead.
    explicit AntiBannerControl(const TaskSettings& settings = WithDefaultList()) : m_host(settings)
    {
        m_control = m_host.Create<IAntiBannerControl>(AntiBannerControlClassId);
    }
    ~AntiBannerControl() override
    {
        // The control has to go before the count: as a member it would otherwise live until after
        // this body and be counted as a leak. Hosts and controls local to a test are gone by now.
        m_control.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_host.objectsAtStart);
    }

    std::vector<TaskControlCall> Calls() const
    {
        return m_host.tasks.Calls(TaskName);
    }
    // The one user entry of `settings`; a test failure and an empty entry when there are others.
    static TaskPerUserSettings OnlyUser(const TaskSettings& settings)
    {
        // ADD_FAILURE rather than ASSERT_EQ, because the ASSERT macros return without a value and
        // don't compile in a function that returns one. The early return keeps index 0 from being
        // read in an empty list.
        if (settings.usersSettings.size() != 1) {
            ADD_FAILURE() << settings.usersSettings.size() << " user entries";
            return {};
        }
        return settings.usersSettings[0];
    }

    TaskControlHost m_host;
    oxa::objptr_t<IAntiBannerControl> m_control;
};

TEST_F(AntiBannerControl, StartsTheTaskAndThenEnablesIt)
{
    EXPECT_EQ(m_control->EnableAntiBannerTask(true), oxa::result::Ok);

    // The whole call list is compared in order, so a missing, extra or swapped step fails the
    // test.
    EXPECT_THAT(Calls(),
                ElementsAre(TaskControlCall{TaskControlStep::Start}, TaskControlCall{TaskControlStep::Enable, 1}));
    EXPECT_TRUE(m_host.tasks.Running(TaskName));
    EXPECT_THAT(m_host.core.tracer.Records(),
                Contains(TraceRecord{700, "wz::anti_banner::AntiBannerControl::EnableAntiBannerTask; enable = 1"}));
}

TEST_F(AntiBannerControl, DisablesTheTaskAndThenStopsIt)
{
    ASSERT_EQ(m_control->EnableAntiBannerTask(true), oxa::result::Ok);

    EXPECT_EQ(m_control->EnableAntiBannerTask(false), oxa::result::Ok);

    // The host's call list isn't cleared between the two switches, so the two calls of the
    // enabling come first.
    EXPECT_THAT(Calls(),
                ElementsAre(TaskControlCall{TaskControlStep::Start}, TaskControlCall{TaskControlStep::Enable, 1},
                            TaskControlCall{TaskControlStep::Disable, 1}, TaskControlCall{TaskControlStep::Stop}));
    EXPECT_FALSE(m_host.tasks.Running(TaskName));
    EXPECT_FALSE(m_host.tasks.Enabled(TaskName));
    EXPECT_THAT(m_host.core.tracer.Records(),
                Contains(TraceRecord{700, "wz::anti_banner::AntiBannerControl::EnableAntiBannerTask; enable = 0"}));
}

using wz::test::SwitchFailure;

// Runs one test body over a table: each SwitchFailure holds the direction of the switch, the step
// that fails and the calls expected by then.
class AntiBannerControlSwitchFailure : public AntiBannerControl, public ::testing::WithParamInterface<SwitchFailure>
{};

TEST_P(AntiBannerControlSwitchFailure, AnswersTheStepsCodeAndGoesNoFurther)
{
    // The same code is set here and expected below, so the control must hand it on unchanged.
    m_host.tasks.Fail(TaskName, GetParam().failing, oxa::result::AccessDenied);

    EXPECT_EQ(m_control->EnableAntiBannerTask(GetParam().enable), oxa::result::AccessDenied);

    EXPECT_EQ(Calls(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Steps, AntiBannerControlSwitchFailure, ::testing::ValuesIn(wz::test::SwitchFailures()),
                         wz::test::SwitchFailureName{});

TEST_F(AntiBannerControl, ForAnUnknownTaskAnswersTheLookupsCode)
{
    // The control was created while the task was still there, so NotFound below shows that a call
    // depends on the task being known at that moment, not just at creation.
    m_host.tasks.Clear();

    EXPECT_EQ(m_control->EnableAntiBannerTask(true), oxa::result::NotFound);
    EXPECT_EQ(m_control->AddToUserWhiteList(User(), u"www.example.org"), oxa::result::NotFound);
}

TEST_F(AntiBannerControl, AddsThePrimaryDomainToANewEntryThatStartsAsTheDefaults)
{
    EXPECT_EQ(m_control->AddToUserWhiteList(User(), u"www.example.org"), oxa::result::Ok);

    const TaskSettings kept = m_host.Kept();
    EXPECT_EQ(kept.defaultUserSettings, WithDefaultList().defaultUserSettings);
    const TaskPerUserSettings user = OnlyUser(kept);
    EXPECT_EQ(user.user, User());
    EXPECT_FALSE(user.settings.useRequestUrlMaskBlackList);
    EXPECT_THAT(user.settings.domainWhiteList, ElementsAre(Entry("example.com"), Entry("example.org")));
    // The service is asked once, with the full host name as the caller gave it.
    EXPECT_THAT(m_host.domains.Calls(), ElementsAre("www.example.org"));
    EXPECT_THAT(m_host.core.tracer.Records(),
                Contains(TraceRecord{700, "wz::anti_banner::AntiBannerControl::AddToUserWhiteList; domain = "
                                          "www.example.org"}));
}

TEST_F(AntiBannerControl, EnablesADisabledEntryRatherThanAddingASecondOne)
{
    TaskSettings settings = WithDefaultList();
    // This entry comes first on purpose: a comparison of only the bytes both ids share would pick
    // it, and the edit would land in the wrong user's list.
    settings.usersSettings.push_back({.user = LongerUser(), .settings = {}});
    TaskPerUserSettings user{.user = User(), .settings = {}};
    user.settings.domainWhiteList.push_back(Entry("example.org", false));
    // A second, identical entry shows that only the first match is enabled; the later one stays
    // disabled below.
    user.settings.domainWhiteList.push_back(Entry("example.org", false));
    settings.usersSettings.push_back(user);
    // The fixture's host already has its settings, so this test uses its own. The control is
    // declared after the host and is therefore released before it.
    TaskControlHost host(settings);
    const auto control = host.Create<IAntiBannerControl>(AntiBannerControlClassId);

    EXPECT_EQ(control->AddToUserWhiteList(User(), u"shop.example.org"), oxa::result::Ok);

    const TaskSettings kept = host.Kept();
    ASSERT_EQ(kept.usersSettings.size(), 2U);
    EXPECT_THAT(kept.usersSettings[0].settings.domainWhiteList, IsEmpty());
    EXPECT_THAT(kept.usersSettings[1].settings.domainWhiteList,
                ElementsAre(Entry("example.org", true), Entry("example.org", false)));
}

TEST_F(AntiBannerControl, RemovesTheFirstEntryOfThePrimaryDomainAndMovesTheRestUp)
{
    TaskSettings settings;
    TaskPerUserSettings user{.user = User(), .settings = {}};
    // example.org stands second and last. Removing one leaves net, com, org, so both the choice of
    // the first match and the kept order show. All entries are disabled, which must neither hinder
    // the removal nor change.
    for (const char* domain : {"example.net", "example.org", "example.com", "example.org"}) {
        user.settings.domainWhiteList.push_back(Entry(domain, false));
    }
    settings.usersSettings.push_back(user);
    TaskControlHost host(settings);
    const auto control = host.Create<IAntiBannerControl>(AntiBannerControlClassId);

    EXPECT_EQ(control->RemoveFromUserWhiteList(User(), u"www.example.org"), oxa::result::Ok);

    EXPECT_THAT(OnlyUser(host.Kept()).settings.domainWhiteList,
                ElementsAre(Entry("example.net", false), Entry("example.com", false), Entry("example.org", false)));
    EXPECT_THAT(host.core.tracer.Records(),
                Contains(TraceRecord{700, "wz::anti_banner::AntiBannerControl::RemoveFromUserWhiteList; domain = "
                                          "www.example.org"}));
}

TEST_F(AntiBannerControl, RefusesToRemoveAnUnlistedDomainAndWritesNothing)
{
    // The user has no entry, and the defaults hold only example.com, so there is nothing to
    // remove. The failed call must not leave a new user entry behind either, hence the comparison
    // of the whole settings.
    EXPECT_EQ(m_control->RemoveFromUserWhiteList(User(), u"www.example.net"), oxa::result::UnknownException);

    EXPECT_EQ(m_host.Writes(), 0U);
    EXPECT_EQ(m_host.Kept(), WithDefaultList());
}

TEST_F(AntiBannerControl, RemovesADefaultDomainFromTheUsersOwnCopy)
{
    EXPECT_EQ(m_control->RemoveFromUserWhiteList(User(), u"www.example.com"), oxa::result::Ok);

    const TaskSettings kept = m_host.Kept();
    // The user's entry stays although its list is now empty. It records the removal, while the
    // default list keeps example.com for others.
    EXPECT_THAT(OnlyUser(kept).settings.domainWhiteList, IsEmpty());
    EXPECT_THAT(kept.defaultUserSettings.domainWhiteList, ElementsAre(Entry("example.com")));
}

TEST_F(AntiBannerControl, WritesNothingWhenThePrimaryDomainIsNotFound)
{
    m_host.domains.Fail(oxa::result::InvalidArgument);

    EXPECT_EQ(m_control->AddToUserWhiteList(User(), u"www.example.org"), oxa::result::InvalidArgument);
    // example.com is in the default list as it stands, yet the removal fails too: the primary
    // domain is needed before the list is searched.
    EXPECT_EQ(m_control->RemoveFromUserWhiteList(User(), u"example.com"), oxa::result::InvalidArgument);

    EXPECT_EQ(m_host.Writes(), 0U);
}

TEST_F(AntiBannerControl, AnswersAFailedWriteWithItsCode)
{
    m_host.tasks.Fail(TaskName, TaskControlStep::SetSettings, oxa::result::AccessDenied);

    EXPECT_EQ(m_control->AddToUserWhiteList(User(), u"www.example.org"), oxa::result::AccessDenied);

    EXPECT_EQ(m_host.Kept(), WithDefaultList());
}

// Guards the edit as one unit of reading, changing and writing. If two threads started from the
// same list and each wrote its own result, the later write would drop the other's domain and the
// final size would fall short.
TEST_F(AntiBannerControl, LosesNoneOfManyConcurrentEdits)
{
    constexpr std::size_t Threads = 4;
    constexpr std::size_t EditsEach = 25;
    wz::test::Latch start(Threads);
    std::vector<std::thread> editors;
    editors.reserve(Threads);
    for (std::size_t thread = 0; thread < Threads; ++thread) {
        // The thread number is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        editors.emplace_back([&, thread] {
            // Holds each thread until all four have arrived, so that the edits overlap instead of
            // running one thread after another.
            start.arrive_and_wait();
            for (std::size_t edit = 0; edit < EditsEach; ++edit) {
                const std::string domain = "www.site" + std::to_string(thread) + "-" + std::to_string(edit) + ".org";
                EXPECT_EQ(m_control->AddToUserWhiteList(User(), Wide(domain)), oxa::result::Ok);
            }
        });
    }
    for (std::thread& editor : editors) {
        editor.join();
    }

    // The default entry and every added one.
    EXPECT_EQ(OnlyUser(m_host.Kept()).settings.domainWhiteList.size(), Threads * EditsEach + 1);
}

// A plain TEST, since the fixture would create a control with the service in place. Creation
// itself has to fail, with the lookup's code and a null pointer, rather than a later edit.
TEST(AntiBannerControlCreation, FailsWithoutThePrimaryDomainService)
{
    TaskControlHost host({}, {.primaryDomains = false});
    oxa::objptr_t<IAntiBannerControl> control;

    EXPECT_EQ(host.Create(AntiBannerControlClassId, control), oxa::result::NotFound);
    EXPECT_FALSE(control);
}

} // namespace
