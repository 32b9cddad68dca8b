// Finding the data files of a host storage folder by a file mask such as "dps????.txt". The
// functions keep no state; any thread.
#pragma once

#include "oxa/io.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "storage/data_storage.h"

#include <vector>

namespace wz::helpers {

using StorageFiles = std::vector<oxa::objptr_t<oxa::IIO>>;

// The storage path of the item `name` of `folder`: the folder, "/" unless it already ends with
// one, and the name. The root folder is "", so a root item is "/" and its name. An empty name
// adds nothing.
oxa::string16_t JoinStoragePath(const oxa::string16_t& folder, const oxa::string16_t& name);

// Whether `name` has the length of `mask` and agrees with it unit by unit, case included, where
// each "?" of the mask stands for one ASCII digit (and only a digit).
bool MatchFileMask(const oxa::string16_t& mask, const oxa::string16_t& name) noexcept;

// Replaces `files` with the opened items of `folder` whose names match `mask`, in the storage's
// order, and traces at level 700 how many matched of how many items. A failing listing or open
// throws oxa::CheckResultFailedException with its code; what was opened by then stays in
// `files`. A null storage throws oxa::CheckFailedException. `tracer` may be null.
void FindStorageFiles(oxa::ITracer* tracer, storage::IDataStorage* storage, const oxa::string16_t& folder,
                      const oxa::string16_t& mask, StorageFiles& files);

} // namespace wz::helpers
