/*
 * Stands in for a finance engine and gives the same empty answer to every question. Both methods
 * ignore their input and only require a place for the answer.
 */
#include "facade_desktop/categorization/web_content_categorizer/finance_url_categorizer_dummy.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <cstdint>

namespace wz::categorization::web_content_categorizer {
namespace {

using finance_url_categorizer_engine::IFinanceUrlCategorizer;
using finance_url_categorizer_engine::UrlInfo;

class FinanceUrlCategorizerDummy : public IFinanceUrlCategorizer,
                                   public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                   oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IFinanceUrlCategorizer>;

    oxa::result_t HasSitesOfKind(std::uint32_t /*kind*/, std::uint8_t* has) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            oxa::Check(has != nullptr);
            *has = 0;
        });
    }
    // `url` is never read and may be null. `info` is reset, not left alone, so a UrlInfo that is
    // used again keeps nothing from an earlier call.
    oxa::result_t CategorizeUrl(const char* /*url*/, UrlInfo* info) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            oxa::Check(info != nullptr);
            *info = {};
        });
    }
};

} // namespace

oxa::objptr_t<IFinanceUrlCategorizer> CreateFinanceUrlCategorizerDummy()
{
    // The null locator is enough because the class uses NoServiceStrategy; its methods use the
    // boundary that takes no tracer.
    return oxa::CreateObject<IFinanceUrlCategorizer, FinanceUrlCategorizerDummy>(nullptr);
}

} // namespace wz::categorization::web_content_categorizer
