/*
 * Looks a URL up in two ways: StartAnalysis asks the cloud and answers later through a notifier,
 * while GetFromCache asks the cache and answers before it returns. Both send the URL through
 * LookupText first, so the two are asked for the same text. Exceptions raised inside the methods
 * are turned into result codes at the boundary, as the methods are noexcept.
 */
#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer.h"

#include "facade_desktop/anti_phishing_facade/verdict/cloud_verdict.h"
#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <cstdint>
#include <utility>

namespace wz::anti_phishing_facade::internal {
namespace {

namespace reputation = url_reputation::reputation;
using url_reputation::IAsyncRequest;

// The normalizer's mode for URLs that are looked up.
constexpr std::uint32_t LookupMode = 2;

class PnxUrlAnalyzer : public IPnxUrlAnalyzer,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IPnxUrlAnalyzer>;

    PnxUrlAnalyzer(oxa::IServiceLocator* locator, oxa::objptr_t<reputation::ICloudAnalyzer> cache,
                   oxa::objptr_t<reputation::ICloudAnalyzerAsync> cloud,
                   oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer)
        : ObjectRootEx(locator),
          m_cache(std::move(cache)),
          m_cloud(std::move(cloud)),
          m_normalizer(std::move(normalizer))
    {
        // Checked once here, so the methods can use the three pointers without testing them; they
        // are const and never change afterwards.
        oxa::Check(static_cast<bool>(m_cache));
        oxa::Check(static_cast<bool>(m_cloud));
        oxa::Check(static_cast<bool>(m_normalizer));
    }

    oxa::result_t StartAnalysis(const char* url, reputation::IResponseNotifier* listener,
                                IAsyncRequest** request) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(url != nullptr);
            oxa::Check(listener != nullptr);
            // The out pointer must arrive null: writing over a reference it still held would lose
            // that reference.
            oxa::Check(request != nullptr && *request == nullptr);
            oxa::objptr_t<IAsyncRequest> started;
            // The listener may be called before this returns, so a caller must have it ready for
            // an answer before it has the request. The result goes into a local pointer, and the
            // caller's is written only after a successful start.
            const oxa::result_t code = m_cloud->AnalyzeAsync(LookupText(url), listener, started.Receive());
            if (oxa::Failed(code)) {
                // A failed start hands out no reference, whatever it left in the pointer.
                started.Detach();
                throw oxa::CheckResultFailedException(code);
            }
            *request = started.Detach();
        });
    }

    oxa::result_t DetachRequest(IAsyncRequest* request) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(request != nullptr);
            // Unlike the other two methods, the lambda returns a code, so what the request answers
            // is passed on to the caller.
            return request->Detach();
        });
    }

    oxa::result_t GetFromCache(const char* url, CloudVerdict* verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(url != nullptr);
            oxa::Check(verdict != nullptr);
            reputation::Response answer;
            // The verdict is written last: if the lookup fails or the answer cannot be converted,
            // the caller's value stays as it was.
            oxa::CheckResult(m_cache->Analyze(LookupText(url), answer));
            *verdict = ReputationToCloudVerdict(answer);
        });
    }

private:
    // The normalized URL as the cloud is asked it. A URL off the network may hold bytes that are no
    // UTF-8; they stand as U+FFFD rather than end the check.
    oxa::string16_t LookupText(const char* url) const
    {
        // Normalizing works on the 8-bit text and widening comes after it, so a stray 0xFF byte
        // that is still there after normalizing becomes U+FFFD in the lookup text and the lookup
        // goes on.
        return helpers::text::ToUtf16Replacing(helpers::NormalizeUrl(*m_normalizer, oxa::string8_t(url), LookupMode));
    }

    const oxa::objptr_t<reputation::ICloudAnalyzer> m_cache;
    const oxa::objptr_t<reputation::ICloudAnalyzerAsync> m_cloud;
    const oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
};

} // namespace

oxa::objptr_t<IPnxUrlAnalyzer> CreatePnxUrlAnalyzer(oxa::IServiceLocator* locator,
                                                    oxa::objptr_t<reputation::ICloudAnalyzer> cache,
                                                    oxa::objptr_t<reputation::ICloudAnalyzerAsync> cloud,
                                                    oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer)
{
    // The locator is passed twice: the first is for CreateObject itself, the second is the first
    // of the constructor's four arguments. A null cache, cloud or normalizer fails here, in the
    // constructor's checks, and not at the first lookup.
    return oxa::CreateObject<IPnxUrlAnalyzer, PnxUrlAnalyzer>(locator, locator, std::move(cache), std::move(cloud),
                                                              std::move(normalizer));
}

} // namespace wz::anti_phishing_facade::internal
