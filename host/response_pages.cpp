/*
 * Joins two parallel tables by index: one holds the file and scope names of the pages, the other
 * the settings members that receive them. ResponsePageSettings walks both in one loop, so a new
 * page needs an entry at the same place in each table and a higher ResponsePageCount.
 */
#include "host/response_pages.h"

#include "oxa/string.h"

#include <cstddef>
#include <string>

namespace wz::host {
namespace {

// A list shorter than the count still compiles and leaves empty names at the end.
constexpr std::array<ResponsePage, ResponsePageCount> Pages{{
    {u"anti_phishing.html", u"wz_anti_phishing"},
    {u"anti_malware.html", u"wz_anti_malware"},
    {u"harmful.html", u"wz_harmful"},
    {u"arenix.html", u"wz_arenix"},
    {u"web_site_control.html", u"wz_web_site_control"},
    {u"internet_usage_control.html", u"wz_internet_usage_control"},
    {u"personal_info_control.html", u"wz_personal_info_control"},
    {u"file_download_control.html", u"wz_file_download_control"},
    {u"web_site_blocker.html", u"wz_web_site_blocker"},
    {u"strict_prohibited.html", u"wz_strict_prohibited"},
}};

using Settings = wz::response_provider::ResponseProviderSettings;
using Field = oxa::string16_t Settings::*;

// Pointers to members, not to strings: they name a place in any Settings object and can be
// constant before one exists. A row missing from Fields would leave null ones, which must not be
// applied.
struct PairFields
{
    Field templateFile;
    Field scope;
};

// In the order of Pages.
constexpr std::array<PairFields, ResponsePageCount> Fields{{
    {&Settings::antiPhishingTemplate, &Settings::antiPhishingScope},
    {&Settings::antiMalwareTemplate, &Settings::antiMalwareScope},
    {&Settings::harmfulTemplate, &Settings::harmfulScope},
    {&Settings::arenixTemplate, &Settings::arenixScope},
    {&Settings::webSiteControlTemplate, &Settings::webSiteControlScope},
    {&Settings::internetUsageControlTemplate, &Settings::internetUsageControlScope},
    {&Settings::personalInfoControlTemplate, &Settings::personalInfoControlScope},
    {&Settings::fileDownloadControlTemplate, &Settings::fileDownloadControlScope},
    {&Settings::webSiteBlockerTemplate, &Settings::webSiteBlockerScope},
    {&Settings::strictProhibitedTemplate, &Settings::strictProhibitedScope},
}};

} // namespace

// The table is constant and lives as long as the program, so the reference stays valid.
const std::array<ResponsePage, ResponsePageCount>& ResponsePages()
{
    return Pages;
}

Settings ResponsePageSettings(const std::filesystem::path& dataFolder)
{
    Settings settings;
    // Converted to UTF-16 whatever form the platform uses for its paths.
    const std::u16string folder = (dataFolder / TemplatesFolderName).u16string();
    settings.templatesFolder = oxa::string16_t(std::u16string_view(folder));
    for (std::size_t page = 0; page < ResponsePageCount; ++page) {
        // Round 0, for example, puts anti_phishing.html into antiPhishingTemplate, and the next
        // line wz_anti_phishing into antiPhishingScope.
        settings.*Fields[page].templateFile = oxa::string16_t(Pages[page].templateFile);
        settings.*Fields[page].scope = oxa::string16_t(Pages[page].scope);
    }
    return settings;
}

} // namespace wz::host
