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
// blank run between media type and parameter, and a run of meta openings that no ">" closes.
constexpr std::int64_t ContentTypeBlankRun = 150;
constexpr std::int64_t MetaOpeningCount = 100'000;
constexpr std::int64_t ScanInputFactor = 10;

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

// "text/html", `blanks` blanks and "; x=y".
inline std::string ContentTypeWithBlanks(std::size_t blanks)
{
    std::string value = "text/html";
    value.append(blanks, ' ').append("; x=y");
    return value;
}

// `count` times "<meta ".
inline std::string MetaOpenings(std::size_t count)
{
    constexpr std::string_view Opening = "<meta ";
    std::string text;
    text.reserve(count * Opening.size());
    for (std::size_t index = 0; index < count; ++index) {
        text.append(Opening);
    }
    return text;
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
