// Posting a described record to the statistics service: the service gets its own copy in an
// owning holder, made with the view's allocator, for the length of the call. Any thread.
#pragma once

#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/allocator.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "webnetstat/web_net_stat.h"

namespace oxa {

// Copies `record`, posts the copy with `notify` (may be null) to `statistics`, destroys the copy
// whatever the post answered and returns the post's code. The caller keeps its references. A
// view without a record or a descriptor, or a null `statistics`, throws CheckFailedException; a
// copy that cannot be made throws std::bad_alloc.
result_t Send(const SerObjView& record, webnetstat::IWebNetStatResponseNotify* notify,
              webnetstat::IWebNetStat* statistics);

template <DescribedRecord Record>
result_t Send(const Record& record, IAllocator* allocator, webnetstat::IWebNetStatResponseNotify* notify,
              webnetstat::IWebNetStat* statistics)
{
    return Send(ser::ViewOf(record, allocator), notify, statistics);
}

} // namespace oxa
