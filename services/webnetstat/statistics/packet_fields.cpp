#include "services/webnetstat/statistics/packet_fields.h"

#include "internal/helpers/md5/md5.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/locale_text.h"
#include "services/webnetstat/statistics/os_version_text.h"
#include "services/webnetstat/zones/ip_address.h"

#include <algorithm>
#include <cstddef>
#include <iomanip>
#include <locale>
#include <span>
#include <sstream>
#include <string>

namespace webnetstat {
namespace {

constexpr unsigned BitsPerByte = 8;
constexpr std::size_t ChunkSize = 64;
constexpr int WeightDigits = 12;
constexpr std::uint32_t BitsPerWord = 32;
constexpr std::uint32_t IPv4 = 4;
constexpr std::uint32_t IPv6 = 6;

} // namespace

oxa::string16_t Widen(const oxa::string8_t& text)
{
    // Despite its name, the locale widening.
    return wz::helpers::text::Utf8ToWide(text);
}

Md5Bytes TextMd5(const oxa::string16_t& text)
{
    wz::helpers::Md5 md5;
    std::array<std::uint8_t, ChunkSize> chunk{};
    std::size_t filled = 0;
    for (const char16_t unit : text) {
        chunk[filled++] = static_cast<std::uint8_t>(unit);
        chunk[filled++] = static_cast<std::uint8_t>(unit >> BitsPerByte);
        if (filled == chunk.size()) {
            md5.Update(chunk);
            filled = 0;
        }
    }
    md5.Update(std::span(chunk).first(filled));
    return md5.Final();
}

proto::cWtbHostIp ToHostIp(const oxa::string8_t& host)
{
    const IpAddress address = ParseIpAddress(host.c_str());
    proto::cWtbHostIp hostIp;
    if (address.family == IPv4) {
        hostIp.ipv4 = address.ipv4;
    } else if (address.family == IPv6) {
        hostIp.ipv6 = address.ipv6;
    }
    return hostIp;
}

Md5Bytes ApplicationHash(const webnetstat::ApplicationInfo& application)
{
    Md5Bytes hash{};
    const std::size_t count = std::min<std::size_t>(application.fileHash.size(), hash.size());
    std::copy_n(application.fileHash.begin(), count, hash.begin());
    return hash;
}

oxa::string8_t WeightToText(double weight)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::scientific << std::setprecision(WeightDigits) << weight;
    oxa::Check(!stream.fail());
    const std::string text = stream.str();
    return oxa::string8_t(text.data(), static_cast<oxa::string8_t::size_type>(text.size()));
}

void FillCommonHeader(oxa::string8_t& osVersion, oxa::string8_t& osSp)
{
    oxa::CheckResult(BuildOsVersionText(osVersion, osSp));
}

void CategoriesToReasonInfo(const oxa::types::vector_t<std::uint32_t>& categories, std::uint32_t& reasonInfo,
                            std::array<std::uint32_t, 3>& reasonInfoEx)
{
    reasonInfo = 0;
    reasonInfoEx = {};
    for (const std::uint32_t category : categories) {
        oxa::Check(category != 0);
        const std::uint32_t bit = category - 1;
        const std::uint32_t word = bit / BitsPerWord;
        oxa::Check(word <= reasonInfoEx.size());
        const std::uint32_t mask = std::uint32_t{1} << (bit % BitsPerWord);
        if (word == 0) {
            reasonInfo |= mask;
        } else {
            reasonInfoEx[word - 1] |= mask;
        }
    }
}

} // namespace webnetstat
