// The drovan adapter as the host gets it, through its class factory, over the stand-in host's
// drovan framework: what each operation sends, what comes back, and what happens when the host
// or its heap fails.
#include "adapter_test_host.h"
#include "drovan/messaging.h"
#include "drovan/root.h"
#include "wz/anti_banner_facade/verdict_feedback.h"
#include "wz/anti_malware/http_not_blocked_detect.h"
#include "wz/anti_malware/pipeline_verdict_approver.h"
#include "wz/anti_malware/verdict_feedback.h"
#include "wz/application_usage_control/events_sink.h"
#include "wz/file_download_control/events_sink.h"
#include "wz/internet_usage_control/events_sink.h"
#include "wz/key_word_control/events_sink.h"
#include "wz/personal_info_control/events_sink.h"
#include "wz/web_site_control/events_sink.h"
#include "wz/web_site_control/verdict_feedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ios>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using wz::host::SentDrovanMessage;
using wz::host::TraceRecord;
using namespace wz::tests;

namespace application_usage_control = wz::application_usage_control;
namespace anti_malware = wz::anti_malware;
namespace web_site_control = wz::web_site_control;

using Bytes = std::vector<std::uint8_t>;

constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
constexpr std::uint32_t AllBits = 0xFFFFFFFF;
constexpr std::uint64_t ApplicationId = 0x1234567890ABCDEF;
constexpr std::uint64_t ApplicationIdLow = 0x90ABCDEF;
constexpr std::uint64_t DateTimeUnitsPerSecond = 100000000;
using Block = std::array<std::uint8_t, 16>;
constexpr Block FileMd5{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
constexpr Block FirstCategory{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr Block SecondCategory{16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

// The blocks of a message, as the host records them.
std::vector<Bytes> Blocks(std::initializer_list<Block> blocks)
{
    std::vector<Bytes> recorded;
    for (const Block& block : blocks) {
        recorded.emplace_back(block.begin(), block.end());
    }
    return recorded;
}

application_usage_control::ApplicationInfo Application()
{
    application_usage_control::ApplicationInfo application;
    application.instanceId = CountingId;
    application.applicationId = ApplicationId;
    application.fileMd5 = FileMd5;
    application.user = u"user-7";
    application.categoryIds.push_back(FirstCategory);
    application.categoryIds.push_back(SecondCategory);
    return application;
}

// The words of a report event: its task header, its two host words, then its own.
std::vector<std::uint64_t> ReportNumbers(std::uint32_t start, std::uint32_t end, std::uint32_t eventCode,
                                         std::uint32_t kind, std::uint32_t duration, std::uint32_t resultClass)
{
    return {AllBits, AllBits, AllBits,       AllBits,   AllBits, 0,        AllBits,    AllBits,
            start,   end,     ApplicationId, eventCode, kind,    duration, resultClass};
}

web_site_control::FinalVerdictEvent FinalVerdict()
{
    web_site_control::FinalVerdictEvent event;
    event.text8 = "http://b\xC3\xBC"
                  "cher.example.com/";
    event.text16 = u"user-3";
    event.verdict.recommendedAction = web_site_control::RecommendedAction::Deny;
    event.verdict.verdictReason = web_site_control::VerdictReason::Categories;
    event.verdict.categories.push_back({web_site_control::CategoryReason::Database, 107});
    event.verdict.categories.push_back({web_site_control::CategoryReason::Heuristic, 108});
    event.verdict.categories.push_back({web_site_control::CategoryReason::Cloud, 109});
    event.verdict.isFinal = true;
    event.flag = true;
    return event;
}

// One operation of the adapter, what it sends, and the name its failed send is traced with.
struct OperationCase
{
    const char* name;
    std::function<oxa::result_t(oxa::IObject& adapter)> call;
    std::uint32_t messageClass;
    std::uint32_t messageId;
    ::drovan::type_id_t typeId;
    std::vector<std::u16string> texts;
    // The last words of the message.
    std::vector<std::uint64_t> lastNumbers;
    // Not compared when empty.
    std::vector<Bytes> blocks;
    std::string failureName;
};

void PrintTo(const OperationCase& operation, std::ostream* out)
{
    *out << operation.name;
}

std::vector<OperationCase> Operations()
{
    namespace internet_usage_control = wz::internet_usage_control;
    namespace file_download_control = wz::file_download_control;
    const oxa::FileTime newYear = oxa::FileTime::FromTicks(NewYear2020Ticks);
    const std::vector<std::u16string> lateDetectionTexts = [] {
        std::vector<std::u16string> texts(11);
        texts.emplace_back(u"http://late.example.com/");
        return texts;
    }();
    return {
        {"WebSiteControlFalsePositive",
         [](oxa::IObject& adapter) {
             return As<web_site_control::IVerdictFeedback>(adapter)->OnFalsePositive(u"user-1",
                                                                                     "http://b\xC3\xBC"
                                                                                     "cher.example.com/",
                                                                                     true);
         },
         0x6496EE19,
         0xE6A2AB42,
         0x0FAD2600,
         {u"user-1", u"http://bücher.example.com/"},
         {1},
         {},
         "wz::DrovanAdapter::OnFalsePositive"},
        {"FinalVerdict",
         [](oxa::IObject& adapter) {
             return As<web_site_control::IWebSiteControlEventsSink>(adapter)->OnFinalVerdict(FinalVerdict());
         },
         0x8F878EA8,
         0x09B92A81,
         0x0FAD2700,
         {u"http://bücher.example.com/", u"user-3"},
         {1, 4, 1, 107, 2, 108, 3, 109, 1, 1},
         {},
         "wz::DrovanAdapter::OnFinalVerdict"},
        {"InternetSessionStarted",
         [=](oxa::IObject& adapter) {
             return As<internet_usage_control::IInternetUsageControlEventsSink>(adapter)->InternetSessionStarted(
                 u"session-1", CountingId, newYear);
         },
         0x33041A1B,
         0x0E748B79,
         0x0FAD2A00,
         {u"session-1"},
         {NewYear2020DateTime},
         Blocks({CountingGuid}),
         "wz::DrovanAdapter::InternetSessionStarted"},
        {"BeforeInternetSessionEnded",
         [=](oxa::IObject& adapter) {
             return As<internet_usage_control::IInternetUsageControlEventsSink>(adapter)->BeforeInternetSessionEnded(
                 u"session-2", CountingId, oxa::FileTime::FromTicks(NewYear2020Ticks + TicksPerSecond));
         },
         0x33041A1B,
         0x5F654124,
         0x0FAD2B00,
         {u"session-2"},
         {NewYear2020DateTime + DateTimeUnitsPerSecond},
         Blocks({CountingGuid}),
         "wz::DrovanAdapter::BeforeInternetSessionEnded"},
        // The end has half a second more, which a drovan date-time drops.
        {"InternetSessionEnded",
         [=](oxa::IObject& adapter) {
             return As<internet_usage_control::IInternetUsageControlEventsSink>(adapter)->InternetSessionEnded(
                 u"session-3", CountingId, newYear,
                 oxa::FileTime::FromTicks(NewYear2020Ticks + 3600 * TicksPerSecond + 500 * TicksPerMillisecond), 77);
         },
         0x33041A1B,
         0xA248E143,
         0x0FAD2C00,
         {u"session-3"},
         {NewYear2020DateTime, NewYear2020DateTime + 3600 * DateTimeUnitsPerSecond, 77},
         Blocks({CountingGuid}),
         "wz::DrovanAdapter::InternetSessionEnded"},
        {"InternetSessionBlocked",
         [=](oxa::IObject& adapter) {
             return As<internet_usage_control::IInternetUsageControlEventsSink>(adapter)->InternetSessionBlocked(
                 u"session-4", CountingId, newYear, 55);
         },
         0x33041A1B,
         0x60B7F623,
         0x0FAD2D00,
         {u"session-4"},
         {NewYear2020DateTime, 55},
         Blocks({CountingGuid}),
         ""},
        {"KeyWordFound",
         [](oxa::IObject& adapter) {
             return As<wz::key_word_control::IKeyWordControlEventsSink>(adapter)->OnKeyWordFound(
                 u"outer", {u"key-16", "key-8-first", "key-8-second"});
         },
         0xFB6BEDE3,
         0xF997F867,
         0x0FAD2F00,
         {u"outer", u"key-8-first", u"key-8-second", u"key-16"},
         {},
         {},
         "wz::DrovanAdapter::OnKeyWordFound"},
        {"PersonalInfoFound",
         [](oxa::IObject& adapter) {
             return As<wz::personal_info_control::IPersonalInfoControlEventsSink>(adapter)->OnKeyWordFound(
                 u"outer", {u"first-16", u"second-16", "first-8", "second-8"});
         },
         0x2D31D210,
         0xA32EC737,
         0x0FAD3100,
         {u"outer", u"first-8", u"second-8", u"second-16", u"first-16"},
         {},
         {},
         "wz::DrovanAdapter::OnKeyWordFound"},
        {"FileDownloadDenied",
         [](oxa::IObject& adapter) {
             return As<file_download_control::IFileDownloadControlEventsSink>(adapter)->OnFileDownloadDenied(
                 u"denied", {"setup.exe", 3});
         },
         0xD8F6CE05,
         0x55EFE42C,
         0x0FAD3200,
         {u"denied", u"setup.exe"},
         {1, 4},
         {},
         "wz::DrovanAdapter::CallDrovanEventSink"},
        {"FileDownloadDeniedWithoutFlag",
         [](oxa::IObject& adapter) {
             return As<file_download_control::IFileDownloadControlEventsSink>(adapter)->OnFileDownloadDeniedWithoutFlag(
                 u"denied", {"setup.exe", 0});
         },
         0xD8F6CE05,
         0x55EFE42C,
         0x0FAD3200,
         {u"denied", u"setup.exe"},
         {0, 1},
         {},
         "wz::DrovanAdapter::CallDrovanEventSink"},
        {"ApproveVerdict",
         [](oxa::IObject& adapter) {
             bool approved = false;
             return As<anti_malware::IPipelineVerdictApprover>(adapter)->ApproveVerdict(
                 "http://malware.example.com/", 42, {true, anti_malware::DetectSource::Cloud}, approved);
         },
         0x8C8EF485,
         0,
         0xBF870A00,
         {u"http://malware.example.com/"},
         {42, 2, 1, 1},
         {},
         "wz::DrovanAdapter::ApproveVerdict"},
        {"AntiMalwareFalsePositive",
         [](oxa::IObject& adapter) {
             return As<anti_malware::IVerdictFeedback>(adapter)->OnFalsePositive(u"am-16", "am-8-first", "am-8-second");
         },
         0xD624DD91,
         0,
         0xBF870B00,
         {u"am-8-first", u"am-16", u"am-8-second"},
         {},
         {},
         "wz::DrovanAdapter::OnFalsePositive"},
        // The ask-action words of a late detection, with the two that the sender sets.
        {"NotBlockedDetect",
         [](oxa::IObject& adapter) {
             return As<anti_malware::IAntiMalwareHttpNotBlockedDetect>(adapter)->OnNotBlockedDetect(
                 u"http://late.example.com/");
         },
         0x57701BA6,
         0,
         0xBF870D00,
         lateDetectionTexts,
         {0, 512, 0, 512, 512, 512, 0, 10000, 1},
         {},
         "wz::DrovanAdapter::OnNotBlockedDetect"},
        {"ApplicationStartBlocked",
         [=](oxa::IObject& adapter) {
             return As<application_usage_control::IApplicationUsageControlEventsSink>(adapter)->ApplicationStartBlocked(
                 Application(), newYear, 5, CountingId);
         },
         0x80F86A1F,
         0x441E65BB,
         0x0FAD0600,
         {u"", u"", u"user-7"},
         ReportNumbers(NewYear2020, NewYear2020, 1, 5, 0, 1),
         Blocks({FileMd5, CountingGuid, FirstCategory, SecondCategory}),
         "wz::DrovanAdapter::SendApplicationUsageControlReport"},
        {"ApplicationStarted",
         [=](oxa::IObject& adapter) {
             return As<application_usage_control::IApplicationUsageControlEventsSink>(adapter)->ApplicationStarted(
                 Application(), newYear, 12, CountingId);
         },
         0x80F86A1F,
         0x441E65BB,
         0x0FAD0600,
         {u"", u"", u"user-7"},
         ReportNumbers(NewYear2020, AllBits, 2, 0, 0, 3),
         Blocks({FileMd5, CountingGuid, FirstCategory, SecondCategory}),
         "wz::DrovanAdapter::SendApplicationUsageControlReport"},
        {"ApplicationWarning",
         [=](oxa::IObject& adapter) {
             return As<application_usage_control::IApplicationUsageControlEventsSink>(adapter)->ApplicationWarning(
                 Application(), 99, newYear);
         },
         0x80F86A1F,
         0x9DE4E83C,
         0x0FAD0C00,
         {u"user-7", u"00112233-4455-6677-8899-AABBCCDDEEFF"},
         {ApplicationIdLow, NewYear2020},
         Blocks({FileMd5}),
         "wz::DrovanAdapter::SendApplicationUsageControlReport"},
        {"ApplicationTerminate",
         [=](oxa::IObject& adapter) {
             return As<application_usage_control::IApplicationUsageControlEventsSink>(adapter)->ApplicationTerminate(
                 Application(), newYear, {5, 6, 7}, 9);
         },
         0x80F86A1F,
         0x9DE4E83C,
         0x0FAD0900,
         {u"user-7", u"00112233-4455-6677-8899-AABBCCDDEEFF"},
         {ApplicationIdLow, NewYear2020, 5, 6, 7, 2},
         Blocks({FileMd5}),
         "wz::DrovanAdapter::SendApplicationUsageControlReport"},
        {"ApplicationWarningCancel",
         [](oxa::IObject& adapter) {
             return As<application_usage_control::IApplicationUsageControlEventsSink>(adapter)
                 ->ApplicationWarningCancel(Application(), true);
         },
         0x80F86A1F,
         0x9DE4E83C,
         0x0FAD0A00,
         {u"user-7", u"00112233-4455-6677-8899-AABBCCDDEEFF"},
         {ApplicationIdLow, 1},
         Blocks({FileMd5}),
         "wz::DrovanAdapter::SendApplicationUsageControlReport"},
        {"ApplicationStopped",
         [=](oxa::IObject& adapter) {
             return As<application_usage_control::IApplicationUsageControlEventsSink>(adapter)->ApplicationStopped(
                 Application(), newYear, UnixFileTime(NewYear2020 + 3600), 2, 5, CountingId);
         },
         0x80F86A1F,
         0x441E65BB,
         0x0FAD0600,
         {u"", u"", u"user-7"},
         ReportNumbers(NewYear2020, NewYear2020 + 3600, 1, 5, 3600, 1),
         Blocks({FileMd5, CountingGuid, FirstCategory, SecondCategory}),
         "wz::DrovanAdapter::SendApplicationUsageControlReport"},
    };
}

std::vector<std::uint64_t> LastNumbers(const SentDrovanMessage& message, std::size_t count)
{
    if (count > message.numbers.size()) {
        return message.numbers;
    }
    return {message.numbers.end() - static_cast<std::ptrdiff_t>(count), message.numbers.end()};
}

class Operation : public ::testing::TestWithParam<OperationCase>
{
protected:
    AdapterHost m_host;
};

TEST_P(Operation, SendsOneMessageWithItsValuesInTheirFields)
{
    const OperationCase& operation = GetParam();
    {
        const auto adapter = m_host.Adapter();
        ASSERT_TRUE(adapter);
        EXPECT_EQ(operation.call(*adapter), oxa::result::Ok);
    }
    const auto sent = m_host.drovan->Sent();
    ASSERT_EQ(sent.size(), 1U);
    const SentDrovanMessage& message = sent.front();
    EXPECT_EQ(message.messageClass, operation.messageClass);
    EXPECT_EQ(message.messageId, operation.messageId);
    EXPECT_EQ(message.typeId, operation.typeId);
    EXPECT_EQ(message.texts, operation.texts);
    EXPECT_EQ(LastNumbers(message, operation.lastNumbers.size()), operation.lastNumbers);
    if (!operation.blocks.empty()) {
        EXPECT_EQ(message.blocks, operation.blocks);
    }
    EXPECT_EQ(m_host.drovan->LiveBlocks(), 0U) << "the message is gone again";
    EXPECT_THAT(m_host.RecordsAt(oxa::trace_level::Error), IsEmpty());
}

TEST_P(Operation, TracesAFailedSendWithItsNameAndAnswersTheMappedCode)
{
    const OperationCase& operation = GetParam();
    m_host.drovan->SetSendResult(NotFoundByHost);
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    EXPECT_EQ(operation.call(*adapter), oxa::result::NotFound);
    EXPECT_THAT(m_host.RecordsAt(oxa::trace_level::Error),
                ElementsAre(TraceRecord{oxa::trace_level::Error, operation.failureName + " failed: -2147483451"}));
    EXPECT_EQ(m_host.drovan->Sent().size(), 1U);
    EXPECT_EQ(m_host.drovan->LiveBlocks(), 0U) << "a failed message is destroyed too";
}

TEST_P(Operation, WithoutMessagingSendsNothingAndAnswersTheLocatorsCode)
{
    const OperationCase& operation = GetParam();
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    m_host.core.locator.Fail(::drovan::IDrovanMessaging::Iid, HostFailure);
    EXPECT_EQ(operation.call(*adapter), HostFailure);
    EXPECT_THAT(m_host.drovan->Sent(), IsEmpty());
    const auto errors = m_host.RecordsAt(oxa::trace_level::Error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_THAT(errors[0].text, HasSubstr("0x4b789bee"));
    EXPECT_EQ(m_host.drovan->LiveBlocks(), 0U);
}

TEST_P(Operation, WhenTheMessengerCannotBeHadSendsNothingAndAnswersItsCode)
{
    const OperationCase& operation = GetParam();
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    m_host.drovan->FailGetMessenger(HostFailure);
    EXPECT_EQ(operation.call(*adapter), HostFailure);
    EXPECT_THAT(m_host.drovan->Sent(), IsEmpty());
    EXPECT_EQ(m_host.drovan->LiveBlocks(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Table, Operation, ::testing::ValuesIn(Operations()),
                         [](const auto& operation) { return operation.param.name; });

class DrovanAdapter : public ::testing::Test
{
protected:
    AdapterHost m_host;
};

// The address of the adapter's interface I.
template <class I>
void* InterfaceOf(wz::DrovanAdapter& adapter)
{
    return static_cast<I*>(&adapter);
}

TEST_F(DrovanAdapter, AnswersItsElevenInterfacesAndTheFirstAsZero)
{
    namespace internet_usage_control = wz::internet_usage_control;
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    // The adapter is reached from what 0 gives, taken as the first interface: had 0 given
    // another, the first ID would not give what it does.
    auto& implementation = static_cast<wz::DrovanAdapter&>(static_cast<web_site_control::IVerdictFeedback&>(*adapter));
    const std::array<std::pair<oxa::iid_t, void*>, 11> interfaces{{
        {0xFEEB4F13, InterfaceOf<web_site_control::IVerdictFeedback>(implementation)},
        {0xDE09D2D4, InterfaceOf<web_site_control::IWebSiteControlEventsSink>(implementation)},
        {0x9F9CC926, InterfaceOf<internet_usage_control::IInternetUsageControlEventsSink>(implementation)},
        {0x692DFF01, InterfaceOf<wz::key_word_control::IKeyWordControlEventsSink>(implementation)},
        {0x40D4563F, InterfaceOf<wz::personal_info_control::IPersonalInfoControlEventsSink>(implementation)},
        {0xA58AC108, InterfaceOf<wz::file_download_control::IFileDownloadControlEventsSink>(implementation)},
        {0xD6D5DCEF, InterfaceOf<anti_malware::IPipelineVerdictApprover>(implementation)},
        {0x4E1B0AB7, InterfaceOf<anti_malware::IVerdictFeedback>(implementation)},
        {0xE0D9CC39, InterfaceOf<anti_malware::IAntiMalwareHttpNotBlockedDetect>(implementation)},
        {0xEE9FAC4E, InterfaceOf<wz::anti_banner_facade::IAntiBannerVerdictFeedback>(implementation)},
        {0xC00194F8, InterfaceOf<application_usage_control::IApplicationUsageControlEventsSink>(implementation)},
    }};
    for (const auto& [iid, expected] : interfaces) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(adapter->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok) << std::hex << iid;
        EXPECT_EQ(static_cast<void*>(found.Get()), expected) << std::hex << iid;
    }
    void* none = adapter.Get();
    EXPECT_EQ(adapter->QueryInterface(0x12345678, &none), oxa::result::NoInterface);
    EXPECT_EQ(none, nullptr);
}

TEST_F(DrovanAdapter, AnswersAntiBannerFeedbackAsNotImplementedAndSendsNothing)
{
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    EXPECT_EQ(As<wz::anti_banner_facade::IAntiBannerVerdictFeedback>(*adapter)->Reserved3(),
              oxa::result::NotImplemented);
    EXPECT_THAT(m_host.drovan->Sent(), IsEmpty());
}

struct ReplyCase
{
    std::optional<std::uint32_t> replyWord;
    bool approved;
};

void PrintTo(const ReplyCase& reply, std::ostream* out)
{
    if (reply.replyWord) {
        *out << "reply " << *reply.replyWord;
    } else {
        *out << "no reply";
    }
}

class Approval : public ::testing::TestWithParam<ReplyCase>
{
protected:
    AdapterHost m_host;
};

// Only exactly 1 approves; a request that no handler answers keeps the 1 it was sent with.
TEST_P(Approval, StandsOnlyWhenTheReplyWordIsOne)
{
    const auto& [replyWord, expected] = GetParam();
    m_host.drovan->SetReplyWord(replyWord);
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    bool approved = !expected;
    EXPECT_EQ(As<anti_malware::IPipelineVerdictApprover>(*adapter)->ApproveVerdict(
                  "http://malware.example.com/", 42, {true, anti_malware::DetectSource::Cloud}, approved),
              oxa::result::Ok);
    EXPECT_EQ(approved, expected);
}

INSTANTIATE_TEST_SUITE_P(Replies, Approval,
                         ::testing::Values(ReplyCase{std::nullopt, true}, ReplyCase{1, true}, ReplyCase{0, false},
                                           ReplyCase{2, false}));

TEST_F(DrovanAdapter, AsksForEachDetectSourceAndSaysWhetherMalwareWasFound)
{
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    const auto approver = As<anti_malware::IPipelineVerdictApprover>(*adapter);
    for (const auto source : {anti_malware::DetectSource::Undefined, anti_malware::DetectSource::Database,
                              anti_malware::DetectSource::Cloud, anti_malware::DetectSource::UserList}) {
        bool approved = false;
        EXPECT_EQ(approver->ApproveVerdict("http://malware.example.com/", 7, {false, source}, approved),
                  oxa::result::Ok);
    }
    const auto sent = m_host.drovan->Sent();
    ASSERT_EQ(sent.size(), 4U);
    for (std::size_t source = 0; source < sent.size(); ++source) {
        EXPECT_THAT(sent[source].numbers, ElementsAre(7, source, 0, 1));
    }
}

TEST_F(DrovanAdapter, RefusesAnUnknownDetectSourceWithoutAskingOrAnswering)
{
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    bool approved = true;
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a source that no analyzer gives
    const auto unknown = static_cast<anti_malware::DetectSource>(4);
    EXPECT_EQ(As<anti_malware::IPipelineVerdictApprover>(*adapter)->ApproveVerdict("http://malware.example.com/", 42,
                                                                                   {true, unknown}, approved),
              oxa::result::UnknownException);
    EXPECT_TRUE(approved) << "left unwritten";
    EXPECT_THAT(m_host.drovan->Sent(), IsEmpty());
    const auto errors = m_host.RecordsAt(oxa::trace_level::Error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_THAT(errors[0].text, HasSubstr("Invalid argument"));
}

TEST_F(DrovanAdapter, LeavesTheApprovalUnwrittenWhenTheSendFails)
{
    m_host.drovan->SetSendResult(NotFoundByHost);
    m_host.drovan->SetReplyWord(0);
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    bool approved = true;
    EXPECT_EQ(As<anti_malware::IPipelineVerdictApprover>(*adapter)->ApproveVerdict(
                  "http://malware.example.com/", 42, {true, anti_malware::DetectSource::Cloud}, approved),
              oxa::result::NotFound);
    EXPECT_TRUE(approved);
}

TEST_F(DrovanAdapter, LeavesTheApprovalUnwrittenWithoutMessaging)
{
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    m_host.core.locator.Fail(::drovan::IDrovanMessaging::Iid, HostFailure);
    // Either value would show a write.
    for (const bool before : {false, true}) {
        bool approved = before;
        EXPECT_EQ(As<anti_malware::IPipelineVerdictApprover>(*adapter)->ApproveVerdict(
                      "http://malware.example.com/", 42, {true, anti_malware::DetectSource::Cloud}, approved),
                  HostFailure);
        EXPECT_EQ(approved, before);
    }
    EXPECT_THAT(m_host.drovan->Sent(), IsEmpty());
}

// A failed approval would end the check of the page: the host is asked all the same.
TEST_F(DrovanAdapter, AsksWithAnEmptyUrlWhenTheUrlCannotBeConverted)
{
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    m_host.drovan->FailHeapRequest(1);
    m_host.drovan->SetReplyWord(0);
    bool approved = true;
    EXPECT_EQ(As<anti_malware::IPipelineVerdictApprover>(*adapter)->ApproveVerdict(
                  "http://malware.example.com/", 42, {true, anti_malware::DetectSource::Cloud}, approved),
              oxa::result::Ok);
    EXPECT_FALSE(approved) << "the host's answer";
    const auto sent = m_host.drovan->Sent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_THAT(sent[0].texts, ElementsAre(u""));
    EXPECT_THAT(sent[0].numbers, ElementsAre(42, 2, 1, 1));
    const auto errors = m_host.RecordsAt(oxa::trace_level::Error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_THAT(errors[0].text, StartsWith("wz::DrovanAdapter::ApproveVerdict cannot convert the URL: "));
    EXPECT_THAT(errors[0].text, HasSubstr("0x80000041"));
}

// Reasons 0 and 3 are in the operation table.
TEST_F(DrovanAdapter, SendsTheMiddleDownloadReasonsOneHigher)
{
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    const auto sink = As<wz::file_download_control::IFileDownloadControlEventsSink>(*adapter);
    EXPECT_EQ(sink->OnFileDownloadDenied(u"denied", {"setup.exe", 1}), oxa::result::Ok);
    EXPECT_EQ(sink->OnFileDownloadDenied(u"denied", {"setup.exe", 2}), oxa::result::Ok);
    const auto sent = m_host.drovan->Sent();
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_THAT(sent[0].numbers, ElementsAre(1, 2));
    EXPECT_THAT(sent[1].numbers, ElementsAre(1, 3));
}

TEST_F(DrovanAdapter, RefusesADownloadReasonOutOfRangeWithoutSending)
{
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    EXPECT_EQ(As<wz::file_download_control::IFileDownloadControlEventsSink>(*adapter)->OnFileDownloadDenied(
                  u"denied", {"setup.exe", 4}),
              oxa::result::UnknownException);
    EXPECT_THAT(m_host.drovan->Sent(), IsEmpty());
    EXPECT_EQ(m_host.drovan->LiveBlocks(), 0U);
}

struct SendCodeCase
{
    ::drovan::error_t sent;
    oxa::result_t answered;
    bool traced;
};

void PrintTo(const SendCodeCase& code, std::ostream* out)
{
    *out << "sent 0x" << std::hex << static_cast<std::uint32_t>(code.sent);
}

class SendCode : public ::testing::TestWithParam<SendCodeCase>
{
protected:
    AdapterHost m_host;
};

TEST_P(SendCode, IsAnsweredAsTheModulesCode)
{
    const auto& [sentCode, answered, traced] = GetParam();
    m_host.drovan->SetSendResult(sentCode);
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    EXPECT_EQ(As<anti_malware::IAntiMalwareHttpNotBlockedDetect>(*adapter)->OnNotBlockedDetect(u"http://x.example/"),
              answered);
    EXPECT_EQ(m_host.RecordsAt(oxa::trace_level::Error).size(), traced ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SendCode,
    ::testing::Values(SendCodeCase{0, oxa::result::Ok, false}, SendCodeCase{1, oxa::result::Ok, false},
                      SendCodeCase{2, oxa::result::Ok, false}, SendCodeCase{3, oxa::result::False, false},
                      SendCodeCase{static_cast<::drovan::error_t>(0x8000D002U), oxa::result::NotFound, true},
                      SendCodeCase{NotFoundByHost, oxa::result::NotFound, true},
                      SendCodeCase{static_cast<::drovan::error_t>(0x800000D1U), oxa::result::AlreadyExists, true},
                      SendCodeCase{static_cast<::drovan::error_t>(0x800000C2U), oxa::result::NotInitialized, true},
                      SendCodeCase{::drovan::error::InvalidArgument, oxa::result::InvalidArgument, true},
                      SendCodeCase{::drovan::error::OutOfMemory, oxa::result::OutOfMemory, true}));

// Every heap request of an operation fails once, in turn: each run gives up whole. The three
// build a list each: of categories, of values and of category IDs.
class HeapFailure : public ::testing::TestWithParam<OperationCase>
{
protected:
    AdapterHost m_host;
};

TEST_P(HeapFailure, OfAnyRequestSendsNothingAndLeavesNothing)
{
    const OperationCase& operation = GetParam();
    const auto adapter = m_host.Adapter();
    ASSERT_TRUE(adapter);
    const std::uint32_t before = m_host.drovan->HeapRequests();
    ASSERT_EQ(operation.call(*adapter), oxa::result::Ok);
    const std::uint32_t requests = m_host.drovan->HeapRequests() - before;
    ASSERT_GE(requests, 2U) << "a text and a list at least";

    for (std::uint32_t failing = 1; failing <= requests; ++failing) {
        m_host.drovan->FailHeapRequest(failing);
        EXPECT_EQ(operation.call(*adapter), oxa::result::OutOfMemory) << "request " << failing;
        EXPECT_EQ(m_host.drovan->Sent().size(), 1U) << "request " << failing;
        EXPECT_EQ(m_host.drovan->LiveBlocks(), 0U) << "request " << failing;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, HeapFailure, ::testing::ValuesIn([] {
                             std::vector<OperationCase> chosen;
                             for (auto& operation : Operations()) {
                                 const std::string name = operation.name;
                                 if (name == "FinalVerdict" || name == "ApplicationTerminate" ||
                                     name == "ApplicationStarted") {
                                     chosen.push_back(std::move(operation));
                                 }
                             }
                             return chosen;
                         }()),
                         [](const auto& operation) { return operation.param.name; });

TEST(DrovanAdapterCreation, FailsWithoutTheRootProvider)
{
    wz::host::CoreServices host;
    oxa::objptr_t<oxa::IObject> adapter;
    EXPECT_EQ(CreateAdapter(host.locator, 0, adapter), oxa::result::NotFound);
    EXPECT_FALSE(adapter);
    const auto records = host.tracer.Records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, oxa::trace_level::Error);
    EXPECT_THAT(records[0].text, StartsWith("Exception during object construction: "));
    EXPECT_EQ(host.allocator.LiveBlocks(), 0U);
}

TEST(DrovanAdapterCreation, FailsWhenTheProviderGivesNoRoot)
{
    const std::vector<std::pair<std::function<void(wz::host::DrovanHost&)>, oxa::result_t>> cases{
        {[](wz::host::DrovanHost& drovan) { drovan.FailGetRoot(HostFailure); }, HostFailure},
        {[](wz::host::DrovanHost& drovan) { drovan.HandOutNoRoot(); }, oxa::result::NotInitialized},
    };
    for (const auto& [refuse, expected] : cases) {
        AdapterHost host;
        refuse(*host.drovan);
        oxa::objptr_t<oxa::IObject> adapter;
        EXPECT_EQ(host.Create(0, adapter), expected);
        EXPECT_FALSE(adapter);
        EXPECT_EQ(host.core.allocator.LiveBlocks(), 0U);
    }
}

} // namespace
