#include "services/webnetstat/statistics/record_digest.h"

#include "oxa/serialization.h"
#include "oxa/string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace webnetstat {
namespace {

constexpr unsigned BitsPerByte = 8;
constexpr std::size_t ChunkSize = 64;

void Feed(wz::helpers::Md5& md5, std::uint32_t value)
{
    std::array<std::uint8_t, sizeof(value)> bytes{};
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        bytes[index] = static_cast<std::uint8_t>(value >> (index * BitsPerByte));
    }
    md5.Update(bytes);
}

// The text's bytes, without a terminator.
void Feed(wz::helpers::Md5& md5, const oxa::string8_t& text)
{
    std::array<std::uint8_t, ChunkSize> chunk{};
    std::size_t filled = 0;
    for (const char character : text) {
        chunk[filled++] = static_cast<std::uint8_t>(character);
        if (filled == chunk.size()) {
            md5.Update(chunk);
            filled = 0;
        }
    }
    md5.Update(std::span(chunk).first(filled));
}

// The digest of a record type that its URL tells apart.
template <class Record>
RecordDigest UrlDigest(const Record& record)
{
    wz::helpers::Md5 md5;
    Feed(md5, Record::TypeId);
    Feed(md5, record.url);
    return md5.Final();
}

} // namespace

RecordDigest ComputeRecordDigest(const WebNetStatWhiteURLStat& record)
{
    return UrlDigest(record);
}

RecordDigest ComputeRecordDigest(const WebNetStatBlackURLStat& record)
{
    return UrlDigest(record);
}

RecordDigest ComputeRecordDigest(const DeterministicAntiPhishingStat& record)
{
    return UrlDigest(record);
}

RecordDigest ComputeRecordDigest(const DeterministicAntiMalwareStat& record)
{
    return UrlDigest(record);
}

RecordDigest ComputeRecordDigest(const MailHeuristicAntiPhishingStat& record)
{
    wz::helpers::Md5 md5;
    Feed(md5, MailHeuristicAntiPhishingStat::TypeId);
    for (const auto& url : record.urls) {
        Feed(md5, url);
    }
    return md5.Final();
}

RecordDigest ComputeRecordDigest(const HttpHeuristicAntiPhishingStat& record)
{
    return UrlDigest(record);
}

RecordDigest ComputeRecordDigest(const CloudAntiMalwareStat& record)
{
    return UrlDigest(record);
}

RecordDigest ComputeRecordDigest(const CloudAntiPhishingStat& record)
{
    return UrlDigest(record);
}

RecordDigest ComputeRecordDigest(const WebNetStatUrlFltStat& record)
{
    wz::helpers::Md5 md5;
    Feed(md5, WebNetStatUrlFltStat::TypeId);
    Feed(md5, record.url);
    Feed(md5, record.componentId);
    Feed(md5, record.typeId);
    return md5.Final();
}

} // namespace webnetstat
