// The component behind class 0x90A11A59 (wz/drovan_adapter/drovan_adapter.h): every call on one
// of its eleven interfaces becomes one drovan message to the host. A call builds its structure
// on the drovan heap, sends it through SendDrovanMessage with the adapter's locator, and
// destroys it again; an approval's answer is read from the structure after the send. A send
// that the host fails is traced at level 300 and answered as ConvertResult of its code; an
// exception (no messaging service, an argument out of range, no memory) is traced at level 300
// and answered as its code, with nothing sent.
//
// Building it makes the locator's drovan root the global root, and fails when there is none.
// Apart from the services of its object base it keeps no state, so any number of threads may
// call it at once; each call blocks while the host handles its message.
#pragma once

#include "drovan/serializable.h"
#include "drovan/types.h"
#include "internal/helpers/drovan/drovan_message_sender.h"
#include "internal/helpers/drovan/drovan_result.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"
#include "oxa/object.h"
#include "oxa/tracer.h"
#include "wz/anti_banner_facade/verdict_feedback.h"
#include "wz/anti_malware/http_not_blocked_detect.h"
#include "wz/anti_malware/pipeline_verdict_approver.h"
#include "wz/anti_malware/verdict_feedback.h"
#include "wz/application_usage_control/events_sink.h"
#include "wz/drovan_adapter/drovan_adapter.h"
#include "wz/file_download_control/events_sink.h"
#include "wz/internet_usage_control/events_sink.h"
#include "wz/key_word_control/events_sink.h"
#include "wz/personal_info_control/events_sink.h"
#include "wz/web_site_control/events_sink.h"
#include "wz/web_site_control/verdict_feedback.h"

#include <cstdint>

namespace wz {

// Where the host's message system delivers a message.
struct MessageAddress
{
    std::uint32_t messageClass;
    std::uint32_t messageId;
};

class DrovanAdapter : public web_site_control::IVerdictFeedback,
                      public web_site_control::IWebSiteControlEventsSink,
                      public internet_usage_control::IInternetUsageControlEventsSink,
                      public key_word_control::IKeyWordControlEventsSink,
                      public personal_info_control::IPersonalInfoControlEventsSink,
                      public file_download_control::IFileDownloadControlEventsSink,
                      public anti_malware::IPipelineVerdictApprover,
                      public anti_malware::IVerdictFeedback,
                      public anti_malware::IAntiMalwareHttpNotBlockedDetect,
                      public anti_banner_facade::IAntiBannerVerdictFeedback,
                      public application_usage_control::IApplicationUsageControlEventsSink,
                      public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<
        web_site_control::IVerdictFeedback, web_site_control::IWebSiteControlEventsSink,
        internet_usage_control::IInternetUsageControlEventsSink, key_word_control::IKeyWordControlEventsSink,
        personal_info_control::IPersonalInfoControlEventsSink, file_download_control::IFileDownloadControlEventsSink,
        anti_malware::IPipelineVerdictApprover, anti_malware::IVerdictFeedback,
        anti_malware::IAntiMalwareHttpNotBlockedDetect, anti_banner_facade::IAntiBannerVerdictFeedback,
        application_usage_control::IApplicationUsageControlEventsSink>;

    // A locator without a drovan root provider, or whose provider fails to hand out the root, throws
    // oxa::CheckResultFailedException.
    explicit DrovanAdapter(oxa::IServiceLocator* locator);

    // web_site_control::IVerdictFeedback
    oxa::result_t OnFalsePositive(const oxa::string16_t& userId, const oxa::string8_t& url,
                                  bool isStrictProhibitedResource) noexcept override;
    // web_site_control::IWebSiteControlEventsSink
    oxa::result_t OnFinalVerdict(const web_site_control::FinalVerdictEvent& event) noexcept override;
    // internet_usage_control::IInternetUsageControlEventsSink
    oxa::result_t InternetSessionStarted(const oxa::string16_t& text, const oxa::uuid_t& sessionId,
                                         oxa::FileTime time) noexcept override;
    oxa::result_t BeforeInternetSessionEnded(const oxa::string16_t& text, const oxa::uuid_t& sessionId,
                                             oxa::FileTime time) noexcept override;
    oxa::result_t InternetSessionEnded(const oxa::string16_t& text, const oxa::uuid_t& sessionId, oxa::FileTime start,
                                       oxa::FileTime end, std::uint32_t value) noexcept override;
    oxa::result_t InternetSessionBlocked(const oxa::string16_t& text, const oxa::uuid_t& sessionId, oxa::FileTime time,
                                         std::uint32_t value) noexcept override;
    // key_word_control::IKeyWordControlEventsSink
    oxa::result_t OnKeyWordFound(const oxa::string16_t& text,
                                 const key_word_control::KeyWordInfo& info) noexcept override;
    // personal_info_control::IPersonalInfoControlEventsSink
    oxa::result_t OnKeyWordFound(const oxa::string16_t& text,
                                 const personal_info_control::KeyWordInfo& info) noexcept override;
    // file_download_control::IFileDownloadControlEventsSink
    oxa::result_t OnFileDownloadDenied(const oxa::string16_t& text,
                                       const file_download_control::DownloadInfo& info) noexcept override;
    oxa::result_t OnFileDownloadDeniedWithoutFlag(const oxa::string16_t& text,
                                                  const file_download_control::DownloadInfo& info) noexcept override;
    // anti_malware::IPipelineVerdictApprover: a URL that cannot be converted is traced and asked
    // about as an empty one, since a failed approval would end the check of the page.
    oxa::result_t ApproveVerdict(const oxa::string8_t& url, std::uint32_t processId,
                                 const anti_malware::Verdict& verdict, bool& approved) noexcept override;
    // anti_malware::IVerdictFeedback
    oxa::result_t OnFalsePositive(const oxa::string16_t& text16, const oxa::string8_t& firstText8,
                                  const oxa::string8_t& secondText8) noexcept override;
    // anti_malware::IAntiMalwareHttpNotBlockedDetect
    oxa::result_t OnNotBlockedDetect(const oxa::string16_t& url) noexcept override;
    // anti_banner_facade::IAntiBannerVerdictFeedback: not supported, 0x80000043.
    oxa::result_t Reserved3() noexcept override;
    // application_usage_control::IApplicationUsageControlEventsSink: each writes one record at
    // level 700 first.
    oxa::result_t ApplicationStartBlocked(const application_usage_control::ApplicationInfo& application,
                                          oxa::FileTime time, application_usage_control::ApplicationKind kind,
                                          const oxa::uuid_t& eventId) noexcept override;
    oxa::result_t ApplicationStarted(const application_usage_control::ApplicationInfo& application, oxa::FileTime start,
                                     application_usage_control::ApplicationKind kind,
                                     const oxa::uuid_t& eventId) noexcept override;
    oxa::result_t ApplicationWarning(const application_usage_control::ApplicationInfo& application, std::uint32_t value,
                                     oxa::FileTime time) noexcept override;
    oxa::result_t ApplicationTerminate(const application_usage_control::ApplicationInfo& application,
                                       oxa::FileTime time, const oxa::types::vector_t<std::uint32_t>& values,
                                       std::uint32_t reason) noexcept override;
    oxa::result_t ApplicationWarningCancel(const application_usage_control::ApplicationInfo& application,
                                           bool flag) noexcept override;
    oxa::result_t ApplicationStopped(const application_usage_control::ApplicationInfo& application, oxa::FileTime start,
                                     oxa::FileTime stop, std::uint32_t stopReason,
                                     application_usage_control::ApplicationKind kind,
                                     const oxa::uuid_t& eventId) noexcept override;

private:
    // Answers a message nobody replies to.
    struct NoReply
    {
        void operator()(const ::drovan::cSerializable& /*message*/) const noexcept
        {}
    };

    // The send's drovan code, unchanged.
    ::drovan::error_t SendMessage(MessageAddress address, ::drovan::cSerializable& structure) const;

    // The steps of every operation: the message that `build` returns is sent to `address`; a
    // failed send is traced as `operation` " failed: " and the code, a delivered message is
    // handed to `reply`. Answers ConvertResult of the send's code, or the code of an exception.
    template <class Build, class Reply = NoReply>
    oxa::result_t Report(const char* operation, MessageAddress address, Build&& build,
                         Reply&& reply = {}) const noexcept;

    // A report or a GUI warning of application usage control.
    template <class Build>
    oxa::result_t SendApplicationUsageControlReport(bool guiWarning, Build&& build) const noexcept;

    oxa::result_t CallDrovanEventSink(const oxa::string16_t& text, const file_download_control::DownloadInfo& info,
                                      bool flag) const noexcept;
};

template <class Build, class Reply>
oxa::result_t DrovanAdapter::Report(const char* operation, MessageAddress address, Build&& build,
                                    Reply&& reply) const noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        auto message = build();
        const ::drovan::error_t code = SendMessage(address, message);
        if (::drovan::Failed(code)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, operation, " failed: ", code);
        } else {
            reply(message);
        }
        return helpers::drovan::ConvertResult(code);
    });
}

} // namespace wz
