#include "services/drovan_adapter/drovan_adapter.h"

#include "drovan/detection.h"
#include "drovan/events.h"
#include "internal/helpers/drovan/drovan_conversions.h"
#include "internal/helpers/drovan/drovan_strings.h"
#include "internal/helpers/drovan/g_root_initializer.h"
#include "internal/helpers/enum_tools/enum_converter.h"
#include "internal/oxa/exception.h"

#include <cstdint>

namespace wz {
namespace {

using helpers::drovan::ToDrovanFlag;
using helpers::drovan::ToDrovanString;
using helpers::drovan::ToDrovanStringA;

constexpr MessageAddress WebSiteFalsePositiveMessage{0x6496EE19, 0xE6A2AB42};
constexpr MessageAddress FinalVerdictMessage{0x8F878EA8, 0x09B92A81};
constexpr std::uint32_t InternetUsageClass = 0x33041A1B;
constexpr MessageAddress SessionStartedMessage{InternetUsageClass, 0x0E748B79};
constexpr MessageAddress BeforeSessionEndedMessage{InternetUsageClass, 0x5F654124};
constexpr MessageAddress SessionEndedMessage{InternetUsageClass, 0xA248E143};
constexpr MessageAddress SessionBlockedMessage{InternetUsageClass, 0x60B7F623};
constexpr MessageAddress KeyWordFoundMessage{0xFB6BEDE3, 0xF997F867};
constexpr MessageAddress PersonalInfoFoundMessage{0x2D31D210, 0xA32EC737};
constexpr MessageAddress DownloadDeniedMessage{0xD8F6CE05, 0x55EFE42C};
constexpr MessageAddress VerdictApprovalMessage{0x8C8EF485, 0};
constexpr MessageAddress AntiMalwareFalsePositiveMessage{0xD624DD91, 0};
constexpr MessageAddress LateDetectionMessage{0x57701BA6, 0};

constexpr const char* OnFalsePositiveName = "wz::DrovanAdapter::OnFalsePositive";
constexpr const char* OnKeyWordFoundName = "wz::DrovanAdapter::OnKeyWordFound";
constexpr const char* ApproveVerdictName = "wz::DrovanAdapter::ApproveVerdict";
// Support staff know the record of a blocked session by its missing name.
constexpr const char* InternetSessionBlockedName = "";

std::uint32_t ToDrovanDenialReason(file_download_control::DenialReason reason)
{
    static const helpers::EnumConverter<file_download_control::DenialReason, std::uint32_t> Reasons{
        {0, 1}, {1, 2}, {2, 3}, {3, 4}};
    return Reasons.Convert(reason);
}

std::uint32_t ToDrovanDetectSource(anti_malware::DetectSource source)
{
    using anti_malware::DetectSource;
    static const helpers::EnumConverter<DetectSource, std::uint32_t> Sources{{DetectSource::Undefined, 0},
                                                                             {DetectSource::Database, 1},
                                                                             {DetectSource::Cloud, 2},
                                                                             {DetectSource::UserList, 3}};
    return Sources.Convert(source);
}

// Every category of `verdict` goes into the list in order; one that cannot be added fails the
// whole message, since a verdict without its categories would tell the host something else.
void ConvertVerdict(const web_site_control::ServiceVerdict& verdict, ::drovan::cWebSiteControlVerdict& converted)
{
    converted.recommendedAction = static_cast<std::uint32_t>(verdict.recommendedAction);
    converted.verdictReason = static_cast<std::uint32_t>(verdict.verdictReason);
    converted.isFinal = ToDrovanFlag(verdict.isFinal);
    if (const ::drovan::error_t code = converted.categories.AppendEach(
            verdict.categories,
            [](::drovan::cWebSiteControlVerdictCategory& added, const web_site_control::Category& category) {
                added.categoryReason = static_cast<std::uint32_t>(category.reason);
                added.categoryId = category.id;
            });
        ::drovan::Failed(code)) {
        ::drovan::ThrowFailure(code);
    }
}

// A URL that cannot be converted is asked about as an empty one: a failed approval would end
// the check of the page.
::drovan::cDrString16 ApprovalUrl(oxa::ITracer* tracer, const oxa::string8_t& url)
{
    try {
        return ToDrovanStringA(url);
    } catch (const oxa::CheckResultFailedException& failure) {
        oxa::tracer::Trace(tracer, oxa::trace_level::Error, ApproveVerdictName, " cannot convert the URL: ", failure);
        return {};
    }
}

} // namespace

DrovanAdapter::DrovanAdapter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{
    helpers::drovan::InitializeGlobalRoot(locator);
}

::drovan::error_t DrovanAdapter::SendMessage(MessageAddress address, ::drovan::cSerializable& structure) const
{
    return helpers::drovan::SendDrovanMessage(Locator(), address.messageClass, address.messageId, structure);
}

oxa::result_t DrovanAdapter::OnFalsePositive(const oxa::string16_t& userId, const oxa::string8_t& url,
                                             bool isStrictProhibitedResource) noexcept
{
    return Report(OnFalsePositiveName, WebSiteFalsePositiveMessage, [&] {
        ::drovan::cWebSiteControlFeedbackFalsePositive feedback;
        feedback.user = ToDrovanString(userId);
        feedback.url = ToDrovanStringA(url);
        feedback.isStrictProhibitedResource = ToDrovanFlag(isStrictProhibitedResource);
        return feedback;
    });
}

oxa::result_t DrovanAdapter::OnFinalVerdict(const web_site_control::FinalVerdictEvent& event) noexcept
{
    return Report("wz::DrovanAdapter::OnFinalVerdict", FinalVerdictMessage, [&] {
        ::drovan::cWebSiteControlVerdictInfo info;
        info.text8 = ToDrovanStringA(event.text8);
        info.text16 = ToDrovanString(event.text16);
        ConvertVerdict(event.verdict, info.verdict);
        info.flag = ToDrovanFlag(event.flag);
        return info;
    });
}

oxa::result_t DrovanAdapter::InternetSessionStarted(const oxa::string16_t& text, const oxa::uuid_t& sessionId,
                                                    oxa::FileTime time) noexcept
{
    return Report("wz::DrovanAdapter::InternetSessionStarted", SessionStartedMessage, [&] {
        ::drovan::cInternetUsageControlSessionStarted session;
        session.text = ToDrovanString(text);
        session.sessionId = helpers::drovan::ToGuid(sessionId);
        session.time = helpers::drovan::ToDrovanDateTime(time);
        return session;
    });
}

oxa::result_t DrovanAdapter::BeforeInternetSessionEnded(const oxa::string16_t& text, const oxa::uuid_t& sessionId,
                                                        oxa::FileTime time) noexcept
{
    return Report("wz::DrovanAdapter::BeforeInternetSessionEnded", BeforeSessionEndedMessage, [&] {
        ::drovan::cInternetUsageControlBeforeSessionEnded session;
        session.text = ToDrovanString(text);
        session.sessionId = helpers::drovan::ToGuid(sessionId);
        session.time = helpers::drovan::ToDrovanDateTime(time);
        return session;
    });
}

oxa::result_t DrovanAdapter::InternetSessionEnded(const oxa::string16_t& text, const oxa::uuid_t& sessionId,
                                                  oxa::FileTime start, oxa::FileTime end, std::uint32_t value) noexcept
{
    return Report("wz::DrovanAdapter::InternetSessionEnded", SessionEndedMessage, [&] {
        ::drovan::cInternetUsageControlSessionEnded session;
        session.text = ToDrovanString(text);
        session.sessionId = helpers::drovan::ToGuid(sessionId);
        session.startTime = helpers::drovan::ToDrovanDateTime(start);
        session.endTime = helpers::drovan::ToDrovanDateTime(end);
        session.value = value;
        return session;
    });
}

oxa::result_t DrovanAdapter::InternetSessionBlocked(const oxa::string16_t& text, const oxa::uuid_t& sessionId,
                                                    oxa::FileTime time, std::uint32_t value) noexcept
{
    return Report(InternetSessionBlockedName, SessionBlockedMessage, [&] {
        ::drovan::cInternetUsageControlSessionBlocked session;
        session.text = ToDrovanString(text);
        session.sessionId = helpers::drovan::ToGuid(sessionId);
        session.time = helpers::drovan::ToDrovanDateTime(time);
        session.value = value;
        return session;
    });
}

oxa::result_t DrovanAdapter::OnKeyWordFound(const oxa::string16_t& text,
                                            const key_word_control::KeyWordInfo& info) noexcept
{
    return Report(OnKeyWordFoundName, KeyWordFoundMessage, [&] {
        ::drovan::cKeyWordControlOnFoundKeyWord found;
        found.text = ToDrovanString(text);
        found.keyWord.firstText8 = ToDrovanStringA(info.firstText8);
        found.keyWord.secondText8 = ToDrovanStringA(info.secondText8);
        found.keyWord.text16 = ToDrovanString(info.text16);
        return found;
    });
}

oxa::result_t DrovanAdapter::OnKeyWordFound(const oxa::string16_t& text,
                                            const personal_info_control::KeyWordInfo& info) noexcept
{
    return Report(OnKeyWordFoundName, PersonalInfoFoundMessage, [&] {
        ::drovan::cPersonalInfoControlOnFoundKeyWord found;
        found.text = ToDrovanString(text);
        found.keyWord.firstText8 = ToDrovanStringA(info.firstText8);
        found.keyWord.secondText8 = ToDrovanStringA(info.secondText8);
        found.keyWord.secondText16 = ToDrovanString(info.secondText16);
        found.keyWord.firstText16 = ToDrovanString(info.firstText16);
        return found;
    });
}

oxa::result_t DrovanAdapter::OnFileDownloadDenied(const oxa::string16_t& text,
                                                  const file_download_control::DownloadInfo& info) noexcept
{
    return CallDrovanEventSink(text, info, true);
}

oxa::result_t DrovanAdapter::OnFileDownloadDeniedWithoutFlag(const oxa::string16_t& text,
                                                             const file_download_control::DownloadInfo& info) noexcept
{
    return CallDrovanEventSink(text, info, false);
}

oxa::result_t DrovanAdapter::CallDrovanEventSink(const oxa::string16_t& text,
                                                 const file_download_control::DownloadInfo& info,
                                                 bool flag) const noexcept
{
    return Report("wz::DrovanAdapter::CallDrovanEventSink", DownloadDeniedMessage, [&] {
        ::drovan::cFileDownloadControlOnFileDownloadDenied denied;
        denied.reason = ToDrovanDenialReason(info.reason);
        denied.text = ToDrovanString(text);
        denied.downloadText = ToDrovanStringA(info.text);
        denied.flag = ToDrovanFlag(flag);
        return denied;
    });
}

oxa::result_t DrovanAdapter::ApproveVerdict(const oxa::string8_t& url, std::uint32_t processId,
                                            const anti_malware::Verdict& verdict, bool& approved) noexcept
{
    return Report(
        ApproveVerdictName, VerdictApprovalMessage,
        [&] {
            ::drovan::cAntiMalwareVerdictApproverParams request;
            request.detectionSource = ToDrovanDetectSource(verdict.detectSource);
            request.malwareDetected = ToDrovanFlag(verdict.malwareDetected);
            request.processId = processId;
            request.url = ApprovalUrl(Tracer(), url);
            return request;
        },
        [&](const ::drovan::cAntiMalwareVerdictApproverParams& answered) {
            approved = answered.reply == ::drovan::ReplyApproved;
        });
}

oxa::result_t DrovanAdapter::OnFalsePositive(const oxa::string16_t& text16, const oxa::string8_t& firstText8,
                                             const oxa::string8_t& secondText8) noexcept
{
    return Report(OnFalsePositiveName, AntiMalwareFalsePositiveMessage, [&] {
        ::drovan::cAntiMalwareVerdictFeedbackParams feedback;
        feedback.text16 = ToDrovanString(text16);
        feedback.firstText8 = ToDrovanStringA(firstText8);
        feedback.secondText8 = ToDrovanStringA(secondText8);
        return feedback;
    });
}

oxa::result_t DrovanAdapter::OnNotBlockedDetect(const oxa::string16_t& url) noexcept
{
    return Report("wz::DrovanAdapter::OnNotBlockedDetect", LateDetectionMessage, [&] {
        ::drovan::cAntiMalwareLateDetection detection;
        detection.url = ToDrovanString(url);
        detection.SetLateDetectionWords();
        return detection;
    });
}

oxa::result_t DrovanAdapter::Reserved3() noexcept
{
    return oxa::result::NotImplemented;
}

} // namespace wz
