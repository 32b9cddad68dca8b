// The answers of the host's URL-information service as the records that features read, the
// answers of URLs that get no cloud data (local URLs, failed lookups), and the texts of URL and
// answer lists in trace records. Stateless; any thread.
#pragma once

#include "internal/oxa/record_stream.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "pnx/qmr4urls/url_info_service.h"
#include "webnetstat/url_info_records.h"

#include <cstdint>

namespace webnetstat {

// The colour of a cloud verdict: 0 no data, 1 good, 2 bad. Any other verdict throws
// oxa::RuntimeError "Invalid argument".
std::uint32_t VerdictToColor(std::uint8_t verdict);

// The record of one answer item, with an empty `url`: every caller sets it. An item with
// `pnxError` set has no cloud data, whatever else it holds.
WebNetStatURLInfo ConvertUrlInfo(const pnx::qmr4urls::UrlInfo& answer);
// Appends the record of each item of `answers`, in order; an item that does not convert throws
// and ends the whole list.
void ConvertUrlInfos(const pnx::qmr4urls::UrlInfos& answers, oxa::types::vector_t<WebNetStatURLInfo>& items);

// The answer of a URL without cloud data: `url`, colour 2, no categories, no threats.
WebNetStatURLInfo MakeNoDataAnswer(const oxa::string8_t& url);
// Replaces the items of `response` with the answer without cloud data of each entry, in order,
// each with the entry's URL. The context stays as it is.
void MakeLocalAnswers(const pnx::qmr4urls::UrlRequests& entries, WebNetStatURLsResponse& response);

// Written into a trace record: "[ { url=" URL " }, ... ]", or "[]" for an empty list.
struct PrintedUrls
{
    const pnx::qmr4urls::UrlRequests& entries;
};
// Written into a trace record: "[ { verdict=" n ", categories=" list ", cachePolicy=" n ", ttl=" n
// ", pnxError=" n ", fishing=" n ", malware=" n " }, ... ]", or "[]"; numbers in the record's base.
struct PrintedAnswers
{
    const pnx::qmr4urls::UrlInfos& answers;
};

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, PrintedUrls urls) noexcept;
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, PrintedAnswers answers) noexcept;

} // namespace webnetstat
