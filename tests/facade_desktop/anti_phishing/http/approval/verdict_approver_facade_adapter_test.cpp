// The approver over the one the host hands to a monitor session: the question it asks with the
// client's unique process ID, and the detections it approves itself.
#include "../filter_parts_test_host.h"
#include "facade_desktop/anti_phishing/http/approval/verdict_approver_facade_adapter.h"
#include "host/anti_phishing_sinks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_phishing_facade::IVerdictApprover;
using wz::host::PhishingApproval;
using namespace wz::tests::anti_phishing;

class VerdictApproverFacadeAdapter : public FilterPartsHost
{
protected:
    ~VerdictApproverFacadeAdapter() override
    {
        m_adapter.Reset();
        EXPECT_EQ(m_hostApprover.References(), 0);
    }

    // The answer, and what was left in `approved`, which starts as `before`.
    std::pair<oxa::result_t, std::uint8_t> Approve(const VerdictApprovalRequest& request, std::uint8_t before)
    {
        std::uint8_t approved = before;
        const oxa::result_t answer = m_adapter->ApproveVerdict(&request, &approved);
        return {answer, approved};
    }

    wz::host::PhishingVerdictApprover m_hostApprover;
    oxa::objptr_t<IVerdictApprover> m_adapter =
        wz::anti_phishing::CreateVerdictApproverFacadeAdapter(&m_core.locator, &m_hostApprover, m_processMonitor.Get());
};

// The host hears the URL, the unique process ID and the source; neither referer nor target.
TEST_F(VerdictApproverFacadeAdapter, TheHostDecidesWithTheUniqueProcessId)
{
    EXPECT_EQ(Approve(Question(DetectSource::Heuristic, TargetUrl16), 0),
              std::make_pair(oxa::result::Ok, std::uint8_t{1}));
    m_hostApprover.Refuse(PageUrl16);
    EXPECT_EQ(Approve(Question(DetectSource::Cloud), 1), std::make_pair(oxa::result::Ok, std::uint8_t{0}));

    EXPECT_THAT(m_hostApprover.Asked(),
                ElementsAre(PhishingApproval{PageUrl16, BrowserUniqueId, DetectSource::Heuristic},
                            PhishingApproval{PageUrl16, BrowserUniqueId, DetectSource::Cloud}));
}

TEST_F(VerdictApproverFacadeAdapter, TheHostsCodeIsPassedOnAsItIs)
{
    m_hostApprover.Fail(HostFailure);
    EXPECT_EQ(Approve(Question(DetectSource::Database), 1), std::make_pair(HostFailure, std::uint8_t{1}));
    m_hostApprover.Fail(oxa::result::False);
    EXPECT_EQ(Approve(Question(DetectSource::Database), 1).first, oxa::result::False);
}

// Nobody could be asked on behalf of a process that the host does not know.
TEST_F(VerdictApproverFacadeAdapter, ADetectionForAnUnknownProcessIsApprovedWithoutAQuestion)
{
    m_hostApprover.Refuse(PageUrl16);

    EXPECT_EQ(Approve(Question(DetectSource::Cloud, u"", StrangerPid), 0),
              std::make_pair(oxa::result::Ok, std::uint8_t{1}));

    EXPECT_THAT(m_hostApprover.Asked(), IsEmpty());
    EXPECT_THAT(Traces(oxa::trace_level::Warning, "Verdict approved"),
                ElementsAre("Verdict approved because can't get uniqueProcessId for pid: 9999"));
}

TEST_F(VerdictApproverFacadeAdapter, NullArgumentsAreAFailedPrecondition)
{
    std::uint8_t approved = 1;
    const VerdictApprovalRequest request = Question(DetectSource::Cloud);
    EXPECT_EQ(m_adapter->ApproveVerdict(nullptr, &approved), oxa::result::UnknownException);
    EXPECT_EQ(m_adapter->ApproveVerdict(&request, nullptr), oxa::result::UnknownException);
    EXPECT_THAT(m_hostApprover.Asked(), IsEmpty());

    EXPECT_THROW(
        wz::anti_phishing::CreateVerdictApproverFacadeAdapter(&m_core.locator, nullptr, m_processMonitor.Get()),
        oxa::CheckFailedException);
    EXPECT_THROW(wz::anti_phishing::CreateVerdictApproverFacadeAdapter(&m_core.locator, &m_hostApprover, nullptr),
                 oxa::CheckFailedException);
}

} // namespace
