// The inputs and operations that wz_bench times and wz_instructions counts, written once so that
// both measure the same work.
#pragma once

#include "oxa/string.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wz::bench {

constexpr std::int64_t UrlBaseLength = 128;
constexpr std::int64_t AppendBaseCount = 1024;
constexpr std::string_view AppendPiece = "abcdefgh";
constexpr std::int64_t RunBaseLength = 64;
// Five stars that a run of 'a' keeps satisfying up to the 'b' it lacks: the worst case of a
// backtracking matcher that remembered every star.
constexpr std::u16string_view StarredMask = u"*a*a*a*a*b";
// The Content-Type value and the page on which a backtracking regular expression gave up: a
// space run between media type and parameter, and a run of meta openings that no ">" closes.
constexpr std::int64_t ContentTypeBlankRun = 150;
constexpr std::int64_t MetaOpeningCount = 100'000;
// Pages whose tags close, so that the scan reads what is in them: one tag of that many keys
// "charset=", each of whose names would run over the later keys up to the ">", on which a scan
// that went back over a tag's contents would take quadratic time; and that many tags "<meta a>".
constexpr std::int64_t MetaKeyCount = 100'000;
constexpr std::int64_t MetaTagCount = 100'000;
// Each scan input is measured at its size and at this many times it.
constexpr std::int64_t ScanInputFactor = 10;

// The pages that anti-phishing hands to the heuristic engine whole: 64 KiB and 16 times that, sent
// in pieces of 16 KiB.
constexpr std::size_t EnginePageSmall = std::size_t{64} * 1024;
constexpr std::size_t EnginePageLarge = std::size_t{1024} * 1024;
constexpr std::size_t EnginePageChunk = std::size_t{16} * 1024;

constexpr std::int64_t Scaled(std::int64_t size)
{
    return ScanInputFactor * size;
}

// A URL with every part, its path and query grown to about `length` characters.
inline std::string UrlOfLength(std::size_t length)
{
    std::string url = "http://user:pw@www.example.org:8080/";
    const std::string query = "?q=1";
    const std::string fragment = "#top";
    while (url.size() + query.size() + fragment.size() < length) {
        url += "segment/";
    }
    return url + query + fragment;
}

// `length` characters 'a'.
inline std::u16string RunOfA(std::size_t length)
{
    return std::u16string(length, u'a');
}

// "text/html", `blanks` spaces and "; x=y".
inline std::string ContentTypeWithBlanks(std::size_t blanks)
{
    std::string value = "text/html";
    value.append(blanks, ' ').append("; x=y");
    return value;
}

// `prefix`, `count` times `piece`, then `suffix`.
inline std::string Repeated(std::string_view prefix, std::string_view piece, std::size_t count, std::string_view suffix)
{
    std::string text;
    text.reserve(prefix.size() + count * piece.size() + suffix.size());
    text.append(prefix);
    for (std::size_t index = 0; index < count; ++index) {
        text.append(piece);
    }
    text.append(suffix);
    return text;
}

// `count` times "<meta ".
inline std::string MetaOpenings(std::size_t count)
{
    return Repeated({}, "<meta ", count, {});
}

// "<meta ", `count` times "charset=" and ">"; the scan's answer is "charset=".
inline std::string MetaTagOfKeys(std::size_t count)
{
    return Repeated("<meta ", "charset=", count, ">");
}

// `count` times "<meta a>"; no charset.
inline std::string ClosedMetaTags(std::size_t count)
{
    return Repeated({}, "<meta a>", count, {});
}

// A text of the stand-in host's sample engine database (host/data/storage/heuristic/): a page that
// holds it is phishing.
constexpr std::string_view EnginePhishingText = "wz-heuristic-phishing-text";

// The bytes of the engine page's frame, its least size.
constexpr std::size_t EnginePageFrame = 26;

// A page of exactly `bytes` (at least EnginePageFrame) that holds no text of the heuristic
// engine's database: paragraphs in a page frame, the last one cut to fit.
inline std::string EnginePage(std::size_t bytes)
{
    constexpr std::string_view Head = "<html><body>";
    constexpr std::string_view Tail = "</body></html>";
    constexpr std::string_view Paragraph = "<p>An example paragraph of an ordinary page.</p>\n";
    std::string page(Head);
    while (page.size() + Tail.size() < bytes) {
        page.append(Paragraph.substr(0, bytes - Tail.size() - page.size()));
    }
    return page.append(Tail);
}

// `count` appends of AppendPiece to an empty framework string that takes its memory from `memory`.
inline oxa::string8_t Appended(std::int64_t count, const oxa::Allocator<char>& memory)
{
    oxa::string8_t text(nullptr, 0, memory);
    for (std::int64_t index = 0; index < count; ++index) {
        text.append(AppendPiece.data(), AppendPiece.size());
    }
    return text;
}

} // namespace wz::bench
