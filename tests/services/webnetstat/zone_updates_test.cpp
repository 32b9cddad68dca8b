// The update cycles of the zone configuration, through both of the host's update protocols: the
// update service's notice of replaced files, and the storage service's new storage.
#include "host/update_list.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "webnetstat_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using app_core::service_manager::IStorageObjectState;
using app_core::service_manager::IStorageUpdateDelegate;
using app_core::service_manager::IUpdateDelegate;
using ::testing::Contains;
using wz::host::TraceRecord;
using wz::tests::Item;
using wz::tests::Texts;
using wz::tests::WebNetStatHost;
using wz::tests::ZoneFile;

// Its zone, com, is in the configuration each test starts from, so the lookup answers Malware
// until an update without com takes effect.
constexpr const char* MalwareUrl = "http://malware.example.com/";
// The control for MalwareUrl: org stays listed in the update, so its answer shows that the commit
// took out com alone and did not empty the zones.
constexpr const char* OrgUrl = "http://www.example.org/";
// Compared as a whole record, level and text, so a reworded message or another level makes the
// tests that look for it fail.
TraceRecord NothingToUpdate()
{
    return {oxa::trace_level::Info, "webnetstat::UpdateableConfiguration::SwitchToUpdate: nothing to update. Skip."};
}

// What a cloud lookup of `url` answers: the cloud's answer while its zone is listed, no cloud data
// once it is not.
Item Answer(WebNetStatHost& host, const std::string& url)
{
    // A failed lookup is reported with its URL but does not stop the test; an answer without items
    // becomes a default Item, so front() is never called on an empty list.
    const auto lookup = host.GetUrlsInfo(url);
    EXPECT_EQ(lookup.code, oxa::result::Ok) << url;
    return lookup.items.empty() ? Item{} : lookup.items.front();
}

using Content = std::function<oxa::result_t(WebNetStatHost&, const std::string&)>;
using Step = std::function<oxa::result_t(WebNetStatHost&)>;

// One update protocol as four calls, so that the same tests run over both. `construct` comes
// first; `commit` and `rollback` act on what the last successful `verify` prepared.
struct UpdateRoad
{
    const char* name;
    // Constructs the component with the configuration `content`.
    Content construct;
    // Verifies an update to the configuration `content`.
    Content verify;
    // Succeeds even when nothing is prepared, so its code alone does not show that an update took
    // place; the tests look at the trace and the lookups too.
    Step commit;
    Step rollback;

    // Found by GoogleTest through argument-dependent lookup; without it a failing test would print
    // the parameter as raw bytes.
    friend void PrintTo(const UpdateRoad& road, std::ostream* stream)
    {
        *stream << road.name;
    }
};

UpdateRoad FileRoad()
{
    return {
        "files",
        [](WebNetStatHost& host, const std::string& content) {
            // The file has to exist before Construct, which reads the zones from it. The returned
            // path is not needed here, because the component is given its setting instead.
            host.WriteFileRoad(content);
            return host.Construct(wz::tests::ZoneFileSetting);
        },
        [](WebNetStatHost& host, const std::string& content) {
            // The outer braces list the updates and the inner ones the paths of one update.
            // Writing the file is part of building the notice, so the new content is on disk
            // before VerifyUpdate reads it.
            const auto updates = wz::host::MakeUpdates({{host.WriteFileRoad(content)}});
            return host.As<IUpdateDelegate>()->VerifyUpdate(&updates);
        },
        [](WebNetStatHost& host) { return host.As<IUpdateDelegate>()->HandleUpdate(); },
        [](WebNetStatHost& host) { return host.As<IUpdateDelegate>()->RollbackUpdate(); },
    };
}

// The same four steps through the storage interfaces. Here the new content travels in a storage
// object handed to each call, not in a notice that names files.
UpdateRoad StorageRoad()
{
    return {
        "storage",
        [](WebNetStatHost& host, const std::string& content) {
            // The storage must be set before Construct, which loads the zones from it. A failure
            // to set it is returned in place of Construct's code, so SetUp reports it.
            const oxa::result_t set = host.As<IStorageObjectState>()->SetStorage(host.ZoneStorage(content).Get());
            return oxa::Failed(set) ? set : host.Construct(u"C:\\ProgramData\\webnetstat_zones.json");
        },
        [](WebNetStatHost& host, const std::string& content) {
            return host.As<IStorageUpdateDelegate>()->VerifyUpdate(host.ZoneStorage(content).Get());
        },
        [](WebNetStatHost& host) { return host.As<IStorageUpdateDelegate>()->CommitUpdate(); },
        [](WebNetStatHost& host) { return host.As<IStorageUpdateDelegate>()->RollbackUpdate(); },
    };
}

class ZoneUpdate : public ::testing::TestWithParam<UpdateRoad>
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with a component
        // that was not constructed.
        ASSERT_EQ(GetParam().construct(m_host, ZoneFile({"com", "net", "org"})), oxa::result::Ok);
    }

    WebNetStatHost m_host;
};

// Runs two cycles on one component: verify, rollback and an empty commit, then verify and commit.
// The second shows that a rollback does not stand in the way of a later update.
TEST_P(ZoneUpdate, AnUpdateWithoutComTakesEffectOnCommitNotAfterRollback)
{
    const UpdateRoad& road = GetParam();
    const std::string withoutCom = ZoneFile({"net", "org"});
    ASSERT_EQ(road.verify(m_host, withoutCom), oxa::result::Ok);
    EXPECT_EQ(Answer(m_host, MalwareUrl), wz::tests::Malware(MalwareUrl)) << "verified";
    ASSERT_EQ(road.rollback(m_host), oxa::result::Ok);
    EXPECT_EQ(Answer(m_host, MalwareUrl), wz::tests::Malware(MalwareUrl)) << "rolled back";
    // Drops the records of the earlier steps, so what is found next was traced by the commit.
    m_host.TakeRecords();
    ASSERT_EQ(road.commit(m_host), oxa::result::Ok);
    EXPECT_THAT(m_host.TakeRecords(), Contains(NothingToUpdate()));
    EXPECT_EQ(Answer(m_host, MalwareUrl), wz::tests::Malware(MalwareUrl)) << "committed after the rollback";

    ASSERT_EQ(road.verify(m_host, withoutCom), oxa::result::Ok);
    ASSERT_EQ(road.commit(m_host), oxa::result::Ok);
    EXPECT_EQ(Answer(m_host, MalwareUrl), wz::tests::NoData(MalwareUrl)) << "committed";
    EXPECT_EQ(Answer(m_host, OrgUrl), wz::tests::GoodOrg(OrgUrl)) << "committed";
}

// Only the sign of the code is checked, as the two contents fail for different reasons. Neither
// may leave anything prepared, which the commit that follows shows by skipping.
TEST_P(ZoneUpdate, ADamagedFileFailsVerificationAndTheOldZonesStay)
{
    const UpdateRoad& road = GetParam();
    // Cut short, and whole but with a zone that is a number.
    EXPECT_LT(road.verify(m_host, R"({"tag": "configuration", "children": [)"), 0);
    EXPECT_LT(road.verify(m_host, R"({"tag": "configuration", "children": [{"tag": "key", "attributes": )"
                                  R"({"name": "WebNetStat"}, "children": [{"tag": "key", "attributes": )"
                                  R"({"name": "Zones"}, "children": [{"tag": "key", "children": [{"tag": )"
                                  R"("tSTRING", "attributes": {"name": "Name"}, "value": 7}]}]}]}]})"),
              0);
    m_host.TakeRecords();
    EXPECT_EQ(road.commit(m_host), oxa::result::Ok);
    EXPECT_THAT(m_host.TakeRecords(), Contains(NothingToUpdate()));
    EXPECT_EQ(Answer(m_host, MalwareUrl), wz::tests::Malware(MalwareUrl));
}

TEST_P(ZoneUpdate, TracesEachStepByName)
{
    const UpdateRoad& road = GetParam();
    // Binds the new content, which turns `verify` into a Step and lets it stand in one table with
    // rollback and commit.
    const Step verify = [&](WebNetStatHost& host) { return road.verify(host, ZoneFile({"net", "org"})); };
    const std::vector<std::string> verified{"webnetstat::WebNetStat::VerifyUpdate", "Prepare for update"};
    struct TracedStep
    {
        const char* what;
        Step step;
        std::vector<std::string> records;
        // Whether the records of reading the update follow.
        bool reads;
    };
    // The order matters, as each step works on what the one before it left. Rollback and commit
    // each need a prepared update: without one they would add a "nothing to" record and the lists
    // would no longer match.
    const TracedStep steps[] = {
        {"verify", verify, verified, true},
        {"rollback",
         road.rollback,
         {"webnetstat::WebNetStat::RollbackUpdate", "webnetstat::UpdateableConfiguration::RollbackUpdate"},
         false},
        {"verify again", verify, verified, true},
        {"commit",
         road.commit,
         {"webnetstat::WebNetStat::HandleUpdate", "webnetstat::UpdateableConfiguration::SwitchToUpdate"},
         false},
    };
    for (const auto& [what, step, records, reads] : steps) {
        m_host.TakeRecords();
        ASSERT_EQ(step(m_host), oxa::result::Ok) << what;
        std::vector<std::string> texts = Texts(m_host.TakeRecords());
        if (reads) {
            // A verification also traces the reading, whose texts differ between the roads. Its
            // list must be longer than the two expected texts and is then cut to two, so the
            // comparison covers the common start.
            EXPECT_GT(texts.size(), records.size()) << what;
            texts.resize(std::min(texts.size(), records.size()));
        }
        EXPECT_EQ(texts, records) << what;
    }
}

// The road's name becomes the last part of the test name, as in
// Roads/ZoneUpdate.TracesEachStepByName/files, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Roads, ZoneUpdate, ::testing::Values(FileRoad(), StorageRoad()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ZoneUpdateNotice, NamesTheConfigurationByItsFileName)
{
    struct NoticeCase
    {
        std::vector<std::string> paths;
        bool prepares;
    };
    // The name is what follows the last backslash, slash or drive colon, and it must match
    // exactly, case included. One matching path among several is enough; an update without paths
    // is valid but prepares nothing.
    const NoticeCase cases[] = {
        {{"C:\\Updates\\webnetstat_zones.json"}, true},
        {{"/var/updates/other.json", "/var/updates/webnetstat_zones.json"}, true},
        {{"C:webnetstat_zones.json"}, true},
        {{"C:\\Updates\\webnetstat_zones.json.bak"}, false},
        {{"C:\\Updates\\WEBNETSTAT_ZONES.JSON"}, false},
        {{}, false},
    };
    for (const auto& [paths, prepares] : cases) {
        WebNetStatHost host;
        ASSERT_EQ(FileRoad().construct(host, ZoneFile({"com"})), oxa::result::Ok);
        // The component reads its own file again, wherever the notice says the update went.
        host.WriteFileRoad(ZoneFile({"net"}));
        const auto updates = wz::host::MakeUpdates({std::vector<std::filesystem::path>(paths.begin(), paths.end())});
        host.TakeRecords();
        // A notice about other files is no error: the answer is Ok whether or not anything is
        // prepared.
        EXPECT_EQ(host.As<IUpdateDelegate>()->VerifyUpdate(&updates), oxa::result::Ok);
        const std::vector<std::string> verified = Texts(host.TakeRecords());
        ASSERT_FALSE(verified.empty());
        EXPECT_EQ(verified.front(), "webnetstat::WebNetStat::VerifyUpdate");
        // Without a matching path the entry record stands alone; with one, the records of
        // preparing and reading follow it.
        EXPECT_EQ(verified.size() == 1, !prepares) << ::testing::PrintToString(paths);
        EXPECT_EQ(host.As<IUpdateDelegate>()->HandleUpdate(), oxa::result::Ok);
        const auto records = host.TakeRecords();
        const bool skipped = std::find(records.begin(), records.end(), NothingToUpdate()) != records.end();
        EXPECT_EQ(skipped, !prepares) << ::testing::PrintToString(paths);
        EXPECT_EQ(Answer(host, MalwareUrl), prepares ? wz::tests::NoData(MalwareUrl) : wz::tests::Malware(MalwareUrl))
            << ::testing::PrintToString(paths);
    }
}

TEST(ZoneUpdateNotice, HoldsExactlyOneUpdate)
{
    WebNetStatHost host;
    ASSERT_EQ(FileRoad().construct(host, ZoneFile({"com"})), oxa::result::Ok);
    const auto path = host.WriteFileRoad(ZoneFile({"net"}));
    const auto none = wz::host::MakeUpdates({});
    // Both updates name the right file and are still refused: the limit is on updates, not on
    // paths, of which one update may hold several.
    const auto two = wz::host::MakeUpdates({{path}, {path}});
    EXPECT_EQ(host.As<IUpdateDelegate>()->VerifyUpdate(&none), oxa::result::UnknownException);
    EXPECT_EQ(host.As<IUpdateDelegate>()->VerifyUpdate(&two), oxa::result::UnknownException);
    EXPECT_EQ(host.As<IUpdateDelegate>()->VerifyUpdate(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(host.As<IStorageUpdateDelegate>()->VerifyUpdate(nullptr), oxa::result::UnknownException);
    // None of the refused calls prepared anything, so the commit succeeds without a change,
    // although the file on disk already lists net alone.
    EXPECT_EQ(host.As<IUpdateDelegate>()->HandleUpdate(), oxa::result::Ok);
    EXPECT_EQ(Answer(host, MalwareUrl), wz::tests::Malware(MalwareUrl));
}

} // namespace
