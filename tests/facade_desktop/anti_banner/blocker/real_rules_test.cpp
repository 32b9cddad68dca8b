// The blocker over the module's own rules provider factory and filter lists from a storage
// folder: the verdicts and selectors the lists give, the selectors a committed update brings
// and a rolled-back one does not, and an update committed after the blocker has gone.
#include "app_core/service_manager/storage_update.h"
#include "blocker_test_host.h"
#include "host/folder_data_storage.h"
#include "host/service_locator.h"
#include "services/anti_banner/rules_provider/rules_provider_factory.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace wz::tests::blocker {
namespace {

namespace fs = std::filesystem;
using app_core::service_manager::IStorageObjectState;
using app_core::service_manager::IStorageUpdateDelegate;
using ::testing::ElementsAre;

// These tests swap the fake rules for the real factory, which reads its lists from files that the
// fixture writes to a temporary folder. One factory object is used through three interfaces: the
// blocker gets rules from it, SetStorage loads the first lists, and VerifyUpdate followed by
// CommitUpdate or RollbackUpdate plays an update. Requests and browser sessions still go through
// BlockerHost, so the results are read as in the tests with fake rules.
constexpr const char* AdUrl = "http://ads.example.net/b.png";
constexpr const char* PageUrl = "http://www.example.org/";
constexpr const char* Lists = "||ads.example.net^\n@@||ads.example.net/ok/\n##.ad\nwww.example.org##.promo\n";

// Knows just the three suffixes that the hosts in these tests end in; every other domain is
// reported as no public suffix.
class PublicSuffixes final : public host::HostObject<IDomainPublicSuffix>
{
public:
    oxa::result_t IsPublicSuffix(const oxa::string8_t& domain, bool* isPublicSuffix) noexcept override
    {
        static const std::set<std::string> Suffixes{"com", "net", "org"};
        *isPublicSuffix = Suffixes.contains(std::string(domain.view()));
        return oxa::result::Ok;
    }
};

// Has no partner sites and says so for each URL, so that a verdict here can come only from the
// lists.
class NoPartners final : public host::HostObject<anti_banner::IPartnerInformation>
{
public:
    oxa::result_t GetPartnerSites(oxa::types::vector_t<oxa::string16_t>* sites) noexcept override
    {
        sites->clear();
        return oxa::result::Ok;
    }
    oxa::result_t IsPartnerSite(const oxa::string8_t& /*url*/, bool* isPartner) noexcept override
    {
        *isPartner = false;
        return oxa::result::Ok;
    }
};

class RealRules : public ::testing::Test, public BlockerHost
{
protected:
    RealRules()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the test, so that tests run side by side do not share files. Clearing it
        // first removes what an aborted run may have left.
        m_folder = fs::path(::testing::TempDir()) / (std::string("anti_banner_blocker_") + test->name());
        fs::remove_all(m_folder);
        core.locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        m_locator.Publish<IDomainPublicSuffix>(&m_suffixes);
        m_locator.Publish<anti_banner::IPartnerInformation>(&m_partners);
        m_rules =
            oxa::CreateInstance<anti_banner::IRulesProviderFactory, anti_banner::RulesProviderFactory>(&m_locator);
        // Both casts ask the factory object itself, so lists loaded or committed through them are
        // the ones the blocker's rules come from.
        m_state = oxa::query_interface_cast<IStorageObjectState>(m_rules.Get());
        m_updates = oxa::query_interface_cast<IStorageUpdateDelegate>(m_rules.Get());
        // The lists are loaded before the blocker is made, so its first session already finds
        // them.
        EXPECT_EQ(m_state->SetStorage(Storage(Lists).Get()), oxa::result::Ok);
        blocker = MakeBlocker(m_rules.Get());
    }
    // What the factory handed out lets go of the factory's own locator first.
    ~RealRules() override
    {
        // The blocker and the browser belong to the base class, which is destroyed after the
        // members of this class. Left to that order, they would hold objects of the factory after
        // m_locator had gone.
        blocker.Reset();
        browser.CloseSessions();
        m_updates.Reset();
        m_state.Reset();
        m_rules.Reset();
        std::error_code ignored;
        // The overload with an error code does not throw, as a destructor must not; a folder left
        // behind is no test failure.
        fs::remove_all(m_folder, ignored);
    }

    oxa::objptr_t<storage::IDataStorage> Storage(const std::string& lists)
    {
        // Each call gets a folder of its own, 0 for the first lists, then 1, 2 and so on, so a new
        // update never overwrites files that are in use.
        const fs::path folder = m_folder / std::to_string(m_storages++);
        fs::create_directories(folder);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the storage is created.
        std::ofstream(folder / "el0001.txt", std::ios::binary) << lists;
        return host::CreateFolderDataStorage(folder);
    }

    // Declared before the locator, which holds them until it goes.
    PublicSuffixes m_suffixes;
    NoPartners m_partners;
    host::ServiceLocator m_locator{&core.locator};
    fs::path m_folder;
    int m_storages = 0;
    oxa::objptr_t<anti_banner::IRulesProviderFactory> m_rules;
    oxa::objptr_t<IStorageObjectState> m_state;
    oxa::objptr_t<IStorageUpdateDelegate> m_updates;
};

TEST_F(RealRules, JudgeRequestsAndServeSelectorsFromTheLists)
{
    EXPECT_EQ(Analyze(Request(AdUrl, PageUrl)), std::pair(oxa::result::Ok, std::optional(RulesBlackUrl)));
    // The same host as above, but /ok/ matches the exception too, and the exception wins over the
    // block.
    EXPECT_EQ(Analyze(Request("http://ads.example.net/ok/b.png", PageUrl)),
              std::pair(oxa::result::Ok, std::optional(RulesWhiteUrl)));
    EXPECT_EQ(Analyze(Request(AdUrl, "")).first, oxa::result::False);

    const auto session = BrowserSessionOf();
    ASSERT_NE(session, nullptr);
    // .promo is missing here because it belongs to one site; it comes only with the answer for
    // that site below.
    EXPECT_THAT(session->CommonSelectorHistory(), ElementsAre(Group({".ad"})));
    const auto rules = session->GetRulesForSite(PageUrl);
    EXPECT_EQ(rules.code, oxa::result::Ok);
    EXPECT_EQ(rules.groups, Group({".promo"}));
    EXPECT_FALSE(rules.noCommonSelectors);
}

TEST_F(RealRules, BringCommittedCommonSelectorsToTheBrowser)
{
    ASSERT_EQ(Analyze(Request(AdUrl, PageUrl)).first, oxa::result::Ok);
    const auto session = BrowserSessionOf();

    // A verified update is only pending. Rolled back, it leaves no entry in the history, and the
    // next one can be verified as if it had not been there.
    ASSERT_EQ(m_updates->VerifyUpdate(Storage("##.dropped\n").Get()), oxa::result::Ok);
    ASSERT_EQ(m_updates->RollbackUpdate(), oxa::result::Ok);
    ASSERT_EQ(m_updates->VerifyUpdate(Storage("##.banner\n##.ad\n").Get()), oxa::result::Ok);
    ASSERT_EQ(m_updates->CommitUpdate(), oxa::result::Ok);

    EXPECT_THAT(session->CommonSelectorHistory(), ElementsAre(Group({".ad"}), Group({".ad", ".banner"})));
}

TEST_F(RealRules, CommitAfterTheBlockerHasGone)
{
    ASSERT_EQ(Analyze(Request(AdUrl, PageUrl)).first, oxa::result::Ok);
    const auto session = BrowserSessionOf();
    // The factory stays alive through the test's own pointers, so it can still commit; the browser
    // session keeps what it was handed.
    blocker.Reset();
    eventSink.Reset();

    ASSERT_EQ(m_updates->VerifyUpdate(Storage("##.banner\n").Get()), oxa::result::Ok);
    EXPECT_EQ(m_updates->CommitUpdate(), oxa::result::Ok);
    // The commit succeeds and .banner is in the lists, but no session is left to pass it on.
    EXPECT_THAT(session->CommonSelectorHistory(), ElementsAre(Group({".ad"})));
    EXPECT_EQ(session->ReportPage(BrowserPid, PageUrl, 1), oxa::result::Ok);
    EXPECT_THAT(sinks.browser.Events(), ::testing::SizeIs(1));
}

} // namespace
} // namespace wz::tests::blocker
