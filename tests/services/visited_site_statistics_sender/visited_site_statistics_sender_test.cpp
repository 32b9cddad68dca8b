// The visited-site sender as a host uses it: a factory from the class table, senders that it
// creates, the sessions that the web session monitor announces to them, and what reaches the
// statistics sender.
#include "host/web_session_monitor.h"
#include "internal/oxa/module_lock.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "pnx/statistics_sender.h"
#include "visited_site_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using browser_integration::web_session_monitor::IWebSessionMonitor;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;
using wz::host::WebSessionMonitorCall;
using wz::visited_site::IVisitedSiteStatisticsSender;
using wz::visited_site::IVisitedSiteStatisticsSenderFactory;
using namespace wz::tests;

constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
// HostFailure as the traces write it, a signed decimal number.
constexpr const char* HostFailureText = "-2147483103";

std::string InstanceText(const void* object)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::bit_cast<std::uintptr_t>(object);
    return text.str();
}

class VisitedSites : public ::testing::Test
{
protected:
    ~VisitedSites() override
    {
        m_sender.Reset();
        m_factory.Reset();
        EXPECT_EQ(m_host.monitor.SubscriberCount(), 0U);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.core.allocator.LiveBlocks(), 0U);
    }

    VisitedSiteHost m_host;
    // The stand-in monitor is an object of the runtime too.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<IVisitedSiteStatisticsSenderFactory> m_factory = m_host.Factory();
    oxa::objptr_t<IVisitedSiteStatisticsSender> m_sender = VisitedSiteHost::Sender(*m_factory);
};

struct Reduction
{
    const char16_t* session;
    const char* sent;

    friend void PrintTo(const Reduction& reduction, std::ostream* out)
    {
        *out << reduction.sent;
    }
};

class SessionUrls : public VisitedSites, public ::testing::WithParamInterface<Reduction>
{};

TEST_P(SessionUrls, AreSentAsSchemeHostAndPath)
{
    const auto& [session, sent] = GetParam();

    EXPECT_THAT(m_host.monitor.CreateSession(session), ElementsAre(oxa::result::Ok));

    EXPECT_THAT(m_host.statistics.AskedKeys(), ElementsAre(VisitedSiteKey));
    EXPECT_THAT(m_host.SentUrls(), ElementsAre(sent));
}

INSTANTIATE_TEST_SUITE_P(
    VisitedSites, SessionUrls,
    ::testing::Values(Reduction{u"https://u:p@www.example.org:8443/a?q#f", "https://www.example.org/a"},
                      Reduction{u"http://www.example.org/news/today.html#top",
                                "http://www.example.org/news/today.html"},
                      // The parser drops "URL:" and the composer a lone "/".
                      Reduction{u"URL:http://www.example.org/", "http://www.example.org"},
                      Reduction{u"http://[2001:db8::1]:8080/x/y;p?z", "http://[2001:db8::1]/x/y;p"},
                      Reduction{u"www.example.org:81/a?b", "www.example.org/a"},
                      // Narrowed as locale text, unit n to byte n: not UTF-8.
                      Reduction{u"http://www.example.org/caf\u00e9", "http://www.example.org/caf\xe9"}));

// Each failure is the monitor's answer for that session alone, traced once; nothing is asked of
// the statistics sender.
TEST_F(VisitedSites, SessionsWhoseUrlCannotBeReadSendNothing)
{
    struct Case
    {
        const char16_t* url;
        oxa::result_t sessionAnswer;
        oxa::result_t result;
        const char* reason;
    };
    for (const Case& testCase : {
             Case{u"http://www.example.org/", HostFailure, HostFailure, "CheckResultFailedException"},
             Case{u"", oxa::result::Ok, oxa::result::UnknownException, "witch are both absent"},
             Case{u"http://[::1", oxa::result::Ok, oxa::result::UnknownException, "not closed by ']'"},
             Case{u"http://\u043f\u0440.example.org/", oxa::result::Ok, oxa::result::UnknownException, "bad cast"},
         }) {
        SCOPED_TRACE(testCase.reason);
        m_host.monitor.Fail(WebSessionMonitorCall::SessionUrl, testCase.sessionAnswer);
        const auto errorsBefore = m_host.TextsAt(oxa::trace_level::Error).size();

        EXPECT_THAT(m_host.monitor.CreateSession(testCase.url), ElementsAre(testCase.result));

        const auto errors = m_host.TextsAt(oxa::trace_level::Error);
        ASSERT_EQ(errors.size(), errorsBefore + 1);
        EXPECT_THAT(errors.back(), HasSubstr(testCase.reason));
    }
    EXPECT_THAT(m_host.statistics.AskedKeys(), IsEmpty());
    EXPECT_THAT(m_host.SentUrls(), IsEmpty());
}

// Whatever the statistics sender answers, the session is handled: its answers are only traced.
TEST_F(VisitedSites, TheStatisticsSendersAnswersAreTracedAndNotReturned)
{
    struct Case
    {
        const char* name;
        std::optional<std::vector<std::u16string>> wanted;
        oxa::result_t requestAnswer;
        oxa::result_t sendAnswer;
        std::vector<std::string> infos;
        std::vector<std::string> warnings;
    };
    const std::string notWanted = "No need to send statistics";
    for (const Case& testCase : {
             Case{"not wanted",
                  std::vector<std::u16string>{u"0x38273a6f"},
                  oxa::result::Ok,
                  oxa::result::Ok,
                  {notWanted, notWanted},
                  {}},
             Case{"send fails",
                  std::nullopt,
                  oxa::result::Ok,
                  HostFailure,
                  {},
                  {std::string("Failed to send statistics, result code: ") + HostFailureText,
                   std::string("Failed to send statistics, result code: ") + HostFailureText}},
             Case{"request fails", std::nullopt, HostFailure, oxa::result::Ok, {}, {}},
         }) {
        SCOPED_TRACE(testCase.name);
        m_host.statistics.Want(testCase.wanted);
        m_host.statistics.FailRequest(testCase.requestAnswer);
        m_host.statistics.FailSend(testCase.sendAnswer);
        const auto infosBefore = m_host.TextsAt(oxa::trace_level::Info).size();
        const auto warningsBefore = m_host.TextsAt(oxa::trace_level::Warning).size();

        EXPECT_THAT(m_host.monitor.CreateSession(u"http://www.example.org/a"), ElementsAre(oxa::result::Ok));
        EXPECT_THAT(m_host.monitor.CreateSession(u"http://www.example.org/b"), ElementsAre(oxa::result::Ok));

        EXPECT_THAT(m_host.SentUrls(), IsEmpty());
        const auto infos = m_host.TextsAt(oxa::trace_level::Info);
        const auto warnings = m_host.TextsAt(oxa::trace_level::Warning);
        EXPECT_EQ(std::vector(infos.begin() + static_cast<std::ptrdiff_t>(infosBefore), infos.end()), testCase.infos);
        EXPECT_EQ(std::vector(warnings.begin() + static_cast<std::ptrdiff_t>(warningsBefore), warnings.end()),
                  testCase.warnings);
    }
    m_host.statistics.Want(std::nullopt);
    m_host.statistics.FailRequest(oxa::result::Ok);
    m_host.statistics.FailSend(oxa::result::Ok);
    EXPECT_THAT(m_host.monitor.CreateSession(u"http://www.example.org/c"), ElementsAre(oxa::result::Ok));
    EXPECT_THAT(m_host.SentUrls(), ElementsAre("http://www.example.org/c"));
}

// The other events do not even ask the session for its URL.
TEST_F(VisitedSites, OnlyCreatedSessionsAreReported)
{
    m_host.monitor.Fail(WebSessionMonitorCall::SessionUrl, HostFailure);
    const char16_t* url = u"http://www.example.org/";

    EXPECT_THAT(m_host.monitor.ActivateSession(url), ElementsAre(oxa::result::Ok));
    EXPECT_THAT(m_host.monitor.DeactivateSession(url), ElementsAre(oxa::result::Ok));
    EXPECT_THAT(m_host.monitor.CloseSession(url), ElementsAre(oxa::result::Ok));
    EXPECT_THAT(m_host.statistics.AskedKeys(), IsEmpty());
    EXPECT_THAT(m_host.monitor.CreateSession(url), ElementsAre(HostFailure));
}

// Each sender is subscribed from its creation to its last release, however the monitor answers
// the unsubscription.
TEST_F(VisitedSites, EachSenderReportsForItsLifetime)
{
    const std::string instance = InstanceText(m_sender.Get());
    EXPECT_THAT(m_host.TextsAt(oxa::trace_level::Info),
                ElementsAre("VisitedSiteStatisticsSenderFactory created",
                            "VisitedSiteStatisticsSenderFactory. Is about to create IVisitedSiteStatisticsSender",
                            "VisitedSiteStatisticsSender created, instance = " + instance,
                            "WebSessionMonitorEvents created"));
    auto second = VisitedSiteHost::Sender(*m_factory);
    EXPECT_EQ(m_host.monitor.SubscriberCount(), 2U);
    EXPECT_THAT(m_host.monitor.CreateSession(u"http://www.example.org/"),
                ElementsAre(oxa::result::Ok, oxa::result::Ok));
    EXPECT_THAT(m_host.SentUrls(), ElementsAre("http://www.example.org", "http://www.example.org"));

    m_sender.Reset();
    EXPECT_EQ(m_host.TextsAt(oxa::trace_level::Info).back(),
              "VisitedSiteStatisticsSender destroyed, instance = " + instance);
    EXPECT_EQ(m_host.monitor.SubscriberCount(), 1U);

    m_host.monitor.Fail(WebSessionMonitorCall::Unsubscribe, HostFailure);
    const std::string secondInstance = InstanceText(second.Get());
    second.Reset();
    EXPECT_EQ(m_host.TextsAt(oxa::trace_level::Info).back(),
              "VisitedSiteStatisticsSender destroyed, instance = " + secondInstance);
    EXPECT_EQ(m_host.monitor.SubscriberCount(), 0U);
    EXPECT_THAT(m_host.monitor.CreateSession(u"http://www.example.org/"), IsEmpty());
    EXPECT_THAT(m_host.SentUrls(), IsEmpty());
}

// A failed creation leaves no sender, nothing subscribed and nothing alive but the factory.
TEST(VisitedSiteCreation, FailsWithoutItsServicesOrSubscription)
{
    struct Case
    {
        const char* name;
        void (*breakHost)(VisitedSiteHost& host);
        oxa::result_t result;
        const char* reason;
    };
    for (const Case& testCase : {
             Case{"no monitor",
                  [](VisitedSiteHost& host) { host.core.locator.Fail(IWebSessionMonitor::Iid, oxa::result::NotFound); },
                  oxa::result::NotFound, "iid = 0x6bc2c504"},
             Case{"no statistics sender",
                  [](VisitedSiteHost& host) { host.core.locator.Fail(pnx::IStatisticsSender::Iid, HostFailure); },
                  HostFailure, "iid = 0xf0605c1a"},
             Case{"subscription refused",
                  [](VisitedSiteHost& host) { host.monitor.Fail(WebSessionMonitorCall::Subscribe, HostFailure); },
                  HostFailure, "CheckResultFailedException"},
         }) {
        SCOPED_TRACE(testCase.name);
        VisitedSiteHost host;
        const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
        auto factory = host.Factory();
        const std::int32_t objectsWithFactory = oxa::detail::ModuleObjectCount();
        testCase.breakHost(host);

        oxa::objptr_t<IVisitedSiteStatisticsSender> sender;
        EXPECT_EQ(factory->Create(sender.Receive()), testCase.result);

        EXPECT_FALSE(sender);
        EXPECT_EQ(host.monitor.SubscriberCount(), 0U);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsWithFactory);
        const auto errors = host.TextsAt(oxa::trace_level::Error);
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_THAT(errors.front(), HasSubstr(testCase.reason));
        factory.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore);
        EXPECT_EQ(host.core.allocator.LiveBlocks(), 0U);
    }
}

TEST_F(VisitedSites, CreateNeedsAPlaceForTheSender)
{
    EXPECT_EQ(m_factory->Create(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_host.monitor.SubscriberCount(), 1U);
}

// Each object answers its interface, also for the ID 0, and no other.
TEST_F(VisitedSites, EachObjectAnswersItsOwnInterfaceAlone)
{
    constexpr oxa::iid_t Unrelated = 0x12345678;
    struct Case
    {
        oxa::IObject* object;
        oxa::iid_t own;
        oxa::iid_t other;
    };
    for (const Case& testCase : {
             Case{m_factory.Get(), IVisitedSiteStatisticsSenderFactory::Iid, IVisitedSiteStatisticsSender::Iid},
             Case{m_sender.Get(), IVisitedSiteStatisticsSender::Iid, IVisitedSiteStatisticsSenderFactory::Iid},
         }) {
        SCOPED_TRACE(testCase.own);
        for (const oxa::iid_t iid : {oxa::iid_t{0}, testCase.own}) {
            oxa::objptr_t<oxa::IObject> found;
            EXPECT_EQ(testCase.object->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
            EXPECT_EQ(found.Get(), testCase.object);
        }
        for (const oxa::iid_t iid : {testCase.other, Unrelated}) {
            oxa::objptr_t<oxa::IObject> found;
            EXPECT_EQ(testCase.object->QueryInterface(iid, found.ReceiveObject()), oxa::result::NoInterface);
            EXPECT_FALSE(found);
        }
    }
}

// The monitor may announce sessions on several threads at once.
TEST_F(VisitedSites, SessionsOnSeveralThreadsAreEachSentOnce)
{
    constexpr int Threads = 4;
    constexpr int SessionsEach = 25;
    std::vector<std::string> expected;
    for (int thread = 0; thread < Threads; ++thread) {
        for (int session = 0; session < SessionsEach; ++session) {
            expected.push_back("http://www.example.org/" + std::to_string(thread) + "/" + std::to_string(session));
        }
    }
    {
        std::vector<std::jthread> threads;
        threads.reserve(Threads);
        for (int thread = 0; thread < Threads; ++thread) {
            threads.emplace_back([this, thread] {
                for (int session = 0; session < SessionsEach; ++session) {
                    const std::string url = "http://www.example.org/" + std::to_string(thread) + "/" +
                                            std::to_string(session) + "?visit#top";
                    EXPECT_THAT(m_host.monitor.CreateSession(std::u16string(url.begin(), url.end())),
                                ElementsAre(oxa::result::Ok));
                }
            });
        }
    }
    EXPECT_THAT(m_host.SentUrls(), UnorderedElementsAreArray(expected));
}

} // namespace
