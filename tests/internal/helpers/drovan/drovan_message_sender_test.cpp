// The module's one drovan sender, over the stand-in host's messaging service.
#include "drovan/detection.h"
#include "drovan/messaging.h"
#include "drovan_test_host.h"
#include "internal/helpers/drovan/drovan_message_sender.h"
#include "internal/oxa/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using wz::helpers::drovan::SendDrovanMessage;

constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
constexpr std::uint32_t LateDetectionClass = 0x57701BA6;

class DrovanMessageSender : public wz::tests::DrovanTest, public ::testing::WithParamInterface<::drovan::error_t>
{
protected:
    ::drovan::error_t Send(::drovan::cSerializable& structure)
    {
        return SendDrovanMessage(m_locator.get(), LateDetectionClass, 0, structure);
    }
};

// Mapping the codes is the caller's: 2, 3 and failures come back as the host said them.
TEST_P(DrovanMessageSender, DeliversUnderTheClassAndIdAndAnswersTheHostsCode)
{
    m_drovan.SetSendResult(GetParam());
    ::drovan::cAntiMalwareVerdictApproverParams request;
    request.processId = 42;
    EXPECT_EQ(Send(request), GetParam());
    const auto sent = m_drovan.Sent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].messageClass, LateDetectionClass);
    EXPECT_EQ(sent[0].messageId, 0U);
    EXPECT_EQ(sent[0].typeId, ::drovan::cAntiMalwareVerdictApproverParams::TypeId);
    EXPECT_THAT(sent[0].numbers, ElementsAre(42, 1, 0, 1));
}

INSTANTIATE_TEST_SUITE_P(Codes, DrovanMessageSender,
                         ::testing::Values(0, 2, 3, static_cast<::drovan::error_t>(0x800000C5U),
                                           ::drovan::error::OutOfMemory));

TEST_F(DrovanMessageSender, HandsBackWhatTheHostAnsweredInTheStructure)
{
    m_drovan.SetReplyWord(0);
    ::drovan::cAntiMalwareVerdictApproverParams request;
    ASSERT_EQ(Send(request), ::drovan::error::Ok);
    EXPECT_EQ(request.reply, 0U);
}

TEST_F(DrovanMessageSender, WithoutMessagingThrowsForItsInterfaceAndSendsNothing)
{
    m_locator->Fail(::drovan::IDrovanMessaging::Iid, HostFailure);
    ::drovan::cAntiMalwareVerdictApproverParams request;
    try {
        Send(request);
        FAIL() << "no exception";
    } catch (const oxa::GetInterfaceException& error) {
        EXPECT_EQ(error.Iid(), ::drovan::IDrovanMessaging::Iid);
        EXPECT_EQ(error.Code(), HostFailure);
    }
    EXPECT_THAT(m_drovan.Sent(), IsEmpty());
}

TEST_F(DrovanMessageSender, ThrowsTheCodeOfAMessengerThatCannotBeHad)
{
    m_drovan.FailGetMessenger(HostFailure);
    ::drovan::cAntiMalwareVerdictApproverParams request;
    const auto failure = wz::tests::FailureOf([&] { Send(request); });
    EXPECT_EQ(failure.code, HostFailure);
    EXPECT_THAT(failure.file, EndsWith("internal/helpers/drovan/drovan_message_sender.cpp"));
    EXPECT_THAT(m_drovan.Sent(), IsEmpty());
}

TEST_F(DrovanMessageSender, ThrowsNotFoundForAMessagingServiceThatHandsOutNoMessenger)
{
    m_drovan.HandOutNoMessenger();
    ::drovan::cAntiMalwareVerdictApproverParams request;
    const auto failure = wz::tests::FailureOf([&] { Send(request); });
    EXPECT_EQ(failure.code, oxa::result::NotFound);
    EXPECT_THAT(failure.file, EndsWith("internal/helpers/drovan/drovan_message_sender.cpp"));
    EXPECT_THAT(m_drovan.Sent(), IsEmpty());
}

} // namespace
