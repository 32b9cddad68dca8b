/*
 * Converts internal lookup results into the public records of the three services. The reputation
 * and category conversions each read their own fields of one result, and the aggregated one joins
 * the two. The batch forms all run through one template that applies the single conversion entry
 * by entry.
 */
#include "facade_desktop/url_reputation/response_conversions.h"

#include "internal/helpers/enum_tools/enum_converter.h"

#include <cstdint>

namespace wz::url_reputation {
namespace {

// Built on the first call and shared afterwards; the language makes that first initialization safe
// between threads.
const helpers::EnumConverter<std::uint32_t, reputation::Verdict>& Verdicts()
{
    static const helpers::EnumConverter<std::uint32_t, reputation::Verdict> Table{
        {0, reputation::Verdict::Undefined},
        {1, reputation::Verdict::Unknown},
        {2, reputation::Verdict::Good},
        {3, reputation::Verdict::Bad},
    };
    return Table;
}

// A conversion that throws abandons the whole batch: with ratings 2, 7, 3 the second entry throws
// and the caller gets no answers at all.
template <class Response>
oxa::types::vector_t<Response> ConvertAll(const internal::UrlInfos& infos,
                                          Response (*convert)(const internal::UrlInfo&))
{
    oxa::types::vector_t<Response> responses;
    responses.reserve(infos.size());
    for (const internal::UrlInfo& info : infos) {
        responses.push_back(convert(info));
    }
    return responses;
}

} // namespace

namespace reputation {

Response ToResponse(const internal::UrlInfo& info)
{
    Response response;
    // Returning before the rating is converted means that an unknown URL never throws, whatever
    // its rating holds.
    if (!info.known) {
        return response;
    }
    response.verdict = Verdicts().Convert(info.rating);
    // The threats come from the flags alone, not from the verdict: rating 2 with both flags set
    // gives Good with Malware, then Phishing.
    if (info.isMalware) {
        response.threats.push_back(ThreatType::Malware);
    }
    if (info.isPhishing) {
        response.threats.push_back(ThreatType::Phishing);
    }
    response.isValid = true;
    return response;
}

oxa::types::vector_t<Response> ToResponses(const internal::UrlInfos& infos)
{
    return ConvertAll<Response>(infos, ToResponse);
}

} // namespace reputation

namespace wcc {

Response ToResponse(const internal::UrlInfo& info)
{
    Response response;
    if (!info.known) {
        return response;
    }
    response.categories = info.categories;
    // A known URL without categories is still a valid answer, Uncategorized, unlike an unknown
    // URL, whose answer stays invalid.
    response.status = response.categories.empty() ? Status::Uncategorized : Status::Categorized;
    response.isValid = true;
    return response;
}

oxa::types::vector_t<Response> ToResponses(const internal::UrlInfos& infos)
{
    return ConvertAll<Response>(infos, ToResponse);
}

} // namespace wcc

namespace aggregated_info {

Response ToResponse(const internal::UrlInfo& info)
{
    Response response;
    // A rating of 7 throws here, so the categories are lost too, though they would have converted.
    response.reputation = reputation::ToResponse(info);
    response.wcc = wcc::ToResponse(info);
    return response;
}

oxa::types::vector_t<Response> ToResponses(const internal::UrlInfos& infos)
{
    return ConvertAll<Response>(infos, ToResponse);
}

} // namespace aggregated_info

} // namespace wz::url_reputation
