#include "facade_desktop/anti_banner/task/list_change_reports.h"

#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "internal/oxa/serialization/send.h"
#include "services/anti_banner/user_settings/user_settings.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "webnetstat/statistics_records.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace wz::anti_banner {
namespace {

using MaskList = oxa::types::vector_t<EnabledString16>;

// The statistics client sends URL-filter records of this component as anti-banner's.
constexpr std::uint32_t AntiBannerComponent = 4;
// The mode in which the host's normalizer gives a bare domain in punycode.
constexpr std::uint32_t DomainMode = 0;
// The flag of OnDomainWhiteListChanged.
constexpr std::uint32_t DomainRemoved = 1;
constexpr std::uint32_t DomainAdded = 0;

// The kind and reason words under which the statistics client sends a mask of each list.
constexpr std::uint32_t WhiteListRecord = 2;
constexpr std::uint8_t WhiteListReason = 2;
constexpr std::uint32_t BlackListRecord = 1;
constexpr std::uint8_t BlackListReason = 3;

struct MaskListKind
{
    MaskList TaskUserSettings::* list;
    const char* traceText;
    std::uint32_t typeId;
    std::uint8_t reason;
};

constexpr MaskListKind WhiteList{&TaskUserSettings::requestUrlMaskWhiteList,
                                 "Update whitelist stats with url = ", WhiteListRecord, WhiteListReason};
constexpr MaskListKind BlackList{&TaskUserSettings::requestUrlMaskBlackList,
                                 "Update blacklist stats with url = ", BlackListRecord, BlackListReason};

bool BecameActive(const EnabledString16& entry, const MaskList& before)
{
    return entry.enabled && std::find(before.begin(), before.end(), entry) == before.end();
}

// The mask as the statistics know it. The host's URL services read their text unit by unit.
oxa::string8_t NormalizeMask(app_core::IUrlNormalizationService& service, const oxa::string16_t& mask)
{
    oxa::string8_t utf8;
    oxa::CheckResult(oxa::text::ConvertUtf16ToUtf8(mask.data(), mask.data() + mask.size(), utf8));
    std::uint32_t state = 0;
    oxa::string8_t normalized;
    oxa::CheckResult(service.NormalizeMask(utf8, "", &state, app_core::CanonicalUrlForm, &normalized));
    return normalized;
}

void ReportMask(const UrlMaskStatistics& services, const MaskListKind& kind, const oxa::string16_t& mask)
{
    const oxa::string8_t url = NormalizeMask(services.normalization, mask);
    oxa::tracer::Trace(services.tracer, oxa::trace_level::Info, kind.traceText, url);
    oxa::Check(!url.empty());
    webnetstat::WebNetStatUrlFltStat record;
    record.componentId = AntiBannerComponent;
    record.typeId = kind.typeId;
    record.url = url;
    record.reason = kind.reason;
    if (const oxa::result_t posted = oxa::Send(record, services.allocator, nullptr, &services.statistics);
        oxa::Failed(posted)) {
        oxa::tracer::Trace(services.tracer, oxa::trace_level::Warning, "Failed to update stats for url ", url,
                           ", result = ", oxa::tracer::Code{posted});
    }
}

// The texts of the enabled domains while the list applies, sorted unit by unit, each once.
std::vector<std::u16string_view> ActiveDomains(const TaskUserSettings& settings)
{
    std::vector<std::u16string_view> domains;
    if (!settings.useDomainWhiteList) {
        return domains;
    }
    for (const EnabledString16& entry : settings.domainWhiteList) {
        if (entry.enabled) {
            domains.push_back(entry.value.view());
        }
    }
    std::sort(domains.begin(), domains.end());
    domains.erase(std::unique(domains.begin(), domains.end()), domains.end());
    return domains;
}

std::vector<std::u16string_view> Difference(const std::vector<std::u16string_view>& from,
                                            const std::vector<std::u16string_view>& without)
{
    std::vector<std::u16string_view> difference;
    std::set_difference(from.begin(), from.end(), without.begin(), without.end(), std::back_inserter(difference));
    return difference;
}

void Notify(app_core::IUrlTextNormalizer& normalizer, IWhiteListChangeSink& sink, const oxa::bytes_t& user,
            const std::vector<std::u16string_view>& domains, std::uint32_t change)
{
    for (const std::u16string_view domain : domains) {
        const oxa::string8_t punycode = helpers::NormalizeUrl(normalizer, oxa::string16_t(domain), DomainMode);
        sink.OnDomainWhiteListChanged(user, punycode, change);
    }
}

// Whether `entry` of `settings` is the one that counts for its user: the first.
bool Counts(const TaskSettings& settings, const TaskPerUserSettings& entry)
{
    return FindUserEntry(settings, entry.user) == &entry;
}

} // namespace

void ReportActivatedUrlMasks(const TaskSettings& incoming, const TaskSettings& inForce,
                             const UrlMaskStatistics& services)
{
    for (const TaskPerUserSettings& entry : incoming.usersSettings) {
        const TaskPerUserSettings* const before = FindUserEntry(inForce, entry.user);
        if (before == nullptr || !Counts(incoming, entry)) {
            continue;
        }
        for (const MaskListKind& kind : {WhiteList, BlackList}) {
            for (const EnabledString16& mask : entry.settings.*kind.list) {
                if (BecameActive(mask, before->settings.*kind.list)) {
                    ReportMask(services, kind, mask.value);
                }
            }
        }
    }
}

void ReportDomainWhiteListChanges(const TaskSettings& inForce, const TaskSettings& incoming,
                                  app_core::IUrlTextNormalizer& normalizer, IWhiteListChangeSink& sink)
{
    for (const TaskPerUserSettings& entry : incoming.usersSettings) {
        if (!Counts(incoming, entry)) {
            continue;
        }
        const TaskPerUserSettings* const known = FindUserEntry(inForce, entry.user);
        const auto before = ActiveDomains(known == nullptr ? incoming.defaultUserSettings : known->settings);
        const auto after = ActiveDomains(entry.settings);
        Notify(normalizer, sink, entry.user, Difference(before, after), DomainRemoved);
        Notify(normalizer, sink, entry.user, Difference(after, before), DomainAdded);
    }
}

} // namespace wz::anti_banner
