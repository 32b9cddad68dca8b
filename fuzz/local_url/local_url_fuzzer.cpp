// The local URL filter with the address parser under it, on any bytes: the input is the URL, and
// up to its first NUL the address text of both families. The zones are the host's sample ones.
//
// Properties: a text that an address parser rejects leaves the address alone; a parsed address,
// written out again in its plainest form, parses back to itself; the filter throws nothing but the
// URL parser's UrlSyntaxError, exactly when the URL parser rejects the URL, judges a host that is
// an address by its loopback and link-local ranges alone and any other host by its last label, and
// gives the same answer whatever the case of the host's letters.
#include "fuzz/check.h"
#include "host/core_services.h"
#include "host/data_tree_reader.h"
#include "host/environment.h"
#include "host/folder_data_storage.h"
#include "host/unpacker.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/platform/address_text.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "services/webnetstat/zones/configuration.h"
#include "services/webnetstat/zones/ip_address.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using oxa::platform::AddressFamily;
using oxa::platform::ParseAddressText;
using oxa::platform::SocketAddress;
using wz::fuzz::Require;

constexpr std::uint8_t Untouched = 0xEE;
constexpr std::uint16_t UntouchedPort = 0xBEEF;
constexpr std::uint32_t UntouchedScope = 0xDEADBEEF;
constexpr std::size_t Ipv4Size = 4;
constexpr std::size_t Ipv6Groups = 8;
constexpr unsigned BitsPerByte = 8;

struct Host
{
    std::ostream discard{nullptr};
    oxa::objptr_t<app_core::IEnvironment> environment = wz::host::CreateEnvironment({});
    oxa::objptr_t<storage::IUnpacker> unpacker = wz::host::CreateUnpacker();
    oxa::objptr_t<storage::IDataTreeReader> reader = wz::host::CreateDataTreeReader();
    wz::host::CoreServices core{discard};
    std::unique_ptr<webnetstat::UpdateableConfiguration> zones;

    Host()
    {
        core.locator.Publish<app_core::IEnvironment>(environment.Get());
        core.locator.Publish<storage::IUnpacker>(unpacker.Get());
        core.locator.Publish<storage::IDataTreeReader>(reader.Get());
        const auto storage = wz::host::CreateFolderDataStorage(WZ_HOST_STORAGE_DIR);
        zones = std::make_unique<webnetstat::UpdateableConfiguration>(&core.locator, storage.Get(),
                                                                      u"webnetstat_zones.json");
    }
};

Host& TheHost()
{
    static Host host;
    return host;
}

bool operator==(const SocketAddress& left, const SocketAddress& right)
{
    return left.family == right.family && left.bytes == right.bytes && left.port == right.port &&
           left.scopeId == right.scopeId;
}

std::string Written(const SocketAddress& address)
{
    char buffer[16];
    std::string text;
    if (address.family == AddressFamily::IPv4) {
        for (std::size_t index = 0; index < Ipv4Size; ++index) {
            std::snprintf(buffer, sizeof buffer, index == 0 ? "%u" : ".%u", unsigned{address.bytes[index]});
            text += buffer;
        }
    } else {
        text = "[";
        for (std::size_t group = 0; group < Ipv6Groups; ++group) {
            const unsigned value = (unsigned{address.bytes[2 * group]} << BitsPerByte) | address.bytes[2 * group + 1];
            std::snprintf(buffer, sizeof buffer, group == 0 ? "%x" : ":%x", value);
            text += buffer;
        }
        if (address.scopeId != 0) {
            text += "%" + std::to_string(address.scopeId);
        }
        text += "]";
    }
    if (address.port != 0) {
        text += ":" + std::to_string(address.port);
    }
    return text;
}

void CheckAddress(const char* text, AddressFamily family)
{
    SocketAddress address;
    address.family = family == AddressFamily::IPv4 ? AddressFamily::IPv6 : AddressFamily::IPv4;
    address.bytes.fill(Untouched);
    address.port = UntouchedPort;
    address.scopeId = UntouchedScope;
    const SocketAddress before = address;
    if (!ParseAddressText(text, family, address)) {
        Require(address == before, "a rejected text leaves the address alone");
        return;
    }
    Require(address.family == family, "an address is of the family asked for");
    if (family == AddressFamily::IPv4) {
        for (std::size_t index = Ipv4Size; index < address.bytes.size(); ++index) {
            Require(address.bytes[index] == 0, "an IPv4 address has four bytes");
        }
    }
    SocketAddress again;
    Require(ParseAddressText(Written(address).c_str(), family, again) && again == address,
            "a written address parses back to itself");
}

struct UrlHost
{
    std::size_t at;
    std::string text;
};

std::optional<UrlHost> HostOf(const oxa::string8_t& url)
{
    oxa::network::UrlComponents<char> parts;
    try {
        oxa::network::ParseUrl(url, parts);
    } catch (const oxa::network::UrlSyntaxError&) {
        return std::nullopt;
    }
    return UrlHost{static_cast<std::size_t>(parts.host.begin - url.data()), std::string(parts.host.View())};
}

std::optional<bool> IsLocal(const oxa::string8_t& url, const webnetstat::UpdateableConfiguration& zones)
{
    try {
        return webnetstat::IsLocalUrl(url, zones);
    } catch (const oxa::network::UrlSyntaxError&) {
        return std::nullopt;
    }
}

void CheckUrl(std::string_view input, const webnetstat::UpdateableConfiguration& zones)
{
    const oxa::string8_t url(input);
    const std::optional<bool> answer = IsLocal(url, zones);
    const std::optional<UrlHost> parsed = HostOf(url);
    Require(answer.has_value() == parsed.has_value(), "the filter fails exactly where the URL parser does");
    if (!answer || !parsed) {
        return;
    }
    const bool local = *answer;
    const UrlHost& host = *parsed;

    // Only the whole host can be an address: a NUL cuts the text that the address parser reads.
    const bool whole = host.text.find('\0') == std::string::npos;
    const webnetstat::IpAddress address =
        whole ? webnetstat::ParseIpAddress(host.text.c_str()) : webnetstat::IpAddress{};
    if (address.family != webnetstat::ip_family::None) {
        Require(local == (webnetstat::IsLoopback(address) || webnetstat::IsLinkLocal(address)),
                "an address is local by its range alone");
    } else {
        std::string_view name = host.text;
        if (name.ends_with('.')) {
            name.remove_suffix(1);
        }
        const std::size_t lastDot = name.rfind('.');
        Require(local ==
                    (lastDot == std::string::npos || !zones.ContainsZone(oxa::string8_t(name.substr(lastDot + 1)))),
                "a name is local by its last label alone, the root's dot aside");
    }

    oxa::string8_t upper(url);
    for (std::size_t index = host.at; index < host.at + host.text.size(); ++index) {
        char& character = upper[static_cast<oxa::string8_t::size_type>(index)];
        if (character >= 'a' && character <= 'z') {
            character = static_cast<char>(character - 'a' + 'A');
        }
    }
    Require(IsLocal(upper, zones) == answer, "the case of the host's letters does not matter");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string text(input.substr(0, input.find('\0')));
    CheckAddress(text.c_str(), AddressFamily::IPv4);
    CheckAddress(text.c_str(), AddressFamily::IPv6);
    CheckUrl(input, *TheHost().zones);
    return 0;
}
