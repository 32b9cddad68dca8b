// The names under which wz_host knows the module's features, and the filter IDs by which it tells
// which feature decided an exchange. Any thread.
#pragma once

#include "host/stand_in_host.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace wz::host {

using FeatureSet = std::set<std::string, std::less<>>;

// Every feature that wz_host knows.
FeatureSet AllFeatures();

// The features of the comma-separated `list`; false, with the word that names none in `unknown`,
// when one is no feature.
bool FeaturesOfList(std::string_view list, FeatureSet& features, std::string& unknown);

// The feature whose filters register with `filterId`, or the ID in hexadecimal when none does.
std::string FeatureOfFilter(std::uint32_t filterId);

// The line that wz_host writes for an exchange of `url`: ACTION<TAB>FEATURE<TAB>URL, with ACTION
// "pass" or "block" and FEATURE "-" or the feature whose HTTP or TLS filter blocked. No line end.
std::string VerdictLine(const ExchangeReport& report, std::string_view url);

// Offers exactly the features of `features`.
void OfferFeatures(const FeatureSet& features, StandInHostOptions& options);

} // namespace wz::host
