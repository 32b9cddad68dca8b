/*
 * Raises the failed check with the converter's own place when RunConversion meets a null argument.
 */
#include "internal/helpers/drovan/settings_conversion.h"

#include "internal/oxa/exception.h"

namespace wz::helpers::drovan {

void ThrowMissingStructure(std::source_location where)
{
    throw oxa::CheckFailedException(where);
}

} // namespace wz::helpers::drovan
