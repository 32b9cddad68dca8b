// What the provider of the cloud analyzers asks of the host when it is built, and how it fails
// when the host cannot give it.
#include "cloud_test_host.h"
#include "host/core_services.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace wz::test;
using ::testing::ElementsAre;
using wz::anti_phishing_facade::PnxUrlAnalyzerProvider;
using wz::url_reputation::AnalyzerMode;

constexpr auto FactoryFailure = static_cast<oxa::result_t>(0x80000045U);

// Makes its analyzers through the real factory, or fails the calls it is told to; records the
// modes it is asked for.
class ScriptedFactory final : public wz::host::HostObject<reputation::ICloudAnalyzerFactory>
{
public:
    // Runs before the members are destroyed, so a holder that still has a reference cannot call
    // into a factory whose list of modes is already gone.
    ~ScriptedFactory()
    {
        WaitUntilUnreferenced();
    }

    oxa::result_t CreateAnalyzer(const AnalyzerMode& mode, reputation::ICloudAnalyzer** analyzer) noexcept override
    {
        // Recorded before the outcome is chosen, so a call that is told to fail still shows up
        // among the modes.
        modes.push_back(mode);
        // A scripted failure returns without reaching the real factory or writing to the out
        // pointer, so the caller gets a code and no analyzer.
        return oxa::Failed(syncFailure) ? syncFailure : real->CreateAnalyzer(mode, analyzer);
    }
    oxa::result_t CreateAsyncAnalyzer(const AnalyzerMode& mode,
                                      reputation::ICloudAnalyzerAsync** analyzer) noexcept override
    {
        modes.push_back(mode);
        return oxa::Failed(asyncFailure) ? asyncFailure : real->CreateAsyncAnalyzer(mode, analyzer);
    }

    // Set before the factory is used.
    reputation::ICloudAnalyzerFactory* real = nullptr;
    oxa::result_t syncFailure = oxa::result::Ok;
    oxa::result_t asyncFailure = oxa::result::Ok;
    std::vector<AnalyzerMode> modes;
};

class ProviderTest : public ::testing::Test
{
protected:
    ProviderTest()
    {
        // The real factory is set before any test body can build a provider, because the
        // forwarding calls dereference it without a check.
        m_factory.real = m_road.factory.Get();
        m_road.core.locator.Publish<reputation::ICloudAnalyzerFactory>(&m_factory);
    }
    ~ProviderTest() override
    {
        // Work still in flight may hold objects and blocks, so it has to end before the two counts
        // are compared with those taken at the start.
        m_road.Settle();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_road.core.allocator.LiveBlocks(), m_blocksBefore);
    }

    // The failure that building a provider over `locator` throws.
    template <class Exception>
    Exception FailureOver(oxa::IServiceLocator* locator)
    {
        // Only the expected type is caught. Another exception escapes to the test and fails it
        // there, and a provider that does get built falls through to the failure below.
        try {
            const PnxUrlAnalyzerProvider provider(locator);
        } catch (const Exception& failure) {
            return failure;
        }
        ADD_FAILURE() << "the provider was built";
        throw std::logic_error("no failure");
    }

    // Published in the road's locators: it outlives them.
    ScriptedFactory m_factory;
    CloudRoad m_road;
    // Members are initialized in declaration order, so both counts are taken with the factory and
    // the road already in place: what those two hold is part of the baseline, and only what a test
    // leaves behind makes a difference.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    const std::size_t m_blocksBefore = m_road.core.allocator.LiveBlocks();
};

TEST_F(ProviderTest, AsksTheFactoryForACacheAnalyzerAndACacheAndCloudOne)
{
    const PnxUrlAnalyzerProvider provider(&m_road.core.locator);
    // The order is part of the check: the cache analyzer is asked for first, and each mode is
    // asked for once.
    EXPECT_THAT(m_factory.modes, ElementsAre(AnalyzerMode::CacheOnly, AnalyzerMode::CacheAndCloud));
}

TEST_F(ProviderTest, AFactoryThatFailsSaysWhichStepFailed)
{
    struct Case
    {
        // A pointer to member names the result that a case breaks, so one loop body serves both
        // steps.
        oxa::result_t ScriptedFactory::* failing;
        const char16_t* step;
    };
    for (const auto& [failing, step] :
         {Case{&ScriptedFactory::syncFailure, u"Can't create sync cloud analyzer (cache only)"},
          Case{&ScriptedFactory::asyncFailure, u"Can't create async cloud analyzer (cache+cloud)"}}) {
        // Both results are reset because the factory is shared by the cases. Without this the sync
        // failure of the first case would still be set in the second, which would then stop at the
        // sync step and never reach the async one.
        m_factory.syncFailure = oxa::result::Ok;
        m_factory.asyncFailure = oxa::result::Ok;
        m_factory.*failing = FactoryFailure;
        const auto failure = FailureOver<oxa::CheckResultFailedException>(&m_road.core.locator);
        EXPECT_EQ(failure.Code(), FactoryFailure);
        // The outer exception carries the factory's code and the nested one the text of the step;
        // the test stops here on null because the next line dereferences it.
        ASSERT_NE(failure.Nested(), nullptr);
        EXPECT_EQ(failure.Nested()->Description(), oxa::string16_t(step));
    }
}

TEST_F(ProviderTest, AHostWithoutTheFactoryOrTheNormalizerCannotHaveOne)
{
    // Declared after the factory, which it serves.
    wz::host::CoreServices bare;
    const auto noFactory = FailureOver<oxa::CheckResultFailedException>(&bare.locator);
    EXPECT_EQ(noFactory.Code(), oxa::result::NotFound);
    ASSERT_NE(noFactory.Nested(), nullptr);
    EXPECT_EQ(noFactory.Nested()->Description(),
              oxa::string16_t(u"Can't get wz::url_reputation::reputation::ICloudAnalyzerFactory"));

    bare.locator.Publish<reputation::ICloudAnalyzerFactory>(&m_factory);
    // With the factory published, building gets past the first failure and stops at the
    // normalizer, this time with another exception type that carries the interface id instead of a
    // result code.
    const auto noNormalizer = FailureOver<oxa::GetInterfaceException>(&bare.locator);
    EXPECT_EQ(noNormalizer.Iid(), app_core::IUrlTextNormalizer::Iid);
}

TEST_F(ProviderTest, TheNullAnalyzerNeedsALocatorAndItsAllocator)
{
    EXPECT_STREQ(FailureOver<std::invalid_argument>(nullptr).what(), "PnxUrlAnalyzerDummy::Create. sl is null");
    // The failure is armed just before the build, so it hits the allocation of the null analyzer;
    // the locator itself is valid here, which sets this case apart from the one above.
    m_road.core.allocator.FailRequest(1);
    EXPECT_STREQ(FailureOver<std::runtime_error>(&m_road.core.locator).what(),
                 "PnxUrlAnalyzerDummy::CreateInstance. fail");
}

} // namespace
