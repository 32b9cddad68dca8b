// A URL categorizer of the categorizer facade behind the stable interface
// (wz/categorization/stable_facade.h): the facade's verdict becomes the stable result, with
// stable reason codes and category numbers. Fixed once made; as thread-safe as the facade's
// categorizer.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/facade.h"
#include "wz/categorization/stable_facade.h"

namespace wz::web_content_categorizer::stable_facade {

class UrlCategorizer : public IUrlCategorizer,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizer>;

    // A null `categorizer` fails a precondition.
    UrlCategorizer(oxa::IServiceLocator* locator,
                   oxa::objptr_t<wz::categorization::web_content_categorizer_facade::IUrlCategorizer2> categorizer);

    // The facade's failure code is returned. A reason that has no stable code (a heuristic or a
    // missing one) fails the call ("Invalid argument"); `result` is then not to be used.
    oxa::result_t GetVerdict(const char* url, UrlCategorizationResult& result) noexcept override;

private:
    const oxa::objptr_t<wz::categorization::web_content_categorizer_facade::IUrlCategorizer2> m_categorizer;
};

} // namespace wz::web_content_categorizer::stable_facade
