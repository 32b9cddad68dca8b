/*
 * Defines how the records shared by features and the statistics client are described for
 * serialization. Each record gets a constant field list, a descriptor built from that list under a
 * text name, and a Cell that publishes the descriptor through oxa::SerRecordTraits. Code elsewhere
 * reaches a descriptor by record type, as DeliverResponse does when it copies a response into a
 * holder. Everything is built at compile time, so there is no registration step and no start-up
 * order to respect.
 */
#include "services/webnetstat/records/record_descriptors.h"

#include "oxa/serialization.h"

#include <cstddef>

namespace {

using oxa::ser::BaseRecord;
using oxa::ser::Describe;
using oxa::ser::Fields;
using oxa::ser_type::DateTime;
using namespace webnetstat;
using namespace pnx::stat::dnt;
using pnx::stat::visited_site::VisitedSite;

// The list is a namespace-scope constant and so has static storage, as has the descriptor made
// from it; that lets the Cells below take addresses in constant initializers. The other pairs
// follow the same pattern: list first, then the descriptor that uses it.
constexpr auto RequestBaseFields = Fields({OXA_SER_FIELD(WebNetStatRequestBase, profileId)});
constexpr auto RequestBaseDescriptor = Describe<WebNetStatRequestBase>("WebNetStatRequestBase", RequestBaseFields);

// The base record enters as one entry ahead of the record's own fields, so `profileId` is
// described once, in RequestBaseFields, and a change there reaches both request records.
constexpr auto UrlRequestFields = Fields({
    BaseRecord<WebNetStatRequestBase>(),
    OXA_SER_FIELD(WebNetStatURLRequest, parentUrl),
    OXA_SER_FIELD(WebNetStatURLRequest, url),
});
constexpr auto UrlRequestDescriptor = Describe<WebNetStatURLRequest>("WebNetStatURLRequest", UrlRequestFields);

// Same shape as the single-URL request, with `urls` in place of `url`. `parentUrl` is given once
// for the whole list, not per URL.
constexpr auto UrlsRequestFields = Fields({
    BaseRecord<WebNetStatRequestBase>(),
    OXA_SER_FIELD(WebNetStatURLsRequest, parentUrl),
    OXA_SER_FIELD(WebNetStatURLsRequest, urls),
});
constexpr auto UrlsRequestDescriptor = Describe<WebNetStatURLsRequest>("WebNetStatURLsRequest", UrlsRequestFields);

// A record with a single field. The response carries a `context` of its own, which the
// asynchronous callback takes from the prepared local answers.
constexpr auto ContextFields = Fields({OXA_SER_FIELD(WebNetStatContext, context)});
constexpr auto ContextDescriptor = Describe<WebNetStatContext>("WebNetStatContext", ContextFields);

constexpr auto RatingFields = Fields({OXA_SER_FIELD(WebNetStatRating, color)});
constexpr auto RatingDescriptor = Describe<WebNetStatRating>("WebNetStatRating", RatingFields);

constexpr auto CategoryFields = Fields({OXA_SER_FIELD(WebNetStatCategory2, categories)});
// The C++ type ends in a digit and the described name does not. The string is independent of the
// type, so renaming the type leaves the name as it is, and changing the string changes what
// readers of the descriptor see.
constexpr auto CategoryDescriptor = Describe<WebNetStatCategory2>("WebNetStatCategory", CategoryFields);

// Malware and phishing are two separate fields and not one verdict, so an item can report either
// without the other.
constexpr auto TreatsFields = Fields({
    OXA_SER_FIELD(WebNetStatTreats, isMalware),
    OXA_SER_FIELD(WebNetStatTreats, isPhishing),
});
constexpr auto TreatsDescriptor = Describe<WebNetStatTreats>("WebNetStatTreats", TreatsFields);

// `url` is the field that HandleResult overwrites with the request's text for cloud items. The
// other three hold the assessment, each in a member of its own.
constexpr auto UrlInfoFields = Fields({
    OXA_SER_FIELD(WebNetStatURLInfo2, url),
    OXA_SER_FIELD(WebNetStatURLInfo2, rate),
    OXA_SER_FIELD(WebNetStatURLInfo2, category),
    OXA_SER_FIELD(WebNetStatURLInfo2, treats),
});
// Described as WebNetStatURLInfo, without the digit of the C++ type, like the category above and
// the response below.
constexpr auto UrlInfoDescriptor = Describe<WebNetStatURLInfo2>("WebNetStatURLInfo", UrlInfoFields);

// DeliverResponse copies a response by way of its descriptor, so a member added to the response
// has to be listed here as well for the descriptor to know of it.
constexpr auto UrlsResponseFields = Fields({
    OXA_SER_FIELD(WebNetStatURLsResponse2, context),
    OXA_SER_FIELD(WebNetStatURLsResponse2, items),
});
constexpr auto UrlsResponseDescriptor = Describe<WebNetStatURLsResponse2>("WebNetStatURLsResponse", UrlsResponseFields);

// `dbStamp` goes through OXA_SER_FIELD_AS because it has to be described as a DateTime; the plain
// macro names no kind. `recordId` stands right after it, and the two together tell which database
// entry made the detection.
constexpr auto DeterministicAntiMalwareFields = Fields({
    OXA_SER_FIELD(DeterministicAntiMalwareStat, url),
    OXA_SER_FIELD(DeterministicAntiMalwareStat, referer),
    OXA_SER_FIELD_AS(DeterministicAntiMalwareStat, dbStamp, DateTime),
    OXA_SER_FIELD(DeterministicAntiMalwareStat, recordId),
    OXA_SER_FIELD(DeterministicAntiMalwareStat, hostIp),
    OXA_SER_FIELD(DeterministicAntiMalwareStat, client),
    OXA_SER_FIELD(DeterministicAntiMalwareStat, application),
});
constexpr auto DeterministicAntiMalwareDescriptor =
    Describe<DeterministicAntiMalwareStat>("DeterministicAntiMalwareStat", DeterministicAntiMalwareFields);

// Has neither a database stamp nor a record ID, unlike the deterministic record above; `silent`
// and `verdict` close the list instead.
constexpr auto CloudAntiMalwareFields = Fields({
    OXA_SER_FIELD(CloudAntiMalwareStat, url),
    OXA_SER_FIELD(CloudAntiMalwareStat, referer),
    OXA_SER_FIELD(CloudAntiMalwareStat, hostIp),
    OXA_SER_FIELD(CloudAntiMalwareStat, client),
    OXA_SER_FIELD(CloudAntiMalwareStat, application),
    OXA_SER_FIELD(CloudAntiMalwareStat, silent),
    OXA_SER_FIELD(CloudAntiMalwareStat, verdict),
});
constexpr auto CloudAntiMalwareDescriptor =
    Describe<CloudAntiMalwareStat>("CloudAntiMalwareStat", CloudAntiMalwareFields);

// Close to the deterministic anti-malware record but not interchangeable with it: `hostIp` comes
// before `dbStamp` here, and the record number is called `dbRecordId`, not `recordId`.
constexpr auto DeterministicAntiPhishingFields = Fields({
    OXA_SER_FIELD(DeterministicAntiPhishingStat, url),
    OXA_SER_FIELD(DeterministicAntiPhishingStat, referer),
    OXA_SER_FIELD(DeterministicAntiPhishingStat, hostIp),
    OXA_SER_FIELD_AS(DeterministicAntiPhishingStat, dbStamp, DateTime),
    OXA_SER_FIELD(DeterministicAntiPhishingStat, dbRecordId),
    OXA_SER_FIELD(DeterministicAntiPhishingStat, client),
    OXA_SER_FIELD(DeterministicAntiPhishingStat, application),
});
constexpr auto DeterministicAntiPhishingDescriptor =
    Describe<DeterministicAntiPhishingStat>("DeterministicAntiPhishingStat", DeterministicAntiPhishingFields);

// This cloud record does have a stamp, described as a DateTime and placed last, but no record
// number to go with it.
constexpr auto CloudAntiPhishingFields = Fields({
    OXA_SER_FIELD(CloudAntiPhishingStat, url),
    OXA_SER_FIELD(CloudAntiPhishingStat, referer),
    OXA_SER_FIELD(CloudAntiPhishingStat, hostIp),
    OXA_SER_FIELD(CloudAntiPhishingStat, client),
    OXA_SER_FIELD(CloudAntiPhishingStat, application),
    OXA_SER_FIELD_AS(CloudAntiPhishingStat, dbStamp, DateTime),
});
// A cloud packet in packet_descriptors.cpp is described under this same text name although it is
// another C++ type with other fields. The name alone therefore does not tell the two apart; the
// record type does.
constexpr auto CloudAntiPhishingDescriptor =
    Describe<CloudAntiPhishingStat>("CloudAntiPhishingStat", CloudAntiPhishingFields);

// `dbStamp` uses the plain macro in both heuristic records, so it is not marked as a DateTime as
// it is in the deterministic ones. `target`, `weight` and `confidence` describe the heuristic's
// finding.
constexpr auto HttpHeuristicFields = Fields({
    OXA_SER_FIELD(HttpHeuristicAntiPhishingStat, url),
    OXA_SER_FIELD(HttpHeuristicAntiPhishingStat, referer),
    OXA_SER_FIELD(HttpHeuristicAntiPhishingStat, hostIp),
    OXA_SER_FIELD(HttpHeuristicAntiPhishingStat, dbStamp),
    OXA_SER_FIELD(HttpHeuristicAntiPhishingStat, target),
    OXA_SER_FIELD(HttpHeuristicAntiPhishingStat, weight),
    OXA_SER_FIELD(HttpHeuristicAntiPhishingStat, silent),
    OXA_SER_FIELD(HttpHeuristicAntiPhishingStat, confidence),
    OXA_SER_FIELD(HttpHeuristicAntiPhishingStat, application),
});
constexpr auto HttpHeuristicDescriptor =
    Describe<HttpHeuristicAntiPhishingStat>("HttpHeuristicAntiPhishingStat", HttpHeuristicFields);

// Follows the HTTP heuristic record from `hostIp` on, field for field. The difference is at the
// start: a mail gives a list of `urls` and has no referer.
constexpr auto MailHeuristicFields = Fields({
    OXA_SER_FIELD(MailHeuristicAntiPhishingStat, urls),
    OXA_SER_FIELD(MailHeuristicAntiPhishingStat, hostIp),
    OXA_SER_FIELD(MailHeuristicAntiPhishingStat, dbStamp),
    OXA_SER_FIELD(MailHeuristicAntiPhishingStat, target),
    OXA_SER_FIELD(MailHeuristicAntiPhishingStat, weight),
    OXA_SER_FIELD(MailHeuristicAntiPhishingStat, silent),
    OXA_SER_FIELD(MailHeuristicAntiPhishingStat, confidence),
    OXA_SER_FIELD(MailHeuristicAntiPhishingStat, application),
});
constexpr auto MailHeuristicDescriptor =
    Describe<MailHeuristicAntiPhishingStat>("MailHeuristicAntiPhishingStat", MailHeuristicFields);

// `componentId` and `typeId` lead the list, ahead of the URL. The reason is split in two fields,
// `reason` and `reasonInfo`, and `categories` closes the list.
constexpr auto UrlFltFields = Fields({
    OXA_SER_FIELD(WebNetStatUrlFltStat, componentId),
    OXA_SER_FIELD(WebNetStatUrlFltStat, typeId),
    OXA_SER_FIELD(WebNetStatUrlFltStat, url),
    OXA_SER_FIELD(WebNetStatUrlFltStat, reason),
    OXA_SER_FIELD(WebNetStatUrlFltStat, reasonInfo),
    OXA_SER_FIELD(WebNetStatUrlFltStat, version),
    OXA_SER_FIELD(WebNetStatUrlFltStat, hostIp),
    OXA_SER_FIELD(WebNetStatUrlFltStat, referer),
    OXA_SER_FIELD(WebNetStatUrlFltStat, categories),
});
constexpr auto UrlFltDescriptor = Describe<WebNetStatUrlFltStat>("WebNetStatUrlFltStat", UrlFltFields);

// Describes the fields that the black-list and white-list records share. Those two records get no
// descriptor of their own; see their null Cells below.
constexpr auto BlackWhiteFields = Fields({
    OXA_SER_FIELD(WebNetStatBlackWhiteURLBase, url),
    OXA_SER_FIELD(WebNetStatBlackWhiteURLBase, domain),
    OXA_SER_FIELD(WebNetStatBlackWhiteURLBase, referer),
});
constexpr auto BlackWhiteDescriptor =
    Describe<WebNetStatBlackWhiteURLBase>("WebNetStatBlackWhiteURLBase", BlackWhiteFields);

// The order is major, minor, revision, build, with the revision ahead of the build. Code that
// fills or prints the four numbers by position has to follow it.
constexpr auto VersionFields = Fields({
    OXA_SER_FIELD(ModuleVersionNumber, major),
    OXA_SER_FIELD(ModuleVersionNumber, minor),
    OXA_SER_FIELD(ModuleVersionNumber, revision),
    OXA_SER_FIELD(ModuleVersionNumber, build),
});
constexpr auto VersionDescriptor = Describe<ModuleVersionNumber>("ModuleVersionNumber", VersionFields);

// The member is spelled `referrer` here, while the statistics records above spell it `referer`.
// The macro takes the member's name, so the two spellings cannot be exchanged.
constexpr auto TrackingDetectFields = Fields({
    OXA_SER_FIELD(DntTrackingDetect, referrer),
    OXA_SER_FIELD(DntTrackingDetect, trackingServiceName),
    OXA_SER_FIELD(DntTrackingDetect, trackingServiceCategory),
    OXA_SER_FIELD(DntTrackingDetect, browser),
    OXA_SER_FIELD(DntTrackingDetect, browserVersion),
});
constexpr auto TrackingDetectDescriptor = Describe<DntTrackingDetect>("DntTrackingDetect", TrackingDetectFields);

// Carries the value before and after the change side by side, so a reader needs no earlier record
// to see what changed.
constexpr auto SettingsChangeFields = Fields({
    OXA_SER_FIELD(DntSettingsChange, settingsId),
    OXA_SER_FIELD(DntSettingsChange, oldValue),
    OXA_SER_FIELD(DntSettingsChange, newValue),
});
constexpr auto SettingsChangeDescriptor = Describe<DntSettingsChange>("DntSettingsChange", SettingsChangeFields);

// One record stands for one change of one site: `changeType` says what happened to the `url` in
// the exclusion list.
constexpr auto ExclusionChangeFields = Fields({
    OXA_SER_FIELD(DntSiteExclusionListChange, changeType),
    OXA_SER_FIELD(DntSiteExclusionListChange, url),
});
constexpr auto ExclusionChangeDescriptor =
    Describe<DntSiteExclusionListChange>("DntSiteExclusionListChange", ExclusionChangeFields);

// The record is nothing but the URL; VisitedSite comes from a namespace of its own, brought in by
// the using-declaration at the top.
constexpr auto VisitedSiteFields = Fields({OXA_SER_FIELD(VisitedSite, url)});
constexpr auto VisitedSiteDescriptor = Describe<VisitedSite>("VisitedSite", VisitedSiteFields);

} // namespace

// clang-format off
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatRequestBase>::Cell = &RequestBaseDescriptor;
// constinit makes the compiler reject a Cell that is not set at compile time, so a static
// initializer in another source file can read it without meeting an unset pointer. The descriptors
// share one pointer type here, so pairing a record with another record's descriptor would still
// compile; check the pair by eye when adding a line.
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatURLRequest>::Cell = &UrlRequestDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatURLsRequest>::Cell = &UrlsRequestDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatContext>::Cell = &ContextDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatRating>::Cell = &RatingDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatCategory2>::Cell = &CategoryDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatTreats>::Cell = &TreatsDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatURLInfo2>::Cell = &UrlInfoDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatURLsResponse2>::Cell = &UrlsResponseDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<DeterministicAntiMalwareStat>::Cell = &DeterministicAntiMalwareDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<CloudAntiMalwareStat>::Cell = &CloudAntiMalwareDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<DeterministicAntiPhishingStat>::Cell = &DeterministicAntiPhishingDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<CloudAntiPhishingStat>::Cell = &CloudAntiPhishingDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<HttpHeuristicAntiPhishingStat>::Cell = &HttpHeuristicDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<MailHeuristicAntiPhishingStat>::Cell = &MailHeuristicDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatUrlFltStat>::Cell = &UrlFltDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatBlackWhiteURLBase>::Cell = &BlackWhiteDescriptor;
// A null Cell is still a definition: the traits of these two records are declared in the header,
// and code that uses the Cell needs it to link. Whoever reads a Cell directly has to allow for
// null.
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatBlackURLStat>::Cell = nullptr;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<WebNetStatWhiteURLStat>::Cell = nullptr;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<ModuleVersionNumber>::Cell = &VersionDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<DntTrackingDetect>::Cell = &TrackingDetectDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<DntSettingsChange>::Cell = &SettingsChangeDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<DntSiteExclusionListChange>::Cell = &ExclusionChangeDescriptor;
constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<VisitedSite>::Cell = &VisitedSiteDescriptor;
// clang-format on
