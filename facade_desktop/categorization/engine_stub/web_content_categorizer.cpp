/*
 * Entry point of the stub engine, handing out the factories for content sessions and URL
 * categorizers. Nothing is cached: two calls give two separate factories, each owned by its
 * caller.
 */
#include "facade_desktop/categorization/engine_stub/web_content_categorizer.h"

#include "facade_desktop/categorization/engine_stub/content_session_factory.h"
#include "facade_desktop/categorization/engine_stub/url_categorizer_factory.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace wz::web_content_categorizer_engine {

WebContentCategorizer::WebContentCategorizer(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t WebContentCategorizer::GetContentSessionFactory(IContentSessionFactory** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(factory != nullptr);
        // A slot already in use is refused before anything is created, so the reference in it is
        // not overwritten.
        oxa::Check(*factory == nullptr);
        *factory = CreateContentSessionFactory().Detach();
    });
}

oxa::result_t WebContentCategorizer::GetUrlCategorizerFactory(IUrlCategorizerFactory** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(factory != nullptr);
        oxa::Check(*factory == nullptr);
        *factory = CreateUrlCategorizerFactory().Detach();
    });
}

} // namespace wz::web_content_categorizer_engine
