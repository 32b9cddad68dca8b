// The host's reader of structured data files. The stand-in host's files are JSON, UTF-8, one node
// an object:
//
//   {
//     "tag": "key",                        required: the node's tag
//     "attributes": {"name": "Zones", "n": 3},   optional: string or integer values
//     "value": "com",                      optional: the node's own value, string or integer
//     "children": [ {...}, ... ]           optional: the child nodes, in order
//   }
//
// The file is one such node, the root. Integers must fit in 32 signed bits; an attribute may not
// have the empty name, which asks for the node's own value. Strings come back as 16-bit strings
// (variant tag 15), integers as variant tag 5.
//
// Failures: content that is no JSON, or a member, type or number that the format does not allow,
// answers 0x80000069; a flag other than storage::tree_flags::Default 0x80000042; a child index, tag
// or attribute that the node lacks 0x8000004C; a failed read of the content its code. The parsed
// tree is immutable and lives as long as one of its nodes: any thread may read it.
#pragma once

#include "oxa/objptr.h"
#include "storage/data_tree.h"

namespace wz::host {

oxa::objptr_t<storage::IDataTreeReader> CreateDataTreeReader();

} // namespace wz::host
