#include "services/url_processing/url_matcher_factory.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "services/url_processing/url_matcher.h"

namespace wz::services::url_processing {
namespace {

using CreatedMatcher = oxa::Object<UrlMatcher, oxa::LocatorObjectFactory>;

// A matcher without masks yet, for an `out` that holds none.
oxa::objptr_t<CreatedMatcher> CreateEmptyMatcher(oxa::IServiceLocator* locator,
                                                 app_core::IUrlNormalizationService* service, IUrlMatcher** out)
{
    oxa::Check(out != nullptr && *out == nullptr);
    oxa::Check(locator != nullptr && service != nullptr);
    CreatedMatcher* created = nullptr;
    oxa::CheckResult(oxa::CreateLocatorObject<UrlMatcher>(locator, &created));
    return oxa::objptr_t<CreatedMatcher>::Adopt(created);
}

} // namespace

UrlMatcherFactory::UrlMatcherFactory(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_service(oxa::GetInterface<app_core::IUrlNormalizationService>(locator))
{}

oxa::result_t UrlMatcherFactory::CreateUrlMatcherFromDescriptions(const oxa::types::vector_t<UrlMaskDescription>& masks,
                                                                  IUrlMatcher** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        auto matcher = CreateEmptyMatcher(Locator(), m_service.Get(), out);
        matcher->Init(*m_service, masks);
        *out = matcher.Detach();
    });
}

oxa::result_t UrlMatcherFactory::CreateUrlMatcher(const oxa::types::vector_t<oxa::string16_t>& masks, bool expandMask,
                                                  IUrlMatcher** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        auto matcher = CreateEmptyMatcher(Locator(), m_service.Get(), out);
        matcher->Init(*m_service, masks, expandMask);
        *out = matcher.Detach();
    });
}

} // namespace wz::services::url_processing
