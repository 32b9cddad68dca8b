// The SID converters on any bytes, taken as SID text (byte n as unit n) and as binary SID.
//
// Properties: a failure answers 0x80070539 and leaves the output alone; what one direction gives,
// the other takes back: the bytes of a parsed text format to a text that parses to them again,
// and formatted bytes parse back to the SID they hold (its header and sub-authorities; any bytes
// after those are no part of it).
#include "fuzz/check.h"
#include "internal/platform/sid.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using oxa::platform::SidToString;
using oxa::platform::StringToSid;
using wz::fuzz::Require;

constexpr std::size_t HeaderSize = 8;
constexpr std::size_t CountAt = 1;
constexpr std::size_t SubAuthoritySize = 4;
constexpr std::uint8_t Revision = 1;

std::size_t SidSize(std::span<const std::uint8_t> sid)
{
    return HeaderSize + SubAuthoritySize * sid[CountAt];
}

void CheckText(std::span<const std::uint8_t> data)
{
    const std::u16string text(data.begin(), data.end());
    const std::vector<std::uint8_t> untouched = {0xEE};
    std::vector<std::uint8_t> sid = untouched;
    const auto code = StringToSid(text, sid);
    if (oxa::Failed(code)) {
        Require(code == oxa::result::InvalidSid && sid == untouched, "a text that is no SID fails cleanly");
        return;
    }
    Require(sid.size() >= HeaderSize && sid[0] == Revision && sid.size() == SidSize(sid),
            "a parsed SID holds its header and its sub-authorities");
    std::u16string formatted;
    Require(oxa::Succeeded(SidToString(sid, formatted)), "a parsed SID formats");
    std::vector<std::uint8_t> again;
    Require(oxa::Succeeded(StringToSid(formatted, again)) && again == sid, "a formatted SID parses back");
}

void CheckBytes(std::span<const std::uint8_t> data)
{
    const std::u16string untouched = u"untouched";
    std::u16string text = untouched;
    const auto code = SidToString(data, text);
    if (oxa::Failed(code)) {
        Require(code == oxa::result::InvalidSid && text == untouched, "bytes that are no SID fail cleanly");
        return;
    }
    Require(data.size() >= HeaderSize && data.size() >= SidSize(data), "only complete SIDs format");
    std::vector<std::uint8_t> sid;
    Require(oxa::Succeeded(StringToSid(text, sid)), "a formatted SID parses");
    Require(sid == std::vector<std::uint8_t>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(SidSize(data))),
            "a formatted SID parses back to its bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    CheckText(bytes);
    CheckBytes(bytes);
    return 0;
}
