/*
 * Works out which site exclusions a settings change dropped or gained and passes the result on.
 * CompareSiteExclusions turns both lists into sorted 8-bit masks and subtracts each from the
 * other. The two reporting functions then walk the resulting lists, one sending a statistics
 * record per mask, the other calling the plug-in per mask. The comparison has to come first, since
 * the reporting functions take its lists as they are.
 */
#include "facade_desktop/dnt/task/site_exclusion_changes.h"

#include "internal/helpers/statistics/send_statistics.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/network/url_syntax.h"
#include "pnx/stat/dnt_records.h"
#include "services/webnetstat/records/record_descriptors.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace wz::dnt {
namespace {

// The converter's words for a plain conversion.
constexpr std::uint32_t ConverterContext = 0;
constexpr std::uint32_t ConverterFlags = 1;

constexpr std::uint8_t SiteAdded = 1;
constexpr std::uint8_t SiteRemoved = 2;

// Byte by byte, each byte unsigned, as the cloud orders the entries.
bool ByteWiseLess(const oxa::string8_t& left, const oxa::string8_t& right) noexcept
{
    // The sort and the set difference must share this order, because std::set_difference needs
    // both inputs sorted by the predicate it is given.
    return left.view() < right.view();
}

std::vector<oxa::string8_t> SortedMasks(const oxa::types::vector_t<DntSiteExclusion>& exclusions,
                                        app_core::ITextConverter& converter)
{
    std::vector<oxa::string8_t> masks;
    masks.reserve(exclusions.size());
    for (const DntSiteExclusion& exclusion : exclusions) {
        oxa::string8_t text;
        oxa::CheckResult(converter.ToMultiByte(ConverterContext, app_core::MultiByteEncoding::Utf8, ConverterFlags,
                                               exclusion.mask.data(), exclusion.mask.data() + exclusion.mask.size(),
                                               &text));
        // Cut before the comparison, so two masks that differ only past character 1000 count as
        // equal and cancel each other out.
        if (text.size() > MaxReportedMaskLength) {
            text.resize(MaxReportedMaskLength);
        }
        masks.push_back(std::move(text));
    }
    std::sort(masks.begin(), masks.end(), ByteWiseLess);
    return masks;
}

std::vector<oxa::string8_t> Difference(const std::vector<oxa::string8_t>& from,
                                       const std::vector<oxa::string8_t>& without)
{
    std::vector<oxa::string8_t> difference;
    // Duplicates are counted, not merged: {a, a, b} without {a, c} leaves {a, b}, as one a cancels
    // one a. The other way round leaves {c}.
    std::set_difference(from.begin(), from.end(), without.begin(), without.end(), std::back_inserter(difference),
                        ByteWiseLess);
    return difference;
}

// The site of a removed exclusion: what is left of it once the user drops it is its origin.
oxa::string8_t SchemeAndHost(const oxa::string8_t& mask)
{
    oxa::network::UrlComponents<char> parsed;
    oxa::network::ParseUrl(mask, parsed);
    // Only scheme and host move into the fresh components, so a path or query of the mask does not
    // reach the composed text.
    oxa::network::UrlComponents<char> site;
    site.scheme = parsed.scheme;
    site.host = parsed.host;
    return oxa::network::ComposeUrl(site);
}

void Send(std::uint8_t changeType, oxa::string8_t url, pnx::IStatisticsSender& sender, oxa::ITracer* tracer)
{
    pnx::stat::dnt::DntSiteExclusionListChange record;
    record.changeType = changeType;
    record.url = std::move(url);
    webnetstat::SendStatistics(record, sender, tracer);
}

void Tell(const std::vector<oxa::string8_t>& sites, bool block, plugins::dnt::IDntPluginControl& plugin)
{
    for (const oxa::string8_t& site : sites) {
        // A site the plug-in refuses does not stop the loop; the sites after it are still passed
        // on.
        static_cast<void>(plugin.SetSiteBlocking(helpers::text::ToUtf16Replacing(site), block));
    }
}

} // namespace

SiteExclusionChanges CompareSiteExclusions(const oxa::types::vector_t<DntSiteExclusion>& before,
                                           const oxa::types::vector_t<DntSiteExclusion>& after,
                                           app_core::ITextConverter& converter)
{
    const std::vector<oxa::string8_t> old = SortedMasks(before, converter);
    const std::vector<oxa::string8_t> current = SortedMasks(after, converter);
    // The braces fill the members in declaration order, so the removed masks must come first.
    return {Difference(old, current), Difference(current, old)};
}

void SendSiteExclusionChanges(const SiteExclusionChanges& changes, pnx::IStatisticsSender& sender, oxa::ITracer* tracer)
{
    for (const oxa::string8_t& mask : changes.removed) {
        // An empty mask bypasses the parser and is reported empty. For another mask a syntax error
        // leaves the loop, with the records before it already sent.
        Send(SiteRemoved, mask.empty() ? mask : SchemeAndHost(mask), sender, tracer);
    }
    for (const oxa::string8_t& mask : changes.added) {
        Send(SiteAdded, mask.empty() ? mask : oxa::network::TrimUrl(mask), sender, tracer);
    }
}

void TellSiteExclusionChanges(const SiteExclusionChanges& changes, plugins::dnt::IDntPluginControl& plugin)
{
    Tell(changes.removed, true, plugin);
    Tell(changes.added, false, plugin);
}

} // namespace wz::dnt
