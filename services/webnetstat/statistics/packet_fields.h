// The rules by which the fields of statistics records become the fields of cloud packets. Each
// throws what it cannot do (see each). Any thread.
#pragma once

#include "internal/helpers/md5/md5.h"
#include "internal/helpers/text/file_name.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/webnetstat/statistics/web_stat_packets.h"
#include "webnetstat/application_info.h"

#include <array>
#include <cstdint>

namespace webnetstat {

// Record text in 16 bits: the locale widening, byte n to unit n.
oxa::string16_t Widen(const oxa::string8_t& text);

// The web server's address from the text of a record's `hostIp`; all zero for text that is no
// address.
proto::cWtbHostIp ToHostIp(const oxa::string8_t& host);

// The first 16 bytes of the application's file hash; a shorter hash leaves the rest zero.
wz::helpers::Md5::Digest ApplicationHash(const webnetstat::ApplicationInfo& application);

// The application fields of a packet that has them.
template <class Packet>
void FillApplication(Packet& packet, const webnetstat::ApplicationInfo& application);

// `weight` in scientific notation with twelve digits after the point, whatever the process locale
// ("5.000000000000e-01"); a failing stream throws oxa::CheckFailedException.
oxa::string8_t WeightToText(double weight);

// The operating-system texts of a packet; a failed description throws
// oxa::CheckResultFailedException with its code.
void FillCommonHeader(oxa::string8_t& osVersion, oxa::string8_t& osSp);

// The category bits of a URL-filter request: categories 1 to 32 in `reasonInfo`, 33 to 128 in
// `reasonInfoEx`. Category 0 or one above 128 throws oxa::CheckFailedException.
void CategoriesToReasonInfo(const oxa::types::vector_t<std::uint32_t>& categories, std::uint32_t& reasonInfo,
                            std::array<std::uint32_t, 3>& reasonInfoEx);

} // namespace webnetstat

// Definitions.

namespace webnetstat {

template <class Packet>
void FillApplication(Packet& packet, const webnetstat::ApplicationInfo& application)
{
    packet.app_file_md5 = ApplicationHash(application);
    packet.app_file_size = application.fileSize;
    packet.app_file_name = wz::helpers::FileNameOf(application.fileName);
}

} // namespace webnetstat
