#include "facade_desktop/common/response_provider/frame/page_text.h"

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <utility>

namespace wz::response_provider {
namespace {

constexpr std::size_t DigestLength = 40;
constexpr std::string_view DigestCutMark = "<...>";

constexpr unsigned char ContinuationMask = 0xC0;
constexpr unsigned char ContinuationTag = 0x80;
// A UTF-8 lead byte says how long its character is by its high bits (those under the mask);
// anything else counts as one byte.
constexpr unsigned char TwoByteLeadMask = 0xE0;
constexpr unsigned char TwoByteLeadTag = 0xC0;
constexpr unsigned char ThreeByteLeadMask = 0xF0;
constexpr unsigned char ThreeByteLeadTag = 0xE0;
constexpr unsigned char FourByteLeadMask = 0xF8;
constexpr unsigned char FourByteLeadTag = 0xF0;
constexpr std::size_t LongestCharacter = 4;

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & ContinuationMask) == ContinuationTag;
}

std::size_t CharacterLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    if ((byte & TwoByteLeadMask) == TwoByteLeadTag) {
        return 2;
    }
    if ((byte & ThreeByteLeadMask) == ThreeByteLeadTag) {
        return 3;
    }
    if ((byte & FourByteLeadMask) == FourByteLeadTag) {
        return LongestCharacter;
    }
    return 1;
}

// Where a cut at `cut` has to go so that it splits no character: the start of the character that
// spans it, or `cut` itself.
std::size_t CharacterBoundary(std::string_view text, std::size_t cut)
{
    if (cut >= text.size() || !IsContinuation(text[cut])) {
        return cut;
    }
    std::size_t start = cut;
    while (start > 0 && cut - start < LongestCharacter - 1 && IsContinuation(text[start])) {
        --start;
    }
    if (IsContinuation(text[start]) || start + CharacterLength(text[start]) <= cut) {
        return cut;
    }
    return start;
}

// A framework string holds at most 2^32 - 1 bytes.
oxa::string8_t ToFrameworkString(const std::string& text)
{
    if (text.size() > std::numeric_limits<oxa::string8_t::size_type>::max()) {
        throw std::length_error("page text too long for a framework string");
    }
    return oxa::string8_t(text.data(), static_cast<oxa::string8_t::size_type>(text.size()));
}

// Replaces each listed character by its text, leaving every other character as it is.
template <class Substitute>
oxa::string8_t SubstituteCharacters(std::string_view text, Substitute substitute)
{
    std::string result;
    result.reserve(text.size());
    for (const char character : text) {
        if (const std::string_view replacement = substitute(character); !replacement.empty()) {
            result.append(replacement);
        } else {
            result.push_back(character);
        }
    }
    return ToFrameworkString(result);
}

} // namespace

PageText::PageText(std::string_view text) : m_pieces{Piece{std::string(text), true}}
{}

void PageText::Replace(std::string_view placeholder, std::string_view text)
{
    ReplaceIn(placeholder, text, true);
}

void PageText::ReplaceWithValue(std::string_view placeholder, std::string_view value)
{
    ReplaceIn(placeholder, value, false);
}

void PageText::Append(std::string_view value)
{
    m_pieces.push_back(Piece{std::string(value), false});
}

oxa::string8_t PageText::Text() const
{
    std::string text;
    for (const Piece& piece : m_pieces) {
        text.append(piece.text);
    }
    return ToFrameworkString(text);
}

void PageText::ReplaceIn(std::string_view placeholder, std::string_view replacement, bool searchable)
{
    if (placeholder.empty()) {
        return;
    }
    // Nothing is inserted that could be searched, so the text around an empty value joins as it
    // would in one string.
    searchable = searchable || replacement.empty();
    std::vector<Piece> pieces;
    pieces.reserve(m_pieces.size());
    // Searchable text stays one piece, so that a placeholder made of a text and what follows it is
    // found as it would be in one string.
    const auto addSearchable = [&pieces](std::string text) {
        if (!pieces.empty() && pieces.back().searchable) {
            pieces.back().text.append(text);
        } else {
            pieces.push_back(Piece{std::move(text), true});
        }
    };
    for (Piece& piece : m_pieces) {
        if (!piece.searchable) {
            pieces.push_back(std::move(piece));
            continue;
        }
        std::string_view rest = piece.text;
        std::string before;
        for (std::size_t found = rest.find(placeholder); found != std::string_view::npos;
             found = rest.find(placeholder)) {
            before.append(rest.substr(0, found));
            if (searchable) {
                before.append(replacement);
            } else {
                addSearchable(std::exchange(before, {}));
                pieces.push_back(Piece{std::string(replacement), false});
            }
            rest.remove_prefix(found + placeholder.size());
        }
        before.append(rest);
        addSearchable(std::move(before));
    }
    m_pieces = std::move(pieces);
}

oxa::string8_t EscapeHtml(std::string_view text)
{
    return SubstituteCharacters(text, [](char character) -> std::string_view {
        switch (character) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        default:
            return {};
        }
    });
}

oxa::string8_t MakeUrlDigest(std::string_view url)
{
    if (url.size() <= DigestLength) {
        return EscapeHtml(url);
    }
    std::string digest(url.substr(0, CharacterBoundary(url, DigestLength)));
    digest.append(DigestCutMark);
    return EscapeHtml(digest);
}

oxa::string8_t EscapeLink(std::string_view link)
{
    return SubstituteCharacters(link, [](char character) -> std::string_view {
        switch (character) {
        case '"':
            return "%22";
        case '<':
            return "%3C";
        case '>':
            return "%3E";
        default:
            return {};
        }
    });
}

} // namespace wz::response_provider
