#include "module/class_table.h"

#include "internal/helpers/icu/icu_initializer.h"
#include "internal/oxa/object_base.h"
#include "services/domain_public_suffix/domain_public_suffix.h"
#include "services/drovan_adapter/drovan_adapter.h"
#include "services/host_resolver/host_resolver.h"
#include "services/url_processing/url_factory.h"
#include "services/url_processing/url_matcher_factory.h"

#include <array>

namespace wz::module {
namespace {

namespace url_processing = wz::services::url_processing;

using FactoryGetter = oxa::result_t (*)(oxa::IServiceLocator* locator, oxa::IObjectFactory** factory);

struct ClassEntry
{
    oxa::clsid_t classId;
    FactoryGetter getFactory;
};

// Tested in this order. A getter that answers "not implemented" lets the walk go on, so that a
// later entry may still serve the same ID.
constexpr std::array ClassTable{
    ClassEntry{wz::icu::IcuInitializerClassId, oxa::GetClassObjectFactory<wz::icu::IcuInitializer>},
    ClassEntry{wz::services::HostResolverClassId, oxa::GetClassObjectFactory<wz::services::HostResolver>},
    ClassEntry{url_processing::UrlFactoryClassId, oxa::GetClassObjectFactory<url_processing::UrlFactory>},
    ClassEntry{url_processing::UrlMatcherFactoryClassId, oxa::GetClassObjectFactory<url_processing::UrlMatcherFactory>},
    ClassEntry{wz::DrovanAdapterClassId, oxa::GetClassObjectFactory<wz::DrovanAdapter>},
    ClassEntry{wz::DomainPublicSuffixClassId, oxa::GetClassObjectFactory<wz::DomainPublicSuffix>},
};

} // namespace

oxa::result_t GetClassObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory)
{
    for (const ClassEntry& entry : ClassTable) {
        *factory = nullptr;
        if (entry.classId != classId) {
            continue;
        }
        const oxa::result_t result = entry.getFactory(locator, factory);
        if (result != oxa::result::NotImplemented) {
            return result;
        }
    }
    *factory = nullptr;
    return oxa::result::NotImplemented;
}

} // namespace wz::module
