// The descriptors of the cloud's statistics packets: the contract with the cloud side, which
// reads names, order, kinds and widths from them alone.
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/serialization.h"
#include "services/webnetstat/statistics/threat_stat_packets.h"
#include "services/webnetstat/statistics/web_stat_packets.h"

#include <cstddef>

namespace {

using oxa::ser::BaseRecord;
using oxa::ser::Describe;
using oxa::ser::Fields;
using oxa::ser_type::DateTime;
using namespace pnx_threat_stat;
using namespace webnetstat::proto;

// The operating-system name and service pack, the two texts that BuildOsVersionText makes. They
// form a record of their own so that packets can carry them as one header field.
constexpr auto CommonHeaderFields = Fields({
    OXA_SER_FIELD(CommonHeader, os_version),
    OXA_SER_FIELD(CommonHeader, os_sp),
});
constexpr auto CommonHeaderDescriptor = Describe<CommonHeader>("CommonHeader", CommonHeaderFields);

// Points to the database entry behind a verdict: its ID, revision and type, and the time the
// databases were last updated. The time is described as a DateTime explicitly; the plain macro
// used for the others names no kind.
constexpr auto VerdictInfoFields = Fields({
    OXA_SER_FIELD(verdict_info_t, base_rec_id),
    OXA_SER_FIELD(verdict_info_t, base_rec_revision),
    OXA_SER_FIELD(verdict_info_t, base_rec_type),
    OXA_SER_FIELD_AS(verdict_info_t, last_base_update_time, DateTime),
});
constexpr auto VerdictInfoDescriptor = Describe<verdict_info_t>("verdict_info_t", VerdictInfoFields);

// Written two to a row but still one sequence, read left to right and then down: hdr, version,
// flags, verdict and so on to object_sha2. Keep that reading order when reformatting or adding a
// field. Here the IPv4 and IPv6 addresses are two fields of the packet itself, not a nested
// address record.
constexpr auto WavFields = Fields({
    OXA_SER_FIELD(PnxWavDetectInfo, hdr),           OXA_SER_FIELD(PnxWavDetectInfo, version),
    OXA_SER_FIELD(PnxWavDetectInfo, flags),         OXA_SER_FIELD(PnxWavDetectInfo, verdict),
    OXA_SER_FIELD(PnxWavDetectInfo, verdict_info),  OXA_SER_FIELD(PnxWavDetectInfo, object_md5),
    OXA_SER_FIELD(PnxWavDetectInfo, object_size),   OXA_SER_FIELD(PnxWavDetectInfo, object_type),
    OXA_SER_FIELD(PnxWavDetectInfo, object_is_pe),  OXA_SER_FIELD(PnxWavDetectInfo, url),
    OXA_SER_FIELD(PnxWavDetectInfo, referer),       OXA_SER_FIELD(PnxWavDetectInfo, app_file_md5),
    OXA_SER_FIELD(PnxWavDetectInfo, app_file_size), OXA_SER_FIELD(PnxWavDetectInfo, app_file_name),
    OXA_SER_FIELD(PnxWavDetectInfo, corvelle_hash), OXA_SER_FIELD(PnxWavDetectInfo, mime_file_name),
    OXA_SER_FIELD(PnxWavDetectInfo, host_ip),       OXA_SER_FIELD(PnxWavDetectInfo, host_ipv6),
    OXA_SER_FIELD(PnxWavDetectInfo, file_type_ex),  OXA_SER_FIELD(PnxWavDetectInfo, object_sha2),
});
constexpr auto WavDescriptor = Describe<PnxWavDetectInfo>("PnxWavDetectInfo", WavFields);

// Begins like the packet above, from `hdr` to `verdict_info`, but describes a file and not a
// download: the name, base path and path template take the place of the URL, referer and
// application fields. `detect_flags` comes last and is separate from `flags` near the top.
constexpr auto OasFields = Fields({
    OXA_SER_FIELD(PnxOasDetectInfo, hdr),
    OXA_SER_FIELD(PnxOasDetectInfo, version),
    OXA_SER_FIELD(PnxOasDetectInfo, flags),
    OXA_SER_FIELD(PnxOasDetectInfo, verdict),
    OXA_SER_FIELD(PnxOasDetectInfo, verdict_info),
    OXA_SER_FIELD(PnxOasDetectInfo, object_md5),
    OXA_SER_FIELD(PnxOasDetectInfo, object_size),
    OXA_SER_FIELD(PnxOasDetectInfo, object_name),
    OXA_SER_FIELD(PnxOasDetectInfo, object_base_path),
    OXA_SER_FIELD(PnxOasDetectInfo, object_path_template),
    OXA_SER_FIELD(PnxOasDetectInfo, object_type),
    OXA_SER_FIELD(PnxOasDetectInfo, object_is_pe),
    OXA_SER_FIELD(PnxOasDetectInfo, file_type_ex),
    OXA_SER_FIELD(PnxOasDetectInfo, object_sha2),
    OXA_SER_FIELD(PnxOasDetectInfo, detect_flags),
});
constexpr auto OasDescriptor = Describe<PnxOasDetectInfo>("PnxOasDetectInfo", OasFields);

// The fifteen fields of PnxOasDetectInfo in the same order, with three more put in between:
// `vulnerability_code` and `vulnerability_severity` after `verdict_info`, and `action_id` after
// `file_type_ex`. Because they sit in the middle, the two lists cannot share a common tail or be
// swapped for each other.
constexpr auto OdsFields = Fields({
    OXA_SER_FIELD(PnxOdsDetectInfo, hdr),
    OXA_SER_FIELD(PnxOdsDetectInfo, version),
    OXA_SER_FIELD(PnxOdsDetectInfo, flags),
    OXA_SER_FIELD(PnxOdsDetectInfo, verdict),
    OXA_SER_FIELD(PnxOdsDetectInfo, verdict_info),
    OXA_SER_FIELD(PnxOdsDetectInfo, vulnerability_code),
    OXA_SER_FIELD(PnxOdsDetectInfo, vulnerability_severity),
    OXA_SER_FIELD(PnxOdsDetectInfo, object_md5),
    OXA_SER_FIELD(PnxOdsDetectInfo, object_size),
    OXA_SER_FIELD(PnxOdsDetectInfo, object_name),
    OXA_SER_FIELD(PnxOdsDetectInfo, object_base_path),
    OXA_SER_FIELD(PnxOdsDetectInfo, object_path_template),
    OXA_SER_FIELD(PnxOdsDetectInfo, object_type),
    OXA_SER_FIELD(PnxOdsDetectInfo, object_is_pe),
    OXA_SER_FIELD(PnxOdsDetectInfo, file_type_ex),
    OXA_SER_FIELD(PnxOdsDetectInfo, action_id),
    OXA_SER_FIELD(PnxOdsDetectInfo, object_sha2),
    OXA_SER_FIELD(PnxOdsDetectInfo, detect_flags),
});
constexpr auto OdsDescriptor = Describe<PnxOdsDetectInfo>("PnxOdsDetectInfo", OdsFields);

// Identifies the object by hash, size and type alone, with no name, path or URL. The application
// fields stand between `object_is_pe` and `file_type_ex`, an order that differs from
// PnxWavDetectInfo, where the URL and referer come before them.
constexpr auto MavFields = Fields({
    OXA_SER_FIELD(PnxMavDetectInfo, hdr),
    OXA_SER_FIELD(PnxMavDetectInfo, version),
    OXA_SER_FIELD(PnxMavDetectInfo, flags),
    OXA_SER_FIELD(PnxMavDetectInfo, verdict),
    OXA_SER_FIELD(PnxMavDetectInfo, verdict_info),
    OXA_SER_FIELD(PnxMavDetectInfo, object_md5),
    OXA_SER_FIELD(PnxMavDetectInfo, object_size),
    OXA_SER_FIELD(PnxMavDetectInfo, object_type),
    OXA_SER_FIELD(PnxMavDetectInfo, object_is_pe),
    OXA_SER_FIELD(PnxMavDetectInfo, app_file_md5),
    OXA_SER_FIELD(PnxMavDetectInfo, app_file_size),
    OXA_SER_FIELD(PnxMavDetectInfo, app_file_name),
    OXA_SER_FIELD(PnxMavDetectInfo, file_type_ex),
    OXA_SER_FIELD(PnxMavDetectInfo, object_sha2),
});
constexpr auto MavDescriptor = Describe<PnxMavDetectInfo>("PnxMavDetectInfo", MavFields);

// The shortest detection packet. Its ten fields also occur, in the same relative order, in the
// four detection packets above, which add their own fields between them. It has no `file_type_ex`,
// so `object_sha2` follows `object_is_pe` directly.
constexpr auto PdmFields = Fields({
    OXA_SER_FIELD(PnxPdmDetectInfo, hdr),
    OXA_SER_FIELD(PnxPdmDetectInfo, version),
    OXA_SER_FIELD(PnxPdmDetectInfo, flags),
    OXA_SER_FIELD(PnxPdmDetectInfo, verdict),
    OXA_SER_FIELD(PnxPdmDetectInfo, verdict_info),
    OXA_SER_FIELD(PnxPdmDetectInfo, object_md5),
    OXA_SER_FIELD(PnxPdmDetectInfo, object_size),
    OXA_SER_FIELD(PnxPdmDetectInfo, object_type),
    OXA_SER_FIELD(PnxPdmDetectInfo, object_is_pe),
    OXA_SER_FIELD(PnxPdmDetectInfo, object_sha2),
});
constexpr auto PdmDescriptor = Describe<PnxPdmDetectInfo>("PnxPdmDetectInfo", PdmFields);

// A different header from CommonHeader despite the similar name: it holds a version and a packet
// type, and no operating-system texts.
constexpr auto CommonHdrFields = Fields({
    OXA_SER_FIELD(cWtbStatsCommonHdr, version),
    OXA_SER_FIELD(cWtbStatsCommonHdr, packet_type),
});
constexpr auto CommonHdrDescriptor = Describe<cWtbStatsCommonHdr>("cWtbStatsCommonHdr", CommonHdrFields);

// Holds both address families side by side, so the reader has to look at the two fields to see
// which one was filled.
constexpr auto WtbHostIpFields = Fields({
    OXA_SER_FIELD(cWtbHostIp, ipv4),
    OXA_SER_FIELD(cWtbHostIp, ipv6),
});
constexpr auto WtbHostIpDescriptor = Describe<cWtbHostIp>("cWtbHostIp", WtbHostIpFields);

// Same members as cWtbHostIp, but a separate C++ type with its own described name. Each needs its
// own list, as the field macro is given the type along with the member.
constexpr auto UrlFltHostIpFields = Fields({
    OXA_SER_FIELD(cUrlFltHostIp, ipv4),
    OXA_SER_FIELD(cUrlFltHostIp, ipv6),
});
constexpr auto UrlFltHostIpDescriptor = Describe<cUrlFltHostIp>("cUrlFltHostIp", UrlFltHostIpFields);

// The whole content of the deterministic and the cloud anti-phishing packets, which add no listed
// field of their own. A change to this list therefore changes both packets at once.
constexpr auto AntiPhishingFields = Fields({
    OXA_SER_FIELD(cAntiPhishingStatBase, hdr),
    OXA_SER_FIELD(cAntiPhishingStatBase, version),
    OXA_SER_FIELD(cAntiPhishingStatBase, url),
    OXA_SER_FIELD(cAntiPhishingStatBase, verdict_info),
    OXA_SER_FIELD(cAntiPhishingStatBase, app_file_md5),
    OXA_SER_FIELD(cAntiPhishingStatBase, app_file_size),
    OXA_SER_FIELD(cAntiPhishingStatBase, app_file_name),
    OXA_SER_FIELD(cAntiPhishingStatBase, referer),
    OXA_SER_FIELD(cAntiPhishingStatBase, host_ip),
    OXA_SER_FIELD(cAntiPhishingStatBase, client),
});
// The described name drops the leading letter of the C++ type, whereas the heuristic packets below
// keep theirs. The strings are set by hand, so do not derive one from the other.
constexpr auto AntiPhishingDescriptor = Describe<cAntiPhishingStatBase>("AntiPhishingStatBase", AntiPhishingFields);

// One list serves two packets because its single entry names the base and nothing of the derived
// types. A field meant for just one of them calls for a separate list; adding it here would put it
// in the other packet's description as well.
constexpr auto AntiPhishingPacketFields = Fields({BaseRecord<cAntiPhishingStatBase>()});
// The described name, PnxAphDetectInfo, has nothing in common with the C++ type name. Searching
// the sources for the name seen on the cloud side leads to this line and not to the type.
constexpr auto DeterministicAntiPhishingDescriptor =
    Describe<cDeterministicAntiPhishingStat>("PnxAphDetectInfo", AntiPhishingPacketFields);
// Shares its text name with the CloudAntiPhishingStat record in record_descriptors.cpp, which
// lists its fields itself and in another form. The descriptor has to be picked by type.
constexpr auto CloudAntiPhishingDescriptor =
    Describe<cCloudAntiPhishingStat>("CloudAntiPhishingStat", AntiPhishingPacketFields);

// Does not build on cAntiPhishingStatBase: the fields they have in common stand in another order
// here, with `referer` right after `url`. The operating-system texts are listed as fields of the
// packet itself, in addition to `hdr`. `db_stamp` uses the plain macro, so it is not marked as a
// DateTime.
constexpr auto HttpHeuristicFields = Fields({
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, hdr),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, url),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, referer),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, db_stamp),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, target),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, weight),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, silent),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, confidence),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, os_version),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, os_sp),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, app_file_md5),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, app_file_size),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, app_file_name),
    OXA_SER_FIELD(cHttpHeuristicAntiPhishingStat, host_ip),
});
constexpr auto HttpHeuristicDescriptor =
    Describe<cHttpHeuristicAntiPhishingStat>("cHttpHeuristicAntiPhishingStat", HttpHeuristicFields);

// Carries a single `url`, whereas the MailHeuristicAntiPhishingStat record has a list of them, and
// adds `group_id` right after the header. The address is called `server_ip` and stands before the
// operating-system texts, not at the end as in the HTTP packet. There is no referer.
constexpr auto MailHeuristicFields = Fields({
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, hdr),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, group_id),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, url),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, db_stamp),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, target),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, weight),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, silent),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, confidence),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, server_ip),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, os_version),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, os_sp),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, app_file_md5),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, app_file_size),
    OXA_SER_FIELD(cMailHeuristicAntiPhishingStat, app_file_name),
});
constexpr auto MailHeuristicDescriptor =
    Describe<cMailHeuristicAntiPhishingStat>("cMailHeuristicAntiPhishingStat", MailHeuristicFields);

// The MD5 fields of the URL and the referer come early, and the two texts close the list, after
// `blocked_by` and `action`. `ref_md5` belongs to `referer`, in spite of the shortened name.
constexpr auto WtbStatFields = Fields({
    OXA_SER_FIELD(cWtbStat2, hdr),
    OXA_SER_FIELD(cWtbStat2, url_md5),
    OXA_SER_FIELD(cWtbStat2, ref_md5),
    OXA_SER_FIELD(cWtbStat2, blocked_by),
    OXA_SER_FIELD(cWtbStat2, action),
    OXA_SER_FIELD(cWtbStat2, url),
    OXA_SER_FIELD(cWtbStat2, referer),
});
constexpr auto WtbStatDescriptor = Describe<cWtbStat2>("cWtbStat2", WtbStatFields);

// The member names are in mixed case here, unlike the underscored names of most packets above, and
// the macro takes them as they are. `reasonInfoEx` comes last, apart from `reason` and
// `reasonInfo`, with the URL and host address in between.
constexpr auto UrlFltRequestFields = Fields({
    OXA_SER_FIELD(cUrlFltStatsRequest, type),
    OXA_SER_FIELD(cUrlFltStatsRequest, version),
    OXA_SER_FIELD(cUrlFltStatsRequest, reason),
    OXA_SER_FIELD(cUrlFltStatsRequest, reasonInfo),
    OXA_SER_FIELD(cUrlFltStatsRequest, url),
    OXA_SER_FIELD(cUrlFltStatsRequest, hostIp),
    OXA_SER_FIELD(cUrlFltStatsRequest, reasonInfoEx),
});
constexpr auto UrlFltRequestDescriptor = Describe<cUrlFltStatsRequest>("cUrlFltStatsRequest", UrlFltRequestFields);

// Shared by the three packets below in the same way as the anti-phishing list: the base is the
// only entry, so they have equal content and differ in type and described name. `type` and
// `version` come from the base, so each of the three has them.
constexpr auto UrlFltPacketFields = Fields({BaseRecord<cUrlFltStatsRequest>()});
constexpr auto PcfsDescriptor = Describe<cPcfsStatsRequest>("cPcfsStatsRequest", UrlFltPacketFields);
constexpr auto PcfsDetectionDescriptor =
    Describe<cPcfsDetectionStatsRequest>("cPcfsDetectionStatsRequest", UrlFltPacketFields);
// Uses the shared list too. A new packet of this family needs a descriptor line like this one, and
// a Cell below.
constexpr auto AdbsDescriptor = Describe<cAdbsStatsRequest>("cAdbsStatsRequest", UrlFltPacketFields);

} // namespace

// clang-format off
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<CommonHeader>::Cell = &CommonHeaderDescriptor;
// The Cells connect each packet type to its descriptor for lookups by type. constinit has the
// compiler refuse a value that is not known at compile time, so no static initializer elsewhere
// can find a Cell still unset.
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<verdict_info_t>::Cell = &VerdictInfoDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<PnxWavDetectInfo>::Cell = &WavDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<PnxOasDetectInfo>::Cell = &OasDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<PnxOdsDetectInfo>::Cell = &OdsDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<PnxMavDetectInfo>::Cell = &MavDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<PnxPdmDetectInfo>::Cell = &PdmDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cWtbStatsCommonHdr>::Cell = &CommonHdrDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cWtbHostIp>::Cell = &WtbHostIpDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cUrlFltHostIp>::Cell = &UrlFltHostIpDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cAntiPhishingStatBase>::Cell = &AntiPhishingDescriptor;
// Two Cells with separate descriptors, although the field lists are the same one: the described
// name is part of the descriptor, and sharing a descriptor would give both packets one name.
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cDeterministicAntiPhishingStat>::Cell = &DeterministicAntiPhishingDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cCloudAntiPhishingStat>::Cell = &CloudAntiPhishingDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cHttpHeuristicAntiPhishingStat>::Cell = &HttpHeuristicDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cMailHeuristicAntiPhishingStat>::Cell = &MailHeuristicDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cWtbStat2>::Cell = &WtbStatDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cUrlFltStatsRequest>::Cell = &UrlFltRequestDescriptor;
// The three derived packets each point to a descriptor of their own, not to the base's. Pointing
// them at UrlFltRequestDescriptor would compile, but they would be described under the base's
// name.
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cPcfsStatsRequest>::Cell = &PcfsDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cPcfsDetectionStatsRequest>::Cell = &PcfsDetectionDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<cAdbsStatsRequest>::Cell = &AdbsDescriptor;
// clang-format on
