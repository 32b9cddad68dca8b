// What the request side leaves for the response side of one session.
#include "../filter_parts_test_host.h"
#include "facade_desktop/anti_phishing/http/common/session_context.h"

#include <gtest/gtest.h>

namespace {

using wz::anti_phishing::AnalysisResult;
using wz::anti_phishing::ISessionContext;
using namespace wz::tests::anti_phishing;

using SessionContext = FilterPartsHost;

// The context is filled, its source is changed, and then the fields are read back one by one.
TEST_F(SessionContext, HandsOutACopyOfWhatItWasMadeWith)
{
    AnalysisResult result;
    result.phishingDetected = 1;
    result.detectSource = DetectSource::Heuristic;
    result.isApproved = 0;
    result.attackTargetUrl = TargetUrl16;
    result.isSilentVerdict = 1;
    const auto context = wz::anti_phishing::CreateSessionContext(&m_core.locator, result);
    // Changed after the context was made. If the context referred to the caller's result instead
    // of copying it, the target read below would be this text.
    result.attackTargetUrl = u"changed later";

    AnalysisResult read;
    ASSERT_EQ(context->GetAnalysisResult(&read), oxa::result::Ok);
    EXPECT_EQ(read.phishingDetected, 1);
    EXPECT_EQ(read.detectSource, DetectSource::Heuristic);
    EXPECT_EQ(read.isApproved, 0);
    EXPECT_EQ(Narrow(read.attackTargetUrl), "http://bank.example.org/");
    EXPECT_EQ(read.isSilentVerdict, 1);
    // A null result pointer is answered with an error code, and the context stays usable.
    EXPECT_EQ(context->GetAnalysisResult(nullptr), oxa::result::UnknownException);
    // Checked while the context is still alive, so its memory can't have come from the host's
    // allocator.
    EXPECT_EQ(m_core.allocator.LiveBlocks(), 0U) << "the context lives on the module heap";
}

// The host keeps the context as a plain object and the response side asks it for its interface.
TEST_F(SessionContext, IsFoundThroughItsInterface)
{
    const auto context = wz::anti_phishing::CreateSessionContext(&m_core.locator, AnalysisResult{});
    // From here on the context is reached through the base interface, as the host would hold it.
    const oxa::objptr_t<oxa::IObject> kept(context.Get());
    // Id 0 and the context's own id must both lead to the same object, which the pointer
    // comparison confirms.
    for (const oxa::iid_t iid : {oxa::iid_t{0}, ISessionContext::Iid}) {
        oxa::objptr_t<ISessionContext> found;
        EXPECT_EQ(kept->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(found.Get(), context.Get());
    }
    oxa::objptr_t<ISessionContext> other;
    // An id that the context doesn't implement is refused.
    EXPECT_EQ(kept->QueryInterface(0x4A91EE07, other.ReceiveObject()), oxa::result::NoInterface);
}

} // namespace
