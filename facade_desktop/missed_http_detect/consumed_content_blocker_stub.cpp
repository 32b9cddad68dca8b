#include "facade_desktop/missed_http_detect/consumed_content_blocker_stub.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

namespace wz::http {

ConsumedContentBlockerStubImpl::ConsumedContentBlockerStubImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                       "ConsumedContentBlockerStubImpl::ConsumedContentBlockerStubImpl");
}

oxa::result_t
ConsumedContentBlockerStubImpl::Block(const oxa::string8_t& url, std::uint32_t processId,
                                      plugins::content_blocker::IConsumedContentBlockerCallback* callback) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(callback != nullptr);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "ConsumedContentBlockerStubImpl::Block", "(stub) ",
                           "Url: ", url, ", urlRequestingProcess: ", processId);
        callback->OnBlockResults(plugins::content_blocker::NotBlocked);
    });
}

} // namespace wz::http
