// The stand-in host's drovan services for the tests of the drovan helpers: a locator of their
// own whose root provider has been made the global root. Every test ends with the drovan heap
// empty, so that a test that leaks a block fails.
#pragma once

#include "drovan/root.h"
#include "drovan/serializable.h"
#include "drovan/types.h"
#include "host/drovan.h"
#include "host/service_locator.h"
#include "internal/helpers/drovan/g_root_initializer.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace wz::tests {

class DrovanTest : public ::testing::Test
{
protected:
    DrovanTest()
    {
        helpers::drovan::InitializeGlobalRoot(m_locator.get());
    }
    ~DrovanTest() override
    {
        EXPECT_EQ(m_drovan.LiveBlocks(), 0U);
        // The locator goes before the services it holds references to.
        m_locator.reset();
    }

    std::unique_ptr<host::ServiceLocator> m_locator = std::make_unique<host::ServiceLocator>();
    host::DrovanHost m_drovan{*m_locator};
};

// A new default object of the host's type `typeId`, made by the global root.
inline ::drovan::cSerializable* CreateHostObject(::drovan::type_id_t typeId)
{
    ::drovan::cSerializable* object = nullptr;
    EXPECT_EQ(::drovan::GlobalRoot()->CreateObject(typeId, &object), ::drovan::error::Ok);
    return object;
}

inline void FreeHostObject(::drovan::cSerializable* object)
{
    EXPECT_EQ(::drovan::GlobalRoot()->FreeObject(object), ::drovan::error::Ok);
}

// The object that an owned pointer holds, read by value: in a structure packed to 4 the pointer
// may not be aligned for a reference to it (64-bit builds).
template <class Holder>
::drovan::cSerializable* Held(const Holder& holder)
{
    return holder.object;
}

// What a CheckResultFailedException that an operation threw carried; code 0 when none was thrown.
struct Failure
{
    oxa::result_t code = oxa::result::Ok;
    std::string file;
};

template <class Operation>
Failure FailureOf(Operation&& operation)
{
    try {
        operation();
    } catch (const oxa::CheckResultFailedException& error) {
        return {error.Code(), error.File() == nullptr ? "" : error.File()};
    }
    return {};
}

// Runs `body` in a fresh process, for what happens before the host's routines are first found:
// once found they are kept for the life of the binary. A threadsafe death test runs the test anew
// in a child; `body` answers what went wrong, or nothing.
template <class Body>
void InFreshProcess(Body body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = body();
            std::fputs(failure.c_str(), stderr);
            // The child has no threads left; exit runs the sanitizers' final checks.
            std::exit(failure.empty() ? EXIT_SUCCESS : EXIT_FAILURE); // NOLINT(concurrency-mt-unsafe)
        },
        ::testing::ExitedWithCode(EXIT_SUCCESS), "");
}

} // namespace wz::tests
