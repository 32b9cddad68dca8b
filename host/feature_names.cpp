/*
 * Translates between feature words, filter IDs and the host's option flags. Features() holds the
 * one table of words and IDs; listing, parsing and reverse lookup all go through it. OfferFeatures
 * instead names each word itself, so a new feature needs both a row in the table and a line there.
 */
#include "host/feature_names.h"

#include "host/hex_text.h"
#include "wz/anti_banner/task.h"
#include "wz/anti_malware/monitor.h"
#include "wz/anti_phishing/http_filters.h"

#include <algorithm>
#include <map>
#include <vector>

namespace wz::host {

namespace {

constexpr std::string_view Pass = "pass";
constexpr std::string_view Block = "block";
constexpr std::string_view NoFeature = "-";

constexpr const char* AntiMalware = "anti-malware";
constexpr const char* AntiPhishing = "anti-phishing";
constexpr const char* AntiBanner = "anti-banner";
constexpr const char* SiteBlocker = "site-blocker";
constexpr const char* Harmful = "harmful";
constexpr const char* Adware = "adware";
constexpr const char* Arenix = "arenix";
constexpr const char* Dnt = "dnt";

// The filter IDs with which the category blockers register their request and response filters.
constexpr std::uint32_t SiteBlockerRequestFilterId = 0x61F1B566;
constexpr std::uint32_t SiteBlockerResponseFilterId = 0xC4B20516;
constexpr std::uint32_t HarmfulRequestFilterId = 0x51F74BB3;
constexpr std::uint32_t HarmfulResponseFilterId = 0x323B25B3;
constexpr std::uint32_t AdwareRequestFilterId = 0xC637E061;
constexpr std::uint32_t AdwareResponseFilterId = 0x5A7156E0;
// The adware blocker's TLS binding, the one connection filter of the module that blocks.
constexpr std::uint32_t AdwareTlsFilterId = 0xC3946D20;
constexpr std::uint32_t ArenixRequestFilterId = 0x683B523B;
constexpr std::uint32_t ArenixResponseFilterId = 0xD161E2B8;
// Do Not Track's, as its task's settings name them by default.
constexpr std::uint32_t DntRequestFilterId = 0x0E4E2C60;
constexpr std::uint32_t DntResponseFilterId = 0x4738E89B;

const std::map<std::string, std::vector<std::uint32_t>, std::less<>>& Features()
{
    // Built on the first call, which the language makes thread-safe, and constant from then on.
    // std::less<> allows lookups by string_view without building a string. An ID belongs under one
    // word, as FeatureOfFilter answers with the first match in alphabetical order.
    static const std::map<std::string, std::vector<std::uint32_t>, std::less<>> Known{
        {AntiMalware, {wz::anti_malware::HttpFilterId}},
        {AntiPhishing,
         {wz::anti_phishing::http::RequestFilterFactoryClassId, wz::anti_phishing::http::ResponseFilterFactoryClassId}},
        {AntiBanner, {wz::anti_banner::HttpFilterId}},
        {SiteBlocker, {SiteBlockerRequestFilterId, SiteBlockerResponseFilterId}},
        {Harmful, {HarmfulRequestFilterId, HarmfulResponseFilterId}},
        {Adware, {AdwareRequestFilterId, AdwareResponseFilterId, AdwareTlsFilterId}},
        {Arenix, {ArenixRequestFilterId, ArenixResponseFilterId}},
        {Dnt, {DntRequestFilterId, DntResponseFilterId}}};
    return Known;
}

} // namespace

FeatureSet AllFeatures()
{
    FeatureSet features;
    for (const auto& [word, filterIds] : Features()) {
        features.insert(word);
    }
    return features;
}

// Adds to what `features` already holds, and words ahead of an unknown one stay added:
// "adware,foo,dnt" inserts "adware", sets `unknown` to "foo" and never reaches "dnt".
bool FeaturesOfList(std::string_view list, FeatureSet& features, std::string& unknown)
{
    // An empty list succeeds and adds nothing, and so does the empty rest after a trailing comma.
    // An empty word elsewhere, as in "adware,,dnt", is unknown. Spaces are not trimmed, so
    // "adware, dnt" fails on " dnt".
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // Without a comma the count is npos, and substr takes the whole rest.
        const std::string_view word = list.substr(0, comma);
        if (!Features().contains(word)) {
            unknown = word;
            return false;
        }
        features.emplace(word);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return true;
}

std::string FeatureOfFilter(std::uint32_t filterId)
{
    for (const auto& [word, ids] : Features()) {
        if (std::find(ids.begin(), ids.end(), filterId) != ids.end()) {
            return word;
        }
    }
    return Hex(filterId);
}

std::string VerdictLine(const ExchangeReport& report, std::string_view url)
{
    std::string line;
    // An HTTP decision takes precedence, and the TLS result is consulted only without one. A TLS
    // block counts only when the blocking filter is recorded too; otherwise the line says "pass".
    // A filter ID that is not in the table appears in hexadecimal in the feature column.
    if (report.decision) {
        line.append(Block).append("\t").append(FeatureOfFilter(report.decision->filterId));
    } else if (report.tls == TlsDecision::Block && report.tlsBlockedBy) {
        line.append(Block).append("\t").append(FeatureOfFilter(*report.tlsBlockedBy));
    } else {
        line.append(Pass).append("\t").append(NoFeature);
    }
    return line.append("\t").append(url);
}

// Writes all eight flags, false ones included, so earlier values of these options do not survive.
void OfferFeatures(const FeatureSet& features, StandInHostOptions& options)
{
    options.antiMalware = features.contains(AntiMalware);
    options.antiPhishing = features.contains(AntiPhishing);
    options.antiBanner = features.contains(AntiBanner);
    options.siteBlocker = features.contains(SiteBlocker);
    options.harmful = features.contains(Harmful);
    options.adware = features.contains(Adware);
    options.arenix = features.contains(Arenix);
    options.dnt = features.contains(Dnt);
}

} // namespace wz::host
