#include "internal/helpers/localization/localization_param_resolver_dummy.h"

#include "oxa/result.h"

namespace wz::helpers {

oxa::result_t LocalizationParamResolverDummy::ResolveParam(const oxa::string16_t& /*name*/,
                                                           oxa::string16_t* /*value*/) noexcept
{
    return oxa::result::NotImplemented;
}

} // namespace wz::helpers
