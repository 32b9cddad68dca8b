// AntiBannerSiteBlockingStatus as the browser extension asks it: which settings apply to the
// user, how the page's URL is brought to the form of the lists, and the order of the two lists.
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "task_control_test_host.h"
#include "wz/anti_banner/control.h"
#include "wz/anti_banner/task_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_banner::AntiBannerSiteBlockingStatusClassId;
using wz::anti_banner::IAntiBannerSiteBlockingStatus;
using wz::anti_banner::SiteBlockingStatus;
using wz::anti_banner::TaskSettings;
using wz::anti_banner::TaskUserSettings;
using wz::host::TaskControlStep;
using wz::tests::Entry;
using wz::tests::Published;
using wz::tests::Sid;
using wz::tests::TaskControlHost;
using wz::tests::TaskName;

oxa::bytes_t User()
{
    return Sid({1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0});
}

oxa::bytes_t OtherUser()
{
    return Sid({1, 1, 0, 0, 0, 0, 0, 5, 19, 0, 0, 0});
}

// The user's own settings list example.org (enabled) and example.net (disabled); the default
// user's list example.com.
TaskSettings Settings(const std::function<void(TaskUserSettings&)>& changeUser = nullptr)
{
    TaskSettings settings;
    settings.defaultUserSettings.domainWhiteList.push_back(Entry("example.com"));
    TaskUserSettings user;
    user.domainWhiteList.push_back(Entry("example.net", false));
    user.domainWhiteList.push_back(Entry("example.org"));
    // A second, enabled, entry of a disabled domain does not count: the first one does.
    user.domainWhiteList.push_back(Entry("example.net"));
    user.domainWhiteList.push_back(Entry("bücher.example"));
    if (changeUser) {
        changeUser(user);
    }
    settings.usersSettings.push_back({.user = User(), .settings = user});
    return settings;
}

struct StatusCase
{
    const char* name;
    TaskSettings settings;
    oxa::bytes_t user;
    std::string url;
    SiteBlockingStatus status;
};

class SiteBlockingStatusByCase : public ::testing::TestWithParam<StatusCase>
{};

TEST_P(SiteBlockingStatusByCase, AnswersAsTheTableSays)
{
    const StatusCase& example = GetParam();
    TaskControlHost host(example.settings);
    const auto status = host.Create<IAntiBannerSiteBlockingStatus>(AntiBannerSiteBlockingStatusClassId);
    SiteBlockingStatus answer = SiteBlockingStatus::PartnerSite;
    if (example.status == SiteBlockingStatus::PartnerSite) {
        answer = SiteBlockingStatus::Filtered;
    }

    EXPECT_EQ(status->GetSiteBlockingStatus(example.user, oxa::string8_t(example.url), &answer), oxa::result::Ok);

    EXPECT_EQ(answer, example.status) << example.url;
    EXPECT_EQ(host.Writes(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteBlockingStatusByCase,
    ::testing::Values(
        StatusCase{"AnyHostOfAListedDomain", Settings(), User(), "http://shop.example.org/cart",
                   SiteBlockingStatus::WhiteListed},
        StatusCase{"HostInCapitals", Settings(), User(), "HTTP://WWW.EXAMPLE.ORG/", SiteBlockingStatus::WhiteListed},
        // The list holds domains in the form that people read, which mode 1 gives.
        StatusCase{"InternationalHost", Settings(), User(), "http://www.xn--bcher-kva.example/",
                   SiteBlockingStatus::WhiteListed},
        StatusCase{"DisabledEntry", Settings(), User(), "http://www.example.net/", SiteBlockingStatus::Filtered},
        StatusCase{"UnlistedDomain", Settings(), User(), "http://www.example.info/", SiteBlockingStatus::Filtered},
        StatusCase{"ListOff", Settings([](TaskUserSettings& user) { user.useDomainWhiteList = false; }), User(),
                   "http://www.example.org/", SiteBlockingStatus::Filtered},
        StatusCase{"HostThatOnlyBeginsAsAPartner", Settings(), User(), "http://partner.example.org.uk/",
                   SiteBlockingStatus::Filtered},
        StatusCase{"ListedPartner", Settings(), User(), "http://partner.example.org/", SiteBlockingStatus::WhiteListed},
        StatusCase{"PartnerWhileListOff", Settings([](TaskUserSettings& user) { user.useDomainWhiteList = false; }),
                   User(), "http://partner.example.org/", SiteBlockingStatus::PartnerSite},
        StatusCase{"PartnersOff", Settings([](TaskUserSettings& user) {
                       user.useDomainWhiteList = false;
                       user.usePartnersWhiteList = false;
                   }),
                   User(), "http://partner.example.org/", SiteBlockingStatus::Filtered},
        StatusCase{"DefaultsForAUserWithoutEntry", Settings(), OtherUser(), "http://www.example.com/",
                   SiteBlockingStatus::WhiteListed},
        StatusCase{"NotTheListOfAnotherUser", Settings(), OtherUser(), "http://www.example.org/",
                   SiteBlockingStatus::Filtered},
        // The SID of User with one byte more is another user.
        StatusCase{"LongerSid", Settings(), Sid({1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0, 0}), "http://www.example.org/",
                   SiteBlockingStatus::Filtered}),
    [](const auto& example) { return std::string(example.param.name); });

TEST(SiteBlockingStatus, AsksTheListsWithTheUrlInTheFormOfTheLists)
{
    TaskControlHost host(Settings([](TaskUserSettings& user) { user.useDomainWhiteList = false; }));
    const auto status = host.Create<IAntiBannerSiteBlockingStatus>(AntiBannerSiteBlockingStatusClassId);
    SiteBlockingStatus answer = SiteBlockingStatus::WhiteListed;

    EXPECT_EQ(status->GetSiteBlockingStatus(User(), oxa::string8_t("HTTP://Partner.Example.ORG/Ads/Banner"), &answer),
              oxa::result::Ok);

    EXPECT_EQ(answer, SiteBlockingStatus::PartnerSite);
    EXPECT_THAT(host.normalizer.Modes(), ElementsAre(1U));
    EXPECT_THAT(host.domains.Calls(), ElementsAre("http://partner.example.org/Ads/Banner"));
    EXPECT_THAT(host.partners.Asked(), ElementsAre("http://partner.example.org/Ads/Banner"));
}

TEST(SiteBlockingStatus, AsksNoPartnerListForAListedSite)
{
    TaskControlHost host(Settings());
    const auto status = host.Create<IAntiBannerSiteBlockingStatus>(AntiBannerSiteBlockingStatusClassId);
    SiteBlockingStatus answer = SiteBlockingStatus::Filtered;

    EXPECT_EQ(status->GetSiteBlockingStatus(User(), oxa::string8_t("http://www.example.org/"), &answer),
              oxa::result::Ok);

    EXPECT_EQ(answer, SiteBlockingStatus::WhiteListed);
    EXPECT_THAT(host.partners.Asked(), IsEmpty());
}

struct ServiceFailure
{
    const char* name;
    std::function<void(TaskControlHost&)> fail;
    oxa::result_t code;
};

class SiteBlockingStatusFailure : public ::testing::TestWithParam<ServiceFailure>
{};

TEST_P(SiteBlockingStatusFailure, AnswersTheCodeAndLeavesTheStatus)
{
    TaskControlHost host(Settings([](TaskUserSettings& user) { user.useDomainWhiteList = false; }));
    const auto status = host.Create<IAntiBannerSiteBlockingStatus>(AntiBannerSiteBlockingStatusClassId);
    GetParam().fail(host);
    SiteBlockingStatus answer = SiteBlockingStatus::WhiteListed;

    EXPECT_EQ(status->GetSiteBlockingStatus(User(), oxa::string8_t("http://partner.example.org/"), &answer),
              GetParam().code);

    EXPECT_EQ(answer, SiteBlockingStatus::WhiteListed);
}

INSTANTIATE_TEST_SUITE_P(
    Services, SiteBlockingStatusFailure,
    ::testing::Values(
        ServiceFailure{"Settings",
                       [](TaskControlHost& host) {
                           host.tasks.Fail(TaskName, TaskControlStep::GetSettings, oxa::result::AccessDenied);
                       },
                       oxa::result::AccessDenied},
        ServiceFailure{"UnknownTask", [](TaskControlHost& host) { host.tasks.Clear(); }, oxa::result::NotFound},
        ServiceFailure{"PrimaryDomain", [](TaskControlHost& host) { host.domains.Fail(oxa::result::InvalidArgument); },
                       oxa::result::InvalidArgument},
        ServiceFailure{"Partners", [](TaskControlHost& host) { host.partners.Fail(oxa::result::InvalidState); },
                       oxa::result::InvalidState}),
    [](const auto& example) { return std::string(example.param.name); });

TEST(SiteBlockingStatus, AnswersTheContractViolationForAUrlThatIsNone)
{
    TaskControlHost host(Settings());
    const auto status = host.Create<IAntiBannerSiteBlockingStatus>(AntiBannerSiteBlockingStatusClassId);
    SiteBlockingStatus answer = SiteBlockingStatus::PartnerSite;

    EXPECT_EQ(status->GetSiteBlockingStatus(User(), oxa::string8_t("http://["), &answer),
              oxa::result::UnknownException);
    EXPECT_EQ(status->GetSiteBlockingStatus(User(), oxa::string8_t("http://www.example.org/"), nullptr),
              oxa::result::UnknownException);
    EXPECT_EQ(answer, SiteBlockingStatus::PartnerSite);
}

struct MissingService
{
    const char* name;
    Published published;
};

class SiteBlockingStatusCreation : public ::testing::TestWithParam<MissingService>
{};

TEST_P(SiteBlockingStatusCreation, FailsWithoutAMandatoryService)
{
    TaskControlHost host({}, GetParam().published);
    oxa::objptr_t<IAntiBannerSiteBlockingStatus> status;

    EXPECT_EQ(host.Create(AntiBannerSiteBlockingStatusClassId, status), oxa::result::NotFound);

    EXPECT_FALSE(status);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), host.objectsAtStart);
}

INSTANTIATE_TEST_SUITE_P(Services, SiteBlockingStatusCreation,
                         ::testing::Values(MissingService{"Partners", {.partners = false}},
                                           MissingService{"PrimaryDomains", {.primaryDomains = false}},
                                           MissingService{"Normalizer", {.normalizer = false}}),
                         [](const auto& example) { return std::string(example.param.name); });

} // namespace
