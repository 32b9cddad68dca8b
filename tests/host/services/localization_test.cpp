// The host's localization manager: scope files, the culture fallback and the "{Timestamp}"
// parameter.
#include "app_ctrl/process_culture.h"
#include "host/host_object.h"
#include "host/localization.h"
#include "localization_manager/localization_manager.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using wz::host::LocalizationError;
using wz::host::LocalizationTable;

// These are the numbers that scope files use as culture keys, "8" and "10". Table() has nothing
// for Japanese, which makes it the culture without texts of its own.
constexpr std::uint32_t English = 8;
constexpr std::uint32_t Arabic = 10;
constexpr std::uint32_t Japanese = 17;

// Answers T1, T2 and so on, which makes the number of calls visible in the finished text, and
// records the names it was asked for.
class CountingResolver final : public wz::host::HostObject<localization_manager::IParamResolver>
{
public:
    oxa::result_t ResolveParam(const oxa::string16_t& name, oxa::string16_t* value) noexcept override
    {
        // Recorded before the failure check, so refused calls count too.
        names.emplace_back(name.view());
        if (failure != oxa::result::Ok) {
            return failure;
        }
        // T1 for the first call, T2 for the second...
        std::u16string answer(u"T");
        // The name is already in the list, so the first call sees size 1 and appends '1'. One
        // digit is enough for up to nine calls.
        answer.push_back(static_cast<char16_t>(u'0' + names.size()));
        *value = oxa::string16_t(std::u16string_view(answer));
        return oxa::result::Ok;
    }

    std::vector<std::u16string> names;
    // Once a test sets this, later calls return it and leave the caller's value as it was.
    oxa::result_t failure = oxa::result::Ok;
};

// Scope, then culture, then key. Arabic has its own "Action" but neither "Only" nor "Time", so
// asking for those in Arabic exercises the fallback.
LocalizationTable Table()
{
    return {
        {u"wz_page",
         {{English, {{u"Action", u"Blocked"}, {u"Only", u"English only"}, {u"Time", u"At {Timestamp}, {Timestamp}."}}},
          {Arabic, {{u"Action", u"محظور"}}}}}};
}

wz::helpers::ProcessCulture Culture(std::uint32_t value)
{
    wz::helpers::ProcessCulture culture;
    culture.culture = value;
    return culture;
}

class LocalizationManagerTest : public ::testing::Test
{
protected:
    oxa::objptr_t<localization_manager::ILocalizer> Localizer(std::uint32_t culture,
                                                              localization_manager::IParamResolver* resolver = nullptr)
    {
        oxa::objptr_t<localization_manager::ILocalizer> localizer;
        EXPECT_EQ(m_manager->GetLocalizer(oxa::string16_t(u"wz_page"), Culture(culture), resolver, localizer.Receive()),
                  oxa::result::Ok);
        return localizer;
    }

    static std::u16string Text(localization_manager::ILocalizer& localizer, const char16_t* key)
    {
        // Filled beforehand, so a GetText that answers Ok without writing is caught by the
        // comparison with the expected text.
        oxa::string16_t text(u"stale");
        EXPECT_EQ(localizer.GetText(oxa::string16_t(key), &text), oxa::result::Ok) << "key found";
        return std::u16string(text.view());
    }

    // gtest builds a new fixture for each test, so no test sees another's manager.
    const oxa::objptr_t<localization_manager::ILocalizationManager> m_manager =
        wz::host::CreateLocalizationManager(Table());
};

struct Lookup
{
    const char* name;
    std::uint32_t culture;
    const char16_t* key;
    std::u16string text;

    friend void PrintTo(const Lookup& value, std::ostream* out)
    {
        *out << value.name;
    }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one from the fixture.
class LocalizationLookup : public LocalizationManagerTest, public ::testing::WithParamInterface<Lookup>
{};

// The fallback works key by key: Arabic answers "Action" itself and takes "Only" from English,
// whereas Japanese, with no entry at all, still gets a localizer and English texts.
TEST_P(LocalizationLookup, FallsBackToEnglish)
{
    const auto& [name, culture, key, expected] = GetParam();
    EXPECT_EQ(Text(*Localizer(culture), key), expected) << name;
}

INSTANTIATE_TEST_SUITE_P(Cultures, LocalizationLookup,
                         ::testing::Values(Lookup{"English", English, u"Action", u"Blocked"},
                                           Lookup{"ArabicOwnText", Arabic, u"Action", u"محظور"},
                                           Lookup{"ArabicFallback", Arabic, u"Only", u"English only"},
                                           Lookup{"UnknownCulture", Japanese, u"Action", u"Blocked"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LocalizationManagerTest, AnswersNotFoundForWhatNoCultureHas)
{
    oxa::string16_t text(u"stale");
    EXPECT_EQ(Localizer(Arabic)->GetText(oxa::string16_t(u"Missing"), &text), oxa::result::NotFound);
    // A failed GetText leaves its output alone, unlike GetLocalizer below, which clears its own.
    EXPECT_EQ(text.view(), u"stale");
    EXPECT_EQ(Localizer(English)->GetText(oxa::string16_t(u"action"), &text), oxa::result::NotFound)
        << "keys are exact";
    EXPECT_EQ(Localizer(English)->GetText(oxa::string16_t(u"Action"), nullptr), oxa::result::InvalidArgument);

    // Gives the raw pointer a value other than null, so the check after the failed call shows that
    // it was cleared. The reference stays with this holder, so overwriting the raw pointer loses
    // nothing.
    const auto held = Localizer(English);
    localization_manager::ILocalizer* localizer = held.Get();
    EXPECT_EQ(m_manager->GetLocalizer(oxa::string16_t(u"wz_other"), Culture(English), nullptr, &localizer),
              oxa::result::NotFound);
    EXPECT_EQ(localizer, nullptr);
    EXPECT_EQ(m_manager->GetLocalizer(oxa::string16_t(u"wz_page"), Culture(English), nullptr, nullptr),
              oxa::result::InvalidArgument);
}

TEST_F(LocalizationManagerTest, AsksTheResolverForTheTimestampEachTimeATextIsGiven)
{
    // Declared outside the inner block so that it outlives the localizer; the count can then be
    // checked both while the localizer holds it and after its release.
    CountingResolver resolver;
    {
        const auto localizer = Localizer(Arabic, &resolver);
        EXPECT_EQ(resolver.References(), 1) << "the localizer holds its resolver";

        // Arabic has no "Time", so this is the English text. Both placeholders get T1: the
        // resolver is asked once for a text, not once for each occurrence, and again when the text
        // is next fetched.
        EXPECT_EQ(Text(*localizer, u"Time"), u"At T1, T1.");
        EXPECT_EQ(Text(*localizer, u"Time"), u"At T2, T2.");
        // No placeholder in this text, so the resolver is not asked; the list of names checked
        // next still has two entries.
        EXPECT_EQ(Text(*localizer, u"Action"), u"محظور");
        EXPECT_THAT(resolver.names, ElementsAre(u"Timestamp", u"Timestamp")) << "once a text, by its name";

        resolver.failure = oxa::result::NotImplemented;
        // GetText still answers Ok, as Text() checks, and the placeholder stays in the text as
        // written.
        EXPECT_EQ(Text(*localizer, u"Time"), u"At {Timestamp}, {Timestamp}.") << "a failing resolver";
    }
    EXPECT_EQ(resolver.References(), 0);
    EXPECT_EQ(Text(*Localizer(English), u"Time"), u"At {Timestamp}, {Timestamp}.") << "no resolver";
}

class LocalizationFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random suffix keeps runs at the same time, and folders left by an interrupted run,
        // from meeting.
        m_folder =
            std::filesystem::temp_directory_path() / ("wz_host_localization_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // Removes the symbolic links some tests make without following them.
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path Write(const std::string& name, const std::string& content) const
    {
        const auto file = m_folder / name;
        // The temporary stream is closed at the end of the statement, so the content is on file
        // before a loader opens it.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    // An empty answer means that nothing was thrown, and then the callers' substring checks fail.
    std::string ErrorOf(const std::string& content) const
    {
        Write("wz_bad.json", content);
        try {
            wz::host::LoadLocalization(m_folder);
        } catch (const LocalizationError& error) {
            return error.what();
        }
        return {};
    }

    std::filesystem::path m_folder;
};

TEST_F(LocalizationFolder, ReadsOneScopeAFile)
{
    Write("wz_first.json", R"({"8": {"Action": "Blocked", "Reason": "Malware"}, "10": {"Action": "محظور"}})");
    Write("wz_second.json", R"({"8": {}})");
    Write("notes.txt", "not a scope");

    // The scope's name is the file's name without ".json", and other endings are passed over. A
    // culture without texts stays in the table with an empty map.
    const LocalizationTable table = wz::host::LoadLocalization(m_folder);
    EXPECT_THAT(table,
                ElementsAre(Pair(u"wz_first", ElementsAre(Pair(English, ElementsAre(Pair(u"Action", u"Blocked"),
                                                                                    Pair(u"Reason", u"Malware"))),
                                                          Pair(Arabic, ElementsAre(Pair(u"Action", u"محظور"))))),
                            Pair(u"wz_second", ElementsAre(Pair(English, ::testing::IsEmpty())))));
}

struct Unusable
{
    const char* name;
    const char* json;
    const char* message;

    friend void PrintTo(const Unusable& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class UnusableScope : public LocalizationFolder, public ::testing::WithParamInterface<Unusable>
{};

TEST_P(UnusableScope, NamesTheFileAndWhat)
{
    const std::string error = ErrorOf(GetParam().json);
    // The message starts with the full path; what follows leads to the place inside the file, as
    // in "8: Action: expected a text".
    EXPECT_THAT(error, HasSubstr((m_folder / "wz_bad.json").string() + ": "));
    EXPECT_THAT(error, HasSubstr(GetParam().message));
}

// "-8" would parse as a signed number and is refused all the same. The last case ends a string
// after C3, the first byte of a two-byte sequence, and the parser reports it as a syntax error.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableScope,
    ::testing::Values(Unusable{"NoJson", R"({"8": {"Action": }})", "syntax error"},
                      Unusable{"NoObject", "[]", "expected an object of cultures"},
                      Unusable{"CultureNoNumber", R"({"en": {}})", "\"en\" is no culture value"},
                      Unusable{"CultureNegative", R"({"-8": {}})", "\"-8\" is no culture value"},
                      Unusable{"TextsNoObject", R"({"8": ["Blocked"]})", "8: expected an object of texts"},
                      Unusable{"TextNoString", R"({"8": {"Action": 7}})", "8: Action: expected a text"},
                      Unusable{"NoUtf8", "{\"8\": {\"Action\": \"\xC3\"}}", "syntax error"}),
    [](const ::testing::TestParamInfo<Unusable>& test) { return test.param.name; });

TEST_F(LocalizationFolder, SkipsALinkToNothingAndRefusesOneThatCannotBeFollowed)
{
    Write("wz_first.json", R"({"8": {"Action": "Blocked"}})");
    std::filesystem::create_symlink(m_folder / "missing.json", m_folder / "wz_dangling.json");
    // The dangling link has the right ending and is listed, but its target does not exist. It is
    // ignored, and the scope beside it still loads.
    EXPECT_THAT(wz::host::LoadLocalization(m_folder), ElementsAre(Pair(u"wz_first", ::testing::_)));

    const auto loop = m_folder / "wz_loop.json";
    // A link to itself can never be resolved, which is an error other than a missing target, so
    // loading stops and names the link.
    std::filesystem::create_symlink(loop, loop);
    try {
        wz::host::LoadLocalization(m_folder);
        ADD_FAILURE() << "no error";
    } catch (const LocalizationError& error) {
        EXPECT_THAT(error.what(), HasSubstr(loop.string() + ": cannot be examined"));
    }
}

TEST_F(LocalizationFolder, RefusesAFolderThatCannotBeListed)
{
    const auto missing = m_folder / "missing";
    try {
        wz::host::LoadLocalization(missing);
        ADD_FAILURE() << "no error";
    } catch (const LocalizationError& error) {
        // The whole message is compared here, not a part of it; the std::string on the right makes
        // this a comparison of text rather than of pointers.
        EXPECT_EQ(error.what(), missing.string() + ": cannot be listed");
    }
}

} // namespace
