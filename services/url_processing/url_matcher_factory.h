// The component behind class 0x77FE47C2: builds URL matchers from lists of mask texts. Its one
// state is the host's normalization service, taken when it is built; it cannot be built without
// one. Any thread may call it.
#pragma once

#include "app_core/url_normalization_service.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "wz/url_processing/url.h"

namespace wz::services::url_processing {

class UrlMatcherFactory : public IUrlMatcherFactory,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlMatcherFactory>;

    // A locator without the normalization service throws oxa::GetInterfaceException.
    explicit UrlMatcherFactory(oxa::IServiceLocator* locator);

    oxa::result_t CreateUrlMatcherFromDescriptions(const oxa::types::vector_t<UrlMaskDescription>& masks,
                                                   IUrlMatcher** out) noexcept override;
    oxa::result_t CreateUrlMatcher(const oxa::types::vector_t<oxa::string16_t>& masks, bool expandMask,
                                   IUrlMatcher** out) noexcept override;

private:
    oxa::objptr_t<app_core::IUrlNormalizationService> m_service;
};

} // namespace wz::services::url_processing
