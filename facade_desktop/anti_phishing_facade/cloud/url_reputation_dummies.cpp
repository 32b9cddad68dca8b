/*
 * Answers cloud requests without asking a cloud, in two shapes. One is a whole analyzer that tells
 * the listener at once that nothing is known; the other is only the asynchronous half, which hands
 * out a dummy request and then reports an empty response. Both call the listener inside the
 * starting call, on the caller's thread, so a caller must be ready for the answer, and hold no
 * lock that the listener needs, before it starts. Neither class has a field of its own.
 */
#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer.h"
#include "internal/helpers/cloud_reputation/nothing_known.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <stdexcept>

namespace wz::anti_phishing_facade::internal {
namespace {

namespace reputation = url_reputation::reputation;
using url_reputation::IAsyncRequest;

class PnxUrlAnalyzerDummy : public IPnxUrlAnalyzer,
                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IPnxUrlAnalyzer>;

    explicit PnxUrlAnalyzerDummy(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // The request out pointer is left as it was: there is no lookup to hold.
    oxa::result_t StartAnalysis(const char* /*url*/, reputation::IResponseNotifier* listener,
                                IAsyncRequest** /*request*/) noexcept override
    {
        // The body runs inside AtBoundary because the method is noexcept: an exception that left
        // it would end the process through std::terminate.
        return oxa::AtBoundary(Tracer(), [&] {
            // Only the listener is required. The URL and the request pointer are not looked at, so
            // a null in either is no error here.
            oxa::Check(listener != nullptr);
            helpers::cloud_reputation::TellNothingKnown(Tracer(), *listener, oxa::trace_level::Warning,
                                                        "PnxUrlAnalyzerDummy::StartAnalysis. Notify failed: ");
        });
    }

    // There is nothing to let go of, since StartAnalysis is done with its listener before it
    // returns; a null request succeeds too.
    oxa::result_t DetachRequest(IAsyncRequest* /*request*/) noexcept override
    {
        return oxa::result::Ok;
    }

    oxa::result_t GetFromCache(const char* /*url*/, CloudVerdict* verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(verdict != nullptr);
            *verdict = CloudVerdict::Undefined;
        });
    }
};

// Ends every request at the moment it hands it out.
class CloudAnalyzerAsyncDummy : public reputation::ICloudAnalyzerAsync,
                                public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<reputation::ICloudAnalyzerAsync>;

    oxa::result_t AnalyzeAsync(const oxa::string16_t& /*url*/, reputation::IResponseNotifier* notifier,
                               IAsyncRequest** request) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            // The order matters: HandOut checks the notifier before the next statement
            // dereferences it, and it fills the caller's pointer before the notifier runs, so a
            // notifier that looks at the request already finds it there.
            HandOut(notifier, request);
            // Nobody waits for what the notifier answers.
            static_cast<void>(notifier->OnResponseReceived(reputation::Response{}));
        });
    }

    oxa::result_t AnalyzeBatchAsync(const url_reputation::BatchRequest& /*request*/,
                                    reputation::IResponseNotifier* notifier,
                                    IAsyncRequest** asyncRequest) noexcept override
    {
        // A batch of any size gets one empty list, not one entry for each URL: three URLs asked
        // give zero answers, so a receiver must not match answers to URLs by position.
        return oxa::AtBoundary(Tracer(), [&] {
            HandOut(notifier, asyncRequest);
            static_cast<void>(notifier->OnBatchResponseReceived({}));
        });
    }

private:
    // Makes all its checks before it creates the request, so a failed check leaves `*request`
    // untouched. Detach passes the reference to the caller, who has to release it.
    static void HandOut(reputation::IResponseNotifier* notifier, IAsyncRequest** request)
    {
        oxa::Check(notifier != nullptr);
        oxa::Check(request != nullptr);
        // A pointer that is not null may still own a request, and overwriting it would lose that
        // reference.
        oxa::Check(*request == nullptr);
        *request = helpers::cloud_reputation::CreateAsyncRequestDummy(nullptr).Detach();
    }
};

} // namespace

oxa::objptr_t<IPnxUrlAnalyzer> CreatePnxUrlAnalyzerDummy(oxa::IServiceLocator* locator)
{
    if (locator == nullptr) {
        throw std::invalid_argument("PnxUrlAnalyzerDummy::Create. sl is null");
    }
    oxa::Object<PnxUrlAnalyzerDummy, oxa::LocatorObjectFactory>* created = nullptr;
    if (oxa::Failed(oxa::CreateLocatorObject<PnxUrlAnalyzerDummy>(locator, &created))) {
        throw std::runtime_error("PnxUrlAnalyzerDummy::CreateInstance. fail");
    }
    // Adopt takes over the reference that the creation left in `created`; with one more added, the
    // object would never be freed.
    return oxa::objptr_t<IPnxUrlAnalyzer>::Adopt(created);
}

oxa::objptr_t<reputation::ICloudAnalyzerAsync> CreateCloudAnalyzerAsyncDummy()
{
    return oxa::CreateObject<reputation::ICloudAnalyzerAsync, CloudAnalyzerAsyncDummy>(nullptr);
}

} // namespace wz::anti_phishing_facade::internal
