// The component behind class 0x1E5D043C: turns URL texts into URL objects, plain ones (Url) and
// ones that also match through DNS (ResolvedUrl). Its one state is the host's normalization
// service, taken when it is created; creation fails without one. Any thread may call it.
#pragma once

#include "app_core/url_normalization_service.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "wz/host_resolver/host_resolver.h"
#include "wz/url_processing/url.h"

namespace wz::services::url_processing {

class UrlFactory : public IUrlFactory, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlFactory>;

    explicit UrlFactory(oxa::IServiceLocator* locator);

    // Takes the normalization service from the locator; without it the creation fails with the
    // locator's code.
    oxa::result_t FinalConstruct() noexcept;

    oxa::result_t CreateUrl(const oxa::string16_t& text, IUrl** out) noexcept override;
    oxa::result_t CreateUrlFromComponents(const UrlComponentTexts& components, IUrl** out) noexcept override;
    oxa::result_t CreateResolvedUrl(const oxa::string16_t& text, wz::services::IHostResolver* resolver,
                                    IUrl** out) noexcept override;

private:
    oxa::objptr_t<app_core::IUrlNormalizationService> m_service;
};

} // namespace wz::services::url_processing
