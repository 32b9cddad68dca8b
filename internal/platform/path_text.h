// Reading a path that arrives in UTF-16, one character at a time, before a backend hands it to its
// system. Plain arithmetic on the units, no system call; any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace oxa::platform {

// The character of `path` that starts at `index` (below path.size()), a surrogate pair joined into
// one, in `character`; `index` moves past it. False for a NUL, which would cut the name short at the
// system, and for a lone surrogate, which names no character: either would name another file than
// the one meant.
bool ReadPathCharacter(std::u16string_view path, std::size_t& index, char32_t& character) noexcept;

} // namespace oxa::platform
