#include "internal/oxa/boundary.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "oxa/objptr.h"

#include <new>
#include <stdexcept>
#include <typeinfo>

namespace oxa {
namespace {

// Where a caught exception is written: nowhere when the tracer is null.
struct TraceTarget
{
    ITracer* tracer;
    std::uint32_t level;
    const char* message;
};

// The standard library's own texts for these differ between libraries; logs are searched for ours.
constexpr const char* BadAllocationText = "bad allocation";
constexpr const char* BadCastText = "bad cast";

// Writes the message and then the framework exception's full text, or `text` for any other.
void WriteRecord(const TraceTarget& target, const Exception* exception, const char* text) noexcept
{
    tracer::RecordStream record(target.tracer, target.level);
    if (!record) {
        return;
    }
    record << (target.message != nullptr ? target.message : "");
    if (exception == nullptr) {
        record << text;
    } else {
        // Without memory for the text the record keeps the message, so that the failure shows.
        record << *exception;
    }
    record.Commit();
}

void Write(const TraceTarget& target, const Exception& exception) noexcept
{
    WriteRecord(target, &exception, nullptr);
}

void Write(const TraceTarget& target, const char* text) noexcept
{
    WriteRecord(target, nullptr, text);
}

// A code of 0 or more would tell the caller that the failed operation succeeded.
result_t FailureCode(result_t code) noexcept
{
    return Failed(code) ? code : result::Unexpected;
}

// Rethrows the exception being handled and answers its code, writing it to `target`.
result_t Convert(const TraceTarget& target) noexcept
{
    try {
        throw;
    } catch (const contract::RequireViolation& exception) {
        Write(target, exception);
        return result::RequireViolation;
    } catch (const contract::InvariantViolation& exception) {
        Write(target, exception);
        return result::InvariantViolation;
    } catch (const contract::EnsureViolation& exception) {
        Write(target, exception);
        return result::EnsureViolation;
    } catch (const ResultCodeException& exception) {
        Write(target, exception);
        return FailureCode(exception.Code());
    } catch (const Exception& exception) {
        Write(target, exception);
        return result::UnknownException;
    } catch (const std::bad_alloc&) {
        Write(target, BadAllocationText);
        return result::OutOfMemory;
    } catch (const std::length_error& exception) {
        Write(target, exception.what());
        return result::OutOfMemory;
    } catch (const std::bad_cast&) {
        Write(target, BadCastText);
        return result::UnknownException;
    } catch (const std::exception& exception) {
        Write(target, exception.what());
        return result::UnknownException;
    } catch (...) {
        return result::UnknownException;
    }
}

} // namespace

namespace detail {

result_t ExceptionToResult() noexcept
{
    return Convert({nullptr, 0, nullptr});
}

result_t TraceExceptionToResult(ITracer* tracer, std::uint32_t level, const char* message) noexcept
{
    return Convert({tracer, level, message});
}

} // namespace detail

result_t ManageException(ITracer* tracer, const char* message) noexcept
{
    return detail::TraceExceptionToResult(tracer, trace_level::Error, message);
}

result_t ManageException(IServiceLocator* locator, const char* message) noexcept
{
    objptr_t<ITracer> tracer;
    if (locator != nullptr && Failed(locator->GetService(ITracer::Iid, 0, tracer.ReceiveObject()))) {
        // A failed lookup hands out no reference, whatever it left in the pointer.
        tracer.Detach();
    }
    return ManageException(tracer.Get(), message);
}

} // namespace oxa
