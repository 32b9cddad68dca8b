// The typed face of a request's end: converts the internal answers into the service's answer
// record and tells the caller's notifier. One per asynchronous request, which owns it and calls
// it under its own lock, once. A notifier that answers a failure is traced, and that is all: the
// end is not told again. A conversion that throws reaches the request, which drops the delivery.
#pragma once

#include "facade_desktop/url_reputation/object_helpers.h"
#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"

namespace wz::url_reputation::detail {

// A failure (negative code) of the caller's notifier gets one level-500 record, through the
// tracer of `locator`; anything else, positive codes too, is the notifier's own business.
inline void TraceIfFailed(oxa::IServiceLocator* locator, const char* failure, oxa::result_t code)
{
    if (!oxa::Failed(code)) {
        return;
    }
    oxa::tracer::Trace(oxa::GetTracer(locator).Get(), oxa::trace_level::Warning, failure, code);
}

template <class Traits>
class ResponseNotifierImpl : public internal::IResponseNotifier,
                             public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<internal::IResponseNotifier>;
    using ITypedNotifier = typename Traits::IResponseNotifier;

    ResponseNotifierImpl(oxa::IServiceLocator* locator, ITypedNotifier* notifier) noexcept
        : m_locator(locator), m_notifier(notifier)
    {}

    void OnResponseReceived(const internal::UrlInfo& info) override
    {
        const auto response = Traits::Convert(info);
        TraceIfFailed(m_locator.Get(), "OnResponseReceived failed ", m_notifier->OnResponseReceived(response));
    }
    void OnBatchResponseReceived(const internal::UrlInfos& infos) override
    {
        const auto responses = Traits::Convert(infos);
        TraceIfFailed(m_locator.Get(), "OnBatchResponseReceived failed ",
                      m_notifier->OnBatchResponseReceived(responses));
    }
    void OnRequestCancelled() override
    {
        TraceIfFailed(m_locator.Get(), "OnRequestCancelled failed ", m_notifier->OnRequestCancelled());
    }
    void OnRequestFailed(oxa::result_t code) override
    {
        TraceIfFailed(m_locator.Get(), "OnRequestFailed failed ", m_notifier->OnRequestFailed(code));
    }

private:
    oxa::objptr_t<oxa::IServiceLocator> m_locator;
    oxa::objptr_t<ITypedNotifier> m_notifier;
};

// The adapter of one request, with the caller's only reference.
template <class Traits>
oxa::objptr_t<internal::IResponseNotifier> NewResponseNotifier(oxa::IServiceLocator* locator,
                                                               typename Traits::IResponseNotifier* notifier)
{
    return NewInternalObject<internal::IResponseNotifier, ResponseNotifierImpl<Traits>>(locator, locator, notifier);
}

} // namespace wz::url_reputation::detail
