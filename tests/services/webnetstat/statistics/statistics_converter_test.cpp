// The statistics converter as the statistics client drives it: records in, cloud packets out
// through the stand-in host's sender, with referers normalized by the host.
#include "app_core/url_normalization_service.h"
#include "internal/oxa/exception.h"
#include "internal/platform/guid.h"
#include "internal/platform/os_description.h"
#include "oxa/result.h"
#include "pnx/stat/dnt_records.h"
#include "pnx/stat/visited_site.h"
#include "pnx/statistics_sender.h"
#include "services/webnetstat/statistics/threat_stat_packets.h"
#include "services/webnetstat/statistics/web_stat_packets.h"
#include "statistics_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using oxa::platform::Guid;
using pnx_threat_stat::PnxWavDetectInfo;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace webnetstat;
using namespace webnetstat::proto;
using wz::host::TraceRecord;
using wz::tests::StatisticsHost;

using Bytes16 = std::array<std::uint8_t, 16>;

// Serves for both the question and the sending, so the two failures differ only in the step at
// which they happen.
constexpr auto SendFailure = static_cast<oxa::result_t>(0x8000004BU);
// What the host normalizer answers for text that is no URL.
constexpr auto NotAUrl = static_cast<oxa::result_t>(0x80000072U);

// A key is the packet's type ID as text, in lower case and without leading zeros. Keys are
// compared as text, so an upper-case digit would not match.
constexpr const char16_t* WavKey = u"0x38273a6f";
constexpr const char16_t* WtbKey = u"0xd060c7cc";
constexpr const char16_t* MailKey = u"0xa707dad4";

// The normalization that referers get.
constexpr std::uint32_t RefererMode = 2;

oxa::string8_t Text(const char* text)
{
    return {text};
}

// Copies into a standard string, which GoogleTest can compare with a literal and print when they
// differ.
std::u16string Wide(const oxa::string16_t& text)
{
    return std::u16string(text.view());
}

std::string Narrow(const oxa::string8_t& text)
{
    return std::string(text.view());
}

// MD5 of the UTF-16LE text, worked out apart from the module.
constexpr Bytes16 PageUrlMd5{0x16, 0x2f, 0x67, 0x9d, 0x8a, 0x9d, 0x90, 0x4c,
                             0x47, 0x49, 0x1a, 0x64, 0xf8, 0x48, 0x31, 0x4d}; // http://www.example.com/page
// Digest of the referer exactly as posted, capitals included. The normalized form would have
// another digest, so this value shows which of the two texts was hashed.
constexpr Bytes16 RefererMd5{0x7b, 0xb6, 0xdb, 0x57, 0x72, 0xda, 0x82, 0xd6,
                             0xc9, 0x7c, 0x31, 0x3b, 0x4c, 0xf1, 0x34, 0x0f}; // HTTP://WWW.Example.ORG/Path

// The application of the detection records: the packets take the first 16 bytes of its hash and
// its file name without directories.
webnetstat::ApplicationInfo Application()
{
    webnetstat::ApplicationInfo application;
    // Twenty bytes with different values, so a digest cut at the wrong place or taken from the
    // wrong end would show.
    for (std::uint8_t byte = 1; byte <= 20; ++byte) {
        application.fileHash.push_back(byte);
    }
    application.fileSize = 4096;
    application.fileName = u"C:\\dir\\app.exe";
    return application;
}

// A template because the packets with these three fields share their names but no common base. It
// expects the record to have been filled by `Application()`.
template <class Packet>
void ExpectApplication(const Packet& packet)
{
    EXPECT_EQ(packet.app_file_md5, (Bytes16{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(packet.app_file_size, 4096U);
    EXPECT_EQ(Wide(packet.app_file_name), u"app.exe");
}

// Windows 7 with service pack 1 on x64, so that the system texts of the packets are known.
oxa::result_t Windows7(oxa::platform::NtVersion& version)
{
    // Members that aren't named keep their defaults, so there is no edition and no minor service
    // pack: the texts come out as "7 x64 Edition" and "Service Pack 1".
    version = {
        .major = 6, .minor = 1, .platformId = oxa::platform::NtPlatform, .servicePackMajor = 1, .productType = 1};
    return oxa::result::Ok;
}

std::uint16_t X64()
{
    return 9;
}

// Takes the two texts instead of a packet, because some packets hold them in a nested header and
// the heuristic ones hold them directly.
void ExpectWindows7(const oxa::string8_t& osVersion, const oxa::string8_t& osSp)
{
    EXPECT_EQ(Narrow(osVersion), "7 x64 Edition");
    EXPECT_EQ(Narrow(osSp), "Service Pack 1");
}

// The order of the members matters: the override is declared first, so it is in force before the
// host is built and is removed only after the host is destroyed.
class StatisticsConverterTest : public ::testing::Test
{
protected:
    const oxa::platform::OsDescriptionOverride m_windows7{Windows7, X64, {}};
    StatisticsHost m_host;
};

// Which of the two services is published, and the interface ID that the exception must then name.
struct MissingServiceCase
{
    const char* missing;
    bool withNormalizer;
    bool withSender;
    oxa::iid_t iid;
};

TEST(StatisticsConverterConstruction, NeedsTheNormalizationServiceAndTheSender)
{
    for (const auto& [missing, withNormalizer, withSender, iid] : {
             MissingServiceCase{"the URL normalization service", false, true, 0xABA741BB},
             MissingServiceCase{"the statistics sender", true, false, 0xF0605C1A},
         }) {
        SCOPED_TRACE(missing);
        // The services are declared before the core that receives pointers to them, so they are
        // destroyed after it and the locator never outlives what it points to.
        wz::host::StatisticsSender sender;
        wz::host::UrlNormalizationService normalizer;
        wz::host::CoreServices core;
        if (withNormalizer) {
            core.locator.Publish<app_core::IUrlNormalizationService>(&normalizer);
        }
        if (withSender) {
            sender.PublishIn(core.locator);
        }

        try {
            // Construction itself must fail, not the first post. With the other service present,
            // the reported ID can only be that of the absent one.
            const StatisticsConverter converter(&core.locator);
            ADD_FAILURE() << "built without " << missing;
        } catch (const oxa::GetInterfaceException& error) {
            // The ID tells the two cases apart; the exception type alone would also fit a failure
            // to find the wrong service.
            EXPECT_EQ(error.Iid(), iid);
        }
    }
}

TEST_F(StatisticsConverterTest, CloudDetectionArrivesUnderItsKeyWithTheDefaultVerdictAndTheServerAddress)
{
    CloudAntiMalwareStat record;
    record.url = "http://malware.example.com/";
    // The port is dropped and the address is packed with its first part in the highest byte: 192,
    // 0, 2 and 1 give 0xC0, 0x00, 0x02 and 0x01, so 0xC0000201.
    record.hostIp = "192.0.2.1:80";

    m_host.Post(record);

    const auto packet = m_host.TakeOnly<PnxWavDetectInfo>(WavKey);
    // The record has no verdict, so the converter fills in the default for cloud detections.
    EXPECT_EQ(Narrow(packet.verdict), "UFO:(blocked)");
    EXPECT_EQ(packet.host_ip, 0xC0000201U);
    EXPECT_EQ(packet.host_ipv6, Bytes16{});
    EXPECT_EQ(Wide(packet.url), u"http://malware.example.com/");
    EXPECT_EQ(packet.version, 7);
    EXPECT_EQ(packet.flags, 0);
}

TEST_F(StatisticsConverterTest, AnUnwantedKeyCostsOneQuestionAndNoNormalization)
{
    // An empty list means that no key is wanted.
    m_host.sender.Want(std::vector<std::u16string>{});
    CloudAntiMalwareStat record;
    record.url = "http://malware.example.com/";
    record.referer = "http://www.example.org/";

    m_host.Post(record);

    // The sender is asked before the record is converted. Were the order turned round, each
    // unwanted record would still cost the normalization of its referer, which the last check
    // rules out.
    EXPECT_THAT(m_host.sender.AskedKeys(), ElementsAre(WavKey));
    EXPECT_THAT(m_host.sender.TakeSent(), IsEmpty());
    EXPECT_EQ(m_host.normalizer.NormalizeUrlCalls(), 0U);
}

// A failure of the sender is the sender's business: the poster hears nothing of it.
TEST_F(StatisticsConverterTest, AFailingSenderSendsNothing)
{
    CloudAntiMalwareStat record;
    record.url = "http://malware.example.com/";
    record.referer = "http://www.example.org/";

    // First the question itself fails. The converter must stop there, as the zero normalizations
    // show.
    m_host.sender.FailRequest(SendFailure);
    EXPECT_NO_THROW(m_host.Post(record));
    EXPECT_EQ(m_host.normalizer.NormalizeUrlCalls(), 0U);
    // The answer to the question is restored, so the second post gets past it and fails only when
    // the packet is offered.
    m_host.sender.FailRequest(oxa::result::Ok);
    m_host.sender.FailSend(SendFailure);
    EXPECT_NO_THROW(m_host.Post(record));
    // The second time the packet was converted and offered.
    EXPECT_EQ(m_host.normalizer.NormalizeUrlCalls(), 1U);

    // One question for each post: the failure of the first is not remembered for the second.
    EXPECT_THAT(m_host.sender.AskedKeys(), ElementsAre(WavKey, WavKey));
    EXPECT_THAT(m_host.sender.TakeSent(), IsEmpty());
    EXPECT_THAT(m_host.core.tracer.Records(), IsEmpty());
}

// Two records are posted because their ways differ: a detection is converted first and a Do Not
// Track record is sent as it is. Neither may take an unknown answer for a yes, nor trace it as a
// no.
TEST_F(StatisticsConverterTest, AnAnswerOtherThanWantedOrNotWantedSendsAndTracesNothing)
{
    constexpr oxa::result_t Undecided = 2;
    // Despite its name, the call sets any answer to the question, here one that is neither of the
    // two expected.
    m_host.sender.FailRequest(Undecided);
    CloudAntiMalwareStat detection;
    detection.url = "http://malware.example.com/";
    detection.referer = "http://www.example.org/";
    pnx::stat::dnt::DntSettingsChange settings;
    settings.oldValue = 0;
    settings.newValue = 1;

    m_host.Post(detection);
    m_host.Post(settings);

    EXPECT_THAT(m_host.sender.AskedKeys(), ElementsAre(WavKey, u"0x86199a5"));
    EXPECT_THAT(m_host.sender.TakeSent(), IsEmpty());
    EXPECT_EQ(m_host.normalizer.NormalizeUrlCalls(), 0U);
    EXPECT_THAT(m_host.core.tracer.Records(), IsEmpty());
}

// Such a record is dropped before the sender is asked, so even the list of asked keys stays empty.
TEST_F(StatisticsConverterTest, RecordsWithoutAConversionAreIgnored)
{
    pnx::stat::visited_site::VisitedSite site;
    site.url = "http://www.example.org/";

    m_host.Post(site);

    EXPECT_THAT(m_host.sender.AskedKeys(), IsEmpty());
}

TEST_F(StatisticsConverterTest, DoNotTrackRecordsAreSentAsTheyAre)
{
    pnx::stat::dnt::DntSettingsChange settings;
    settings.settingsId = 3;
    settings.oldValue = 1;
    settings.newValue = 2;
    pnx::stat::dnt::DntSiteExclusionListChange exclusion;
    exclusion.url = "http://www.example.org/";
    pnx::stat::dnt::DntTrackingDetect tracking;
    tracking.trackingServiceName = "tracker";

    m_host.Post(settings);
    m_host.Post(exclusion);
    m_host.Post(tracking);

    const auto sent = m_host.sender.TakeSent();
    // An assertion that ends the test, because the lines below index the list and would read past
    // its end if a packet were missing.
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0].key, u"0x86199a5");
    // The descriptor is that of the posted record's own type, which shows that no packet was built
    // from it. The cast on the next line relies on this.
    EXPECT_EQ(sent[0].packet.Descriptor(), oxa::ser::DescriptorOf<pnx::stat::dnt::DntSettingsChange>());
    const auto& settingsSent = *static_cast<const pnx::stat::dnt::DntSettingsChange*>(sent[0].packet.Object());
    EXPECT_EQ(settingsSent.newValue, 2);
    EXPECT_EQ(sent[1].key, u"0xd6069033");
    EXPECT_EQ(sent[2].key, u"0xdb3f9ff2");

    // Now nothing is wanted. For these records a refusal leaves one line in the trace, unlike an
    // answer that is neither yes nor no.
    m_host.sender.Want(std::vector<std::u16string>{});
    m_host.Post(settings);
    EXPECT_THAT(m_host.RecordsAt(oxa::trace_level::Info), ElementsAre(TraceRecord{700, "No need to send statistics"}));
}

// The list and the kind together select the packet type: a white URL gives 1, a white domain 2, a
// black URL 3 and a black domain 4.
struct ListedUrlCase
{
    bool white;
    bool domain;
    std::uint8_t packetType;
};

std::ostream& operator<<(std::ostream& stream, const ListedUrlCase& listed)
{
    return stream << (listed.white ? "white " : "black ") << (listed.domain ? "domain" : "URL");
}

// The fixture already derives from the test base class, so only the parameter interface is added;
// `TestWithParam` would bring in that base a second time.
class ListedUrls : public StatisticsConverterTest, public ::testing::WithParamInterface<ListedUrlCase>
{};

TEST_P(ListedUrls, GiveThePacketTypeOfTheirListAndKind)
{
    const auto& [white, domain, packetType] = GetParam();
    if (white) {
        WebNetStatWhiteURLStat record;
        record.url = "http://www.example.com/page";
        record.domain = domain;
        record.blockedBy = 3;
        record.action = 2;
        m_host.Post(record);
    } else {
        // The other two fields of the packet are expected to be 0 for a black URL, as only the
        // white branch sets them.
        WebNetStatBlackURLStat record;
        record.url = "http://www.example.com/page";
        record.domain = domain;
        m_host.Post(record);
    }

    const auto packet = m_host.TakeOnly<cWtbStat2>(WtbKey);
    EXPECT_EQ(packet.hdr.version, 4);
    EXPECT_EQ(packet.hdr.packet_type, packetType);
    EXPECT_EQ(Wide(packet.url), u"http://www.example.com/page");
    EXPECT_EQ(packet.url_md5, PageUrlMd5);
    EXPECT_EQ(packet.blocked_by, white ? 3 : 0);
    EXPECT_EQ(packet.action, white ? 2 : 0);
    // An empty referer leaves the digest all zero. It is not the MD5 of an empty text, which isn't
    // zero, so a reader of the packet can tell that there was no referer.
    EXPECT_EQ(packet.ref_md5, Bytes16{});
    EXPECT_TRUE(packet.referer.empty());
    // An empty referer isn't passed to the normalizer, which would otherwise be called here for
    // nothing.
    EXPECT_EQ(m_host.normalizer.NormalizeUrlCalls(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListedUrls,
                         ::testing::Values(ListedUrlCase{true, false, 1}, ListedUrlCase{true, true, 2},
                                           ListedUrlCase{false, false, 3}, ListedUrlCase{false, true, 4}));

TEST_F(StatisticsConverterTest, AListedUrlDigestsTheRefererAsPostedAndSendsItNormalized)
{
    WebNetStatBlackURLStat record;
    record.url = "http://www.example.com/page";
    record.referer = "HTTP://WWW.Example.ORG/Path";

    m_host.Post(record);

    const auto packet = m_host.TakeOnly<cWtbStat2>(WtbKey);
    EXPECT_EQ(packet.ref_md5, RefererMd5);
    // Normalization lowers the scheme and the host but keeps the capital in the path, so the text
    // sent and the text hashed differ.
    EXPECT_EQ(Wide(packet.referer), u"http://www.example.org/Path");
    EXPECT_THAT(m_host.normalizer.NormalizeUrlModes(), ElementsAre(RefererMode));
}

TEST_F(StatisticsConverterTest, AWhiteUrlNeedsValuesThatTheCloudKnows)
{
    WebNetStatWhiteURLStat record;
    // `blockedBy` is left unset on purpose. It has no value that could stand for "unknown", so the
    // post fails instead of sending one.
    record.url = "http://www.example.com/page";

    try {
        m_host.Post(record);
        ADD_FAILURE() << "a white URL without blockedBy was sent";
    } catch (const oxa::RuntimeError& error) {
        EXPECT_EQ(error.Description(), u"Invalid argument");
    }

    record.blockedBy = 1;
    // An unset action, in contrast, is accepted and becomes 0. This pairs with the failure above:
    // only `blockedBy` is required.
    record.action = WebNetStatWhiteURLStat::NotSet;
    m_host.Post(record);
    EXPECT_EQ(m_host.TakeOnly<cWtbStat2>(WtbKey).action, 0);
}

TEST_F(StatisticsConverterTest, AFailedRefererNormalizationSendsNothing)
{
    CloudAntiPhishingStat record;
    record.url = "http://phishing.example.com/";
    // The bracket of the IPv6 address is never closed, which the host normalizer rejects.
    record.referer = "http://[::1";

    try {
        m_host.Post(record);
        ADD_FAILURE() << "a referer that is no URL was sent";
    } catch (const oxa::CheckResultFailedException& error) {
        // The normalizer's own code reaches the poster unchanged. A failed conversion is thus
        // heard by the poster, while a failure of the sender is swallowed.
        EXPECT_EQ(error.Code(), NotAUrl);
    }
    EXPECT_THAT(m_host.sender.TakeSent(), IsEmpty());
}

// The two failures differ in more than their exception. `CheckFails` comes before the sender is
// asked for any key, `InvalidArgument` only after the question, while the packet is being built.
enum class Outcome : std::uint8_t
{
    Nothing,
    Sent,
    CheckFails,
    InvalidArgument,
};

struct UrlFilterCase
{
    std::uint32_t componentId;
    std::uint32_t typeId;
    Outcome outcome;
    // The key that the sender must have been asked for, or null where no question is expected.
    const char16_t* key;
};

std::ostream& operator<<(std::ostream& stream, const UrlFilterCase& filter)
{
    return stream << "component " << filter.componentId << ", event " << filter.typeId;
}

class UrlFilterRecords : public StatisticsConverterTest, public ::testing::WithParamInterface<UrlFilterCase>
{};

TEST_P(UrlFilterRecords, BecomeThePacketOfTheirComponentAndEvent)
{
    const auto& [componentId, typeId, outcome, key] = GetParam();
    WebNetStatUrlFltStat record;
    record.componentId = componentId;
    record.typeId = typeId;
    record.url = "http://www.example.com/page";

    // Each branch checks both the result and the questions asked, since the moment of a failure is
    // part of what is being tested.
    switch (outcome) {
    case Outcome::Nothing:
        m_host.Post(record);
        EXPECT_THAT(m_host.sender.AskedKeys(), IsEmpty());
        break;
    case Outcome::Sent:
        m_host.Post(record);
        // Taking the packets also empties the sender, so the common check at the end holds for
        // this case as well.
        EXPECT_EQ(m_host.sender.TakeSent().size(), 1U);
        EXPECT_THAT(m_host.sender.AskedKeys(), ElementsAre(key));
        break;
    case Outcome::CheckFails:
        EXPECT_THROW(m_host.Post(record), oxa::CheckFailedException);
        EXPECT_THAT(m_host.sender.AskedKeys(), IsEmpty());
        break;
    case Outcome::InvalidArgument:
        EXPECT_THROW(m_host.Post(record), oxa::RuntimeError);
        // The key is on record although nothing was sent, which shows that the event was looked at
        // only after the question.
        EXPECT_THAT(m_host.sender.AskedKeys(), ElementsAre(key));
        break;
    }
    EXPECT_THAT(m_host.sender.TakeSent(), IsEmpty());
}

// For component 1 the event selects the packet: 1 and 2 give one key, 3 gives another, and the
// neighbours 0 and 4 are ignored. Components 2 and 3 accept only event 2 and fail on others.
// Component 4 has a single key for its events, so a bad event shows up only during conversion. An
// unknown component, 5 or an unset one, is ignored and isn't an error.
INSTANTIATE_TEST_SUITE_P(
    Components, UrlFilterRecords,
    ::testing::Values(
        UrlFilterCase{1, 0, Outcome::Nothing, nullptr}, UrlFilterCase{1, 1, Outcome::Sent, u"0xdc466508"},
        UrlFilterCase{1, 2, Outcome::Sent, u"0xdc466508"}, UrlFilterCase{1, 3, Outcome::Sent, u"0xd1f52f69"},
        UrlFilterCase{1, 4, Outcome::Nothing, nullptr}, UrlFilterCase{2, 2, Outcome::Sent, u"0xd060c7cc"},
        UrlFilterCase{3, 2, Outcome::Sent, u"0xd060c7cc"}, UrlFilterCase{2, 1, Outcome::CheckFails, nullptr},
        UrlFilterCase{3, 3, Outcome::CheckFails, nullptr}, UrlFilterCase{4, 1, Outcome::Sent, u"0x16a44a06"},
        UrlFilterCase{4, 7, Outcome::InvalidArgument, u"0x16a44a06"}, UrlFilterCase{5, 1, Outcome::Nothing, nullptr},
        UrlFilterCase{WebNetStatUrlFltStat::NotSet, WebNetStatUrlFltStat::NotSet, Outcome::Nothing, nullptr}));

TEST_F(StatisticsConverterTest, AnAllowedUrlOfAnAntiMalwareOrAntiPhishingFilterIsAWhiteUrlOfThatFilter)
{
    // The component becomes the `blocked_by` value of the packet: 2 gives 1 and 3 gives 2.
    for (const auto& [componentId, blockedBy] : {std::pair{2U, 1}, std::pair{3U, 2}}) {
        WebNetStatUrlFltStat record;
        record.componentId = componentId;
        record.typeId = 2;
        record.url = "http://www.example.com/page";
        record.referer = "HTTP://WWW.Example.ORG/Path";

        m_host.Post(record);

        const auto packet = m_host.TakeOnly<cWtbStat2>(WtbKey);
        // These are the same packet and the same type as for a posted white URL record, so the
        // referer is again hashed as posted and sent normalized.
        EXPECT_EQ(packet.hdr.packet_type, 1);
        EXPECT_EQ(packet.blocked_by, blockedBy);
        EXPECT_EQ(packet.action, 0);
        EXPECT_EQ(packet.url_md5, PageUrlMd5);
        EXPECT_EQ(packet.ref_md5, RefererMd5);
        EXPECT_EQ(Wide(packet.referer), u"http://www.example.org/Path");
    }
}

TEST_F(StatisticsConverterTest, AUrlFilterRequestCarriesTheRecordAndItsCategoryBits)
{
    WebNetStatUrlFltStat record;
    record.componentId = 4;
    // Event numbers start at 1 and request types at 0, so event 2 is sent as type 1.
    record.typeId = 2;
    record.url = "http://ads.example.net/banner";
    record.reason = 9;
    // A value that must not show up in the packet: with categories present, `reasonInfo` is made
    // from them instead.
    record.reasonInfo = 0xFFFF;
    record.version = 0x0102;
    record.hostIp = "2001:db8::1";
    record.referer = "http://www.example.org/";
    // The categories are chosen at the edges of the 32-bit words: the first bit of word 0, the
    // first bit of word 1 and the last bit of word 3.
    record.categories.push_back(1);
    record.categories.push_back(33);
    record.categories.push_back(128);

    m_host.Post(record);

    const auto request = m_host.TakeOnly<cAdbsStatsRequest>(u"0x16a44a06").base;
    EXPECT_EQ(request.type, 1);
    EXPECT_EQ(request.version, 0x0102);
    EXPECT_EQ(request.reason, 9);
    EXPECT_EQ(Narrow(request.url), "http://ads.example.net/banner");
    EXPECT_EQ(request.hostIp.ipv4, 0U);
    EXPECT_EQ(request.hostIp.ipv6, (Bytes16{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // Category c sets bit (c - 1) % 32 of word (c - 1) / 32. Word 0 is `reasonInfo` and words 1 to
    // 3 are `reasonInfoEx`: category 1 gives bit 0 of word 0, 33 gives bit 0 of word 1, and 128
    // gives bit 31 of word 3, which is 0x80000000.
    EXPECT_EQ(request.reasonInfo, 0x00000001U);
    EXPECT_EQ(request.reasonInfoEx, (std::array<std::uint32_t, 3>{0x00000001, 0, 0x80000000}));
    // The request has no field for a referer, so the one in the record is not normalized either.
    EXPECT_EQ(m_host.normalizer.NormalizeUrlCalls(), 0U);
}

TEST_F(StatisticsConverterTest, CategoriesOutsideOneTo128Fail)
{
    // The nearest values outside the range on both sides. Category 0 would otherwise wrap round
    // when 1 is subtracted, and 129 would need a fifth word.
    for (const std::uint32_t category : {0U, 129U}) {
        WebNetStatUrlFltStat record;
        record.componentId = 1;
        record.typeId = 1;
        // A valid category goes first, so the check has to look at each entry and not just at the
        // first.
        record.categories.push_back(5);
        record.categories.push_back(category);

        EXPECT_THROW(m_host.Post(record), oxa::CheckFailedException) << category;
    }
    EXPECT_THAT(m_host.sender.TakeSent(), IsEmpty());
}

TEST_F(StatisticsConverterTest, ADatabaseDetectionCarriesItsRecordAndDatabaseStamp)
{
    DeterministicAntiMalwareStat record;
    record.url = "http://malware.example.com/";
    record.referer = "HTTP://WWW.Example.ORG/Path";
    record.dbStamp = 0x01D9000000000001;
    record.recordId = 0x0102030405060708;
    record.client = 7;
    record.application = Application();

    m_host.Post(record);

    const auto packet = m_host.TakeOnly<PnxWavDetectInfo>(WavKey);
    EXPECT_EQ(Narrow(packet.verdict), "TQZR:(blocked)");
    // The record ID is stored with its lowest byte first: 0x0102030405060708 becomes 8, 7 and so
    // on down to 1.
    EXPECT_EQ(packet.corvelle_hash, (std::array<std::uint8_t, 8>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(packet.verdict_info.last_base_update_time, 0x01D9000000000001U);
    // For this packet the record ID travels only in `corvelle_hash`; the field that seems made for
    // it stays 0.
    EXPECT_EQ(packet.verdict_info.base_rec_id, 0U);
    EXPECT_EQ(Wide(packet.referer), u"http://www.example.org/Path");
    EXPECT_THAT(m_host.normalizer.NormalizeUrlModes(), ElementsAre(RefererMode));
    ExpectApplication(packet);
    ExpectWindows7(packet.hdr.os_version, packet.hdr.os_sp);
    EXPECT_EQ(packet.host_ip, 0U);
    EXPECT_EQ(packet.flags, 0);
}

TEST_F(StatisticsConverterTest, ACloudDetectionKeepsItsVerdictAndMarksASilentOne)
{
    CloudAntiMalwareStat record;
    record.url = "http://adware.example.com/";
    record.verdict = "UFO:(blocked.adware)";
    record.silent = true;
    // A hash shorter than 16 bytes is padded with zeros at the end, so nothing may be read beyond
    // the bytes that are there.
    record.application.fileHash.push_back(0xAB);
    // A drive letter without a backslash: the file name starts after the colon too, not only after
    // a separator.
    record.application.fileName = u"C:app.exe";

    m_host.Post(record);

    const auto packet = m_host.TakeOnly<PnxWavDetectInfo>(WavKey);
    // The record's own verdict is kept; the default is only for an empty one.
    EXPECT_EQ(Narrow(packet.verdict), "UFO:(blocked.adware)");
    // A silent detection is marked by the value 1 in `flags`, which is 0 for the others.
    EXPECT_EQ(packet.flags, 1);
    EXPECT_EQ(packet.app_file_md5, (Bytes16{0xAB}));
    EXPECT_EQ(Wide(packet.app_file_name), u"app.exe");
    // A cloud detection has no database record or stamp, so both places stay zero.
    EXPECT_EQ(packet.corvelle_hash, (std::array<std::uint8_t, 8>{}));
    EXPECT_EQ(packet.verdict_info.last_base_update_time, 0U);
}

TEST_F(StatisticsConverterTest, PhishingDetectionsOfTheDatabaseAndTheCloudDifferInVersionAndRecord)
{
    DeterministicAntiPhishingStat database;
    database.url = "http://phishing.example.com/";
    database.hostIp = "198.51.100.7";
    database.dbStamp = 42;
    database.dbRecordId = 77;
    database.client = 3;
    database.application = Application();
    CloudAntiPhishingStat cloud;
    cloud.url = "http://phishing.example.com/";
    cloud.referer = "HTTP://WWW.Example.ORG/Path";
    // The address comes in the bracketed form used in URLs; the brackets are removed before it is
    // parsed.
    cloud.hostIp = "[2001:db8::1]";
    cloud.dbStamp = 43;
    cloud.client = 4;
    cloud.application = Application();

    m_host.Post(database);
    // The packet is taken before the next record is posted, because `TakeOnly` expects a single
    // one to be waiting.
    const auto fromDatabase = m_host.TakeOnly<cDeterministicAntiPhishingStat>(u"0x47f80d36").base;
    m_host.Post(cloud);
    const auto fromCloud = m_host.TakeOnly<cCloudAntiPhishingStat>(u"0x676df55e").base;

    // The two packets share one base type whose version is 0 by default, so each conversion has to
    // set its own.
    EXPECT_EQ(fromDatabase.version, 5);
    EXPECT_EQ(fromDatabase.verdict_info.base_rec_id, 77U);
    EXPECT_EQ(fromDatabase.verdict_info.last_base_update_time, 42U);
    EXPECT_EQ(fromDatabase.client, 3);
    // 198, 51, 100 and 7 are 0xC6, 0x33, 0x64 and 0x07. Only one form of the address is filled, so
    // the IPv6 bytes stay zero here, and the IPv4 number does for the cloud record.
    EXPECT_EQ(fromDatabase.host_ip.ipv4, 0xC6336407U);
    EXPECT_EQ(fromDatabase.host_ip.ipv6, Bytes16{});
    ExpectApplication(fromDatabase);
    ExpectWindows7(fromDatabase.hdr.os_version, fromDatabase.hdr.os_sp);
    EXPECT_EQ(fromCloud.version, 1);
    // Only the database detection names a record; the stamp is sent for both.
    EXPECT_EQ(fromCloud.verdict_info.base_rec_id, 0U);
    EXPECT_EQ(fromCloud.verdict_info.last_base_update_time, 43U);
    EXPECT_EQ(fromCloud.client, 4);
    EXPECT_EQ(Wide(fromCloud.url), u"http://phishing.example.com/");
    EXPECT_EQ(Wide(fromCloud.referer), u"http://www.example.org/Path");
    EXPECT_EQ(fromCloud.host_ip.ipv4, 0U);
    EXPECT_EQ(fromCloud.host_ip.ipv6, (Bytes16{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    ExpectApplication(fromCloud);
    ExpectWindows7(fromCloud.hdr.os_version, fromCloud.hdr.os_sp);
}

TEST_F(StatisticsConverterTest, AHeuristicPageVerdictCarriesItsWeightAsText)
{
    HttpHeuristicAntiPhishingStat record;
    record.url = "http://phishing.example.com/login";
    record.referer = "HTTP://WWW.Example.ORG/Path";
    record.hostIp = "198.51.100.7";
    record.application = Application();
    record.dbStamp = 99;
    record.target = "bank";
    record.weight = 0.5;
    record.confidence = 80;
    record.silent = true;

    m_host.Post(record);

    const auto packet = m_host.TakeOnly<cHttpHeuristicAntiPhishingStat>(u"0xc9875459");
    EXPECT_EQ(packet.hdr.version, 1);
    EXPECT_EQ(packet.hdr.packet_type, 0);
    // The weight is sent as text in exponent form, with twelve digits after the point and at least
    // two in the exponent. A reader that parses it depends on this form.
    EXPECT_EQ(Narrow(packet.weight), "5.000000000000e-01");
    EXPECT_EQ(Narrow(packet.target), "bank");
    EXPECT_EQ(packet.db_stamp, 99U);
    EXPECT_EQ(packet.confidence, 80);
    EXPECT_TRUE(packet.silent);
    EXPECT_EQ(Wide(packet.url), u"http://phishing.example.com/login");
    EXPECT_EQ(Wide(packet.referer), u"http://www.example.org/Path");
    EXPECT_THAT(m_host.normalizer.NormalizeUrlModes(), ElementsAre(RefererMode));
    EXPECT_EQ(packet.host_ip.ipv4, 0xC6336407U);
    ExpectApplication(packet);
    // This packet holds the system texts directly and not in a nested header.
    ExpectWindows7(packet.os_version, packet.os_sp);
}

// Three URLs are the fewest with a first, a middle and a last one, which the tests of partial
// failure need.
MailHeuristicAntiPhishingStat ThreeUrlMail()
{
    MailHeuristicAntiPhishingStat record;
    for (const char* url : {"http://a.example.com/", "http://b.example.com/", "http://c.example.com/"}) {
        record.urls.push_back(Text(url));
    }
    return record;
}

// Returns the URLs in the order of sending. The cast isn't checked, so the caller must pass only
// packets of a mail verdict.
std::vector<std::u16string> MailUrls(const std::vector<wz::host::SentPacket>& sent)
{
    std::vector<std::u16string> urls;
    urls.reserve(sent.size());
    for (const auto& packet : sent) {
        urls.push_back(Wide(static_cast<const cMailHeuristicAntiPhishingStat*>(packet.packet.Object())->url));
    }
    return urls;
}

TEST_F(StatisticsConverterTest, AMailVerdictSendsOnePacketPerUrlEachWithItsOwnGroup)
{
    std::uint8_t nextGuid = 0;
    // Replaces the random GUIDs by counted ones whose first byte is 1, 2, 3 and the rest zero, so
    // the group of each packet can be foretold.
    const oxa::platform::GuidOverride guids([&] { return Guid{++nextGuid}; });
    MailHeuristicAntiPhishingStat record = ThreeUrlMail();
    record.hostIp = "192.0.2.25";
    record.weight = 1234.5;
    record.target = "mail";
    record.dbStamp = 77;
    record.confidence = 90;
    record.application = Application();

    m_host.Post(record);

    const auto sent = m_host.sender.TakeSent();
    // Ends the test on a wrong count, so that a missing packet isn't hidden by a loop that merely
    // runs fewer times.
    ASSERT_EQ(sent.size(), 3U);
    for (std::size_t index = 0; index < sent.size(); ++index) {
        const auto& packet = *static_cast<const cMailHeuristicAntiPhishingStat*>(sent[index].packet.Object());
        EXPECT_EQ(sent[index].key, MailKey);
        // Each URL has a GUID of its own, made in the order of the URLs. All other fields repeat
        // the same values of the record.
        EXPECT_EQ(packet.group_id, Guid{static_cast<std::uint8_t>(index + 1)});
        EXPECT_EQ(packet.server_ip.ipv4, 0xC0000219U);
        EXPECT_EQ(Narrow(packet.weight), "1.234500000000e+03");
        EXPECT_EQ(Narrow(packet.target), "mail");
        EXPECT_EQ(packet.db_stamp, 77U);
        EXPECT_EQ(packet.confidence, 90);
        ExpectApplication(packet);
        ExpectWindows7(packet.os_version, packet.os_sp);
    }
    EXPECT_THAT(MailUrls(sent),
                ElementsAre(u"http://a.example.com/", u"http://b.example.com/", u"http://c.example.com/"));

    // A mail verdict without URLs would produce no packet at all, and it is reported as an error
    // instead of passing silently.
    record.urls.clear();
    EXPECT_THROW(m_host.Post(record), oxa::CheckFailedException);
}

// The sender refuses the second URL's packet alone: its GUID is made just before it is offered.
// Any answer but 0 is a refusal, a positive one too.
TEST_F(StatisticsConverterTest, AMailWhosePacketIsRefusedMidwayStillSendsTheOthers)
{
    constexpr oxa::result_t Refused = 1;
    std::uint8_t nextGuid = 0;
    const oxa::platform::GuidOverride guids([&] {
        ++nextGuid;
        // Set anew for each GUID: the second makes the sender refuse, and the third makes it
        // accept again. This works only while each packet is offered before the GUID of the next
        // one is made.
        m_host.sender.FailSend(nextGuid == 2 ? Refused : oxa::result::Ok);
        return Guid{nextGuid};
    });

    EXPECT_NO_THROW(m_host.Post(ThreeUrlMail()));

    // The sender is asked once for each URL, and the refusal in the middle doesn't end the loop.
    EXPECT_THAT(m_host.sender.AskedKeys(), ElementsAre(MailKey, MailKey, MailKey));
    EXPECT_THAT(MailUrls(m_host.sender.TakeSent()), ElementsAre(u"http://a.example.com/", u"http://c.example.com/"));
}

// The packets of a mail go one by one: those sent before a later URL fails stay sent.
TEST_F(StatisticsConverterTest, AMailWhoseLaterUrlFailsKeepsThePacketsAlreadySent)
{
    constexpr auto GuidFailure = static_cast<oxa::result_t>(0x80004005U);
    std::uint8_t made = 0;
    // This form of the override reports a result and fills in the GUID through its parameter, so
    // it can fail, which the form that returns a GUID cannot.
    const oxa::platform::GuidOverride guids([&](Guid& guid) {
        // The failure comes at the third URL, when the first two packets have already gone out.
        if (++made == 3) {
            return GuidFailure;
        }
        guid = Guid{made};
        return oxa::result::Ok;
    });

    try {
        m_host.Post(ThreeUrlMail());
        ADD_FAILURE() << "the third URL was sent without its group";
    } catch (const oxa::CheckResultFailedException& error) {
        // Unlike a refusal by the sender, a failure to build a packet ends the loop and reaches
        // the poster with its own code.
        EXPECT_EQ(error.Code(), GuidFailure);
    }

    EXPECT_THAT(MailUrls(m_host.sender.TakeSent()), ElementsAre(u"http://a.example.com/", u"http://b.example.com/"));
}

} // namespace
