// The trusted-time object as the host sees it: made through its class factory, over the stand-in
// host's persistent storage and a timer driven by hand, with the clock, the uptime and the time
// zone replaced. The trusted source is a web server behind the stand-in host's HTTP client.
#include "app_core/http_client.h"
#include "app_core/timer_service.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/http_client.h"
#include "host/persistent_storage.h"
#include "host/timer_service.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"
#include "internal/platform/clock.h"
#include "internal/platform/time_zone.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/runnable.h"
#include "oxa/variant.h"
#include "services/time_control/settings_text.h"
#include "services/time_control/time_control.h"
#include "storage/persistent_storage.h"
#include "tests/support/trace_cursor.h"
#include "tests/support/trusted_time.h"
#include "wz/time_control/settings.h"
#include "wz/time_control/time_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <ios>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using wz::host::StorageCall;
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
// 2020-01-01 00:00:00 UTC.
constexpr std::uint64_t NewYear2020 = 132'223'104'000'000'000;
// 2020-01-01 12:00:00 UTC and 14:00:00 UTC.
constexpr std::uint64_t Noon2020 = 132'223'536'000'000'000;
constexpr std::uint64_t TwoPm2020 = 132'223'608'000'000'000;
// 2021-07-01 12:00:00 UTC.
constexpr std::uint64_t Summer2021 = 132'696'144'000'000'000;
constexpr std::uint32_t FirstDelayMs = 1'000;
// Preset in outputs that a failing call must leave alone; it is no time that the tests expect.
constexpr std::uint64_t Untouched = 0xA5A5A5A5A5A5A5A5;
// Injected into the storage by the failure tests, which then expect exactly this code back from
// Construct.
constexpr oxa::result_t HostFailure = static_cast<oxa::result_t>(0x80000221U);
// The name under which the object keeps its bias in the storage. The fixture reads and writes the
// same entry directly.
constexpr const char* BiasName = "LocalTimeZoneBias";

// The web server answers with its Date header.
void AnswerWithDate(wz::host::HttpClientService& http)
{
    http.SetAnswer(TimeServerUrl, {.headers = {{"Date", TimeServerDate}}});
}

TimeControlSettings SystemTimeOnly()
{
    TimeControlSettings settings;
    settings.useSystemTimeOnly = true;
    settings.firstUpdateDelayMs = FirstDelayMs;
    return settings;
}

// One HTTP source with a connection timeout of 1,000 ms and a response timeout of 2,000 ms.
// Nothing answers at its address until a test calls AnswerWithDate.
TimeControlSettings WebServer()
{
    TimeControlSettings settings;
    settings.sources.httpSettings.push_back({TimeServerUrl, 1'000, 2'000});
    settings.firstUpdateDelayMs = FirstDelayMs;
    return settings;
}

// A new object made by its class factory, as the host makes it; the code of a creation that fails.
oxa::result_t Create(oxa::IServiceLocator& locator, oxa::objptr_t<ICurrentTimeProvider2>& created)
{
    // Creation can fail at two points, when the factory is fetched and when it makes the object,
    // and either code is returned as it is.
    oxa::objptr_t<oxa::IObjectFactory> factory;
    if (const oxa::result_t found =
            oxa::GetClassObjectFactory<wz::time_control::TimeControl>(&locator, factory.Receive());
        oxa::Failed(found)) {
        return found;
    }
    return factory->CreateInstance(&locator, ICurrentTimeProvider2::Iid, created.ReceiveObject());
}

// Builds one object per test over replaced services and checks at the end that it left nothing
// behind. The object is made without settings: a test calls Apply to set them alone, or Construct
// to store the time zone bias as well. Time moves only when a test changes m_wallClock or
// m_uptimeMs, or calls Pass.
class TimeControl : public ::testing::Test
{
protected:
    TimeControl()
    {
        // The services must be published before Create, because creation already looks up the
        // persistent storage and fails without it.
        m_core.locator.Publish<storage::IPersistentStorage>(m_storage.Get());
        m_core.locator.Publish<app_core::ITimerService>(&m_timer);
        m_core.locator.Publish<app_core::http_client::IHttpClientService>(&m_http);
        // An ASSERT macro returns from its function and cannot be used in a constructor, so a
        // failed creation is only recorded here.
        EXPECT_EQ(Create(m_core.locator, m_time), oxa::result::Ok);
    }
    ~TimeControl() override
    {
        // Released by hand because members are destroyed after this body, which would be too late
        // for the two checks below. They require that the object has withdrawn its timers and that
        // no object made since the start is still alive.
        m_time.Reset();
        EXPECT_EQ(m_timer.manual->Pending(), 0U);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsAtStart);
    }

    template <class I>
    oxa::objptr_t<I> As()
    {
        // The returned pointer owns its own reference. In a chained call such as As<I>()->F() it
        // is released at the end of the statement.
        oxa::objptr_t<I> queried;
        EXPECT_EQ(m_time->QueryInterface(I::Iid, queried.ReceiveObject()), oxa::result::Ok);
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
        // If the call fails, the marker is returned, so the caller's comparison fails too.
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
    // The committed bias, or 0x7FFFFFFF when none can be read.
    std::int32_t StoredBias()
    {
        std::int32_t bias = 0x7FFFFFFF;
        // The cell refers to the local variable, so a successful read writes straight into it. The
        // result code is not looked at: on failure the preset value simply stays.
        oxa::detail::VariantValue cell = oxa::detail::VariantValue::Int32Reference(&bias);
        m_storage->ReadValue(BiasName, &cell);
        return bias;
    }
    void StoreBias(std::int32_t bias)
    {
        const oxa::detail::VariantValue cell = oxa::detail::VariantValue::Int32(bias);
        // A failed ASSERT here ends this helper only; the calling test goes on.
        ASSERT_EQ(m_storage->WriteValue(BiasName, &cell), oxa::result::Ok);
        ASSERT_EQ(m_storage->Commit(), oxa::result::Ok);
    }
    void Pass(std::uint64_t milliseconds)
    {
        // The uptime moves before the timers fire, so a pass sees the moment at which it is due.
        // In the other order the server's time would be tied to an uptime 1,000 ms too early, and
        // Now() straight after Pass(1'000) would be a second ahead. The wall clock is left alone.
        m_uptimeMs += milliseconds;
        m_timer.manual->Advance(milliseconds);
    }

    // The overrides below read these values at each call, so a test changes the time or the zone
    // by assigning to them. They are declared first because the overrides must be gone before they
    // are.
    std::uint64_t m_wallClock = NewYear2020;
    std::uint64_t m_uptimeMs = 50'000;
    oxa::platform::TimeZoneRule m_zone = FixedZone(0);
    oxa::platform::ClockOverride m_clock{[this] { return m_wallClock; }, [this] { return m_uptimeMs; }};
    oxa::platform::TimeZoneOverride m_zoneOverride{[this](std::uint16_t /*year*/, oxa::platform::TimeZoneRule& rule) {
        rule = m_zone;
        return oxa::result::Ok;
    }};

    const oxa::objptr_t<wz::host::ControlledPersistentStorage> m_storage =
        wz::host::CreateControlledPersistentStorage();
    // The timer and the HTTP service are published by address, so they are declared before m_core
    // and outlive its locator.
    RefusingTimer m_timer;
    wz::host::HttpClientService m_http;
    wz::host::CoreServices m_core;
    wz::test::TraceCursor m_traces{m_core.tracer};
    // Counted after the storage exists and before m_time is filled in the constructor body, so the
    // storage belongs to the baseline and the object under test does not.
    const std::int32_t m_objectsAtStart = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<ICurrentTimeProvider2> m_time;
};

TEST_F(TimeControl, AnswersItsInterfacesAndNoOther)
{
    // Releases the reference at once and returns the bare pointer for comparison only. It stays
    // valid because m_time keeps the object alive.
    const auto identity = [&](oxa::iid_t iid) {
        void* found = nullptr;
        const oxa::result_t answer = m_time->QueryInterface(iid, &found);
        if (found != nullptr) {
            static_cast<oxa::IObject*>(found)->Release();
        }
        return std::pair{answer, found};
    };
    const auto timeZone = identity(ILocalTimeZone::Iid);
    EXPECT_EQ(timeZone.first, oxa::result::Ok);
    // Interface id 0 is answered with the ILocalTimeZone pointer, and both versions of
    // ICurrentTimeProvider share one pointer.
    EXPECT_EQ(identity(0).second, timeZone.second);
    EXPECT_EQ(identity(wz::time_control::ICurrentTimeProvider::Iid).second,
              identity(ICurrentTimeProvider2::Iid).second);
    // Each of these five must have a pointer of its own. The order matters: seen[1] below is the
    // IDateTimeProvider entry, which the bare id 0x83471472 must also give.
    const std::vector<oxa::iid_t> distinct = {ILocalTimeZone::Iid, wz::time_control::IDateTimeProvider::Iid,
                                              ICurrentTimeProvider2::Iid, wz::time_control::ISettings::Iid,
                                              wz::time_control::IConstruct::Iid};
    std::vector<void*> seen;
    for (const oxa::iid_t iid : distinct) {
        const auto [answer, found] = identity(iid);
        EXPECT_EQ(answer, oxa::result::Ok) << std::hex << iid;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), found), 0) << std::hex << iid;
        seen.push_back(found);
    }
    EXPECT_EQ(identity(0x83471472).second, seen[1]);
    EXPECT_EQ(identity(0x12345678), std::pair(oxa::result::NoInterface, static_cast<void*>(nullptr)));
    // The zone manager is handed out by ILocalTimeZone and is not an interface of the object
    // itself.
    EXPECT_EQ(identity(ILocalTimeZoneManager::Iid).first, oxa::result::NoInterface);
}

TEST_F(TimeControl, HasNoTimeBeforeTheFirstSettingsButTakesSubscriptions)
{
    std::uint64_t time = Untouched;
    // Without settings both getters fail and leave the output alone, while CheckSynchronized still
    // answers, with False, and no timer is waiting.
    EXPECT_EQ(As<wz::time_control::IDateTimeProvider>()->GetDateTime(&time), oxa::result::NotInitialized);
    EXPECT_EQ(m_time->GetCurrentTime(&time), oxa::result::NotInitialized);
    EXPECT_EQ(time, Untouched);
    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::False);
    EXPECT_EQ(m_timer.manual->Pending(), 0U);

    CountingSink sink;
    // A subscription made before any settings must survive them: the first pass after Apply calls
    // the sink once. Adding the same sink twice, or removing it twice, is refused with
    // InvalidArgument.
    EXPECT_EQ(m_time->SubscribeTimeSynchronized(&sink), oxa::result::Ok);
    EXPECT_EQ(m_time->SubscribeTimeSynchronized(&sink), oxa::result::InvalidArgument);
    AnswerWithDate(m_http);
    ASSERT_EQ(Apply(WebServer()), oxa::result::Ok);
    Pass(FirstDelayMs);
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(m_time->UnsubscribeTimeSynchronized(&sink), oxa::result::Ok);
    EXPECT_EQ(m_time->UnsubscribeTimeSynchronized(&sink), oxa::result::InvalidArgument);
}

TEST_F(TimeControl, WithTheSystemTimeOnlyFollowsTheClockAndAsksForAPassEachTime)
{
    ASSERT_EQ(Apply(SystemTimeOnly()), oxa::result::Ok);
    EXPECT_EQ(m_timer.manual->Pending(), 1U);

    EXPECT_EQ(Now(), NewYear2020);
    m_wallClock += TicksPerHour;
    std::uint64_t current = 0;
    EXPECT_EQ(m_time->GetCurrentTime(&current), oxa::result::Ok);
    EXPECT_EQ(current, NewYear2020 + TicksPerHour);
    // One timer comes from the settings and one from each of the two requests for the time, which
    // makes three. All have fired after the first delay, and none of them sets another.
    EXPECT_EQ(m_timer.manual->Pending(), 3U);

    Pass(FirstDelayMs);
    EXPECT_EQ(m_timer.manual->Pending(), 0U);
    // With the system time alone there is no trusted answer, so even a finished pass does not make
    // the object synchronized.
    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::False);
}

TEST_F(TimeControl, BeforeAnyAnswerRunsOnTheUptimeFromTheClockAtTheSettings)
{
    ASSERT_EQ(Apply(WebServer()), oxa::result::Ok);
    m_wallClock += TicksPerHour;
    // The uptime is moved directly and not through Pass, so no timer fires and no source is asked.
    // The answer is the clock at Apply plus 5 s of uptime; the hour added to the clock does not
    // count.
    m_uptimeMs += 5'000;

    EXPECT_EQ(Now(), NewYear2020 + 5 * TicksPerSecond);
    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::False);
}

TEST_F(TimeControl, KeepsTheServersTimeOnTheUptimeUntilNewSettingsDiscardIt)
{
    AnswerWithDate(m_http);
    ASSERT_EQ(Apply(WebServer()), oxa::result::Ok);
    Pass(FirstDelayMs);
    ASSERT_EQ(m_time->CheckSynchronized(), oxa::result::Ok);
    // The clock jumps an hour and the uptime moves one second, and only that second may show on
    // top of the server's time.
    m_wallClock += TicksPerHour;
    m_uptimeMs += 1'000;
    EXPECT_EQ(Now(), TimeServerTicks + TicksPerSecond);

    ASSERT_EQ(Apply(WebServer()), oxa::result::Ok);
    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::False);
    // New settings drop the server's time and start again from the clock as it is now, which
    // includes the hour added above. The next pass synchronizes again.
    EXPECT_EQ(Now(), NewYear2020 + TicksPerHour);
    Pass(FirstDelayMs);
    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::Ok);
}

TEST_F(TimeControl, KeepsTheEarlierSettingsAndTimeWhenTheTimerRefuses)
{
    AnswerWithDate(m_http);
    ASSERT_EQ(Apply(WebServer()), oxa::result::Ok);
    Pass(FirstDelayMs);
    // From here on the timer takes no new work, so Apply must fail with the timer's own code. The
    // object may not replace its state before the timer has accepted: it is still synchronized and
    // still gives the server's time, not the clock's.
    m_timer.refuse = true;

    EXPECT_EQ(Apply(SystemTimeOnly()), TimerRefusal);

    EXPECT_EQ(m_time->CheckSynchronized(), oxa::result::Ok);
    EXPECT_EQ(Now(), TimeServerTicks);
}

TEST_F(TimeControl, RefusesNullSettingsAndKeepsTheEarlierOnes)
{
    ASSERT_EQ(Apply(SystemTimeOnly()), oxa::result::Ok);

    EXPECT_TRUE(oxa::Failed(As<wz::time_control::ISettings>()->SetSettings(nullptr)));
    EXPECT_TRUE(oxa::Failed(As<wz::time_control::IConstruct>()->Construct(nullptr)));

    // The refused calls must not have cleared the settings: without any, this would fail with
    // NotInitialized.
    EXPECT_EQ(Now(), NewYear2020);
}

TEST_F(TimeControl, TracesTheSettingsAndTheSourcesItCreates)
{
    TimeControlSettings settings = WebServer();
    settings.sources.enabledActiveDirectory = true;
    settings.sources.cacheSettings.updatePeriodMs = 3'600'000;
    settings.sources.ntpSettings.push_back({"192.0.2.1", 123, 500});
    // The timer is never advanced here, so the sources are created and traced but not asked.
    settings.firstUpdateDelayMs = 60'000;
    // Drops the records that creation wrote, so that the list below holds those of Apply alone.
    // The settings come first, then the sources in the order Active Directory, NTP, HTTP.
    m_traces.Take();

    ASSERT_EQ(Apply(settings), oxa::result::Ok);

    EXPECT_THAT(
        m_traces.Take({oxa::trace_level::Info}),
        ElementsAre(wz::host::TraceRecord{700, "SetSettings for time control: sources=enabledActiveDirectory=1; "
                                               "cacheSettings=updatePeriodMs=3600000 { ntpSettings:\n"
                                               "ntpServerIp=192.0.2.1; ntpServerPort=123; "
                                               "serverResponseTimeoutMs=500\n"
                                               " } ; { httpSettings:\n"
                                               "url=http://time.example.org/; serverConnectionTimeoutMs=1000; "
                                               "serverResponseTimeoutMs=2000\n"
                                               " }; useSystemTimeOnly=0; firstUpdateDelayMs=60000"},
                    wz::host::TraceRecord{700, "Creating Active Directory Time Source"},
                    wz::host::TraceRecord{700, "Creating Ntp Time Sources: 1 different settings given"},
                    wz::host::TraceRecord{700, "Creating Http Time Source: 1 different settings given"}));
    m_time.Reset();
}

TEST_F(TimeControl, WritesTheSettingsInTheBaseOfTheStream)
{
    TimeControlSettings settings = WebServer();
    settings.sources.cacheSettings.updatePeriodMs = 3'600'000;
    settings.sources.ntpSettings.push_back({"192.0.2.1", 123, 500});
    settings.useSystemTimeOnly = true;
    m_traces.Take();

    oxa::tracer::RecordStream record(&m_core.tracer, oxa::trace_level::Info);
    // The base set on the stream must hold for every number in the settings, nested ones included,
    // and without a prefix: 3,600,000 is written as 36ee80, port 123 as 7b and 500 as 1f4.
    record << std::hex << settings;
    record.Commit();

    EXPECT_THAT(m_traces.Take(), ElementsAre(wz::host::TraceRecord{
                                     700, "sources=enabledActiveDirectory=0; cacheSettings=updatePeriodMs=36ee80 "
                                          "{ ntpSettings:\nntpServerIp=192.0.2.1; ntpServerPort=7b; "
                                          "serverResponseTimeoutMs=1f4\n } ; { httpSettings:\n"
                                          "url=http://time.example.org/; serverConnectionTimeoutMs=3e8; "
                                          "serverResponseTimeoutMs=7d0\n }; useSystemTimeOnly=1; "
                                          "firstUpdateDelayMs=3e8"}));
}

TEST_F(TimeControl, StoresTheSystemsBiasAtConstruction)
{
    m_zone = FixedZone(-180);

    ASSERT_EQ(Construct(SystemTimeOnly()), oxa::result::Ok);

    EXPECT_EQ(StoredBias(), -180);
    // IsTimeZoneChanged answers Ok while the stored bias equals the system's and False when they
    // differ, so a success code here means that nothing has changed.
    EXPECT_EQ(Manager()->IsTimeZoneChanged(), oxa::result::Ok);
    EXPECT_EQ(Now(), NewYear2020);
}

TEST_F(TimeControl, KeepsABiasStoredBeforeAndTellsTheZoneHasChanged)
{
    // Stored before Construct, which must then leave it: the system's bias is written only when
    // none is there yet. Here -300 stays although the system says -180.
    StoreBias(-300);
    m_zone = FixedZone(-180);

    ASSERT_EQ(Construct(SystemTimeOnly()), oxa::result::Ok);

    EXPECT_EQ(StoredBias(), -300);
    EXPECT_EQ(Manager()->IsTimeZoneChanged(), oxa::result::False);
}

TEST_F(TimeControl, ConvertsBetweenTheStoredZoneAndTheSystemsUntilItIsSaved)
{
    m_zone = FixedZone(-180);
    ASSERT_EQ(Construct(SystemTimeOnly()), oxa::result::Ok);
    // The system's zone moves after construction, so the stored bias is still -180 while the
    // system's is now -60.
    m_zone = FixedZone(-60);
    const auto manager = Manager();
    const auto converter = Converter();

    EXPECT_EQ(manager->IsTimeZoneChanged(), oxa::result::False);
    std::uint64_t toSystem = 0;
    ASSERT_EQ(converter->ToSystemTimeZone(&Noon2020, &toSystem), oxa::result::Ok);
    // The shift is the system's bias minus the stored one: -60 - (-180) = 120 minutes, which takes
    // 12:00 to 14:00. FromSystemTimeZone applies it the other way.
    EXPECT_EQ(toSystem, TwoPm2020);
    std::uint64_t back = 0;
    ASSERT_EQ(converter->FromSystemTimeZone(&toSystem, &back), oxa::result::Ok);
    EXPECT_EQ(back, Noon2020);

    EXPECT_EQ(manager->SaveCurrentTimeZone(), oxa::result::Ok);
    EXPECT_EQ(StoredBias(), -60);
    // The same manager now sees equal biases, so it compares with the storage at each call and
    // keeps no copy from its creation.
    EXPECT_EQ(manager->IsTimeZoneChanged(), oxa::result::Ok);
}

TEST_F(TimeControl, ConvertsNothingWithEqualBiasesDownToTheMicrosecond)
{
    m_zone = CentralEuropeanZone();
    m_wallClock = Summer2021;
    ASSERT_EQ(Construct(SystemTimeOnly()), oxa::result::Ok);
    const auto converter = Converter();

    // These times are whole microseconds, that is multiples of 10 ticks, so they must come back
    // unchanged; the last one is the final microsecond of its second.
    for (const std::uint64_t time : {Summer2021, Summer2021 + 1'234'560, Summer2021 + 9'999'990}) {
        std::uint64_t toSystem = 0;
        std::uint64_t fromSystem = 0;
        ASSERT_EQ(converter->ToSystemTimeZone(&time, &toSystem), oxa::result::Ok);
        ASSERT_EQ(converter->FromSystemTimeZone(&time, &fromSystem), oxa::result::Ok);
        EXPECT_EQ(toSystem, time);
        EXPECT_EQ(fromSystem, time);
    }
    const std::uint64_t belowMicrosecond = Summer2021 + 1'234'567;
    std::uint64_t converted = 0;
    ASSERT_EQ(converter->ToSystemTimeZone(&belowMicrosecond, &converted), oxa::result::Ok);
    // Ticks below a microsecond are cut even though there is no shift to apply: 1,234,567 becomes
    // 1,234,560.
    EXPECT_EQ(converted, Summer2021 + 1'234'560);
}

TEST_F(TimeControl, FailsToConvertOrCompareWithoutAStoredBias)
{
    const std::uint64_t time = Noon2020;
    std::uint64_t converted = Untouched;

    // Construct was not called, so no bias is stored. The manager and the converter can still be
    // obtained; their calls fail with NotFound and write no output.
    EXPECT_EQ(Converter()->ToSystemTimeZone(&time, &converted), oxa::result::NotFound);
    EXPECT_EQ(Converter()->FromSystemTimeZone(&time, &converted), oxa::result::NotFound);
    EXPECT_EQ(Manager()->IsTimeZoneChanged(), oxa::result::NotFound);
    EXPECT_EQ(converted, Untouched);
}

struct BiasCase
{
    std::uint64_t utc;
    std::int32_t bias;
};

class BiasAtAnInstant : public TimeControl, public ::testing::WithParamInterface<BiasCase>
{};

TEST_P(BiasAtAnInstant, IsTheBiasInForceAtThatUtcInstant)
{
    // Daylight time starts at 01:00 UTC, and the cases lie at 00:30 and 01:30 UTC. The second
    // tells UTC from local reading: taken as local time, 01:30 would still be before the change at
    // 02:00 and give -60, while the right answer is -120.
    m_zone = CentralEuropeanZone();
    m_wallClock = GetParam().utc;

    ASSERT_EQ(Construct(SystemTimeOnly()), oxa::result::Ok);
    EXPECT_EQ(StoredBias(), GetParam().bias);
    // Saving by hand must reach the same bias as construction did.
    EXPECT_EQ(Manager()->SaveCurrentTimeZone(), oxa::result::Ok);
    EXPECT_EQ(StoredBias(), GetParam().bias);
}

// 2021-03-28: daylight time begins at 01:00 UTC (02:00 local).
INSTANTIATE_TEST_SUITE_P(TimeControl, BiasAtAnInstant,
                         ::testing::Values(BiasCase{132'613'650'000'000'000, -60},
                                           BiasCase{132'613'686'000'000'000, -120}));

// Names the storage call that fails, whether the storage reports a position in its document, and a
// part of the error text that must be traced.
struct StorageFailureCase
{
    StorageCall call;
    bool positioned;
    const char* message;
};

class StorageFailure : public TimeControl, public ::testing::WithParamInterface<StorageFailureCase>
{};

TEST_P(StorageFailure, FailsConstructionAndLeavesTheSettingsUnapplied)
{
    if (GetParam().positioned) {
        m_storage->SetPosition(3, 4);
    }
    // Construct reads the bias, writes it when there is none and commits it, so a failure at any
    // of the three must stop it. Only the next call of the chosen kind fails, which leaves the
    // StoredBias read at the end working.
    m_storage->FailNext(GetParam().call, HostFailure);
    m_traces.Take();

    EXPECT_EQ(Construct(SystemTimeOnly()), HostFailure);

    std::uint64_t time = Untouched;
    // NotInitialized shows that the bias is stored before the settings are applied, so a storage
    // failure leaves the object as if Construct had not been called.
    EXPECT_EQ(m_time->GetCurrentTime(&time), oxa::result::NotInitialized);
    const auto errors = m_traces.Take({oxa::trace_level::Error});
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.front().text, HasSubstr(GetParam().message));
    // Nothing may have been committed, also when the write succeeded and only the commit failed.
    EXPECT_EQ(StoredBias(), 0x7FFFFFFF);
}

// With a position the text names XmlStorageException with its row and column, without one
// InvalidResultException. A commit concerns no single value, so its name is empty and two spaces
// stand before "at node".
INSTANTIATE_TEST_SUITE_P(
    TimeControl, StorageFailure,
    ::testing::Values(
        StorageFailureCase{StorageCall::ReadValue, false, "InvalidResultException - LocalTimeZoneBias at node /: "},
        StorageFailureCase{StorageCall::WriteValue, false, "InvalidResultException - LocalTimeZoneBias at node /: "},
        StorageFailureCase{StorageCall::Commit, false, "InvalidResultException -  at node /: "},
        StorageFailureCase{StorageCall::ReadValue, true,
                           "XmlStorageException - LocalTimeZoneBias at node / (row 3, column 4): "},
        StorageFailureCase{StorageCall::Commit, true, "XmlStorageException -  at node / (row 3, column 4): "}));

// A sink that asks for the time and unsubscribes itself on the timer's thread, while other threads
// ask for the time and replace the settings: nothing waits on another for good.
TEST(TimeControlThreads, AnswerWhilePassesRunAndSettingsChange)
{
    wz::host::HttpClientService http;
    AnswerWithDate(http);
    const oxa::objptr_t<app_core::ITimerService> timer = wz::host::CreateTimerService();
    const oxa::objptr_t<storage::IPersistentStorage> storage = wz::host::CreatePersistentStorage();
    wz::host::CoreServices core;
    core.locator.Publish<storage::IPersistentStorage>(storage.Get());
    core.locator.Publish<app_core::ITimerService>(timer.Get());
    core.locator.Publish<app_core::http_client::IHttpClientService>(&http);
    oxa::objptr_t<ICurrentTimeProvider2> time;
    ASSERT_EQ(Create(core.locator, time), oxa::result::Ok);
    TimeControlSettings settings = WebServer();
    // A pass is due at once after each Apply, so passes overlap with the calls from the threads
    // below. The settings are not changed after this, which lets the threads share them.
    settings.firstUpdateDelayMs = 0;
    const auto apply = [&] {
        oxa::objptr_t<wz::time_control::ISettings> configurable;
        EXPECT_EQ(time->QueryInterface(wz::time_control::ISettings::Iid, configurable.ReceiveObject()),
                  oxa::result::Ok);
        return configurable->SetSettings(&settings);
    };

    class AskingSink final : public wz::host::HostObject<wz::time_control::ITimeSynchronizationEvents>
    {
    public:
        explicit AskingSink(ICurrentTimeProvider2& time) : m_time(time)
        {}
        oxa::result_t OnTimeSynchronized() noexcept override
        {
            // A pass may call again before the sink is unsubscribed. Without this guard a second
            // set_value would throw inside a noexcept method and end the program.
            if (m_once.exchange(true)) {
                return oxa::result::Ok;
            }
            std::uint64_t now = 0;
            // Both calls go back into the object from its own notification, so they would block if
            // it held a lock of its own while calling its sinks.
            asked = m_time.GetCurrentTime(&now);
            unsubscribed = m_time.UnsubscribeTimeSynchronized(this);
            // Comes last: the test reads the two results after waiting on the future, and this
            // call makes them visible to its thread.
            called.set_value();
            return oxa::result::Ok;
        }

        std::promise<void> called;
        oxa::result_t asked = oxa::result::Unexpected;
        oxa::result_t unsubscribed = oxa::result::Unexpected;

    private:
        // A plain reference, not a counted one: the object holds the sink while it is subscribed,
        // and a counted reference back would form a cycle.
        ICurrentTimeProvider2& m_time;
        std::atomic<bool> m_once = false;
    } sink(*time);
    // Subscribed before the settings are applied, since with no delay the first pass could
    // otherwise run before the sink is there.
    ASSERT_EQ(time->SubscribeTimeSynchronized(&sink), oxa::result::Ok);

    ASSERT_EQ(apply(), oxa::result::Ok);
    constexpr int Callers = 4;
    std::vector<std::thread> callers;
    callers.reserve(Callers);
    std::atomic<int> failures = 0;
    for (int caller = 0; caller < Callers; ++caller) {
        // The number is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because the threads are joined before those locals go
        // away.
        callers.emplace_back([&, caller] {
            for (int round = 0; round < 200; ++round) {
                std::uint64_t now = 0;
                if (oxa::Failed(time->GetCurrentTime(&now))) {
                    ++failures;
                }
                // One thread alone replaces the settings, in rounds 0, 20 and so on to 180: ten
                // times in all, while the others keep asking.
                if (caller == 0 && round % 20 == 0 && oxa::Failed(apply())) {
                    ++failures;
                }
            }
        });
    }
    sink.called.get_future().wait();
    for (std::thread& caller : callers) {
        caller.join();
    }

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(sink.asked, oxa::result::Ok);
    EXPECT_EQ(sink.unsubscribed, oxa::result::Ok);
    // The object is released first, so a count of 0 shows that it kept no reference to the sink,
    // which lives on this stack frame.
    time.Reset();
    EXPECT_EQ(sink.References(), 0);
}

TEST(TimeControlCreation, NeedsThePersistentStorage)
{
    wz::host::CoreServices core;
    oxa::objptr_t<ICurrentTimeProvider2> time;

    // No storage is published on this locator. The failed lookup must come back as a code with the
    // output left empty, and the exception behind it must appear in the last trace record.
    EXPECT_EQ(Create(core.locator, time), oxa::result::NotFound);

    EXPECT_FALSE(time);
    const auto records = core.tracer.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_THAT(records.back().text, HasSubstr("GetInterfaceException"));
    EXPECT_THAT(records.back().text, HasSubstr("0eecd30a"));
}

} // namespace
