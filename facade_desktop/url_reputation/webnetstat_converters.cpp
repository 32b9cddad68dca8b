#include "facade_desktop/url_reputation/webnetstat_converters.h"

#include "internal/helpers/enum_tools/enum_converter.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "wz/url_reputation/cloud_analyzer.h"

namespace wz::url_reputation::internal {
namespace {

namespace rating_color = webnetstat::rating_color;
using reputation::Verdict;

// A rating is the typed verdict it stands for.
constexpr std::uint32_t Rating(Verdict verdict)
{
    return static_cast<std::uint32_t>(verdict);
}

const helpers::EnumConverter<std::uint32_t, std::uint32_t>& Ratings()
{
    static const helpers::EnumConverter<std::uint32_t, std::uint32_t> Table{
        {rating_color::NotSet, Rating(Verdict::Undefined)},
        {rating_color::NoData, Rating(Verdict::Unknown)},
        {rating_color::Good, Rating(Verdict::Good)},
        {rating_color::Bad, Rating(Verdict::Bad)},
    };
    return Table;
}

} // namespace

std::uint32_t RatingOf(std::uint32_t color)
{
    return Ratings().Convert(color);
}

UrlInfo ToUrlInfo(const webnetstat::WebNetStatURLInfo& info)
{
    UrlInfo converted;
    converted.known = true;
    converted.rating = RatingOf(info.rate.color);
    converted.isPhishing = info.treats.isPhishing;
    converted.isMalware = info.treats.isMalware;
    converted.categories = info.category.categories;
    return converted;
}

webnetstat::WebNetStatURLsRequest ToWebNetStatRequest(const BatchRequest& request)
{
    webnetstat::WebNetStatURLsRequest converted;
    converted.parentUrl = helpers::text::ToUtf8(request.parentUrl);
    converted.urls.reserve(request.urls.size());
    for (const oxa::string16_t& url : request.urls) {
        converted.urls.push_back(helpers::text::ToUtf8(url));
    }
    return converted;
}

UrlInfos ToUrlInfos(const oxa::SerObjHolder* response)
{
    oxa::Check(response != nullptr && response->Object() != nullptr);
    oxa::Check(response->Descriptor() != nullptr &&
               response->Descriptor()->typeId == webnetstat::WebNetStatURLsResponse::TypeId);
    const auto& answer = *static_cast<const webnetstat::WebNetStatURLsResponse*>(response->Object());
    oxa::Check(!answer.items.empty());

    UrlInfos infos;
    infos.reserve(answer.items.size());
    for (const webnetstat::WebNetStatURLInfo& item : answer.items) {
        infos.push_back(ToUrlInfo(item));
    }
    return infos;
}

} // namespace wz::url_reputation::internal
