#include "facade_desktop/common/http/meta_charset.h"

#include <cstddef>
#include <locale>
#include <string_view>

namespace wz::http {

namespace {

constexpr std::string_view TagOpening = "<meta";
constexpr std::string_view CharsetKey = "charset";
constexpr char TagClosing = '>';

// White space and letter case as the global locale's ctype has them. The scan gives exactly the
// answers of the case-insensitive expression "<meta\s[^>]*charset\s*=\s*([^\s;">]+)[^>]*>",
// whose \s and case folding are those of that facet, without its backtracking.
class Characters
{
public:
    Characters() : m_ctype(std::use_facet<std::ctype<char>>(std::locale()))
    {}

    bool IsSpace(char character) const
    {
        return m_ctype.is(std::ctype_base::space, character);
    }

    bool IsNameCharacter(char character) const
    {
        return !IsSpace(character) && character != ';' && character != '"' && character != TagClosing;
    }

    // `word` (lower case) at `position` of `text`, letters in any case.
    bool HasWordAt(std::string_view text, std::size_t position, std::string_view word) const
    {
        if (text.size() - position < word.size()) {
            return false;
        }
        for (std::size_t index = 0; index < word.size(); ++index) {
            if (m_ctype.tolower(text[position + index]) != word[index]) {
                return false;
            }
        }
        return true;
    }

    std::size_t SkipSpaces(std::string_view text, std::size_t position) const
    {
        while (position < text.size() && IsSpace(text[position])) {
            ++position;
        }
        return position;
    }

    std::size_t SkipName(std::string_view text, std::size_t position) const
    {
        while (position < text.size() && IsNameCharacter(text[position])) {
            ++position;
        }
        return position;
    }

private:
    const std::ctype<char>& m_ctype;
};

// Where the name begins when "charset", white space, "=", white space stand at `position` and a
// name character follows them; npos otherwise.
std::size_t NameBeginAt(std::string_view body, std::size_t position, const Characters& characters)
{
    if (!characters.HasWordAt(body, position, CharsetKey)) {
        return std::string_view::npos;
    }
    position = characters.SkipSpaces(body, position + CharsetKey.size());
    if (position == body.size() || body[position] != '=') {
        return std::string_view::npos;
    }
    position = characters.SkipSpaces(body, position + 1);
    if (position == body.size() || !characters.IsNameCharacter(body[position])) {
        return std::string_view::npos;
    }
    return position;
}

// The body of a tag (what follows "<meta" and its one white-space character, up to its ">"):
// the expression's "[^>]*" before "charset" takes all it can and gives back from the end, so the
// last "charset=name" of the body is the one it finds. Only that one name is read, since names
// may run over later keys ("charset=charset=..."), and reading each would not be linear.
std::string_view LastNameIn(std::string_view body, const Characters& characters)
{
    std::size_t lastBegin = std::string_view::npos;
    for (std::size_t position = 0; position < body.size(); ++position) {
        if (const std::size_t begin = NameBeginAt(body, position, characters); begin != std::string_view::npos) {
            lastBegin = begin;
        }
    }
    if (lastBegin == std::string_view::npos) {
        return {};
    }
    return body.substr(lastBegin, characters.SkipName(body, lastBegin) - lastBegin);
}

} // namespace

oxa::string8_t extract_meta_charset(const std::uint8_t* begin, const std::uint8_t* end)
{
    if (begin == end) {
        return {};
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the body is bytes, the scan reads characters.
    const std::string_view text(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
    const Characters characters;
    // A tag that fails makes every later opening before its ">" fail too, since their bodies are
    // tails of its body: the search goes on after that ">", which keeps it to one pass.
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t opening = text.find('<', position);
        if (opening == std::string_view::npos) {
            return {};
        }
        const std::size_t bodyBegin = opening + TagOpening.size() + 1;
        if (!characters.HasWordAt(text, opening, TagOpening) || bodyBegin > text.size() ||
            !characters.IsSpace(text[bodyBegin - 1])) {
            position = opening + 1;
            continue;
        }
        const std::size_t closing = text.find(TagClosing, bodyBegin);
        if (closing == std::string_view::npos) {
            return {};
        }
        if (const auto name = LastNameIn(text.substr(bodyBegin, closing - bodyBegin), characters); !name.empty()) {
            return oxa::string8_t(name);
        }
        position = closing + 1;
    }
    return {};
}

} // namespace wz::http
