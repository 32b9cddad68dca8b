// Turns the statistics records that features post into the cloud's statistics packets and hands
// each to the host's statistics sender when the sender wants packets of its type. A packet is
// built, sent and destroyed on the poster's thread; nothing is queued or retried. Several threads
// may convert at once.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"

#include <memory>

namespace webnetstat {

class StatisticsConverter
{
public:
    // Takes the host's URL normalization service and statistics sender from `locator`; a missing
    // one throws oxa::GetInterfaceException for its ID.
    explicit StatisticsConverter(oxa::IServiceLocator* locator);
    StatisticsConverter(const StatisticsConverter&) = delete;
    StatisticsConverter& operator=(const StatisticsConverter&) = delete;
    ~StatisticsConverter();

    // Converts and sends `record` by the type ID of its descriptor; a record of a type without a
    // conversion is dropped. A failed conversion throws and sends nothing (a mail record may have
    // sent the packets of its earlier URLs).
    void DispatchStatistics(const oxa::SerObjView& record);

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};

} // namespace webnetstat
