// The host's environment: the values of the %NAME% variables that texts such as folder names and
// product names refer to, from a table. Names are matched without regard to ASCII case, as the
// system's own environment variables are. There is no escape: a "%" that does not begin a known
// name stays as written, and so does "%%", and the text after it is searched for names again, so
// that "100% of %Product%" becomes "100% of " and the product's value. Immutable; any thread.
#pragma once

#include "app_core/environment.h"
#include "oxa/objptr.h"

#include <map>
#include <string>

namespace wz::host {

using EnvironmentTable = std::map<std::u16string, std::u16string>;

oxa::objptr_t<app_core::IEnvironment> CreateEnvironment(const EnvironmentTable& variables);

} // namespace wz::host
