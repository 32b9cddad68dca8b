// The host's localization manager, over the texts of the data folder's localization/: one JSON
// file per scope, named after it ("wz_anti_malware.json"), that maps each culture value to its
// texts: {"8": {"Action": "...", ...}, "10": {...}}. A culture without a text of its own for a key
// falls back to culture 8. A text may name the parameter "{Timestamp}", which the localizer asks
// the caller's resolver for each time it gives the text; a resolver that fails, or none, leaves it
// as written. A key that no culture has is 0x8000004C. Immutable; any thread.
#pragma once

#include "localization_manager/localization_manager.h"
#include "oxa/objptr.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace wz::host {

inline constexpr std::uint32_t FallbackCulture = 8;

// scope -> culture -> key -> text.
using LocalizationTable = std::map<std::u16string, std::map<std::uint32_t, std::map<std::u16string, std::u16string>>>;

// Texts that cannot be used; one line that says which file and what.
class LocalizationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every scope file of `folder`.
LocalizationTable LoadLocalization(const std::filesystem::path& folder);

oxa::objptr_t<localization_manager::ILocalizationManager> CreateLocalizationManager(LocalizationTable table);

} // namespace wz::host
