#include "facade_desktop/common/http/content_type_cracker.h"

#include <cstddef>
#include <locale>
#include <string_view>

namespace wz::http {

namespace {

constexpr std::string_view CharsetKey = "charset=";

// White space as the global locale's ctype classifies it: the class that \s stands for in the
// expression whose answers the cracker gives, "^\s{0,}(([a-z,/,-]{0,})\s{0,})?\s{0,}
// (\s{0,};\s{0,}charset=(\S{1,}))? {0,}$", matched against the whole value.
class SpaceClass
{
public:
    SpaceClass() : m_ctype(std::use_facet<std::ctype<char>>(std::locale()))
    {}

    bool Is(char character) const
    {
        return m_ctype.is(std::ctype_base::space, character);
    }

    std::size_t Skip(std::string_view text, std::size_t position) const
    {
        while (position < text.size() && Is(text[position])) {
            ++position;
        }
        return position;
    }

    std::size_t SkipOthers(std::string_view text, std::size_t position) const
    {
        while (position < text.size() && !Is(text[position])) {
            ++position;
        }
        return position;
    }

    std::string_view Trim(std::string_view text) const
    {
        const std::size_t first = Skip(text, 0);
        std::size_t last = text.size();
        while (last > first && Is(text[last - 1])) {
            --last;
        }
        return text.substr(first, last - first);
    }

private:
    const std::ctype<char>& m_ctype;
};

bool IsMediaTypeCharacter(char character)
{
    return (character >= 'a' && character <= 'z') || character == ',' || character == '/' || character == '-';
}

std::size_t SkipMediaType(std::string_view text, std::size_t position)
{
    while (position < text.size() && IsMediaTypeCharacter(text[position])) {
        ++position;
    }
    return position;
}

bool OnlySpacesFrom(std::string_view text, std::size_t position)
{
    return text.find_first_not_of(' ', position) == std::string_view::npos;
}

// The strict form: white space, a media type of a-z ",/-", white space, and optionally ";", white
// space, "charset=", a name of non-white characters and then spaces (0x20) alone. Every part of
// the form is taken whole, so one scan decides it; the result holds views into `value`.
bool CrackStrict(std::string_view value, const SpaceClass& space, std::string_view& mediaType,
                 std::string_view& charset)
{
    const std::size_t typeBegin = space.Skip(value, 0);
    const std::size_t typeEnd = SkipMediaType(value, typeBegin);
    std::size_t position = space.Skip(value, typeEnd);
    mediaType = value.substr(typeBegin, typeEnd - typeBegin);
    charset = {};
    if (position == value.size()) {
        return true;
    }
    if (value[position] != ';') {
        return false;
    }
    position = space.Skip(value, position + 1);
    if (value.substr(position, CharsetKey.size()) != CharsetKey) {
        return false;
    }
    const std::size_t nameBegin = position + CharsetKey.size();
    const std::size_t nameEnd = space.SkipOthers(value, nameBegin);
    if (nameEnd == nameBegin || !OnlySpacesFrom(value, nameEnd)) {
        return false;
    }
    charset = value.substr(nameBegin, nameEnd - nameBegin);
    return true;
}

} // namespace

ContentTypeFields ContentTypeCracker::Crack(std::string_view value) const
{
    const SpaceClass space;
    std::string_view mediaType;
    std::string_view charset;
    if (!CrackStrict(value, space, mediaType, charset)) {
        mediaType = space.Trim(value.substr(0, value.find(';')));
        charset = {};
    }
    return {oxa::string8_t(mediaType), oxa::string8_t(charset)};
}

} // namespace wz::http
