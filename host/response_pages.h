// The block pages of the data folder: which template of its templates/ folder and which scope of
// its localization/ folder each page of the response provider uses, in the order of the
// provider's settings, and those settings for a data folder.
#pragma once

#include "wz/response_provider/response_provider.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace wz::host {

inline constexpr std::string_view TemplatesFolderName = "templates";
inline constexpr std::string_view LocalizationFolderName = "localization";

struct ResponsePage
{
    std::u16string_view templateFile;
    std::u16string_view scope;
};

inline constexpr std::size_t ResponsePageCount = 10;

// Anti-phishing, anti-malware, harmful, arenix, web site control, internet usage control,
// personal information control, file download control, web site blocker, strict prohibition.
const std::array<ResponsePage, ResponsePageCount>& ResponsePages();

// templatesFolder is `dataFolder`'s templates/; every pair as ResponsePages() says.
wz::response_provider::ResponseProviderSettings ResponsePageSettings(const std::filesystem::path& dataFolder);

} // namespace wz::host
