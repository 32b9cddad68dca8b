/*
 * Builds the text that a failure carries: the place of the throw, a description and, in some
 * types, a result code or an interface ID. A throw site's path is first cut to its name from the
 * repository root, without copying it. GetDisplayText then assembles one exception's text through
 * the virtual what() and GetDescription, where each override lets its base write first and appends
 * its own data. GetFullText walks the nested exceptions and joins their display texts. Nested
 * exceptions are owned as clones, so copying an exception copies its whole chain.
 */
#include "internal/oxa/exception.h"

#include "internal/oxa/convert_utf.h"
#include "internal/oxa/result_text.h"

#include <string_view>
#include <utility>

#ifndef WZ_SOURCE_ROOT
#error "WZ_SOURCE_ROOT must name the repository root, with a final slash"
#endif
#ifndef WZ_BUILD_ROOT
#error "WZ_BUILD_ROOT must name the build directory, with a final slash"
#endif

namespace oxa {
namespace {

constexpr std::string_view SourceRoot = WZ_SOURCE_ROOT;
// The compiler runs in the build directory; a compiler cache may hand it source paths relative to
// that directory, and those reach std::source_location as they are.
constexpr std::string_view BuildRoot = WZ_BUILD_ROOT;
constexpr std::string_view ParentStep = "../";
constexpr std::string_view CurrentStep = "./";

constexpr char16_t HexDigits[] = u"0123456789abcdef";
constexpr int HexWidth = 8;
constexpr unsigned BitsPerHexDigit = 4;
constexpr std::uint32_t HexDigitMask = 0xF;
constexpr std::uint32_t DecimalBase = 10;
constexpr std::uint32_t MaxDecimalDigits = 10; // of a 32-bit value

// `directory` (with a final slash) without its last component.
std::string_view ParentOf(std::string_view directory) noexcept
{
    // An empty directory or a lone "/" has no parent and stays as it is, so surplus "../" steps
    // stop at the root.
    if (directory.size() <= 1) {
        return directory;
    }
    // Without its final slash the last component ends the text, and rfind meets the slash before
    // it: "/a/b/" becomes "/a/b" and then "/a/".
    directory.remove_suffix(1);
    const auto slash = directory.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : directory.substr(0, slash + 1);
}

// The part of `file` that names it from the repository root, or `file` itself when it lies
// elsewhere or its name from the root is no tail of the text.
const char* FromRoot(const char* file) noexcept
{
    // Only prefixes are ever cut from this view, so what remains is still a null-terminated tail
    // of `file` and can be returned as a plain pointer.
    std::string_view name(file);
    if (name.starts_with('/')) {
        return name.starts_with(SourceRoot) ? file + SourceRoot.size() : file;
    }
    // Follows the leading steps from the build directory. With roots "/src/" and "/src/out/",
    // "../lib/a.cpp" moves the directory to "/src/" and leaves "lib/a.cpp", which is returned.
    // "gen/a.cpp" leaves the directory at "/src/out/", so the text comes back unchanged.
    std::string_view directory = BuildRoot;
    for (;;) {
        if (name.starts_with(ParentStep)) {
            directory = ParentOf(directory);
            name.remove_prefix(ParentStep.size());
        } else if (name.starts_with(CurrentStep)) {
            name.remove_prefix(CurrentStep.size());
        } else {
            break;
        }
    }
    return directory == SourceRoot ? name.data() : file;
}

// Fills from the lowest digit backwards and keeps leading zeros, so the width is fixed: 0x4C gives
// "0000004c".
void AppendHex(string16_t& out, std::uint32_t value)
{
    char16_t digits[HexWidth];
    for (int index = HexWidth - 1; index >= 0; --index) {
        digits[index] = HexDigits[value & HexDigitMask];
        value >>= BitsPerHexDigit;
    }
    out.append(digits, HexWidth);
}

// Digits go in from the right end of the buffer, and only the used tail is appended: 407 fills the
// last three of ten places. The do-while makes 0 come out as "0".
void AppendDecimal(string16_t& out, std::uint32_t value)
{
    char16_t digits[MaxDecimalDigits];
    std::uint32_t count = 0;
    do {
        digits[MaxDecimalDigits - 1 - count] = static_cast<char16_t>(u'0' + value % DecimalBase);
        value /= DecimalBase;
        ++count;
    } while (value != 0);
    out.append(digits + (MaxDecimalDigits - count), count);
}

// Byte n becomes unit n: the names involved are ASCII, and any other byte still shows.
void AppendBytes(string16_t& out, const char* text)
{
    // An exception without a source location has a null file and adds nothing here.
    if (text == nullptr) {
        return;
    }
    for (; *text != '\0'; ++text) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    }
}

// D2: the interface ID, after ": " when something comes before it.
void AppendInterfaceId(string16_t& out, iid_t iid)
{
    if (!out.empty()) {
        out.append(u": ");
    }
    out.append(u"iid = 0x");
    AppendHex(out, iid);
}

} // namespace

SourceLocation SourceLocation::From(const std::source_location& location) noexcept
{
    // Keeps a pointer into the location's own file name; nothing is allocated, which lets this be
    // noexcept.
    return {FromRoot(location.file_name()), location.line()};
}

Exception::Exception(SourceLocation where, string16_t description)
    : m_where(where), m_description(std::move(description))
{}

// The nested exception is cloned through its virtual Clone, so it keeps its derived type, and its
// own copy constructor clones the next link in turn.
Exception::Exception(const Exception& other)
    : std::exception(other),
      m_where(other.m_where),
      m_description(other.m_description),
      m_nested(other.m_nested ? other.m_nested->Clone() : nullptr)
{}

Exception& Exception::operator=(const Exception& other)
{
    if (this == &other) {
        return *this;
    }
    // Everything is copied before a member changes, so a failed allocation leaves this exception
    // as it was. It also allows assigning from an exception in this one's own chain: the old chain
    // dies only with `copy`.
    Exception copy(other);
    m_where = copy.m_where;
    m_description.swap(copy.m_description);
    m_nested.swap(copy.m_nested);
    return *this;
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return "Unknown exception";
}

void Exception::GetDescription(string16_t& out) const
{
    out = m_description;
}

// Throws and clones use the static type, here plain Exception. Derived types get their own
// versions from ExceptionBase; without it they would be sliced.
void Exception::Rethrow() const
{
    throw *this;
}

std::unique_ptr<Exception> Exception::Clone() const
{
    return std::make_unique<Exception>(*this);
}

// With no description the separators still stand: "CheckFailedException - . At lib/a.cpp(12) ".
// The trailing space belongs to the format.
string16_t Exception::GetDisplayText() const
{
    string16_t description;
    GetDescription(description);

    string16_t text;
    AppendBytes(text, what());
    text.append(u" - ");
    text.append(description);
    text.append(u". At ");
    AppendBytes(text, m_where.file);
    text.push_back(u'(');
    AppendDecimal(text, m_where.line);
    text.append(u") ");
    return text;
}

string8_t Exception::GetFullText() const
{
    string8_t text;
    for (const Exception* link = this; link != nullptr; link = link->Nested()) {
        if (link != this) {
            text.push_back(';');
        }
        const string16_t display = link->GetDisplayText();
        // The conversion finishes before the append, so a link that fails leaves no partial text,
        // only the placeholder, and the walk goes on. Other exceptions, such as std::bad_alloc,
        // leave the method.
        try {
            text.append(wz::helpers::text::ToUtf8(display));
        } catch (const CheckResultFailedException&) {
            text.append("<Exception display text conversion error>");
        }
    }
    return text;
}

void Exception::SetNested(const Exception& nested)
{
    // The clone is complete before the previous nested exception is released, so `nested` may come
    // from this exception's own chain. The caller keeps its object.
    m_nested = nested.Clone();
}

ResultCodeException::ResultCodeException(result_t code, string16_t description)
    : ResultCodeException(SourceLocation{}, code, std::move(description))
{}

ResultCodeException::ResultCodeException(SourceLocation where, result_t code, string16_t description)
    : ExceptionBase(where, std::move(description)), m_code(code)
{}

const char* ResultCodeException::what() const noexcept
{
    return "ResultCodeException";
}

void ResultCodeException::GetDescription(string16_t& out) const
{
    // The base call assigns `out` and so drops earlier content; it has to come first. A
    // description "open" with code 0x8000004C gives "open: 0x8000004c (Not found)".
    Exception::GetDescription(out);
    if (!out.empty()) {
        out.append(u": ");
    }
    out.append(u"0x");
    AppendHex(out, static_cast<std::uint32_t>(m_code));
    out.append(u" (");
    out.append(ResultCodeText(m_code));
    out.push_back(u')');
}

// The default `where` is evaluated at the caller, so it names the throw site; Check passes its own
// on to name its caller instead.
CheckFailedException::CheckFailedException(std::source_location where) : ExceptionBase(SourceLocation::From(where), {})
{}

const char* CheckFailedException::what() const noexcept
{
    return "CheckFailedException";
}

CheckResultFailedException::CheckResultFailedException(result_t code, string16_t description,
                                                       std::source_location where)
    : ExceptionBase(SourceLocation::From(where), code, std::move(description))
{}

const char* CheckResultFailedException::what() const noexcept
{
    return "CheckResultFailedException";
}

// The description stays empty, so the text starts with the code.
GetInterfaceException::GetInterfaceException(iid_t iid, result_t code, std::source_location where)
    : ExceptionBase(SourceLocation::From(where), code, {}), m_iid(iid)
{}

const char* GetInterfaceException::what() const noexcept
{
    return "GetInterfaceException";
}

void GetInterfaceException::GetDescription(string16_t& out) const
{
    // The code text is never empty, so the ID always follows a separator: "0x8000004c (Not found):
    // iid = 0x0000001f".
    ResultCodeException::GetDescription(out);
    AppendInterfaceId(out, m_iid);
}

CreateInstanceException::CreateInstanceException(iid_t iid, result_t code, std::source_location where)
    : ExceptionBase(SourceLocation::From(where), code, {}), m_iid(iid)
{}

const char* CreateInstanceException::what() const noexcept
{
    return "CreateInstanceException";
}

// Has the same form as in GetInterfaceException; only what() tells the two apart in a trace.
void CreateInstanceException::GetDescription(string16_t& out) const
{
    ResultCodeException::GetDescription(out);
    AppendInterfaceId(out, m_iid);
}

SystemException::SystemException(result_t code, string16_t description, std::source_location where)
    : ExceptionBase(SourceLocation::From(where), code, std::move(description))
{}

const char* SystemException::what() const noexcept
{
    return "SystemException";
}

InvalidResultException::InvalidResultException(result_t code, string16_t description, std::source_location where)
    : ExceptionBase(SourceLocation::From(where), code, std::move(description))
{}

const char* InvalidResultException::what() const noexcept
{
    return "InvalidResultException";
}

BadQueryInterfaceException::BadQueryInterfaceException(iid_t iid, std::source_location where)
    : ExceptionBase(SourceLocation::From(where), {}), m_iid(iid)
{}

const char* BadQueryInterfaceException::what() const noexcept
{
    return "BadQueryInterfaceException";
}

void BadQueryInterfaceException::GetDescription(string16_t& out) const
{
    // Clears what the caller left in `out`. As no constructor here sets a description, the text is
    // then just "iid = 0x" and the digits, without a separator.
    Exception::GetDescription(out);
    AppendInterfaceId(out, m_iid);
}

RuntimeError::RuntimeError(string16_t description, std::source_location where)
    : ExceptionBase(SourceLocation::From(where), std::move(description))
{}

const char* RuntimeError::what() const noexcept
{
    return "RuntimeError";
}

namespace contract {

// The contract types add no data: constructors and description come from their bases, and only the
// name differs.
const char* RequireViolation::what() const noexcept
{
    return "RequireViolation";
}

const char* InvariantViolation::what() const noexcept
{
    return "InvariantViolation";
}

const char* EnsureViolation::what() const noexcept
{
    return "EnsureViolation";
}

} // namespace contract

} // namespace oxa
