// The host's JSON writers: each writes one JSON value, built token by token, into a stream. The
// factory hands out writers for the options {version 4, indent, multiline, ASCII only}; another
// version answers 0x80000042. A writer checks that its tokens make one well-formed value (a
// misplaced token answers 0x8000006A) and writes the text into its stream when it is completed.
// Texts arrive as UTF-8 or UTF-16 and are escaped as JSON requires: quotes, backslashes and
// control characters always, characters above U+007F when ASCII only is asked, unpaired
// surrogates and bytes that start no UTF-8 sequence always (U+FFFD for the latter). A writer is
// used by one thread at a time; the factory by any.
#pragma once

#include "oxa/json.h"
#include "oxa/objptr.h"

#include <cstdint>
#include <string_view>

namespace wz::host {

// The tokens of a host writer, which the host's JSON serializer asks its writer for.
struct IJsonTokenWriter : oxa::IJsonWriter
{
    static constexpr oxa::iid_t Iid = 0x4A534F4E;

    virtual oxa::result_t BeginObject() noexcept = 0;
    virtual oxa::result_t EndObject() noexcept = 0;
    virtual oxa::result_t BeginArray() noexcept = 0;
    virtual oxa::result_t EndArray() noexcept = 0;
    virtual oxa::result_t Key(std::string_view utf8) noexcept = 0;
    virtual oxa::result_t String(std::string_view utf8) noexcept = 0;
    virtual oxa::result_t String(std::u16string_view utf16) noexcept = 0;
    virtual oxa::result_t Unsigned(std::uint64_t value) noexcept = 0;
    // Not finite: null.
    virtual oxa::result_t Double(double value) noexcept = 0;
    virtual oxa::result_t Bool(bool value) noexcept = 0;
};

oxa::objptr_t<oxa::IJsonWriterFactory> CreateJsonWriterFactory();

} // namespace wz::host
