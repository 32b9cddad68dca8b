// The framework's exceptions: how failures travel inside a component. They never cross an
// interface; the boundary (boundary.h) turns them into result codes.
//
// Every exception records where it was thrown: the file relative to the repository and the line,
// taken from std::source_location at the throw site. Its display text is
//   what() " - " description ". At " file "(" line ") "
// and its full text (traces) is the display text in UTF-8, followed by ";" and the full text of
// the nested exception when there is one.
#pragma once

#include "oxa/object.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <source_location>

namespace oxa {

// A source location as exceptions keep it: a file relative to the repository root (null when the
// exception records none) and a line.
struct SourceLocation
{
    const char* file = nullptr;
    std::uint32_t line = 0;

    static SourceLocation From(const std::source_location& location) noexcept;
};

class Exception : public std::exception
{
public:
    Exception() noexcept = default;
    Exception(SourceLocation where, string16_t description);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    // The class's unqualified name; "Unknown exception" for a plain Exception.
    const char* what() const noexcept override;
    // The description, with the data of the derived class.
    virtual void GetDescription(string16_t& out) const;
    virtual void Rethrow() const;
    virtual std::unique_ptr<Exception> Clone() const;

    string16_t GetDisplayText() const;
    // The display texts of this exception and its nested ones in UTF-8, joined by ";". A display
    // text that cannot be converted stands as "<Exception display text conversion error>".
    string8_t GetFullText() const;

    const char* File() const noexcept
    {
        return m_where.file;
    }
    std::uint32_t Line() const noexcept
    {
        return m_where.line;
    }
    const string16_t& Description() const noexcept
    {
        return m_description;
    }
    const Exception* Nested() const noexcept
    {
        return m_nested.get();
    }
    void SetNested(const Exception& nested);

private:
    SourceLocation m_where;
    string16_t m_description;
    std::unique_ptr<Exception> m_nested;
};

// Gives every concrete exception its Rethrow and Clone as its own most derived type.
template <class Derived, class Base>
class ExceptionBase : public Base
{
public:
    using Base::Base;

    void Rethrow() const override
    {
        throw static_cast<const Derived&>(*this);
    }
    std::unique_ptr<Exception> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

private:
    friend Derived;
    ExceptionBase() = default;
};

// A failure that carries a result code. Its description reads
//   description [": "] "0x" 8 lowercase hex digits " (" code text ")"
// e.g. "0x8000004c (Not found)".
class ResultCodeException : public ExceptionBase<ResultCodeException, Exception>
{
public:
    // Records no source location.
    explicit ResultCodeException(result_t code, string16_t description = {});
    ResultCodeException(SourceLocation where, result_t code, string16_t description);

    const char* what() const noexcept override;
    void GetDescription(string16_t& out) const override;

    result_t Code() const noexcept
    {
        return m_code;
    }

private:
    result_t m_code;
};

// A checked condition was false: a null argument, a bad state.
class CheckFailedException : public ExceptionBase<CheckFailedException, Exception>
{
public:
    explicit CheckFailedException(std::source_location where = std::source_location::current());

    const char* what() const noexcept override;
};

// A called operation answered a failure code.
class CheckResultFailedException : public ExceptionBase<CheckResultFailedException, ResultCodeException>
{
public:
    explicit CheckResultFailedException(result_t code, string16_t description = {},
                                        std::source_location where = std::source_location::current());

    const char* what() const noexcept override;
};

// The locator could not supply a mandatory service. The description adds ": iid = 0x" and the
// interface ID in 8 lowercase hex digits.
class GetInterfaceException : public ExceptionBase<GetInterfaceException, ResultCodeException>
{
public:
    GetInterfaceException(iid_t iid, result_t code, std::source_location where = std::source_location::current());

    const char* what() const noexcept override;
    void GetDescription(string16_t& out) const override;

    iid_t Iid() const noexcept
    {
        return m_iid;
    }

private:
    iid_t m_iid;
};

// An internal object could not be created or did not offer the interface.
class CreateInstanceException : public ExceptionBase<CreateInstanceException, ResultCodeException>
{
public:
    CreateInstanceException(iid_t iid, result_t code, std::source_location where = std::source_location::current());

    const char* what() const noexcept override;
    void GetDescription(string16_t& out) const override;

private:
    iid_t m_iid;
};

// A failure of the system below, with its own description.
class SystemException : public ExceptionBase<SystemException, ResultCodeException>
{
public:
    SystemException(result_t code, string16_t description,
                    std::source_location where = std::source_location::current());

    const char* what() const noexcept override;
};

class InvalidResultException : public ExceptionBase<InvalidResultException, ResultCodeException>
{
public:
    InvalidResultException(result_t code, string16_t description,
                           std::source_location where = std::source_location::current());

    const char* what() const noexcept override;
};

// A query by query_interface_cast failed. The description is followed by "iid = 0x" and the ID.
class BadQueryInterfaceException : public ExceptionBase<BadQueryInterfaceException, Exception>
{
public:
    explicit BadQueryInterfaceException(iid_t iid, std::source_location where = std::source_location::current());

    const char* what() const noexcept override;
    void GetDescription(string16_t& out) const override;

private:
    iid_t m_iid;
};

class RuntimeError : public ExceptionBase<RuntimeError, Exception>
{
public:
    explicit RuntimeError(string16_t description, std::source_location where = std::source_location::current());

    const char* what() const noexcept override;
};

// Contract violations of code built on the framework. The boundary gives each its own code; the
// module itself never throws them.
namespace contract {
class RequireViolation : public ExceptionBase<RequireViolation, Exception>
{
public:
    using ExceptionBase::ExceptionBase;
    const char* what() const noexcept override;
};
class InvariantViolation : public ExceptionBase<InvariantViolation, Exception>
{
public:
    using ExceptionBase::ExceptionBase;
    const char* what() const noexcept override;
};
class EnsureViolation : public ExceptionBase<EnsureViolation, Exception>
{
public:
    using ExceptionBase::ExceptionBase;
    const char* what() const noexcept override;
};
} // namespace contract

// Throws CheckFailedException where the caller stands when `condition` is false.
inline void Check(bool condition, std::source_location where = std::source_location::current())
{
    if (!condition) {
        throw CheckFailedException(where);
    }
}

// Throws CheckResultFailedException with `code` where the caller stands when `code` is a failure.
inline void CheckResult(result_t code, std::source_location where = std::source_location::current())
{
    if (Failed(code)) {
        throw CheckResultFailedException(code, {}, where);
    }
}

} // namespace oxa
