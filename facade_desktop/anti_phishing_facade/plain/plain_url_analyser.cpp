/*
 * Judges a URL by asking in turn the temporary white list, the database, the cloud cache and, if
 * the client may, the cloud, and stops at the first that gives an answer. The three interface
 * methods wrap one shared procedure, Decide: two refuse a URL that cannot be normalized and
 * announce the verdict as an event, the third takes any text and also returns the matched database
 * record. A detection goes through the approver first and is reported to the statistics only if it
 * stands. The analyzer is built in two steps, construction and then Init, and its verdict methods
 * need both.
 */
#include "facade_desktop/anti_phishing_facade/plain/plain_url_analyser.h"

#include "app_core/url_text_normalizer.h"
#include "facade_desktop/anti_phishing_facade/cloud/auto_cloud_url_analyzer.h"
#include "facade_desktop/anti_phishing_facade/database/deterministic_analyzer_wrapper.h"
#include "facade_desktop/anti_phishing_facade/verdict/verdict_text.h"
#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

namespace wz::anti_phishing_facade {
namespace {

using anti_phishing::TemporaryWhiteUrlEntry;

// What the automatic cloud request's wait answers when the time ran out.
constexpr oxa::result_t WaitTimedOut = 1;

// The detected flag comes first, the source second. The statistics events compare a verdict as a
// whole with their own {1, Database} and {1, Cloud}, so a detection changed here but not there
// would drop out of the statistics without an error.
constexpr Verdict NoVerdict{};
constexpr Verdict DatabaseWhite{0, DetectSource::Database};
constexpr Verdict DatabaseDetection{1, DetectSource::Database};
constexpr Verdict CloudClean{0, DetectSource::Cloud};
constexpr Verdict CloudDetection{1, DetectSource::Cloud};

// Needs only a conversion to bool, so it serves objptr_t and shared_ptr alike.
template <class Pointer>
void Require(const Pointer& pointer, const char* what)
{
    if (!pointer) {
        throw std::invalid_argument(what);
    }
}

// The verdict path writes no member, which is what lets calls run side by side without a lock;
// mutable state added here would need its own protection.
class PlainUrlAnalyserImpl : public IPlainUrlAnalyzer,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IPlainUrlAnalyzer>;

    // A locator without a URL text normalizer throws GetInterfaceException.
    explicit PlainUrlAnalyserImpl(oxa::IServiceLocator* locator)
        : ObjectRootEx(locator), m_normalizer(oxa::GetInterface<app_core::IUrlTextNormalizer>(locator))
    {}

    // Once, before the object is handed out.
    void Init(const PlainUrlAnalyzerParameters& parameters)
    {
        // The verdict methods use these pointers without testing them, so a null one has to be
        // stopped here. All the checks come before the first assignment.
        Require(parameters.deterministicAnalyzer, "PlainUrlAnalyserImpl::Init invalid_argument: deterministicAnalyzer");
        Require(parameters.whiteUrlList, "PlainUrlAnalyserImpl::Init invalid_argument: whiteUrlList");
        Require(parameters.antiPhishingDetectionEvents,
                "PlainUrlAnalyserImpl::Init invalid_argument: antiPhishingDetectionEvents");
        Require(parameters.verdictApprover, "PlainUrlAnalyserImpl::Init invalid_argument: verdictApprover");
        Require(parameters.pnxUrlAnalyzer, "PlainUrlAnalyserImpl::Init invalid_argument: pnxUrlAnalyzer");
        Require(parameters.plainUrlAnalyzerEvents,
                "PlainUrlAnalyserImpl::Init invalid_argument: plainUrlAnalyzerEvents");
        Require(parameters.httpMissedDetect, "PlainUrlAnalyserImpl::Init invalid_argument: httpMissedDetect");

        m_database = std::make_unique<const DeterministicAnalyzerWrapper>(
            oxa::objptr_t<oxa::ITracer>(Tracer()), parameters.deterministicAnalyzer,
            oxa::GetInterface<app_core::IUrlTextNormalizer>(Locator()));
        m_whiteUrlList = parameters.whiteUrlList;
        m_detectionEvents = parameters.antiPhishingDetectionEvents;
        m_pnxUrlAnalyzer = parameters.pnxUrlAnalyzer;
        m_verdictApprover = parameters.verdictApprover;
        m_clientInfo = parameters.clientInfo;
        m_cloudWaitTimeout = parameters.cloudWaitTimeout;
        m_statisticsEvents = parameters.plainUrlAnalyzerEvents;
        m_httpMissedDetect = parameters.httpMissedDetect;
    }

    // A late phishing answer goes to the sink given at Init. `*verdict` is assigned only after the
    // whole procedure has returned, so an unusable URL or a thrown failure leaves the caller's
    // value untouched.
    oxa::result_t GetVerdict(const char* url, Verdict* verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(url != nullptr);
            oxa::Check(verdict != nullptr);
            // Only asks whether the text can be normalized: the result is not kept, and the later
            // steps get the text as the caller passed it.
            if (!helpers::TryNormalizeUrl(*m_normalizer, url)) {
                return UnusableUrl;
            }
            *verdict = GetVerdictWithEvent(url, *m_httpMissedDetect);
            return oxa::result::Ok;
        });
    }

    oxa::result_t GetVerdictWithMissedDetect(const char* url, http::IHttpMissedDetect* missedDetect,
                                             Verdict* verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(url != nullptr);
            oxa::Check(verdict != nullptr);
            if (!helpers::TryNormalizeUrl(*m_normalizer, url)) {
                return UnusableUrl;
            }
            // Checked after the URL, so an unusable URL answers UnusableUrl even when the sink is
            // null as well.
            oxa::Check(missedDetect != nullptr);
            *verdict = GetVerdictWithEvent(url, *missedDetect);
            return oxa::result::Ok;
        });
    }

    // Any text is judged, a URL without a host too.
    oxa::result_t GetVerdictWithDetails(const char* url, Verdict* verdict, VerdictDetails* details) noexcept override
    {
        // Neither normalizes nor announces an event. A null `url` is caught by the check at the
        // start of Decide.
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(verdict != nullptr);
            oxa::Check(details != nullptr);
            // Collected in a local and moved out once Decide has returned, so a failure leaves
            // both outputs as they were.
            VerdictDetails found;
            const Verdict decided = Decide(url, *m_httpMissedDetect, found);
            *details = std::move(found);
            *verdict = decided;
        });
    }

private:
    // The verdict, announced to the detection events whatever it is; an event that fails is only
    // traced.
    Verdict GetVerdictWithEvent(const char* url, http::IHttpMissedDetect& missedDetect) const
    {
        // Decide needs a place for the database record; the callers of this method do not return
        // it.
        VerdictDetails details;
        const Verdict verdict = Decide(url, missedDetect, details);
        // Runs before the caller has its answer. The pointer leads to a local, so a handler may
        // use it only during the call.
        const oxa::result_t published = m_detectionEvents->OnPlainUrlVerdictProvided(oxa::string8_t(url), &verdict);
        if (oxa::Failed(published)) {
            oxa::tracer::Trace(
                Tracer(), oxa::trace_level::Warning, "anti_phishing_facade::PlainUrlAnalyserImpl::GetVerdictWithEvent",
                ": failed to pulse OnPlainUrlVerdictProvided event, res = ", oxa::tracer::Code{published});
        }
        return verdict;
    }

    // The white list, the database, then the cloud: the first that knows the URL decides.
    Verdict Decide(const char* url, http::IHttpMissedDetect& missedDetect, VerdictDetails& details) const
    {
        oxa::Check(url != nullptr);
        // Only a database match fills the details, so a verdict reached without one must not carry
        // a record left from before.
        details = {};
        const oxa::string8_t text(url);

        TemporaryWhiteUrlEntry entry;
        const oxa::result_t listed = m_whiteUrlList->Contains(text, &entry);
        if (listed == oxa::result::Ok) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "PlainUrlAnalyzer: White(userlist): ", text,
                               ", detect source=", static_cast<std::uint8_t>(entry.detectSource));
            // The source is the one stored with the entry. Neither the approver nor the statistics
            // take part.
            return {0, entry.detectSource};
        }
        // Only NotFound may go on. Any other code ends the call here, so a white list that failed
        // is not mistaken for one that does not hold the URL.
        oxa::Check(listed == oxa::result::NotFound);

        DatabaseRecordInfo record;
        const MatchingVerdict matched = m_database->Check(text, record);
        // The record is kept for every match, also when the approver then refuses the detection. A
        // match that is neither white nor black would keep its record and still go on to the
        // cloud.
        if (matched != MatchingVerdict::NotFound) {
            details.databaseRecord.emplace(record);
        }
        if (matched == MatchingVerdict::FoundWhite) {
            return DatabaseWhite;
        }
        // A black match is final even when refused: {1, Database} becomes {0, Database}, nothing
        // is reported, and the cloud is not asked for a second opinion.
        if (matched == MatchingVerdict::FoundBlack) {
            const Verdict verdict = ApproveFinalVerdict(text, DatabaseDetection);
            if (verdict.detected != 0) {
                ReportStatistics([&] {
                    m_statisticsEvents->VerdictProvidedFromDatabase(text, m_clientInfo.referer, verdict, record);
                });
            }
            return verdict;
        }

        switch (CheckWithCloudAnalyzer(text, missedDetect)) {
        case CloudVerdict::Phishing: {
            const Verdict verdict = ApproveFinalVerdict(text, CloudDetection);
            if (verdict.detected != 0) {
                ReportStatistics([&] {
                    // The stamp is read inside the reported body, so a failure to read it is
                    // traced like any other statistics failure and the verdict survives.
                    m_statisticsEvents->VerdictProvidedFromCloud(text, m_clientInfo.referer, verdict,
                                                                 m_database->DatabaseStamp());
                });
            }
            return verdict;
        }
        case CloudVerdict::Clean:
            return CloudClean;
        // Undefined ends here, for instance after a cache miss with requestCloud 0 or after a wait
        // that ran out.
        default:
            return NoVerdict;
        }
    }

    // The cache first; a miss is asked of the cloud and waited for, when the client may. The
    // request is left to finish on its own: a phishing answer after the wait reaches `missedDetect`.
    CloudVerdict CheckWithCloudAnalyzer(const oxa::string8_t& url, http::IHttpMissedDetect& missedDetect) const
    {
        // Undefined marks a miss, so it must be the starting value: a cache that succeeds without
        // writing then counts as a miss too.
        CloudVerdict cached = CloudVerdict::Undefined;
        oxa::CheckResult(m_pnxUrlAnalyzer->GetFromCache(url.c_str(), &cached));
        if (cached != CloudVerdict::Undefined) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Cache hit, verdict: ", CloudVerdictText{cached},
                               " url: ", url);
            return cached;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Cache miss", " url: ", url);
        // Such a client still profits from cached answers; it just never starts a request or
        // blocks.
        if (m_clientInfo.requestCloud == 0) {
            return CloudVerdict::Undefined;
        }

        // The sink goes along as an objptr_t because the request may need it after this call has
        // returned.
        internal::AutoCloudUrlAnalyzer request(Locator(), url, m_pnxUrlAnalyzer, m_cloudWaitTimeout,
                                               oxa::objptr_t<http::IHttpMissedDetect>(&missedDetect));
        CloudVerdict answered = CloudVerdict::Undefined;
        const oxa::result_t waited = request.Wait(answered);
        // A time-out is a success code and passes this check, so it has to be told apart below
        // before `answered` is used. Real failures throw and fail the verdict.
        oxa::CheckResult(waited);
        if (waited == WaitTimedOut) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, "Wait for cloud result has finished by timeout.",
                               " URL: ", url);
            return CloudVerdict::Undefined;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "PlainUrlAnalyserImpl::CheckWithCloudAnalyzer",
                           " url = ", url, ", PNX verdict = ", CloudVerdictText{answered});
        return answered;
    }

    // A detection stands once the approver agrees; a refused one keeps its source. A failing
    // approver fails the verdict.
    Verdict ApproveFinalVerdict(const oxa::string8_t& url, const Verdict& proposed) const
    {
        // Only detections need consent; anything else returns without disturbing the approver.
        if (proposed.detected == 0) {
            return proposed;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "PlainUrlAnalyserImpl::ApproveFinalVerdict",
                           " url = ", url, " ...");
        VerdictApprovalRequest request;
        // Bytes that are no UTF-8 stand as U+FFFD: the user is still asked about the page.
        request.url = helpers::text::ToUtf16Replacing(url);
        request.referer = helpers::text::ToUtf16Replacing(m_clientInfo.referer);
        request.processId = m_clientInfo.processId;
        request.source = proposed.source;
        // Starts as approved, so an approver that succeeds without writing an answer leaves the
        // detection standing.
        std::uint8_t approved = 1;
        oxa::CheckResult(m_verdictApprover->ApproveVerdict(&request, &approved));
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "PlainUrlAnalyserImpl::ApproveFinalVerdict",
                           " url = ", url, ", approved= ", approved);
        if (approved != 0) {
            return proposed;
        }
        // Only the flag is cleared: a refused {1, Cloud} returns as {0, Cloud}, the same value as
        // a clean cloud answer.
        return {0, proposed.source};
    }

    // Statistics never cost a verdict: a record that cannot be built or handed over is traced.
    template <class Body>
    void ReportStatistics(Body&& body) const noexcept
    {
        // AtBoundary turns an exception into a code and the cast drops that code. An exception
        // that escaped from this noexcept method would end the process.
        static_cast<void>(oxa::AtBoundary(Tracer(), std::forward<Body>(body)));
    }

    const oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
    // From here down the members are set by Init, which runs after construction; that is why they
    // are not const like the normalizer.
    std::unique_ptr<const DeterministicAnalyzerWrapper> m_database;
    oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls> m_whiteUrlList;
    oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents> m_detectionEvents;
    oxa::objptr_t<internal::IPnxUrlAnalyzer> m_pnxUrlAnalyzer;
    oxa::objptr_t<IVerdictApprover> m_verdictApprover;
    AnalyzerClientInfo m_clientInfo;
    std::uint32_t m_cloudWaitTimeout = 0;
    std::shared_ptr<internal::IPlainUrlAnalyzerEvents> m_statisticsEvents;
    oxa::objptr_t<http::IHttpMissedDetect> m_httpMissedDetect;
};

} // namespace

oxa::objptr_t<IPlainUrlAnalyzer> CreatePlainUrlAnalyser(const PlainUrlAnalyzerParameters& parameters)
{
    oxa::Object<PlainUrlAnalyserImpl, oxa::LocatorObjectFactory>* created = nullptr;
    const oxa::result_t code = oxa::CreateLocatorObject<PlainUrlAnalyserImpl>(parameters.locator, &created);
    if (oxa::Failed(code)) {
        throw oxa::SystemException(code, oxa::string16_t(u"PlainUrlAnalyserImpl::CreateInstance. fail"));
    }
    // Ownership is taken before Init, so the object is released if Init throws. `created` stays
    // usable because `analyzer` holds the reference.
    auto analyzer = oxa::objptr_t<IPlainUrlAnalyzer>::Adopt(created);
    created->Init(parameters);
    return analyzer;
}

} // namespace wz::anti_phishing_facade
