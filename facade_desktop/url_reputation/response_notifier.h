// The typed face of a request's end: converts the internal answers into the service's answer
// record and tells the caller's notifier. One per asynchronous request, which owns it and calls
// it under its own lock, once. A notifier that answers a failure is traced, and that is all: the
// end is not told again. A conversion that throws reaches the request, which drops the delivery.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"

namespace wz::url_reputation::detail {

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
        TraceIfFailed("OnResponseReceived failed ", m_notifier->OnResponseReceived(response));
    }
    void OnBatchResponseReceived(const internal::UrlInfos& infos) override
    {
        const auto responses = Traits::Convert(infos);
        TraceIfFailed("OnBatchResponseReceived failed ", m_notifier->OnBatchResponseReceived(responses));
    }
    void OnRequestCancelled() override
    {
        TraceIfFailed("OnRequestCancelled failed ", m_notifier->OnRequestCancelled());
    }
    void OnRequestFailed(oxa::result_t code) override
    {
        TraceIfFailed("OnRequestFailed failed ", m_notifier->OnRequestFailed(code));
    }

private:
    void TraceIfFailed(const char* failure, oxa::result_t code) const
    {
        if (!oxa::Failed(code)) {
            return;
        }
        oxa::tracer::Trace(oxa::GetTracer(m_locator.Get()).Get(), oxa::trace_level::Warning, failure, code);
    }

    oxa::objptr_t<oxa::IServiceLocator> m_locator;
    oxa::objptr_t<ITypedNotifier> m_notifier;
};

} // namespace wz::url_reputation::detail
