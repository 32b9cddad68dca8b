#include "internal/helpers/cloud_reputation/nothing_known.h"

#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

namespace wz::helpers::cloud_reputation {
namespace {

using url_reputation::IAsyncRequest;
namespace aggregated_info = url_reputation::aggregated_info;

class AsyncRequestDummy : public IAsyncRequest, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IAsyncRequest>;

    oxa::result_t Cancel() noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t Detach() noexcept override
    {
        return oxa::result::Ok;
    }
};

class CloudAnalyzerAsyncDummy : public aggregated_info::ICloudAnalyzerAsync,
                                public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<aggregated_info::ICloudAnalyzerAsync>;

    oxa::result_t AnalyzeAsync(const oxa::string16_t& /*url*/, aggregated_info::IResponseNotifier* /*notifier*/,
                               IAsyncRequest** /*request*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t AnalyzeBatchAsync(const url_reputation::BatchRequest& /*request*/,
                                    aggregated_info::IResponseNotifier* /*notifier*/,
                                    IAsyncRequest** /*asyncRequest*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

} // namespace

void TellNothingKnown(oxa::ITracer* tracer, url_reputation::reputation::IResponseNotifier& notifier,
                      std::uint32_t level, const char* failureText) noexcept
{
    url_reputation::reputation::Response nothingKnown;
    nothingKnown.isValid = true;
    const oxa::result_t notified = notifier.OnResponseReceived(nothingKnown);
    if (oxa::Failed(notified)) {
        oxa::tracer::Trace(tracer, level, failureText, oxa::tracer::Code{notified});
    }
}

oxa::objptr_t<IAsyncRequest> CreateAsyncRequestDummy(oxa::IServiceLocator* locator)
{
    return oxa::CreateObject<IAsyncRequest, AsyncRequestDummy>(locator);
}

oxa::objptr_t<aggregated_info::ICloudAnalyzerAsync> CreateCloudAnalyzerAsyncDummy(oxa::IServiceLocator* locator)
{
    return oxa::CreateObject<aggregated_info::ICloudAnalyzerAsync, CloudAnalyzerAsyncDummy>(locator);
}

} // namespace wz::helpers::cloud_reputation
