// The parameter resolver of components whose localized texts name no parameters: it answers every
// request 0x80000043 (not implemented), so the host leaves a text as it is written. Stateless; any
// thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "localization_manager/localization_manager.h"
#include "oxa/object.h"
#include "oxa/string.h"

namespace wz::helpers {

class LocalizationParamResolverDummy : public localization_manager::IParamResolver,
                                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<localization_manager::IParamResolver>;

    LocalizationParamResolverDummy() noexcept = default;

    oxa::result_t ResolveParam(const oxa::string16_t& name, oxa::string16_t* value) noexcept override;
};

} // namespace wz::helpers
