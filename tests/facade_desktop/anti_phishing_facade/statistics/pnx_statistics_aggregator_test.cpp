// The statistics aggregators of the anti-phishing facades, as a facade holds them: the provider
// builds the real and the null one, each analyzer gets the one its setting names, and the real
// one hands every record, copied with the host's allocator, to the statistics client.
#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator.h"
#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator_provider.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/tracer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "webnetstat/statistics_records.h"
#include "webnetstat/web_net_stat.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using wz::anti_phishing_facade::internal::IPnxStatisticsAggregator;
using wz::anti_phishing_facade::internal::PnxStatisticsAggregatorProvider;

constexpr auto PostFailure = static_cast<oxa::result_t>(0x8000006AU);

// What reached the statistics client of one post.
struct Posted
{
    oxa::type_id_t typeId;
    std::string hostIp;
    bool copied;
    bool withHostMemory;
    bool notified;

    friend bool operator==(const Posted&, const Posted&) = default;
};

class FakeWebNetStat final : public wz::host::HostObject<webnetstat::IWebNetStat>
{
public:
    explicit FakeWebNetStat(oxa::IAllocator& hostMemory) : m_hostMemory(hostMemory)
    {}

    oxa::result_t GetUrlsInfo(const oxa::SerObjHolder* /*request*/, oxa::SerObjHolder* /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Post(const oxa::SerObjHolder* record, webnetstat::IWebNetStatResponseNotify* notify) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_mutex);
            m_posted.push_back(Posted{record->Descriptor()->typeId, HostIpOf(*record), record->Object() != sent,
                                      record->AllocatorService() == &m_hostMemory, notify != nullptr});
            return answer;
        });
    }

    std::vector<Posted> Taken()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_posted, {});
    }

    oxa::result_t answer = oxa::result::Ok;
    // The caller's record, which the client must not get itself.
    const void* sent = nullptr;

private:
    static std::string HostIpOf(const oxa::SerObjHolder& record)
    {
        const void* object = record.Object();
        switch (record.Descriptor()->typeId) {
        case webnetstat::CloudAntiPhishingStat::TypeId:
            return static_cast<const webnetstat::CloudAntiPhishingStat*>(object)->hostIp.c_str();
        case webnetstat::MailHeuristicAntiPhishingStat::TypeId:
            return static_cast<const webnetstat::MailHeuristicAntiPhishingStat*>(object)->hostIp.c_str();
        case webnetstat::HttpHeuristicAntiPhishingStat::TypeId:
            return static_cast<const webnetstat::HttpHeuristicAntiPhishingStat*>(object)->hostIp.c_str();
        case webnetstat::DeterministicAntiPhishingStat::TypeId:
            return static_cast<const webnetstat::DeterministicAntiPhishingStat*>(object)->hostIp.c_str();
        default:
            return "unexpected record";
        }
    }

    oxa::IAllocator& m_hostMemory;
    std::mutex m_mutex;
    std::vector<Posted> m_posted;
};

// One slot of the aggregator, with a record of its type whose host address is `hostIp`; the
// record's address goes to `sent`.
struct Slot
{
    const char* name;
    oxa::type_id_t typeId;
    std::function<oxa::result_t(IPnxStatisticsAggregator&, const std::string& hostIp, const void*& sent)> send;
};

template <class Record>
auto Sending(oxa::result_t (IPnxStatisticsAggregator::*slot)(const Record&) noexcept)
{
    return [slot](IPnxStatisticsAggregator& aggregator, const std::string& hostIp, const void*& sent) {
        Record record;
        record.hostIp = hostIp.c_str();
        sent = &record;
        return (aggregator.*slot)(record);
    };
}

std::vector<Slot> Slots()
{
    return {
        {"Cloud", webnetstat::CloudAntiPhishingStat::TypeId, Sending(&IPnxStatisticsAggregator::SendCloudStatistics)},
        {"MailHeuristic", webnetstat::MailHeuristicAntiPhishingStat::TypeId,
         Sending(&IPnxStatisticsAggregator::SendMailHeuristicStatistics)},
        {"HttpHeuristic", webnetstat::HttpHeuristicAntiPhishingStat::TypeId,
         Sending(&IPnxStatisticsAggregator::SendHttpHeuristicStatistics)},
        {"Deterministic", webnetstat::DeterministicAntiPhishingStat::TypeId,
         Sending(&IPnxStatisticsAggregator::SendDeterministicStatistics)},
    };
}

class StatisticsAggregators : public ::testing::Test
{
protected:
    StatisticsAggregators()
    {
        m_host.locator.Publish<webnetstat::IWebNetStat>(&m_statistics);
        m_aggregators = std::make_unique<PnxStatisticsAggregatorProvider>(&m_host.locator);
    }
    ~StatisticsAggregators() override
    {
        m_aggregators.reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_statistics.References(), 1) << "the locator's";
    }

    oxa::result_t Send(const Slot& slot, std::uint32_t sendStatistics, const std::string& hostIp)
    {
        const auto aggregator = m_aggregators->Select(sendStatistics);
        return slot.send(*aggregator, hostIp, m_statistics.sent);
    }

    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    FakeWebNetStat m_statistics{m_host.allocator};
    wz::host::CoreServices m_host;
    std::unique_ptr<PnxStatisticsAggregatorProvider> m_aggregators;
};

TEST_F(StatisticsAggregators, TheRealOnePostsACopyOfEachRecordWithTheHostsMemoryAndNoNotify)
{
    for (const Slot& slot : Slots()) {
        EXPECT_EQ(Send(slot, wz::anti_phishing_facade::SendStatisticsOn, "192.0.2.1"), oxa::result::Ok) << slot.name;
        EXPECT_EQ(m_statistics.Taken(), (std::vector<Posted>{{slot.typeId, "192.0.2.1", true, true, false}}))
            << slot.name;
        // A record with nothing filled in is posted as well.
        EXPECT_EQ(Send(slot, wz::anti_phishing_facade::SendStatisticsOn, ""), oxa::result::Ok) << slot.name;
        EXPECT_EQ(m_statistics.Taken(), (std::vector<Posted>{{slot.typeId, "", true, true, false}})) << slot.name;
    }
}

TEST_F(StatisticsAggregators, EveryOtherSettingGetsTheNullOneWhichDropsTheRecord)
{
    for (const std::uint32_t sendStatistics : {0U, 2U, 0xFFFFFFFFU}) {
        m_statistics.answer = PostFailure;
        for (const Slot& slot : Slots()) {
            EXPECT_EQ(Send(slot, sendStatistics, "192.0.2.1"), oxa::result::Ok) << slot.name << " " << sendStatistics;
        }
    }
    EXPECT_TRUE(m_statistics.Taken().empty());
}

TEST_F(StatisticsAggregators, AFailedPostAnswersItsCodeUntraced)
{
    m_statistics.answer = PostFailure;
    const std::size_t recordsBefore = m_host.tracer.Records().size();

    for (const Slot& slot : Slots()) {
        EXPECT_EQ(Send(slot, wz::anti_phishing_facade::SendStatisticsOn, "192.0.2.1"), PostFailure) << slot.name;
    }

    EXPECT_EQ(m_statistics.Taken().size(), Slots().size());
    EXPECT_EQ(m_host.tracer.Records().size(), recordsBefore);
}

TEST_F(StatisticsAggregators, ACopyThatFindsNoMemoryIsTracedAndPostsNothing)
{
    for (const Slot& slot : Slots()) {
        const std::size_t recordsBefore = m_host.tracer.Records().size();
        m_host.allocator.FailRequest(1);

        EXPECT_EQ(Send(slot, wz::anti_phishing_facade::SendStatisticsOn, "192.0.2.1"), oxa::result::OutOfMemory)
            << slot.name;

        const auto records = m_host.tracer.Records();
        ASSERT_EQ(records.size(), recordsBefore + 1) << slot.name;
        EXPECT_EQ(records.back().level, 300U);
        EXPECT_TRUE(m_statistics.Taken().empty()) << slot.name;
    }
}

TEST_F(StatisticsAggregators, EachAnswersItsOneInterface)
{
    for (const std::uint32_t sendStatistics : {0U, wz::anti_phishing_facade::SendStatisticsOn}) {
        const auto aggregator = m_aggregators->Select(sendStatistics);
        for (const oxa::iid_t iid : {oxa::iid_t{0}, IPnxStatisticsAggregator::Iid}) {
            oxa::objptr_t<IPnxStatisticsAggregator> found;
            EXPECT_EQ(aggregator->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
            EXPECT_EQ(found.Get(), aggregator.Get());
        }
        void* other = &m_statistics;
        EXPECT_EQ(aggregator->QueryInterface(webnetstat::IWebNetStat::Iid, &other), oxa::result::NoInterface);
        EXPECT_EQ(other, nullptr);
    }
    EXPECT_NE(m_aggregators->Select(0), m_aggregators->Select(wz::anti_phishing_facade::SendStatisticsOn));
}

TEST(StatisticsAggregatorProvider, TellsWhyItCannotBeBuilt)
{
    EXPECT_THROW(
        {
            try {
                PnxStatisticsAggregatorProvider provider(nullptr);
            } catch (const std::invalid_argument& failure) {
                EXPECT_STREQ(failure.what(), "PnxStatisticsAggregatorDummy::Create. sl is null");
                throw;
            }
        },
        std::invalid_argument);

    wz::host::CoreServices host;
    host.allocator.FailRequest(1);
    EXPECT_THROW(
        {
            try {
                PnxStatisticsAggregatorProvider provider(&host.locator);
            } catch (const std::runtime_error& failure) {
                EXPECT_STREQ(failure.what(), "PnxStatisticsAggregatorDummy::CreateInstance. fail");
                throw;
            }
        },
        std::runtime_error);

    // No statistics client in this locator.
    EXPECT_THROW(PnxStatisticsAggregatorProvider provider(&host.locator), oxa::GetInterfaceException);
    EXPECT_EQ(host.allocator.LiveBlocks(), 0U);
}

} // namespace
