/*
 * Checks how an exception that reaches a module boundary turns into a result code and at most one
 * trace record. The table from Kinds() pairs a function that throws with the code and text
 * expected, and two tests run every row through it. Untraced and Traced catch everything and ask
 * for the code inside the catch block, since the functions under test are not handed the exception
 * and must take the one in flight. AtBoundary and AtBoundarySilently do the catching themselves,
 * so they are given the body to run. The later tests cover throw sites, nesting, disabled levels,
 * failures while tracing and tracers found through a locator.
 */
#include "host/core_services.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using wz::host::ServiceLocator;
using wz::host::TraceRecord;

constexpr const char* Message = "wz::Thing::Run ";
constexpr const char* ThisFile = "tests/internal/oxa/boundary_test.cpp";

struct Kind
{
    const char* name;
    std::function<void()> raise;
    oxa::result_t code;
    // The record after the message; null for an exception of unknown kind, which writes none.
    const char* text;
    // The text is followed by ". At ", this file and the line of the throw.
    bool thrownHere = false;
};

std::vector<Kind> Kinds()
{
    // Exceptions built directly carry no file and line, so their text ends in "At (0) ". A code
    // that does not mean failure is replaced by Unexpected for the caller, but the record keeps
    // the original: a thrown False gives Unexpected and still shows 0x00000001. The standard
    // leaves what() of bad_alloc and bad_cast to the library, so the rows fix the exact words to
    // be written.
    return {
        {"require", [] { throw oxa::contract::RequireViolation(); }, oxa::result::RequireViolation,
         "RequireViolation - . At (0) "},
        {"invariant", [] { throw oxa::contract::InvariantViolation(); }, oxa::result::InvariantViolation,
         "InvariantViolation - . At (0) "},
        {"ensure", [] { throw oxa::contract::EnsureViolation(); }, oxa::result::EnsureViolation,
         "EnsureViolation - . At (0) "},
        {"result code", [] { throw oxa::ResultCodeException(oxa::result::NotFound); }, oxa::result::NotFound,
         "ResultCodeException - 0x8000004c (Not found). At (0) "},
        {"result code 0", [] { throw oxa::ResultCodeException(oxa::result::Ok); }, oxa::result::Unexpected,
         "ResultCodeException - 0x00000000 (No error). At (0) "},
        // A positive code would leave the boundary as success too.
        {"result code 1", [] { throw oxa::ResultCodeException(oxa::result::False); }, oxa::result::Unexpected,
         "ResultCodeException - 0x00000001 (False). At (0) "},
        {"largest result code", [] { throw oxa::ResultCodeException(0x7FFFFFFF); }, oxa::result::Unexpected,
         "ResultCodeException - 0x7fffffff (Unknown result code). At (0) "},
        {"derived result code", [] { throw oxa::SystemException(oxa::result::AccessDenied, u"open"); },
         oxa::result::AccessDenied, "SystemException - open: 0x80000045 (Access denied)", true},
        {"other framework exception", [] { throw oxa::RuntimeError(u"Invalid argument"); },
         oxa::result::UnknownException, "RuntimeError - Invalid argument", true},
        {"bad_alloc", [] { throw std::bad_alloc(); }, oxa::result::OutOfMemory, "bad allocation"},
        {"length_error", [] { throw std::length_error("vector::append"); }, oxa::result::OutOfMemory, "vector::append"},
        {"bad_cast", [] { throw std::bad_cast(); }, oxa::result::UnknownException, "bad cast"},
        {"standard exception", [] { throw std::runtime_error("boom"); }, oxa::result::UnknownException, "boom"},
        {"int", [] { throw 7; }, oxa::result::UnknownException, nullptr},
    };
}

// Ok here means that raise came back without throwing, a code no row of Kinds() expects, so a
// lambda that fails to throw shows up as a mismatch.
oxa::result_t Untraced(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (...) {
        return oxa::detail::ExceptionToResult();
    }
    return oxa::result::Ok;
}

// Like Untraced, but writes to the tracer as well. The message goes first in the record; a null
// one is allowed and adds nothing.
oxa::result_t Traced(wz::host::Tracer& tracer, const std::function<void()>& raise, const char* message = Message)
{
    try {
        raise();
    } catch (...) {
        return oxa::ManageException(&tracer, message);
    }
    return oxa::result::Ok;
}

TEST(Boundary, GivesEachKindOfExceptionItsCode)
{
    for (const auto& kind : Kinds()) {
        EXPECT_EQ(Untraced(kind.raise), kind.code) << kind.name;
        EXPECT_EQ(oxa::AtBoundarySilently(kind.raise), kind.code) << kind.name;
    }
}

TEST(Boundary, TracesTheMessageAndTheTextAtLevel300)
{
    for (const auto& kind : Kinds()) {
        // A fresh tracer for each row, so that the single record checked below can only come from
        // this row.
        wz::host::Tracer tracer;
        EXPECT_EQ(Traced(tracer, kind.raise), kind.code) << kind.name;

        const auto records = tracer.Records();
        if (kind.text == nullptr) {
            EXPECT_THAT(records, ::testing::IsEmpty()) << kind.name;
            // There is nothing to write for an int, so the tracer must not even be asked for a
            // record; an empty list alone would not prove that.
            EXPECT_EQ(tracer.RecordRequests(), 0U) << kind.name;
            continue;
        }
        // This has to stop the test on failure, because records[0] is read next and would not
        // exist.
        ASSERT_EQ(records.size(), 1U) << kind.name;
        EXPECT_EQ(records[0].level, oxa::trace_level::Error) << kind.name;
        // Also fatal: substr throws if the text is shorter than the message being cut off.
        ASSERT_THAT(records[0].text, ::testing::StartsWith(Message)) << kind.name;
        const auto text = records[0].text.substr(std::string(Message).size());
        if (kind.thrownHere) {
            // The line of the throw differs from row to row, so only the text up to the opening
            // parenthesis and the closing ") " are compared. The exact number is checked in
            // AFailedCheckIsTracedWithItsThrowSite.
            EXPECT_THAT(text, ::testing::StartsWith(std::string(kind.text) + ". At " + ThisFile + "(")) << kind.name;
            EXPECT_THAT(text, ::testing::EndsWith(") ")) << kind.name;
        } else {
            EXPECT_EQ(text, kind.text) << kind.name;
        }
    }
}

TEST(Boundary, AFailedCheckIsTracedWithItsThrowSite)
{
    wz::host::Tracer tracer;
    // The call that fails must stay on the very next line. Anything put between the two, even a
    // comment, or a lambda broken over several lines makes the expected number wrong.
    const auto line = __LINE__ + 1;
    const auto code = oxa::AtBoundary(&tracer, [] { oxa::Check(false); });

    EXPECT_EQ(code, oxa::result::UnknownException);
    const auto records = tracer.Records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, oxa::trace_level::Error);
    std::string expected = "CheckFailedException - . At " + std::string(ThisFile) + "(";
    expected.append(std::to_string(line)).append(") ");
    EXPECT_EQ(records[0].text, expected);
}

// Returned by value and then thrown, so the nested exception has to survive being handed on with
// the outer one.
oxa::ResultCodeException Nested()
{
    oxa::ResultCodeException outer(oxa::result::NotFound);
    outer.SetNested(oxa::ResultCodeException(oxa::result::AccessDenied));
    return outer;
}

TEST(Boundary, TracesANestedExceptionAfterASemicolon)
{
    wz::host::Tracer tracer;
    const auto code = Traced(tracer, [] { throw Nested(); });

    // The outermost exception decides the code; the nested AccessDenied appears in the text only.
    EXPECT_EQ(code, oxa::result::NotFound);
    EXPECT_THAT(tracer.Records(),
                ::testing::ElementsAre(TraceRecord{oxa::trace_level::Error,
                                                   std::string(Message) +
                                                       "ResultCodeException - 0x8000004c (Not found). At (0) ;"
                                                       "ResultCodeException - 0x80000045 (Access denied). At (0) "}));
}

TEST(Boundary, ANullMessageWritesNothingBeforeTheText)
{
    wz::host::Tracer tracer;
    EXPECT_EQ(Traced(tracer, [] { throw std::bad_alloc(); }, nullptr), oxa::result::OutOfMemory);
    EXPECT_THAT(tracer.Records(), ::testing::ElementsAre(TraceRecord{oxa::trace_level::Error, "bad allocation"}));
}

// A body that returns nothing counts as Ok, and a returned code passes through unchanged. That
// includes False, which would become Unexpected if it were thrown in a ResultCodeException. A
// failure that is returned, not thrown, leaves no record.
TEST(Boundary, AnswersTheBodysResult)
{
    wz::host::Tracer tracer;
    EXPECT_EQ(oxa::AtBoundary(&tracer, [] {}), oxa::result::Ok);
    EXPECT_EQ(oxa::AtBoundary(&tracer, [] { return oxa::result::False; }), oxa::result::False);
    EXPECT_EQ(oxa::AtBoundary(&tracer, [] { return oxa::result::NotFound; }), oxa::result::NotFound);
    EXPECT_EQ(oxa::AtBoundarySilently([] { return oxa::result::NotImplemented; }), oxa::result::NotImplemented);
    EXPECT_THAT(tracer.Records(), ::testing::IsEmpty());
}

TEST(Boundary, AtALevelThatIsOffOnlyAnswersTheCode)
{
    wz::host::Tracer tracer;
    // One below Error is the highest limit that still shuts out the records a boundary writes.
    tracer.TraceUpTo(oxa::trace_level::Error - 1);

    EXPECT_EQ(Traced(tracer, [] { throw oxa::ResultCodeException(oxa::result::NotFound); }), oxa::result::NotFound);
    EXPECT_THAT(tracer.Records(), ::testing::IsEmpty());
    EXPECT_EQ(tracer.OpenRecords(), 0U);
}

// An exception whose text cannot be built, as when memory runs out while it is formatted.
class Indescribable : public oxa::ExceptionBase<Indescribable, oxa::Exception>
{
public:
    void GetDescription(oxa::string16_t& /*out*/) const override
    {
        // Throws before anything is written to the output, so the description contributes no text
        // at all.
        throw std::bad_alloc();
    }
};

TEST(Boundary, AFailureWhileTracingDoesNotEscape)
{
    wz::host::Tracer tracer;
    // The code is that of the exception first caught. The bad_alloc thrown while describing it
    // must not turn the answer into OutOfMemory. The message was already written by then, so the
    // record is kept with the message alone.
    EXPECT_EQ(Traced(tracer, [] { throw Indescribable(); }), oxa::result::UnknownException);
    EXPECT_THAT(tracer.Records(), ::testing::ElementsAre(TraceRecord{oxa::trace_level::Error, Message}));

    // A record that cannot grow.
    wz::host::Tracer refusing;
    refusing.RefuseGrowth(true);
    // OutOfMemory here is the code for length_error, as in Kinds(), and not a report of the failed
    // write. The 2000 characters are there to make the record need more room, and it must still be
    // closed afterwards.
    EXPECT_EQ(Traced(refusing, [] { throw std::length_error(std::string(2000, 'x')); }), oxa::result::OutOfMemory);
    EXPECT_EQ(refusing.OpenRecords(), 0U);
    EXPECT_EQ(refusing.Faults(), 0U);
}

TEST(Boundary, ManageExceptionWithALocatorTracesThroughItsTracer)
{
    const auto raise = [] { throw oxa::ResultCodeException(oxa::result::NotFound); };
    wz::host::Tracer tracer;
    {
        // Declared after the tracer and in its own scope, so the locator gives up its reference
        // while the tracer is still alive.
        ServiceLocator locator;
        locator.Publish<oxa::ITracer>(&tracer);
        try {
            raise();
        } catch (...) {
            EXPECT_EQ(oxa::ManageException(&locator, Message), oxa::result::NotFound);
        }
        // A count back at one shows that ManageException released whatever reference it took to
        // reach the tracer.
        EXPECT_EQ(tracer.References(), 1) << "the locator's own reference alone";
    }
    EXPECT_EQ(tracer.Records().size(), 1U);

    ServiceLocator withoutTracer;
    oxa::IServiceLocator* none = nullptr;
    // Both elements need the same static type for the braced list to be deduced, hence the cast
    // and the typed null. Neither locator yields a tracer, and the code must still be answered.
    for (oxa::IServiceLocator* locator : {static_cast<oxa::IServiceLocator*>(&withoutTracer), none}) {
        try {
            raise();
        } catch (...) {
            EXPECT_EQ(oxa::ManageException(locator, Message), oxa::result::NotFound);
        }
    }
}

} // namespace
