// The events sink that the stable facade hands the categorizer facade: stable callers hear of no
// event, so each is ignored. Stateless; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "wz/categorization/facade.h"

namespace wz::web_content_categorizer::stable_facade {

class CategorizationEventsDummy : public wz::categorization::web_content_categorizer_facade::ICategorizationEvents2,
                                  public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::categorization::web_content_categorizer_facade::ICategorizationEvents2>;

    CategorizationEventsDummy() noexcept = default;

    oxa::result_t
    OnCategorized(const wz::categorization::web_content_categorizer_facade::CategorizedUrl& url) noexcept override;
};

} // namespace wz::web_content_categorizer::stable_facade
