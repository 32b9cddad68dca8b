// The host services that a filter factory gathers once for its filters.
#include "../filter_parts_test_host.h"
#include "app_ctrl/process_culture.h"
#include "facade_desktop/anti_phishing/http/common/services.h"
#include "host/service_locator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace wz::tests::anti_phishing;
namespace custom_url_processor = traffic_processing::protocollers::http::custom_url_processor;

// Shortens the expected order and the parameter list below, which both name this interface.
constexpr oxa::iid_t WhiteListIid = wz::anti_phishing::ITemporaryWhiteUrls::Iid;

// Adds the white list to the host's services through a second locator. That locator is destroyed
// before the base fixture checks that the white list has no references left.
class Services : public FilterPartsHost
{
protected:
    Services()
    {
        // Publishing takes one reference, which is the baseline of 1 in the counts below.
        m_locator.Publish<wz::anti_phishing::ITemporaryWhiteUrls>(&m_whiteList);
    }

    // The white list is served by the factory's own locator.
    wz::host::ServiceLocator m_locator{&m_core.locator};
};

TEST_F(Services, AreTakenInTheirOrderAndGivenBackWithTheBundle)
{
    auto services = wz::anti_phishing::CreateServices(&m_locator);

    EXPECT_EQ(services->temporaryWhiteUrls.Get(), &m_whiteList);
    EXPECT_TRUE(services->customUrlRegistry);
    EXPECT_EQ(services->cultureServices.processMonitor.Get(), m_processMonitor.Get());
    EXPECT_EQ(services->cultureServices.processInfo.Get(), m_processInfo.Get());
    EXPECT_EQ(services->cultureServices.cultureProvider.Get(), m_cultures.Get());
    // One reference belongs to the locator and one to the bundle.
    EXPECT_EQ(m_whiteList.References(), 2);
    // The locator notes what it is asked for, including the interfaces that the host's locator
    // behind it serves. A change in the gathering order fails here.
    const std::vector<oxa::iid_t> order{WhiteListIid, custom_url_processor::ICustomUrlProcessor::Iid,
                                        app_ctrl::IProcessMonitor::Iid, app_ctrl::IProcessInfoProvider::Iid,
                                        app_ctrl::ICultureProvider::Iid};
    EXPECT_EQ(m_locator.Requests(), order);

    services.reset();
    EXPECT_EQ(m_whiteList.References(), 1) << "only the locator holds it";
}

// Runs the same test once for each interface that the bundle takes.
class MissingService : public Services, public ::testing::WithParamInterface<oxa::iid_t>
{};

TEST_P(MissingService, FailsTheBundle)
{
    m_locator.Fail(GetParam(), HostFailure);
    // Caught by hand rather than with EXPECT_THROW, because the interface id and the code inside
    // the exception are checked as well.
    try {
        wz::anti_phishing::CreateServices(&m_locator);
        FAIL() << "no exception";
    } catch (const oxa::GetInterfaceException& failure) {
        EXPECT_EQ(failure.Iid(), GetParam());
        EXPECT_EQ(failure.Code(), HostFailure);
    }
    // When a later service fails, the white list has already been taken, so this checks that the
    // half-built bundle lets go of it.
    EXPECT_EQ(m_whiteList.References(), 1) << "nothing is kept of a bundle that failed";
}

INSTANTIATE_TEST_SUITE_P(Services, MissingService,
                         ::testing::Values(WhiteListIid, custom_url_processor::ICustomUrlProcessor::Iid,
                                           app_ctrl::IProcessMonitor::Iid, app_ctrl::IProcessInfoProvider::Iid,
                                           app_ctrl::ICultureProvider::Iid));

TEST_F(Services, ACustomUrlProcessorWithoutARegistryFailsTheBundle)
{
    // The processor itself is found here and fails one step later, when asked for its registry.
    // That is why the exception is of another type and carries a code but no interface id.
    m_customUrls.Fail(wz::host::CustomUrlStep::Registry, HostFailure);
    try {
        wz::anti_phishing::CreateServices(&m_locator);
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), HostFailure);
    }
}

} // namespace
