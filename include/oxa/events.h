// The base of every events interface: what a publisher calls on its subscribers.
#pragma once

#include "oxa/object.h"

namespace oxa {

struct IEvents : IObject
{};

} // namespace oxa
