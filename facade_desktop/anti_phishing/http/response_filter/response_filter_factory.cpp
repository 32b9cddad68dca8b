/*
 * Turns one response session of the pipeline into a filter, or declines it. CreateFilter first
 * settles whether the response is judged at all, working on a private copy of the settings, and
 * then builds the objects in the order in which they need each other: the approver, the reports
 * over it, the judging session over both, and last the filter that holds them. A step that fails
 * throws, and AtBoundary makes a result code of it, so the caller's filter pointer is written only
 * when everything has been made. The lock covers the settings alone; the provider, the sink and
 * the approver are read without it.
 */
#include "facade_desktop/anti_phishing/http/response_filter/response_filter_factory.h"

#include "facade_desktop/anti_phishing/http/approval/intercepting_verdict_approver.h"
#include "facade_desktop/anti_phishing/http/approval/legacy_verdict_approver.h"
#include "facade_desktop/anti_phishing/http/common/filter_settings.h"
#include "facade_desktop/anti_phishing/http/common/response_provider_service_proxy.h"
#include "facade_desktop/anti_phishing/http/late_detection/approving_missed_detect.h"
#include "facade_desktop/anti_phishing/http/late_detection/filter_events_dispatcher.h"
#include "facade_desktop/anti_phishing/http/response_filter/response_filter.h"
#include "facade_desktop/common/http/content_type_cracker.h"
#include "facade_desktop/common/http/extract_connection_info.h"
#include "facade_desktop/common/http/extract_header_field.h"
#include "facade_desktop/common/http/filter_session_wrapper.h"
#include "internal/helpers/pipeline/session_admission.h"
#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "traffic_processing/http_message_factory.h"

#include <cstdint>
#include <utility>

namespace wz::anti_phishing::http {
namespace {

namespace protocol = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;

// The protection levels that the heuristic engine knows.
constexpr std::uint8_t LowestProtectionLevel = 1;
// A monitor session asks for level 3, the top of this range, so a lower bound here would make
// CreateFilter fail for the responses of such a session.
constexpr std::uint8_t HighestProtectionLevel = 3;
// The charset of every body the filters see: the registration's UTF-8 transformer comes first.
constexpr const char* TransformedCharset = "utf-8";

// GetResponseHeader hands over a reference of its own, which Adopt takes without adding another;
// the counting constructor would leak the header here.
oxa::string8_t MediaTypeOf(const wz::http::pipeline::ResponseSessionWrapper& session)
{
    protocol::IResponseMessageHeader* header = nullptr;
    oxa::CheckResult(session.GetSession()->GetResponseHeader(&header));
    const oxa::string8_t contentType = wz::helpers::ExtractHeaderField(
        oxa::string8_t("Content-Type"), oxa::objptr_t<protocol::IMessageHeader>::Adopt(header));
    return wz::http::ContentTypeCracker().Crack(contentType.view()).mediaType;
}

// Whether the body may go to the heuristic engine; the traces say why not.
bool AllowsHeuristics(oxa::ITracer* tracer, const HttpFilterSettings& settings, const oxa::string8_t& mediaType)
{
    if (settings.useHeuristicAnalyzer == 0) {
        oxa::tracer::Trace(tracer, oxa::trace_level::Info, u"Skipping heuristic analysis due to inactive heuristics");
        return false;
    }
    // An empty media type, as when a response names none, counts as allowed. Only a type that is
    // known and not on the heuristic list keeps the body from the engine, and then only while
    // checkContentType is set.
    if (settings.checkContentType == 0 || mediaType.empty() || IsHeuristicContentType(mediaType.view())) {
        return true;
    }
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, "Skipping heuristic analysis due to content type: ", mediaType);
    return false;
}

anti_phishing_facade::HttpResponseDescription DescriptionOf(const wz::http::pipeline::ResponseSessionWrapper& session,
                                                            std::uint32_t processId)
{
    anti_phishing_facade::HttpResponseDescription description;
    // The referer stands in the request's header, not the response's. That header is borrowed from
    // the session's wrapper, so the pointer takes a reference of its own, where MediaTypeOf adopts
    // one.
    description.referer = wz::helpers::ExtractHeaderField(
        oxa::string8_t("Referer"), oxa::objptr_t<protocol::IMessageHeader>(session.GetRequestHeader().Get()));
    description.charset = oxa::string8_t(TransformedCharset);
    const wz::http::ConnectionInfo connection = wz::http::ExtractConnectionInfo(session.GetConnection());
    description.hostIp = connection.address;
    description.addressKind = static_cast<std::uint32_t>(connection.kind);
    // The caller passes the ID in so that the judging session and the reports name the same
    // process.
    description.processId = processId;
    return description;
}

} // namespace

// The provider and the approver made here are the defaults of a factory made by class ID, and
// Initialize may replace them; the sink stays null until then. No filter settings are given here:
// they come through Construct or SetSettings, which belongs before the first CreateFilter.
ResponseFilterFactory::ResponseFilterFactory(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_sessionFactory(oxa::GetInterface<anti_phishing_facade::IHttpSessionFactory>(Locator())),
      m_responseProvider(CreateResponseProviderServiceProxy(Locator())),
      m_messageFactory(std::make_shared<const wz::http::HttpResponseGenerator>(
          oxa::GetInterface<protocol::IHttpMessageFactory>(Locator()))),
      m_dispatcherFactory(oxa::GetInterface<wz::http::IHttpMissedDetectDispatcherFactory>(Locator())),
      m_services(CreateServices(Locator())),
      m_processMonitor(oxa::GetInterface<app_ctrl::IProcessMonitor>(Locator())),
      m_verdictApprover(CreateLegacyVerdictApprover(Locator()))
{}

// Must run before the pipeline can reach the factory, since CreateFilter reads these three members
// without a lock. The approver is checked before anything is moved, so a refused call leaves the
// factory as it was.
void ResponseFilterFactory::Initialize(FilterFactoryDependencies dependencies)
{
    oxa::Check(static_cast<bool>(dependencies.verdictApprover));
    m_responseProvider = std::move(dependencies.responseProvider);
    m_filterEvents = std::move(dependencies.filterEvents);
    m_verdictApprover = std::move(dependencies.verdictApprover);
}

oxa::result_t ResponseFilterFactory::CreateFilter(pipeline::IResponseFilterSession* session,
                                                  pipeline::IFilter** filter) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr);
        oxa::Check(filter != nullptr);
        // The filter outlives this call and goes on using the session, so it gets a counted
        // reference and not the caller's bare pointer.
        const oxa::objptr_t<pipeline::IResponseFilterSession> held(session);
        if (wz::helpers::IsSessionIgnored(session, wz::helpers::TrustedUrlRule::ReadFirst)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Ignore session");
            return pipeline::SessionIgnored;
        }
        // One copy serves the whole call: a SetSettings that arrives meanwhile counts from the
        // next response on, and the change made below for this response stays out of the shared
        // settings.
        HttpFilterSettings settings = CurrentSettings();
        const wz::http::pipeline::ResponseSessionWrapper wrapper(session);
        if (!AllowsHeuristics(Tracer(), settings, MediaTypeOf(wrapper))) {
            // With heuristics ruled out, the cloud decides. For an image, say, whose type is not
            // on the heuristic list, useCloudAnalyzer 1 goes on to a session that judges without
            // the body's analysis, and 0 leaves the response alone.
            if (settings.useCloudAnalyzer == 0) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                                   "Ignore session (not used cloud and heuristic analysis)");
                return pipeline::SessionIgnored;
            }
            // The session facade knows nothing of the media-type check, so the refusal is written
            // into the settings that are converted for it further down.
            settings.useHeuristicAnalyzer = 0;
        }
        // Before the session's reports exist: a response that gets no filter is reported on by no one.
        oxa::Check(settings.protectionLevel >= LowestProtectionLevel &&
                   settings.protectionLevel <= HighestProtectionLevel);

        // The URL is fetched in two forms: the narrow one goes to the approver and the judging
        // session, the wide one to the events dispatcher.
        const oxa::string8_t url = wrapper.GetRequestUrl();
        const oxa::string16_t sessionUrl = wrapper.GetRequestUrlW();
        const std::uint32_t processId = wz::http::ExtractProcessInfo(wrapper.GetConnection().Get()).processId;
        // One approver for the whole exchange: the missed-detect object, the judging session and
        // the filter all get this same object, so what it intercepts for one of them can be seen
        // by the others. A second instance for any of them would break that link.
        const auto approver = CreateInterceptingVerdictApprover(Locator(), m_verdictApprover.Get(),
                                                                m_services->temporaryWhiteUrls.Get(), url);
        // Has to come before the session is opened, because the session is given the missed-detect
        // object as it is created.
        const SessionReports reports = MakeSessionReports(url, sessionUrl, processId, approver.Get());

        const anti_phishing_facade::HttpResponseDescription description = DescriptionOf(wrapper, processId);
        const anti_phishing_facade::PlainUrlAnalyzerSettings analyzerSettings = ConvertToAnalyzerSettings(settings);
        oxa::objptr_t<anti_phishing_facade::IHttpSession> httpSession;
        const oxa::result_t opened = m_sessionFactory->CreateHttpSessionWithApprover(
            url.c_str(), settings.protectionLevel, &description, &analyzerSettings, reports.missedDetect.Get(),
            approver.Get(), httpSession.Receive());
        if (oxa::Failed(opened)) {
            // After a failed call the pointer holds no reference that could be released. Detach
            // empties it, so that its destructor does not call Release on whatever was left there.
            httpSession.Detach();
            throw oxa::CheckResultFailedException(opened);
        }

        *filter = CreateResponseFilter(Locator(), {held, std::move(httpSession), m_responseProvider, m_services,
                                                   m_messageFactory, reports.eventsDispatcher, approver})
                      .Detach();
        return pipeline::FilterCreated;
    });
}

// Builds a chain from the inside out: the events dispatcher over the host's sink, the
// missed-detect dispatcher over that, and the approving object over both. The session hears only
// of the outermost one, while the filter gets the events dispatcher directly.
ResponseFilterFactory::SessionReports
ResponseFilterFactory::MakeSessionReports(const oxa::string8_t& url, const oxa::string16_t& sessionUrl,
                                          std::uint32_t processId, IInterceptingVerdictApprover* approver) const
{
    SessionReports reports;
    reports.eventsDispatcher = CreateFilterEventsDispatcher(
        Locator(), sessionUrl, wz::helpers::GetProcessByPid(m_processMonitor.Get(), processId), m_filterEvents.Get());
    // A URL off the network need not be UTF-8: what cannot be read stands as U+FFFD.
    const oxa::string16_t dispatcherUrl = wz::helpers::text::ToUtf16Replacing(url);
    oxa::objptr_t<wz::http::IHttpMissedDetect> dispatcher;
    const oxa::result_t dispatching = m_dispatcherFactory->CreateDispatcher(
        dispatcherUrl, processId, reports.eventsDispatcher.Get(), dispatcher.Receive());
    if (oxa::Failed(dispatching)) {
        // Same rule as for the session in CreateFilter: the out pointer of a failed call is
        // dropped, not released.
        dispatcher.Detach();
        throw oxa::CheckResultFailedException(dispatching);
    }
    reports.missedDetect = CreateApprovingMissedDetect(Locator(), approver, dispatcher.Get(),
                                                       reports.eventsDispatcher.Get(), dispatcherUrl, processId);
    return reports;
}

oxa::result_t ResponseFilterFactory::Construct(const HttpFilterSettings* settings) noexcept
{
    return ReplaceSettings(settings);
}

oxa::result_t ResponseFilterFactory::SetSettings(const HttpFilterSettings* settings) noexcept
{
    return ReplaceSettings(settings);
}

// The structure is replaced whole under the lock, so a concurrent CreateFilter sees the old
// settings or the new ones but no mixture. A null pointer fails the call before the lock is taken
// and leaves the old settings in force.
oxa::result_t ResponseFilterFactory::ReplaceSettings(const HttpFilterSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        const std::lock_guard lock(m_settingsLock);
        m_settings = *settings;
    });
}

// Returns a copy so that the lock is held only while copying, not while CreateFilter calls out to
// the pipeline and the session facade.
HttpFilterSettings ResponseFilterFactory::CurrentSettings() const
{
    const std::lock_guard lock(m_settingsLock);
    return m_settings;
}

// The constructor runs first and makes its defaults, then Initialize gets the dependencies and
// puts them in their place. A default that cannot be made therefore fails this call too, even
// though it would have been replaced.
oxa::objptr_t<pipeline::IResponseFilterFactory> CreateResponseFilterFactory(oxa::IServiceLocator* locator,
                                                                            FilterFactoryDependencies dependencies)
{
    return oxa::MakeLocatorObject<pipeline::IResponseFilterFactory, ResponseFilterFactory>(locator,
                                                                                           std::move(dependencies));
}

} // namespace wz::anti_phishing::http
