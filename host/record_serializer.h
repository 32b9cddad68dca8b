// The host's serializer: writes described records into blobs and reads them back, knowing a
// record by its descriptor alone. The format, little-endian throughout:
//
//   record          type ID (u32), body length (u32), body
//   body            the fields in table order, each as its kind says:
//     scalar        its bytes, in the width of its type code
//     8-bit string  byte count (u32), the bytes
//     16-bit string unit count (u32), the units (u16 each)
//     vector, fixed array   element count (u32), the elements as above
//     record vector element count (u32), a record for each
//     nested or base record  a record
//
// Reading checks the type ID and every length against the data and fills the caller's record
// only when the whole record was read: a failure leaves it as it was. Data that does not fit its
// descriptor answers 0x80000046. Stateless; any thread.
#pragma once

#include "oxa/objptr.h"
#include "storage/persistent_storage.h"

namespace wz::host {

oxa::objptr_t<storage::ISerializer> CreateRecordSerializer();

} // namespace wz::host
