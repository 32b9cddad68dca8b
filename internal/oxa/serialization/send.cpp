#include "internal/oxa/serialization/send.h"

#include "internal/oxa/exception.h"

namespace oxa {

result_t Send(const SerObjView& record, webnetstat::IWebNetStatResponseNotify* notify,
              webnetstat::IWebNetStat* statistics)
{
    Check(record.object != nullptr && record.descriptor != nullptr && statistics != nullptr);
    SerObjHolder copy;
    copy.Assign(record);
    return statistics->Post(&copy, notify);
}

} // namespace oxa
