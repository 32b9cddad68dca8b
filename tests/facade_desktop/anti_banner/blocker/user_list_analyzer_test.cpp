// A user's own lists on their own: the settings a session builds from them, and the analyzer's
// answers where the session's path does not reach them.
#include "blocker_test_host.h"
#include "facade_desktop/anti_banner/blocker/session_settings.h"
#include "facade_desktop/anti_banner/blocker/user_list_analyzer.h"
#include "internal/oxa/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace wz::tests::blocker {
namespace {

using ::testing::ElementsAre;
using wz::anti_banner::AntiBannerSessionSettingsHolder;
using wz::anti_banner::BuildSessionSettings;
using wz::anti_banner::TaskUserSettings;
using wz::anti_banner::UserListAnalyzer;

// Tests the user's lists without a blocker or a session. BuildSessionSettings turns the user's
// settings into matchers, a shared holder keeps the result, and the analyzer asks the holder again
// for each question. The tests therefore change the settings under a living analyzer, and check
// which matchers get built and when a URL is parsed at all.
class Lists : public ::testing::Test, public BlockerHost
{
protected:
    // Shared, because the analyzer keeps the holder while a test may keep it too and put new
    // settings in.
    std::shared_ptr<AntiBannerSessionSettingsHolder> Holder(const TaskUserSettings& user)
    {
        return std::make_shared<AntiBannerSessionSettingsHolder>(BuildSessionSettings(matchers, user));
    }

    UserListAnalyzer AnalyzerOver(std::shared_ptr<AntiBannerSessionSettingsHolder> holder)
    {
        return UserListAnalyzer(oxa::objptr_t<oxa::ITracer>(&core.tracer), urls, std::move(holder));
    }
};

TEST_F(Lists, BuildMatchersOnlyForTheListsInUse)
{
    TaskUserSettings user;
    user.useDomainWhiteList = false;
    user.usePartnersWhiteList = false;
    user.requestUrlMaskBlackList = Entries({{"ads.example.net", true}});
    const auto settings = BuildSessionSettings(matchers, user);

    EXPECT_FALSE(settings.usePartnersWhiteList);
    EXPECT_FALSE(settings.useDomainWhiteList);
    EXPECT_FALSE(settings.domainWhiteList);
    // This list is empty but in use by default, so it gets a matcher all the same.
    EXPECT_TRUE(settings.requestUrlMaskWhiteList);
    EXPECT_TRUE(settings.requestUrlMaskBlackList);
    // Two records for two matchers, one for each URL mask list; the domain list that is switched
    // off adds none.
    EXPECT_THAT(matchers.expanded.All(), ElementsAre(true, true));
}

TEST_F(Lists, ParseNothingWhenNoListIsInUse)
{
    TaskUserSettings user;
    user.useDomainWhiteList = false;
    user.useRequestUrlMaskWhiteList = false;
    user.useRequestUrlMaskBlackList = false;
    const auto analyzer = AnalyzerOver(Holder(user));

    // The page URL cannot be parsed, yet neither an exception nor a trace follows, because with
    // all three lists off nothing looks at it.
    EXPECT_EQ(analyzer.Analyze(Request("", "http://["), u"http://["), NoListVerdict);
    EXPECT_THAT(RecordsWith(core.tracer, "invalid referer"), ::testing::IsEmpty());
}

TEST_F(Lists, FailForARequestUrlThatIsNoUrl)
{
    // Default settings have lists in use, so here the request URL does get parsed, and its failure
    // comes out as an exception instead of as no verdict.
    const auto analyzer = AnalyzerOver(Holder({}));
    EXPECT_THROW(analyzer.Analyze(Request("", "http://www.example.org/"), u"http://www.example.org/"),
                 oxa::CheckResultFailedException);
}

TEST_F(Lists, CheckAPageAgainstTheDomainWhiteListInUse)
{
    TaskUserSettings user;
    user.domainWhiteList = Entries({{"example.org", true}});
    const auto holder = Holder(user);
    const auto analyzer = AnalyzerOver(holder);

    // The entry example.org covers its subdomain www, while example.com is another domain and gets
    // no verdict.
    EXPECT_EQ(analyzer.CheckDomainWhiteList(u"http://www.example.org/page"), WhiteDomain);
    EXPECT_EQ(analyzer.CheckDomainWhiteList(u"http://www.example.com/"), NoListVerdict);
    EXPECT_THROW(analyzer.CheckDomainWhiteList(u""), oxa::CheckResultFailedException);

    user.useDomainWhiteList = false;
    // Replaces the settings in the holder that the analyzer already has; the page that was white
    // above has no verdict now.
    holder->SetSettings(BuildSessionSettings(matchers, user));
    EXPECT_EQ(analyzer.CheckDomainWhiteList(u"http://www.example.org/page"), NoListVerdict)
        << "a new copy of the settings for every question";
}

} // namespace
} // namespace wz::tests::blocker
