// The trusted time end to end, as a host uses it: the time-control object made through the
// module's object factory over the stand-in host's persistent storage and HTTP client and a timer
// of the test's, configured, and asked for the time and the time zone. Its sources are a real SNTP
// server, scripted UDP peers on loopback, the domain controller that a POSIX machine does not
// have, and web servers behind the host's HTTP client. The module is the test copy that lets the
// test set the clock, the uptime and the time zone that its code reads (fixtures/replaced_clock.h);
// its classes and factory are the module's own. At the end the host lets everything go, no
// runnable is left on the timer and the module can unload.
#include "app_core/timer_service.h"
#include "fixtures/replaced_clock.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/http_client.h"
#include "host/module.h"
#include "host/module_services.h"
#include "host/persistent_storage.h"
#include "host/service_locator.h"
#include "host/stand_in_host.h"
#include "host/timer_service.h"
#include "internal/platform/library.h"
#include "internal/platform/time_zone.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/runnable.h"
#include "oxa/variant.h"
#include "storage/persistent_storage.h"
#include "tests/support/chrony_server.h"
#include "tests/support/test_folder.h"
#include "tests/support/trusted_time.h"
#include "tests/support/udp_peer.h"
#include "wz/time_control/settings.h"
#include "wz/time_control/time_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <ratio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;
using wz::test::CentralEuropeanZone;
using wz::test::CountingSink;
using wz::test::FixedZone;
using wz::test::RefusingTimer;
using wz::test::TimerRefusal;
using wz::test::TimeServerDate;
using wz::test::TimeServerTicks;
using wz::test::TimeServerUrl;
using wz::time_control::ICurrentTimeProvider2;
using wz::time_control::IDateTimeConverter;
using wz::time_control::ILocalTimeZone;
using wz::time_control::ILocalTimeZoneManager;
using wz::time_control::TimeControlSettings;

constexpr std::uint64_t TicksPerSecond = 10'000'000;
constexpr std::uint64_t TicksPerHour = 3600 * TicksPerSecond;
// 2000-01-01, 2020-01-01 and 2040-01-01, 00:00:00 UTC.
constexpr std::uint64_t NewYear2000 = 125'911'584'000'000'000;
constexpr std::uint64_t NewYear2020 = 132'223'104'000'000'000;
constexpr std::uint64_t NewYear2040 = 138'534'624'000'000'000;
// 2020-01-01 12:00:00 and 14:00:00 UTC.
constexpr std::uint64_t Noon2020 = 132'223'536'000'000'000;
constexpr std::uint64_t TwoPm2020 = 132'223'608'000'000'000;
// 2021-03-28 00:30:00 and 01:30:00 UTC: daylight time begins between them, at 01:00 UTC.
constexpr std::uint64_t BeforeDaylight2021 = 132'613'650'000'000'000;
constexpr std::uint64_t InDaylight2021 = 132'613'686'000'000'000;
constexpr std::uint32_t ConnectionTimeoutMs = 1'000;
constexpr std::uint32_t ResponseTimeoutMs = 2'000;
// The SNTP seconds of 2020-01-01 00:00:00, and those that count from 2036-02-07 06:28:16 to
// 2040-01-01 00:00:00.
constexpr std::uint32_t Seconds2020 = 3'786'825'600;
constexpr std::uint32_t Seconds2040 = 123'010'304;
// A silent server is given up on this soon; a scripted one answers well within this.
constexpr std::uint32_t SilenceTimeoutMs = 50;
constexpr std::uint32_t ScriptedTimeoutMs = 10'000;
constexpr std::uint32_t FirstDelayMs = 1'000;
constexpr std::uint64_t StartUptimeMs = 50'000;
constexpr std::uint64_t Untouched = 0xA5A5A5A5A5A5A5A5;
constexpr oxa::result_t HostFailure = static_cast<oxa::result_t>(0x80000221U);
constexpr const char* BiasName = "LocalTimeZoneBias";
constexpr std::int32_t NoBias = 0x7FFFFFFF;
constexpr std::size_t SntpSize = 48;
constexpr std::uint8_t SntpClientRequest = 0x23;
// Leap indicator 0, version 4, mode 4 (server).
constexpr std::uint8_t SntpServerReply = 0x24;
constexpr std::size_t TransmitSecondsAt = 40;

// What the module's code reads as the wall clock, the uptime and the local time zone. Any thread
// reads it.
class ReplacedClock
{
public:
    std::atomic<std::uint64_t> wallClock{NewYear2000};
    std::atomic<std::uint64_t> uptimeMs{StartUptimeMs};

    void SetZone(const oxa::platform::TimeZoneRule& zone)
    {
        const std::lock_guard lock(m_lock);
        m_zone = zone;
    }

    // Hands the readings to the module loaded at `path`, until the object goes.
    void ReplaceIn(const std::string& path)
    {
        std::string reason;
        ASSERT_EQ(oxa::platform::Library::Load(path, m_hooks, reason), oxa::result::Ok) << reason;
        const auto replace = reinterpret_cast<wz::test::ReplaceClockFunction>( // NOLINT: an export's address
            m_hooks.Symbol(wz::test::ReplaceClockName));
        ASSERT_NE(replace, nullptr);
        replace(&WallClock, &Uptime, &Zone, this);
    }
    // Gives the module its own clock back and lets go of the load taken for the exports.
    void Restore()
    {
        if (!m_hooks.IsOpen()) {
            return;
        }
        const auto restore = reinterpret_cast<wz::test::RestoreClockFunction>( // NOLINT: an export's address
            m_hooks.Symbol(wz::test::RestoreClockName));
        if (restore != nullptr) {
            restore();
        }
        m_hooks.Unload();
    }

private:
    static std::uint64_t WallClock(void* context)
    {
        return static_cast<ReplacedClock*>(context)->wallClock.load();
    }
    static std::uint64_t Uptime(void* context)
    {
        return static_cast<ReplacedClock*>(context)->uptimeMs.load();
    }
    static oxa::result_t Zone(void* context, std::uint16_t /*year*/, oxa::platform::TimeZoneRule* rule)
    {
        auto* clock = static_cast<ReplacedClock*>(context);
        const std::lock_guard lock(clock->m_lock);
        *rule = clock->m_zone;
        return oxa::result::Ok;
    }

    std::mutex m_lock;
    oxa::platform::TimeZoneRule m_zone = FixedZone(0);
    oxa::platform::Library m_hooks;
};

wz::time_control::HttpTimeServerSettings WebServer()
{
    return {TimeServerUrl, ConnectionTimeoutMs, ResponseTimeoutMs};
}

wz::time_control::NtpServerSettings Sntp(std::uint16_t port, std::uint32_t timeoutMs)
{
    return {"127.0.0.1", port, timeoutMs};
}

TimeControlSettings SystemTimeOnly()
{
    TimeControlSettings settings;
    settings.useSystemTimeOnly = true;
    settings.firstUpdateDelayMs = FirstDelayMs;
    return settings;
}

TimeControlSettings WebServerOnly()
{
    TimeControlSettings settings;
    settings.sources.httpSettings.push_back(WebServer());
    settings.firstUpdateDelayMs = FirstDelayMs;
    return settings;
}

// An SNTP reply of `size` bytes whose transmit timestamp holds `seconds` and, when `fraction` is
// set, a fraction of all ones.
std::vector<std::uint8_t> SntpReply(std::uint32_t seconds, std::size_t size = SntpSize, bool fraction = true)
{
    std::vector<std::uint8_t> reply(size, 0);
    reply[0] = SntpServerReply;
    for (std::size_t index = 0; index < 4 && TransmitSecondsAt + index < size; ++index) {
        reply[TransmitSecondsAt + index] = static_cast<std::uint8_t>(seconds >> (24 - 8 * index));
    }
    for (std::size_t index = TransmitSecondsAt + 4; fraction && index < size; ++index) {
        reply[index] = 0xFF;
    }
    return reply;
}

std::vector<std::uint8_t> SntpRequest()
{
    std::vector<std::uint8_t> request(SntpSize, 0);
    request[0] = SntpClientRequest;
    return request;
}

// The committed bias of a new storage over `folder`, or NoBias with the code of the reading.
std::pair<oxa::result_t, std::int32_t> BiasStoredIn(const std::filesystem::path& folder)
{
    const auto storage = wz::host::CreatePersistentStorage(folder);
    std::int32_t bias = NoBias;
    oxa::detail::VariantValue cell = oxa::detail::VariantValue::Int32Reference(&bias);
    const oxa::result_t read = storage->ReadValue(BiasName, &cell);
    return {read, bias};
}

class TrustedTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_REPLACED_CLOCK_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        m_clock.ReplaceIn(WZ_REPLACED_CLOCK_MODULE_PATH);
        if (HasFatalFailure()) {
            return;
        }
        wz::host::StandInHostOptions options;
        options.dataFolder = WZ_HOST_DATA_PATH;
        options.persistentFolder = PersistentFolder();
        options.antiMalware = false;
        options.antiPhishing = false;
        options.antiBanner = false;
        options.SwitchOffSiteControl();
        options.dnt = false;
        ASSERT_EQ(wz::host::StandInHost::Start(m_module, options, m_host, reason), oxa::result::Ok) << reason;
        m_locator = std::make_unique<wz::host::ServiceLocator>(&m_host->Locator());
        m_locator->Publish<app_core::ITimerService>(&m_timer);
        ASSERT_EQ(wz::host::CreateModuleObject(m_module, *m_locator, wz::time_control::TimeControlClassId, m_time),
                  oxa::result::Ok);
    }

    void TearDown() override
    {
        m_time.Reset();
        EXPECT_EQ(m_timer.manual->Pending(), 0U) << "no runnable is left on the timer";
        m_locator.reset();
        if (m_host) {
            m_host->Release();
            EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
            EXPECT_EQ(m_host->Core().allocator.LiveBlocks(), 0U);
            m_host.reset();
        }
        m_clock.Restore();
        EXPECT_TRUE(m_module.Unload());
    }

    template <class I>
    oxa::objptr_t<I> As()
    {
        oxa::objptr_t<I> queried;
        EXPECT_EQ(wz::host::QueryModuleObject(*m_time, queried), oxa::result::Ok);
        return queried;
    }
    oxa::result_t Apply(const TimeControlSettings& settings)
    {
        return As<wz::time_control::ISettings>()->SetSettings(&settings);
    }
    oxa::result_t Construct(const TimeControlSettings& settings)
    {
        return As<wz::time_control::IConstruct>()->Construct(&settings);
    }
    std::uint64_t Now()
    {
        std::uint64_t now = Untouched;
        EXPECT_EQ(As<wz::time_control::IDateTimeProvider>()->GetDateTime(&now), oxa::result::Ok);
        return now;
    }
    oxa::objptr_t<ILocalTimeZoneManager> Manager()
    {
        oxa::objptr_t<ILocalTimeZoneManager> manager;
        EXPECT_EQ(As<ILocalTimeZone>()->GetLocalTimeZoneManager(manager.Receive()), oxa::result::Ok);
        return manager;
    }
    oxa::objptr_t<IDateTimeConverter> Converter()
    {
        oxa::objptr_t<IDateTimeConverter> converter;
        EXPECT_EQ(As<ILocalTimeZone>()->GetDateTimeConverter(converter.Receive()), oxa::result::Ok);
        return converter;
    }
    // The bias that the host's storage committed last, or NoBias.
    std::int32_t StoredBias()
    {
        std::int32_t bias = NoBias;
        oxa::detail::VariantValue cell = oxa::detail::VariantValue::Int32Reference(&bias);
        m_host->persistentStorage->ReadValue(BiasName, &cell);
        return bias;
    }
    // `milliseconds` of uptime pass, and the timer runs what falls due meanwhile.
    void Pass(std::uint64_t milliseconds)
    {
        m_clock.uptimeMs += milliseconds;
        m_timer.manual->Advance(milliseconds);
    }
    std::filesystem::path PersistentFolder() const
    {
        return m_folder.Path() / "persistent";
    }
    wz::host::HttpClientService& Http()
    {
        return m_host->httpClient;
    }
    void AnswerWithDate(const char* headerName = "Date")
    {
        Http().SetAnswer(TimeServerUrl, {.headers = {{"Server", "stand-in"}, {headerName, TimeServerDate}}});
    }

    ReplacedClock m_clock;
    wz::host::Module m_module;
    const wz::test::TestFolder m_folder{"time_control"};
    std::unique_ptr<wz::host::StandInHost> m_host;
    RefusingTimer m_timer;
    std::unique_ptr<wz::host::ServiceLocator> m_locator;
    // Outlives the object, which may still hold it.
    CountingSink m_sink;
    oxa::objptr_t<ICurrentTimeProvider2> m_time;
};

// The module as shipped serves the class with all its interfaces, and unloads once it is gone.
TEST(TrustedTimeOfTheModule, IsServedWithItsInterfaces)
{
    wz::host::Module module;
    std::string reason;
    ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, module, reason), oxa::result::Ok) << reason;
    {
        const oxa::objptr_t<storage::IPersistentStorage> storage = wz::host::CreatePersistentStorage();
        RefusingTimer timer;
        wz::host::CoreServices core;
        core.locator.Publish<storage::IPersistentStorage>(storage.Get());
        core.locator.Publish<app_core::ITimerService>(&timer);
        oxa::objptr_t<ICurrentTimeProvider2> time;
        ASSERT_EQ(wz::host::CreateModuleObject(module, core.locator, wz::time_control::TimeControlClassId, time),
                  oxa::result::Ok);
        oxa::objptr_t<ILocalTimeZone> timeZone;
        oxa::objptr_t<wz::time_control::IDateTimeProvider> provider;
        oxa::objptr_t<wz::time_control::ISettings> settings;
        oxa::objptr_t<wz::time_control::IConstruct> construct;
        EXPECT_EQ(wz::host::QueryModuleObject(*time, timeZone), oxa::result::Ok);
        EXPECT_EQ(wz::host::QueryModuleObject(*time, provider), oxa::result::Ok);
        EXPECT_EQ(wz::host::QueryModuleObject(*time, settings), oxa::result::Ok);
        EXPECT_EQ(wz::host::QueryModuleObject(*time, construct), oxa::result::Ok);
        std::uint64_t now = Untouched;
        EXPECT_EQ(time->GetCurrentTime(&now), oxa::result::NotInitialized);
        EXPECT_EQ(now, Untouched);
        EXPECT_FALSE(module.CanUnload());
    }
    EXPECT_TRUE(module.CanUnload()) << "no object of the module is left";
    EXPECT_TRUE(module.Unload());
}

TEST_F(TrustedTime, HasNoTimeBeforeTheFirstSettingsButTakesOneSubscriptionPerSink)
{
    std::uint64_t time = Untouched;
    EXPECT_EQ(As<wz::time_control::IDateTimeProvider>()->GetDateTime(&time), oxa::result::NotInitialized);
    EXPECT_EQ(m_time->GetCurrentTime(&time), oxa::result::NotInitialized);
    EXPECT_EQ(time, Untouched);
    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::False);
    EXPECT_EQ(m_timer.manual->Pending(), 0U);

    EXPECT_EQ(m_time->SubscribeTimeSynchronized(&m_sink), oxa::result::Ok);
    EXPECT_EQ(m_time->SubscribeTimeSynchronized(&m_sink), oxa::result::InvalidArgument);

    AnswerWithDate();
    ASSERT_EQ(Apply(WebServerOnly()), oxa::result::Ok);
    Pass(FirstDelayMs);
    EXPECT_EQ(m_sink.calls, 1) << "one subscription, one call";
    EXPECT_EQ(m_time->UnsubscribeTimeSynchronized(&m_sink), oxa::result::Ok);
    EXPECT_EQ(m_time->UnsubscribeTimeSynchronized(&m_sink), oxa::result::InvalidArgument);
}

// The first delay's pass and one for each GetDateTime that finds no time are all taken off the
// timer with the object's last reference, while a sink is still subscribed.
TEST_F(TrustedTime, TheLastReleaseLeavesNoRunnableOnTheTimer)
{
    ASSERT_EQ(m_time->SubscribeTimeSynchronized(&m_sink), oxa::result::Ok);
    ASSERT_EQ(Apply(WebServerOnly()), oxa::result::Ok);
    Now();
    Now();
    EXPECT_EQ(m_timer.manual->Pending(), 3U);

    m_time.Reset();

    EXPECT_EQ(m_timer.manual->Pending(), 0U);
    EXPECT_EQ(m_sink.calls, 0);
}

// The domain controller (none on this system) and a silent SNTP server fail; the web server's Date
// header, whose name is in capitals, gives the time, and the sink hears of it once.
TEST_F(TrustedTime, TakesTheWebServersTimeWhenTheDomainControllerAndSntpFail)
{
    const wz::test::UdpPeer silent;
    TimeControlSettings settings = WebServerOnly();
    settings.sources.enabledActiveDirectory = true;
    settings.sources.ntpSettings.push_back(Sntp(silent.Port(), SilenceTimeoutMs));
    AnswerWithDate("DATE");
    ASSERT_EQ(m_time->SubscribeTimeSynchronized(&m_sink), oxa::result::Ok);

    ASSERT_EQ(Apply(settings), oxa::result::Ok);
    Pass(FirstDelayMs);

    EXPECT_EQ(silent.Receive().bytes, SntpRequest()) << "the SNTP server was asked";
    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::Ok);
    EXPECT_EQ(Now(), TimeServerTicks);
    EXPECT_EQ(m_sink.calls, 1);
    EXPECT_THAT(Http().Requests(), ElementsAre(wz::host::HttpRequest{TimeServerUrl, ConnectionTimeoutMs,
                                                                     ResponseTimeoutMs, u"", -1, 4, 0, 0}));
    EXPECT_EQ(m_time->UnsubscribeTimeSynchronized(&m_sink), oxa::result::Ok);
}

// Once the server has answered, the time runs on the uptime alone, and a later pass in which no
// source answers keeps it. That later pass is the first delay's: a GetDateTime before it, which
// found no time, had a pass run at once, and that one got the answer.
TEST_F(TrustedTime, RunsTheServersTimeOnTheUptimeWhereverTheClockIsSet)
{
    AnswerWithDate();
    ASSERT_EQ(m_time->SubscribeTimeSynchronized(&m_sink), oxa::result::Ok);
    ASSERT_EQ(Apply(WebServerOnly()), oxa::result::Ok);
    EXPECT_EQ(Now(), NewYear2000) << "no answer yet";
    Pass(0);
    ASSERT_EQ(m_time->CheckSynchronized(), oxa::result::Ok);
    ASSERT_EQ(m_timer.manual->Pending(), 1U) << "the first delay's pass is still to come";

    std::uint64_t expected = TimeServerTicks;
    for (const std::uint64_t wallClock : {NewYear2000 - TicksPerHour, NewYear2020, NewYear2040, NewYear2000}) {
        m_clock.wallClock = wallClock;
        m_clock.uptimeMs += 1'000;
        expected += TicksPerSecond;
        EXPECT_EQ(Now(), expected) << "wall clock " << wallClock;
    }

    Http().SetAnswer(TimeServerUrl, {.headers = {}, .failure = HostFailure});
    Pass(FirstDelayMs);

    EXPECT_THAT(Http().Requests(), SizeIs(2)) << "the later pass asked the server";
    EXPECT_EQ(Now(), expected + TicksPerSecond);
    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::Ok);
    EXPECT_EQ(m_sink.calls, 1);
    EXPECT_EQ(m_time->UnsubscribeTimeSynchronized(&m_sink), oxa::result::Ok);
}

// Until a source answers, the time is the clock at SetSettings carried forward on the uptime; new
// settings that the timer refuses leave those settings, and that time, in force.
TEST_F(TrustedTime, BeforeAnyAnswerRunsOnTheUptimeFromTheClockAtTheSettings)
{
    ASSERT_EQ(Apply(WebServerOnly()), oxa::result::Ok);
    m_clock.wallClock += TicksPerHour;
    m_clock.uptimeMs += 5'000;
    EXPECT_EQ(Now(), NewYear2000 + 5 * TicksPerSecond);
    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::False);

    m_timer.refuse = true;
    EXPECT_EQ(Apply(SystemTimeOnly()), TimerRefusal);
    m_timer.refuse = false;

    EXPECT_EQ(Now(), NewYear2000 + 5 * TicksPerSecond) << "not the system clock of the refused settings";
    Pass(FirstDelayMs);
    EXPECT_THAT(Http().Requests(), SizeIs(3)) << "the web server is still the source";
}

TEST_F(TrustedTime, KeepsTheEarlierSettingsAndTimeWhenTheTimerRefuses)
{
    AnswerWithDate();
    ASSERT_EQ(Apply(WebServerOnly()), oxa::result::Ok);
    Pass(FirstDelayMs);
    ASSERT_EQ(m_time->CheckSynchronized(), oxa::result::Ok);
    m_timer.refuse = true;

    EXPECT_EQ(Apply(SystemTimeOnly()), TimerRefusal);

    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::Ok);
    EXPECT_EQ(Now(), TimeServerTicks);
}

struct SntpReplyCase
{
    const char* name;
    std::vector<std::uint8_t> reply;
    // Sent first, from another port.
    std::optional<std::vector<std::uint8_t>> forged;
    std::uint64_t time;
};

void PrintTo(const SntpReplyCase& reply, std::ostream* stream)
{
    *stream << reply.name;
}

class ScriptedSntpPeer : public TrustedTime, public ::testing::WithParamInterface<SntpReplyCase>
{};

// The SNTP server's reply sets the time, or passes the pass on to the web server behind it.
TEST_P(ScriptedSntpPeer, SetsTheTimeOrPassesOnToTheNextSource)
{
    const wz::test::UdpPeer server;
    const wz::test::UdpPeer stranger;
    TimeControlSettings settings = WebServerOnly();
    settings.sources.ntpSettings.push_back(Sntp(server.Port(), ScriptedTimeoutMs));
    AnswerWithDate();
    ASSERT_EQ(Apply(settings), oxa::result::Ok);

    auto peer = std::async(std::launch::async, [&] {
        const wz::test::UdpPeer::Datagram request = server.Receive();
        if (GetParam().forged) {
            stranger.SendTo(request.sender, *GetParam().forged);
        }
        server.SendTo(request.sender, GetParam().reply);
        return request.bytes;
    });
    Pass(FirstDelayMs);

    EXPECT_EQ(peer.get(), SntpRequest());
    EXPECT_EQ(Now(), GetParam().time);
    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    TrustedTime, ScriptedSntpPeer,
    ::testing::Values(SntpReplyCase{"Seconds2020", SntpReply(Seconds2020), std::nullopt, NewYear2020},
                      SntpReplyCase{"SecondsOfTheNextEra", SntpReply(Seconds2040), std::nullopt, NewYear2040},
                      SntpReplyCase{"ForgedFromAnotherPortFirst", SntpReply(Seconds2020), SntpReply(Seconds2040),
                                    NewYear2020},
                      SntpReplyCase{"ZeroTimestamp", SntpReply(0, SntpSize, false), std::nullopt, TimeServerTicks},
                      SntpReplyCase{"Short", SntpReply(Seconds2020, SntpSize - 1), std::nullopt, TimeServerTicks},
                      SntpReplyCase{"Long", SntpReply(Seconds2020, SntpSize + 1), std::nullopt, TimeServerTicks}),
    [](const ::testing::TestParamInfo<SntpReplyCase>& param) { return std::string(param.param.name); });

// chronyd on loopback, kept off the system clock: its answer replaces a clock that says 2000.
TEST_F(TrustedTime, TakesTheTimeOfARealSntpServer)
{
    const std::filesystem::path chronyd = WZ_CHRONYD;
    if (!std::filesystem::exists(chronyd)) {
        GTEST_SKIP() << "no chronyd at " << chronyd.string() << " (scripts/test.sh unpacks Debian's chrony there)";
    }
    const wz::test::TestFolder folder("chrony");
    const wz::test::ChronyServer server(chronyd, folder.Path());
    ASSERT_TRUE(server.WaitUntilAnswering()) << "chronyd did not answer; see " << folder.Path() / "chronyd.log";
    // The test program's clock is the machine's: only the module's is replaced.
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    constexpr std::int64_t UnixEpochTicks = 116'444'736'000'000'000;
    const std::int64_t machineTime =
        UnixEpochTicks + std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
    TimeControlSettings settings;
    settings.sources.ntpSettings.push_back(Sntp(server.Port(), ScriptedTimeoutMs));
    settings.firstUpdateDelayMs = FirstDelayMs;
    ASSERT_EQ(Apply(settings), oxa::result::Ok);

    Pass(FirstDelayMs);

    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::Ok);
    constexpr std::int64_t FewSecondsTicks = 5 * static_cast<std::int64_t>(TicksPerSecond);
    EXPECT_LT(std::abs(static_cast<std::int64_t>(Now()) - machineTime), FewSecondsTicks);
}

// Construct in UTC+3 stores -180; it reaches the folder with the commit, and a commit that fails
// leaves nothing there and the settings unapplied.
TEST_F(TrustedTime, StoresTheBiasAtConstructionAndConvertsUntilTheZoneIsSaved)
{
    m_clock.SetZone(FixedZone(-180));
    m_host->persistentStorage->FailNext(wz::host::StorageCall::Commit, HostFailure);
    EXPECT_EQ(Construct(SystemTimeOnly()), HostFailure);
    EXPECT_EQ(BiasStoredIn(PersistentFolder()).first, oxa::result::NotFound);
    std::uint64_t time = Untouched;
    EXPECT_EQ(m_time->GetCurrentTime(&time), oxa::result::NotInitialized);

    ASSERT_EQ(Construct(SystemTimeOnly()), oxa::result::Ok);
    EXPECT_EQ(BiasStoredIn(PersistentFolder()), std::pair(oxa::result::Ok, -180));

    m_clock.SetZone(FixedZone(-60));
    const auto manager = Manager();
    const auto converter = Converter();
    EXPECT_EQ(manager->IsTimeZoneChanged(), oxa::result::False);
    std::uint64_t toSystem = 0;
    ASSERT_EQ(converter->ToSystemTimeZone(&Noon2020, &toSystem), oxa::result::Ok);
    EXPECT_EQ(toSystem, TwoPm2020);
    std::uint64_t back = 0;
    ASSERT_EQ(converter->FromSystemTimeZone(&toSystem, &back), oxa::result::Ok);
    EXPECT_EQ(back, Noon2020);

    EXPECT_EQ(manager->SaveCurrentTimeZone(), oxa::result::Ok);
    EXPECT_EQ(manager->IsTimeZoneChanged(), oxa::result::Ok);
    EXPECT_EQ(BiasStoredIn(PersistentFolder()), std::pair(oxa::result::Ok, -60));
    Pass(FirstDelayMs);
}

// The bias is the one in force at the UTC instant: daylight time has begun at 01:30 UTC on the
// day of the change, though 01:30 is before the change on the local clock.
TEST_F(TrustedTime, TakesTheBiasInForceAtTheCurrentUtcInstant)
{
    m_clock.SetZone(CentralEuropeanZone());
    m_clock.wallClock = BeforeDaylight2021;
    ASSERT_EQ(Construct(SystemTimeOnly()), oxa::result::Ok);
    EXPECT_EQ(StoredBias(), -60);
    const auto manager = Manager();
    EXPECT_EQ(manager->IsTimeZoneChanged(), oxa::result::Ok);

    m_clock.wallClock = InDaylight2021;
    EXPECT_EQ(manager->IsTimeZoneChanged(), oxa::result::False);
    EXPECT_EQ(manager->SaveCurrentTimeZone(), oxa::result::Ok);
    EXPECT_EQ(StoredBias(), -120);
    EXPECT_EQ(manager->IsTimeZoneChanged(), oxa::result::Ok);
    Pass(FirstDelayMs);
}

// Passes on the host's own timer thread; callers that ask on several threads, new settings on
// another, and a sink that asks for the time and unsubscribes itself from inside its call.
TEST_F(TrustedTime, AnswersOnManyThreadsWhilePassesRunAndSettingsChange)
{
    class AskingSink final : public wz::host::HostObject<wz::time_control::ITimeSynchronizationEvents>
    {
    public:
        // Before the sink is subscribed.
        void Attach(ICurrentTimeProvider2* time) noexcept
        {
            m_time = time;
        }
        oxa::result_t OnTimeSynchronized() noexcept override
        {
            if (m_called.exchange(true)) {
                return oxa::result::Ok;
            }
            std::uint64_t now = 0;
            const oxa::result_t asked = m_time->GetCurrentTime(&now);
            const oxa::result_t unsubscribed = m_time->UnsubscribeTimeSynchronized(this);
            m_done.set_value({asked, unsubscribed});
            return oxa::result::Ok;
        }
        std::future<std::pair<oxa::result_t, oxa::result_t>> Done()
        {
            return m_done.get_future();
        }

    private:
        ICurrentTimeProvider2* m_time = nullptr;
        std::atomic<bool> m_called{false};
        std::promise<std::pair<oxa::result_t, oxa::result_t>> m_done;
    };

    // Outlives the object, which may still hold it.
    AskingSink sink;
    auto done = sink.Done();
    const oxa::objptr_t<app_core::ITimerService> timer = wz::host::CreateTimerService();
    wz::host::ServiceLocator locator(&m_host->Locator());
    locator.Publish<app_core::ITimerService>(timer.Get());
    oxa::objptr_t<ICurrentTimeProvider2> time;
    ASSERT_EQ(wz::host::CreateModuleObject(m_module, locator, wz::time_control::TimeControlClassId, time),
              oxa::result::Ok);
    oxa::objptr_t<wz::time_control::ISettings> configurable;
    ASSERT_EQ(wz::host::QueryModuleObject(*time, configurable), oxa::result::Ok);
    oxa::objptr_t<wz::time_control::IDateTimeProvider> provider;
    ASSERT_EQ(wz::host::QueryModuleObject(*time, provider), oxa::result::Ok);
    AnswerWithDate();
    TimeControlSettings settings = WebServerOnly();
    settings.firstUpdateDelayMs = 0;
    sink.Attach(time.Get());
    ASSERT_EQ(time->SubscribeTimeSynchronized(&sink), oxa::result::Ok);
    ASSERT_EQ(configurable->SetSettings(&settings), oxa::result::Ok);

    constexpr int Askers = 3;
    constexpr int Asks = 200;
    constexpr int SettingsChanges = 20;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(Askers + 1);
    for (int asker = 0; asker < Askers; ++asker) {
        threads.emplace_back([&] {
            for (int ask = 0; ask < Asks; ++ask) {
                std::uint64_t now = 0;
                failures += provider->GetDateTime(&now) == oxa::result::Ok ? 0 : 1;
            }
        });
    }
    threads.emplace_back([&] {
        for (int change = 0; change < SettingsChanges; ++change) {
            failures += configurable->SetSettings(&settings) == oxa::result::Ok ? 0 : 1;
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Guards against a hang only: the first pass after the last settings calls the sink at the latest.
    ASSERT_EQ(done.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    EXPECT_EQ(done.get(), std::pair(oxa::result::Ok, oxa::result::Ok));
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(time->UnsubscribeTimeSynchronized(&sink), oxa::result::InvalidArgument) << "it is gone";

    provider.Reset();
    configurable.Reset();
    time.Reset();
}

} // namespace
