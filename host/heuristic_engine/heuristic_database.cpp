/*
 * Turns the text of a phrase database into an immutable object and searches other texts for its
 * phrases. Parse cuts the text into lines and fields, checks each record and throws at the first
 * malformed one, so a database is taken whole or not at all. PhraseFinder then goes through a text
 * piece by piece and relies on the longest phrase length that Parse recorded. HostOfUrl cuts out
 * the host that Trusts compares.
 */
#include "host/heuristic_engine/heuristic_database.h"

#include "internal/oxa/exception.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <source_location>
#include <string>
#include <system_error>

namespace wz::host::heuristic_engine {

namespace {

constexpr char FieldSeparator = '\t';
constexpr char CommentMark = '#';
constexpr std::string_view PhraseRecord = "phrase";
constexpr std::string_view TrustedRecord = "trusted";
constexpr std::string_view SilentFlag = "silent";
// The counts include the record's name in the first field: "phrase" and its five values make 6,
// and "silent" makes 7.
constexpr std::size_t PhraseFields = 6;
constexpr std::size_t SilentPhraseFields = 7;
constexpr std::size_t TrustedFields = 2;
constexpr int HexBase = 16;
constexpr std::size_t HexDigits = 2;

[[noreturn]] void Malformed(std::size_t line, std::string_view what,
                            std::source_location where = std::source_location::current())
{
    // The text is widened byte by byte into UTF-16, which is right for ASCII alone, so `what` must
    // stay ASCII.
    const std::string text = "line " + std::to_string(line) + ": " + std::string(what);
    throw oxa::ResultCodeException(oxa::SourceLocation::From(where), oxa::result::BasesCorrupted,
                                   oxa::string16_t(text.begin(), text.end()));
}

// Gives one field more than there are TABs: two TABs in a row yield an empty field between them,
// and fields[0] exists even for an empty line. The views point into `line` and live no longer than
// its text.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(FieldSeparator, start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return fields;
        }
        start = end + 1;
    }
}

// The bytes that an escaped phrase text stands for, or nothing when an escape is broken.
std::optional<std::string> Unescape(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            bytes.push_back(text[at]);
            continue;
        }
        if (++at == text.size()) {
            return std::nullopt;
        }
        switch (text[at]) {
        case 't':
            bytes.push_back('\t');
            break;
        case '\\':
            bytes.push_back('\\');
            break;
        case 'x': {
            // Both digits must be there before from_chars may look at them. In "\x41" `at` stands
            // on the x; the value 0x41 gives "A", and `at` moves on by 2 to the last digit, from
            // which the loop steps on.
            if (text.size() - at - 1 < HexDigits) {
                return std::nullopt;
            }
            unsigned value = 0;
            const char* digits = text.data() + at + 1;
            const auto [end, error] = std::from_chars(digits, digits + HexDigits, value, HexBase);
            if (error != std::errc{} || end != digits + HexDigits) {
                return std::nullopt;
            }
            bytes.push_back(static_cast<char>(value));
            at += HexDigits;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return bytes;
}

template <class Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole field must be the number: "12x" leaves `end` short of the field's end, and a blank
    // or a plus sign in front fails at once.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

char LowerAscii(char character) noexcept
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char character) { return LowerAscii(character); });
    return lower;
}

Phrase ParsePhrase(const std::vector<std::string_view>& fields, std::size_t line)
{
    if (fields.size() != PhraseFields && fields.size() != SilentPhraseFields) {
        Malformed(line, "a phrase has text, target, weight, confidence, stamp and may be silent");
    }
    Phrase phrase;
    auto text = Unescape(fields[1]);
    if (!text || text->empty()) {
        Malformed(line, "the phrase's text is empty or holds a broken escape");
    }
    phrase.text = std::move(*text);
    phrase.target = fields[2];
    const auto weight = ParseNumber<double>(fields[3]);
    // from_chars also reads "inf" and "nan", so they are refused here.
    if (!weight || !std::isfinite(*weight)) {
        Malformed(line, "the weight is no number");
    }
    phrase.weight = *weight;
    // Read into a wider type first, so that 256 arrives as 256 and the range check can refuse it.
    const auto confidence = ParseNumber<unsigned>(fields[4]);
    if (!confidence || *confidence > std::numeric_limits<std::uint8_t>::max()) {
        Malformed(line, "the confidence is no number from 0 to 255");
    }
    phrase.confidence = static_cast<std::uint8_t>(*confidence);
    const auto stamp = ParseNumber<std::uint64_t>(fields[5]);
    if (!stamp) {
        Malformed(line, "the stamp is no number");
    }
    phrase.stamp = *stamp;
    if (fields.size() == SilentPhraseFields) {
        if (fields[6] != SilentFlag) {
            Malformed(line, "a phrase's last field is \"silent\" or nothing");
        }
        phrase.silent = true;
    }
    return phrase;
}

} // namespace

std::shared_ptr<const HeuristicDatabase> HeuristicDatabase::Parse(std::string_view text)
{
    auto database = std::make_shared<HeuristicDatabase>();
    std::size_t number = 0;
    while (!text.empty()) {
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the line in the file.
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == CommentMark) {
            continue;
        }
        const auto fields = SplitFields(line);
        if (fields[0] == PhraseRecord) {
            database->m_phrases.push_back(ParsePhrase(fields, number));
            // PhraseFinder sizes its tail by this length; a value too small would lose phrases cut
            // between pieces. It counts the bytes after unescaping, the form that is searched for.
            database->m_longestPhrase = std::max(database->m_longestPhrase, database->m_phrases.back().text.size());
        } else if (fields[0] == TrustedRecord) {
            if (fields.size() != TrustedFields || fields[1].empty()) {
                Malformed(number, "a trusted record names one host");
            }
            database->m_trustedHosts.push_back(LowerAscii(fields[1]));
        } else {
            Malformed(number, "a record is a phrase or a trusted host");
        }
    }
    return database;
}

bool HeuristicDatabase::Trusts(std::string_view host) const noexcept
{
    return std::any_of(m_trustedHosts.begin(), m_trustedHosts.end(), [host](const std::string& trusted) {
        // Hosts of different length are unequal at once. Parse has lower-cased the listed host, so
        // only the other side is folded here.
        return std::equal(trusted.begin(), trusted.end(), host.begin(), host.end(),
                          [](char left, char right) { return left == LowerAscii(right); });
    });
}

void PhraseFinder::Append(std::string_view piece)
{
    const std::size_t longest = m_database->LongestPhrase();
    if (m_found != nullptr || longest == 0 || piece.empty()) {
        return;
    }
    const auto& phrases = m_database->Phrases();
    const auto findIn = [&phrases](std::string_view text) -> const Phrase* {
        const auto found = std::find_if(phrases.begin(), phrases.end(), [text](const Phrase& phrase) {
            return text.find(phrase.text) != std::string_view::npos;
        });
        return found != phrases.end() ? &*found : nullptr;
    };

    // The tail held no phrase, so whatever the join holds crosses it.
    const std::size_t keep = longest - 1;
    if (!m_tail.empty()) {
        // With "login" as the longest phrase, `keep` is 4: the piece "xxlo" becomes the tail, and
        // the next piece "gin!" makes the join "xxlogin!", which holds the phrase.
        const std::string join = m_tail + std::string(piece.substr(0, keep));
        m_found = findIn(join);
    }
    if (m_found == nullptr) {
        m_found = findIn(piece);
    }
    if (piece.size() >= keep) {
        m_tail.assign(piece.substr(piece.size() - keep));
    } else {
        // A short piece adds to the tail instead of replacing it, so a phrase spread over many
        // small pieces is still found.
        m_tail.append(piece);
        m_tail.erase(0, m_tail.size() > keep ? m_tail.size() - keep : 0);
    }
}

std::string_view HostOfUrl(std::string_view url) noexcept
{
    constexpr std::string_view SchemeEnd = "://";
    if (const std::size_t scheme = url.find(SchemeEnd); scheme != std::string_view::npos) {
        url.remove_prefix(scheme + SchemeEnd.size());
    }
    url = url.substr(0, url.find_first_of("/?#"));
    // The user part goes before the port is cut, since it may hold a colon itself:
    // "user:pw@host:80" gives "host".
    if (const std::size_t user = url.rfind('@'); user != std::string_view::npos) {
        url.remove_prefix(user + 1);
    }
    // An IPv6 host holds colons, so it ends at its bracket, which stays in the result: "[::1]:80"
    // gives "[::1]".
    if (!url.empty() && url.front() == '[') {
        return url.substr(0, url.find(']') == std::string_view::npos ? url.size() : url.find(']') + 1);
    }
    return url.substr(0, url.find(':'));
}

} // namespace wz::host::heuristic_engine
