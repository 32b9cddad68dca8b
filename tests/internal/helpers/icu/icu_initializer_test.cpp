/*
 * Checks that ICU is started and tried with a sample once for all initializers, and that a failure
 * is not remembered, so the next call tries again. The two ICU calls are replaced by functions
 * that count their runs and answer with a status that the test sets. Both live in global atomics,
 * which the fixture resets before each test; afterwards it puts the real calls back and checks
 * that nothing was traced.
 */
#include "host/core_services.h"
#include "internal/helpers/icu/icu_initializer.h"
#include "internal/oxa/object_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/utypes.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using ::testing::IsEmpty;
using wz::icu::IcuCalls;
using wz::icu::IcuInitializer;
using wz::icu::ReplaceIcuCallsForTesting;

// What the replaced ICU calls answer, and how often they ran.
std::atomic<std::int32_t> g_startStatus{U_ZERO_ERROR};
// For the sample an overflow is the normal answer: it only measures the size it would need.
std::atomic<std::int32_t> g_sampleStatus{U_BUFFER_OVERFLOW_ERROR};
std::atomic<int> g_starts{0};
std::atomic<int> g_samples{0};

// The lambdas capture nothing and reach their state through the globals. These are atomic because
// one test calls Initialize from several threads.
constexpr IcuCalls CountingCalls{
    []() noexcept {
        ++g_starts;
        return g_startStatus.load();
    },
    []() noexcept {
        ++g_samples;
        return g_sampleStatus.load();
    },
};

class IcuStartUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_startStatus = U_ZERO_ERROR;
        g_sampleStatus = U_BUFFER_OVERFLOW_ERROR;
        g_starts = 0;
        g_samples = 0;
        // Keeps the real calls for TearDown. Each test counts from 0 and expects a start of its
        // own, so when tests share a process, the swap must also forget an earlier success.
        m_icu = ReplaceIcuCallsForTesting(CountingCalls);
    }

    void TearDown() override
    {
        ReplaceIcuCallsForTesting(m_icu);
        EXPECT_THAT(m_host.tracer.Records(), IsEmpty()) << "Initialize never traces";
        EXPECT_EQ(m_host.tracer.RecordRequests(), 0U);
    }

    oxa::objptr_t<wz::icu::IIcuInitializer> Create()
    {
        return oxa::CreateInstance<wz::icu::IIcuInitializer, IcuInitializer>(&m_host.locator);
    }

    IcuCalls m_icu{};
    wz::host::CoreServices m_host;
};

TEST_F(IcuStartUp, RunsIcuOnceForEveryInitializerAndInterface)
{
    const auto first = Create();
    const auto second = Create();
    // A second interface of the same object. The four calls below thus go through two objects and
    // two interfaces and still share one start.
    const auto engines = oxa::query_interface_cast<wz::engines::IIcuInitializer>(second.Get());

    EXPECT_EQ(first->Initialize(), oxa::result::Ok);
    EXPECT_EQ(first->Initialize(), oxa::result::Ok);
    EXPECT_EQ(second->Initialize(), oxa::result::Ok);
    EXPECT_EQ(engines->Initialize(), oxa::result::Ok);
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(g_samples, 1);
}

TEST_F(IcuStartUp, AFailedStartIsTriedAgainByTheNextCall)
{
    const auto initializer = Create();
    g_startStatus = U_FILE_ACCESS_ERROR;
    EXPECT_EQ(initializer->Initialize(), oxa::result::UnspecifiedError);
    EXPECT_EQ(initializer->Initialize(), oxa::result::UnspecifiedError);
    EXPECT_EQ(g_starts, 2);
    EXPECT_EQ(g_samples, 0) << "no sample runs on a library that did not start";

    g_startStatus = U_ZERO_ERROR;
    EXPECT_EQ(initializer->Initialize(), oxa::result::Ok);
    // Two failed starts and this one make 3, while the sample ran only after the start that
    // succeeded.
    EXPECT_EQ(g_starts, 3);
    EXPECT_EQ(g_samples, 1);
}

TEST_F(IcuStartUp, AFailedSampleIsTriedAgainByTheNextCall)
{
    const auto initializer = Create();
    g_sampleStatus = U_INVALID_CHAR_FOUND;
    EXPECT_EQ(initializer->Initialize(), oxa::result::UnspecifiedError);

    g_sampleStatus = U_BUFFER_OVERFLOW_ERROR;
    EXPECT_EQ(initializer->Initialize(), oxa::result::Ok);
    // A failed sample does not keep the successful start: the next call runs both again, hence 2
    // and 2.
    EXPECT_EQ(g_starts, 2);
    EXPECT_EQ(g_samples, 2);
}

struct Statuses
{
    const char* name;
    std::int32_t start;
    std::int32_t sample;
    oxa::result_t expected;
};

class IcuStatus : public IcuStartUp, public ::testing::WithParamInterface<Statuses>
{};

TEST_P(IcuStatus, DecidesWhetherIcuIsUsable)
{
    g_startStatus = GetParam().start;
    g_sampleStatus = GetParam().sample;
    EXPECT_EQ(Create()->Initialize(), GetParam().expected);
}

// ICU's errors are above 0 and its warnings below, so a status up to 0 passes for both calls. The
// overflow is above 0 too, yet it passes for the sample.
INSTANTIATE_TEST_SUITE_P(
    Table, IcuStatus,
    ::testing::Values(Statuses{"SampleMeasured", U_ZERO_ERROR, U_BUFFER_OVERFLOW_ERROR, oxa::result::Ok},
                      Statuses{"SampleConverted", U_ZERO_ERROR, U_ZERO_ERROR, oxa::result::Ok},
                      // Warnings are below 0 and say that ICU works.
                      Statuses{"Warnings", U_USING_DEFAULT_WARNING, U_USING_FALLBACK_WARNING, oxa::result::Ok},
                      Statuses{"StartFailed", U_ILLEGAL_ARGUMENT_ERROR, U_BUFFER_OVERFLOW_ERROR,
                               oxa::result::UnspecifiedError},
                      Statuses{"SampleFailed", U_ZERO_ERROR, U_ILLEGAL_ARGUMENT_ERROR, oxa::result::UnspecifiedError},
                      Statuses{"SampleUnterminated", U_ZERO_ERROR, U_STRING_NOT_TERMINATED_WARNING, oxa::result::Ok}),
    [](const ::testing::TestParamInfo<Statuses>& test) { return test.param.name; });

TEST_F(IcuStartUp, ConcurrentCallersStartIcuOnce)
{
    constexpr int Callers = 8;
    const auto initializer = Create();
    // Filled with a failure, so a caller that never stored its result would be noticed.
    std::vector<oxa::result_t> results(Callers, oxa::result::Unexpected);
    {
        // The inner block joins the threads at its end, so all results are written before they are
        // checked. Each thread writes its own element and needs no lock; the index is captured by
        // value because the loop goes on changing it.
        std::vector<std::jthread> callers;
        callers.reserve(Callers);
        for (int caller = 0; caller < Callers; ++caller) {
            callers.emplace_back(
                [&, caller] { results[static_cast<std::size_t>(caller)] = initializer->Initialize(); });
        }
    }
    EXPECT_THAT(results, ::testing::Each(oxa::result::Ok));
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(g_samples, 1);
}

// The library itself: it starts, and the sample asks only for the size it would need.
TEST_F(IcuStartUp, TheRealCallsStartIcuAndMeasureTheSample)
{
    // SetUp got the real calls back from the swap, so these two lines reach the library while the
    // counting ones are still installed.
    EXPECT_EQ(m_icu.start(), U_ZERO_ERROR);
    EXPECT_EQ(m_icu.runSample(), U_BUFFER_OVERFLOW_ERROR);

    ReplaceIcuCallsForTesting(m_icu);
    EXPECT_EQ(Create()->Initialize(), oxa::result::Ok);
}

TEST(IcuInitializer, AnswersItsTwoInterfacesAndNoOther)
{
    wz::host::CoreServices host;
    const auto first = oxa::CreateInstance<wz::icu::IIcuInitializer, IcuInitializer>(&host.locator);

    void* found = nullptr;
    ASSERT_EQ(first->QueryInterface(0, &found), oxa::result::Ok);
    EXPECT_EQ(found, first.Get());
    static_cast<oxa::IObject*>(found)->Release();

    const auto second = oxa::query_interface_cast<wz::engines::IIcuInitializer>(first.Get());
    // Each interface has its own address within the object, and asking the second for the first
    // leads back to the same pointer.
    EXPECT_NE(static_cast<void*>(second.Get()), static_cast<void*>(first.Get()));
    EXPECT_EQ(oxa::query_interface_cast<wz::icu::IIcuInitializer>(second.Get()), first);

    // Not null beforehand, so the check after the call shows that a refused interface clears the
    // pointer.
    found = &host;
    EXPECT_EQ(first->QueryInterface(oxa::IObjectFactory::Iid, &found), oxa::result::NoInterface);
    EXPECT_EQ(found, nullptr);
}

} // namespace
