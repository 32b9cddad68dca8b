#include "internal/oxa/locale_text.h"

#include "internal/oxa/convert_utf.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace oxa::text {

namespace {

// The highest unit that has a one-byte locale form.
constexpr char16_t MaxLocaleUnit = 0xFF;

char16_t UnitOf(char byte) noexcept
{
    return static_cast<unsigned char>(byte);
}

char ByteOf(char16_t unit) noexcept
{
    return static_cast<char>(static_cast<unsigned char>(unit));
}

} // namespace

result_t MultiByteToWide(const char* begin, const char* end, string16_t& out, string16_t::size_type offset) noexcept
{
    const auto result =
        wz::helpers::detail::ResizeOutput(out, std::uint64_t{offset} + static_cast<std::uint64_t>(end - begin));
    if (Failed(result)) {
        return result;
    }
    std::transform(begin, end, out.data() + offset, UnitOf);
    return result::Ok;
}

result_t WideToMultiByte(const char16_t* begin, const char16_t* end, string8_t& out,
                         string8_t::size_type offset) noexcept
{
    if (std::any_of(begin, end, [](char16_t unit) { return unit > MaxLocaleUnit; })) {
        return result::InvalidArgument;
    }
    const auto result =
        wz::helpers::detail::ResizeOutput(out, std::uint64_t{offset} + static_cast<std::uint64_t>(end - begin));
    if (Failed(result)) {
        return result;
    }
    std::transform(begin, end, out.data() + offset, ByteOf);
    return result::Ok;
}

} // namespace oxa::text

namespace wz::helpers {

namespace {

bool LiesWithin(const char16_t* begin, const char16_t* end, const oxa::string16_t& text) noexcept
{
    // std::less orders pointers into different arrays too.
    const std::less<const char16_t*> before;
    return before(begin, end) && !before(begin, text.data()) && !before(text.data() + text.size(), end);
}

} // namespace

oxa::result_t AppendWideAt(const char16_t* begin, const char16_t* end, oxa::string16_t& out,
                           oxa::string16_t::size_type offset) noexcept
{
    const auto count = static_cast<std::size_t>(end - begin);
    const std::uint64_t size = std::uint64_t{offset} + count;
    if (!LiesWithin(begin, end, out)) {
        const auto result = detail::ResizeOutput(out, size);
        if (oxa::Failed(result)) {
            return result;
        }
        std::copy(begin, end, out.data() + offset);
        return oxa::result::Ok;
    }
    // Units of `out` itself: growing may move its buffer, so they are found again by position;
    // shrinking cuts its end, so they are moved before.
    const auto from = static_cast<std::size_t>(begin - out.data());
    if (size <= out.size()) {
        std::memmove(out.data() + offset, out.data() + from, count * sizeof(char16_t));
        return detail::ResizeOutput(out, size);
    }
    const auto result = detail::ResizeOutput(out, size);
    if (oxa::Failed(result)) {
        return result;
    }
    std::memmove(out.data() + offset, out.data() + from, count * sizeof(char16_t));
    return oxa::result::Ok;
}

} // namespace wz::helpers

namespace wz::helpers::text {

oxa::string16_t Utf8ToWide(const oxa::string8_t& text)
{
    oxa::string16_t out;
    detail::ThrowIfCastFailed(oxa::text::MultiByteToWide(text.begin(), text.end(), out));
    return out;
}

oxa::string16_t MultiByteToWide(const char* text)
{
    const char* end = text == nullptr ? nullptr : text + std::strlen(text);
    oxa::string16_t out;
    detail::ThrowIfCastFailed(oxa::text::MultiByteToWide(text, end, out));
    return out;
}

oxa::string16_t MultiByteToWide(const std::string& text)
{
    oxa::string16_t out;
    detail::ThrowIfCastFailed(oxa::text::MultiByteToWide(text.data(), text.data() + text.size(), out));
    return out;
}

oxa::string8_t WideToMultiByte(const oxa::string16_t& text)
{
    oxa::string8_t out;
    detail::ThrowIfCastFailed(oxa::text::WideToMultiByte(text.begin(), text.end(), out));
    return out;
}

oxa::string16_t CopyWide(const char16_t* begin, const char16_t* end)
{
    oxa::string16_t out;
    detail::ThrowIfCastFailed(AppendWideAt(begin, end, out, 0));
    return out;
}

oxa::string8_t FromStdString(const std::string& text)
{
    oxa::string8_t out;
    detail::ThrowIfCastFailed(ConvertUtf8ToUtf8(text.data(), text.data() + text.size(), out));
    return out;
}

std::u16string ToStdWString(const oxa::string16_t& text)
{
    return {text.begin(), text.end()};
}

} // namespace wz::helpers::text
