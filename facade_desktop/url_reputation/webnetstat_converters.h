// Between the records of the statistics client and the request machinery's own: a request's URLs
// go out as UTF-8, and each answer item comes back as one UrlInfo. Pure; any thread.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "oxa/serialization.h"
#include "webnetstat/url_info_records.h"
#include "wz/url_reputation/async_request.h"

#include <cstdint>

namespace wz::url_reputation::internal {

// The cloud's rating colour as a rating: 255 0, 2 1, 3 2, 1 3; any other colour throws
// oxa::RuntimeError "Invalid argument".
std::uint32_t RatingOf(std::uint32_t color);

// `known` true and the rating, threats and categories of `info`; throws as RatingOf.
UrlInfo ToUrlInfo(const webnetstat::WebNetStatURLInfo& info);

// Profile 0, the parent URL and the URLs in UTF-8, in order.
webnetstat::WebNetStatURLsRequest ToWebNetStatRequest(const BatchRequest& request);

// One UrlInfo per item of the WebNetStatURLsResponse in `response`, in order. No record, a record
// of another type or no items throw oxa::CheckFailedException; a colour outside the table throws
// as RatingOf.
UrlInfos ToUrlInfos(const oxa::SerObjHolder* response);

} // namespace wz::url_reputation::internal
