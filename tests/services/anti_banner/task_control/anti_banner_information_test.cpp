// AntiBannerInformation with and without the host's partner-site list.
#include "host/tracer.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "task_control_test_host.h"
#include "wz/anti_banner/control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using wz::anti_banner::AntiBannerInformationClassId;
using wz::anti_banner::IAntiBannerInformation;
using wz::host::TraceRecord;
using wz::tests::Narrow;
using wz::tests::TaskControlHost;
using wz::tests::Wide;

constexpr const char* MissingListRecord = "Couldn't get IPartnerInformation interface: 0x8000004c";

std::vector<std::string> Texts(const oxa::types::vector_t<oxa::string16_t>& sites)
{
    std::vector<std::string> texts;
    for (const auto& site : sites) {
        texts.push_back(Narrow(site));
    }
    return texts;
}

TEST(AntiBannerInformation, HandsOutThePartnerSites)
{
    TaskControlHost host;
    const auto information = host.Create<IAntiBannerInformation>(AntiBannerInformationClassId);
    oxa::types::vector_t<oxa::string16_t> sites{Wide("old.example.org")};

    EXPECT_EQ(information->GetPartnerSites(&sites), oxa::result::Ok);

    EXPECT_THAT(Texts(sites), ElementsAre("partner.example.org"));
    EXPECT_THAT(host.core.tracer.Records(), Not(Contains(TraceRecord{500, MissingListRecord})));
}

TEST(AntiBannerInformation, WithoutAPartnerListSaysSoOnceAndAnswersNoSites)
{
    TaskControlHost host({}, {.partners = false});
    const auto information = host.Create<IAntiBannerInformation>(AntiBannerInformationClassId);
    oxa::types::vector_t<oxa::string16_t> sites{Wide("old.example.org")};

    EXPECT_EQ(information->GetPartnerSites(&sites), oxa::result::Ok);
    EXPECT_EQ(information->GetPartnerSites(&sites), oxa::result::Ok);

    EXPECT_THAT(sites, IsEmpty());
    EXPECT_THAT(host.core.tracer.Records(), ElementsAre(TraceRecord{500, MissingListRecord}));
}

TEST(AntiBannerInformation, AnswersTheListsFailure)
{
    TaskControlHost host;
    const auto information = host.Create<IAntiBannerInformation>(AntiBannerInformationClassId);
    host.partners.Fail(oxa::result::InvalidState);
    oxa::types::vector_t<oxa::string16_t> sites;

    EXPECT_EQ(information->GetPartnerSites(&sites), oxa::result::InvalidState);
    EXPECT_EQ(information->GetPartnerSites(nullptr), oxa::result::UnknownException);
}

} // namespace
