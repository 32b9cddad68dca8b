// What the task reports of each settings change: the request-URL masks that became active, as
// statistics records, and each user's domain white-list changes, to the host's change sink; and
// what a report that fails does to the change.
#include "host/anti_banner_sinks.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "task_test_host.h"
#include "webnetstat/statistics_records.h"
#include "wz/anti_banner/task_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace wz::tests::anti_banner {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A user whom the settings in force may not name.
std::vector<std::uint8_t> OtherSid()
{
    // Differs from UserSid() in one byte, 8 in place of 7, so the two sids have the same form but
    // name different users.
    return {1, 2, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 8, 1, 0, 0};
}

// The typeId of a record posted for a white-list mask. It is not the record's reason: the record
// test below pairs typeId 2 with reason 2, and typeId 1 with reason 3.
constexpr std::uint32_t WhiteListType = 2;
constexpr std::uint32_t BlackListType = 1;

// The two fields of a posted record that the mask cases compare. The remaining fields are checked
// once, in ARecordIsAnAntiBannerUrlFilterRecordOfItsList.
struct PostedMask
{
    std::uint32_t typeId;
    std::string url;

    friend bool operator==(const PostedMask&, const PostedMask&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PostedMask& mask)
    {
        return out << '{' << mask.typeId << ", " << mask.url << '}';
    }
};

// Each pair is a mask and whether it is enabled. The use flags of both lists keep the defaults of
// TaskUserSettings; a case that needs them off clears them itself.
TaskUserSettings Masks(std::initializer_list<std::pair<std::string, bool>> white,
                       std::initializer_list<std::pair<std::string, bool>> black)
{
    TaskUserSettings settings;
    settings.requestUrlMaskWhiteList = Entries(white);
    settings.requestUrlMaskBlackList = Entries(black);
    return settings;
}

// With `use` false the domains stay in the list and just the flag goes off, which the cases expect
// to count as the removal of each enabled domain.
TaskUserSettings Domains(std::initializer_list<std::pair<std::string, bool>> domains, bool use = true)
{
    TaskUserSettings settings;
    settings.useDomainWhiteList = use;
    settings.domainWhiteList = Entries(domains);
    return settings;
}

// Keeps the entries in the order given, and two entries of the same user as two: the cases on user
// order and on a later entry of the same user depend on both.
TaskSettings Users(std::initializer_list<TaskPerUserSettings> users, TaskUserSettings defaults = {})
{
    TaskSettings settings;
    for (const TaskPerUserSettings& user : users) {
        settings.usersSettings.push_back(user);
    }
    settings.defaultUserSettings = std::move(defaults);
    return settings;
}

// The task is made but not started. A test that expects changes at the domain sink or a blocked
// request has to call Start() itself; the statistics are posted without it.
class Reports : public TaskHost
{
protected:
    Reports()
    {
        task = MakeTask();
    }

    // `inForce` taken, then what `incoming` reports.
    void Change(const TaskSettings& inForce, const TaskSettings& incoming, oxa::result_t expected = oxa::result::Ok)
    {
        // ASSERT_EQ leaves Change() alone, not the test that called it, so after a failure here
        // the caller still goes on to its own expectations.
        ASSERT_EQ(SetSettings(inForce), oxa::result::Ok);
        // Taking `inForce` is a settings change too and may report masks of its own. They are
        // dropped here, so that Posted() returns what `incoming` caused.
        statistics.records.Clear();
        // The sink's records are not cleared; their number is kept as the place to cut. If taking
        // `inForce` told the sink of one domain, this is 1 and Changes() starts at the second
        // record.
        m_changesBefore = sinks.whiteList.Changes().size();
        EXPECT_EQ(SetSettings(incoming), expected);
    }

    // In the order of posting, which the tests compare as well: white-list masks come before
    // black-list ones.
    std::vector<PostedMask> Posted() const
    {
        std::vector<PostedMask> posted;
        for (const webnetstat::WebNetStatUrlFltStat& record : statistics.records.All()) {
            posted.push_back({record.typeId, std::string(record.url.view())});
        }
        return posted;
    }

    std::vector<host::WhiteListChangeRecord> Changes() const
    {
        // Held in one local so that both iterators below belong to the same container. Before the
        // first Change() the offset is 0 and the whole list is returned.
        const auto all = sinks.whiteList.Changes();
        return {all.begin() + static_cast<std::ptrdiff_t>(m_changesBefore), all.end()};
    }

private:
    std::size_t m_changesBefore = 0;
};

// One settings change and the records expected of it, in order. `name` becomes part of the test's
// name, so it has to be unique in its table and made of letters, digits and underscores.
struct MaskCase
{
    const char* name;
    TaskSettings inForce;
    TaskSettings incoming;
    std::vector<PostedMask> posted;
};

class MaskStatistics : public Reports, public ::testing::WithParamInterface<MaskCase>
{};

TEST_P(MaskStatistics, PostTheMasksThatBecameActive)
{
    Change(GetParam().inForce, GetParam().incoming);

    EXPECT_THAT(Posted(), ElementsAreArray(GetParam().posted));
    // No mask case sets a domain, so the domain sink has nothing to hear of.
    EXPECT_THAT(Changes(), IsEmpty());
}

std::vector<MaskCase> MaskCases()
{
    const auto browser = [](TaskUserSettings settings) { return UserEntry(UserSid(), std::move(settings)); };
    // Both masks are enabled while their lists are switched off. The case built on it still
    // expects both records: an entry's own flag decides what is reported, not the flag of its
    // list.
    TaskUserSettings notUsed = Masks({{"http://white.example.net/*", true}}, {{"http://black.example.net/*", true}});
    notUsed.useRequestUrlMaskWhiteList = false;
    notUsed.useRequestUrlMaskBlackList = false;
    // A mask is reported when it is enabled now and was not enabled in force. In
    // DisabledRemovedOrKeptMasksAreNot the kept mask was active before, the white one turns from
    // enabled to disabled, the old black one is gone and the new one comes disabled, so nothing is
    // posted.
    return {
        {"NewMasksOfAKnownUser",
         Users({browser({})}),
         Users({browser(Masks({{"http://white.example.net/*", true}, {"http://white2.example.net/*", true}},
                              {{"http://black.example.net/*", true}}))}),
         {{WhiteListType, "http://white.example.net/*"},
          {WhiteListType, "http://white2.example.net/*"},
          {BlackListType, "http://black.example.net/*"}}},
        {"AUserNotInForceIsSkipped",
         Users({browser({})}),
         Users({UserEntry(OtherSid(), Masks({{"http://white.example.net/*", true}}, {}))}),
         {}},
        {"NoUsersInForce", Users({}), Users({browser(Masks({{"http://white.example.net/*", true}}, {}))}), {}},
        {"ADisabledMaskThatIsEnabledNow",
         Users({browser(Masks({{"http://white.example.net/*", false}}, {{"http://black.example.net/*", false}}))}),
         Users({browser(Masks({{"http://white.example.net/*", true}}, {{"http://black.example.net/*", true}}))}),
         {{WhiteListType, "http://white.example.net/*"}, {BlackListType, "http://black.example.net/*"}}},
        {"DisabledRemovedOrKeptMasksAreNot",
         Users({browser(Masks({{"http://white.example.net/*", true}, {"http://kept.example.net/*", true}},
                              {{"http://black.example.net/*", true}}))}),
         Users({browser(Masks({{"http://kept.example.net/*", true}, {"http://white.example.net/*", false}},
                              {{"http://new.example.net/*", false}}))}),
         {}},
        {"TheUseFlagsAreNotLookedAt",
         Users({browser({})}),
         Users({browser(notUsed)}),
         {{WhiteListType, "http://white.example.net/*"}, {BlackListType, "http://black.example.net/*"}}},
        {"TheHostNormalizesTheMask",
         Users({browser({})}),
         Users({browser(Masks({{"HTTP://White.Example.NET/Path/*", true}}, {}))}),
         {{WhiteListType, "http://white.example.net/Path/*"}}},
        // Only a user's first entry takes effect.
        {"ALaterEntryOfTheSameUserIsNot",
         Users({browser({})}),
         Users({browser(Masks({{"http://white.example.net/*", true}}, {})),
                browser(Masks({{"http://white2.example.net/*", true}}, {}))}),
         {{WhiteListType, "http://white.example.net/*"}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskStatistics, ::testing::ValuesIn(MaskCases()), CaseName());

TEST_F(Reports, ARecordIsAnAntiBannerUrlFilterRecordOfItsList)
{
    Change(ForBrowserUser({}),
           ForBrowserUser(Masks({{"http://white.example.net/*", true}}, {{"http://black.example.net/*", true}})));

    const auto records = statistics.records.All();
    // A fatal check, because the loop below indexes records 0 and 1.
    ASSERT_EQ(records.size(), 2U);
    // The white-list record is expected first. The tuples must deduce to the same type, or the
    // braced list could not be iterated.
    for (const auto& [record, typeId, reason] :
         {std::tuple{records[0], WhiteListType, 2}, std::tuple{records[1], BlackListType, 3}}) {
        EXPECT_EQ(record.componentId, 4U);
        EXPECT_EQ(record.typeId, typeId);
        EXPECT_EQ(record.reason, reason);
        EXPECT_EQ(record.reasonInfo, 0U);
        EXPECT_EQ(record.version, 0U);
        EXPECT_TRUE(record.hostIp.empty());
        EXPECT_TRUE(record.referer.empty());
        EXPECT_TRUE(record.categories.empty());
    }
    // Each posted mask leaves a trace whose wording depends on its list.
    EXPECT_THAT(TextsWith(core.tracer, "stats with url"),
                ElementsAre("Update whitelist stats with url = http://white.example.net/*",
                            "Update blacklist stats with url = http://black.example.net/*"));
}

TEST_F(Reports, ARefusedRecordIsTracedAndTheOthersStillGo)
{
    // FakeStatistics keeps a record before it answers, so refused records can still be counted
    // below.
    statistics.answer = HostFailure;

    // No expected code is passed, so the change must return Ok: a refused record does not fail it.
    Change(ForBrowserUser({}),
           ForBrowserUser(Masks({{"http://white.example.net/*", true}}, {{"http://black.example.net/*", true}})));

    EXPECT_EQ(statistics.records.Count(), 2U);
    std::vector<host::TraceRecord> failures;
    for (const host::TraceRecord& record : core.tracer.Records()) {
        // rfind with position 0 can match at the start of the text alone, which makes this a test
        // for a prefix.
        if (record.text.rfind("Failed to update stats", 0) == 0) {
            failures.push_back(record);
        }
    }
    // One warning for each refused record, in posting order. The result in the text is the
    // HostFailure that the fake answered.
    EXPECT_THAT(failures,
                ElementsAre(host::TraceRecord{oxa::trace_level::Warning, "Failed to update stats for url "
                                                                         "http://white.example.net/*, result = "
                                                                         "0x80000221"},
                            host::TraceRecord{oxa::trace_level::Warning, "Failed to update stats for url "
                                                                         "http://black.example.net/*, result = "
                                                                         "0x80000221"}));
}

// A mask that makes the report itself fail, and the code that SetSettings returns for it. A record
// that the statistics client refuses is the other case: that one is traced and the change goes on.
struct UnreportableMask
{
    const char* name;
    const char* mask;
    oxa::result_t code;
};

class UnreportableMasks : public Reports, public ::testing::WithParamInterface<UnreportableMask>
{};

TEST_P(UnreportableMasks, FailTheChangeAndKeepTheSettingsInForce)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // The bad mask stands between a good white-list mask and a black-list mask, so the records
    // show how far the reporting came before it failed.
    const TaskSettings incoming =
        ForBrowserUser(Masks({{"http://white.example.net/*", true}, {GetParam().mask, true}}, {{OtherUrl, true}}));

    Change(ForBrowserUser({}), incoming, GetParam().code);

    // The mask before the bad one was posted and is not taken back; the black-list mask after it
    // was not reached.
    EXPECT_THAT(Posted(), ElementsAre(PostedMask{WhiteListType, "http://white.example.net/*"}));
    // The task runs and `incoming` black-lists this URL, so an unblocked request shows that the
    // refused settings did not take effect.
    EXPECT_FALSE(Blocked(Browse(OtherUrl)));
    // Still in force: the same change reports again.
    statistics.records.Clear();
    // Had the failed change been taken, the white mask would already count as active and would not
    // be posted a second time.
    EXPECT_EQ(SetSettings(incoming), GetParam().code);
    EXPECT_THAT(Posted(), ElementsAre(PostedMask{WhiteListType, "http://white.example.net/*"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreportableMasks,
                         ::testing::Values(UnreportableMask{"NotAUrl", "http://[", oxa::result::UnknownException},
                                           UnreportableMask{"Empty", "", oxa::result::UnknownException}),
                         CaseName());

// One settings change of a running task and what the sink must be told of it, in order.
struct DomainCase
{
    const char* name;
    TaskSettings inForce;
    TaskSettings incoming;
    std::vector<host::WhiteListChangeRecord> changes;
};

class DomainChanges : public Reports, public ::testing::WithParamInterface<DomainCase>
{};

TEST_P(DomainChanges, ReachTheSinkOfARunningTask)
{
    // Must come before Change(): a task that is not running tells the sink nothing.
    ASSERT_EQ(task->Start(), oxa::result::Ok);

    Change(GetParam().inForce, GetParam().incoming);

    EXPECT_THAT(Changes(), ElementsAreArray(GetParam().changes));
}

std::vector<DomainCase> DomainCases()
{
    const auto browser = [](TaskUserSettings settings) { return UserEntry(UserSid(), std::move(settings)); };
    // The last field tells the kind of change: 1 for a domain that went, 0 in `added` for one that
    // came.
    const auto removed = [](const std::vector<std::uint8_t>& user, std::string domain) {
        return host::WhiteListChangeRecord{user, std::move(domain), 1};
    };
    const auto added = [](const std::vector<std::uint8_t>& user, std::string domain) {
        return host::WhiteListChangeRecord{user, std::move(domain), 0};
    };
    // Two sets of enabled domains are compared, and the order comes from the text, not from the
    // settings. From {c, b, bb} to {d, c, a}, c is in both, so b and bb are removed, then a and d
    // added. A user without an entry in force is compared with the incoming defaults: in
    // ANewUserIsComparedWithTheNewDefaults those are {a, c} and the user has {b}, so a and c are
    // removed, though c was not in the old defaults.
    return {
        {"AnAddedDomain",
         Users({browser({})}),
         Users({browser(Domains({{"example.org", true}}))}),
         {added(UserSid(), "example.org")}},
        {"ARemovedDomain",
         Users({browser(Domains({{"example.org", true}}))}),
         Users({browser({})}),
         {removed(UserSid(), "example.org")}},
        {"RemovedFirstThenAddedEachInTextOrder",
         Users({browser(Domains({{"c.example", true}, {"b.example", true}, {"bb.example", true}}))}),
         Users({browser(Domains({{"d.example", true}, {"c.example", true}, {"a.example", true}}))}),
         {removed(UserSid(), "b.example"), removed(UserSid(), "bb.example"), added(UserSid(), "a.example"),
          added(UserSid(), "d.example")}},
        {"OnlyEnabledDomainsCount",
         Users({browser(Domains({{"a.example", false}, {"b.example", true}}))}),
         Users({browser(Domains({{"a.example", true}, {"b.example", false}, {"c.example", false}}))}),
         {removed(UserSid(), "b.example"), added(UserSid(), "a.example")}},
        {"AListNoLongerUsedLosesEveryDomain",
         Users({browser(Domains({{"a.example", true}, {"b.example", true}}))}),
         Users({browser(Domains({{"a.example", true}, {"b.example", true}}, false))}),
         {removed(UserSid(), "a.example"), removed(UserSid(), "b.example")}},
        {"ADomainTwiceIsOneDomain",
         Users({browser(Domains({{"a.example", true}, {"a.example", true}}))}),
         Users({browser(Domains({{"a.example", true}}))}),
         {}},
        {"ANewUserLikeTheNewDefaultsChangesNothing",
         Users({}),
         Users({UserEntry(OtherSid(), Domains({{"a.example", true}}))}, Domains({{"a.example", true}})),
         {}},
        {"ANewUserIsComparedWithTheNewDefaults",
         Users({}, Domains({{"a.example", true}})),
         Users({UserEntry(OtherSid(), Domains({{"b.example", true}}))},
               Domains({{"a.example", true}, {"c.example", true}})),
         {removed(OtherSid(), "a.example"), removed(OtherSid(), "c.example"), added(OtherSid(), "b.example")}},
        // Only a user's first entry takes effect.
        {"ALaterEntryOfTheSameUserIsNot",
         Users({browser({})}),
         Users({browser(Domains({{"a.example", true}})), browser(Domains({{"b.example", true}}))}),
         {added(UserSid(), "a.example")}},
        {"UsersInTheirOrder",
         Users({browser({}), UserEntry(OtherSid(), {})}),
         Users({UserEntry(OtherSid(), Domains({{"b.example", true}})), browser(Domains({{"a.example", true}}))}),
         {added(OtherSid(), "b.example"), added(UserSid(), "a.example")}},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, DomainChanges, ::testing::ValuesIn(DomainCases()), CaseName());

TEST_F(Reports, ADomainInUnicodeReachesTheSinkInPunycode)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    TaskUserSettings settings;
    // Built as UTF-16 directly, because Entries() widens byte by byte and could not produce these
    // letters.
    settings.domainWhiteList.push_back(
        EnabledString16{oxa::string16_t(u"\u043F\u0440\u0438\u043C\u0435\u0440.Example"), true});

    Change(ForBrowserUser({}), ForBrowserUser(settings));

    // The Unicode label is encoded and the ASCII label comes out in lower case. The use flag was
    // left at its default, under which the list counts.
    EXPECT_THAT(Changes(), ElementsAre(host::WhiteListChangeRecord{UserSid(), "xn--e1afmkfd.example", 0}));
}

TEST_F(Reports, AStoppedTaskTellsNoSinkButPostsAndTakesTheSettings)
{
    const TaskSettings incoming = ForBrowserUser(Masks({{"http://white.example.net/*", true}}, {{OtherUrl, true}}));
    TaskSettings withDomains = incoming;
    // Added to a copy, so that the change has both masks and a domain to report.
    withDomains.usersSettings[0].settings.domainWhiteList = Entries({{"example.com", true}});

    Change(ForBrowserUser({}), withDomains);

    // Looks at the sink's whole list, not just at what came after the settings in force.
    EXPECT_THAT(sinks.whiteList.Changes(), IsEmpty());
    EXPECT_THAT(Posted(), ElementsAre(PostedMask{WhiteListType, "http://white.example.net/*"},
                                      PostedMask{BlackListType, OtherUrl}));
    // Starting afterwards shows that the settings were kept while the task was stopped: the
    // black-listed URL is blocked with no further SetSettings.
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    EXPECT_TRUE(Blocked(Browse(OtherUrl)));
}

TEST_F(Reports, AStoppedTaskTellsNoSinkAfterItRan)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // Unlike the test above, the task has run once, so this covers whether Stop() ends the reports
    // to the sink.
    ASSERT_EQ(task->Stop(), oxa::result::Ok);

    Change(ForBrowserUser({}), ForBrowserUser(Domains({{"example.org", true}})));

    EXPECT_THAT(sinks.whiteList.Changes(), IsEmpty());
}

TEST_F(Reports, ADomainThatCannotBeConvertedFailsTheChangeAfterTheStatistics)
{
    ASSERT_EQ(task->Start(), oxa::result::Ok);
    // One black-list mask to post, one domain that converts and, after it, one that does not, so
    // each stage of the report leaves its own mark.
    TaskUserSettings settings = Masks({}, {{OtherUrl, true}});
    settings.domainWhiteList = Entries({{"a.example", true}});
    // A lone surrogate has no UTF-8 form.
    settings.domainWhiteList.push_back(EnabledString16{oxa::string16_t(u"b\xD800.example"), true});

    Change(ForBrowserUser({}), ForBrowserUser(settings), oxa::result::InvalidArgument);

    // The masks are reported before the domains, so this record is out by the time the change
    // fails.
    EXPECT_THAT(Posted(), ElementsAre(PostedMask{BlackListType, OtherUrl}));
    // The sink had heard of the first domain before the second failed, and no removal follows to
    // take it back.
    EXPECT_THAT(Changes(), ElementsAre(host::WhiteListChangeRecord{UserSid(), "a.example", 0}));
    // Although its mask was posted, the black list is not in force: the failure leaves the old
    // settings in place.
    EXPECT_FALSE(Blocked(Browse(OtherUrl)));
}

} // namespace
} // namespace wz::tests::anti_banner
