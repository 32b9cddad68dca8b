// What binds each cloud service to the analyzer templates: its interfaces, its answer record and
// the conversion of internal answers into that record.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "facade_desktop/url_reputation/response_conversions.h"
#include "oxa/vector.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <utility>

namespace wz::url_reputation {

namespace detail {

template <class Interfaces, auto ToResponse, auto ToResponses>
struct ServiceTraits
{
    using Response = decltype(ToResponse(std::declval<const internal::UrlInfo&>()));
    using Responses = oxa::types::vector_t<Response>;
    using ICloudAnalyzerFactory = typename Interfaces::ICloudAnalyzerFactory;
    using ICloudAnalyzer = typename Interfaces::ICloudAnalyzer;
    using ICloudAnalyzerAsync = typename Interfaces::ICloudAnalyzerAsync;
    using IResponseNotifier = typename Interfaces::IResponseNotifier;

    static Response Convert(const internal::UrlInfo& info)
    {
        return ToResponse(info);
    }
    static Responses Convert(const internal::UrlInfos& infos)
    {
        return ToResponses(infos);
    }
};

} // namespace detail

namespace reputation {
using ReputationServiceTraits = detail::ServiceTraits<Interfaces, &ToResponse, &ToResponses>;
} // namespace reputation

namespace wcc {
using ReputationServiceTraits = detail::ServiceTraits<Interfaces, &ToResponse, &ToResponses>;
} // namespace wcc

namespace aggregated_info {
using ReputationServiceTraits = detail::ServiceTraits<Interfaces, &ToResponse, &ToResponses>;
} // namespace aggregated_info

} // namespace wz::url_reputation
