// The typed answers of the three cloud services, made from what the cache or the cloud said about
// a URL. A URL that nobody knows gives the default answer, isValid false. Pure; any thread.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "oxa/vector.h"
#include "wz/url_reputation/cloud_analyzer.h"

namespace wz::url_reputation {

namespace reputation {
// A rating outside 0 to 3 throws oxa::RuntimeError "Invalid argument".
Response ToResponse(const internal::UrlInfo& info);
// One answer per entry, in order.
oxa::types::vector_t<Response> ToResponses(const internal::UrlInfos& infos);
} // namespace reputation

namespace wcc {
Response ToResponse(const internal::UrlInfo& info);
oxa::types::vector_t<Response> ToResponses(const internal::UrlInfos& infos);
} // namespace wcc

namespace aggregated_info {
// Both parts from the same answer; throws as the reputation answer does.
Response ToResponse(const internal::UrlInfo& info);
oxa::types::vector_t<Response> ToResponses(const internal::UrlInfos& infos);
} // namespace aggregated_info

} // namespace wz::url_reputation
