/*
 * Maps a class ID to its analyzer factory by walking a compile-time list of three factory types,
 * which differ only in traits and class ID. FactoryOf tests the first type and calls itself with
 * the rest, so the aggregated_info ID is matched in the third instantiation.
 */
#include "facade_desktop/url_reputation/cloud_analyzer_factories.h"

#include "facade_desktop/url_reputation/cloud_analyzer_factory.h"
#include "facade_desktop/url_reputation/service_traits.h"
#include "internal/oxa/object_base.h"
#include "wz/url_reputation/cloud_analyzer.h"

namespace wz::url_reputation {
namespace {

using ReputationFactory =
    CloudAnalyzerFactory<reputation::ReputationServiceTraits, reputation::CloudAnalyzerFactoryClassId>;
using WccFactory = CloudAnalyzerFactory<wcc::ReputationServiceTraits, wcc::CloudAnalyzerFactoryClassId>;
using AggregatedInfoFactory =
    CloudAnalyzerFactory<aggregated_info::ReputationServiceTraits, aggregated_info::CloudAnalyzerFactoryClassId>;

template <class Factory, class... Others>
oxa::result_t FactoryOf(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory)
{
    if (classId == Factory::ClassId) {
        return oxa::GetClassObjectFactory<Factory>(locator, factory);
    }
    // The branch must be chosen at compile time: with no types left, FactoryOf<Others...> would
    // lack its Factory argument and not compile.
    if constexpr (sizeof...(Others) == 0) {
        *factory = nullptr;
        return oxa::result::NotImplemented;
    } else {
        return FactoryOf<Others...>(locator, classId, factory);
    }
}

} // namespace

oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory)
{
    return FactoryOf<ReputationFactory, WccFactory, AggregatedInfoFactory>(locator, classId, factory);
}

} // namespace wz::url_reputation
