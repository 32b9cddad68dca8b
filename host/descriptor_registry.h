// The host's registry of record descriptors, by type ID: filled once, by whoever builds the host's
// services, with the descriptors of the records that the host is to print. Two descriptors of one
// type ID throw std::invalid_argument. Read-only afterwards; any thread.
#pragma once

#include "oxa/json.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"

#include <span>

namespace wz::host {

oxa::objptr_t<oxa::ISerObjDescriptorRegistry>
CreateDescriptorRegistry(std::span<const oxa::SerObjDescriptor* const> descriptors);

} // namespace wz::host
