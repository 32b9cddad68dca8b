/*
 * Provides a URL categorizer that gives every URL the default verdict, and the factory that makes
 * it. The URL is never read, so null or malformed text succeeds like any other; only a null
 * verdict pointer fails.
 */
#include "facade_desktop/categorization/engine_stub/url_categorizer_factory.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

namespace wz::web_content_categorizer_engine {
namespace {

class UrlCategorizer : public IUrlCategorizer, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizer>;

    oxa::result_t Categorize(const oxa::string8_t* /*url*/, Verdict* verdict) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            oxa::Check(verdict != nullptr);
            *verdict = {};
        });
    }
};

class UrlCategorizerFactory : public IUrlCategorizerFactory,
                              public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizerFactory>;

    oxa::result_t CreateUrlCategorizer(IUrlCategorizer** categorizer) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // Has to precede the next check, which dereferences the pointer.
            oxa::Check(categorizer != nullptr);
            // A caller that reuses its variable must release and clear it first, or the call fails
            // and leaves the old pointer untouched. On success the caller owns the one reference
            // that Detach gives up.
            oxa::Check(*categorizer == nullptr);
            *categorizer = oxa::CreateObject<IUrlCategorizer, UrlCategorizer>(nullptr).Detach();
        });
    }
};

} // namespace

oxa::objptr_t<IUrlCategorizerFactory> CreateUrlCategorizerFactory()
{
    return oxa::CreateObject<IUrlCategorizerFactory, UrlCategorizerFactory>(nullptr);
}

} // namespace wz::web_content_categorizer_engine
