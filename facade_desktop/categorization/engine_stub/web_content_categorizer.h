// The categorization engine that finds nothing (class 0x7836C2C4). A host may publish it under
// IWebContentCategorizer in place of an engine of its own: the categorizer core works with it
// unchanged, and every URL and page gets the default verdict (not white-listed, no category).
// Stateless; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "wz/categorization/web_content_categorizer_engine.h"

namespace wz::web_content_categorizer_engine {

class WebContentCategorizer : public IWebContentCategorizer,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IWebContentCategorizer>;

    explicit WebContentCategorizer(oxa::IServiceLocator* locator);

    // Each hands out a new factory; a failure is traced at level 300.
    oxa::result_t GetContentSessionFactory(IContentSessionFactory** factory) noexcept override;
    oxa::result_t GetUrlCategorizerFactory(IUrlCategorizerFactory** factory) noexcept override;
};

} // namespace wz::web_content_categorizer_engine
