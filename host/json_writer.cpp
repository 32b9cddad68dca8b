#include "host/json_writer.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace wz::host {

namespace {

constexpr std::uint32_t SupportedVersion = 4;
constexpr std::uint32_t ReplacementCharacter = 0xFFFD;
constexpr std::uint32_t FirstSurrogate = 0xD800;
constexpr std::uint32_t FirstLowSurrogate = 0xDC00;
constexpr std::uint32_t LastSurrogate = 0xDFFF;
constexpr std::uint32_t FirstSupplementary = 0x10000;

bool IsSurrogate(std::uint32_t codePoint) noexcept
{
    return codePoint >= FirstSurrogate && codePoint <= LastSurrogate;
}

void AppendUnitEscape(std::string& out, std::uint32_t unit)
{
    constexpr const char* Digits = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += Digits[(unit >> shift) & 0xF];
    }
}

void AppendCodePoint(std::string& out, std::uint32_t codePoint, bool asciiOnly)
{
    switch (codePoint) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (codePoint < 0x20 || IsSurrogate(codePoint)) {
        AppendUnitEscape(out, codePoint);
        return;
    }
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
        return;
    }
    if (asciiOnly) {
        char16_t units[2] = {};
        const std::uint32_t count = wz::helpers::EncodeUtf16CodePoint(codePoint, units);
        for (std::uint32_t index = 0; index < count; ++index) {
            AppendUnitEscape(out, units[index]);
        }
        return;
    }
    char bytes[4] = {};
    out.append(bytes, wz::helpers::EncodeUtf8CodePoint(codePoint, bytes));
}

void AppendQuoted(std::string& out, std::string_view utf8, bool asciiOnly)
{
    out += '"';
    const char* cursor = utf8.data();
    const char* end = cursor + utf8.size();
    while (cursor != end) {
        const wz::helpers::DecodedCodePoint decoded = wz::helpers::DecodeUtf8CodePoint(cursor, end);
        if (decoded.length == 0) {
            AppendCodePoint(out, ReplacementCharacter, asciiOnly);
            ++cursor;
            continue;
        }
        AppendCodePoint(out, decoded.value, asciiOnly);
        cursor += decoded.length;
    }
    out += '"';
}

void AppendQuoted(std::string& out, std::u16string_view utf16, bool asciiOnly)
{
    out += '"';
    for (std::size_t index = 0; index < utf16.size(); ++index) {
        std::uint32_t codePoint = utf16[index];
        const bool high = codePoint >= FirstSurrogate && codePoint < FirstLowSurrogate;
        if (high && index + 1 < utf16.size() && utf16[index + 1] >= FirstLowSurrogate &&
            utf16[index + 1] <= LastSurrogate) {
            codePoint =
                FirstSupplementary + ((codePoint - FirstSurrogate) << 10) + (utf16[index + 1] - FirstLowSurrogate);
            ++index;
        }
        AppendCodePoint(out, codePoint, asciiOnly);
    }
    out += '"';
}

class JsonWriter : public IJsonTokenWriter, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IJsonTokenWriter>;

    JsonWriter(oxa::IIO* stream, const oxa::JsonWriterOptions& options) : m_stream(stream), m_options(options)
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved6() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved7() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved8() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved9() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved11() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved12() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved13() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved14() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t Complete() noexcept override
    {
        if (!m_started || !m_levels.empty()) {
            return oxa::result::InvalidState;
        }
        const char* cursor = m_text.data();
        std::size_t rest = m_text.size();
        while (rest > 0) {
            const auto count =
                static_cast<std::uint32_t>(std::min<std::size_t>(rest, std::numeric_limits<std::uint32_t>::max()));
            std::uint32_t done = 0;
            if (const oxa::result_t written = m_stream->Write(cursor, count, &done); oxa::Failed(written)) {
                return written;
            }
            if (done == 0) {
                return oxa::result::UnspecifiedError;
            }
            cursor += done;
            rest -= done;
        }
        m_text.clear();
        return oxa::result::Ok;
    }

    oxa::result_t BeginObject() noexcept override
    {
        return Open(Frame::Object, '{');
    }
    oxa::result_t EndObject() noexcept override
    {
        return Close(Frame::Object, '}');
    }
    oxa::result_t BeginArray() noexcept override
    {
        return Open(Frame::Array, '[');
    }
    oxa::result_t EndArray() noexcept override
    {
        return Close(Frame::Array, ']');
    }

    oxa::result_t Key(std::string_view utf8) noexcept override
    {
        if (m_levels.empty() || m_levels.back().frame != Frame::Object || m_keyPending) {
            return oxa::result::InvalidState;
        }
        return oxa::AtBoundarySilently([&] {
            Level& level = m_levels.back();
            if (level.count++ > 0) {
                m_text += ',';
            }
            NewLine(m_levels.size());
            AppendQuoted(m_text, utf8, m_options.asciiOnly != 0);
            m_text += m_options.multiline != 0 ? ": " : ":";
            m_keyPending = true;
        });
    }

    oxa::result_t String(std::string_view utf8) noexcept override
    {
        return Value([&] { AppendQuoted(m_text, utf8, m_options.asciiOnly != 0); });
    }
    oxa::result_t String(std::u16string_view utf16) noexcept override
    {
        return Value([&] { AppendQuoted(m_text, utf16, m_options.asciiOnly != 0); });
    }

    oxa::result_t Unsigned(std::uint64_t value) noexcept override
    {
        return Value([&] { m_text += std::to_string(value); });
    }

    oxa::result_t Double(double value) noexcept override
    {
        return Value([&] {
            if (!std::isfinite(value)) {
                m_text += "null";
                return;
            }
            char digits[32] = {};
            const auto converted = std::to_chars(digits, digits + sizeof(digits), value);
            m_text.append(digits, converted.ptr);
        });
    }

    oxa::result_t Bool(bool value) noexcept override
    {
        return Value([&] { m_text += value ? "true" : "false"; });
    }

private:
    enum class Frame : std::uint8_t
    {
        Object,
        Array
    };

    struct Level
    {
        Frame frame;
        std::uint32_t count;
    };

    // Whether a value may stand here; writes what separates it from the one before.
    bool PlaceValue()
    {
        if (m_levels.empty()) {
            return !std::exchange(m_started, true);
        }
        Level& level = m_levels.back();
        if (level.frame == Frame::Object) {
            return std::exchange(m_keyPending, false);
        }
        if (level.count++ > 0) {
            m_text += ',';
        }
        NewLine(m_levels.size());
        return true;
    }

    template <class Write>
    oxa::result_t Value(Write&& write) noexcept
    {
        return oxa::AtBoundarySilently([&] {
            if (!PlaceValue()) {
                return oxa::result::InvalidState;
            }
            write();
            return oxa::result::Ok;
        });
    }

    oxa::result_t Open(Frame frame, char bracket) noexcept
    {
        return Value([&] {
            m_text += bracket;
            m_levels.push_back({frame, 0});
        });
    }

    oxa::result_t Close(Frame frame, char bracket) noexcept
    {
        if (m_levels.empty() || m_levels.back().frame != frame || m_keyPending) {
            return oxa::result::InvalidState;
        }
        return oxa::AtBoundarySilently([&] {
            const bool empty = m_levels.back().count == 0;
            m_levels.pop_back();
            if (!empty) {
                NewLine(m_levels.size());
            }
            m_text += bracket;
        });
    }

    void NewLine(std::size_t depth)
    {
        if (m_options.multiline == 0) {
            return;
        }
        m_text += '\n';
        m_text.append(depth * m_options.indent, ' ');
    }

    oxa::objptr_t<oxa::IIO> m_stream;
    oxa::JsonWriterOptions m_options;
    std::string m_text;
    std::vector<Level> m_levels;
    bool m_started = false;
    bool m_keyPending = false;
};

class JsonWriterFactory : public oxa::IJsonWriterFactory,
                          public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::IJsonWriterFactory>;

    oxa::result_t CreateWriter(oxa::IIO* stream, const oxa::JsonWriterOptions* options,
                               oxa::IJsonWriter** writer) noexcept override
    {
        if (stream == nullptr || options == nullptr || writer == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (options->version != SupportedVersion) {
            return oxa::result::NotSupported;
        }
        oxa::Object<JsonWriter, oxa::SimpleObjectFactory>* created = nullptr;
        const oxa::result_t code = oxa::CreateSimpleObject(nullptr, &created, stream, *options);
        if (oxa::Succeeded(code)) {
            *writer = created;
        }
        return code;
    }
};

} // namespace

oxa::objptr_t<oxa::IJsonWriterFactory> CreateJsonWriterFactory()
{
    return oxa::CreateObject<oxa::IJsonWriterFactory, JsonWriterFactory>(nullptr);
}

} // namespace wz::host
