// Filling a block-page template. Placeholders are replaced everywhere, case-sensitively, on the
// UTF-8 text: "%NAME%" ones by values the page computes, "$Key" ones by localized texts.
//
// What a page inserts from the request (the URL, its digest, the false-positive link) is never
// searched for placeholders again: a URL that holds "$FalsePositiveWarn" shows as it is. Localized
// texts are the host's and may hold placeholders of their own, which later replacements fill.
// One thread at a time.
#pragma once

#include "oxa/string.h"

#include <string>
#include <string_view>
#include <vector>

namespace wz::response_provider {

class PageText
{
public:
    explicit PageText(std::string_view text);

    // Every `placeholder` in the searchable text becomes `text`, which stays searchable.
    void Replace(std::string_view placeholder, std::string_view text);
    // Every `placeholder` in the searchable text becomes `value`, which no later call searches.
    void ReplaceWithValue(std::string_view placeholder, std::string_view value);
    // Appends `value`, which no later call searches.
    void Append(std::string_view value);

    oxa::string8_t Text() const;

private:
    struct Piece
    {
        std::string text;
        bool searchable = true;
    };

    void ReplaceIn(std::string_view placeholder, std::string_view replacement, bool searchable);

    std::vector<Piece> m_pieces;
};

// "&", "<", ">" and the double quote as HTML entities, "&" first.
oxa::string8_t EscapeHtml(std::string_view text);
// The URL cut to its first 40 bytes followed by "<...>" when it is longer, then escaped. The cut
// moves back to the start of a UTF-8 character that it would split.
oxa::string8_t MakeUrlDigest(std::string_view url);
// A link for an attribute value: the double quote, "<" and ">" percent-encoded, the rest as it is,
// so that a well-formed link stays unchanged.
oxa::string8_t EscapeLink(std::string_view link);

} // namespace wz::response_provider
