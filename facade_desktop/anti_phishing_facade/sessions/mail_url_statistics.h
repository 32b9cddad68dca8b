// What a mail session keeps for its heuristic statistics record: every URL of the message that the
// heuristic engine took account of, less those that the cloud found phishing (the cloud's own
// record names them). Any thread; each operation takes the list's own lock.
#pragma once

#include "oxa/string.h"
#include "oxa/vector.h"

#include <map>
#include <mutex>

namespace wz::anti_phishing_facade::internal {

// The name keeps the one that support staff know from the traces.
class StatisticAgregator
{
public:
    // Counts `url` unless it is already known. An empty `url` throws std::invalid_argument.
    void AddUrl(const oxa::string8_t& url);
    // Leaves `url` out of the record, whether it was counted or not. An empty `url` throws
    // std::invalid_argument.
    void MarkAsSkipped(const oxa::string8_t& url);
    // Replaces `urls` with the counted URLs in the framework's string order.
    void Fill(oxa::types::vector_t<oxa::string8_t>& urls) const;

private:
    mutable std::mutex m_mutex;
    // URL -> counted.
    std::map<oxa::string8_t, bool> m_urls;
};

// The domain of a sender's address: the run after its last '@' of ASCII letters, digits, '-' and
// '.', up to the first other character ("Bank <a@bank.example>" gives "bank.example"); empty when
// there is no '@' or the run is empty.
oxa::string8_t SenderDomain(const char* address);

} // namespace wz::anti_phishing_facade::internal
