// The interface boundary: every interface operation of the module runs its body through one of
// these, so that no exception crosses an interface. An exception becomes a result code:
//
//   contract::RequireViolation      0x80000073     ResultCodeException (and derived)  its code;
//   contract::InvariantViolation    0x80000074                                        0x80000040 for 0
//   contract::EnsureViolation       0x80000075     any other oxa::Exception           0x80000072
//   std::bad_alloc, length_error    0x80000041     any other std::exception           0x80000072
//   anything else                   0x80000072
//
// A negative code is always returned. The traced forms write one record: the message (may be
// null), then the exception's full text for framework exceptions, or what() for standard ones
// ("bad allocation" and "bad cast" for those two, whatever the library says); nothing for an
// exception of unknown kind. A failure while tracing never escapes.
#pragma once

#include "oxa/object.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace oxa {

namespace detail {
// Call only inside a catch handler: the code of the exception being handled.
result_t ExceptionToResult() noexcept;
// The same, tracing at `level` through `tracer` (null: no trace).
result_t TraceExceptionToResult(ITracer* tracer, std::uint32_t level, const char* message) noexcept;
} // namespace detail

// Call only inside a catch handler: traces the exception at level 300 and answers its code.
result_t ManageException(ITracer* tracer, const char* message = nullptr) noexcept;
// The same with the tracer of `locator`, if it has one; untraced otherwise.
result_t ManageException(IServiceLocator* locator, const char* message) noexcept;

namespace detail {
// Runs `body` and answers its result code (0 for a body that returns nothing); an exception is
// answered by `onException`, which runs inside the catch handler.
template <class Body, class OnException>
result_t Guarded(Body&& body, OnException&& onException) noexcept
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
            body();
            return result::Ok;
        } else {
            return body();
        }
    } catch (...) {
        return onException();
    }
}
} // namespace detail

// Runs `body` and answers its result code (0 for a body that returns nothing); an exception is
// traced through `tracer` and answered as its code.
template <class Body>
result_t AtBoundary(ITracer* tracer, Body&& body) noexcept
{
    return detail::Guarded(std::forward<Body>(body), [tracer]() noexcept { return ManageException(tracer); });
}

// The same for an object that keeps a service locator rather than a tracer: the tracer is asked
// for only when there is an exception to trace.
template <class Body>
result_t AtBoundary(IServiceLocator* locator, Body&& body) noexcept
{
    return detail::Guarded(std::forward<Body>(body),
                           [locator]() noexcept { return ManageException(locator, nullptr); });
}

// The same without a trace.
template <class Body>
result_t AtBoundarySilently(Body&& body) noexcept
{
    return detail::Guarded(std::forward<Body>(body), []() noexcept { return detail::ExceptionToResult(); });
}

} // namespace oxa
