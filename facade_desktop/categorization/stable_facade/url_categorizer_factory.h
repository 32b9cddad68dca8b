// The stable URL categorizer factory, the component behind class 0x29D215A8
// (wz/categorization/stable_facade.h): it has the categorizer facade make a URL categorizer for
// the facade's source mask of a stable source, with no events, and wraps it. The facade's URL
// categorizer factory is taken from the facade in the locator when the object is made, and kept.
// Any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/facade.h"
#include "wz/categorization/stable_facade.h"

#include <cstdint>

namespace wz::web_content_categorizer::stable_facade {

class UrlCategorizerFactory : public IUrlCategorizerFactory,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizerFactory>;

    // A locator without the facade throws GetInterfaceException; a facade that gives no URL
    // categorizer factory, CheckResultFailedException with its code.
    explicit UrlCategorizerFactory(oxa::IServiceLocator* locator);

    // A source outside the stable enumeration is passed on as the empty mask, which the facade
    // refuses; its code is returned.
    oxa::result_t CreateUrlCategorizer(const std::uint32_t& source, IUrlCategorizer** categorizer) noexcept override;

private:
    const oxa::objptr_t<wz::categorization::web_content_categorizer_facade::IUrlCategorizerFactory2> m_facade;
};

} // namespace wz::web_content_categorizer::stable_facade
