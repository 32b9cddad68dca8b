// UTF-8 copies of the module's 16-bit texts and of paths, for what the stand-in host prints,
// matches and stores.
#pragma once

#include "internal/oxa/convert_utf.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace wz::host {

// Surrogate pairs joined; std::bad_alloc for a text whose UTF-8 form this process cannot hold.
inline std::string Utf8(std::u16string_view text)
{
    const std::uint64_t length = wz::helpers::Utf8Length(text);
    if (!std::in_range<std::size_t>(length)) {
        throw std::bad_alloc();
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    wz::helpers::EncodeUtf8(text, utf8.data());
    return utf8;
}

// A path's UTF-8 text, on Windows too, where the narrow form of a path is the system's code page.
inline std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The path that UTF-8 text names, on Windows too.
inline std::filesystem::path PathOfUtf8(std::string_view text)
{
    return {std::u8string(text.begin(), text.end())};
}

} // namespace wz::host
