#include "services/webnetstat/statistics/record_digest.h"

#include "oxa/serialization.h"
#include "oxa/string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace webnetstat {
namespace {

constexpr unsigned BitsPerByte = 8;
constexpr std::size_t ChunkSize = 64;

// Each unit as its bytes, least significant first: texts without a terminator, numbers as words.
template <class Unit>
void FeedLittleEndian(wz::helpers::Md5& md5, std::span<const Unit> units)
{
    static_assert(ChunkSize % sizeof(Unit) == 0, "a unit never straddles two chunks");
    std::array<std::uint8_t, ChunkSize> chunk{};
    std::size_t filled = 0;
    for (const Unit unit : units) {
        const auto value = static_cast<std::make_unsigned_t<Unit>>(unit);
        for (std::size_t byte = 0; byte < sizeof(Unit); ++byte) {
            chunk[filled++] = static_cast<std::uint8_t>(value >> (byte * BitsPerByte));
        }
        if (filled == chunk.size()) {
            md5.Update(chunk);
            filled = 0;
        }
    }
    md5.Update(std::span(chunk).first(filled));
}

void Feed(wz::helpers::Md5& md5, std::uint32_t value)
{
    FeedLittleEndian(md5, std::span<const std::uint32_t>(&value, 1));
}

void Feed(wz::helpers::Md5& md5, const oxa::string8_t& text)
{
    FeedLittleEndian(md5, std::span<const char>(text.view()));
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

wz::helpers::Md5::Digest TextMd5(const oxa::string16_t& text)
{
    wz::helpers::Md5 md5;
    FeedLittleEndian(md5, std::span<const char16_t>(text.view()));
    return md5.Final();
}

} // namespace webnetstat
