#include "facade_desktop/anti_phishing/http/approval/legacy_verdict_approver.h"

#include "drovan/detection.h"
#include "internal/helpers/drovan/drovan_message_sender.h"
#include "internal/helpers/drovan/drovan_result.h"
#include "internal/helpers/drovan/drovan_strings.h"
#include "internal/helpers/enum_tools/enum_converter.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>

namespace wz::anti_phishing {
namespace {

using anti_phishing_facade::DetectSource;

constexpr std::uint32_t PhishingDetectMessageClass = 0x14E3BF80;
constexpr std::uint32_t PhishingDetectMessageId = 0;

// The host's numbers of the sources happen to be ours; a verdict without a source has none.
std::uint32_t ToDrovanSource(DetectSource source)
{
    static const wz::helpers::EnumConverter<DetectSource, std::uint32_t> Sources{
        {DetectSource::Database, 1}, {DetectSource::Cloud, 3}, {DetectSource::Heuristic, 2}};
    return Sources.Convert(source);
}

class LegacyVerdictApprover : public anti_phishing_facade::IVerdictApprover,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<anti_phishing_facade::IVerdictApprover>;

    explicit LegacyVerdictApprover(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // It keeps nothing: the messaging service is asked for at every call.
    void Initialize() noexcept
    {}

    oxa::result_t ApproveVerdict(const anti_phishing_facade::VerdictApprovalRequest* request,
                                 std::uint8_t* approved) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(request != nullptr && approved != nullptr);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "LegacyVerdictApprover. ApproveVerdict...");
            ::drovan::cAPhishExPhishingDetect question;
            question.url = wz::helpers::drovan::ToDrovanString(request->url);
            question.attackTarget = wz::helpers::drovan::ToDrovanString(request->attackTargetUrl);
            question.processId = request->processId;
            question.detectionSource = ToDrovanSource(request->source);
            const ::drovan::error_t sent = wz::helpers::drovan::SendDrovanMessage(Locator(), PhishingDetectMessageClass,
                                                                                  PhishingDetectMessageId, question);
            oxa::CheckResult(wz::helpers::drovan::ConvertResult(sent));
            *approved = question.reply == ::drovan::ReplyApproved ? 1 : 0;
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "LegacyVerdictApprover. approved: ", *approved);
        });
    }
};

} // namespace

oxa::objptr_t<anti_phishing_facade::IVerdictApprover> CreateLegacyVerdictApprover(oxa::IServiceLocator* locator)
{
    return oxa::MakeLocatorObject<anti_phishing_facade::IVerdictApprover, LegacyVerdictApprover>(locator);
}

} // namespace wz::anti_phishing
