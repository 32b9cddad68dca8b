#include "services/webnetstat/statistics/packet_fields.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/locale_text.h"
#include "services/webnetstat/statistics/os_version_text.h"
#include "services/webnetstat/zones/ip_address.h"

#include <algorithm>
#include <cstddef>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace webnetstat {
namespace {

constexpr int WeightDigits = 12;
constexpr std::uint32_t BitsPerWord = 32;

} // namespace

oxa::string16_t Widen(const oxa::string8_t& text)
{
    // Despite its name, the locale widening.
    return wz::helpers::text::Utf8ToWide(text);
}

proto::cWtbHostIp ToHostIp(const oxa::string8_t& host)
{
    const IpAddress address = ParseIpAddress(host.c_str());
    proto::cWtbHostIp hostIp;
    if (address.family == ip_family::IPv4) {
        hostIp.ipv4 = address.ipv4;
    } else if (address.family == ip_family::IPv6) {
        hostIp.ipv6 = address.ipv6;
    }
    return hostIp;
}

wz::helpers::Md5::Digest ApplicationHash(const webnetstat::ApplicationInfo& application)
{
    wz::helpers::Md5::Digest hash{};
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
