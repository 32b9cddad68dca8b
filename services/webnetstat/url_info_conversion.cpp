#include "services/webnetstat/url_info_conversion.h"

#include "internal/helpers/enum_tools/enum_converter.h"

namespace webnetstat {
namespace {

using pnx::qmr4urls::UrlInfo;
using pnx::qmr4urls::UrlInfos;
using pnx::qmr4urls::UrlRequests;

const wz::helpers::EnumConverter<std::uint8_t, std::uint32_t>& VerdictColors()
{
    static const wz::helpers::EnumConverter<std::uint8_t, std::uint32_t> Colors{
        {pnx::qmr4urls::verdict::Unknown, rating_color::NoData},
        {pnx::qmr4urls::verdict::Good, rating_color::Good},
        {pnx::qmr4urls::verdict::Bad, rating_color::Bad},
    };
    return Colors;
}

// Writes "[]", or "[ " the items separated by ", " and " ]".
template <class Items, class WriteItem>
void WriteList(oxa::tracer::RecordStream& record, const Items& items, WriteItem writeItem) noexcept
{
    if (items.empty()) {
        record << "[]";
        return;
    }
    record << "[ ";
    const char* separator = "";
    for (const auto& item : items) {
        record << separator;
        writeItem(item);
        separator = ", ";
    }
    record << " ]";
}

} // namespace

std::uint32_t VerdictToColor(std::uint8_t verdict)
{
    return VerdictColors().Convert(verdict);
}

WebNetStatURLInfo ConvertUrlInfo(const UrlInfo& answer)
{
    if (answer.pnxError != 0) {
        return MakeNoDataAnswer({});
    }
    WebNetStatURLInfo info;
    info.rate.color = VerdictToColor(answer.verdict);
    info.treats.isMalware = answer.malware != 0;
    info.treats.isPhishing = answer.fishing != 0;
    info.category.categories.reserve(answer.categories.size());
    for (const std::uint16_t category : answer.categories) {
        info.category.categories.push_back(category);
    }
    return info;
}

void ConvertUrlInfos(const UrlInfos& answers, oxa::types::vector_t<WebNetStatURLInfo>& items)
{
    items.reserve(items.size() + answers.size());
    for (const UrlInfo& answer : answers) {
        items.push_back(ConvertUrlInfo(answer));
    }
}

WebNetStatURLInfo MakeNoDataAnswer(const oxa::string8_t& url)
{
    WebNetStatURLInfo info;
    info.url = url;
    info.rate.color = rating_color::NoData;
    return info;
}

void MakeLocalAnswers(const UrlRequests& entries, WebNetStatURLsResponse& response)
{
    oxa::types::vector_t<WebNetStatURLInfo> items;
    items.reserve(entries.size());
    for (const auto& entry : entries) {
        items.push_back(MakeNoDataAnswer(entry.url));
    }
    response.items.swap(items);
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, PrintedUrls urls) noexcept
{
    WriteList(record, urls.entries,
              [&](const pnx::qmr4urls::UrlRequest& entry) { record << "{ url=" << entry.url << " }"; });
    return record;
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, PrintedAnswers answers) noexcept
{
    WriteList(record, answers.answers, [&](const UrlInfo& answer) {
        record << "{ verdict=" << answer.verdict << ", categories=";
        WriteList(record, answer.categories,
                  [&](std::uint16_t category) { record << static_cast<std::uint32_t>(category); });
        record << ", cachePolicy=" << answer.cachePolicy << ", ttl=" << answer.ttl << ", pnxError=" << answer.pnxError
               << ", fishing=" << answer.fishing << ", malware=" << answer.malware << " }";
    });
    return record;
}

} // namespace webnetstat
