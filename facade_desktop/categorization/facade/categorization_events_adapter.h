// The facade's events sink as the categorizer core's: each event the core reports reaches the
// sink with its URL in 16-bit text and its verdict in the facade's form, sorted and filtered by
// the settings the facade was constructed with, also when nothing is left of it. Made by the
// facade for one categorizer or session; called on whatever thread the core reports on.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"

#include <memory>

namespace wz::categorization::web_content_categorizer_facade {

class CategorizationEventsAdapter : public services::categorization::web::ICategorizationEvents,
                                    public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<services::categorization::web::ICategorizationEvents>;

    explicit CategorizationEventsAdapter(oxa::IServiceLocator* locator);

    void Initialize(oxa::objptr_t<ICategorizationEvents2> sink, std::shared_ptr<const Settings> settings);

    // The sink's failure code is answered as it is.
    oxa::result_t OnCategorized(const services::categorization::web::CategorizationEvent* event) noexcept override;

private:
    oxa::objptr_t<ICategorizationEvents2> m_sink;
    std::shared_ptr<const Settings> m_settings;
};

} // namespace wz::categorization::web_content_categorizer_facade
