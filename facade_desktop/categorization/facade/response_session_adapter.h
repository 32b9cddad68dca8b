// The page session that the facade hands out: its content goes to the local session (the core's,
// or the null one), and its verdict merges what the URL categorizer (the cloud cache, or the null
// one) knows of the page's URL with what the local session found in the content, sorted and
// filtered by the settings it was made with. A verdict with any category is put into the verdict
// cache under the page's URL, where later URL lookups find it. Made by the facade; holds no lock;
// one page, on the thread that receives it.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "facade_desktop/categorization/verdict/verdict_cache.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"

#include <cstdint>
#include <memory>

namespace wz::categorization::web_content_categorizer_facade {

class ResponseSessionAdapter : public ISession2,
                               public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ISession2>;

    explicit ResponseSessionAdapter(oxa::IServiceLocator* locator);

    struct Parts
    {
        oxa::objptr_t<services::categorization::web::ISession> localSession;
        oxa::objptr_t<IUrlCategorizer2> urlCategorizer;
        oxa::string16_t url;
        std::shared_ptr<IVerdictCache> cache;
        oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer;
        std::shared_ptr<const Settings> settings;
    };

    void Initialize(Parts parts);

    // The local session's, with its arguments and its answer.
    oxa::result_t WantsContent(std::uint32_t receivedBytes, std::uint8_t* wants) noexcept override;
    oxa::result_t AddContent(const std::uint8_t* data, std::uint32_t size) noexcept override;
    // A failing URL categorizer's or local session's code leaves the cache alone; a failing
    // normalizer's comes after `verdict` was replaced.
    oxa::result_t GetVerdict(Verdict& verdict) noexcept override;

private:
    Parts m_parts;
};

} // namespace wz::categorization::web_content_categorizer_facade
