// The host's finance engine under the module's own interface (class 0x4C940FD8,
// wz/categorization/finance_url_categorizer.h). The engine is taken from the locator when the
// component is made, and a missing one makes no component. A failure of the engine's
// CategorizeUrl is traced at level 300 and answered with the engine's code, leaving the answer
// untouched. No state but the engine; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/finance_url_categorizer.h"
#include "wz/categorization/finance_url_categorizer_engine.h"

#include <cstdint>

namespace wz::categorization::finance_url_categorizer {

class FinanceUrlCategorizer : public services::categorization::finance_url_categorizer::IFinanceUrlCategorizer,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<services::categorization::finance_url_categorizer::IFinanceUrlCategorizer>;

    explicit FinanceUrlCategorizer(oxa::IServiceLocator* locator);

    oxa::result_t HasSitesOfKind(std::uint32_t kind, std::uint8_t* has) noexcept override;
    oxa::result_t CategorizeUrl(const char* url,
                                services::categorization::finance_url_categorizer::UrlInfo* info) noexcept override;

private:
    const oxa::objptr_t<finance_url_categorizer_engine::IFinanceUrlCategorizer> m_engine;
};

} // namespace wz::categorization::finance_url_categorizer
