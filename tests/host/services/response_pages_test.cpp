// The block pages of the data folder: the ten templates, the scopes of their texts in both
// languages, the two category scopes, and the response provider's settings for the folder.
#include "host/host_config.h"
#include "host/localization.h"
#include "host/response_pages.h"
#include "internal/oxa/convert_utf.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The numbers under which a scope of the localization table files its texts for each language;
// KeysOf looks them up.
constexpr std::uint32_t English = 8;
constexpr std::uint32_t Arabic = 10;
// "{Timestamp}" between LEFT-TO-RIGHT ISOLATE and POP DIRECTIONAL ISOLATE, in UTF-8.
constexpr const char* IsolatedTimestamp = "\xE2\x81\xA6{Timestamp}\xE2\x81\xA9";
// Stands for the product-name key, whose middle is the environment's product type.
constexpr const char* ProductNameKey = "ProductName";

// The path is a macro, fixed when the tests are compiled. The tests read the real folder, so an
// edit to a template or a text can fail them without any change to the code.
std::filesystem::path DataFolder()
{
    return WZ_HOST_DATA_PATH;
}

using Names = std::set<std::string>;

// Three placeholders stand against a single key, ProductNameKey, in the key sets below.
Names ProductNames()
{
    return {"$PRODUCT", "$PRODNAME1", "$PRODNAME2"};
}
// Apart from the product name, WebAvKeys holds these same names without the "$", as ParentalKeys
// does for ParentalTexts. A text added to one set belongs in its partner too.
Names WebAvTexts()
{
    return {"$Action", "$DetailsTitle", "$UrlSectionTitle", "$Reason", "$BlockedByWebAV"};
}
Names ParentalTexts()
{
    return {"$Action", "$DetailsTitle", "$UrlSectionTitle", "$Reason", "$BlockedByParentalControl", "$BackControlText"};
}
Names WebAvKeys()
{
    return {ProductNameKey, "Action", "DetailsTitle", "UrlSectionTitle", "Reason", "BlockedByWebAV"};
}
Names ParentalKeys()
{
    return {ProductNameKey,   "Action", "DetailsTitle", "UrlSectionTitle", "Reason", "BlockedByParentalControl",
            "BackControlText"};
}
// Keys only: no page has a placeholder of the same name, so these never appear on the placeholder
// side of a Page.
Names WebSiteControlReasons()
{
    return {"WSCCategoryReasonNoReason",          "WSCCategoryReasonDatabase",
            "WSCCategoryReasonHeuristic",         "WSCCategoryReasonCloud",
            "WSCVerdictReasonNoReason",           "WSCVerdictReasonWhiteList",
            "WSCVerdictReasonExclusiveWhiteList", "WSCVerdictReasonBlackList"};
}

// Nested brace lists become sets on the way in, so literal names and the helper sets above can be
// mixed. A name found in two parts counts once.
Names Joined(std::initializer_list<Names> parts)
{
    Names joined;
    for (const Names& part : parts) {
        joined.insert(part.begin(), part.end());
    }
    return joined;
}

// What one page is expected to hold. Both sets are compared exactly, so a missing name and a
// surplus one each fail a test; the keys apply to both languages alike.
struct Page
{
    const char* templateFile;
    Names placeholders;
    Names keys;
};

// The pages in the order of the response provider's settings, each with the placeholders its
// filler replaces and the keys it asks for.
std::vector<Page> Pages()
{
    const Names webSiteControlPlaceholders =
        Joined({{"%RTL_SUPPORT_TEXT_DIRECTION%", "%URLTOREPORT%", "%URLTOREPORTDIGEST%", "%FALSEPOSITIVEWARNURL%",
                 "$FalsePositiveWarn", "%REASON_INFO%", "$MessageGeneratedTimestamp", "%TITLE_BACKGROUND%",
                 "%PANEL_BACKGROUND%"},
                ProductNames(),
                ParentalTexts()});
    const Names webSiteControlKeys =
        Joined({ParentalKeys(), {"FalsePositiveWarn", "MessageGeneratedTimestamp"}, WebSiteControlReasons()});
    // The website control set without the false-positive link, its text and the two background
    // colours; three pages share it.
    const Names limitPlaceholders = Joined({{"%RTL_SUPPORT_TEXT_DIRECTION%", "%URLTOREPORT%", "%URLTOREPORTDIGEST%",
                                             "%REASON_INFO%", "$MessageGeneratedTimestamp"},
                                            ProductNames(),
                                            ParentalTexts()});
    const Names webAvPlaceholders =
        Joined({{"%RTL_SUPPORT_TEXT_DIRECTION%", "%URLTOREPORT%", "%URLTOREPORTDIGEST%", "%FALSEPOSITIVEWARNURL%",
                 "%DETECTSOURCE%", "$FalsePositiveWarn", "$MessageGeneratedTimestamp"},
                ProductNames(),
                WebAvTexts()});
    // The position of a page is its identity: the tests compare entry by index with
    // ResponsePages() and with the settings' fields, so a new page has to go in at the same place
    // everywhere. The harmful page is the one without the reported URL and the timestamp.
    return {
        {"anti_phishing.html", Joined({webAvPlaceholders, {"%TITLE_BACKGROUND%", "%PANEL_BACKGROUND%"}}),
         Joined(
             {WebAvKeys(),
              {"FalsePositiveWarn", "DetectDatabase", "DetectHeuristic", "DetectCloud", "MessageGeneratedTimestamp"}})},
        {"anti_malware.html", webAvPlaceholders,
         Joined({WebAvKeys(),
                 {"SourceUndefined", "SourceDatabase", "SourceCloud", "SourceUserList", "FalsePositiveWarn",
                  "MessageGeneratedTimestamp"}})},
        {"harmful.html",
         Joined({{"%RTL_SUPPORT_TEXT_DIRECTION%", "$TqzrHeader", "$TqzrDescription", "%REASON_INFO%", "$TqzrLinkLabel",
                  "%TQZR_LINK%", "%FALSEPOSITIVEWARNURL%", "$BlockedByWebAV", "$SourceCloud", "$FalsePositiveWarn",
                  "$Leave"},
                 ProductNames(),
                 ParentalTexts()}),
         Joined({ParentalKeys(),
                 {"TqzrHeader", "TqzrDescription", "TqzrLinkLabel", "BlockedByWebAV", "SourceCloud",
                  "FalsePositiveWarn", "Leave"}})},
        {"arenix.html",
         Joined({{"%RTL_SUPPORT_TEXT_DIRECTION%", "%URLTOREPORT%", "%URLTOREPORTDIGEST%", "$BlockedByWebAV",
                  "%FALSEPOSITIVEWARNURL%", "$FalsePositiveWarn", "%DETECTSOURCE%", "$MessageGeneratedTimestamp"},
                 ProductNames(),
                 ParentalTexts()}),
         Joined({ParentalKeys(), {"BlockedByWebAV", "FalsePositiveWarn", "SourceCloud", "MessageGeneratedTimestamp"}})},
        {"web_site_control.html", webSiteControlPlaceholders, webSiteControlKeys},
        {"internet_usage_control.html", limitPlaceholders,
         Joined({ParentalKeys(),
                 {"IUCDayLimitExhausted", "IUCForbiddenDayPeriod", "IUCOutagePeriod", "MessageGeneratedTimestamp"}})},
        {"personal_info_control.html", limitPlaceholders,
         Joined({ParentalKeys(), {"PICReason", "MessageGeneratedTimestamp"}})},
        {"file_download_control.html", limitPlaceholders,
         Joined({ParentalKeys(), {"FDKReason", "MessageGeneratedTimestamp"}})},
        {"web_site_blocker.html", webSiteControlPlaceholders, webSiteControlKeys},
        {"strict_prohibited.html", webSiteControlPlaceholders, webSiteControlKeys},
    };
}

// The converted string is a temporary that lives until the end of this statement, so its view has
// to be copied into a std::string here.
std::string Utf8(std::u16string_view text)
{
    return std::string(wz::helpers::text::ToUtf8(oxa::string16_t(text)).view());
}

// Binary mode keeps the bytes as stored, without line-end translation, for the UTF-8 check. A file
// that cannot be opened records a failure and yields an empty string.
std::string ReadTemplate(const std::string& name)
{
    std::ifstream stream(DataFolder() / wz::host::TemplatesFolderName / name, std::ios::binary);
    EXPECT_TRUE(stream.is_open()) << name;
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

bool IsUtf8(const std::string& text)
{
    oxa::string16_t decoded;
    return oxa::Succeeded(wz::helpers::ConvertUtf8ToUtf16(text.data(), text.data() + text.size(), decoded));
}

// Compares against ASCII ranges, so the bytes of a multi-byte UTF-8 character end a name whether
// char is signed or not. Capitals and the underscore count in both modes; `anyCase` adds small
// letters and digits.
bool IsNameCharacter(char character, bool anyCase)
{
    return (character >= 'A' && character <= 'Z') || character == '_' ||
           (anyCase && ((character >= 'a' && character <= 'z') || (character >= '0' && character <= '9')));
}

// What a page filler would take for a placeholder: "%" NAME "%" in capitals and underscores, and
// "$" followed by letters and digits.
Names Placeholders(const std::string& html)
{
    Names found;
    for (std::size_t position = 0; position < html.size(); ++position) {
        const char marker = html[position];
        if (marker != '%' && marker != '$') {
            continue;
        }
        std::size_t end = position + 1;
        while (end < html.size() && IsNameCharacter(html[end], marker == '$')) {
            ++end;
        }
        // Skips a marker without a name, as in "100%;", and a "%" name that is not closed by
        // another "%". Only the marker itself is passed over, so in "%A$B" the scan still reaches
        // "$B".
        if (end == position + 1 || (marker == '%' && (end == html.size() || html[end] != '%'))) {
            continue;
        }
        // The closing "%" belongs to the name, hence the extra 1: "%A_B%" at position 10 ends at
        // 14 and takes 5 characters, while "$Action" at 10 ends at 17 and takes 7.
        found.insert(html.substr(position, end - position + (marker == '%' ? 1 : 0)));
        // The loop's increment comes on top. After a "%" name it steps past the closing marker,
        // which must not open another name: "%A%B%" gives only "%A%". After a "$" name it lands on
        // the first character behind it, which may be a marker: "$A$B" gives both.
        position = marker == '%' ? end : end - 1;
    }
    return found;
}

// Takes the double-quoted href of every element, not just of anchors, so a linked stylesheet would
// show up as well. Repeated targets count once.
Names LinkTargets(const std::string& html)
{
    constexpr std::string_view Attribute = "href=\"";
    Names found;
    for (std::size_t start = html.find(Attribute); start != std::string::npos; start = html.find(Attribute, start)) {
        // In `<a href="%X%">` the attribute is found at 3 and the value starts at 9; the quote at
        // 12 leaves 3 characters. Moving `start` forward also keeps the next search from finding
        // the same attribute again. Without a closing quote the value runs to the end of the page.
        start += Attribute.size();
        found.insert(html.substr(start, html.find('"', start) - start));
    }
    return found;
}

class ResponsePages : public ::testing::Test
{
protected:
    // Builds the key from the product type in the host configuration: a type of "x" gives
    // "ProductName_x_Full". If the type is missing, the failed EXPECT does not return, so the end
    // iterator is tested again before it is used and the result is empty.
    static std::string ProductNameKeyOfTheEnvironment()
    {
        const auto config = wz::host::LoadHostConfig(DataFolder() / wz::host::HostConfigFileName);
        const auto productType = config.environment.find(u"ProductType");
        EXPECT_NE(productType, config.environment.end()) << "the environment names the product type";
        return productType == config.environment.end() ? std::string()
                                                       : "ProductName_" + Utf8(productType->second) + "_Full";
    }

    // The keys of `culture` in `scope`, with the product-name key under ProductNameKey.
    Names KeysOf(std::u16string_view scope, std::uint32_t culture) const
    {
        Names keys;
        const auto texts = m_texts.find(std::u16string(scope));
        // An unknown scope or language yields an empty set, which then fails the caller's
        // comparison and names the scope or culture there.
        if (texts == m_texts.end() || !texts->second.contains(culture)) {
            return keys;
        }
        for (const auto& [key, text] : texts->second.at(culture)) {
            const std::string name = Utf8(key);
            // Only the key of the configured product is renamed. A product-name key for any other
            // type keeps its own name and fails the exact comparison with a page's keys.
            keys.insert(name == m_productNameKey ? ProductNameKey : name);
        }
        return keys;
    }

    const wz::host::LocalizationTable m_texts =
        wz::host::LoadLocalization(DataFolder() / wz::host::LocalizationFolderName);
    const std::string m_productNameKey = ProductNameKeyOfTheEnvironment();
};

TEST_F(ResponsePages, HoldThePlaceholdersOfTheirFillerOnly)
{
    const std::vector<Page> pages = Pages();
    // Has to stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(pages.size(), wz::host::ResponsePages().size());
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const Page& page = pages[index];
        EXPECT_EQ(Utf8(wz::host::ResponsePages()[index].templateFile), page.templateFile) << "settings order";

        const std::string html = ReadTemplate(page.templateFile);
        EXPECT_TRUE(IsUtf8(html)) << page.templateFile;
        EXPECT_THAT(html, HasSubstr("<html %RTL_SUPPORT_TEXT_DIRECTION%>")) << page.templateFile;
        EXPECT_THAT(html, HasSubstr("<meta charset=\"utf-8\">")) << page.templateFile;
        EXPECT_THAT(html, Not(HasSubstr("<script"))) << page.templateFile;
        // Both sides are sorted sets, so an element-by-element comparison is a comparison of their
        // contents, and a misspelt placeholder in a template fails as surely as a missing one.
        EXPECT_THAT(Placeholders(html), ElementsAreArray(page.placeholders)) << page.templateFile;

        // The blocked URL is never a link; the false-positive link, where the page has one, is.
        const Names links = LinkTargets(html);
        if (page.placeholders.contains("%FALSEPOSITIVEWARNURL%")) {
            EXPECT_THAT(links, ElementsAreArray({"%FALSEPOSITIVEWARNURL%"})) << page.templateFile;
        } else {
            EXPECT_THAT(links, IsEmpty()) << page.templateFile;
        }
    }
}

TEST_F(ResponsePages, HaveEveryTextTheyAskForInBothLanguages)
{
    ASSERT_THAT(m_productNameKey, Not(IsEmpty()));
    for (std::size_t index = 0; index < wz::host::ResponsePages().size(); ++index) {
        const std::u16string_view scope = wz::host::ResponsePages()[index].scope;
        // A copy, since the vector that Pages() returns is gone at the end of this statement and a
        // reference into it would dangle.
        const Page page = Pages()[index];
        EXPECT_THAT(KeysOf(scope, English), ElementsAreArray(page.keys)) << Utf8(scope);
        EXPECT_THAT(KeysOf(scope, Arabic), ElementsAreArray(page.keys)) << Utf8(scope);
    }
}

TEST_F(ResponsePages, HaveEveryCategoryAndThreatName)
{
    const Names categories{"_21", "_112", "_113", "_114", "_130"};
    const Names threats{"malware", "phishing"};
    for (const std::uint32_t culture : {English, Arabic}) {
        // Further categories are allowed beside the listed ones, whereas the threat names have to
        // match exactly.
        EXPECT_THAT(KeysOf(u"wz_categorization_wcc", culture), ::testing::IsSupersetOf(categories)) << culture;
        EXPECT_THAT(KeysOf(u"wz_categorization_threat", culture), ElementsAreArray(threats)) << culture;
    }
}

// Texts go into the pages unescaped and are not searched again, so they hold no markup and no
// placeholder; the time stands in them as the parameter the resolver answers. The time is digits,
// colons and blanks, which a right-to-left text would reorder part by part: there it stands in a
// left-to-right isolate.
TEST_F(ResponsePages, HaveTextsThatStandInAPageAsTheyAre)
{
    // With an empty table the loops below would not run at all and the test would pass without
    // checking a single text.
    ASSERT_THAT(m_texts, Not(IsEmpty()));
    for (const auto& [scope, cultures] : m_texts) {
        EXPECT_THAT(cultures, ::testing::SizeIs(2)) << Utf8(scope);
        for (const auto& [culture, texts] : cultures) {
            for (const auto& [key, text] : texts) {
                const std::string where = Utf8(scope) + " " + std::to_string(culture) + " " + Utf8(key);
                const std::string value = Utf8(text);
                EXPECT_THAT(value, Not(IsEmpty())) << where;
                EXPECT_EQ(value.find_first_of("<>&\"$%"), std::string::npos) << where << ": " << value;
                // Compares two truth values, so it holds in both directions: the timestamp text
                // must contain the parameter, and no other text may. The braces are not among the
                // characters refused above.
                EXPECT_EQ(key == u"MessageGeneratedTimestamp", value.find("{Timestamp}") != std::string::npos) << where;
                if (culture == Arabic && key == u"MessageGeneratedTimestamp") {
                    EXPECT_THAT(value, HasSubstr(IsolatedTimestamp)) << where;
                }
            }
        }
    }
}

TEST(ResponsePageSettings, NameEachPageOfTheDataFolderInOrder)
{
    const auto settings = wz::host::ResponsePageSettings(DataFolder());
    EXPECT_EQ(std::filesystem::path(std::u16string(settings.templatesFolder.view())),
              DataFolder() / wz::host::TemplatesFolderName);
    // Holds pointers into `settings`, in the order of Pages(), so that each template and its scope
    // can be checked by index. Two fields swapped in the settings would show up as a wrong file
    // name.
    const std::vector<std::pair<const oxa::string16_t*, const oxa::string16_t*>> pairs{
        {&settings.antiPhishingTemplate, &settings.antiPhishingScope},
        {&settings.antiMalwareTemplate, &settings.antiMalwareScope},
        {&settings.harmfulTemplate, &settings.harmfulScope},
        {&settings.arenixTemplate, &settings.arenixScope},
        {&settings.webSiteControlTemplate, &settings.webSiteControlScope},
        {&settings.internetUsageControlTemplate, &settings.internetUsageControlScope},
        {&settings.personalInfoControlTemplate, &settings.personalInfoControlScope},
        {&settings.fileDownloadControlTemplate, &settings.fileDownloadControlScope},
        {&settings.webSiteBlockerTemplate, &settings.webSiteBlockerScope},
        {&settings.strictProhibitedTemplate, &settings.strictProhibitedScope},
    };
    const std::vector<Page> pages = Pages();
    const auto texts = wz::host::LoadLocalization(DataFolder() / wz::host::LocalizationFolderName);
    for (std::size_t index = 0; index < pairs.size(); ++index) {
        EXPECT_EQ(Utf8(pairs[index].first->view()), pages[index].templateFile) << index;
        // The scope only has to exist in the table here; its keys are compared page by page in the
        // fixture's tests.
        EXPECT_TRUE(texts.contains(std::u16string(pairs[index].second->view()))) << index;
    }
}

} // namespace
