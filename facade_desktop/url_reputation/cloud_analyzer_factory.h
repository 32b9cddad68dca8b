// The factory of one cloud service's analyzers (its traits: service_traits.h), served under the
// class ID `Id`. Each analyzer it makes gets its own strategies, as its mode selects them, and its
// own pending-request registry; only the services that the mode needs are looked up. The factory
// keeps nothing per analyzer, so any thread may use it, several at once.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "facade_desktop/url_reputation/strategies.h"
#include "facade_desktop/url_reputation/typed_analyzers.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <utility>

namespace wz::url_reputation {

template <class Traits, oxa::clsid_t Id>
class CloudAnalyzerFactory : public Traits::ICloudAnalyzerFactory,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<typename Traits::ICloudAnalyzerFactory>;
    using ICloudAnalyzer = typename Traits::ICloudAnalyzer;
    using ICloudAnalyzerAsync = typename Traits::ICloudAnalyzerAsync;

    static constexpr oxa::clsid_t ClassId = Id;

    explicit CloudAnalyzerFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    oxa::result_t CreateAnalyzer(const AnalyzerMode& mode, ICloudAnalyzer** analyzer) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(analyzer != nullptr);
            // A caller may pass in whatever its variable held; a failure hands out nothing.
            *analyzer = nullptr;
            auto strategies = internal::StrategiesFor(Locator(), mode);
            auto internalAnalyzer = internal::CreateCloudAnalyzer(Locator(), std::move(strategies),
                                                                  internal::CreatePendingRequestsRegistry());
            *analyzer = oxa::CreateObject<ICloudAnalyzer, CloudAnalyzerImpl<Traits>>(Locator(), Locator(),
                                                                                     std::move(internalAnalyzer))
                            .Detach();
        });
    }

    oxa::result_t CreateAsyncAnalyzer(const AnalyzerMode& mode, ICloudAnalyzerAsync** analyzer) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(analyzer != nullptr);
            *analyzer = nullptr;
            auto strategies = internal::StrategiesFor(Locator(), mode);
            auto internalAnalyzer = internal::CreateCloudAnalyzerAsync(Locator(), std::move(strategies),
                                                                       internal::CreatePendingRequestsRegistry());
            *analyzer = oxa::CreateObject<ICloudAnalyzerAsync, CloudAnalyzerAsyncImpl<Traits>>(
                            Locator(), Locator(), std::move(internalAnalyzer))
                            .Detach();
        });
    }
};

} // namespace wz::url_reputation
