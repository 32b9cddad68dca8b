#include "host/host_config.h"

// The one place that compiles Boost.JSON, which the host uses header-only.
#include <boost/json/src.hpp>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace wz::host {
namespace {

constexpr std::string_view DnsMember = "dns";

std::string_view View(boost::json::string_view text)
{
    return {text.data(), text.size()};
}

std::string Text(boost::json::string_view text)
{
    return std::string(View(text));
}

[[noreturn]] void Fail(std::string_view source, std::string_view where, std::string_view what)
{
    std::string message(source);
    message.append(": ").append(where);
    if (!where.empty()) {
        message.append(": ");
    }
    message.append(what);
    throw HostConfigError(message);
}

std::size_t LineAt(std::string_view text, std::size_t offset)
{
    const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text.size()));
    return 1 + static_cast<std::size_t>(std::count(text.begin(), end, '\n'));
}

boost::json::value ParseJson(std::string_view json, std::string_view source)
{
    boost::json::stream_parser parser;
    boost::system::error_code error;
    const std::size_t used = parser.write(json.data(), json.size(), error);
    if (!error) {
        parser.finish(error);
    }
    if (error) {
        std::string where(source);
        where.append(":").append(std::to_string(LineAt(json, used)));
        throw HostConfigError(where + ": " + error.message());
    }
    return parser.release();
}

std::vector<std::string> ReadAddresses(const boost::json::value& value, std::string_view source,
                                       const std::string& where)
{
    const boost::json::array* list = value.if_array();
    if (list == nullptr || list->empty()) {
        Fail(source, where, "expected a list of addresses");
    }
    std::vector<std::string> addresses;
    addresses.reserve(list->size());
    for (const boost::json::value& address : *list) {
        const boost::json::string* text = address.if_string();
        if (text == nullptr) {
            Fail(source, where, "expected address texts");
        }
        if (text->empty()) {
            Fail(source, where, "an address is empty");
        }
        addresses.push_back(Text(*text));
    }
    return addresses;
}

DnsTable ReadDnsTable(const boost::json::value& value, std::string_view source)
{
    const boost::json::object* names = value.if_object();
    if (names == nullptr) {
        Fail(source, DnsMember, "expected an object of names");
    }
    DnsTable table;
    table.reserve(names->size());
    for (const auto& [name, addresses] : *names) {
        if (name.empty()) {
            Fail(source, DnsMember, "a name is empty");
        }
        const std::string where = std::string(DnsMember) + ": " + Text(name);
        table.push_back({Text(name), ReadAddresses(addresses, source, where)});
    }
    return table;
}

} // namespace

HostConfig ParseHostConfig(std::string_view json, std::string_view source)
{
    const boost::json::value root = ParseJson(json, source);
    const boost::json::object* tables = root.if_object();
    if (tables == nullptr) {
        Fail(source, {}, "expected an object of tables");
    }
    HostConfig config;
    for (const auto& [key, value] : *tables) {
        if (View(key) != DnsMember) {
            Fail(source, Text(key), "no such table");
        }
        config.dns = ReadDnsTable(value, source);
    }
    return config;
}

HostConfig LoadHostConfig(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream.is_open()) {
        Fail(file.string(), {}, "cannot be opened");
    }
    const std::string json{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        Fail(file.string(), {}, "cannot be read");
    }
    return ParseHostConfig(json, file.string());
}

} // namespace wz::host
