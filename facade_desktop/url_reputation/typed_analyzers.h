// The typed analyzers of one cloud service (its traits: service_traits.h) over the internal ones,
// which do the lookups. They keep no state of their own, so any thread may use one, several at
// once. A failure is traced through the tracer of the locator, answered as its code, and leaves
// the caller's answer and out parameters as they were.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "facade_desktop/url_reputation/response_notifier.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/url_reputation/async_request.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <cstdint>
#include <utility>

namespace wz::url_reputation {

// Blocks the calling thread until the answer, a failure or the time-out.
template <class Traits>
class CloudAnalyzerImpl : public Traits::ICloudAnalyzer,
                          public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<typename Traits::ICloudAnalyzer>;
    using Response = typename Traits::Response;
    using Responses = typename Traits::Responses;

    CloudAnalyzerImpl(oxa::IServiceLocator* locator, oxa::objptr_t<internal::ICloudAnalyzer> analyzer) noexcept
        : m_locator(locator), m_analyzer(std::move(analyzer))
    {}

    oxa::result_t Analyze(const oxa::string16_t& url, Response& response) noexcept override
    {
        return oxa::AtBoundary(m_locator.Get(), [&] {
            oxa::Check(!url.empty());
            response = Traits::Convert(m_analyzer->Analyze(url));
        });
    }

    oxa::result_t AnalyzeBatch(const BatchRequest& request, Responses& responses) noexcept override
    {
        return oxa::AtBoundary(m_locator.Get(), [&] {
            oxa::Check(!request.urls.empty());
            responses = Traits::Convert(m_analyzer->AnalyzeBatch(request));
        });
    }

    oxa::result_t AnalyzeWithTimeout(const oxa::string16_t& url, Response& response,
                                     std::uint32_t timeoutMs) noexcept override
    {
        return oxa::AtBoundary(m_locator.Get(), [&] {
            oxa::Check(!url.empty());
            bool timedOut = false;
            internal::UrlInfo answer;
            m_analyzer->AnalyzeWithTimeout(url, timeoutMs, timedOut, answer);
            if (timedOut) {
                return TimedOut;
            }
            response = Traits::Convert(answer);
            return oxa::result::Ok;
        });
    }

    oxa::result_t AnalyzeBatchWithTimeout(const BatchRequest& request, Responses& responses,
                                          std::uint32_t timeoutMs) noexcept override
    {
        return oxa::AtBoundary(m_locator.Get(), [&] {
            oxa::Check(!request.urls.empty());
            bool timedOut = false;
            internal::UrlInfos answers;
            m_analyzer->AnalyzeBatchWithTimeout(request, timeoutMs, timedOut, answers);
            if (timedOut) {
                return TimedOut;
            }
            responses = Traits::Convert(answers);
            return oxa::result::Ok;
        });
    }

private:
    oxa::objptr_t<oxa::IServiceLocator> m_locator;
    oxa::objptr_t<internal::ICloudAnalyzer> m_analyzer;
};

// Starts lookups whose end reaches the caller's notifier, maybe before the starting call returns.
// Releasing the last reference cancels every request still pending.
template <class Traits>
class CloudAnalyzerAsyncImpl : public Traits::ICloudAnalyzerAsync,
                               public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<typename Traits::ICloudAnalyzerAsync>;
    using ITypedNotifier = typename Traits::IResponseNotifier;

    CloudAnalyzerAsyncImpl(oxa::IServiceLocator* locator,
                           oxa::objptr_t<internal::ICloudAnalyzerAsync> analyzer) noexcept
        : m_locator(locator), m_analyzer(std::move(analyzer))
    {}

    oxa::result_t AnalyzeAsync(const oxa::string16_t& url, ITypedNotifier* notifier,
                               IAsyncRequest** request) noexcept override
    {
        return oxa::AtBoundary(m_locator.Get(), [&] {
            oxa::Check(!url.empty());
            oxa::Check(request != nullptr);
            oxa::Check(notifier != nullptr);
            const auto adapter = detail::NewResponseNotifier<Traits>(m_locator.Get(), notifier);
            *request = m_analyzer->AnalyzeAsync(url, adapter.Get()).Detach();
        });
    }

    oxa::result_t AnalyzeBatchAsync(const BatchRequest& request, ITypedNotifier* notifier,
                                    IAsyncRequest** asyncRequest) noexcept override
    {
        return oxa::AtBoundary(m_locator.Get(), [&] {
            oxa::Check(asyncRequest != nullptr);
            oxa::Check(!request.urls.empty());
            oxa::Check(notifier != nullptr);
            const auto adapter = detail::NewResponseNotifier<Traits>(m_locator.Get(), notifier);
            *asyncRequest = m_analyzer->AnalyzeBatchAsync(request, adapter.Get()).Detach();
        });
    }

private:
    oxa::objptr_t<oxa::IServiceLocator> m_locator;
    oxa::objptr_t<internal::ICloudAnalyzerAsync> m_analyzer;
};

} // namespace wz::url_reputation
