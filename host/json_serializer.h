// The host's JSON serializer: prints a described record through a host JSON writer as one JSON
// object, knowing the record by its descriptor alone. Field names are the keys; the fields of a
// base record stand first among the record's own; nested records are objects, vectors and fixed
// arrays are arrays; integers, date-times (as ticks) and doubles are numbers, bools are true or
// false, strings are texts. A writer of another kind answers 0x80000001. Stateless; any thread.
#pragma once

#include "oxa/json.h"
#include "oxa/objptr.h"

namespace wz::host {

oxa::objptr_t<oxa::IJsonSerializer> CreateJsonSerializer();

} // namespace wz::host
