// The local engine as one of the facade's URL categorizers: asks the categorizer core's URL
// categorizer about the URL as given (UTF-8) and answers the core's verdict in the facade's form,
// absent when the core found nothing. Made by the facade; any thread, as the core allows.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"

namespace wz::categorization::web_content_categorizer_facade {

class UrlCategorizerAdapter : public IUrlCategorizer2,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizer2>;

    explicit UrlCategorizerAdapter(oxa::IServiceLocator* locator);

    void Initialize(oxa::objptr_t<services::categorization::web::IUrlCategorizer> core);

    // The core's failure code is answered as it is.
    oxa::result_t GetVerdict(const oxa::string16_t& url, OptionalVerdict& verdict) noexcept override;

private:
    oxa::objptr_t<services::categorization::web::IUrlCategorizer> m_core;
};

} // namespace wz::categorization::web_content_categorizer_facade
