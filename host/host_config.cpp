/*
 * Reads the host's JSON configuration and checks it strictly. LoadHostConfig takes a file whole,
 * and ParseHostConfig parses the text and hands each top-level member to the reader of its table.
 * The readers pass down the source's name and a growing `where` path, so that Fail can say which
 * entry is wrong. A wrong type, an unknown member or a missing required field throws, so a caller
 * gets a complete HostConfig or none. What depends on two tables is checked after all of them are
 * read.
 */
#include "host/host_config.h"

// The one place that compiles Boost.JSON, which the host uses header-only.
#include "host/ascii.h"
#include "host/url_host.h"
#include "host/utf8_text.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/platform/address_text.h"
#include "internal/platform/sid.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <boost/json/src.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::host {
namespace {

// Each name serves twice: ParseHostConfig picks the reader by it, and the reader starts the
// `where` of its error messages with it. Changing one changes both the file format and the
// messages.
constexpr std::string_view DnsMember = "dns";
constexpr std::string_view EnvironmentMember = "environment";
constexpr std::string_view ProcessesMember = "processes";
constexpr std::string_view SupportedProcessesMember = "supportedProcesses";
constexpr std::string_view CulturesMember = "cultures";
constexpr std::string_view CloudMember = "cloud";
constexpr std::string_view UrlDatabaseMember = "urlDatabase";
constexpr std::string_view PhishingUrlDatabaseMember = "phishingUrlDatabase";
constexpr std::string_view AntiMalwareMember = "antiMalware";
constexpr std::string_view AntiPhishingMember = "antiPhishing";
constexpr std::string_view SuspiciousDomainsMember = "suspiciousDomains";
constexpr std::string_view WebCategoriesMember = "webCategories";
constexpr std::string_view PageWordsMember = "pageWords";
constexpr std::string_view FinanceSitesMember = "financeSites";
constexpr std::string_view RefusedBlocksMember = "refusedBlocks";
constexpr std::string_view DntMember = "dnt";
constexpr std::string_view ProxyHostsMember = "proxyHosts";

// Borrows the characters of the JSON value, so the result may be compared or passed down while the
// parsed tree lives but not stored in a table.
std::string_view View(boost::json::string_view text)
{
    return {text.data(), text.size()};
}

// Makes the copy that the tables need, since the parsed tree is gone when ParseHostConfig returns.
std::string Text(boost::json::string_view text)
{
    return std::string(View(text));
}

// Builds "source: where: what", for example "host.json: dns: a name is empty"; an empty `where`
// leaves out its part together with its colon. As it never returns, readers may end with it
// instead of a return statement, as ReadNumber and ReadList do.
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

// Parses one JSON document and turns the parser's error code into a HostConfigError of the form
// "source:line: message". The returned value owns all of its strings.
boost::json::value ParseJson(std::string_view json, std::string_view source)
{
    boost::json::stream_parser parser;
    boost::system::error_code error;
    const std::size_t used = parser.write(json.data(), json.size(), error);
    // finish reports a text that stops too early, such as "{" alone or an empty file, which write
    // accepts because more could follow. It is called only after a good write, so that it does not
    // replace the first error.
    if (!error) {
        parser.finish(error);
    }
    if (error) {
        // `used` is how far the parser came, so the line is the one where it gave up. A text that
        // ends too early is reported at its last line.
        std::string where(source);
        where.append(":").append(std::to_string(LineAt(json, used)));
        throw HostConfigError(where + ": " + error.message());
    }
    return parser.release();
}

// Reads the addresses of one DNS name and keeps their order. A name must have at least one. Any
// text that is not empty passes: whether it is the form of an address is not checked here.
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

// Makes one table entry for each name, in the order of the file. The name becomes part of `where`,
// so an error in its addresses reads, for example, "dns: example.com: an address is empty".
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

// The parser has let only UTF-8 through: what can still fail is the memory.
std::u16string Utf16(boost::json::string_view text)
{
    oxa::string16_t converted;
    oxa::CheckResult(wz::helpers::ConvertUtf8ToUtf16(text.data(), text.data() + text.size(), converted));
    return std::u16string(converted.view());
}

// Returns a reference into `value`, not a copy. The readers loop over it directly, which works
// because the tree that ParseHostConfig holds outlives them. `what` is the message for a value of
// another type, worded by the caller.
const boost::json::object& ObjectOf(const boost::json::value& value, std::string_view source, std::string_view where,
                                    std::string_view what)
{
    const boost::json::object* object = value.if_object();
    if (object == nullptr) {
        Fail(source, where, what);
    }
    return *object;
}

// Reads a whole number that `Number` can hold, without ever narrowing it silently: for 16 bits
// 65535 passes and 65536 fails. A negative number fails for signed types as well, and so does one
// written with a fraction or an exponent, such as 1.0, which the parser stores as a double.
template <class Number>
Number ReadNumber(const boost::json::value& value, std::string_view source, const std::string& where)
{
    // The parser stores a number as signed where it fits and as unsigned above that, so both kinds
    // are tried; without the second, the upper half of the 64-bit range would be refused. The sign
    // is tested before the cast, since -1 would turn into the largest unsigned value.
    if (const auto* number = value.if_int64();
        number != nullptr && *number >= 0 &&
        static_cast<std::uint64_t>(*number) <= std::numeric_limits<Number>::max()) {
        return static_cast<Number>(*number);
    }
    if (const auto* number = value.if_uint64(); number != nullptr && *number <= std::numeric_limits<Number>::max()) {
        return static_cast<Number>(*number);
    }
    Fail(source, where, "expected a number from 0 to " + std::to_string(std::numeric_limits<Number>::max()));
}

// The reference points into `value`. An empty text passes; a reader that cannot use one checks for
// it itself, as ReadProcess does for the image.
const boost::json::string& ReadText(const boost::json::value& value, std::string_view source, const std::string& where)
{
    const boost::json::string* text = value.if_string();
    if (text == nullptr) {
        Fail(source, where, "expected a text");
    }
    return *text;
}

// Converts names and values to UTF-16. Only the name must not be empty: a variable may be set to
// an empty text.
EnvironmentTable ReadEnvironment(const boost::json::value& value, std::string_view source)
{
    EnvironmentTable table;
    for (const auto& [name, text] : ObjectOf(value, source, EnvironmentMember, "expected an object of variables")) {
        if (name.empty()) {
            Fail(source, EnvironmentMember, "a name is empty");
        }
        const std::string where = std::string(EnvironmentMember) + ": " + Text(name);
        table[Utf16(name)] = Utf16(ReadText(text, source, where));
    }
    return table;
}

// Reads one process. It needs an id, a uniqueId and an image, while parent, commandLine and sid
// may be left out and then keep the defaults of ProcessRecord. The required fields are checked
// after the loop, because members may come in any order.
ProcessRecord ReadProcess(const boost::json::object& fields, std::string_view source, const std::string& where)
{
    ProcessRecord process;
    // A flag of its own, because a uniqueId of 0 is accepted and so the value cannot show whether
    // the field was there.
    bool hasUniqueId = false;
    for (const auto& [field, value] : fields) {
        const std::string at = where + ": " + Text(field);
        if (View(field) == "id") {
            process.processId = ReadNumber<std::uint32_t>(value, source, at);
        } else if (View(field) == "uniqueId") {
            process.uniqueId = ReadNumber<std::uint64_t>(value, source, at);
            hasUniqueId = true;
        } else if (View(field) == "image") {
            process.imageFileName = Utf16(ReadText(value, source, at));
        } else if (View(field) == "parent") {
            process.parentProcessId = ReadNumber<std::uint32_t>(value, source, at);
        } else if (View(field) == "commandLine") {
            process.commandLine = Utf16(ReadText(value, source, at));
        } else if (View(field) == "sid") {
            // The SID is converted while reading, so the record holds its parsed form and a
            // misspelled one is reported with its place in the file.
            if (oxa::Failed(oxa::platform::StringToSid(Utf16(ReadText(value, source, at)), process.userSid))) {
                Fail(source, at, "expected the text form of a SID");
            }
        } else {
            Fail(source, at, "no such field");
        }
    }
    if (process.processId == 0) {
        Fail(source, where, "needs an id other than 0");
    }
    if (!hasUniqueId) {
        Fail(source, where, "needs a uniqueId");
    }
    if (process.imageFileName.empty()) {
        Fail(source, where, "needs an image");
    }
    return process;
}

// Reads the processes in order and keeps both of their numbers unique: two entries with the same
// id, or with the same uniqueId, are refused. An empty list is accepted.
ProcessTable ReadProcesses(const boost::json::value& value, std::string_view source)
{
    const boost::json::array* list = value.if_array();
    if (list == nullptr) {
        Fail(source, ProcessesMember, "expected a list of processes");
    }
    ProcessTable table;
    table.reserve(list->size());
    std::set<std::uint32_t> ids;
    std::set<std::uint64_t> uniqueIds;
    for (const boost::json::value& entry : *list) {
        // An entry of a list has no name, so its place counted from 1 stands for it. Each earlier
        // entry was added to the table, so the third one sees a size of 2 and is reported as
        // "processes: 3".
        const std::string where = std::string(ProcessesMember) + ": " + std::to_string(table.size() + 1);
        table.push_back(ReadProcess(ObjectOf(entry, source, where, "expected an object of fields"), source, where));
        // insert gives false in `second` when the number is already in the set, so one call both
        // looks it up and records it.
        if (!ids.insert(table.back().processId).second) {
            Fail(source, where, "the id " + std::to_string(table.back().processId) + " is taken");
        }
        if (!uniqueIds.insert(table.back().uniqueId).second) {
            Fail(source, where, "the uniqueId " + std::to_string(table.back().uniqueId) + " is taken");
        }
    }
    return table;
}

// Reads the cultures of one image. Only culture is required, and its flag lets 0 pass as a given
// value; the two locale texts are optional and are taken as written.
CultureRecord ReadCulture(const boost::json::object& fields, std::string_view source, const std::string& where)
{
    CultureRecord culture;
    bool hasCulture = false;
    for (const auto& [field, value] : fields) {
        const std::string at = where + ": " + Text(field);
        if (View(field) == "culture") {
            culture.culture = ReadNumber<std::uint32_t>(value, source, at);
            hasCulture = true;
        } else if (View(field) == "locale") {
            culture.locale = Text(ReadText(value, source, at));
        } else if (View(field) == "uiLocale") {
            culture.uiLocale = Text(ReadText(value, source, at));
        } else {
            Fail(source, at, "no such field");
        }
    }
    if (!hasCulture) {
        Fail(source, where, "needs a culture");
    }
    return culture;
}

// The image paths are kept here as the UTF-8 of the file, unlike those of the processes and
// supportedProcesses tables, which are converted to UTF-16.
CultureTable ReadCultures(const boost::json::value& value, std::string_view source)
{
    CultureTable table;
    for (const auto& [path, fields] : ObjectOf(value, source, CulturesMember, "expected an object of image paths")) {
        if (path.empty()) {
            Fail(source, CulturesMember, "an image path is empty");
        }
        const std::string where = std::string(CulturesMember) + ": " + Text(path);
        table[Text(path)] = ReadCulture(ObjectOf(fields, source, where, "expected an object of fields"), source, where);
    }
    return table;
}

// Reads the browser that a supported process is. The type must be given, though 0 is accepted; the
// four version parts are optional, and each must fit 16 bits.
app_ctrl::BrowserInfo ReadBrowser(const boost::json::object& fields, std::string_view source, const std::string& where)
{
    app_ctrl::BrowserInfo browser;
    bool hasType = false;
    for (const auto& [field, value] : fields) {
        const std::string at = where + ": " + Text(field);
        if (View(field) == "type") {
            browser.type = ReadNumber<std::uint32_t>(value, source, at);
            hasType = true;
        } else if (View(field) == "major") {
            browser.major = ReadNumber<std::uint16_t>(value, source, at);
        } else if (View(field) == "minor") {
            browser.minor = ReadNumber<std::uint16_t>(value, source, at);
        } else if (View(field) == "revision") {
            browser.revision = ReadNumber<std::uint16_t>(value, source, at);
        } else if (View(field) == "build") {
            browser.build = ReadNumber<std::uint16_t>(value, source, at);
        } else {
            Fail(source, at, "no such field");
        }
    }
    if (!hasType) {
        Fail(source, where, "needs a type");
    }
    return browser;
}

// Pairs an image with its browser. The image is converted in the same way as that of a process, so
// that CheckSupportedImages can compare the two directly. Whether a process has the image is left
// to that check, since the processes may not have been read yet.
SupportedProcessTable ReadSupportedProcesses(const boost::json::value& value, std::string_view source)
{
    SupportedProcessTable table;
    for (const auto& [image, fields] :
         ObjectOf(value, source, SupportedProcessesMember, "expected an object of image paths")) {
        if (image.empty()) {
            Fail(source, SupportedProcessesMember, "an image path is empty");
        }
        const std::string where = std::string(SupportedProcessesMember) + ": " + Text(image);
        table.push_back({Utf16(image),
                         ReadBrowser(ObjectOf(fields, source, where, "expected an object of fields"), source, where)});
    }
    return table;
}

// An entry for an image that no process has would only seem to support something.
void CheckSupportedImages(const HostConfig& config, std::string_view source)
{
    for (const SupportedProcessEntry& entry : config.supportedProcesses) {
        // The images must match exactly, letter case included: an entry for "C:\app.exe" does not
        // fit a process with "C:\App.exe".
        if (std::none_of(config.processes.begin(), config.processes.end(),
                         [&](const ProcessRecord& process) { return process.imageFileName == entry.image; })) {
            Fail(source, std::string(SupportedProcessesMember) + ": " + Utf8(entry.image), "no process has this image");
        }
    }
}

// Accepts only JSON's true and false; a number such as 1 or the text "true" is an error, not a
// flag.
bool ReadFlag(const boost::json::value& value, std::string_view source, const std::string& where)
{
    const bool* flag = value.if_bool();
    if (flag == nullptr) {
        Fail(source, where, "expected true or false");
    }
    return *flag;
}

// Reads plain category numbers from 0 to 65535. The list may be empty, and repeated numbers are
// kept. An error names the list, not the element.
std::vector<std::uint16_t> ReadCategories(const boost::json::value& value, std::string_view source,
                                          const std::string& where)
{
    const boost::json::array* list = value.if_array();
    if (list == nullptr) {
        Fail(source, where, "expected a list of categories");
    }
    std::vector<std::uint16_t> categories;
    categories.reserve(list->size());
    for (const boost::json::value& category : *list) {
        categories.push_back(ReadNumber<std::uint16_t>(category, source, where));
    }
    return categories;
}

// Reads what the cloud says of one host. The verdict must be given, and its flag tells an explicit
// 0 from a missing field; categories, phishing and malware are optional. The host comes by value
// so that the caller's copy can be moved into the entry.
UrlInfoEntry ReadCloudEntry(std::string host, const boost::json::object& fields, std::string_view source,
                            const std::string& where)
{
    UrlInfoEntry entry;
    entry.host = std::move(host);
    bool hasVerdict = false;
    for (const auto& [field, value] : fields) {
        const std::string at = where + ": " + Text(field);
        if (View(field) == "verdict") {
            entry.verdict = ReadNumber<std::uint8_t>(value, source, at);
            hasVerdict = true;
        } else if (View(field) == "categories") {
            entry.categories = ReadCategories(value, source, at);
        } else if (View(field) == "phishing") {
            entry.phishing = ReadFlag(value, source, at);
        } else if (View(field) == "malware") {
            entry.malware = ReadFlag(value, source, at);
        } else {
            Fail(source, at, "no such field");
        }
    }
    if (!hasVerdict) {
        Fail(source, where, "needs a verdict");
    }
    return entry;
}

// Reads the cloud's hosts in the order of the file. Each new host is compared with all entries
// before it, so the time grows with the square of their number.
UrlInfoTable ReadCloud(const boost::json::value& value, std::string_view source)
{
    const boost::json::object& hosts = ObjectOf(value, source, CloudMember, "expected an object of names");
    UrlInfoTable table;
    table.reserve(hosts.size());
    for (const auto& [host, fields] : hosts) {
        if (host.empty()) {
            Fail(source, CloudMember, "a name is empty");
        }
        const std::string where = std::string(CloudMember) + ": " + Text(host);
        // The service finds a host without regard to case, so two such entries would leave the
        // answer to chance.
        if (std::any_of(table.begin(), table.end(),
                        [&](const UrlInfoEntry& listed) { return EqualIgnoringAsciiCase(listed.host, View(host)); })) {
            Fail(source, where, "listed twice");
        }
        table.push_back(
            ReadCloudEntry(Text(host), ObjectOf(fields, source, where, "expected an object of fields"), source, where));
    }
    return table;
}

// The two words must be written in lower case: "White" is refused like any other text.
UrlList ReadList(const boost::json::value& value, std::string_view source, const std::string& where)
{
    const std::string_view list = View(ReadText(value, source, where));
    if (list == "white") {
        return UrlList::White;
    }
    if (list == "black") {
        return UrlList::Black;
    }
    Fail(source, where, "expected white or black");
}

// Reads one listed key. The list is required. recordId and stamp belong together: with neither,
// the entry has no detail; with both, it has; with one alone, it is refused.
UrlDatabaseEntry ReadDatabaseEntry(std::string key, const boost::json::object& fields, std::string_view source,
                                   const std::string& where)
{
    UrlDatabaseEntry entry;
    entry.key = std::move(key);
    bool hasList = false;
    bool hasRecordId = false;
    bool hasStamp = false;
    for (const auto& [field, value] : fields) {
        const std::string at = where + ": " + Text(field);
        if (View(field) == "list") {
            entry.list = ReadList(value, source, at);
            hasList = true;
        } else if (View(field) == "recordId") {
            entry.recordId = ReadNumber<std::uint64_t>(value, source, at);
            hasRecordId = true;
        } else if (View(field) == "stamp") {
            entry.stamp = ReadNumber<std::uint64_t>(value, source, at);
            hasStamp = true;
        } else {
            Fail(source, at, "no such field");
        }
    }
    if (!hasList) {
        Fail(source, where, "needs a list");
    }
    if (hasRecordId != hasStamp) {
        Fail(source, where, "needs both recordId and stamp");
    }
    // Past the check above both flags are equal, so either one tells whether the detail is there.
    entry.hasDetail = hasRecordId;
    return entry;
}

// A key of a table looked up by URL (url_host.h): a URL with a host, or a host name.
template <class Entry>
void CheckUrlKey(const std::vector<Entry>& table, std::string_view key, std::string_view source,
                 const std::string& where)
{
    // The kind of key decides the rules: a URL must have a host, while anything else must hold no
    // slash and must not repeat an earlier key in another case. The table must hold only the
    // entries before this one, so callers check a key before they add it.
    const bool url = NamesUrl(key);
    // Either would never match: the entry would only seem to list something.
    if (url && HostOfUrl(key).empty()) {
        Fail(source, where, "expected a URL with a host");
    }
    if (!url && key.find('/') != std::string_view::npos) {
        Fail(source, where, "expected a host name or a URL");
    }
    // A host is found without regard to case, so two such entries would leave the answer to
    // chance; two equal keys the parser has already made one.
    if (!url && std::any_of(table.begin(), table.end(),
                            [&](const Entry& listed) { return EqualIgnoringAsciiCase(listed.key, key); })) {
        Fail(source, where, "listed twice");
    }
}

// Reads urlDatabase and phishingUrlDatabase alike. `member` is the name of the table being read
// and serves only the error messages, so that they point to the right one.
UrlDatabaseTable ReadUrlDatabase(const boost::json::value& value, std::string_view source, std::string_view member)
{
    const boost::json::object& keys = ObjectOf(value, source, member, "expected an object of host names and URLs");
    UrlDatabaseTable table;
    table.reserve(keys.size());
    for (const auto& [key, fields] : keys) {
        if (key.empty()) {
            Fail(source, member, "a host name or URL is empty");
        }
        const std::string where = std::string(member) + ": " + Text(key);
        CheckUrlKey(table, View(key), source, where);
        table.push_back(ReadDatabaseEntry(Text(key), ObjectOf(fields, source, where, "expected an object of fields"),
                                          source, where));
    }
    return table;
}

// Reads the switches that are present. One that is missing keeps the default of AntiMalwareConfig,
// so an empty object is valid and changes nothing.
AntiMalwareConfig ReadAntiMalware(const boost::json::value& value, std::string_view source)
{
    const boost::json::object& fields = ObjectOf(value, source, AntiMalwareMember, "expected an object of settings");
    AntiMalwareConfig settings;
    for (const auto& [field, flag] : fields) {
        const std::string where = std::string(AntiMalwareMember) + ": " + Text(field);
        if (View(field) == "sendMalwareToPnx") {
            settings.sendMalwareToPnx = ReadFlag(flag, source, where);
        } else if (View(field) == "useAggregatedInfoAnalyzer") {
            settings.useAggregatedInfoAnalyzer = ReadFlag(flag, source, where);
        } else {
            Fail(source, where, "no such setting");
        }
    }
    return settings;
}

// Works like ReadAntiMalware: a missing switch keeps its default, and a misspelled name is an
// error instead of a setting without effect.
AntiPhishingConfig ReadAntiPhishing(const boost::json::value& value, std::string_view source)
{
    const boost::json::object& fields = ObjectOf(value, source, AntiPhishingMember, "expected an object of settings");
    AntiPhishingConfig settings;
    for (const auto& [field, flag] : fields) {
        const std::string where = std::string(AntiPhishingMember) + ": " + Text(field);
        if (View(field) == "useHeuristicAnalyzer") {
            settings.useHeuristicAnalyzer = ReadFlag(flag, source, where);
        } else if (View(field) == "acceptSilentHeuristicVerdicts") {
            settings.acceptSilentHeuristicVerdicts = ReadFlag(flag, source, where);
        } else if (View(field) == "sslFilterEnabled") {
            settings.sslFilterEnabled = ReadFlag(flag, source, where);
        } else {
            Fail(source, where, "no such setting");
        }
    }
    return settings;
}

// Reads a list of domain names for the suspicious domains and for both lists of refused blocks. A
// name must not be empty or hold a slash, which keeps out URLs written with "://". The list itself
// may be empty.
std::vector<std::string> ReadSuspectedDomains(const boost::json::value& value, std::string_view source,
                                              const std::string& where)
{
    const boost::json::array* list = value.if_array();
    if (list == nullptr) {
        Fail(source, where, "expected a list of domains");
    }
    std::vector<std::string> domains;
    domains.reserve(list->size());
    for (const boost::json::value& domain : *list) {
        std::string name = Text(ReadText(domain, source, where));
        if (name.empty() || name.find('/') != std::string::npos) {
            Fail(source, where, "expected domain names");
        }
        // The database finds a domain without regard to case: a second entry would list nothing.
        if (std::any_of(domains.begin(), domains.end(),
                        [&](const std::string& listed) { return EqualIgnoringAsciiCase(listed, name); })) {
            Fail(source, std::string(where).append(": ").append(name), "listed twice");
        }
        domains.push_back(std::move(name));
    }
    return domains;
}

// Reads the domains and their stamp. Either may be missing and then keeps its default; a stamp
// without domains is not an error.
SuspiciousDomainTable ReadSuspiciousDomains(const boost::json::value& value, std::string_view source)
{
    const boost::json::object& fields =
        ObjectOf(value, source, SuspiciousDomainsMember, "expected an object of domains and a stamp");
    SuspiciousDomainTable table;
    for (const auto& [field, member] : fields) {
        const std::string where = std::string(SuspiciousDomainsMember) + ": " + Text(field);
        if (View(field) == "domains") {
            table.domains = ReadSuspectedDomains(member, source, where);
        } else if (View(field) == "stamp") {
            table.stamp = ReadNumber<std::uint64_t>(member, source, where);
        } else {
            Fail(source, where, "no such field");
        }
    }
    return table;
}

// Reads one answer of the categorization engine. Category and reason must both be given, and each
// may be 0. The reason is stored in a signed byte, but ReadNumber takes no negative value, so its
// range is 0 to 127.
web_content_categorizer_engine::CategoryEntry ReadCategory(const boost::json::object& fields, std::string_view source,
                                                           const std::string& where)
{
    web_content_categorizer_engine::CategoryEntry entry;
    bool hasCategory = false;
    bool hasReason = false;
    for (const auto& [field, value] : fields) {
        const std::string at = where + ": " + Text(field);
        if (View(field) == "category") {
            entry.category = ReadNumber<std::uint32_t>(value, source, at);
            hasCategory = true;
        } else if (View(field) == "reason") {
            entry.reason = ReadNumber<std::int8_t>(value, source, at);
            hasReason = true;
        } else {
            Fail(source, at, "no such field");
        }
    }
    if (!hasCategory || !hasReason) {
        Fail(source, where, "needs a category and a reason");
    }
    return entry;
}

// Reads a list of category objects, where ReadCategories takes bare numbers. The list may be
// empty.
EngineCategories ReadEngineCategories(const boost::json::value& value, std::string_view source,
                                      const std::string& where)
{
    const boost::json::array* list = value.if_array();
    if (list == nullptr) {
        Fail(source, where, "expected a list of categories");
    }
    EngineCategories categories;
    categories.reserve(list->size());
    for (const boost::json::value& category : *list) {
        // The place counted from 1 joins the path, so an error in the second element reads, for
        // example, "webCategories: example.com: conclusive: 2: reason" and then the message.
        const std::string at = where + ": " + std::to_string(categories.size() + 1);
        categories.push_back(ReadCategory(ObjectOf(category, source, at, "expected an object of fields"), source, at));
    }
    return categories;
}

// The members of an entry that the categorization engine answers with; false for any other.
bool ReadCategoryList(std::string_view field, const boost::json::value& value, EngineCategories& conclusive,
                      EngineCategories& possible, std::string_view source, const std::string& at)
{
    if (field == "conclusive") {
        conclusive = ReadEngineCategories(value, source, at);
        return true;
    }
    if (field == "possible") {
        possible = ReadEngineCategories(value, source, at);
        return true;
    }
    // Neither list was touched. The caller decides what the field means, so that it can have
    // fields of its own beside these two and report an unknown one in its own words.
    return false;
}

// Reads what the engine answers for each host name or URL. The keys follow the rules of
// CheckUrlKey, like those of the URL databases. All fields are optional, so an entry may be an
// empty object.
WebCategoryTable ReadWebCategories(const boost::json::value& value, std::string_view source)
{
    const boost::json::object& keys =
        ObjectOf(value, source, WebCategoriesMember, "expected an object of host names and URLs");
    WebCategoryTable table;
    table.reserve(keys.size());
    for (const auto& [key, fields] : keys) {
        if (key.empty()) {
            Fail(source, WebCategoriesMember, "a host name or URL is empty");
        }
        const std::string where = std::string(WebCategoriesMember) + ": " + Text(key);
        // Must come before the push_back below: an entry already in the table would be found as
        // its own repeat.
        CheckUrlKey(table, View(key), source, where);
        WebCategoryEntry entry;
        entry.key = Text(key);
        for (const auto& [field, member] : ObjectOf(fields, source, where, "expected an object of fields")) {
            const std::string at = where + ": " + Text(field);
            if (View(field) == "whitelisted") {
                entry.whitelisted = ReadFlag(member, source, at);
            } else if (!ReadCategoryList(View(field), member, entry.conclusive, entry.possible, source, at)) {
                Fail(source, at, "no such field");
            }
        }
        table.push_back(std::move(entry));
    }
    return table;
}

// Reads what the engine answers for words in a page. A word may hold any characters, slashes and
// blanks included, as long as it is not empty. Unlike a web category entry, it has no whitelisted
// field, which is refused here.
PageWordTable ReadPageWords(const boost::json::value& value, std::string_view source)
{
    PageWordTable table;
    for (const auto& [word, fields] : ObjectOf(value, source, PageWordsMember, "expected an object of words")) {
        if (word.empty()) {
            Fail(source, PageWordsMember, "a word is empty");
        }
        const std::string where = std::string(PageWordsMember) + ": " + Text(word);
        // Words are found without regard to case: a second one would find nothing new.
        if (std::any_of(table.begin(), table.end(),
                        [&](const PageWordEntry& listed) { return EqualIgnoringAsciiCase(listed.word, View(word)); })) {
            Fail(source, where, "listed twice");
        }
        PageWordEntry entry;
        entry.word = Text(word);
        for (const auto& [field, member] : ObjectOf(fields, source, where, "expected an object of fields")) {
            const std::string at = where + ": " + Text(field);
            if (!ReadCategoryList(View(field), member, entry.conclusive, entry.possible, source, at)) {
                Fail(source, at, "no such field");
            }
        }
        table.push_back(std::move(entry));
    }
    return table;
}

// Reads one finance site. The kind is the only field it cannot do without; organization and domain
// are optional texts and are not checked further.
FinanceSiteEntry ReadFinanceSite(std::string host, const boost::json::object& fields, std::string_view source,
                                 const std::string& where)
{
    FinanceSiteEntry site;
    site.host = std::move(host);
    for (const auto& [field, value] : fields) {
        const std::string at = where + ": " + Text(field);
        if (View(field) == "kind") {
            site.kind = ReadNumber<std::uint32_t>(value, source, at);
        } else if (View(field) == "organization") {
            site.organization = Text(ReadText(value, source, at));
        } else if (View(field) == "domain") {
            site.domain = Text(ReadText(value, source, at));
        } else {
            Fail(source, at, "no such field");
        }
    }
    // Kind 0 is the answer for a site that the table lacks.
    if (site.kind == 0) {
        Fail(source, where, "needs a kind other than 0");
    }
    return site;
}

// Reads the finance sites in the order of the file. The keys are bare host names: the test for a
// slash turns away a URL or a path, which CheckUrlKey would let a URL database have.
FinanceSiteTable ReadFinanceSites(const boost::json::value& value, std::string_view source)
{
    FinanceSiteTable table;
    for (const auto& [host, fields] : ObjectOf(value, source, FinanceSitesMember, "expected an object of names")) {
        if (host.empty()) {
            Fail(source, FinanceSitesMember, "a name is empty");
        }
        const std::string where = std::string(FinanceSitesMember) + ": " + Text(host);
        if (View(host).find('/') != std::string_view::npos) {
            Fail(source, where, "expected a host name");
        }
        // The engine finds a host without regard to case.
        if (std::any_of(table.begin(), table.end(), [&](const FinanceSiteEntry& listed) {
                return EqualIgnoringAsciiCase(listed.host, View(host));
            })) {
            Fail(source, where, "listed twice");
        }
        table.push_back(ReadFinanceSite(Text(host), ObjectOf(fields, source, where, "expected an object of fields"),
                                        source, where));
    }
    return table;
}

// Reads the hosts whose blocks are refused, one list for each feature. The rules are those of
// ReadSuspectedDomains, applied to each list by itself, so the same host may stand in both. A
// feature that is left out keeps its default.
RefusedBlocks ReadRefusedBlocks(const boost::json::value& value, std::string_view source)
{
    RefusedBlocks refused;
    for (const auto& [feature, hosts] :
         ObjectOf(value, source, RefusedBlocksMember, "expected an object of features")) {
        const std::string where = std::string(RefusedBlocksMember) + ": " + Text(feature);
        if (View(feature) == "harmful") {
            refused.harmful = ReadSuspectedDomains(hosts, source, where);
        } else if (View(feature) == "adware") {
            refused.adware = ReadSuspectedDomains(hosts, source, where);
        } else {
            Fail(source, where, "no such feature");
        }
    }
    return refused;
}

// A host name of a table of `where`, listed once whatever the ASCII case.
template <class Entry>
void CheckHostKey(const std::vector<Entry>& table, boost::json::string_view host, std::string_view source,
                  const std::string& where)
{
    // The empty name is reported at `where`, the table, since there is no name to add to the path;
    // the other errors name the host. Call this before the host's entry is added, or the entry
    // would count as a repeat of itself.
    if (host.empty()) {
        Fail(source, where, "a name is empty");
    }
    const std::string at = where + ": " + Text(host);
    if (View(host).find('/') != std::string_view::npos) {
        Fail(source, at, "expected a host name");
    }
    if (std::any_of(table.begin(), table.end(),
                    [&](const Entry& listed) { return EqualIgnoringAsciiCase(listed.host, View(host)); })) {
        Fail(source, at, "listed twice");
    }
}

// Reads one tracking service. Name, id and category are required; atResponse is optional. Only the
// presence of name and id is checked, so an empty name and an id of 0 pass.
TrackingServiceEntry ReadTrackingService(std::string host, const boost::json::object& fields, std::string_view source,
                                         const std::string& where)
{
    constexpr std::uint32_t FirstCategory = 1;
    constexpr std::uint32_t LastCategory = 4;
    TrackingServiceEntry service;
    service.host = std::move(host);
    bool named = false;
    bool numbered = false;
    // Starts outside the range from 1 to 4, so a missing category fails the same check as a wrong
    // one and needs no flag.
    std::uint32_t category = 0;
    for (const auto& [field, value] : fields) {
        const std::string at = where + ": " + Text(field);
        if (View(field) == "name") {
            service.name = Text(ReadText(value, source, at));
            named = true;
        } else if (View(field) == "id") {
            service.id = ReadNumber<std::uint32_t>(value, source, at);
            numbered = true;
        } else if (View(field) == "category") {
            category = ReadNumber<std::uint32_t>(value, source, at);
        } else if (View(field) == "atResponse") {
            service.atResponse = ReadFlag(value, source, at);
        } else {
            Fail(source, at, "no such field");
        }
    }
    if (!named || !numbered) {
        Fail(source, where, "needs a name and an ID");
    }
    if (category < FirstCategory || category > LastCategory) {
        Fail(source, where, "needs a category from 1 to 4");
    }
    // The range was checked above, so the cast gets only 1 to 4.
    service.category = static_cast<wz::dnt_engine::TrackingServiceCategory>(category);
    return service;
}

// Reads the processing mode and two tables keyed by host name. Each part may be missing and then
// keeps its default. The mode can be any 32-bit number: its meaning is not checked here.
DntConfig ReadDnt(const boost::json::value& value, std::string_view source)
{
    DntConfig dnt;
    for (const auto& [member, table] : ObjectOf(value, source, DntMember, "expected an object of settings")) {
        const std::string where = std::string(DntMember) + ": " + Text(member);
        if (View(member) == "processingMode") {
            dnt.processingMode = ReadNumber<std::uint32_t>(table, source, where);
        } else if (View(member) == "trackingServices") {
            for (const auto& [host, fields] : ObjectOf(table, source, where, "expected an object of names")) {
                // The two tables are checked apart from each other, so a host may be listed as a
                // tracking service and have a site kind too.
                CheckHostKey(dnt.trackingServices, host, source, where);
                const std::string at = where + ": " + Text(host);
                dnt.trackingServices.push_back(ReadTrackingService(
                    Text(host), ObjectOf(fields, source, at, "expected an object of fields"), source, at));
            }
        } else if (View(member) == "siteKinds") {
            for (const auto& [host, kind] : ObjectOf(table, source, where, "expected an object of names")) {
                CheckHostKey(dnt.siteKinds, host, source, where);
                const std::string at = where + ": " + Text(host);
                // A site kind is a bare number, not an object of fields like a tracking service.
                const auto number = ReadNumber<std::uint32_t>(kind, source, at);
                // Kind 0 is the answer for a site that the table lacks.
                if (number == OrdinarySiteKind) {
                    Fail(source, at, "needs a kind other than 0");
                }
                dnt.siteKinds.push_back({Text(host), number});
            }
        } else {
            Fail(source, where, "no such setting");
        }
    }
    return dnt;
}

// The port of `text`, from 1 to 65535; none for any other text.
std::optional<std::uint16_t> PortOfText(std::string_view text)
{
    constexpr std::size_t MostDigits = 5;
    // Five digits are enough for 65535 and make at most 99999, so the sum below cannot overflow 32
    // bits. Leading zeros count as digits: "00080" is port 80, while "000080" is refused. Signs
    // and blanks are refused too.
    if (text.empty() || text.size() > MostDigits ||
        !std::all_of(text.begin(), text.end(), [](char digit) { return digit >= '0' && digit <= '9'; })) {
        return std::nullopt;
    }
    std::uint32_t port = 0;
    for (const char digit : text) {
        port = port * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    // Five digits still reach past the range, so 65536 gets here and is refused, as is 0.
    if (port == 0 || port > std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

// "127.0.0.1", "127.0.0.1:8080", "::1", "[::1]" or "[::1]:8080".
ProxyHost ReadProxyHost(std::string name, const boost::json::value& value, std::string_view source,
                        const std::string& where)
{
    const std::string_view text = View(ReadText(value, source, where));
    std::string_view address = text;
    std::optional<std::string_view> port;
    auto family = oxa::platform::AddressFamily::IPv4;
    // The brackets set the port of an IPv6 address apart from its own colons. For "[::1]:8080"
    // `close` is 4, the address is the 3 characters "::1" and the rest ":8080" gives the port. A
    // missing bracket, or anything but a colon after it, is an error.
    if (text.starts_with('[')) {
        family = oxa::platform::AddressFamily::IPv6;
        const std::size_t close = text.find(']');
        const std::string_view rest = close == std::string_view::npos ? text : text.substr(close + 1);
        if (close == std::string_view::npos || (!rest.empty() && rest.front() != ':')) {
            Fail(source, where, "expected an IPv4 or IPv6 address");
        }
        address = text.substr(1, close - 1);
        if (!rest.empty()) {
            port = rest.substr(1);
        }
    } else if (std::count(text.begin(), text.end(), ':') == 1) {
        const std::size_t colon = text.find(':');
        address = text.substr(0, colon);
        port = text.substr(colon + 1);
    } else if (text.find(':') != std::string_view::npos) {
        family = oxa::platform::AddressFamily::IPv6;
    }
    oxa::platform::SocketAddress parsed;
    // The parse serves only as a check: `parsed` is dropped, and the table keeps the address as
    // text, without brackets. The copy into a string gives the parser the terminating null that a
    // view lacks. Empty brackets "[]" fail here as an empty address.
    if (address.empty() || !oxa::platform::ParseAddressText(std::string(address).c_str(), family, parsed)) {
        Fail(source, where, "expected an IPv4 or IPv6 address");
    }
    // Port 0 stands for no port in the text. It cannot be confused with a given one, since
    // PortOfText accepts no 0.
    ProxyHost host{std::move(name), std::string(address), 0};
    if (port) {
        const std::optional<std::uint16_t> number = PortOfText(*port);
        if (!number) {
            Fail(source, where, "expected a port from 1 to 65535");
        }
        host.port = *number;
    }
    return host;
}

// Reads the addresses that the proxy uses for host names. Each name has one address, written as a
// text, and must be a bare host name without a slash.
ProxyHostTable ReadProxyHosts(const boost::json::value& value, std::string_view source)
{
    ProxyHostTable table;
    for (const auto& [name, address] : ObjectOf(value, source, ProxyHostsMember, "expected an object of names")) {
        if (name.empty()) {
            Fail(source, ProxyHostsMember, "a name is empty");
        }
        const std::string where = std::string(ProxyHostsMember) + ": " + Text(name);
        if (View(name).find('/') != std::string_view::npos) {
            Fail(source, where, "expected a host name");
        }
        // The proxy finds a name without regard to case: a second entry would never be used.
        if (std::any_of(table.begin(), table.end(),
                        [&](const ProxyHost& listed) { return EqualIgnoringAsciiCase(listed.name, View(name)); })) {
            Fail(source, where, "listed twice");
        }
        table.push_back(ReadProxyHost(Text(name), address, source, where));
    }
    return table;
}

} // namespace

// Parses and checks a whole configuration text. `source` is used only to name the text in errors.
// Each table is optional and keeps its default when it is missing, so "{}" is a valid
// configuration, while an unknown table is an error.
HostConfig ParseHostConfig(std::string_view json, std::string_view source)
{
    // The readers work on references and views into this value, so it must live until the last
    // table is read.
    const boost::json::value root = ParseJson(json, source);
    const boost::json::object* tables = root.if_object();
    if (tables == nullptr) {
        Fail(source, {}, "expected an object of tables");
    }
    HostConfig config;
    for (const auto& [key, value] : *tables) {
        if (View(key) == DnsMember) {
            config.dns = ReadDnsTable(value, source);
        } else if (View(key) == EnvironmentMember) {
            config.environment = ReadEnvironment(value, source);
        } else if (View(key) == ProcessesMember) {
            config.processes = ReadProcesses(value, source);
        } else if (View(key) == SupportedProcessesMember) {
            config.supportedProcesses = ReadSupportedProcesses(value, source);
        } else if (View(key) == CulturesMember) {
            config.cultures = ReadCultures(value, source);
        } else if (View(key) == CloudMember) {
            config.cloud = ReadCloud(value, source);
        } else if (View(key) == UrlDatabaseMember) {
            config.urlDatabase = ReadUrlDatabase(value, source, UrlDatabaseMember);
        } else if (View(key) == PhishingUrlDatabaseMember) {
            config.phishingUrlDatabase = ReadUrlDatabase(value, source, PhishingUrlDatabaseMember);
        } else if (View(key) == AntiMalwareMember) {
            config.antiMalware = ReadAntiMalware(value, source);
        } else if (View(key) == AntiPhishingMember) {
            config.antiPhishing = ReadAntiPhishing(value, source);
        } else if (View(key) == SuspiciousDomainsMember) {
            config.suspiciousDomains = ReadSuspiciousDomains(value, source);
        } else if (View(key) == WebCategoriesMember) {
            config.webCategories = ReadWebCategories(value, source);
        } else if (View(key) == PageWordsMember) {
            config.pageWords = ReadPageWords(value, source);
        } else if (View(key) == FinanceSitesMember) {
            config.financeSites = ReadFinanceSites(value, source);
        } else if (View(key) == RefusedBlocksMember) {
            config.refusedBlocks = ReadRefusedBlocks(value, source);
        } else if (View(key) == DntMember) {
            config.dnt = ReadDnt(value, source);
        } else if (View(key) == ProxyHostsMember) {
            config.proxyHosts = ReadProxyHosts(value, source);
        } else {
            Fail(source, Text(key), "no such table");
        }
    }
    // Waits for the end because the tables may come in any order: supportedProcesses may stand
    // before the processes that it refers to.
    CheckSupportedImages(config, source);
    return config;
}

// Reads a configuration file and passes its text on with its path as the source, so parse errors
// name the file and the line.
HostConfig LoadHostConfig(const std::filesystem::path& file)
{
    // Binary mode gives the parser the file's bytes as they are, without any conversion of line
    // ends.
    std::ifstream stream(file, std::ios::binary);
    if (!stream.is_open()) {
        Fail(Utf8Path(file), {}, "cannot be opened");
    }
    const std::string json{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        Fail(Utf8Path(file), {}, "cannot be read");
    }
    return ParseHostConfig(json, Utf8Path(file));
}

} // namespace wz::host
