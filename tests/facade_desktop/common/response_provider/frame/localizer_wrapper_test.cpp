// The localizer wrapper over the stand-in host's localizer: texts in both forms, 8-bit keys taken
// as UTF-8, and what a missing text does in each form.
#include "facade_desktop/common/response_provider/frame/localizer_wrapper.h"
#include "host/localization.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using wz::localization::LocalizerWrapper;

// The same name files the texts in the table and asks for them in GetLocalizer, so the two cannot
// drift apart.
constexpr std::u16string_view Scope = u"wz_scope";

// Builds a host manager with two texts in one scope and hands out the localizer for that scope.
// The manager is local and goes on return, so the wrappers under test work with nothing but the
// localizer.
oxa::objptr_t<localization_manager::ILocalizer> MakeLocalizer()
{
    const auto manager = wz::host::CreateLocalizationManager(
        {{std::u16string(Scope), {{8, {{u"Title", u"Blocked \u00E9"}, {u"Cl\u00E9", u"keyed"}}}}}});
    oxa::objptr_t<localization_manager::ILocalizer> localizer;
    // EXPECT and not ASSERT: a fatal assertion needs a function that returns void, and this one
    // returns the localizer.
    EXPECT_EQ(manager->GetLocalizer(oxa::string16_t(Scope), wz::helpers::ProcessCulture{8, {}, {}}, nullptr,
                                    localizer.Receive()),
              oxa::result::Ok);
    return localizer;
}

TEST(LocalizerWrapper, GivesUtf8OrTheTextAsItIs)
{
    const auto localizer = MakeLocalizer();
    const LocalizerWrapper<char> utf8(localizer);
    const LocalizerWrapper<char16_t> wide(localizer);

    // The letter U+00E9 is one UTF-16 unit in the table and the two bytes C3 A9 in the UTF-8 form.
    EXPECT_EQ(utf8.Get(oxa::string8_t("Title")).view(), "Blocked \xC3\xA9");
    EXPECT_EQ(utf8.Get(oxa::string16_t(u"Title")).view(), "Blocked \xC3\xA9");
    EXPECT_EQ(wide.Get(oxa::string8_t("Title")).view(), u"Blocked \u00E9");
    // value_or turns an absent text into an empty one, so a miss shows as a failed comparison
    // instead of a read of an empty optional.
    EXPECT_EQ(wide.TryGet(oxa::string16_t(u"Title")).value_or(oxa::string16_t()).view(), u"Blocked \u00E9");
    // An 8-bit key is UTF-8.
    EXPECT_EQ(utf8.Get(oxa::string8_t("Cl\xC3\xA9")).view(), "keyed");
    EXPECT_EQ(utf8.TryGet(oxa::string8_t("Cl\xC3\xA9")).value_or(oxa::string8_t()).view(), "keyed");
}

TEST(LocalizerWrapper, MissingTextThrowsTheLocalizersCodeOrIsAbsent)
{
    const LocalizerWrapper<char> texts(MakeLocalizer());
    try {
        // Get has to throw here: the FAIL below is reached only when it returns.
        texts.Get(oxa::string8_t("Missing"));
        FAIL() << "a missing text was found";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
        // The trace of the failure names the key.
        EXPECT_NE(failure.GetFullText().view().find("Missing"), std::string_view::npos);
    }
    EXPECT_FALSE(texts.TryGet(oxa::string8_t("Missing")).has_value());
    EXPECT_FALSE(LocalizerWrapper<char16_t>(MakeLocalizer()).TryGet(oxa::string16_t(u"Missing")).has_value());
}

TEST(LocalizerWrapper, KeyThatIsNoUtf8Throws)
{
    const LocalizerWrapper<char> texts(MakeLocalizer());
    // The byte 0xFF occurs nowhere in UTF-8, so this key cannot be turned into the UTF-16 form in
    // which the texts are filed.
    EXPECT_THROW(texts.Get(oxa::string8_t("\xFF")), oxa::CheckResultFailedException);
}

} // namespace
