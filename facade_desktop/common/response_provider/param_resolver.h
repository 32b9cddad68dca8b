// The parameters that the host's localized texts of block pages may name: "Timestamp" is the
// local time of day, space-padded (" 9: 5: 7"); any other name stands for itself. Reads the
// platform clock and time zone at each call; no state of its own. Any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "localization_manager/localization_manager.h"
#include "oxa/object.h"
#include "oxa/string.h"

namespace wz::response_provider {

class ParamResolver : public localization_manager::IParamResolver,
                      public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<localization_manager::IParamResolver>;

    explicit ParamResolver(oxa::IServiceLocator* locator);

    oxa::result_t ResolveParam(const oxa::string16_t& name, oxa::string16_t* value) noexcept override;
};

} // namespace wz::response_provider
