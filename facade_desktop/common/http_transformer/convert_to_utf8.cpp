#include "facade_desktop/common/http_transformer/convert_to_utf8.h"

#include <unicode/ucnv.h>
#include <unicode/utypes.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace wz::http_transformer {
namespace {

constexpr char TargetCharset[] = "utf-8";
constexpr char MailIso2022JpName[] = "_iso-2022-jp$ESC";
constexpr char Iso2022JpName[] = "csISO2022JP";

// ICU takes lengths as int32_t.
std::int32_t SourceLength(const std::uint8_t* begin, const std::uint8_t* end)
{
    const auto length = static_cast<std::size_t>(end - begin);
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("ConvertToUtf8: input too long");
    }
    return static_cast<std::int32_t>(length);
}

// `shownName` is the name as the caller holds it, for the failure texts; ICU reads `name`.
void Convert(const char* name, std::string_view shownName, const std::uint8_t* begin, const std::uint8_t* end,
             oxa::bytes_t& output, const Utf8ConversionOptions& options)
{
    if (begin == end) {
        output.clear();
        return;
    }
    const std::int32_t sourceLength = SourceLength(begin, end);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): ICU reads the bytes as chars.
    const char* source = reinterpret_cast<const char*>(begin);
    if (options.readMailIso2022JpName && std::strcmp(name, MailIso2022JpName) == 0) {
        name = Iso2022JpName;
    }

    // First the length the UTF-8 text needs, so that one block of exactly that size is taken.
    UErrorCode measured = U_ZERO_ERROR;
    const std::int32_t needed = ucnv_convert(TargetCharset, name, nullptr, 0, source, sourceLength, &measured);
    if (measured != U_BUFFER_OVERFLOW_ERROR) {
        throw std::runtime_error(
            "ConvertToUtf8: ucnv_convert(1) fails with error: " + std::to_string(static_cast<int>(measured)) +
            "; input charset: " + std::string(shownName));
    }
    if (needed == 0) {
        throw std::runtime_error("ConvertToUtf8: ucnv_convert: destSize is 0");
    }

    oxa::bytes_t converted(output.get_allocator(), static_cast<oxa::bytes_t::size_type>(needed));
    converted.resize(static_cast<oxa::bytes_t::size_type>(needed));
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t written =
        ucnv_convert(TargetCharset, name,
                     reinterpret_cast<char*>(converted.data()), // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
                     needed, source, sourceLength, &status);
    // Warnings (below zero) still leave a whole conversion, such as one that had no room for a
    // terminator.
    if (U_FAILURE(status)) {
        if (options.failureNamesStatus) {
            throw std::runtime_error("ConvertToUtf8: ucnv_convert fail, status = " +
                                     std::to_string(static_cast<int>(status)));
        }
        throw std::runtime_error("ConvertToUtf8: ucnv_convert fail");
    }
    if (written != needed) {
        throw std::runtime_error("ConvertToUtf8: ucnv_convert size incorrect");
    }
    if (converted.back() == 0) {
        converted.resize(converted.size() - 1);
    }
    output = std::move(converted);
}

} // namespace

void ConvertToUtf8(const char* charset, const std::uint8_t* begin, const std::uint8_t* end, oxa::bytes_t& output,
                   const Utf8ConversionOptions& options)
{
    // ICU reads a null name as its default converter, which the process's environment chooses.
    const char* name = charset == nullptr ? "" : charset;
    Convert(name, name, begin, end, output, options);
}

void ConvertToUtf8(const oxa::string8_t& charset, const std::uint8_t* begin, const std::uint8_t* end,
                   oxa::bytes_t& output)
{
    Convert(charset.c_str(), charset.view(), begin, end, output, {});
}

} // namespace wz::http_transformer
