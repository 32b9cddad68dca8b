// The host's services around the tracking-protection engine: the site classifier's kinds, the
// text converter's UTF-8, the two event sinks, the browser plug-in's control and the parent-page
// provider. Each answers as it is told and keeps what it was given.
#include "host/dnt_host_services.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using ::testing::ElementsAre;
using wz::dnt_engine::ProcessingResult;
using wz::dnt_engine::TrackingServiceCategory;

constexpr oxa::result_t Broken = static_cast<oxa::result_t>(0x80000099U);

// A URL and the number expected for it, written as a number and not as the named constant, so the
// test also pins the constants' values.
struct KindCase
{
    const char* url;
    std::uint32_t kind;
};

TEST(DntSiteClassifier, GivesTheKindOfTheHostOfAUrl)
{
    wz::host::DntSiteClassifier classifier({{"partner.example.com", wz::dnt_facade::PartnerSiteKind},
                                            {"legacy.example.com", wz::dnt_facade::IncompatibleSiteKind}});
    for (const KindCase& test :
         {KindCase{"http://partner.example.com/a?b", 6}, KindCase{"https://LEGACY.example.com/", 7},
          KindCase{"http://www.partner.example.com/", 0}, KindCase{"http://www.example.org/", 0}, KindCase{"", 0},
          KindCase{"partner.example.com", 6}}) {
        // 99 is none of the expected kinds, so the 0 of an unknown host is shown to have been
        // written.
        std::uint32_t kind = 99;
        EXPECT_EQ(classifier.GetSiteKind(oxa::string8_t(test.url), &kind), oxa::result::Ok) << test.url;
        EXPECT_EQ(kind, test.kind) << test.url;
    }
    EXPECT_EQ(classifier.Reserved3(), oxa::result::NotImplemented);
    EXPECT_EQ(classifier.Reserved4(), oxa::result::NotImplemented);
    EXPECT_EQ(classifier.Reserved5(), oxa::result::NotImplemented);

    classifier.Fail(Broken);
    std::uint32_t kind = 99;
    EXPECT_EQ(classifier.GetSiteKind(oxa::string8_t("http://partner.example.com/"), &kind), Broken);
    // A failing call leaves the caller's value alone, so a caller must look at the code before the
    // kind.
    EXPECT_EQ(kind, 99U);
    classifier.Fail(oxa::result::Ok);
    EXPECT_EQ(classifier.GetSiteKind(oxa::string8_t("http://partner.example.com/"), &kind), oxa::result::Ok);
    EXPECT_EQ(kind, 6U);
    // Six questions in the loop, one that failed and one after the failure was switched off.
    EXPECT_EQ(classifier.Asked().size(), 8U) << "failed calls included";
}

TEST(TextConverter, WritesUtf8FromSlot4)
{
    wz::host::TextConverter converter;
    // Four UTF-16 units, since U+1F600 takes a surrogate pair. They become seven bytes: one for h,
    // two for U+00E9 and four for the pair, which must be joined before it is encoded.
    const std::u16string text = u"h\u00e9\U0001F600";
    oxa::string8_t out("stale");
    ASSERT_EQ(
        converter.ToMultiByte(0, app_core::MultiByteEncoding::Utf8, 1, text.data(), text.data() + text.size(), &out),
        oxa::result::Ok);
    EXPECT_EQ(out.view(), "h\xC3\xA9\xF0\x9F\x98\x80");
    // Two null pointers are an empty range: the call succeeds and clears what the first conversion
    // left in the output.
    ASSERT_EQ(converter.ToMultiByte(0, app_core::MultiByteEncoding::Utf8, 1, nullptr, nullptr, &out), oxa::result::Ok);
    EXPECT_TRUE(out.empty());

    // An encoding that the converter does not write.
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange)
    EXPECT_EQ(converter.ToMultiByte(0, static_cast<app_core::MultiByteEncoding>(2), 1, text.data(),
                                    text.data() + text.size(), &out),
              oxa::result::NotSupported);
    converter.Fail(Broken);
    // Given a known value first, because a failing call must not touch the output.
    out = "kept";
    EXPECT_EQ(
        converter.ToMultiByte(0, app_core::MultiByteEncoding::Utf8, 1, text.data(), text.data() + text.size(), &out),
        Broken);
    EXPECT_EQ(out.view(), "kept");
    EXPECT_EQ(converter.Reserved3(), oxa::result::NotImplemented);
    // Two conversions, the unsupported encoding and the failed call. The reserved slot is not
    // counted.
    EXPECT_EQ(converter.Calls(), 4U);
}

TEST(DntEventSinks, KeepEveryEventAndAnswerAsTold)
{
    wz::host::TrackingBlockEvents blocks;
    const wz::dnt::TrackingBlockEvent block{u"http://www.example.org/", u"Example Analytics",
                                            TrackingServiceCategory::WebAnalytics, u"http://tracker.example.net/t.gif",
                                            ProcessingResult::Blocked};
    EXPECT_EQ(blocks.OnTrackingBlockEvent(block), oxa::result::Ok);
    blocks.Answer(Broken);
    // The answer does not decide what is kept: the event is recorded although the sink fails,
    // hence two equal records below.
    EXPECT_EQ(blocks.OnTrackingBlockEvent(block), Broken);
    // The record stores category and result as numbers; WebAnalytics and Blocked are both 2, so
    // swapping the two would go unnoticed here.
    const wz::host::TrackingBlockEventRecord kept{u"http://www.example.org/", u"Example Analytics", 2,
                                                  u"http://tracker.example.net/t.gif", 2};
    EXPECT_THAT(blocks.Events(), ElementsAre(kept, kept));

    wz::host::NotTrackingEvents passes;
    EXPECT_EQ(passes.OnNotTrackingEvent({u"http://www.example.org/", u"http://www.example.org/a"}), oxa::result::Ok);
    passes.Answer(Broken);
    EXPECT_EQ(passes.OnNotTrackingEvent({u"", u"http://www.example.org/b"}), Broken);
    EXPECT_THAT(passes.Events(),
                ElementsAre(wz::host::NotTrackingEventRecord{u"http://www.example.org/", u"http://www.example.org/a"},
                            wz::host::NotTrackingEventRecord{u"", u"http://www.example.org/b"}));
}

TEST(DntPlugin, HandsOutItsControlWhichKeepsWhatTheTaskTellsIt)
{
    wz::host::DntPlugin plugin;
    {
        oxa::objptr_t<plugins::dnt::IDntPluginControl> control;
        ASSERT_EQ(plugin.GetControl(control.Receive()), oxa::result::Ok);
        // The pointer's own scope ends before the count is read again, so 1 here and 0 after the
        // scope show that the plug-in hands out a counted reference to its one control.
        EXPECT_EQ(plugin.Control().References(), 1);
        plugins::dnt::DntPluginSettings settings;
        settings.blockMode = true;
        settings.socialNetworkServices.push_back({u"Example Social", false});
        settings.blockWebBug = true;
        EXPECT_EQ(control->SetSettings(settings), oxa::result::Ok);
        EXPECT_EQ(control->SetSiteBlocking(u"www.example.org", false), oxa::result::Ok);
    }
    EXPECT_EQ(plugin.Control().References(), 0);
    // The settings are kept as copies that outlast the caller's structure. The two members that
    // are false were not set above.
    EXPECT_THAT(plugin.Control().Settings(),
                ElementsAre(wz::host::DntPluginSettingsRecord{true, {{u"Example Social", false}}, false, false, true}));
    EXPECT_THAT(plugin.Control().Sites(), ElementsAre(wz::host::DntPluginSiteCall{u"www.example.org", false}));

    plugin.Fail(Broken);
    oxa::objptr_t<plugins::dnt::IDntPluginControl> control;
    EXPECT_EQ(plugin.GetControl(control.Receive()), Broken);
    // Detach gives up the pointer without releasing it. Nothing is lost, because a failed
    // GetControl must leave it null.
    EXPECT_EQ(control.Detach(), nullptr);
}

TEST(ParentPages, KnowThePagesTheyAreToldAndNoOther)
{
    wz::host::ParentPages pages;
    oxa::string8_t url("kept");
    // A page that was not set is NotFound, and the caller's URL stays as it was.
    EXPECT_EQ(pages.GetParentPageUrl("http://www.example.org/", 4100, &url), oxa::result::NotFound);
    EXPECT_EQ(url.view(), "kept");
    pages.SetPage("http://www.example.org/", "http://www.example.org/news");
    EXPECT_EQ(pages.GetParentPageUrl("http://www.example.org/", 4100, &url), oxa::result::Ok);
    EXPECT_EQ(url.view(), "http://www.example.org/news");
    pages.Fail(Broken);
    EXPECT_EQ(pages.GetParentPageUrl("http://www.example.org/", 4200, &url), Broken);
    // All three questions are kept with their number, including the one without a page and the one
    // that failed. SetPage takes no number: the page is found by the first argument.
    EXPECT_THAT(pages.Asked(), ElementsAre(wz::host::ParentPageQuestion{"http://www.example.org/", 4100},
                                           wz::host::ParentPageQuestion{"http://www.example.org/", 4100},
                                           wz::host::ParentPageQuestion{"http://www.example.org/", 4200}));
}

} // namespace
