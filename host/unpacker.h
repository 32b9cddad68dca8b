// The host's unpacker. The stand-in host packs nothing: the unpacked content of an item is a
// read-only memory copy of all of its bytes, whatever the packed stream's position. Any thread;
// one packed stream one user at a time.
#pragma once

#include "oxa/objptr.h"
#include "storage/data_storage.h"

namespace wz::host {

oxa::objptr_t<storage::IUnpacker> CreateUnpacker();

} // namespace wz::host
