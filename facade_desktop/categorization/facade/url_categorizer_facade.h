// The URL categorizer that the facade hands out: asks its children in order (local engine, cloud
// cache, cloud), appends their verdicts, sorts and filters the category lists by the settings it
// was made with, and then completes the verdict from the verdict cache with what pages of the same
// URL showed. The categories the cache adds are neither sorted nor filtered again. Made by the
// facade; holds no lock; any thread, each call on the caller's (a cloud child may block it).
#pragma once

#include "app_core/url_text_normalizer.h"
#include "facade_desktop/categorization/verdict/verdict_cache.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/categorization/facade.h"

#include <memory>
#include <vector>

namespace wz::categorization::web_content_categorizer_facade {

class UrlCategorizerFacade : public IUrlCategorizer2,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizer2>;

    explicit UrlCategorizerFacade(oxa::IServiceLocator* locator);

    void Initialize(std::vector<oxa::objptr_t<IUrlCategorizer2>> children, std::shared_ptr<IVerdictCache> cache,
                    oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer, std::shared_ptr<const Settings> settings);

    // The first failing child's code, the children after it unasked; a failing normalizer's code
    // once `verdict` holds the children's merged verdict, which the cache has not completed then.
    oxa::result_t GetVerdict(const oxa::string16_t& url, OptionalVerdict& verdict) noexcept override;

private:
    std::vector<oxa::objptr_t<IUrlCategorizer2>> m_children;
    std::shared_ptr<IVerdictCache> m_cache;
    std::shared_ptr<const Settings> m_settings;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
};

} // namespace wz::categorization::web_content_categorizer_facade
