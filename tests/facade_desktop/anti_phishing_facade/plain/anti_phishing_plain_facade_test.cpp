// The plain facade as the host creates it and its clients use it: its interfaces, the services
// without which it cannot be made, which analyzers each protection mode asks, which clients' detections
// become statistics records, and what each create call refuses.
#include "facade_desktop/anti_phishing_facade/plain/anti_phishing_plain_facade.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "plain_test_host.h"
#include "webnetstat/statistics_records.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/facade_settings.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests {
namespace {

using anti_phishing_facade::IHttpPlainUrlAnalyzerFactory;
using anti_phishing_facade::IImPlainUrlAnalyzerFactory;
using anti_phishing_facade::IMailPlainUrlAnalyzerFactory;
using anti_phishing_facade::ImPlainUrlInfo;
using anti_phishing_facade::IPlainUrlAnalyzer;
using anti_phishing_facade::IPlainUrlAnalyzerFactory3;
using anti_phishing_facade::MailPlainUrlInfo;
using anti_phishing_facade::PlainUrlAnalyzerSettings;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
constexpr auto FailedPrecondition = static_cast<oxa::result_t>(0x80000072U);

class PlainFacade : public PlainFacadeTest
{};

// Each query answers the facade seen as the interface asked for, the first one for ID 0.
TEST_F(PlainFacade, AnswersItsFourInterfacesAndNoOther)
{
    MakeFacade();
    auto* const impl = static_cast<anti_phishing_facade::AntiPhishingPlainFacade*>(m_facade.Get());
    const std::vector<std::pair<oxa::iid_t, const void*>> offered{
        {oxa::iid_t{0}, static_cast<IPlainUrlAnalyzerFactory3*>(impl)},
        {IPlainUrlAnalyzerFactory3::Iid, static_cast<IPlainUrlAnalyzerFactory3*>(impl)},
        {IHttpPlainUrlAnalyzerFactory::Iid, static_cast<IHttpPlainUrlAnalyzerFactory*>(impl)},
        {IMailPlainUrlAnalyzerFactory::Iid, static_cast<IMailPlainUrlAnalyzerFactory*>(impl)},
        {IImPlainUrlAnalyzerFactory::Iid, static_cast<IImPlainUrlAnalyzerFactory*>(impl)},
    };
    for (const auto& [iid, expected] : offered) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(m_facade->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok) << std::hex << iid;
        EXPECT_EQ(static_cast<const void*>(found.Get()), expected) << std::hex << iid;
    }
    for (const oxa::iid_t iid : {IPlainUrlAnalyzer::Iid, anti_phishing::IAntiPhishingDetectionEvents::Iid}) {
        void* found = &m_host;
        EXPECT_EQ(m_facade->QueryInterface(iid, &found), oxa::result::NoInterface) << std::hex << iid;
        EXPECT_EQ(found, nullptr);
    }
}

// Without any of the services it gathers, the facade is not made, and the construction says why.
class MissingService : public PlainFacadeTest, public ::testing::WithParamInterface<oxa::iid_t>
{};

TEST_P(MissingService, FailsTheConstruction)
{
    m_host.locator->Fail(GetParam(), HostFailure);
    EXPECT_EQ(CreateFacade(), HostFailure);
    EXPECT_FALSE(m_facade);
    const auto errors = m_host.Traces(oxa::trace_level::Error);
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], HasSubstr("Exception during object construction: "));
}

INSTANTIATE_TEST_SUITE_P(Services, MissingService,
                         ::testing::Values(anti_phishing::ITemporaryWhiteUrls::Iid,
                                           anti_phishing::IAntiPhishingDetectionEvents::Iid,
                                           anti_phishing::IAntiPhishingFacadeSettings::Iid,
                                           anti_phishing::deterministic::IPlainUrlAnalyzer::Iid,
                                           url_reputation::reputation::ICloudAnalyzerFactory::Iid,
                                           webnetstat::IWebNetStat::Iid),
                         [](const ::testing::TestParamInfo<oxa::iid_t>& tested) {
                             std::ostringstream name;
                             name << "Iid" << std::hex << tested.param;
                             return name.str();
                         });

struct ModeCase
{
    std::uint32_t mode;
    // Which analyzers a URL that nobody knows reaches.
    bool database;
    bool cache;
    bool cloud;
    // The verdicts on a URL that the database lists as black (and the cache as phishing), on one
    // that only the cache knows as phishing and on one that only the cloud knows as phishing.
    Verdict databaseBlack;
    Verdict cached;
    Verdict cloudOnly;

    friend std::ostream& operator<<(std::ostream& out, const ModeCase& tested)
    {
        return out << "mode " << tested.mode;
    }
};

class ProtectionModes : public PlainFacadeTest, public ::testing::WithParamInterface<ModeCase>
{};

// Every mode asks the white list first, then the analyzers of its row.
TEST_P(ProtectionModes, AskTheAnalyzersOfTheirRow)
{
    const ModeCase& tested = GetParam();
    MakeFacade();
    const auto analyzer = Analyzer(SettingsFor(tested.mode));

    EXPECT_EQ(VerdictOf(*analyzer, UnknownUrl), NoVerdict);
    EXPECT_EQ(!m_host.urlDatabase.AskedUrls().empty(), tested.database);
    EXPECT_EQ(!m_host.cache.Asked().empty(), tested.cache);
    EXPECT_EQ(!m_host.cloud.Posted().empty(), tested.cloud);

    EXPECT_EQ(VerdictOf(*analyzer, DatabaseBlackUrl), tested.databaseBlack);
    EXPECT_EQ(VerdictOf(*analyzer, CachedPhishingUrl), tested.cached);
    EXPECT_EQ(VerdictOf(*analyzer, CloudPhishingUrl), tested.cloudOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProtectionModes,
    ::testing::Values(ModeCase{0, true, false, false, DatabasePhishing, NoVerdict, NoVerdict},
                      ModeCase{1, true, false, false, DatabasePhishing, NoVerdict, NoVerdict},
                      ModeCase{2, true, true, true, DatabasePhishing, CloudPhishing, CloudPhishing},
                      ModeCase{3, true, true, true, DatabasePhishing, CloudPhishing, CloudPhishing},
                      ModeCase{4, false, true, false, CloudPhishing, CloudPhishing, NoVerdict},
                      ModeCase{5, false, true, true, CloudPhishing, CloudPhishing, CloudPhishing},
                      ModeCase{6, true, true, false, DatabasePhishing, CloudPhishing, NoVerdict},
                      ModeCase{7, false, false, false, NoVerdict, NoVerdict, NoVerdict},
                      ModeCase{9, false, false, false, NoVerdict, NoVerdict, NoVerdict}),
    [](const ::testing::TestParamInfo<ModeCase>& tested) { return "Mode" + std::to_string(tested.param.mode); });

// The database stamp of the host's database: the newest stamp of its entries.
constexpr std::uint64_t DatabaseStamp = WhiteRecordStamp;

struct ClientCase
{
    std::string name;
    // Makes the analyzer of the client.
    oxa::objptr_t<IPlainUrlAnalyzer> (*make)(PlainFacadeTest& test, const PlainUrlAnalyzerSettings& settings);
    std::uint8_t client;
    std::string referer;
    std::string hostIp;

    friend std::ostream& operator<<(std::ostream& out, const ClientCase& tested)
    {
        return out << tested.name;
    }
};

class ClientStatistics : public PlainFacadeTest, public ::testing::WithParamInterface<ClientCase>
{
public:
    static oxa::objptr_t<IPlainUrlAnalyzer> Http(PlainFacadeTest& test, const PlainUrlAnalyzerSettings& settings)
    {
        return static_cast<ClientStatistics&>(test).HttpAnalyzer(&static_cast<ClientStatistics&>(test).m_http,
                                                                 settings);
    }
    static oxa::objptr_t<IPlainUrlAnalyzer> Mail(PlainFacadeTest& test, const PlainUrlAnalyzerSettings& settings)
    {
        const MailPlainUrlInfo info{oxa::string8_t("198.51.100.4"), 1, ClientProcess};
        return static_cast<ClientStatistics&>(test).MailAnalyzer(&info, settings);
    }
    static oxa::objptr_t<IPlainUrlAnalyzer> Im(PlainFacadeTest& test, const PlainUrlAnalyzerSettings& settings)
    {
        const ImPlainUrlInfo info{ClientProcess};
        return static_cast<ClientStatistics&>(test).ImAnalyzer(&info, settings);
    }
};

// A client that the facade knows gets its detections of the database and of the cloud posted,
// each once, with what the facade knows of it.
TEST_P(ClientStatistics, PostEachApprovedDetectionOnce)
{
    const ClientCase& tested = GetParam();
    MakeFacade();
    const auto analyzer = tested.make(*this, SettingsFor(FullMode));

    EXPECT_EQ(VerdictOf(*analyzer, DatabaseBlackUrl), DatabasePhishing);
    EXPECT_EQ(VerdictOf(*analyzer, CachedPhishingUrl), CloudPhishing);
    EXPECT_EQ(VerdictOf(*analyzer, CachedGoodUrl), CloudClean);
    EXPECT_EQ(VerdictOf(*analyzer, DatabaseWhiteUrl), DatabaseWhite);

    const auto deterministic = m_host.statistics.Deterministic();
    ASSERT_THAT(deterministic, SizeIs(1));
    EXPECT_EQ(Text(deterministic[0].url), DatabaseBlackUrl);
    EXPECT_EQ(Text(deterministic[0].referer), tested.referer);
    EXPECT_EQ(Text(deterministic[0].hostIp), tested.hostIp);
    EXPECT_EQ(deterministic[0].dbStamp, BlackRecordStamp);
    EXPECT_EQ(deterministic[0].dbRecordId, BlackRecordId);
    EXPECT_EQ(deterministic[0].client, tested.client);
    EXPECT_EQ(deterministic[0].application.fileSize, ClientFileSize);
    EXPECT_EQ(std::u16string(deterministic[0].application.fileName.view()), u"mail.exe");

    const auto cloud = m_host.statistics.Cloud();
    ASSERT_THAT(cloud, SizeIs(1));
    EXPECT_EQ(Text(cloud[0].url), CachedPhishingUrl);
    EXPECT_EQ(Text(cloud[0].referer), tested.referer);
    EXPECT_EQ(Text(cloud[0].hostIp), tested.hostIp);
    EXPECT_EQ(cloud[0].dbStamp, DatabaseStamp);
    EXPECT_EQ(cloud[0].client, tested.client);
    EXPECT_EQ(cloud[0].application.fileSize, ClientFileSize);
}

// Only a `sendStatistics` of 1 has the records reach the statistics client.
TEST_P(ClientStatistics, AreDroppedUnlessSendStatisticsIsOne)
{
    MakeFacade();
    for (const std::uint32_t sendStatistics : {0U, 2U}) {
        const auto analyzer = GetParam().make(*this, SettingsFor(FullMode, 1, sendStatistics));
        EXPECT_EQ(VerdictOf(*analyzer, DatabaseBlackUrl), DatabasePhishing);
        EXPECT_EQ(VerdictOf(*analyzer, CachedPhishingUrl), CloudPhishing);
    }
    EXPECT_THAT(m_host.statistics.Deterministic(), IsEmpty());
    EXPECT_THAT(m_host.statistics.Cloud(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientStatistics,
                         ::testing::Values(ClientCase{"Http", &ClientStatistics::Http, 2,
                                                      "http://referer.example.net/page", "192.0.2.7"},
                                           ClientCase{"Mail", &ClientStatistics::Mail, 1, "", "198.51.100.4"},
                                           ClientCase{"Im", &ClientStatistics::Im, 3, "", ""}),
                         [](const ::testing::TestParamInfo<ClientCase>& tested) { return tested.param.name; });

// A client that gives no information, and a generic one, post nothing, whatever the settings say.
TEST_F(PlainFacade, ClientsWithoutInformationPostNothing)
{
    MakeFacade();
    const auto settings = SettingsFor(FullMode);
    const std::vector<oxa::objptr_t<IPlainUrlAnalyzer>> analyzers{
        Analyzer(settings), HttpAnalyzer(nullptr, settings), HttpAnalyzer(nullptr, settings, &m_host.approver),
        MailAnalyzer(nullptr, settings), ImAnalyzer(nullptr, settings)};
    for (const auto& analyzer : analyzers) {
        EXPECT_EQ(VerdictOf(*analyzer, DatabaseBlackUrl), DatabasePhishing);
        EXPECT_EQ(VerdictOf(*analyzer, CachedPhishingUrl), CloudPhishing);
    }
    EXPECT_THAT(m_host.statistics.Deterministic(), IsEmpty());
    EXPECT_THAT(m_host.statistics.Cloud(), IsEmpty());
    // The approver of slot 4 is asked without a referer or a process.
    EXPECT_THAT(
        m_host.approver.Asked(),
        ElementsAre(ApprovalQuestion{u"http://phishing.example.com/login", u"", 0, DetectSource::Database, u""},
                    ApprovalQuestion{u"http://cached-phishing.example.com/", u"", 0, DetectSource::Cloud, u""}));
}

// Each create slot refuses an out pointer that is null or holds an analyzer, null settings, a
// null approver of its caller, and a facade settings service that fails; it then writes nothing.
TEST_F(PlainFacade, CreateRefusesWhatItCannotUse)
{
    MakeFacade();
    const auto settings = SettingsFor(FullMode);
    const auto http = Facade<IHttpPlainUrlAnalyzerFactory>();
    const auto mail = Facade<IMailPlainUrlAnalyzerFactory>();
    const auto im = Facade<IImPlainUrlAnalyzerFactory>();

    EXPECT_EQ(m_facade->Create(&settings, nullptr), FailedPrecondition);
    EXPECT_EQ(http->Create(&m_http, &settings, nullptr), FailedPrecondition);
    EXPECT_EQ(http->CreateWithApprover(&m_http, &settings, &m_host.approver, nullptr), FailedPrecondition);
    EXPECT_EQ(mail->Create(nullptr, &settings, nullptr), FailedPrecondition);
    EXPECT_EQ(im->Create(nullptr, &settings, nullptr), FailedPrecondition);

    const auto occupied = Analyzer(settings);
    IPlainUrlAnalyzer* held = occupied.Get();
    EXPECT_EQ(m_facade->Create(&settings, &held), FailedPrecondition);
    EXPECT_EQ(http->CreateWithApprover(&m_http, &settings, &m_host.approver, &held), FailedPrecondition);
    EXPECT_EQ(held, occupied.Get());

    IPlainUrlAnalyzer* analyzer = nullptr;
    EXPECT_EQ(m_facade->Create(nullptr, &analyzer), FailedPrecondition);
    EXPECT_EQ(http->Create(&m_http, nullptr, &analyzer), FailedPrecondition);
    EXPECT_EQ(http->CreateWithApprover(&m_http, &settings, nullptr, &analyzer), FailedPrecondition);
    EXPECT_EQ(mail->Create(nullptr, nullptr, &analyzer), FailedPrecondition);
    EXPECT_EQ(im->Create(nullptr, nullptr, &analyzer), FailedPrecondition);

    m_host.settings.Fail(HostFailure);
    EXPECT_EQ(m_facade->Create(&settings, &analyzer), HostFailure);
    EXPECT_EQ(http->CreateWithApprover(&m_http, &settings, &m_host.approver, &analyzer), HostFailure);
    EXPECT_EQ(analyzer, nullptr);
}

// An analyzer keeps what it was made with: it still answers when its facade is gone.
TEST_F(PlainFacade, AnalyzersOutliveTheFacade)
{
    MakeFacade();
    const auto analyzer = ApprovedAnalyzer();
    m_facade.Reset();
    EXPECT_EQ(VerdictOf(*analyzer, DatabaseBlackUrl), DatabasePhishing);
    EXPECT_EQ(VerdictOf(*analyzer, CloudPhishingUrl), CloudPhishing);
    EXPECT_THAT(m_host.statistics.Cloud(), SizeIs(1));
}

} // namespace
} // namespace wz::tests
