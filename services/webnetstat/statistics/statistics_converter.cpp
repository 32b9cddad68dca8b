#include "services/webnetstat/statistics/statistics_converter.h"

#include "app_core/url_normalization_service.h"
#include "internal/helpers/enum_tools/enum_converter.h"
#include "internal/helpers/statistics/send_statistics.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/platform/guid.h"
#include "oxa/result.h"
#include "pnx/stat/dnt_records.h"
#include "pnx/statistics_sender.h"
#include "services/webnetstat/statistics/packet_fields.h"
#include "services/webnetstat/statistics/record_digest.h"
#include "services/webnetstat/statistics/statistics_digest_cache.h"
#include "services/webnetstat/statistics/threat_stat_packets.h"
#include "services/webnetstat/statistics/web_stat_packets.h"
#include "webnetstat/statistics_records.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace webnetstat {
namespace {

using pnx_threat_stat::PnxWavDetectInfo;

// The normalization that referers get before they are sent.
constexpr std::uint32_t RefererMode = 2;
constexpr std::uint32_t RefererFlags = 0;

constexpr const char* DatabaseVerdict = "TQZR:(blocked)";
constexpr const char* CloudVerdict = "UFO:(blocked)";

constexpr unsigned BitsPerByte = 8;

// The features that post URL-filter records, and what they report.
namespace component {
constexpr std::uint32_t ParentalControl = 1;
constexpr std::uint32_t AntiMalware = 2;
constexpr std::uint32_t AntiPhishing = 3;
constexpr std::uint32_t AntiBanner = 4;
} // namespace component

namespace url_filter_event {
constexpr std::uint32_t Blocked = 1;
constexpr std::uint32_t Allowed = 2;
constexpr std::uint32_t Detected = 3;
} // namespace url_filter_event

// The feature that a user overruled for a white URL.
namespace blocked_by {
constexpr std::uint8_t AntiMalware = 1;
constexpr std::uint8_t AntiPhishing = 2;
} // namespace blocked_by

// A white URL's action when the poster set none.
constexpr std::uint8_t NoAction = 0;

using ByteTable = wz::helpers::EnumConverter<std::uint8_t, std::uint8_t>;

// The values that the cloud knows; any other fails.
const ByteTable& BlockedByTable()
{
    static const ByteTable Table{{1, 1}, {2, 2}, {3, 3}};
    return Table;
}

const ByteTable& ActionTable()
{
    static const ByteTable Table{{1, 1}, {2, 2}, {WebNetStatWhiteURLStat::NotSet, NoAction}};
    return Table;
}

// The record's event type to the request's packet type.
const wz::helpers::EnumConverter<std::uint32_t, std::uint8_t>& UrlFilterPacketTypeTable()
{
    static const wz::helpers::EnumConverter<std::uint32_t, std::uint8_t> Table{
        {url_filter_event::Allowed, 1}, {url_filter_event::Blocked, 2}, {url_filter_event::Detected, 3}};
    return Table;
}

struct ConverterServices
{
    explicit ConverterServices(oxa::IServiceLocator* locator)
        : base(locator),
          normalizer(oxa::GetInterface<app_core::IUrlNormalizationService>(locator)),
          sender(oxa::GetInterface<pnx::IStatisticsSender>(locator))
    {}

    oxa::CompositeServiceStrategyHelper base;
    oxa::objptr_t<app_core::IUrlNormalizationService> normalizer;
    StatisticsDigestCache digests;
    oxa::objptr_t<pnx::IStatisticsSender> sender;
};

template <class Record>
const Record& RecordOf(const oxa::SerObjView& view)
{
    return *static_cast<const Record*>(view.object);
}

// The statistic through which packets of type `Packet` go; null when the sender wants none.
template <class Packet>
oxa::objptr_t<pnx::IStatistic> WantedStatistic(pnx::IStatisticsSender& sender)
{
    const std::u16string key = MakeStatisticKey(Packet::TypeId);
    oxa::objptr_t<pnx::IStatistic> statistic;
    if (sender.GetStatistic(key.data(), key.data() + key.size(), statistic.Receive()) != oxa::result::Ok) {
        return nullptr;
    }
    return statistic;
}

// Whether the sender took the packet.
template <class Packet>
bool SendPacket(pnx::IStatistic& statistic, const Packet& packet)
{
    const oxa::SerObjView view = oxa::ser::ViewOf(packet, nullptr);
    return statistic.Send(&view) == oxa::result::Ok;
}

// Asks for packets of type `Packet` before any work, fills one with `fill` and sends it; the
// record's digest is kept once the sender took it.
template <class Packet, class Record, class Fill>
void SendRecorded(ConverterServices& services, const Record& record, Fill&& fill)
{
    Packet packet;
    const auto statistic = WantedStatistic<Packet>(*services.sender);
    if (!statistic) {
        return;
    }
    fill(packet);
    if (SendPacket(*statistic, packet)) {
        services.digests.Add(ComputeRecordDigest(record));
    }
}

// The referer in the form the cloud compares; an empty one stays empty and costs no call.
oxa::string16_t RefererOf(ConverterServices& services, const oxa::string8_t& referer)
{
    if (referer.empty()) {
        return {};
    }
    std::uint32_t mode = RefererMode;
    oxa::string8_t normalized;
    oxa::CheckResult(services.normalizer->NormalizeUrl(referer, &mode, RefererFlags, &normalized));
    return Widen(normalized);
}

void FillListedUrl(ConverterServices& services, const WebNetStatBlackWhiteURLBase& record, proto::cWtbStat2& packet)
{
    packet.url = Widen(record.url);
    packet.url_md5 = TextMd5(packet.url);
    if (record.referer.empty()) {
        return;
    }
    packet.ref_md5 = TextMd5(Widen(record.referer));
    packet.referer = RefererOf(services, record.referer);
}

void Send(ConverterServices& services, const WebNetStatWhiteURLStat& record)
{
    SendRecorded<proto::cWtbStat2>(services, record, [&](proto::cWtbStat2& packet) {
        packet.hdr.packet_type = record.domain ? proto::wtb_packet_type::WhiteDomain : proto::wtb_packet_type::WhiteUrl;
        FillListedUrl(services, record, packet);
        packet.blocked_by = BlockedByTable().Convert(record.blockedBy);
        packet.action = ActionTable().Convert(record.action);
    });
}

void Send(ConverterServices& services, const WebNetStatBlackURLStat& record)
{
    SendRecorded<proto::cWtbStat2>(services, record, [&](proto::cWtbStat2& packet) {
        packet.hdr.packet_type = record.domain ? proto::wtb_packet_type::BlackDomain : proto::wtb_packet_type::BlackUrl;
        FillListedUrl(services, record, packet);
    });
}

// A URL that a user let through anti-malware or anti-phishing is a white URL of that feature.
WebNetStatWhiteURLStat AsWhiteUrl(const WebNetStatUrlFltStat& record)
{
    WebNetStatWhiteURLStat white;
    white.url = record.url;
    white.referer = record.referer;
    white.domain = false;
    white.blockedBy =
        record.componentId == component::AntiPhishing ? blocked_by::AntiPhishing : blocked_by::AntiMalware;
    white.action = WebNetStatWhiteURLStat::NotSet;
    return white;
}

void FillUrlFilterRequest(const WebNetStatUrlFltStat& record, proto::cUrlFltStatsRequest& request)
{
    request.type = UrlFilterPacketTypeTable().Convert(record.typeId);
    request.version = record.version;
    request.reason = record.reason;
    request.url = record.url;
    const proto::cWtbHostIp host = ToHostIp(record.hostIp);
    request.hostIp.ipv4 = host.ipv4;
    request.hostIp.ipv6 = host.ipv6;
    CategoriesToReasonInfo(record.categories, request.reasonInfo, request.reasonInfoEx);
}

template <class Packet>
void SendUrlFilterRequest(ConverterServices& services, const WebNetStatUrlFltStat& record)
{
    Packet packet;
    const auto statistic = WantedStatistic<Packet>(*services.sender);
    if (!statistic || services.digests.IsAlreadySent(ComputeRecordDigest(record))) {
        return;
    }
    FillUrlFilterRequest(record, packet.base);
    SendPacket(*statistic, packet);
}

void Send(ConverterServices& services, const WebNetStatUrlFltStat& record)
{
    switch (record.componentId) {
    case component::ParentalControl:
        if (record.typeId == url_filter_event::Detected) {
            SendUrlFilterRequest<proto::cPcfsDetectionStatsRequest>(services, record);
        } else if (record.typeId == url_filter_event::Blocked || record.typeId == url_filter_event::Allowed) {
            SendUrlFilterRequest<proto::cPcfsStatsRequest>(services, record);
        }
        return;
    case component::AntiMalware:
    case component::AntiPhishing:
        oxa::Check(record.typeId == url_filter_event::Allowed);
        Send(services, AsWhiteUrl(record));
        return;
    case component::AntiBanner:
        SendUrlFilterRequest<proto::cAdbsStatsRequest>(services, record);
        return;
    default:
        return;
    }
}

template <class Packet, class Record>
void FillAntiPhishing(ConverterServices& services, const Record& record, proto::cAntiPhishingStatBase& packet)
{
    packet.version = Packet::FormatVersion;
    packet.url = Widen(record.url);
    packet.referer = RefererOf(services, record.referer);
    FillCommonHeader(packet.hdr.os_version, packet.hdr.os_sp);
    packet.verdict_info.last_base_update_time = record.dbStamp;
    packet.client = record.client;
    FillApplication(packet, record.application);
    packet.host_ip = ToHostIp(record.hostIp);
}

void Send(ConverterServices& services, const DeterministicAntiPhishingStat& record)
{
    using Packet = proto::cDeterministicAntiPhishingStat;
    SendRecorded<Packet>(services, record, [&](Packet& packet) {
        FillAntiPhishing<Packet>(services, record, packet.base);
        packet.base.verdict_info.base_rec_id = record.dbRecordId;
    });
}

void Send(ConverterServices& services, const CloudAntiPhishingStat& record)
{
    using Packet = proto::cCloudAntiPhishingStat;
    SendRecorded<Packet>(services, record,
                         [&](Packet& packet) { FillAntiPhishing<Packet>(services, record, packet.base); });
}

template <class Record>
void FillWebDetection(ConverterServices& services, const Record& record, PnxWavDetectInfo& packet)
{
    packet.url = Widen(record.url);
    packet.referer = RefererOf(services, record.referer);
    FillCommonHeader(packet.hdr.os_version, packet.hdr.os_sp);
}

void FillWebServer(const oxa::string8_t& hostIp, PnxWavDetectInfo& packet)
{
    const proto::cWtbHostIp host = ToHostIp(hostIp);
    packet.host_ip = host.ipv4;
    packet.host_ipv6 = host.ipv6;
}

void Send(ConverterServices& services, const DeterministicAntiMalwareStat& record)
{
    SendRecorded<PnxWavDetectInfo>(services, record, [&](PnxWavDetectInfo& packet) {
        FillWebDetection(services, record, packet);
        packet.verdict = DatabaseVerdict;
        packet.verdict_info.last_base_update_time = record.dbStamp;
        FillApplication(packet, record.application);
        FillWebServer(record.hostIp, packet);
        for (std::size_t index = 0; index < packet.corvelle_hash.size(); ++index) {
            packet.corvelle_hash[index] = static_cast<std::uint8_t>(record.recordId >> (index * BitsPerByte));
        }
    });
}

void Send(ConverterServices& services, const CloudAntiMalwareStat& record)
{
    SendRecorded<PnxWavDetectInfo>(services, record, [&](PnxWavDetectInfo& packet) {
        packet.flags = record.silent ? pnx_threat_stat::SilentVerdict : 0;
        FillWebDetection(services, record, packet);
        packet.verdict = record.verdict.empty() ? oxa::string8_t(CloudVerdict) : record.verdict;
        FillApplication(packet, record.application);
        FillWebServer(record.hostIp, packet);
    });
}

void Send(ConverterServices& services, const HttpHeuristicAntiPhishingStat& record)
{
    using Packet = proto::cHttpHeuristicAntiPhishingStat;
    SendRecorded<Packet>(services, record, [&](Packet& packet) {
        packet.url = Widen(record.url);
        packet.referer = RefererOf(services, record.referer);
        packet.db_stamp = record.dbStamp;
        packet.target = record.target;
        packet.weight = WeightToText(record.weight);
        packet.silent = record.silent;
        packet.confidence = record.confidence;
        FillCommonHeader(packet.os_version, packet.os_sp);
        FillApplication(packet, record.application);
        packet.host_ip = ToHostIp(record.hostIp);
    });
}

// One packet per URL, each with its own group ID; the record counts as sent when no packet that
// the sender wanted failed.
void Send(ConverterServices& services, const MailHeuristicAntiPhishingStat& record)
{
    oxa::Check(!record.urls.empty());
    proto::cMailHeuristicAntiPhishingStat packet;
    packet.db_stamp = record.dbStamp;
    packet.target = record.target;
    packet.weight = WeightToText(record.weight);
    packet.silent = record.silent;
    packet.confidence = record.confidence;
    FillCommonHeader(packet.os_version, packet.os_sp);
    FillApplication(packet, record.application);
    packet.server_ip = ToHostIp(record.hostIp);

    bool allSent = true;
    for (const auto& url : record.urls) {
        packet.url = Widen(url);
        oxa::CheckResult(oxa::platform::CreateGuid(packet.group_id));
        const auto statistic = WantedStatistic<proto::cMailHeuristicAntiPhishingStat>(*services.sender);
        if (statistic && !SendPacket(*statistic, packet)) {
            allSent = false;
        }
    }
    if (allSent) {
        services.digests.Add(ComputeRecordDigest(record));
    }
}

} // namespace

struct StatisticsConverter::Services : ConverterServices
{
    using ConverterServices::ConverterServices;
};

StatisticsConverter::StatisticsConverter(oxa::IServiceLocator* locator)
    : m_services(std::make_unique<Services>(locator))
{}

StatisticsConverter::~StatisticsConverter() = default;

void StatisticsConverter::DispatchStatistics(const oxa::SerObjView& record)
{
    oxa::Check(record.object != nullptr && record.descriptor != nullptr);
    ConverterServices& services = *m_services;
    switch (record.descriptor->typeId) {
    case WebNetStatWhiteURLStat::TypeId:
        return Send(services, RecordOf<WebNetStatWhiteURLStat>(record));
    case WebNetStatBlackURLStat::TypeId:
        return Send(services, RecordOf<WebNetStatBlackURLStat>(record));
    case WebNetStatUrlFltStat::TypeId:
        return Send(services, RecordOf<WebNetStatUrlFltStat>(record));
    case DeterministicAntiPhishingStat::TypeId:
        return Send(services, RecordOf<DeterministicAntiPhishingStat>(record));
    case MailHeuristicAntiPhishingStat::TypeId:
        return Send(services, RecordOf<MailHeuristicAntiPhishingStat>(record));
    case HttpHeuristicAntiPhishingStat::TypeId:
        return Send(services, RecordOf<HttpHeuristicAntiPhishingStat>(record));
    case CloudAntiMalwareStat::TypeId:
        return Send(services, RecordOf<CloudAntiMalwareStat>(record));
    case CloudAntiPhishingStat::TypeId:
        return Send(services, RecordOf<CloudAntiPhishingStat>(record));
    case DeterministicAntiMalwareStat::TypeId:
        return Send(services, RecordOf<DeterministicAntiMalwareStat>(record));
    case pnx::stat::dnt::DntSiteExclusionListChange::TypeId:
    case pnx::stat::dnt::DntSettingsChange::TypeId:
    case pnx::stat::dnt::DntTrackingDetect::TypeId:
        return SendStatistics(record, *services.sender, services.base.Tracer());
    default:
        return;
    }
}

} // namespace webnetstat
